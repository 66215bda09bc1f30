#include "app/Termination.h"

#include <csignal>

namespace orn {

namespace {

volatile std::sig_atomic_t requested = 0;

void noteTermination(int) { requested = 1; }

} // namespace

void catchTerminationSignals() {
    requested = 0;
    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool terminationRequested() { return requested != 0; }

} // namespace orn
