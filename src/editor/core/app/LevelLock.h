#pragma once
// Which editor has a level open. An editor that opens a level leaves a lock
// file beside its project file ("Projects/forest.orn.lock" for
// "Projects/forest"), holding its process id and host name ("4711 ada\n"), and
// removes it when it leaves the level. A second editor that finds the lock of
// a running editor tells the user, who may open the level read-only or anyway;
// a lock whose process no longer runs on this host (the editor was killed) is
// stale and taken over.
//
// The editor holding the lock keeps its unsaved work in the level's recovery
// file; any other editor on the same level keeps its own
// ("Projects/forest.orn.recovery-<pid>"), so two editors never write over
// each other's.
#include <string>
#include <vector>

namespace orn {

std::string lockPath(const std::string& projectPath);

// The process named in a lock file.
struct LockOwner {
    long pid = 0;
    std::string host;
};

enum class LockOutcome {
    Taken,         // this process holds the lock now (it was free or stale)
    HeldElsewhere, // a running editor (or one on another host) holds it: `owner` says which
    Failed         // no lock file could be made (a read-only folder): nobody holds it
};

// This machine's host name ("localhost" when it has none).
std::string thisHost();
// Whether the process `pid` runs on this machine.
bool processRuns(long pid);

// Takes the lock of the level at `projectPath` for this process.
LockOutcome takeLevelLock(const std::string& projectPath, LockOwner& owner);
// Removes the lock when it is this process's; another's is left alone.
void releaseLevelLock(const std::string& projectPath);
// Whether a running editor other than this process holds the level's lock.
bool lockHeldElsewhere(const std::string& projectPath);
// "process 4711 on ada" for the dialog that says who holds a lock.
std::string ownerText(const LockOwner& owner);

// The recovery file this process writes for the level: the level's own when
// it holds the lock, otherwise one named after the process.
std::string recoveryFileFor(const std::string& projectPath, bool holdsLock);
// The recovery files of the level that hold work no running editor is
// keeping: the level's own (unless a running editor holds the lock) and those
// of editors that no longer run. Regular files only, newest first.
std::vector<std::string> orphanedRecoveryFiles(const std::string& projectPath);

} // namespace orn

#include <cstdint>

namespace orn {

// What a file held when the editor last read or wrote it, so a save can tell
// whether another program (or another editor) changed it since.
struct FileFingerprint {
    bool exists = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint& other) const {
        return exists == other.exists && size == other.size && hash == other.hash;
    }
    bool operator!=(const FileFingerprint& other) const { return !(*this == other); }
};

FileFingerprint fingerprintOf(const std::string& path);
FileFingerprint fingerprintOfText(const std::string& text);

} // namespace orn
