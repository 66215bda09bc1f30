#include "io/FileTime.h"

#include <chrono>

namespace fileio {

namespace {

// File-clock seconds minus calendar seconds. The file clock counts from its
// own epoch, a whole number of seconds away from the system clock's. Reading
// both clocks measures that distance only up to the moment between the two
// readings, which would carry a file time of exactly 07:05:00 back to
// 07:04:59.999 (and its minute with it); the distance is therefore rounded to
// whole seconds. It is measured once: a thread preempted between the two reads
// for half a second or more would otherwise move every time it converts by a
// whole second.
long long epochDistance() {
    using namespace std::chrono;
    static const long long distance = [] {
        const nanoseconds fileNow = std::filesystem::file_time_type::clock::now().time_since_epoch();
        const nanoseconds systemNow = system_clock::now().time_since_epoch();
        return static_cast<long long>(round<seconds>(fileNow - systemNow).count());
    }();
    return distance;
}

} // namespace

long long calendarSeconds(std::filesystem::file_time_type time) {
    // Whole seconds also keep the sums far from the ends of a 64-bit count.
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count() - epochDistance();
}

bool lastWriteSeconds(const std::string& path, long long& seconds) {
    std::error_code ec;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, ec);
    if (ec)
        return false;
    seconds = calendarSeconds(written);
    return true;
}

} // namespace fileio
