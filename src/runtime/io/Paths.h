#pragma once
// Where a path from a file leads, relative to the process's working folder.
#include <cstdint>
#include <string>

namespace fileio {

// Whether `path` (relative to the working folder, '/' as separator) names a
// file outside the working folder: an absolute path, one that climbs out with
// "..", or one that leads out through a link on the way.
bool leavesWorkingFolder(const std::string& path);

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
