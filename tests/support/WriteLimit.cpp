/*
 * Runs a check in a forked child and turns the child's exit code into a ChildResult: 0 when the
 * body returned true, 1 when it returned false, 3 when the limit was refused.
 */
#include "support/WriteLimit.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orntest {

ChildResult runWithWriteLimit(unsigned long bytes, const std::function<bool()>& body) {
    ChildResult result;
    const pid_t child = ::fork();
    if (child < 0) {
        result.what = "fork failed";
        return result;
    }
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        // _exit leaves without flushing stdio buffers or running exit handlers, so output buffered
        // before the fork is not written twice.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        result.what = "waitpid failed";
        return result;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.succeeded = true;
    else if (WIFEXITED(status))
        result.what = WEXITSTATUS(status) == 3 ? "the limit could not be set" : "the check in the child failed";
    else
        result.what = "the child ended by signal " + std::to_string(WTERMSIG(status));
    return result;
}

} // namespace orntest
