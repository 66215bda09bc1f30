#pragma once
// Waiting for a state another thread or process brings about (a particle
// system's worker, the Files panel's thumbnail worker, a child process): the
// condition is checked every couple of milliseconds until it holds or a
// generous deadline passes. The deadline only bounds a failing test; a passing
// one waits exactly as long as the state takes to arrive, however busy the
// machine is.
#include <chrono>
#include <thread>

namespace orntest {

inline constexpr std::chrono::seconds EventuallyLimit{60};

// True as soon as `done()` returns true; false when it still does not after `limit`.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds limit = EventuallyLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace orntest
