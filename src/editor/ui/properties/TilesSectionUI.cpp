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
#include <cmath>
#include <cstring>

#include "ImGuiSFML.h"
#include "app/Tooltip.h"
#include "app/UiProbe.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanelUI.h"
#include "scene/InputState.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"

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
    iconsPerRow = std::clamp(iconsPerRow, 1, MaxIconsPerRow);

    if (editMode) {
        probedButton("Clear [Double click]");
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            clearRequested = true;

        // The eraser paints cells empty (strokes, fill and replace alike).
        if (probedButton("Eraser")) {
            selectedTile = TileMap::EmptyTile;
            if (replaceState == ReplaceState::WaitingForSecondTile)
                replaceState = ReplaceState::Ready;
        }
        orn::sameLineIfFits(orn::buttonWidth("Replace selected"));
        if (replaceState == ReplaceState::Idle) {
            if (probedButton("Replace selected")) {
                replaceFrom = selectedTile;
                replaceState = ReplaceState::WaitingForSecondTile;
            }
        } else if (probedButton("Select second tile or cancel")) {
            replaceState = ReplaceState::Idle;
        }

        // Undo and redo of this map's tile steps: each names the step it
        // takes and is greyed unless the history's next step is one (Ctrl+Z,
        // Ctrl+Y and the Edit menu undo anything).
        const std::string undoStep = edits ? edits->tileStepToUndo(itemName) : std::string();
        const std::string redoStep = edits ? edits->tileStepToRedo(itemName) : std::string();
        const std::string undoLabel = (undoStep.empty() ? std::string("Undo") : "Undo " + undoStep) + "###tileundo";
        const std::string redoLabel = (redoStep.empty() ? std::string("Redo") : "Redo " + redoStep) + "###tileredo";
        ImGui::BeginDisabled(undoStep.empty());
        const bool undoClicked = ImGui::Button(undoLabel.c_str());
        uiprobe::note("Undo");
        if (undoClicked)
            historyRequest = HistoryRequest::Undo;
        ImGui::EndDisabled();
        orn::sameLineIfFits(orn::buttonWidth(redoLabel.c_str()));
        ImGui::BeginDisabled(redoStep.empty());
        const bool redoClicked = ImGui::Button(redoLabel.c_str());
        uiprobe::note("Redo");
        if (redoClicked)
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
        ImGui::TextUnformatted(selectedTile == TileMap::EmptyTile ? "Selected tile: none (eraser)" : "Selected tile:");
        if (selectionValid)
            ImGui::Image(palette[static_cast<std::size_t>(selectedTile)],
                         sf::Vector2f(static_cast<float>(iconSize) * uiScale, static_cast<float>(iconSize) * uiScale));
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();

    // The hotkeys choose among the first ten entries, whichever rows are in view.
    int chosen = -1;
    if (editMode && keysForTiles)
        for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 10); ++i)
            if (input.consumeRelease(paletteHotkey(i)))
                chosen = static_cast<int>(i);

    // A strip packed from a grid sheet is laid out as that grid; any other
    // strip "[Icons per row]" to a row. The palette scrolls in a region of
    // its own, and Control with the mouse wheel over it zooms the icons.
    const std::size_t columns = std::max<std::size_t>(
        1, tileMap && tileMap->sheetColumns > 0 ? tileMap->sheetColumns : static_cast<std::size_t>(iconsPerRow));
    const std::size_t rows = (palette.size() + columns - 1) / columns;
    const float side = editMode ? static_cast<float>(iconSize) : static_cast<float>(iconSize) * uiScale;
    const ImGuiIO& io = ImGui::GetIO();
    const float height = std::max(ImGui::GetContentRegionAvail().y, 160.f * uiScale);
    ImGui::BeginChild("Palette", ImVec2(0.f, height), true,
                      ImGuiWindowFlags_HorizontalScrollbar | (io.KeyCtrl ? ImGuiWindowFlags_NoScrollWithMouse : 0));
    uiprobe::note("Palette");
    if (ImGui::IsWindowHovered() && io.KeyCtrl && io.MouseWheel != 0.f) {
        const float factor = io.MouseWheel > 0.f ? 1.25f : 0.8f;
        const int zoomed = static_cast<int>(std::lround(static_cast<float>(iconSize) * factor));
        iconSize = std::clamp(zoomed == iconSize ? iconSize + (io.MouseWheel > 0.f ? 1 : -1) : zoomed, 1, 200);
    }
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1.f, 1.f));
    const ImU32 markColour = ImGui::GetColorU32(ImGuiCol_CheckMark);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows), side + 1.f);
    while (clipper.Step()) {
        for (std::size_t row = static_cast<std::size_t>(clipper.DisplayStart);
             row < static_cast<std::size_t>(clipper.DisplayEnd); ++row) {
            for (std::size_t i = row * columns; i < std::min(palette.size(), (row + 1) * columns); ++i) {
                if (i % columns != 0)
                    ImGui::SameLine();
                if (!editMode) {
                    ImGui::Image(palette[i], sf::Vector2f(side, side));
                    continue;
                }
                // Image buttons take their id from the texture, which every entry shares.
                ImGui::PushID(static_cast<int>(i));
                ImGui::ImageButton(palette[i], sf::Vector2f(side, side), 0);
                ImGui::PopID();
                if (uiprobe::recording())
                    uiprobe::note(("Tile " + std::to_string(i)).c_str());
                if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
                    chosen = static_cast<int>(i);
                if (static_cast<std::size_t>(selectedTile) == i)
                    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), markColour,
                                                        0.f, 0, 2.f);
            }
        }
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    if (chosen >= 0) {
        selectedTile = chosen;
        if (replaceState == ReplaceState::WaitingForSecondTile)
            replaceState = ReplaceState::Ready;
    }
}
