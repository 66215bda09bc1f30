#pragma once
// The in-process editor harness: a real Editor started under the test's
// display in a temporary working folder (with Res/ copied in), driven frame by
// frame with synthetic window events that take the same step as real ones.
//
// The harness owns the editor's focus too: the window's own focus events are
// not followed (another program's window on the shared display takes the
// focus at random); a test injects LostFocus and GainedFocus to change it.
//
// The harness owns the editor's time: the editor's TimeSource runs by hand and
// every pass takes exactly `frameStep` (ImGui's frame time and double clicks,
// the frame duration particle systems are updated by, the "Saved" label, the
// shader-file check and the "time" uniform all follow it), so a test means
// the same on a fast machine and on a loaded one. Its calendar starts on a
// whole second an hour ahead of the system's: files a test writes count as
// written long ago unless the test dates them with setFileTime.
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Editor.h"
#include "support/TempDir.h"

namespace orntest {

class EditorHarness {
public:
    // Prepares the working folder (Res/ copied) and changes into it. The
    // update check points nowhere unless `updateHost` is given.
    EditorHarness();
    ~EditorHarness();

    TempDir dir;
    std::unique_ptr<Editor> editor;

    // The editor time each pass takes (a 60 Hz frame).
    const sf::Time frameStep = sf::microseconds(16667);

    // Runs start-up.
    bool start();
    // Runs `n` passes of the frame loop, each `frameStep` of editor time
    // after the one before; false once the window has closed.
    bool frames(int n = 1);
    // Runs passes until at least `duration` of editor time has gone by.
    bool runFor(sf::Time duration);
    // Runs passes until `done()` holds after one, for state another thread
    // brings about (the Files panel's worker); false when it still does not
    // after the generous real-time limit of orntest::eventually, or the window
    // closed.
    bool framesUntil(const std::function<bool()>& done);
    // Lists the Files panel's folder again and runs passes until the listing
    // and its thumbnails are in place.
    bool refreshFiles();
    // Lets `duration` of editor time go by without a pass, as when the
    // machine stalls: the next pass takes that much longer.
    void stall(sf::Time duration);
    // Dates file `path` at the editor's calendar time now plus `offset`
    // (negative: in the past). False when the file's time cannot be set.
    bool setFileTime(const std::string& path, sf::Time offset = sf::Time::Zero);
    // Lets the editor's calendar run to the next whole second, then runs one
    // pass: the calendar then reads that second plus one `frameStep`.
    bool runToNextSecond();

    // Synthetic input (each queued for the next pass).
    void keyDown(sf::Keyboard::Key key, bool control = false, bool shift = false);
    void keyUp(sf::Keyboard::Key key, bool control = false, bool shift = false);
    // Press and release over two passes.
    void tap(sf::Keyboard::Key key, bool control = false);
    void mouseMove(int x, int y);
    void mouseDown(int x, int y, sf::Mouse::Button button = sf::Mouse::Left);
    void mouseUp(int x, int y, sf::Mouse::Button button = sf::Mouse::Left);
    // Move, press, pass, release, pass.
    void click(int x, int y);
    void wheel(float delta, int x, int y);
    void text(const std::string& typed);
    void closeRequest();

    // Clicks the centre of a widget recorded in the last frame (see
    // app/UiProbe.h); false when no such widget was drawn.
    bool clickWidget(const std::string& window, const std::string& label);
    // A quick double-click on a widget the last frame drew (each click's press
    // and release within one frame, the second click in the next frame), after
    // a pause of editor time long enough that an earlier click cannot pair
    // with the first one. False when the frame drew no such widget.
    bool doubleClickWidget(const std::string& window, const std::string& label);
    // Centre of a widget recorded in the last frame; false when none was.
    bool widgetCentre(const std::string& window, const std::string& label, sf::Vector2i& centre) const;
    // Presses at `from`, moves to `to` in steps and releases there: a drag
    // and drop as a user makes it.
    void drag(sf::Vector2i from, sf::Vector2i to);
    // Shuts the editor down and starts a new one in the same working folder.
    bool restart();

    // Opens (creates) a level named `name` through the Setup dialog's logic.
    void openNewLevel(const std::string& name);
    // Centre of the Main view image in window pixels.
    sf::Vector2i viewCentre() const;
    // Window pixel showing world point `world` in the Main view.
    sf::Vector2i worldToWindow(const sf::Vector2f& world) const;

private:
    // A new Editor on manual time, no update server, the UI probe recording.
    void makeEditor();
    void liftFrameRateLimit();
    ScopedCwd* cwd = nullptr;
};

} // namespace orntest
