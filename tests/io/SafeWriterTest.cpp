// The safe writer: what replaces what, links planted at the target and at
// temporary names, failing writes, and stale temporary files.
#include "io/SafeWriter.h"
#include "support/TempDir.h"
#include "support/WriteLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using orntest::TempDir;

namespace {

// Uses lstat so that a link reports its own mode, not that of the file it points to. A path that
// does not exist gives 0, which S_ISREG takes as not regular.
mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Names in `folder` that start with "<file>.saving".
int temporariesOf(const TempDir& dir, const std::string& file) {
    int count = 0;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test: for
    // "target" it counts both "target.saving" and "target.saving-1".
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(file + ".saving", 0) == 0)
            ++count;
    return count;
}

} // namespace

TEST(SafeWriter, ReplacesFilesAndLinksButNeverWritesThroughALinkOrIntoAFolderOrNode) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare; // sets up "target" (and "outside")
        bool written;
        const char* reason;
    };
    const Case cases[] = {
        {"a new file", [](TempDir&) {}, true, ""},
        {"an existing file keeps its permissions",
         [](TempDir& d) {
             orntest::writeFile(d.file("target"), "old content that is longer");
             ::chmod(d.file("target").c_str(), 0640);
         },
         true, ""},
        {"a link is replaced as a link",
         [](TempDir& d) {
             orntest::writeFile(d.file("outside"), "keep me");
             fs::create_symlink(d.file("outside"), d.file("target"));
         },
         true, ""},
        {"a dangling link is replaced as well",
         [](TempDir& d) { fs::create_symlink(d.file("nowhere/file"), d.file("target")); }, true, ""},
        {"a folder is not replaced",
         [](TempDir& d) {
             fs::create_directory(d.file("target"));
             orntest::writeFile(d.file("target/inside"), "x");
         },
         false, "a folder has that name"},
        {"a pipe is not replaced", [](TempDir& d) { ASSERT_EQ(::mkfifo(d.file("target").c_str(), 0600), 0); }, false,
         "not a regular file: a pipe has that name"},
        {"a device is not replaced (like /dev/null, when it can be made)",
         [](TempDir& d) {
             ::mknod(d.file("target").c_str(), S_IFCHR | 0600, makedev(1, 3)); // needs the right to
         },
         false, "not a regular file: a device has that name"},
        {"a socket is not replaced",
         [](TempDir& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string name = d.file("target");
             ASSERT_LT(name.size(), sizeof address.sun_path);
             name.copy(address.sun_path, name.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         false, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir);
        const mode_t before = modeOf(dir.file("target"));
        if (!c.written && before == 0) {
            std::cout << "not tried, the node cannot be made here: " << c.what << "\n";
            continue;
        }
        const fileio::WriteResult result = fileio::writeFileSafely(dir.file("target"), "new\ncontent");
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(result.reason, c.reason);
        if (c.written) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("target"))));
            EXPECT_EQ(orntest::readFile(dir.file("target")), "new\ncontent");
            if (S_ISREG(before)) {
                EXPECT_EQ(modeOf(dir.file("target")) & 07777, before & 07777);
            }
        } else {
            // The node is still what it was.
            EXPECT_EQ(modeOf(dir.file("target")) & S_IFMT, before & S_IFMT);
            if (S_ISDIR(before)) {
                EXPECT_EQ(orntest::readFile(dir.file("target/inside")), "x");
            }
        }
        if (fs::exists(dir.file("outside"))) {
            EXPECT_EQ(orntest::readFile(dir.file("outside")), "keep me");
        }
        EXPECT_EQ(temporariesOf(dir, "target"), 0);
    }
}

// Links planted where a careless writer would put its temporary file: the
// fixed name earlier saves used, and names of this process's own pattern.
TEST(SafeWriter, LinksAtTemporaryNamesAreNotFollowed) {
    TempDir dir;
    orntest::writeFile(dir.file("outside"), "keep me");
    fs::create_symlink(dir.file("outside"), dir.file("target.saving"));
    // The process id makes these names look like the writer's own, as a guess at the name it is
    // about to use.
    const std::string own = "target.saving-" + std::to_string(::getpid()) + "-";
    for (const char* hex : {"0", "0000000000000000", "ffffffffffffffff"})
        fs::create_symlink(dir.file("outside"), dir.file(own + hex));
    // Opening a pipe for writing waits until somebody reads from it, so a writer that opened this
    // one plainly would hang.
    ASSERT_EQ(::mkfifo(dir.file("target.saving-1").c_str(), 0600), 0);

    ASSERT_TRUE(fileio::writeFileSafely(dir.file("target"), "new"));
    EXPECT_EQ(orntest::readFile(dir.file("target")), "new");
    EXPECT_EQ(orntest::readFile(dir.file("outside")), "keep me");
    // Saving leaves the link at the old fixed name in place; clearing such names is the job of
    // removeStaleTemporaries.
    EXPECT_TRUE(fs::is_symlink(dir.file("target.saving")));
}

TEST(SafeWriter, WriteFailuresKeepTheOldFileAndSayWhy) {
    TempDir dir;
    orntest::writeFile(dir.file("target"), "old");
    // The size limit of the process (ulimit -f) makes every write fail.
    const orntest::ChildResult child = orntest::runWithWriteLimit(0, [&] {
        // "File too large" is the system's text for EFBIG, so the reason must come from the failed
        // call itself. Both conditions are joined because the lambda reports a single yes or no.
        const fileio::WriteResult result = fileio::writeFileSafely(dir.file("target"), std::string(4096, 'x'));
        return !result.written && result.reason == "File too large";
    });
    EXPECT_TRUE(child.succeeded) << child.what;
    EXPECT_EQ(orntest::readFile(dir.file("target")), "old");
    EXPECT_EQ(temporariesOf(dir, "target"), 0);

    // The writer does not create missing folders; it passes on the system's reason.
    const fileio::WriteResult missing = fileio::writeFileSafely(dir.file("no/such/folder/target"), "x");
    EXPECT_FALSE(missing.written);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_FALSE(fileio::writeFileSafely("", "x").written);
}

// Temporaries a killed write left: removed on request (a level opening), and
// by the next write of the same file, whichever program wrote them (the
// editor, `orn render`, `orn convert`). A write leaves this process's own
// alone: another thread of it may be writing.
TEST(SafeWriter, StaleTemporariesOfATargetAreRemoved) {
    // A process that has ended: its id names no running process.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid()); // runs as long as this test

    struct Entry {
        std::string name;
        bool link;
        bool removed;        // by removeStaleTemporaries
        bool removedByWrite; // by the next write of lvl.orn
    };
    const Entry entries[] = {
        {"lvl.orn.saving", false, true, false},                                   // the fixed name of earlier saves
        {"lvl.orn.saving-" + std::to_string(ended) + "-00ab", false, true, true}, // a killed save
        {"lvl.orn.saving-" + self + "-1234", true, true, false},                  // this process
        {"lvl.orn.saving-" + parent + "-1234", false, false, false},              // a save still running elsewhere
        {"lvl.orn.saving-x-1", false, false, false},                              // not of the pattern
        {"lvl.orn.savings", false, false, false},
        {"other.orn.saving", false, false, false},
    };
    for (const bool byWrite : {false, true}) {
        TempDir dir;
        orntest::writeFile(dir.file("outside"), "keep me");
        orntest::writeFile(dir.file("lvl.orn"), "old");
        for (const Entry& e : entries) {
            if (e.link)
                fs::create_symlink(dir.file("outside"), dir.file(e.name));
            else
                orntest::writeFile(dir.file(e.name), "x");
        }
        fs::create_directory(dir.file("lvl.orn.saving-" + std::to_string(ended) + "-dir"));

        if (byWrite)
            ASSERT_TRUE(fileio::writeFileSafely(dir.file("lvl.orn"), "new").written);
        else
            EXPECT_EQ(fileio::removeStaleTemporaries(dir.file("lvl.orn")), 3);
        for (const Entry& e : entries)
            EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(e.name))), !(byWrite ? e.removedByWrite : e.removed))
                << e.name << (byWrite ? " (write)" : "");
        EXPECT_TRUE(fs::is_directory(dir.file("lvl.orn.saving-" + std::to_string(ended) + "-dir")));
        EXPECT_EQ(orntest::readFile(dir.file("outside")), "keep me");
        EXPECT_EQ(orntest::readFile(dir.file("lvl.orn")), byWrite ? "new" : "old");
    }
}
