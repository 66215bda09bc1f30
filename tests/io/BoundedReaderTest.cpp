// The bounded reader: regular files up to the limit are read; pipes, devices,
// folders and files without end are refused without waiting.
#include "io/BoundedReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using orntest::TempDir;

TEST(BoundedReader, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse) {
    TempDir dir;
    orntest::writeFile(dir.file("ten"), "0123456789");
    orntest::writeFile(dir.file("empty"), "");
    fs::create_symlink(dir.file("ten"), dir.file("link-to-ten"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0); // no writer: opening it plainly would wait
    fs::create_symlink("/dev/zero", dir.file("zeros"));
    fs::create_directory(dir.file("folder"));
    // A file the file system says is larger than it holds.
    orntest::writeFile(dir.file("sparse"), "");
    fs::resize_file(dir.file("sparse"), 1u << 30);

    struct Case {
        std::string path;
        std::size_t limit;
        fileio::ReadStatus status;
        const char* reason;
        const char* content;
    };
    const Case cases[] = {
        {dir.file("ten"), 10, fileio::ReadStatus::Read, "", "0123456789"},
        {dir.file("link-to-ten"), 100, fileio::ReadStatus::Read, "", "0123456789"},
        {dir.file("empty"), 0, fileio::ReadStatus::Read, "", ""},
        {dir.file("ten"), 9, fileio::ReadStatus::TooLarge, "larger than 9 bytes", nullptr},
        {dir.file("sparse"), 1 << 20, fileio::ReadStatus::TooLarge, "larger than 1048576 bytes", nullptr},
        // A regular file to stat with nothing stated, holding gigabytes: read
        // no further than a file stating no size is read.
        {"/proc/self/pagemap", std::size_t(1) << 30, fileio::ReadStatus::TooLarge, "larger than 1048576 bytes",
         nullptr},
        {dir.file("pipe"), 100, fileio::ReadStatus::NotRegular, "not a regular file", nullptr},
        {dir.file("zeros"), 100, fileio::ReadStatus::NotRegular, "not a regular file", nullptr},
        {dir.file("folder"), 100, fileio::ReadStatus::NotRegular, "not a regular file", nullptr},
        {dir.file("missing"), 100, fileio::ReadStatus::Missing, "no such file", nullptr},
        {dir.file("ten/below"), 100, fileio::ReadStatus::Missing, "no such file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string content = "untouched";
        const fileio::ReadResult result = fileio::readFileBounded(c.path, c.limit, content);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(content, c.content ? c.content : "untouched");
    }
    EXPECT_TRUE(fileio::isRegularFile(dir.file("link-to-ten")));
    EXPECT_FALSE(fileio::isRegularFile(dir.file("pipe")));
    EXPECT_FALSE(fileio::isRegularFile(dir.file("zeros")));
}
