#pragma once
// The one way the editor writes a file (levels, "sett.txt", layouts, exports,
// images): the new content goes to a temporary file of its own in the target's
// folder, and only a complete, flushed copy replaces the target.
//
//   1. The temporary file is created exclusively (O_CREAT | O_EXCL, a name no
//      other file has: "<target>.saving-<pid>-<random>"), so nothing planted
//      under a guessable name (a link, a pipe) is ever opened or written
//      through.
//   2. Every write, the flush to disk (fsync) and the close are checked; on any
//      failure the temporary file is removed and the target is untouched.
//   3. rename() puts the temporary file in the target's place. A target that
//      is a symbolic link is replaced as a link (the link itself becomes the
//      new file); the file it pointed at is never written. A target that is a
//      folder, a device, a pipe or a socket is not replaced: the write is
//      refused with the reason.
//   4. The folder is flushed, so the rename survives a crash as well.
// A target that was a regular file keeps its permission bits.
//
// A write killed between 1 and 3 leaves its temporary file behind; the next
// write of the same target removes those of processes that no longer run, and
// removeStaleTemporaries() clears all of one target (a level being opened).
// A write beyond the process's file-size limit fails with "File too large"
// (SIGXFSZ, which would end the process, is ignored unless the program
// handles it itself).
#include <string>

namespace fileio {

// Whether a write succeeded and, when it did not, why (a short text such as
// "No space left on device" or "File too large").
struct WriteResult {
    bool written = false;
    std::string reason;
    explicit operator bool() const { return written; }
};

// Writes `bytes` as the whole content of `path`, safely (see above).
WriteResult writeFileSafely(const std::string& path, const std::string& bytes);

// The prefix every temporary file of `path` starts with ("<path>.saving").
std::string temporaryPrefix(const std::string& path);

// Removes the temporary files a killed or failed write of `path` left in its
// folder: the name "<path>.saving" (what saves wrote before) and
// "<path>.saving-<pid>-<random>" of a process that no longer runs or of this
// one (no write of this process is under way while it calls this). Links and
// files only, never a folder. Returns how many were removed.
int removeStaleTemporaries(const std::string& path);

} // namespace fileio
