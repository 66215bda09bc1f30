#pragma once
// Last-write times of files in calendar seconds (seconds since 1970, UTC), for
// the Setup dialog's level list and the shader-file watch.
#include <filesystem>
#include <string>

namespace fileio {

// `time` in whole calendar seconds, rounded down: a file written at 07:05:00
// exactly stays at 07:05:00, one written at 07:04:59.9 at 07:04:59.
long long calendarSeconds(std::filesystem::file_time_type time);

// The last-write time of `path` in calendar seconds; false when it cannot be read.
bool lastWriteSeconds(const std::string& path, long long& seconds);

} // namespace fileio
