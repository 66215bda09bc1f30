#include "update/OpenInBrowser.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

bool openWithProgram(const std::string& program, const std::string& url) {
    if (program.empty() || url.empty() || url[0] == '-')
        return false;

    // The address is handed over as one argument of its own: no shell ever
    // reads it, so quotes, spaces or ';' in it stay part of the address.
    std::vector<char> programArg(program.begin(), program.end());
    programArg.push_back('\0');
    std::vector<char> urlArg(url.begin(), url.end());
    urlArg.push_back('\0');
    char* argv[] = {programArg.data(), urlArg.data(), nullptr};

    pid_t child = 0;
    if (posix_spawnp(&child, programArg.data(), nullptr, nullptr, argv, environ) != 0)
        return false;

    // Openers may stay until the browser they started exits: reap the child
    // in the background instead of holding the editor's frame.
    try {
        std::thread([child]() {
            int status = 0;
            while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child is left to be reaped when the editor ends.
    }
    return true;
}

bool openInBrowser(const std::string& url) { return openWithProgram("xdg-open", url); }
