#pragma once
// FramePacer: whether a pass of the frame loop draws a frame.
//
// An editor that nothing happens to has nothing new to show: redrawing the
// same picture 60 times a second only burns a core. The frame loop therefore
// draws only while something can change the picture:
//   - an input event arrived (keys, mouse, window focus and size);
//   - something animates (a visible particle system being updated, a shader
//     receiving the "time" uniform, a mouse button held for a drag);
//   - a worker finished something (a thumbnail arrived, a write ended);
//   - a watched file changed (a shader reloaded by the automatic check);
//   - the editor's state changed in a way no event announced (a dialog
//     opened, the level or the camera changed).
// After each of these the loop goes on drawing for a short settling time,
// so ImGui's layout (which takes a frame or two to follow a change) and the
// labels that go after a second (the menu's "Saved") are drawn to the end.
// Otherwise a pass only runs the checks that keep their own pace and waits
// for a bounded time (one 60 Hz frame) before looking at the events again.
//
// Window-free and clock-free: the caller passes the editor's time.
#include <SFML/System/Time.hpp>
#include <cstdint>

namespace orn {

enum class WakeCause : std::uint8_t {
    None,       // nothing since the loop started
    Input,      // a window event
    Animation,  // something changes the picture every frame
    Worker,     // a worker thread finished something the window shows
    FileChange, // a watched file changed on disk
    Change      // the editor's state changed without an event
};

const char* wakeCauseName(WakeCause cause);

class FramePacer {
public:
    // How long the loop draws on after the last wake.
    static constexpr float SettleSeconds = 1.25f;
    // At least this many frames are drawn after a wake, however fast time goes.
    static constexpr int SettleFrames = 3;
    // The longest an idle pass waits before it looks at the events again.
    static constexpr int IdleWaitMilliseconds = 16;

    // Something that changes the picture happened at editor time `now`.
    void wake(WakeCause cause, sf::Time now);
    // Whether the pass at `now` draws a frame: within the settling time or
    // frames after the last wake. Call once per pass; a drawn pass counts.
    bool shouldDraw(sf::Time now);
    // The wait an idle pass makes.
    static sf::Time idleWait() { return sf::milliseconds(IdleWaitMilliseconds); }

    // Every pass draws, as before the loop could idle (benchmarks compare).
    bool drawEveryPass = false;

    WakeCause lastCause() const { return cause_; }
    // Frames drawn since the loop started, and passes that drew nothing.
    std::uint64_t framesDrawn() const { return drawn_; }
    std::uint64_t idlePasses() const { return idle_; }

private:
    WakeCause cause_ = WakeCause::None;
    bool woken_ = false;
    sf::Time lastWake_;
    int framesSinceWake_ = 0;
    std::uint64_t drawn_ = 0;
    std::uint64_t idle_ = 0;
};

} // namespace orn
