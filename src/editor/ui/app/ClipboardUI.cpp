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

#include <filesystem>

#include "app/Editor.h"
#include "app/UiProbe.h"
#include "properties/PanelLayoutUI.h"
#include "scene/FragmentFiles.h"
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
    pendingPaste = PendingPaste();
    pendingPaste.at = scene.snapping.place(camera.imageContains(mouse) ? camera.windowToWorld(mouse) : camera.center());
    pendingPaste.inPlace = inPlace;
    pendingPaste.text = std::move(text);
    // Files the fragment names outside this level's folder are copied in, asking first.
    // A file whose copy is there already (pasted before) is used without asking.
    pendingPaste.files = fragmentfiles::filesToCopy(scene, pendingPaste.text, projectPath);
    pendingPaste.places = fragmentfiles::plannedPlaces(pendingPaste.files, projectPath);
    if (!fragmentfiles::filesToWrite(pendingPaste.files, pendingPaste.places).empty()) {
        state = StateCopyFiles;
        return true;
    }
    const std::map<std::string, std::string> places = pendingPaste.places; // finishPaste empties pendingPaste
    return finishPaste(places);
}

bool Editor::finishPaste(const std::map<std::string, std::string>& placed) {
    const PendingPaste paste = std::move(pendingPaste);
    pendingPaste = PendingPaste();
    const sf::Vector2f step = scene.snapping.enabled ? scene.snapping.step : sf::Vector2f();
    const EditResult pasted = scene.edits.pasteFragment(paste.text, paste.inPlace ? nullptr : &paste.at, step, placed);
    if (!pasted) {
        showNotice("The clipboard holds no items of a level");
        return false;
    }
    scene.selectItems(pasted.affected, false);
    showNotice("Pasted " + std::to_string(pasted.affected.size()) + (pasted.affected.size() == 1 ? " item" : " items"));
    return true;
}

// "Copy files into level": the files a paste names outside the level's
// folder, each with the name its copy takes there. "Copy into level" copies
// them and pastes; "Cancel" pastes nothing.
void Editor::drawCopyFilesDialog() {
    const std::vector<std::string> writes = fragmentfiles::filesToWrite(pendingPaste.files, pendingPaste.places);
    const std::size_t count = writes.size();
    ImGui::TextWrapped("The pasted items use %s outside the folder of this level. Copy %s into \"%s\"?",
                       count == 1 ? "a file" : "files", count == 1 ? "it" : "them", projectPath.c_str());
    ImGui::BeginChild("##files", ImVec2(0.f, -ImGui::GetFrameHeightWithSpacing() * 1.5f), true);
    for (const std::string& file : writes) {
        const auto place = pendingPaste.places.find(file);
        const std::string name = place == pendingPaste.places.end()
                                     ? std::string()
                                     : std::filesystem::path(place->second).filename().string();
        if (name.empty() || name == std::filesystem::path(file).filename().string())
            ImGui::TextUnformatted(file.c_str());
        else
            ImGui::Text("%s  (as %s)", file.c_str(), name.c_str());
    }
    ImGui::EndChild();
    const bool copy = ImGui::Button("Copy into level");
    uiprobe::note("Copy into level");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    uiprobe::note("Cancel");
    if (copy) {
        state = StateNone;
        std::map<std::string, std::string> placed;
        std::string reason;
        const bool copied = fragmentfiles::copyIntoFolder(pendingPaste.files, projectPath, placed, reason);
        files.requestRefresh(); // the copies show in the Files panel
        if (!copied) {
            pendingPaste = PendingPaste();
            showNotice("Nothing was pasted: " + reason);
            return;
        }
        finishPaste(placed);
    } else if (cancel) {
        state = StateNone;
        pendingPaste = PendingPaste();
    }
}

void Editor::showNotice(const std::string& text) {
    notice = text;
    noticeSince = timeSource.now();
}

std::string Editor::shownNotice() const {
    return timeSource.now() - noticeSince < sf::seconds(NoticeSeconds) ? notice : std::string();
}
