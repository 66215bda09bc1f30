#pragma once
// Running a piece of a test under a file-size limit (what `ulimit -f` sets),
// in a child process so the limit ends with it: every write beyond the limit
// fails with EFBIG, as on a full disk. The child ignores SIGXFSZ, as the
// editor does, so the write reports the failure instead of ending the process.
#include <functional>
#include <string>

namespace orntest {

struct ChildResult {
    bool succeeded = false; // the body returned true
    std::string what;       // how the child ended otherwise
};

// Forks; the child sets RLIMIT_FSIZE to `bytes`, runs `body` and exits with
// its result. Call it before the test starts threads of its own.
ChildResult runWithWriteLimit(unsigned long bytes, const std::function<bool()>& body);

} // namespace orntest
