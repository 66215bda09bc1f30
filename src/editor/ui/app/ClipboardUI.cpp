// Cut, copy and paste of items through the system clipboard.
//
// The clipboard carries a level fragment: the project file's own text for the
// selected items with the assets they use (LevelEdits::fragmentText), so a
// paste works in the same level, in another level and in another ORN window,
// and any text editor shows what was copied. The keys are those of every
// desktop program, outside text fields (which keep their own) and not in
// tile edit mode, where the left button and its keys belong to the tiles.
#include <SFML/Window/Clipboard.hpp>
#include <imgui.h>

#include "app/Editor.h"
#include "properties/PanelLayoutUI.h"
#include "scene/InputState.h"

namespace {

// A fragment is ASCII text except for the raw bytes of uniform values: each
// byte travels as the character of the same number (0 ... 255), so every
// byte comes back as it was and the ASCII text reads as itself elsewhere.
sf::String clipboardString(const std::string& bytes) {
    std::basic_string<sf::Uint32> characters;
    characters.reserve(bytes.size());
    for (unsigned char byte : bytes)
        characters.push_back(byte);
    return sf::String(characters);
}

// The bytes back; false when a character lies beyond 255 (text that did not
// come from a fragment).
bool clipboardBytes(const sf::String& text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.getSize());
    for (sf::Uint32 character : text) {
        if (character > 255)
            return false;
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(character)));
    }
    return true;
}

} // namespace

bool Editor::clipboardKeysActive() const {
    return !projectPath.empty() && state != StateSetup && orn::levelKeysActive(state) && !scene.properties.editMode;
}

void Editor::clipboardKeys() {
    if (!clipboardKeysActive())
        return;
    InputState& input = InputState::get();
    if (!input.controlDown())
        return;
    // Released with Control held, and consumed: C alone centres the camera
    // and V alone toggles visibility.
    if (input.consumeRelease(sf::Keyboard::C))
        copySelection(false);
    else if (input.consumeRelease(sf::Keyboard::X))
        copySelection(true);
    else if (input.consumeRelease(sf::Keyboard::V))
        pasteClipboard(input.shiftDown());
}

bool Editor::copySelection(bool cut) {
    const std::vector<std::string> names = scene.selectedItemNames();
    if (names.empty() || isAssetKind(scene.selectedKind)) {
        showNotice("Nothing to copy: select items first");
        return false;
    }
    sf::Clipboard::setString(clipboardString(scene.edits.fragmentText(names)));
    if (cut)
        scene.deleteSelection();
    showNotice(std::string(cut ? "Cut " : "Copied ") + std::to_string(names.size()) +
               (names.size() == 1 ? " item" : " items"));
    return true;
}

bool Editor::pasteClipboard(bool inPlace) {
    std::string text;
    if (!clipboardBytes(sf::Clipboard::getString(), text)) {
        showNotice("The clipboard holds no items of a level");
        return false;
    }
    // At the mouse when it is over the Main view, otherwise in its middle.
    const InputState& input = InputState::get();
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    const sf::Vector2f at =
        scene.snapping.place(camera.imageContains(mouse) ? camera.windowToWorld(mouse) : camera.center());
    const sf::Vector2f step = scene.snapping.enabled ? scene.snapping.step : sf::Vector2f();
    const EditResult pasted = scene.edits.pasteFragment(text, inPlace ? nullptr : &at, step);
    if (!pasted) {
        showNotice("The clipboard holds no items of a level");
        return false;
    }
    scene.selectItems(pasted.affected, false);
    showNotice("Pasted " + std::to_string(pasted.affected.size()) + (pasted.affected.size() == 1 ? " item" : " items"));
    return true;
}

void Editor::showNotice(const std::string& text) {
    notice = text;
    noticeAge = sf::Time::Zero;
}
