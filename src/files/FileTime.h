#pragma once
// File times on the calendar. The file system's clock and the system calendar
// count from epochs a whole number of seconds apart; converting by reading
// both clocks' "now" would put the moment of those two reads into the result
// (a thread preempted between them shifts it by as long as it waited, enough
// to move a time across a second's edge). The distance is measured once and
// rounded to whole seconds, so a conversion gives the same result whenever
// it runs.
#include <chrono>
#include <filesystem>

namespace orn {

std::chrono::system_clock::time_point calendarTime(std::filesystem::file_time_type fileTime);
std::filesystem::file_time_type fileTimeAt(std::chrono::system_clock::time_point calendar);

} // namespace orn
