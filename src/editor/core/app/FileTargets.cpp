/*
 * Decides where files may be written and whether writing needs a question first. ReplaceQuestion
 * remembers one pending question as a dialog and a path; ask() sets it, and it lapses as soon as
 * standsFor() sees another dialog or path.
 */
#include "app/FileTargets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "io/Paths.h"
#include "model/Naming.h"

namespace orn {

bool writeWouldReplace(const std::string& path) {
    if (path.empty())
        return false;
    // The link itself, not what it points at: a link to nowhere is replaced too.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    return !ec && std::filesystem::exists(status);
}

// Dialog 0 marks that no question is pending, so callers must pass a nonzero dialog.
void ReplaceQuestion::ask(int dialog, const std::string& path) {
    dialog_ = dialog;
    path_ = path;
}

// Not a pure query: a mismatch drops the question, so going back to the first path needs a new
// ask().
bool ReplaceQuestion::standsFor(int dialog, const std::string& path) {
    if (dialog_ != 0 && (dialog_ != dialog || path_ != path))
        clear(); // the user went on to another name or dialog: asked again when it matters
    return dialog_ != 0;
}

void ReplaceQuestion::keepOnlyFor(int dialog) {
    if (dialog_ != dialog)
        clear();
}

void ReplaceQuestion::clear() {
    dialog_ = 0;
    path_.clear();
}

// An empty result means there is no objection.
std::string outsideWriteRefusal(const std::string& path) {
    if (path.empty() || fileio::outsideFilesAllowed() || fileio::liesInside(path, std::string()))
        return std::string();
    return "\"" + path + "\" is outside the level's root folder: files are written only inside it.";
}

std::string exportFileName(const std::string& current, const std::string& folder, const std::string& itemName,
                           const std::string& extension) {
    auto lower = [](std::string text) {
        // Taken as unsigned char because std::tolower is undefined for negative values.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string name = std::filesystem::path(current).filename().string();
    // The strict size test rejects a bare extension and keeps the subtraction from wrapping;
    // "a.TMX" matches ".tmx".
    if (name.size() > extension.size() && lower(name.substr(name.size() - extension.size())) == lower(extension) &&
        fileio::liesInside(current, std::string()))
        return current;
    return folder + "/" + naming::safeItemName(itemName) + extension;
}

} // namespace orn
