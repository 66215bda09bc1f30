#pragma once
// Where a path from a file leads, relative to the process's working folder.
#include <string>

namespace fileio {

// Whether `path` (relative to the working folder, '/' as separator) names a
// file outside the working folder: an absolute path, one that climbs out with
// "..", or one that leads out through a link on the way.
bool leavesWorkingFolder(const std::string& path);

} // namespace fileio
