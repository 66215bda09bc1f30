/*
 * Runs a real Editor inside a test, with injected SFML events as its input and a clock that the
 * test moves by hand. The plain key, mouse, wheel and text methods hand over events without
 * running a pass, while click, drag, tap and doubleClickWidget also run the passes between their
 * steps. Widgets are found by window and label in the rectangles that uiprobe records. Call
 * start() after construction and before any passes. The input state, the probe's recording and the
 * working directory belong to the whole process, so two harnesses must not live at the same time.
 */
#include "support/EditorHarnessUI.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <imgui.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "app/UiProbe.h"
#include "scene/InputState.h"
#include "support/Eventually.h"

namespace orntest {

// The order matters: the resources are copied and the working directory is moved before the editor
// is made, so its relative paths lead into the temporary folder. The destructor deletes cwd.
EditorHarness::EditorHarness() {
    copyResources(dir.path());
    cwd = new ScopedCwd(dir.path());
    makeEditor();
}

// Used by the constructor and by restart(). The input state is reset first, so no key held in an
// earlier run carries over. The editor is made but not started.
void EditorHarness::makeEditor() {
    InputState::get() = InputState();
    uiprobe::setRecording(true);
    editor = std::make_unique<Editor>();
    // The focus is the test's: another test's window on the same display
    // must not take it (an editor without focus draws nothing).
    editor->followWindowFocus = false;
    // No update server unless a test points the editor at one.
    editor->updateHostScrambled.clear();
    // Whole seconds and one hour ahead: at 14:20:07.6 the editor's clock reads 15:20:07. Files the
    // system stamps during a test therefore look older than the editor's present; use setFileTime
    // to place one on this clock.
    const auto calendar =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()) + std::chrono::hours(1);
    editor->timeSource.setManual(calendar);
}

// The temporary folder stays, so the new editor finds what the old one saved. The old one is
// destroyed before the new one is made. Fields the test had set on it and pointers into it are
// lost.
bool EditorHarness::restart() {
    if (editor->isOpen())
        editor->close();
    editor->shutDown();
    editor.reset();
    makeEditor();
    return start();
}

bool EditorHarness::clickWidget(const std::string& window, const std::string& label) {
    sf::Vector2i centre;
    if (!widgetCentre(window, label, centre))
        return false;
    click(centre.x, centre.y);
    return true;
}

bool EditorHarness::doubleClickWidget(const std::string& window, const std::string& label) {
    sf::Vector2i centre;
    if (!widgetCentre(window, label, centre))
        return false;
    // Twice the double-click time, 0.6 s at ImGui's default of 0.3 s, so an earlier click can't
    // pair with the first one here.
    stall(sf::seconds(2.f * ImGui::GetIO().MouseDoubleClickTime));
    mouseMove(centre.x, centre.y);
    frames(2);
    // The two clicks are one pass apart, so a frame step has to stay shorter than the double-click
    // time.
    for (int click = 0; click < 2; ++click) {
        mouseDown(centre.x, centre.y);
        mouseUp(centre.x, centre.y);
        frames(1);
    }
    return true;
}

bool EditorHarness::widgetCentre(const std::string& window, const std::string& label, sf::Vector2i& centre) const {
    ImVec2 min, max;
    // Fails when the probe has no rectangle for this label; centre is then left as it was.
    if (!uiprobe::rect(window, label, min, max))
        return false;
    centre = sf::Vector2i(static_cast<int>((min.x + max.x) / 2.f), static_cast<int>((min.y + max.y) / 2.f));
    return true;
}

void EditorHarness::drag(sf::Vector2i from, sf::Vector2i to) {
    mouseMove(from.x, from.y);
    frames(2);
    mouseDown(from.x, from.y);
    frames(2);
    for (int i = 1; i <= 8; ++i) {
        // Multiplies before it divides, so the last step lands exactly on the target. A way of 20
        // pixels gives 2, 5, 7, 10, 12, 15, 17 and 20, where dividing first would stop at 16.
        mouseMove(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
        frames(1);
    }
    mouseUp(to.x, to.y);
    frames(2);
}

// The editor shuts down while the working directory is still the temporary folder, so what it
// writes last lands there. The shared state is reset after that, and cwd goes last.
EditorHarness::~EditorHarness() {
    if (editor) {
        if (editor->isOpen())
            editor->close();
        editor->shutDown();
        editor.reset();
    }
    InputState::get() = InputState();
    uiprobe::setRecording(false);
    delete cwd;
}

bool EditorHarness::start() {
    const bool started = editor->startUp();
    // Comes after startUp() because the limit can be lifted only on an open window.
    liftFrameRateLimit();
    return started;
}

void EditorHarness::liftFrameRateLimit() {
    // The limit waits out real time between frames; here every pass is given
    // its duration, so waiting would only make the tests slower. (A window
    // made again by the editor gets its limit back.)
    if (editor->isOpen())
        editor->setFramerateLimit(0);
}

// Moves the clock one step before each pass. Stops at the first pass that returns false and skips
// the rest; with n of 0 it returns true without asking the editor.
bool EditorHarness::frames(int n) {
    bool open = true;
    for (int i = 0; i < n && open; ++i) {
        editor->timeSource.advance(frameStep);
        open = editor->pass();
    }
    return open;
}

// Runs whole passes until the time is reached, so it may overshoot: with a step of 16 ms, 50 ms
// take 4 passes and 64 ms.
bool EditorHarness::runFor(sf::Time duration) {
    const sf::Time end = editor->timeSource.now() + duration;
    bool open = true;
    while (open && editor->timeSource.now() < end)
        open = frames(1);
    return open;
}

bool EditorHarness::framesUntil(const std::function<bool()>& done) {
    bool open = true;
    const bool held = eventually([&] {
        open = frames(1);
        // A closed editor ends the wait at once and done() is not asked any more; the return below
        // still reports that as a failure.
        return !open || done();
    });
    return held && open;
}

bool EditorHarness::refreshFiles() {
    editor->files.requestRefresh();
    // A pass runs before busy() is first asked.
    return framesUntil([&] { return !editor->files.busy(); });
}

// Moves the clock without a pass, so the next pass sees the whole jump at once.
void EditorHarness::stall(sf::Time duration) { editor->timeSource.advance(duration); }

bool EditorHarness::setFileTime(const std::string& path, sf::Time offset) {
    // Set on the calendar directly (utimensat takes calendar time), so the
    // file's time is exactly the one asked for.
    using namespace std::chrono;
    const auto when = editor->timeSource.calendarNow() + microseconds(offset.asMicroseconds());
    // Rounds down and not towards zero, so the nanoseconds are never negative, as timespec
    // demands. With the clock at 100.25 s and an offset of -0.5 s, this gives 99 s and 750000000
    // ns.
    const auto whole = floor<seconds>(when);
    const timespec time{static_cast<time_t>(whole.time_since_epoch().count()),
                        static_cast<long>(duration_cast<nanoseconds>(when - whole).count())};
    // The access time and the modification time, in that order.
    const timespec times[2] = {time, time};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool EditorHarness::runToNextSecond() {
    const auto now = editor->timeSource.calendarNow();
    // On an exact second this is the one after it, so the clock always moves. The pass then adds
    // its own step and runs slightly past the second.
    const auto next = std::chrono::floor<std::chrono::seconds>(now) + std::chrono::seconds(1);
    stall(sf::microseconds(std::chrono::duration_cast<std::chrono::microseconds>(next - now).count()));
    return frames(1);
}

namespace {

sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key key, bool control, bool shift) {
    sf::Event event;
    event.type = type;
    event.key.code = key;
    event.key.control = control;
    event.key.shift = shift;
    // SFML leaves the event's fields unset, so the unused modifiers must be cleared or they would
    // hold chance values.
    event.key.alt = false;
    event.key.system = false;
    return event;
}

sf::Event buttonEvent(sf::Event::EventType type, int x, int y, sf::Mouse::Button button) {
    sf::Event event;
    event.type = type;
    event.mouseButton.button = button;
    event.mouseButton.x = x;
    event.mouseButton.y = y;
    return event;
}

} // namespace

// Control goes down before the key, as on a keyboard. Shift travels as a flag alone, with no key
// event of its own.
void EditorHarness::keyDown(sf::Keyboard::Key key, bool control, bool shift) {
    if (control)
        editor->injectEvent(keyEvent(sf::Event::KeyPressed, sf::Keyboard::LControl, true, shift));
    editor->injectEvent(keyEvent(sf::Event::KeyPressed, key, control, shift));
}

void EditorHarness::keyUp(sf::Keyboard::Key key, bool control, bool shift) {
    editor->injectEvent(keyEvent(sf::Event::KeyReleased, key, control, shift));
    if (control)
        editor->injectEvent(keyEvent(sf::Event::KeyReleased, sf::Keyboard::LControl, false, shift));
}

void EditorHarness::tap(sf::Keyboard::Key key, bool control) {
    keyDown(key, control);
    frames(1);
    // Not left to keyUp(), which sends both releases with no pass between them.
    if (control) {
        // Release the key while Control is still held, then Control.
        editor->injectEvent(keyEvent(sf::Event::KeyReleased, key, true, false));
        frames(1);
        editor->injectEvent(keyEvent(sf::Event::KeyReleased, sf::Keyboard::LControl, false, false));
    } else {
        keyUp(key);
    }
    frames(1);
}

void EditorHarness::mouseMove(int x, int y) {
    sf::Event event;
    event.type = sf::Event::MouseMoved;
    event.mouseMove.x = x;
    event.mouseMove.y = y;
    editor->injectEvent(event);
}

void EditorHarness::mouseDown(int x, int y, sf::Mouse::Button button) {
    // Moves first, so the editor's mouse position agrees with that of the button event.
    mouseMove(x, y);
    editor->injectEvent(buttonEvent(sf::Event::MouseButtonPressed, x, y, button));
}

void EditorHarness::mouseUp(int x, int y, sf::Mouse::Button button) {
    mouseMove(x, y);
    editor->injectEvent(buttonEvent(sf::Event::MouseButtonReleased, x, y, button));
}

void EditorHarness::click(int x, int y) {
    mouseMove(x, y);
    // Lets the interface notice the mouse over the widget before the button goes down.
    frames(2);
    mouseDown(x, y);
    frames(1);
    mouseUp(x, y);
    frames(2);
}

void EditorHarness::wheel(float delta, int x, int y) {
    sf::Event event;
    event.type = sf::Event::MouseWheelScrolled;
    event.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
    event.mouseWheelScroll.delta = delta;
    event.mouseWheelScroll.x = x;
    event.mouseWheelScroll.y = y;
    editor->injectEvent(event);
}

void EditorHarness::text(const std::string& typed) {
    for (char c : typed) {
        sf::Event event;
        event.type = sf::Event::TextEntered;
        // Goes through unsigned char, or a byte above 127 would become a huge code where char is
        // signed. Each byte is sent as one character, so UTF-8 sequences don't arrive as single
        // letters.
        event.text.unicode = static_cast<sf::Uint32>(static_cast<unsigned char>(c));
        editor->injectEvent(event);
    }
}

void EditorHarness::closeRequest() {
    sf::Event event;
    event.type = sf::Event::Closed;
    editor->injectEvent(event);
}

void EditorHarness::openNewLevel(const std::string& name) {
    // Relative to the working directory, so the level lands in the temporary folder. A folder that
    // already exists is no error.
    std::filesystem::create_directories("Projects/" + name);
    editor->openLevel("Projects/" + name, false);
}

sf::Vector2i EditorHarness::viewCentre() const {
    const sf::FloatRect r = editor->camera.imageRect;
    return sf::Vector2i(static_cast<int>(r.left + r.width / 2.f), static_cast<int>(r.top + r.height / 2.f));
}

sf::Vector2i EditorHarness::worldToWindow(const sf::Vector2f& world) const {
    const sf::Vector2f window = editor->camera.worldToWindow(world);
    // Floor and not a plain cast, which rounds towards zero: -0.5 belongs to pixel -1, and a cast
    // would give 0.
    return sf::Vector2i(static_cast<int>(std::floor(window.x)), static_cast<int>(std::floor(window.y)));
}

} // namespace orntest
