/*
 * Reads whole regular files under a byte limit and answers whether a path names something. The
 * public functions first look at a per-thread opener pointer: when it is set, the opener's answer
 * counts, otherwise the file system is asked through POSIX calls. A ScopedOpener sets that pointer
 * for its lifetime and then puts the previous one back. Bytes gather in a local string and reach
 * the caller only on success.
 */
#include "io/BoundedReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

ReadResult outcome(ReadStatus status, const std::string& reason) {
    ReadResult result;
    result.status = status;
    result.reason = reason;
    return result;
}

ReadResult openFailure(int error) {
    if (error == ENOENT || error == ENOTDIR)
        return outcome(ReadStatus::Missing, "no such file");
    return outcome(ReadStatus::Failed, std::strerror(error));
}

std::string tooLarge(std::size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

thread_local const Opener* currentOpener = nullptr;

// The file as the game's opener gives it.
ReadResult openThrough(const Opener& opener, const std::string& path, std::size_t maxBytes, std::string* content) {
    std::string bytes;
    try {
        if (!opener(path, bytes))
            return outcome(ReadStatus::Missing, "no such file");
    } catch (const std::exception& e) {
        return outcome(ReadStatus::Failed, std::string("the file opener failed: ") + e.what());
    } catch (...) {
        return outcome(ReadStatus::Failed, "the file opener failed");
    }
    if (bytes.size() > maxBytes)
        return outcome(ReadStatus::TooLarge, tooLarge(maxBytes));
    if (content)
        *content = std::move(bytes);
    return outcome(ReadStatus::Read, std::string());
}

} // namespace

// Only the pointer is kept, so the opener must outlive the scope. Scopes have to end in reverse
// order on the thread that made them, or the wrong opener is put back.
ScopedOpener::ScopedOpener(const Opener* opener) : previous(currentOpener) { currentOpener = opener; }
ScopedOpener::~ScopedOpener() { currentOpener = previous; }

bool isRegularFile(const std::string& path) {
    // The largest size_t as the limit refuses no size, and the null content drops the bytes. The
    // opener still produces the whole file for this answer.
    if (currentOpener)
        return static_cast<bool>(openThrough(*currentOpener, path, static_cast<std::size_t>(-1), nullptr));
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const std::string& path) {
    if (currentOpener)
        return isRegularFile(path);
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

ReadResult readFileBounded(const std::string& path, std::size_t maxBytes, std::string& content) {
    if (currentOpener)
        return openThrough(*currentOpener, path, maxBytes, &content);
    // Opening some devices has effects of its own: look before opening.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0)
        return openFailure(errno);
    if (!S_ISREG(named.st_mode))
        return outcome(ReadStatus::NotRegular, "not a regular file");

    // O_NOCTTY keeps a terminal put in the file's place from becoming the controlling one;
    // O_CLOEXEC closes the descriptor in programs started by exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return openFailure(errno);
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        ::close(fd);
        return outcome(ReadStatus::NotRegular, "not a regular file");
    }
    // The sign is tested first because the cast would turn a negative size into a huge one.
    if (opened.st_size > 0 && static_cast<unsigned long long>(opened.st_size) > maxBytes) {
        ::close(fd);
        return outcome(ReadStatus::TooLarge, tooLarge(maxBytes));
    }
    // A regular file that states no size but has content is made up by the
    // kernel as it is read (/proc, /sys); some never end, and reading them is
    // slow. Such a file is read only up to UnstatedSizeLimit.
    if (opened.st_size == 0)
        maxBytes = std::min(maxBytes, UnstatedSizeLimit);

    std::string bytes;
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(opened.st_size, 0)), maxBytes));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved before close, which may set errno itself.
            const int error = errno;
            ::close(fd);
            return outcome(ReadStatus::Failed, std::strerror(error));
        }
        if (n == 0)
            break;
        // The file may grow after fstat, so the limit is checked again for each chunk. bytes never
        // exceeds maxBytes, so the subtraction cannot wrap. With a limit of 100000 and 65536 bytes
        // held, 34464 more are accepted and 34465 are refused.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
            ::close(fd);
            return outcome(ReadStatus::TooLarge, tooLarge(maxBytes));
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    content = std::move(bytes);
    return outcome(ReadStatus::Read, std::string());
}

} // namespace fileio
