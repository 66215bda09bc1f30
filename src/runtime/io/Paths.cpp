/*
 * Answers where paths lead once links are resolved, and holds the process-wide switch for files
 * outside a level. The folder tests resolve both sides with std::filesystem, express one relative
 * to the other and look at its first component: ".." means outside. File identity comes from stat
 * instead, so different paths to one file compare equal.
 */
#include "io/Paths.h"

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fileio {

bool leavesWorkingFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path given(path);
    if (given.empty())
        return false;
    if (given.has_root_path())
        return true;
    // Settled on the text alone first: "a/../../b" becomes "../b" and leaves, "a/../b" becomes "b"
    // and goes on to the link check.
    const fs::path normal = given.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        return true;
    // Links on the way (a level folder shared with a link in it) are followed
    // as far as they exist.
    std::error_code ec;
    const fs::path base = fs::canonical(fs::current_path(ec), ec);
    if (ec)
        return false;
    const fs::path resolved = fs::weakly_canonical(base / given, ec);
    if (ec)
        return false;
    const fs::path inside = resolved.lexically_relative(base);
    return inside.empty() || *inside.begin() == "..";
}

// The root itself counts as inside, since its relative path is ".". A path that cannot be resolved
// counts as not inside.
bool liesInside(const std::string& path, const std::string& root) {
    namespace fs = std::filesystem;
    if (path.empty())
        return false;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(root.empty() ? fs::path(".") : fs::path(root), ec), ec);
    if (ec)
        return false;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return false;
    const fs::path inside = resolved.lexically_relative(base);
    return !inside.empty() && *inside.begin() != "..";
}

std::string levelRootOf(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec)
        return std::string();
    // Climbs from the file's folder until only the root is left. For "/home/lev/Projects/a/b.txt"
    // it passes "a", meets "Projects" and returns "/home/lev". A file that is itself named
    // "Projects" does not count.
    for (fs::path folder = resolved.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
        if (folder.filename() == "Projects")
            return folder.parent_path().string();
    return std::string();
}

namespace {
// Atomic, so that one thread may set it while others read it.
std::atomic<bool> outsideAllowed{false};
}

bool outsideFilesAllowed() { return outsideAllowed.load(); }

void setOutsideFilesAllowed(bool allowed) { outsideAllowed.store(allowed); }

// The comparison is exact, case included: "ON" or "1 " leave the setting off.
bool outsideFilesSettingOn(const char* value) {
    if (!value)
        return false;
    const std::string text(value);
    return text == "1" || text == "yes" || text == "true" || text == "on";
}

bool fileIdentity(const std::string& path, FileIdentity& identity) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

} // namespace fileio
