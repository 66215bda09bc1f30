// The main menu bar: save, settings, layouts, item creation, exit, undo and
// redo, the unsaved-change mark, the frame rate and the status text, all on
// one line.
#include <imgui.h>

#include "app/Editor.h"
#include "app/ModalRules.h"
#include "app/Names.h"
#include "app/StatusText.h"
#include "app/UiProbe.h"
#include "appearance/LayoutsUI.h"
#include "properties/PanelLayoutUI.h"
#include "scene/InputState.h"

// Draws the bar and carries out each choice in the same pass: a click or shortcut either acts on
// the scene and its edits at once or sets state, which picks the dialog to show. The order of the
// steps counts. Key releases are taken by the first test that matches, so the Ctrl+A combinations
// with more modifiers come before the plain one, and undo or redo waits until its menu has been
// closed. One clock, restarted near the end of each pass, feeds both the frame rate and the age of
// the last save.
void Editor::drawMenuBar() {
    InputState& input = InputState::get();
    // A clock runs from its construction, so without this first restart the first measured
    // interval would also hold all the time spent before the bar was first drawn.
    if (!menuClockStarted) {
        menuClock.restart();
        menuClockStarted = true;
    }
    // ImGui wants EndMainMenuBar only after a Begin that returned true, hence the plain return.
    // The clock is not read on such a pass, so the next interval covers it too.
    if (!ImGui::BeginMainMenuBar())
        return;
    ImGui::SetWindowPos(ImVec2(0.f, 0.f));
    // The bar takes an eighteenth of the window's height, so 1080 pixels give 60. The cast comes
    // before the division to keep the fraction.
    ImGui::SetWindowSize(ImVec2(static_cast<float>(getSize().x), static_cast<float>(getSize().y) / 18.f));

    drawLevelMenu();
    levelKeys();

    // Save: "Saved" for a second after a save. A failed save says so, and
    // why, until the next save or edit.
    const bool recent = timeSinceSave < sf::seconds(1.f);
    // The failure is tied to the change count it happened at. If a save fails at count 12, the
    // label stands while the count is 12; at 13 it falls back to "Save", not "Saved", because
    // lastSaveFailed is still set.
    const bool failureStands = lastSaveFailed && lastSaveChange == scene.edits.history.changeCount();
    const char* saveLabel = failureStands ? "Save failed" : (recent && !lastSaveFailed ? "Saved" : "Save");
    const bool shortcut = input.pressed(sf::Keyboard::S) && input.controlDown() && state != StateSetup &&
                          state != StateUpdate &&
                          !shaderEditor.takesSaveKey(); // Ctrl+S in the shader editor saves the shader
    // The click is kept in a local so that the probe call directly follows its menu item, before
    // saveProject runs. The other entries with a probe keep to this order as well.
    const bool saveClicked = ImGui::MenuItem(saveLabel);
    uiprobe::note(saveLabel);
    if (saveClicked || shortcut)
        saveProject();

    if (ImGui::MenuItem("Settings"))
        state = StateSettings;
    uiprobe::note("Settings");

    if (ImGui::BeginMenu("Layout")) {
        // The position in LayoutNames is the layout's index, so reordering the names changes which
        // layout an existing settings.layoutIndex means.
        for (int i = 0; i < static_cast<int>(orn::LayoutNames.size()); ++i) {
            if (ImGui::MenuItem(orn::LayoutNames[i], nullptr, settings.layoutIndex == i))
                orn::switchLayout(settings.layoutIndex, i);
        }
        ImGui::EndMenu();
    }
    uiprobe::note("Layout");

    // Ctrl with A released opens "Add item" over an open level with no dialog
    // showing — and not while a text field has the keys, where Ctrl+A selects
    // all of its text.
    // Ctrl+Shift+A selects every item, Ctrl+Alt+A none; they take the release
    // first, so "Add item" opens only for Ctrl+A itself.
    const bool levelOpen = !projectPath.empty() && state != StateSetup;
    // The release is consumed last in the condition, so it is taken only when the modifiers match;
    // otherwise it is left for the "Add item" test below.
    if (levelOpen && orn::levelKeysActive(state) && input.controlDown() && (input.shiftDown() || input.altDown()) &&
        input.consumeRelease(sf::Keyboard::A)) {
        // With Shift and Alt both held, Shift wins and everything is selected.
        if (input.shiftDown())
            scene.selectAllItems();
        else
            scene.clearSelection();
    }
    // WantTextInput is tested first, so while a text field has the keys the release is not
    // consumed here.
    if (!ImGui::GetIO().WantTextInput && input.consumeRelease(sf::Keyboard::A) && input.controlDown() &&
        orn::addItemShortcutOpens(state, !projectPath.empty()))
        state = StateAddItem;

    if (ImGui::BeginMenu("Add item")) {
        for (int i = 0; i < static_cast<int>(orn::ItemKindNames.size()); ++i) {
            if (ImGui::MenuItem(orn::ItemKindNames[i])) {
                addItemKind = i;
                state = StateAddItem;
            }
        }
        // Has to stay between BeginMenu and EndMenu, since its entries are added to whichever menu
        // is open.
        drawMarkerMenu();
        ImGui::EndMenu();
    }
    uiprobe::note("Add item");
    if (ImGui::BeginMenu("Add ext. item")) {
        for (int i = 0; i < static_cast<int>(orn::ExternalItemNames.size()); ++i) {
            if (ImGui::MenuItem(orn::ExternalItemNames[i])) {
                addExternalItemKind = i;
                state = StateAddExternal;
            }
        }
        ImGui::EndMenu();
    }
    uiprobe::note("Add ext. item");
    // Nothing is closed here; the choice only moves on to StateSave.
    if (ImGui::MenuItem("Exit"))
        state = StateSave;
    uiprobe::note("Exit");

    // Undo and redo name the step they take; what is not possible is greyed.
    if (ImGui::BeginMenu("Edit")) {
        const History& history = scene.edits.history;
        const std::string undoLabel = history.canUndo() ? "Undo " + history.undoText() : "Undo";
        const std::string redoLabel = history.canRedo() ? "Redo " + history.redoText() : "Redo";
        // The last argument enables the entry, and a greyed entry never reports a click, so undo
        // can be true only when there is a step to take back. Redo works the same way.
        const bool undo = ImGui::MenuItem(undoLabel.c_str(), "Ctrl+Z", false, history.canUndo());
        uiprobe::note("Undo");
        const bool redo = ImGui::MenuItem(redoLabel.c_str(), "Ctrl+Y", false, history.canRedo());
        uiprobe::note("Redo");
        ImGui::Separator();
        const bool clipboard = clipboardKeysActive();
        // Cut and Copy need a selection that is not an asset. Paste does not look at the
        // selection, only at whether the clipboard keys are active.
        const bool haveItems = scene.selectedKind != KindNone && !isAssetKind(scene.selectedKind);
        const bool cut = ImGui::MenuItem("Cut", "Ctrl+X", false, clipboard && haveItems);
        uiprobe::note("Cut");
        const bool copy = ImGui::MenuItem("Copy", "Ctrl+C", false, clipboard && haveItems);
        uiprobe::note("Copy");
        const bool paste = ImGui::MenuItem("Paste", "Ctrl+V", false, clipboard);
        uiprobe::note("Paste");
        const bool pasteInPlace = ImGui::MenuItem("Paste in place", "Ctrl+Shift+V", false, clipboard);
        uiprobe::note("Paste in place");
        // One call serves both entries: the flag is true for Cut and false for Copy.
        if (cut || copy)
            copySelection(cut);
        else if (paste || pasteInPlace)
            pasteClipboard(pasteInPlace);
        ImGui::Separator();
        // Align and Distribute: two or more selected items that gestures move.
        const bool arrange = clipboard && scene.gestureItemNames().size() >= 2;
        // A disabled BeginMenu returns false, so the body runs only with at least two movable
        // items. The names are fetched again on a click, not kept from this test.
        if (ImGui::BeginMenu("Align", arrange)) {
            const struct {
                const char* label;
                Alignment alignment;
            } lines[] = {{"Left", Alignment::Left}, {"Centre", Alignment::Centre}, {"Right", Alignment::Right},
                         {"Top", Alignment::Top},   {"Middle", Alignment::Middle}, {"Bottom", Alignment::Bottom}};
            for (const auto& line : lines) {
                const bool chosen = ImGui::MenuItem(line.label);
                uiprobe::note(line.label);
                if (chosen) {
                    scene.edits.alignItems(scene.gestureItemNames(), line.alignment);
                    // Comes after the edit, because a refresh before it would still find the old
                    // positions.
                    scene.refreshProperties();
                }
            }
            ImGui::EndMenu();
        }
        uiprobe::note("Align");
        if (ImGui::BeginMenu("Distribute", arrange)) {
            const bool horizontally = ImGui::MenuItem("Horizontally (equal spacing)");
            uiprobe::note("Horizontally (equal spacing)");
            const bool vertically = ImGui::MenuItem("Vertically (equal spacing)");
            uiprobe::note("Vertically (equal spacing)");
            if (horizontally || vertically) {
                // Reached only when one of the two was clicked, so "not horizontally" means
                // vertically.
                scene.edits.distributeItems(scene.gestureItemNames(),
                                            horizontally ? DistributeAxis::Horizontal : DistributeAxis::Vertical);
                scene.refreshProperties();
            }
            ImGui::EndMenu();
        }
        uiprobe::note("Distribute");
        ImGui::Separator();
        const bool selectAll = ImGui::MenuItem("Select all", "Ctrl+Shift+A", false, levelOpen);
        uiprobe::note("Select all");
        const bool selectNone = ImGui::MenuItem("Select none", "Ctrl+Alt+A", false, levelOpen);
        uiprobe::note("Select none");
        ImGui::Separator();
        // Requires StateNone, so that opening the types cannot replace another dialog that is
        // showing.
        const bool types = ImGui::MenuItem("Types...", nullptr, false, levelOpen && state == StateNone);
        uiprobe::note("Types...");
        if (types)
            state = StateTypes;
        if (selectAll)
            scene.selectAllItems();
        else if (selectNone)
            scene.clearSelection();
        ImGui::EndMenu();
        // Undo and redo run once the whole menu is drawn, so every label and enabled test above
        // described the same history and selection.
        if (undo)
            scene.undo();
        else if (redo)
            scene.redo();
    }
    uiprobe::note("Edit");
    drawHelpMenu();
    // The level differs from its saved file (undoing back to it clears this).
    if (state != StateSetup && !scene.edits.history.isClean()) {
        ImGui::TextUnformatted(orn::UnsavedMark);
        uiprobe::note(orn::UnsavedMark);
    }
    // What stands between the user's work and the disk stays in view.
    const std::string warning = orn::protectionWarning(failureStands ? lastSaveReason : std::string(),
                                                       autosave.lastFailure(), readOnly && Editor::levelOpen());
    if (!warning.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.f, 0.55f, 0.45f, 1.f));
        // Printed unformatted because the text may carry the reason of a failed save, and a
        // percent sign in it must not be read as a format.
        ImGui::TextUnformatted(warning.c_str());
        ImGui::PopStyleColor();
        uiprobe::note("##warning");
    }

    // restart() returns the time since the previous pass and starts the next interval. At 0.02
    // seconds a pass, a timeSinceSave counted from zero reaches one second after 50 passes, which
    // ends the "Saved" label. The label was chosen above, so it uses the sum from before this
    // addition.
    const sf::Time measured = menuClock.restart();
    ImGui::TextUnformatted(orn::fpsText(measured.asSeconds()).c_str());
    timeSinceSave += measured;
    // The string is declared in the condition so that it outlives the c_str() pointer used inside
    // the block.
    if (const std::string shownText = shownNotice(); !shownText.empty()) {
        ImGui::TextUnformatted(shownText.c_str());
        uiprobe::note("notice");
    }

    statusText = orn::positionText(mainViewHovered,
                                   sf::Vector2f(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY)),
                                   camera.imageRect, camera.view, gridSize, camera.zoom);
    ImGui::TextUnformatted(statusText.c_str());
    ImGui::EndMainMenuBar();
}
