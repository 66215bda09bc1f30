#include "app/LevelPicker.h"

#include <algorithm>
#include <filesystem>

#include "files/NaturalOrder.h"

namespace orn {

namespace fs = std::filesystem;

std::vector<PickerEntry> listPickerFolder(const std::string& folder, std::string& problem) {
    std::vector<PickerEntry> entries;
    problem.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        problem = "\"" + folder + "\" cannot be read: " + ec.message() + ".";
        return entries;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            entries.push_back({name, true});
        } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".orn") == 0 && it->is_regular_file(typeError)) {
            entries.push_back({name, false});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const PickerEntry& a, const PickerEntry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return fileentries::naturalLess(a.name, b.name);
    });
    return entries;
}

std::string parentFolder(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    if (path.has_filename() == false && path != path.root_path())
        path = path.parent_path(); // "a/b/" -> "a/b"
    if (path == path.root_path() || !path.has_parent_path())
        return path.string();
    return path.parent_path().string();
}

} // namespace orn
