// Last-write times in calendar seconds.
#include "io/FileTime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Stamps one file with a series of modification times through utimensat and checks that
// fileio::lastWriteSeconds gives back the whole seconds without the nanoseconds, then that a
// missing file returns false and leaves the output value alone.
TEST(FileTime, WholeSecondsAreKeptAndFractionsRoundDown) {
    orntest::TempDir dir;
    const std::string file = dir.file("level.orn");
    orntest::writeFile(file, "#1.3\n");
    struct Case {
        long long seconds;
        long nanoseconds;
    } cases[] = {
        {1738566300, 0},         // 3 February 2025 07:05:00 UTC, a whole second
        {1738566299, 999999999}, // the instant before it
        {1738566300, 1},
        {0, 0},          // 1970
        {-86400, 0},     // before 1970
        {7258118400, 0}, // the year 2200
    };
    for (const Case& c : cases) {
        // utimensat takes the access time first and the modification time second; both get the
        // same value here. 1738566299 with 999999999 ns has to read back as 1738566299, not as the
        // next second.
        const timespec times[2] = {{static_cast<time_t>(c.seconds), c.nanoseconds},
                                   {static_cast<time_t>(c.seconds), c.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << c.seconds;
        long long read = 0;
        ASSERT_TRUE(fileio::lastWriteSeconds(file, read)) << c.seconds;
        EXPECT_EQ(read, c.seconds) << c.seconds << "." << c.nanoseconds;
    }
    long long untouched = 42;
    EXPECT_FALSE(fileio::lastWriteSeconds(dir.file("missing.orn"), untouched));
    EXPECT_EQ(untouched, 42);
}

} // namespace
