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

        orn::sameLineIfFits(
            orn::buttonWidth(replaceState == ReplaceState::Idle ? "Replace selected" : "Select second tile or cancel"));
        if (replaceState == ReplaceState::Idle) {
            if (probedButton("Replace selected")) {
                replaceFrom = selectedTile;
                replaceState = ReplaceState::WaitingForSecondTile;
            }
        } else if (probedButton("Select second tile or cancel")) {
            replaceState = ReplaceState::Idle;
        }
        showTileTools(keysForTiles);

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
                // A press chooses the entry; dragging on to another one
                // makes the rectangle between them the brush.
                const sf::Vector2i place(static_cast<int>(i % columns), static_cast<int>(i / columns));
                if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
                    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                        chosen = static_cast<int>(i);
                        paletteDrag = true;
                        paletteAnchor = place;
                        chosenRegion = sf::IntRect(place.x, place.y, 1, 1);
                    } else if (paletteDrag && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                        chosenRegion = sf::IntRect(
                            std::min(place.x, paletteAnchor.x), std::min(place.y, paletteAnchor.y),
                            std::abs(place.x - paletteAnchor.x) + 1, std::abs(place.y - paletteAnchor.y) + 1);
                    }
                }
                const bool inStamp = stamp.width * stamp.height > 1 && stampRegion.contains(place);
                if ((static_cast<std::size_t>(selectedTile) == i && tileTool != TileTool::Eraser) || inStamp)
                    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), markColour,
                                                        0.f, 0, 2.f);
            }
        }
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    if (chosen >= 0)
        chooseTile(chosen);
    if (paletteDrag && chosenRegion.width * chosenRegion.height > 1 && chosenRegion != stampRegion) {
        setBrush(paletteStamp(chosenRegion, columns));
        stampRegion = chosenRegion;
    }
    if (stamp.width * stamp.height <= 1)
        stampRegion = sf::IntRect();
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
        paletteDrag = false;
}

// A rectangle of the palette's grid (`columns` entries a row) as a stamp.
TileStamp PropertiesPanelUI::paletteStamp(sf::IntRect region, std::size_t columns) const {
    TileStamp stamp;
    stamp.width = static_cast<std::uint32_t>(region.width);
    stamp.height = static_cast<std::uint32_t>(region.height);
    stamp.cells.clear();
    for (int x = region.left; x < region.left + region.width; ++x)
        for (int y = region.top; y < region.top + region.height; ++y) {
            const std::size_t index = static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x);
            stamp.cells.push_back(
                TileCell(index < palette.size() ? static_cast<std::uint16_t>(index) : TileMap::EmptyTile));
        }
    return stamp;
}

// The tool bar of tile edit mode: one button per tool (the chosen one
// lit), random mode, and the brush's flips; each names its key in its
// tooltip. The keys work while the level has the keys, without Control or Alt.
void PropertiesPanelUI::showTileTools(bool keysForTiles) {
    InputState& input = InputState::get();
    const struct {
        const char* label;
        TileTool tool;
        sf::Keyboard::Key key;
    } tools[] = {
        {"Stamp", TileTool::Stamp, sf::Keyboard::B},         {"Line", TileTool::Line, sf::Keyboard::L},
        {"Rectangle", TileTool::Rectangle, sf::Keyboard::U}, {"Bucket", TileTool::Bucket, sf::Keyboard::K},
        {"Eraser", TileTool::Eraser, sf::Keyboard::O},       {"Picker", TileTool::Picker, sf::Keyboard::I},
    };
    const bool keys = keysForTiles && !input.controlDown() && !input.altDown();
    const ImVec4 lit = ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive);
    bool first = true;
    for (const auto& t : tools) {
        if (!first)
            orn::sameLineIfFits(orn::buttonWidth(t.label));
        first = false;
        const bool chosen = tileTool == t.tool;
        if (chosen)
            ImGui::PushStyleColor(ImGuiCol_Button, lit);
        if (probedButton(t.label) || (keys && input.pressed(t.key)))
            chooseTileTool(t.tool);
        if (chosen)
            ImGui::PopStyleColor();
    }
    orn::sameLineIfFits(orn::buttonWidth("Random") + ImGui::GetFrameHeight());
    ImGui::Checkbox("Random", &randomMode);
    uiprobe::note("Random");
    orn::labelTooltip("Random");
    if (keys && input.pressed(sf::Keyboard::M))
        randomMode = !randomMode;

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Brush: ");
    orn::sameLineIfFits(orn::buttonWidth("Flip X"));
    if (probedButton("Flip X") || (keys && input.pressed(sf::Keyboard::X)))
        setBrush(mirroredHorizontally(brush()));
    orn::sameLineIfFits(orn::buttonWidth("Flip Y"));
    if (probedButton("Flip Y") || (keys && input.pressed(sf::Keyboard::Y)))
        setBrush(mirroredVertically(brush()));
    orn::sameLineIfFits(orn::buttonWidth("Rotate Z"));
    if (probedButton("Rotate Z") || (keys && input.pressed(sf::Keyboard::Z)))
        setBrush(rotated(brush(), !input.shiftDown()));
    const TileStamp shown = brush();
    ImGui::SameLine();
    ImGui::Text("%ux%u%s%s%s", shown.width, shown.height, shown.cells[0].flip & TileMap::FlipHorizontal ? " H" : "",
                shown.cells[0].flip & TileMap::FlipVertical ? " V" : "",
                shown.cells[0].flip & TileMap::FlipDiagonal ? " D" : "");
}
