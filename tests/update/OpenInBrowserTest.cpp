// Opening the download page: the address reaches the opener as one argument,
// untouched, and nothing of it is run by a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/TempDir.h"
#include "update/OpenInBrowser.h"

namespace {

// An opener stand-in that writes its argument count and arguments to a file
// beside itself (renamed into place so a reader never sees half of it).
std::string writeRecordingOpener(const orntest::TempDir& dir) {
    const std::string path = dir.file("opener");
    orntest::writeFile(path,
                       "#!/bin/sh\n"
                       "out=\"$(dirname \"$0\")/args\"\n"
                       "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                       "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
                       "mv \"$out.tmp\" \"$out\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string waitForFile(const std::string& path) {
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return orntest::readFile(path);
}

TEST(OpenInBrowser, AddressIsOneUntouchedArgument) {
    orntest::TempDir dir;
    const std::string opener = writeRecordingOpener(dir);
    const std::string marker = dir.file("INJECTED");
    const std::string url = "https://example.org/get it?a=1&b='2'\";touch " + marker + " $(touch " + marker + ") `touch " +
                            marker + "`|touch " + marker;

    ASSERT_TRUE(openWithProgram(opener, url));
    EXPECT_EQ(waitForFile(dir.file("args")), "1\n[" + url + "]\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(OpenInBrowser, RefusedRequests) {
    orntest::TempDir dir;
    const std::string opener = writeRecordingOpener(dir);
    EXPECT_FALSE(openWithProgram(opener, ""));
    EXPECT_FALSE(openWithProgram(opener, "--help"));
    EXPECT_FALSE(openWithProgram(dir.file("no-such-opener"), "https://example.org/"));
    EXPECT_FALSE(openInBrowser(""));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir.file("args"))); // the opener never ran
}

} // namespace
