/*
 * Converts between file times and calendar times by subtracting or adding one shared epoch
 * distance, measured by whichever conversion runs first.
 */
#include "files/FileTime.h"

namespace orn {

namespace {

using FileClock = std::filesystem::file_time_type::clock;
using FileDuration = std::filesystem::file_time_type::duration;

// File time minus calendar time, in whole seconds.
FileDuration epochDistance() {
    // Initialised once, even when several threads make the first call together.
    static const FileDuration distance = [] {
        const auto file = FileClock::now().time_since_epoch();
        const auto calendar =
            std::chrono::duration_cast<FileDuration>(std::chrono::system_clock::now().time_since_epoch());
        // Rounds to nearest, as the file clock is read first: a true distance of 100 s may read as
        // 99.9998 s, which truncation would turn into 99.
        return std::chrono::duration_cast<FileDuration>(
            std::chrono::round<std::chrono::seconds>(file - calendar));
    }();
    return distance;
}

} // namespace

std::chrono::system_clock::time_point calendarTime(std::filesystem::file_time_type fileTime) {
    // Subtracts in file clock ticks; the cast then drops any remainder finer than the system
    // clock's tick.
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        fileTime.time_since_epoch() - epochDistance()));
}

std::filesystem::file_time_type fileTimeAt(std::chrono::system_clock::time_point calendar) {
    return std::filesystem::file_time_type(
        std::chrono::duration_cast<FileDuration>(calendar.time_since_epoch()) + epochDistance());
}

} // namespace orn
