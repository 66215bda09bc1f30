/*
 * Turns window events into one shared record of keys, buttons, fingers, wheel, focus and typed
 * character. Held flags last until the matching release or a loss of focus, while the per-pass
 * flags last until resetPass. So resetPass has to run before the pass's events go to handle; run
 * after them, it would wipe presses and releases before a panel could read them.
 */
#include "scene/InputState.h"

#include <algorithm>

InputState& InputState::get() {
    static InputState state;
    return state;
}

// Held flags, positions and focus stay, because they describe what still holds in the next pass.
void InputState::resetPass() {
    std::fill(std::begin(keyPressed), std::end(keyPressed), false);
    std::fill(std::begin(keyReleased), std::end(keyReleased), false);
    std::fill(std::begin(mouseReleased), std::end(mouseReleased), false);
    std::fill(std::begin(touchEnded), std::end(touchEnded), false);
    wheelDelta = 0;
    lastChar = 0;
}

void InputState::handle(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::MouseWheelScrolled:
        wheelDelta = static_cast<int>(event.mouseWheelScroll.delta); // truncated toward zero
        break;
    case sf::Event::MouseWheelMoved: wheelDelta = event.mouseWheel.delta; break;
    case sf::Event::GainedFocus: hasFocus = true; break;
    case sf::Event::LostFocus:
        hasFocus = false;
        // With the focus gone, the matching releases may never arrive, and a key would stay down
        // for good. No released flag is set, so nothing that acts on a release fires.
        std::fill(std::begin(keyDown), std::end(keyDown), false);
        std::fill(std::begin(mouseDown), std::end(mouseDown), false);
        std::fill(std::begin(touchDown), std::end(touchDown), false);
        break;
    case sf::Event::KeyPressed:
        // SFML reports an unknown key as -1, which would index before the array.
        if (valid(event.key.code)) {
            keyDown[event.key.code] = true;
            keyPressed[event.key.code] = true;
        }
        break;
    case sf::Event::KeyReleased:
        if (valid(event.key.code)) {
            keyDown[event.key.code] = false;
            keyReleased[event.key.code] = true;
        }
        break;
    case sf::Event::MouseButtonPressed:
        if (event.mouseButton.button >= 0 && event.mouseButton.button < ButtonCount)
            mouseDown[event.mouseButton.button] = true;
        break;
    case sf::Event::MouseButtonReleased:
        if (event.mouseButton.button >= 0 && event.mouseButton.button < ButtonCount) {
            mouseDown[event.mouseButton.button] = false;
            mouseReleased[event.mouseButton.button] = true;
        }
        break;
    case sf::Event::MouseMoved:
        mouseX = event.mouseMove.x;
        mouseY = event.mouseMove.y;
        break;
    case sf::Event::MouseEntered: mouseInside = true; break;
    case sf::Event::MouseLeft: mouseInside = false; break;
    case sf::Event::TouchBegan:
        if (event.touch.finger < FingerCount) {
            touchDown[event.touch.finger] = true;
            touchPos[event.touch.finger][0] = event.touch.x;
            touchPos[event.touch.finger][1] = event.touch.y;
        }
        break;
    case sf::Event::TouchMoved:
        if (event.touch.finger < FingerCount) {
            touchPos[event.touch.finger][0] = event.touch.x;
            touchPos[event.touch.finger][1] = event.touch.y;
        }
        break;
    case sf::Event::TouchEnded:
        // touchPos is left alone, so a reader of touchEnded still finds where the finger was last
        // seen.
        if (event.touch.finger < FingerCount) {
            touchDown[event.touch.finger] = false;
            touchEnded[event.touch.finger] = true;
        }
        break;
    case sf::Event::TextEntered: lastChar = static_cast<char>(event.text.unicode & 0xFF); break;
    default: break;
    }
}

bool InputState::consumeRelease(sf::Keyboard::Key key) {
    // released also checks the range, so the write below is not reached with a code such as -1.
    if (!released(key))
        return false;
    keyReleased[key] = false;
    return true;
}

bool InputState::consumeLeftRelease() {
    if (!mouseReleased[sf::Mouse::Left])
        return false;
    mouseReleased[sf::Mouse::Left] = false;
    return true;
}
