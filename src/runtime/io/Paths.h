#pragma once
// Where a path from a file leads, relative to the process's working folder.
#include <cstdint>
#include <string>

namespace fileio {

// Whether `path` (relative to the working folder, '/' as separator) names a
// file outside the working folder: an absolute path, one that climbs out with
// "..", or one that leads out through a link on the way.
bool leavesWorkingFolder(const std::string& path);

// Whether `path` (as the platform opens it) leads to a place inside `root`
// (the working folder when empty), both resolved through links as far as
// they exist: "../x", an absolute path elsewhere or a link that points out
// of `root` do not.
bool liesInside(const std::string& path, const std::string& root);

// The root folder of the level `file` belongs to: the folder holding the
// nearest "Projects" folder above it (links resolved; "." for a relative
// "Projects/..." path); empty when no "Projects" folder holds it.
std::string levelRootOf(const std::string& file);

// Whether files a level names outside its root folder may be opened (and
// files written outside it). Off unless a user turns it on: the editor and
// the `orn` commands with ORN_ALLOW_OUTSIDE_FILES=1 in the environment, a
// game with orn::Level::allowOutsideFiles.
bool outsideFilesAllowed();
void setOutsideFilesAllowed(bool allowed);
// Whether an environment value of ORN_ALLOW_OUTSIDE_FILES turns it on ("1",
// "yes", "true", "on"; not set or anything else: off).
bool outsideFilesSettingOn(const char* value);

// What a file is, whatever path leads to it: the device and the file number.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// The identity of the file `path` leads to (links followed); false when there
// is no such file.
bool fileIdentity(const std::string& path, FileIdentity& identity);

} // namespace fileio
