// File times on the calendar: exact both ways, and the same calendar the
// system keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "files/FileTime.h"
#include "support/TempDir.h"

namespace {

using Calendar = std::chrono::system_clock::time_point;

TEST(FileTime, DatesAFileAndReadsItBackExactly) {
    orntest::TempDir dir;
    const std::string path = dir.file("dated.txt");
    orntest::writeFile(path, "x");
    // On a second's edge, just before one, and with a fraction: nothing is
    // lost or moved across the edge either way.
    const Calendar edge{std::chrono::seconds(1738566300)};
    for (const Calendar when : {edge, edge - std::chrono::microseconds(1), edge + std::chrono::milliseconds(250)}) {
        SCOPED_TRACE(when.time_since_epoch().count());
        std::filesystem::last_write_time(path, orn::fileTimeAt(when));
        EXPECT_EQ(orn::calendarTime(std::filesystem::last_write_time(path)), when);
    }
}

TEST(FileTime, AFileWrittenNowIsDatedNowOnTheCalendar) {
    orntest::TempDir dir;
    const Calendar before = std::chrono::system_clock::now();
    orntest::writeFile(dir.file("new.txt"), "x");
    const Calendar written = orn::calendarTime(std::filesystem::last_write_time(dir.file("new.txt")));
    // File systems may keep coarse times; the epochs must agree to the minute.
    EXPECT_LT(std::chrono::abs(written - before), std::chrono::minutes(1));
}

} // namespace
