#pragma once
// The in-process editor harness: a real Editor started under the test's
// display in a temporary working folder (with Res/ copied in), driven frame by
// frame with synthetic window events that take the same step as real ones.
#include <SFML/Window/Event.hpp>
#include <filesystem>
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

    // Builds the Editor; `configure` may change it before start-up runs.
    bool start();
    // Runs `n` passes of the frame loop; false once the window has closed.
    bool frames(int n = 1);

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
    ScopedCwd* cwd = nullptr;
};

} // namespace orntest
