/*
 * Reads folders for the file pickers and copies chosen files into a folder. The functions share no
 * state: callers pass paths in and get trouble back as text. filesInTheWay builds its target paths
 * the way copyFilesInto does, so a caller can ask what a copy would replace before deciding on
 * `replace`; the copy then looks at the disk again for itself.
 */
#include "app/LevelPicker.h"

#include <algorithm>
#include <filesystem>

#include "files/Files.h"
#include "files/NaturalOrder.h"
#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

namespace orn {

namespace fs = std::filesystem;

// The largest file "Add files" copies (an image of 8192 x 8192 pixels, stored
// uncompressed, with room to spare).
constexpr std::size_t MaxAddedFileBytes = std::size_t(512) << 20;

namespace {

bool wanted(const std::string& name, PickerFiles files) {
    // Requiring more than four characters keeps out a bare ".orn", which names no level. The
    // comparison minds case: "a.orn" passes, "a.ORN" does not.
    if (files == PickerFiles::Levels)
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".orn") == 0;
    switch (fileentries::classify(name, false)) {
    case FileKind::Image:
    case FileKind::Shader:
    case FileKind::ParticleFile:
    case FileKind::TileMapFile:
    case FileKind::TmxFile:
    case FileKind::TilesetFile: return true;
    default: return false;
    }
}

} // namespace

std::vector<PickerEntry> listPickerFolder(const std::string& folder, std::string& problem, PickerFiles files) {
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
        // is_directory follows links, so a link to a folder counts as a folder. Folders skip the
        // name test: one called "old.orn" is listed too.
        if (it->is_directory(typeError)) {
            entries.push_back({name, true});
        } else if (wanted(name, files) && it->is_regular_file(typeError)) {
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

std::vector<std::string> filesInTheWay(const std::vector<std::string>& files, const std::string& folder) {
    std::vector<std::string> inTheWay;
    for (const std::string& file : files) {
        const fs::path target = fs::path(folder) / fs::path(file).filename();
        std::error_code ec;
        if (fs::exists(target, ec) && !fs::equivalent(target, file, ec))
            inTheWay.push_back(fs::path(file).filename().string());
    }
    return inTheWay;
}

std::size_t copyFilesInto(const std::vector<std::string>& files, const std::string& folder, bool replace,
                          std::vector<std::string>& problems) {
    std::size_t copied = 0;
    // Files are handled in turn, so the second of two sources with one name meets the copy of the
    // first: it is skipped without `replace` and overwrites that copy with it.
    for (const std::string& file : files) {
        const fs::path target = fs::path(folder) / fs::path(file).filename();
        std::error_code ec;
        if (fs::exists(target, ec) && (fs::equivalent(target, file, ec) || !replace))
            continue;
        std::string bytes;
        // The whole source is in memory before the target is touched, so an unreadable or too
        // large source leaves an existing target as it was.
        const fileio::ReadResult read = fileio::readFileBounded(file, MaxAddedFileBytes, bytes);
        if (!read) {
            problems.push_back("\"" + file + "\" was not copied: " + read.reason + ".");
            continue;
        }
        const fileio::WriteResult written = fileio::writeFileSafely(target.string(), bytes);
        if (!written) {
            problems.push_back("\"" + target.string() + "\" could not be written: " + written.reason + ".");
            continue;
        }
        ++copied;
    }
    return copied;
}

std::string parentFolder(const std::string& folder) {
    // Only the text of the path is used, and links are not resolved: "/a/b/" loses its trailing
    // slash first, then gives "/a".
    fs::path path = fs::path(folder).lexically_normal();
    if (path.has_filename() == false && path != path.root_path())
        path = path.parent_path(); // "a/b/" -> "a/b"
    if (path == path.root_path() || !path.has_parent_path())
        return path.string();
    return path.parent_path().string();
}

} // namespace orn
