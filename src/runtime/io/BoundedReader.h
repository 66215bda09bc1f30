#pragma once
// The one way the editor reads a file whole (project files, shader sources,
// "sett.txt", layouts, tile-map and particle files, images). Files come from
// levels shared by others and from the working folder, so any name may be a
// named pipe, a device, a folder, or a file that never ends:
//   - only a regular file is opened at all (checked before the open, and again
//     on the opened file, so a name swapped in between is caught too);
//   - the open does not wait (O_NONBLOCK), should a pipe be put in its place;
//   - reading stops at a limit fitting the format: a file larger than that is
//     refused, whatever size the file system states (files under /proc state
//     0 bytes and may hold gigabytes; those are read only up to a megabyte).
#include <cstddef>
#include <functional>
#include <string>

namespace fileio {

enum class ReadStatus {
    Read,       // the whole file is in `content`
    Missing,    // no file of that name (or a folder on the way is missing)
    NotRegular, // a folder, a pipe, a device or a socket
    TooLarge,   // more bytes than the limit
    Failed      // the file could not be opened or read
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string reason; // for the user: "no such file", "not a regular file", ...
    explicit operator bool() const { return status == ReadStatus::Read; }
};

// How much of a regular file that states a size of 0 is read (see above).
constexpr std::size_t UnstatedSizeLimit = std::size_t(1) << 20;

// Reads the whole regular file `path` into `content` when it holds at most
// `maxBytes` bytes (UnstatedSizeLimit for a file that states no size). On any
// other outcome `content` is left as it was.
ReadResult readFileBounded(const std::string& path, std::size_t maxBytes, std::string& content);

// Whether `path` names a regular file (following links).
bool isRegularFile(const std::string& path);
// Whether anything is named `path` (a file, a folder, a device...).
bool exists(const std::string& path);

// A game's own way to open files (an archive, packed assets): puts the whole
// file `path` in `bytes` and returns true, or returns false when it has no
// such file.
using Opener = std::function<bool(const std::string& path, std::string& bytes)>;

// While one lives, every read on this thread (readFileBounded, isRegularFile,
// exists) asks `opener` instead of the file system: a file it gives is a
// regular file, one it has not is missing. The size limits still hold. An
// opener that throws fails the read. Scopes nest; null means the file system.
class ScopedOpener {
public:
    explicit ScopedOpener(const Opener* opener);
    ~ScopedOpener();
    ScopedOpener(const ScopedOpener&) = delete;
    ScopedOpener& operator=(const ScopedOpener&) = delete;

private:
    const Opener* previous;
};

} // namespace fileio
