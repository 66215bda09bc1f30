/*
 * Keeps two editors from working on one level through a lock file beside it that holds a process
 * number and a host name. Taking the lock creates that file or judges the one found: own, stale,
 * unreadable or held by another editor. Whether the lock is held decides the recovery file's name,
 * and the search for orphaned recovery files relies on that naming and on the same process test.
 * Separately, fingerprints of size and hash tell whether two project texts are equal.
 */
#include "app/LevelLock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "io/BoundedReader.h"
#include "scene/Autosave.h"

namespace fs = std::filesystem;

namespace orn {

namespace {

// Fails unless both fields are there: "4321 desk" gives pid 4321 and host "desk", while "4321"
// alone is no owner. The contents of `owner` count only on success.
bool readOwner(const std::string& path, LockOwner& owner) {
    std::string text;
    if (!fileio::readFileBounded(path, 4096, text))
        return false;
    std::istringstream in(text);
    owner = LockOwner();
    return static_cast<bool>(in >> owner.pid >> owner.host) && owner.pid > 0;
}

std::string ownText() { return std::to_string(static_cast<long>(::getpid())) + " " + thisHost() + "\n"; }

// Creates the lock file exclusively with this process's line in it.
bool createLock(const std::string& path) {
    // O_EXCL makes the test and the creation one step, so of two editors starting together only
    // one succeeds.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string line = ownText();
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    // A cut-off line would name no owner or a wrong one, so the file goes again.
    if (!written)
        ::unlink(path.c_str());
    return written;
}

// The host is compared too, since two machines sharing a folder can use the same process number.
bool isOwn(const LockOwner& owner) { return owner.pid == static_cast<long>(::getpid()) && owner.host == thisHost(); }

// A lock nobody keeps any more: its process is gone from this host.
bool isStale(const LockOwner& owner) { return owner.host == thisHost() && !processRuns(owner.pid); }

} // namespace

std::string lockPath(const std::string& projectPath) { return projectPath + ".orn.lock"; }

std::string thisHost() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs to
// another user. Zero and negative numbers are refused first because kill() takes them as process
// groups.
bool processRuns(long pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

LockOutcome takeLevelLock(const std::string& projectPath, LockOwner& owner) {
    const std::string path = lockPath(projectPath);
    // A pass either returns or removes a leftover file and tries again; the limit ends the loop if
    // other files keep appearing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (createLock(path))
            return LockOutcome::Taken;
        if (errno != EEXIST)
            return LockOutcome::Failed;
        LockOwner found;
        if (!readOwner(path, found)) {
            // Not a lock this editor wrote (empty, a link, garbage): left by a
            // write that never finished, or planted; either way nobody holds it.
            struct stat info;
            if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
                return LockOutcome::Failed;
            ::unlink(path.c_str());
            continue;
        }
        // Taking a lock this process already has succeeds again, but nothing is counted: a single
        // release drops it.
        if (isOwn(found))
            return LockOutcome::Taken;
        // A lock from another host is never stale, as its process cannot be tested from here.
        if (!isStale(found)) {
            owner = found;
            return LockOutcome::HeldElsewhere;
        }
        ::unlink(path.c_str()); // taken over: its editor was killed
    }
    return LockOutcome::Failed;
}

// The file is read again first, so a lock that another editor holds by now stays.
void releaseLevelLock(const std::string& projectPath) {
    const std::string path = lockPath(projectPath);
    LockOwner found;
    if (readOwner(path, found) && isOwn(found))
        ::unlink(path.c_str());
}

bool lockHeldElsewhere(const std::string& projectPath) {
    LockOwner found;
    return readOwner(lockPath(projectPath), found) && !isOwn(found) && !isStale(found);
}

std::string ownerText(const LockOwner& owner) {
    return "process " + std::to_string(owner.pid) + " on " + (owner.host.empty() ? "an unknown host" : owner.host);
}

// Without the lock, process 4321 gets the suffix "-4321" and leaves the lock holder's recovery
// file alone.
std::string recoveryFileFor(const std::string& projectPath, bool holdsLock) {
    const std::string own = recoveryPath(projectPath);
    return holdsLock ? own : own + "-" + std::to_string(static_cast<long>(::getpid()));
}

std::vector<std::string> orphanedRecoveryFiles(const std::string& projectPath) {
    const std::string own = recoveryPath(projectPath);
    const fs::path ownPath(own);
    const fs::path folder = ownPath.has_parent_path() ? ownPath.parent_path() : fs::path(".");
    const std::string prefix = ownPath.filename().string();
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return {};
    // Only another live editor's lock hides the unsuffixed file; with no lock, an own one or a
    // stale one it is listed.
    const bool ownIsKept = lockHeldElsewhere(projectPath);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.empty()) {
            if (ownIsKept)
                continue; // the running editor holding the lock keeps it up to date
        } else {
            // "-<pid>" of an editor that opened the level beside another one.
            if (rest[0] != '-' || rest.size() < 2 ||
                !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const long pid = std::strtol(rest.c_str() + 1, nullptr, 10);
            if (pid != static_cast<long>(::getpid()) && processRuns(pid))
                continue;
        }
        // A link or anything but a plain file is not unsaved work of an editor.
        std::error_code typeError;
        // symlink_status looks at the entry itself, so a link to a regular file is skipped as
        // well.
        if (!fs::is_regular_file(it->symlink_status(typeError)) || typeError)
            continue;
        const auto time = fs::last_write_time(it->path(), typeError);
        if (typeError)
            continue;
        // Keeps the form of the recovery path: a project named without a folder gives a bare name,
        // not "./name".
        const std::string path = (ownPath.has_parent_path() ? (folder / name).string() : name);
        found.emplace_back(time, path);
    }
    // Newest first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

} // namespace orn

#include "model/ProjectData.h"

namespace orn {

FileFingerprint fingerprintOfText(const std::string& text) {
    // FNV-1a over the bytes: only equality matters, and the size is compared too.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    FileFingerprint print;
    print.exists = true;
    print.size = text.size();
    print.hash = hash;
    return print;
}

// A file that cannot be read within the size limit gives the default fingerprint, whereas an empty
// readable file has `exists` set.
FileFingerprint fingerprintOf(const std::string& path) {
    std::string text;
    if (!fileio::readFileBounded(path, projectfile::MaxProjectFileBytes, text))
        return FileFingerprint();
    return fingerprintOfText(text);
}

} // namespace orn
