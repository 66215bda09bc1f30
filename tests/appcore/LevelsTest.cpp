#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "app/core/Levels.h"
#include "files/FileTime.h"
#include "support/TempDir.h"

namespace {

TEST(LevelTime, DayMonthWithoutZerosHourMinuteWithTwoDigits) {
    std::tm t{};
    t.tm_mday = 3;
    t.tm_mon = 1;
    t.tm_year = 125;
    t.tm_hour = 7;
    t.tm_min = 5;
    EXPECT_EQ(orn::formatLevelTime(t), "3/2/2025 07:05");
    t.tm_mday = 14;
    t.tm_mon = 11;
    t.tm_year = 126;
    t.tm_hour = 19;
    t.tm_min = 30;
    EXPECT_EQ(orn::formatLevelTime(t), "14/12/2026 19:30");
}

TEST(LevelList, FoldersOnlyWithTheProjectFileTime) {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("Projects/a");
    std::filesystem::create_directories("Projects/b");
    orntest::writeFile("Projects/a.orn", "#1.3\n");
    // Local 7:05:00 on 3 February 2025, on the minute's edge: the file time
    // converts to the calendar exactly, whenever the conversion runs.
    std::tm local{};
    local.tm_mday = 3;
    local.tm_mon = 1;
    local.tm_year = 125;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time("Projects/a.orn", orn::fileTimeAt(when));

    auto levels = orn::listLevels();
    std::sort(levels.begin(), levels.end(), [](auto& x, auto& y) { return x.path < y.path; });
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].path, "Projects/a");
    EXPECT_EQ(levels[0].label, "Projects/a\t3/2/2025 07:05");
    EXPECT_EQ(levels[1].label, "Projects/b");
    EXPECT_TRUE(orn::listLevels("NoSuchFolder").empty());
}

TEST(LevelCreation, RefusalsAndSuccess) {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("Projects/old");
    orntest::writeFile("Projects/old.orn", "#1.3\n");
    std::filesystem::create_directories("Projects/empty");
    struct Case {
        const char* name;
        orn::LevelCreation result;
    } cases[] = {{"", orn::LevelCreation::Empty},
                 {"old", orn::LevelCreation::Exists},
                 {"a/b", orn::LevelCreation::BadName},
                 {"a\\b", orn::LevelCreation::BadName},
                 {"..", orn::LevelCreation::BadName},
                 {"empty", orn::LevelCreation::Created}, // a folder without a project file is used
                 {"new level", orn::LevelCreation::BadName}, // its files could not be stored
                 {"new_level", orn::LevelCreation::Created}};
    for (const Case& c : cases) {
        std::string path, message;
        EXPECT_EQ(orn::createLevel(c.name, path, message), c.result) << c.name;
        if (c.result == orn::LevelCreation::Created) {
            EXPECT_EQ(path, std::string("Projects/") + c.name);
            EXPECT_TRUE(std::filesystem::is_directory(path));
        } else if (c.result != orn::LevelCreation::Empty) {
            EXPECT_FALSE(message.empty()) << c.name;
        }
    }
}

} // namespace
