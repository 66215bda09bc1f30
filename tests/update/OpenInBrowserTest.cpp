// Opening the download page: the address reaches the opener as one argument,
// untouched, and nothing of it is run by a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/Eventually.h"
#include "support/TempDir.h"
#include "update/OpenInBrowser.h"

namespace {

// An opener stand-in that appends its argument count and arguments to a file
// "args" beside itself, one run after the other (each run's lines are written
// whole, under a lock, so a reader never sees half of one).
std::string writeRecordingOpener(const orntest::TempDir& dir) {
    const std::string path = dir.file("opener");
    orntest::writeFile(path, "#!/bin/sh\n"
                             "dir=\"$(dirname \"$0\")\"\n"
                             "{\n"
                             "  printf '%s\\n' \"$#\"\n"
                             "  for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                             "} > \"$dir/run.$$\"\n"
                             "flock \"$dir/args.lock\" sh -c 'cat \"$1\" >> \"$2\"' sh \"$dir/run.$$\" \"$dir/args\"\n"
                             "rm \"$dir/run.$$\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// What the opener has recorded once the run for `lastUrl` is among it.
std::string recordedUpTo(const orntest::TempDir& dir, const std::string& lastUrl) {
    std::string recorded;
    orntest::eventually([&] {
        recorded = orntest::readFile(dir.file("args"));
        return recorded.find("[" + lastUrl + "]\n") != std::string::npos;
    });
    return recorded;
}

TEST(OpenInBrowser, AddressIsOneUntouchedArgument) {
    orntest::TempDir dir;
    const std::string opener = writeRecordingOpener(dir);
    const std::string marker = dir.file("INJECTED");
    const std::string url = "https://example.org/get it?a=1&b='2'\";touch " + marker + " $(touch " + marker +
                            ") `touch " + marker + "`|touch " + marker;

    ASSERT_TRUE(openWithProgram(opener, url));
    EXPECT_EQ(recordedUpTo(dir, url), "1\n[" + url + "]\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(OpenInBrowser, RefusedRequests) {
    orntest::TempDir dir;
    const std::string opener = writeRecordingOpener(dir);
    EXPECT_FALSE(openWithProgram(opener, ""));
    EXPECT_FALSE(openWithProgram(opener, "--help"));
    EXPECT_FALSE(openWithProgram(dir.file("no-such-opener"), "https://example.org/"));
    EXPECT_FALSE(openInBrowser(""));
    // An accepted request afterwards, as a marker: a run started by a refused
    // request would have begun before the marker's and show in the record beside it.
    const std::string last = "https://example.org/last";
    ASSERT_TRUE(openWithProgram(opener, last));
    EXPECT_EQ(recordedUpTo(dir, last), "1\n[" + last + "]\n");
}

} // namespace
