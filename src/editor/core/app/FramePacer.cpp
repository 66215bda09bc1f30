/*
 * Draws while either settling limit is still open, so settling ends only once both the frame count
 * and the time are used up.
 */
#include "app/FramePacer.h"

namespace orn {

const char* wakeCauseName(WakeCause cause) {
    switch (cause) {
    case WakeCause::None: return "none";
    case WakeCause::Input: return "input";
    case WakeCause::Animation: return "animation";
    case WakeCause::Worker: return "worker";
    case WakeCause::FileChange: return "file change";
    case WakeCause::Change: return "change";
    }
    return "none";
}

void FramePacer::wake(WakeCause cause, sf::Time now) {
    cause_ = cause;
    woken_ = true;
    lastWake_ = now;
    framesSinceWake_ = 0;
}

bool FramePacer::shouldDraw(sf::Time now) {
    // With passes a second apart after a wake at 10 s, 10, 11 and 12 still draw, though 1.25 s are
    // over by 12.
    const bool settling = woken_ && (framesSinceWake_ < SettleFrames || now - lastWake_ < sf::seconds(SettleSeconds));
    const bool draw = drawEveryPass || settling;
    if (draw) {
        ++framesSinceWake_;
        ++drawn_;
    } else {
        ++idle_;
    }
    return draw;
}

} // namespace orn
