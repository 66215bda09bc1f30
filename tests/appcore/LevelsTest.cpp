#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "app/Levels.h"
#include "scene/Scene.h"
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
    // Local 7:05:30 on 3 February 2025.
    std::tm local{};
    local.tm_mday = 3;
    local.tm_mon = 1;
    local.tm_year = 125;
    local.tm_hour = 7;
    local.tm_min = 5;
    // Half a minute from either edge: the file clock and the system clock are
    // read at slightly different moments on the way there and back.
    local.tm_sec = 30;
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time("Projects/a.orn", std::filesystem::file_time_type::clock::now() +
                                                           (when - std::chrono::system_clock::now()));

    auto levels = orn::listLevels();
    std::sort(levels.begin(), levels.end(), [](auto& x, auto& y) { return x.path < y.path; });
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].path, "Projects/a");
    EXPECT_EQ(levels[0].label, "Projects/a\t3/2/2025 07:05");
    EXPECT_EQ(levels[1].label, "Projects/b");
    EXPECT_TRUE(orn::listLevels("NoSuchFolder").empty());
}

// Project files whose times are whole seconds (copied from archives, with
// "cp -p" or "touch") are listed in the minute they were written.
TEST(LevelList, WholeSecondTimesStayInTheirMinute) {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("Projects/a");
    orntest::writeFile("Projects/a.orn", "#1.3\n");
    struct Case {
        int day, hour, minute, second;
        long nanoseconds;
        const char* shown;
    } cases[] = {
        {3, 7, 5, 0, 0, "3/2/2025 07:05"},          // the first instant of the minute
        {3, 7, 4, 59, 0, "3/2/2025 07:04"},         // the last whole second before it
        {3, 7, 4, 59, 999999999, "3/2/2025 07:04"}, // the last instant before it
        {3, 7, 5, 59, 0, "3/2/2025 07:05"},         {4, 0, 0, 0, 0, "4/2/2025 00:00"}, // a new day
        {3, 23, 59, 59, 0, "3/2/2025 23:59"},
    };
    for (const Case& c : cases) {
        std::tm local{};
        local.tm_mday = c.day;
        local.tm_mon = 1;
        local.tm_year = 125;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        local.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&local), c.nanoseconds}, {std::mktime(&local), c.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, "Projects/a.orn", times, 0), 0);
        const auto levels = orn::listLevels();
        ASSERT_EQ(levels.size(), 1u);
        EXPECT_EQ(levels[0].label, std::string("Projects/a\t") + c.shown);
    }
}

TEST(LevelCreation, RefusalsAndSuccess) {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("Projects/old");
    orntest::writeFile("Projects/old.orn", "#1.3\n");
    std::filesystem::create_directories("Projects/empty");
    const std::size_t longest = orn::maxLevelNameLength();
    EXPECT_GT(longest, 100u);
    EXPECT_LE(longest, orn::MaxLevelNameLength);
    struct Case {
        std::string name;
        orn::LevelCreation result;
    } cases[] = {{"", orn::LevelCreation::Empty},
                 {"old", orn::LevelCreation::Exists},
                 {"a/b", orn::LevelCreation::BadName},
                 {"a\\b", orn::LevelCreation::BadName},
                 {"..", orn::LevelCreation::BadName},
                 {"empty", orn::LevelCreation::Created},     // a folder without a project file is used
                 {"new level", orn::LevelCreation::BadName}, // its files could not be stored
                 {"new_level", orn::LevelCreation::Created},
                 // The project file and the files written beside it while
                 // saving must fit the file system's 255-byte names.
                 {std::string(longest, 'n'), orn::LevelCreation::Created},
                 {std::string(longest + 1, 'o'), orn::LevelCreation::BadName},
                 {std::string(252, 'p'), orn::LevelCreation::BadName},
                 {std::string(255, 'q'), orn::LevelCreation::BadName}};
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
    EXPECT_FALSE(std::filesystem::exists("Projects/" + std::string(longest + 1, 'o')));

    // A level with the longest name accepted can be saved.
    bool off = false;
    Scene scene(nullptr, &off, &off, &off);
    EXPECT_TRUE(scene.save("Projects/" + std::string(longest, 'n')));
}

} // namespace
