#pragma once
// InputState: the editor's own record of keyboard, mouse, touch and focus,
// filled from window events. Every panel reads the same record.
//
// Pressed and released flags live for one pass of the frame loop (resetPass
// clears them before events are polled). A handler that acts on a release
// clears that flag ("consumes" it) so a later handler in the same pass does not
// act on it again.
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

struct InputState {
    static constexpr int KeyCount = sf::Keyboard::KeyCount; // 101 codes: A = 0 ... Pause = 100
    static constexpr int ButtonCount = 5;
    static constexpr int FingerCount = 5;

    bool keyDown[KeyCount] = {};
    bool keyPressed[KeyCount] = {};  // cleared each pass; one per auto-repeat
    bool keyReleased[KeyCount] = {}; // cleared each pass
    bool mouseDown[ButtonCount] = {};
    bool mouseReleased[ButtonCount] = {}; // cleared each pass
    bool touchDown[FingerCount] = {};
    bool touchEnded[FingerCount] = {}; // cleared each pass
    int touchPos[FingerCount][2] = {};
    int wheelDelta = 0; // cleared each pass
    bool hasFocus = true;
    bool mouseInside = false;
    int mouseX = 0;
    int mouseY = 0;
    char lastChar = 0; // cleared each pass

    // The process-wide record.
    static InputState& get();

    void resetPass();
    void handle(const sf::Event& event);

    bool down(sf::Keyboard::Key key) const { return valid(key) && keyDown[key]; }
    bool pressed(sf::Keyboard::Key key) const { return valid(key) && keyPressed[key]; }
    bool released(sf::Keyboard::Key key) const { return valid(key) && keyReleased[key]; }
    // Returns whether `key` was released this pass and clears that flag.
    bool consumeRelease(sf::Keyboard::Key key);
    bool buttonDown(sf::Mouse::Button button) const { return button >= 0 && button < ButtonCount && mouseDown[button]; }
    bool buttonReleased(sf::Mouse::Button button) const {
        return button >= 0 && button < ButtonCount && mouseReleased[button];
    }
    // Returns whether the left button was released this pass and clears that flag.
    bool consumeLeftRelease();
    bool controlDown() const { return down(sf::Keyboard::LControl) || down(sf::Keyboard::RControl); }
    bool shiftDown() const { return down(sf::Keyboard::LShift) || down(sf::Keyboard::RShift); }
    bool altDown() const { return down(sf::Keyboard::LAlt) || down(sf::Keyboard::RAlt); }

private:
    static bool valid(sf::Keyboard::Key key) { return key >= 0 && key < KeyCount; }
};
