#include "io/SafeWriter.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fileio {

namespace {

WriteResult failure(const std::string& reason) {
    WriteResult result;
    result.reason = reason;
    return result;
}

std::string errnoText(int error) { return std::strerror(error); }

// The folder a path's file lives in ("." for a bare name).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A name for the temporary file nobody can have prepared: the process id and
// 64 random bits. Creation is exclusive all the same, so a clash only costs
// another try.
std::string temporaryName(const std::string& path) {
    static std::mt19937_64 generator{std::random_device{}()};
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(generator()));
    return temporaryPrefix(path) + suffix;
}

bool writeAll(int fd, const std::string& bytes, int& error) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes the folder's entry list, so the rename itself is on disk. Some file
// systems cannot flush a folder; the file is in place by then either way, so
// the result does not change the outcome.
void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Whether a process with this id still runs (it may belong to another user).
bool processRuns(long pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A write beyond the process's file-size limit (ulimit -f) sends SIGXFSZ,
// whose default action ends the process without a word and leaves the
// temporary file behind. Every program writing through here (the editor,
// `orn render`, `orn convert`, a game) gets EFBIG instead and reports it;
// a handler the program installed itself is left alone.
void reportFileSizeLimitAsError() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO))
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

int removeStale(const std::string& path, bool includeOwn);

} // namespace

std::string temporaryPrefix(const std::string& path) { return path + ".saving"; }

WriteResult writeFileSafely(const std::string& path, const std::string& bytes) {
    if (path.empty())
        return failure("no file name");
    reportFileSizeLimitAsError();
    // What a killed write of this file left (any writer's, of a process no
    // longer running) goes before the new one is made.
    removeStale(path, false);

    // The permission bits of the file being replaced (a link is replaced by a
    // file of the default permissions).
    struct stat old;
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failure("a folder has that name");
    // A device, a pipe or a socket is not a file to replace: renaming over it
    // would destroy the node (as root, a device the system needs).
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return failure(S_ISCHR(old.st_mode) || S_ISBLK(old.st_mode) ? "not a regular file: a device has that name"
                       : S_ISFIFO(old.st_mode)                      ? "not a regular file: a pipe has that name"
                                                                    : "not a regular file");
    const bool replacesFile = exists && S_ISREG(old.st_mode);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure(errnoText(errno));
    }
    if (fd < 0)
        return failure("no temporary file could be created");

    int error = 0;
    bool ok = writeAll(fd, bytes, error);
    if (ok && replacesFile && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failure(errnoText(error));
    }
    flushFolder(folderOf(path));
    WriteResult result;
    result.written = true;
    return result;
}

int removeStaleTemporaries(const std::string& path) { return removeStale(path, true); }

namespace {

int removeStale(const std::string& path, bool includeOwn) {
    namespace fs = std::filesystem;
    const std::string prefix = temporaryPrefix(path);
    const std::string folder = folderOf(path);
    const std::size_t slash = prefix.find_last_of('/');
    const std::string namePrefix = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        const std::string rest = name.substr(namePrefix.size());
        bool stale = rest.empty() && includeOwn; // the fixed name of earlier saves (on request only)
        if (!stale && rest[0] == '-') {
            // "-<pid>-<random>"
            char* end = nullptr;
            const long pid = std::strtol(rest.c_str() + 1, &end, 10);
            stale =
                end && *end == '-' && end != rest.c_str() + 1 && (pid == ::getpid() ? includeOwn : !processRuns(pid));
        }
        if (!stale)
            continue;
        std::error_code typeError;
        const fs::file_status status = it->symlink_status(typeError);
        if (typeError || fs::is_directory(status))
            continue;
        const std::string full = folder == "." ? name : (folder == "/" ? "/" + name : folder + "/" + name);
        if (::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace

} // namespace fileio
