#pragma once
// Files named by project files and level folders are read only when they are
// regular files: a folder has no content, a device may never end, and opening
// a named pipe would wait for a writer.
#include <filesystem>
#include <fstream>
#include <string>

namespace fileio {

inline bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Opens `in` on `path` when it is a regular file; false otherwise or when it
// cannot be opened.
inline bool openRegularFile(std::ifstream& in, const std::string& path, std::ios::openmode mode = std::ios::in) {
    if (!isRegularFile(path))
        return false;
    in.open(path, mode);
    return in.is_open();
}

} // namespace fileio
