// The "Tiles" section of the Properties panel: export and import buttons, the
// edit-mode switch, the whole-map requests (fill, replace, shift), undo and
// redo, and the palette of the texture strip with its hotkeys.
//
// The section only records requests in the panel; the scene's frame update
// carries out fill, replace, shift and painting later in the same frame. Undo
// and redo are the exception: they are handed to the level's edits right here.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "app/UiProbe.h"
#include "ImGuiSFML.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanelUI.h"
#include "scene/InputState.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"
#include "app/Tooltip.h"

namespace {

// A widget that tests can find and click.
bool probedButton(const char* label) {
    const bool pressed = ImGui::Button(label);
    uiprobe::note(label);
    orn::labelTooltip(label);
    return pressed;
}

} // namespace

void PropertiesPanelUI::showTiles(EditorStateValue& editorState, float uiScale) {
    InputState& input = InputState::get();
    // This section and the ones after it use narrower fields; the panel's final
    // PopItemWidth restores the width it pushed.
    ImGui::GetCurrentWindow()->DC.ItemWidth = ImGui::GetContentRegionAvail().x / 2.5f;

    // Keyboard shortcuts of the section act only on the level itself: not
    // while a dialog is open and not while a text field takes the keys
    // (digits typed into a name, Ctrl+Z inside a field).
    const bool keysForTiles = orn::levelKeysActive(editorState);

    if (probedButton("Export tilemap"))
        editorState = StateExport;
    orn::sameLineIfFits(orn::buttonWidth("Export TMX"));
    if (probedButton("Export TMX"))
        editorState = StateExportTmx; // this map
    orn::sameLineIfFits(orn::buttonWidth("Export all tile maps"));
    if (probedButton("Export all tile maps"))
        editorState = StateExportAllTmx; // every tile map, in z order
    orn::sameLineIfFits(orn::buttonWidth("Import tilemap"));
    if (probedButton("Import tilemap"))
        editorState = StateImport;
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("createobj")) {
            const char* data = static_cast<const char*>(payload->Data);
            const std::size_t size = payload->DataSize > 0 ? static_cast<std::size_t>(payload->DataSize) : 0;
            importFileName.assign(data, data ? strnlen(data, size) : 0);
            editorState = StateImportDropped;
        }
        ImGui::EndDragDropTarget();
    }

    ImGui::Checkbox("Edit mode", &editMode);
    uiprobe::note("Edit mode");
    orn::labelTooltip("Edit mode");

    ImGui::DragInt("[Icons size]", &iconSize, 1.f, 0, 0, "%d");
    iconSize = std::clamp(iconSize, 1, 200);
    ImGui::DragInt("[Icons per row]", &iconsPerRow, 1.f, 0, 0, "%d");
    iconsPerRow = std::clamp(iconsPerRow, 1, 10);

    if (editMode) {
        probedButton("Clear [Double click]");
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            clearRequested = true;

        if (replaceState == ReplaceState::Idle) {
            if (probedButton("Replace selected")) {
                replaceFrom = selectedTile;
                replaceState = ReplaceState::WaitingForSecondTile;
            }
        } else if (probedButton("Select second tile or cancel")) {
            replaceState = ReplaceState::Idle;
        }

        // Undo and redo step through the level's history (Ctrl+Z, Ctrl+Y
        // anywhere in the level do the same).
        ImGui::BeginDisabled(!edits || !edits->history.canUndo());
        if (probedButton("Undo"))
            historyRequest = HistoryRequest::Undo;
        ImGui::EndDisabled();
        orn::sameLineIfFits(orn::buttonWidth("Redo"));
        ImGui::BeginDisabled(!edits || !edits->history.canRedo());
        if (probedButton("Redo"))
            historyRequest = HistoryRequest::Redo;
        ImGui::EndDisabled();

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Move all: ");
        const struct {
            const char* label;
            TileShift shift;
        } directions[] = {
            {"Left", TileShift::Left}, {"Right", TileShift::Right}, {"Up", TileShift::Up}, {"Down", TileShift::Down}};
        for (const auto& direction : directions) {
            orn::sameLineIfFits(orn::buttonWidth(direction.label));
            if (probedButton(direction.label))
                moveRequest = direction.shift;
        }
    }

    if (palette.empty())
        return;

    const bool selectionValid = selectedTile >= 0 && static_cast<std::size_t>(selectedTile) < palette.size();
    if (editMode) {
        ImGui::TextUnformatted("Selected tile:");
        if (selectionValid)
            ImGui::Image(palette[static_cast<std::size_t>(selectedTile)],
                         sf::Vector2f(static_cast<float>(iconSize) * uiScale, static_cast<float>(iconSize) * uiScale));
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();

    const float editSide = static_cast<float>(iconSize);
    const float viewSide = static_cast<float>(iconSize) * uiScale;
    const ImU32 markColour = ImGui::GetColorU32(ImGuiCol_CheckMark);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (i % static_cast<std::size_t>(iconsPerRow) != 0)
            ImGui::SameLine();
        if (!editMode) {
            ImGui::Image(palette[i], sf::Vector2f(viewSide, viewSide));
            continue;
        }
        // Image buttons take their id from the texture, which every entry shares.
        ImGui::PushID(static_cast<int>(i));
        ImGui::ImageButton(palette[i], sf::Vector2f(editSide, editSide));
        ImGui::PopID();
        if (uiprobe::recording())
            uiprobe::note(("Tile " + std::to_string(i)).c_str());
        bool chosen = ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
        if (i < 10 && keysForTiles && input.consumeRelease(paletteHotkey(i)))
            chosen = true;
        if (chosen) {
            selectedTile = static_cast<std::int32_t>(i);
            if (replaceState == ReplaceState::WaitingForSecondTile)
                replaceState = ReplaceState::Ready;
        }
        if (static_cast<std::size_t>(selectedTile) == i)
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), markColour, 0.f, 0,
                                                2.f);
    }
}
