// The lock file of an open level: who holds it, when it is stale and taken
// over, and which recovery files hold work no running editor keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "app/LevelLock.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
long endedProcess() {
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or flushing the output buffers copied
    // from the test process, which would otherwise print pending test output twice.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child stays in the process table as a zombie and its id
    // still counts as existing.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(LevelLock, ALockIsTakenWhenFreeOrStaleAndReportedWhenHeld) {
    const std::string host = orn::thisHost();
    // The parent process stands in for another editor: it is certainly alive, and it is not this
    // process, whose own lock may be taken again.
    const std::string running = std::to_string(getppid());
    // Used with two hosts on purpose. With this host's name the lock is stale; with another host's
    // name it must count as held, because a process id says nothing about a different machine.
    const std::string ended = std::to_string(endedProcess());
    const struct {
        const char* what;
        std::string content; // empty: no lock file
        orn::LockOutcome outcome;
    } cases[] = {
        {"no lock", "", orn::LockOutcome::Taken},
        {"an editor killed on this host", ended + " " + host + "\n", orn::LockOutcome::Taken},
        {"a damaged lock", "garbage", orn::LockOutcome::Taken},
        {"this process's own", std::to_string(getpid()) + " " + host + "\n", orn::LockOutcome::Taken},
        {"a running editor", running + " " + host + "\n", orn::LockOutcome::HeldElsewhere},
        {"an editor on another host", ended + " elsewhere.example\n", orn::LockOutcome::HeldElsewhere},
    };
    // Every case gets a new working folder, since the relative lock path would otherwise find the
    // lock that a HeldElsewhere case leaves in place.
    for (const auto& c : cases) {
        orntest::TempDir dir;
        orntest::ScopedCwd inDir(dir.path());
        fs::create_directories("Projects/lvl");
        if (!c.content.empty())
            orntest::writeFile(orn::lockPath("Projects/lvl"), c.content);
        orn::LockOwner owner;
        EXPECT_EQ(orn::takeLevelLock("Projects/lvl", owner), c.outcome) << c.what;
        const std::string now = orntest::readFile(orn::lockPath("Projects/lvl"));
        if (c.outcome == orn::LockOutcome::Taken) {
            EXPECT_EQ(now, std::to_string(getpid()) + " " + host + "\n") << c.what;
            orn::releaseLevelLock("Projects/lvl");
            EXPECT_FALSE(fs::exists(orn::lockPath("Projects/lvl"))) << c.what;
        } else {
            EXPECT_EQ(now, c.content) << c.what; // left as it was
            EXPECT_NE(owner.pid, 0) << c.what;
            // Releasing must check the owner: a caller that was refused the lock may not delete
            // the other editor's.
            orn::releaseLevelLock("Projects/lvl"); // not ours: stays
            EXPECT_EQ(orntest::readFile(orn::lockPath("Projects/lvl")), c.content) << c.what;
        }
    }
}

TEST(LevelLock, OrphanedRecoveryFilesAreThoseNoRunningEditorKeeps) {
    const std::string host = orn::thisHost();
    const std::string running = std::to_string(getppid());
    const std::string ended = std::to_string(endedProcess());
    for (const bool heldElsewhere : {false, true}) {
        orntest::TempDir dir;
        orntest::ScopedCwd inDir(dir.path());
        fs::create_directories("Projects/lvl");
        if (heldElsewhere)
            orntest::writeFile(orn::lockPath("Projects/lvl"), running + " " + host + "\n");
        const std::string own = "Projects/lvl.orn.recovery";
        // Of these five, the one with the ended id is always an orphan and the plain one only
        // while nobody holds the lock. A running id, a suffix that is no number and a half-written
        // ".saving" file are never offered.
        for (const std::string& name : {own, own + "-" + ended, own + "-" + running, own + "-x1", own + ".saving"})
            orntest::writeFile(name, "work");
        // By its name this would be an orphan too, so it is left out only because it is a link.
        fs::create_symlink(fs::absolute(own), own + "-" + std::to_string(endedProcess()));
        std::vector<std::string> found = orn::orphanedRecoveryFiles("Projects/lvl");
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = {own + "-" + ended};
        // The plain name is a prefix of the other and so sorts before it.
        if (!heldElsewhere)
            expected.insert(expected.begin(), own);
        EXPECT_EQ(found, expected) << heldElsewhere;
    }
}

} // namespace
