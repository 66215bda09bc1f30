// The scene's per-frame update and the "Scene assets" window.
//
// frameUpdate runs its steps in a fixed order; each sees what the steps
// before it did in the same frame. The steps here read keys and the mouse or
// draw; those that carry out the Properties panel's requests are window-free
// (SceneRequests.cpp). Every change to the level goes through `edits`.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <imgui.h>

#include "app/UiProbe.h"
#include "appearance/DefaultLayoutUI.h"
#include "properties/PanelLayoutUI.h"
#include "scene/Camera.h"
#include "scene/InputState.h"
#include "scene/SceneUI.h"
#include "scene/TransformType.h"
#include "tilemap/TileMap.h"
#include "tilemap/TileTools.h"

namespace {

std::unique_ptr<PropertiesPanel> makeDrawingPanel(Registry<Asset>* assets, LevelEdits* edits, bool* allowMultipleTabs,
                                                  std::string* shaderErrorText) {
    return std::make_unique<PropertiesPanelUI>(assets, edits, allowMultipleTabs, shaderErrorText);
}

} // namespace

SceneUI::SceneUI(TransformType* gizmo, bool* autoUpdateShaders, bool* quietAutoUpdate, bool* allowMultipleTabs)
    : Scene(gizmo, autoUpdateShaders, quietAutoUpdate, allowMultipleTabs, makeDrawingPanel) {}

void SceneUI::frameUpdate(EditorStateValue& editorState, Camera& camera, bool viewHoveredNow, float uiScale,
                          sf::Time frameTime) {
    // Ctrl+D and Ctrl+Delete act on the level, not while a text field takes
    // the keys (Ctrl+Delete there deletes a word, not the item) or a dialog is open.
    const bool levelKeys = orn::levelKeysActive(editorState);
    duplicateOnKey(levelKeys);
    stepHistoryOnKey(levelKeys);
    toggleVisibilityOnKey(levelKeys);
    showPropertiesPanel(editorState, uiScale, camera);
    stepHistoryOnRequest();
    deleteOnKey(levelKeys);
    rebuildReloadedShaders();
    followRename();
    fillAndReplaceTiles();
    sendUniformValues();
    shiftTiles();
    if (properties.itemChanged)
        applyPanelValues();
    paintTiles(camera, viewHoveredNow);
    dragAndPick(camera, viewHoveredNow);
    drawAssetsTree();
    updateParticleSystems(frameTime);
    // A gesture (a gizmo or Control drag, a value dragged in a panel, a value
    // being typed) lasts while the left button is held or a text field has the
    // keys; once it is over, the next change is a step of its own.
    if (!InputState::get().buttonDown(sf::Mouse::Left) && !ImGui::GetIO().WantTextInput)
        edits.history.seal();
}

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo. Inside a text field the keys
// are the field's own (levelKeys is false then).
void SceneUI::stepHistoryOnKey(bool levelKeys) {
    InputState& input = InputState::get();
    if (!levelKeys || !input.controlDown())
        return;
    if (input.pressed(sf::Keyboard::Z) && !input.shiftDown())
        undo();
    else if (input.pressed(sf::Keyboard::Y) || (input.pressed(sf::Keyboard::Z) && input.shiftDown()))
        redo();
}

// Ctrl+D duplicates every selected item as one step: the copies are not
// selected; the panel keeps showing the item it showed.
void SceneUI::duplicateOnKey(bool levelKeys) {
    InputState& input = InputState::get();
    if (!levelKeys || !input.controlDown() || !input.consumeRelease(sf::Keyboard::D))
        return;
    if (isAssetKind(selectedKind))
        return;
    const std::vector<std::string> names = selectedItemNames();
    if (names.empty() || !edits.duplicateItems(names))
        return;
    const std::string shown =
        items.contains(selectedName) && items.find(selectedName)->selected ? selectedName : names.front();
    Object& original = *items.find(shown);
    selectedKind = original.kind;
    selectedName = shown;
    loadPanelFrom(original, shown);
}

// V with several items selected: all of them take the opposite of the
// visibility of the one the panel shows, as one step. With one item the
// Properties panel's own V does it.
void SceneUI::toggleVisibilityOnKey(bool levelKeys) {
    if (!levelKeys || isAssetKind(selectedKind) || selectedKind == KindNone || selectedItemCount() < 2)
        return;
    InputState& input = InputState::get();
    if (!input.consumeRelease(sf::Keyboard::V))
        return;
    const Object* shown = items.find(selectedName);
    edits.setItemsVisible(selectedItemNames(), !(shown && shown->visible));
    refreshProperties();
}

// The Properties panel; when it switched tile edit mode, the camera moves to
// the middle of the map (where its transform puts it) or back to where it was.
void SceneUI::showPropertiesPanel(EditorStateValue& editorState, float uiScale, Camera& camera) {
    const bool editModeBefore = properties.editMode;
    panelUI().show(editorState, selectedKind, uiScale);
    if (properties.editMode == editModeBefore)
        return;
    TileMap* map = selectedTileMap();
    if (properties.editMode && map) {
        savedViewCenter = camera.center();
        camera.centreOn(map->getTransform().transformPoint(
            static_cast<float>(map->width) * static_cast<float>(map->tileWidth) / 2.f,
            static_cast<float>(map->height) * static_cast<float>(map->tileHeight) / 2.f));
    } else if (!properties.editMode) {
        camera.centreOn(savedViewCenter);
    }
}

// Ctrl+Delete; Delete alone is consumed and does nothing. The gizmo keeps its
// tool for the next selection.
void SceneUI::deleteOnKey(bool levelKeys) {
    InputState& input = InputState::get();
    if (levelKeys && selectedKind != KindNone && input.consumeRelease(sf::Keyboard::Delete) && input.controlDown())
        deleteSelection();
}

namespace {

// The cell under world point `world` in the map's own grid (outside cells
// too); false when the map has a tile size of 0.
bool cellUnder(const TileMap& map, sf::Vector2f world, sf::Vector2i& cell) {
    if (map.tileWidth == 0 || map.tileHeight == 0)
        return false;
    const sf::Vector2f point = map.getInverseTransform().transformPoint(world);
    const double column = std::floor(double(point.x) / map.tileWidth);
    const double row = std::floor(double(point.y) / map.tileHeight);
    const double limit = 1e9; // far outside is as good as outside
    cell = sf::Vector2i(static_cast<int>(std::clamp(column, -limit, limit)),
                        static_cast<int>(std::clamp(row, -limit, limit)));
    return true;
}

// The brush is held by its middle cell.
sf::Vector2i stampCorner(const TileStamp& brush, sf::Vector2i cell) {
    return cell - sf::Vector2i(static_cast<int>(brush.width / 2), static_cast<int>(brush.height / 2));
}

sf::IntRect cellsBetween(sf::Vector2i a, sf::Vector2i b) {
    return sf::IntRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1);
}

} // namespace

// Tile edit mode: the tools paint with the brush (TileTools.h). The stamp
// brush and the eraser paint while the left button is held, one step per
// stroke; line and rectangle show what they will paint while dragged and
// paint it as one step at the release; the bucket fills at the press (Shift:
// every cell of the clicked tile); the picker, and Alt with any tool, take
// the clicked cell into the brush; Shift with the stamp brush marks a region
// for Ctrl+C. A stroke ends when the left button is up, wherever the mouse is
// (a release over a panel too).
void SceneUI::paintTiles(const Camera& camera, bool viewHoveredNow) {
    InputState& input = InputState::get();
    const bool leftDown = input.buttonDown(sf::Mouse::Left);
    const bool released = input.buttonReleased(sf::Mouse::Left) || !leftDown;
    const bool pressedNow = leftDown && !tileLeftHeld && !input.buttonReleased(sf::Mouse::Left);
    tileLeftHeld = leftDown;
    tilePreview.clear();
    tileCursorShown = false;
    if (released && (strokeActive || edits.strokeOpen())) {
        strokeActive = false;
        edits.endOpenStroke();
    }
    TileMap* map = selectedTileMap();
    if (!map || !properties.editMode) {
        if (map)
            map->editView = false;
        tileGesture = TileGesture::None;
        tileRegionShown = false;
        return;
    }
    map->editView = true;
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    sf::Vector2i cell;
    if (!cellUnder(*map, camera.windowToWorld(mouse), cell)) {
        tileGesture = TileGesture::None;
        return;
    }
    const TileStamp brush = properties.brush();
    TileRandom* random = properties.randomMode ? &properties.tileRandom : nullptr;

    // The release ends the gesture: a line or a rectangle is painted now.
    if (released && tileGesture != TileGesture::None) {
        if (tileGesture == TileGesture::Line)
            edits.setCells(selectedName, lineCells(*map, brush, gestureStart, gestureLast, random),
                           "Line on " + selectedName);
        else if (tileGesture == TileGesture::Rectangle)
            edits.setCells(selectedName, rectangleCells(*map, brush, gestureStart, gestureLast, random),
                           "Rectangle on " + selectedName);
        tileGesture = TileGesture::None;
    }

    if (pressedNow && viewHoveredNow) {
        gestureStart = gestureLast = cell;
        tileGesture = TileGesture::Done;
        const bool inside = cell.x >= 0 && cell.y >= 0 && static_cast<std::uint32_t>(cell.x) < map->width &&
                            static_cast<std::uint32_t>(cell.y) < map->height;
        if (input.altDown() || properties.tileTool == TileTool::Picker) {
            if (inside)
                properties.setBrush(TileStamp::single(
                    map->cell(static_cast<std::uint32_t>(cell.x), static_cast<std::uint32_t>(cell.y))));
        } else if (properties.tileTool == TileTool::Bucket) {
            edits.setCells(selectedName,
                           bucketCells(*map, brush, cell,
                                       input.shiftDown() ? BucketReach::SameTile : BucketReach::Contiguous, random),
                           "Fill area of " + selectedName);
        } else if (properties.tileTool == TileTool::Line) {
            tileGesture = TileGesture::Line;
        } else if (properties.tileTool == TileTool::Rectangle) {
            tileGesture = TileGesture::Rectangle;
        } else if (properties.tileTool == TileTool::Stamp && input.shiftDown()) {
            tileGesture = TileGesture::Region;
        } else {
            tileGesture = TileGesture::Paint;
            const TilePaintResult result =
                edits.paintCells(selectedName, stampCells(*map, brush, stampCorner(brush, cell), random));
            strokeActive = strokeActive || result.touched;
        }
    }

    if (leftDown && !pressedNow && viewHoveredNow && cell != gestureLast) {
        if (tileGesture == TileGesture::Paint) {
            // Every cell between the last one and this one, so a fast drag
            // leaves no gaps.
            const std::vector<sf::Vector2i> path = lineBetween(gestureLast, cell);
            for (std::size_t i = 1; i < path.size(); ++i) {
                const TilePaintResult result =
                    edits.paintCells(selectedName, stampCells(*map, brush, stampCorner(brush, path[i]), random));
                strokeActive = strokeActive || result.touched;
            }
        }
        gestureLast = cell;
    }

    // What the gesture or the brush would paint.
    if (tileGesture == TileGesture::Line)
        tilePreview = lineCells(*map, brush, gestureStart, gestureLast, nullptr);
    else if (tileGesture == TileGesture::Rectangle)
        tilePreview = rectangleCells(*map, brush, gestureStart, gestureLast, nullptr);
    else if (tileGesture == TileGesture::Region) {
        tileRegion = cellsBetween(gestureStart, gestureLast);
        tileRegionShown = true;
    }
    if (viewHoveredNow) {
        tileCursorShown = true;
        tileCursor = cell;
        if (tileGesture == TileGesture::None &&
            (properties.tileTool == TileTool::Stamp || properties.tileTool == TileTool::Eraser ||
             properties.tileTool == TileTool::Line || properties.tileTool == TileTool::Rectangle) &&
            !input.altDown()) {
            // In random mode each painted cell gets one cell of the brush:
            // the preview shows one cell.
            const TileStamp shown = properties.randomMode ? TileStamp::single(brush.cells.front()) : brush;
            tilePreview = stampCells(*map, shown, stampCorner(shown, cell), nullptr);
        }
    }
}

void SceneUI::copyTilesToBrush() {
    TileMap* map = selectedTileMap();
    if (!map || !properties.editMode)
        return;
    const sf::IntRect area = tileRegionShown ? tileRegion : sf::IntRect(tileCursor.x, tileCursor.y, 1, 1);
    if (!tileRegionShown && !tileCursorShown)
        return;
    const TileStamp copied = copyStamp(*map, area);
    if (copied.width == 0)
        return;
    properties.setBrush(copied);
    properties.tileTool = TileTool::Stamp;
    tileRegionShown = false;
}

// Moving the selection with Control and the left button, picking with a
// click in the Main view (Shift adds or takes out one item), and the rubber
// band: a left drag that starts on empty space selects every item it
// touches (Shift adds them to the selection).
void SceneUI::dragAndPick(const Camera& camera, bool viewHoveredNow) {
    InputState& input = InputState::get();
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    const bool leftDown = input.buttonDown(sf::Mouse::Left);
    const bool leftReleased = input.buttonReleased(sf::Mouse::Left);
    const bool pressedNow = leftDown && !leftHeld;
    leftHeld = leftDown;
    if (!leftDown)
        viewHovered = viewHoveredNow;
    if (leftDown) {
        // In tile edit mode the left button paints: Control + left button
        // must not start moving the item. A drag starts only from a press
        // over the Main view (`viewHovered` holds where the press began):
        // Control + click on a field of another panel must not move an item
        // that reaches beyond the view's edge.
        if (!draggingItem && viewHovered && selectedKind != KindNone && !isAssetKind(selectedKind) &&
            input.controlDown() && !properties.editMode) {
            const sf::Vector2f world = camera.windowToWorld(mouse);
            const Object& item = selectedItem();
            if (item.holdsEntry() && !item.locked && item.contains(world))
                draggingItem = true;
            for (auto it = items.begin(); !draggingItem && it != items.end(); ++it)
                if (it->second.selected && !it->second.locked && it->second.holdsEntry() && it->second.contains(world))
                    draggingItem = true;
        }
        if (draggingItem && !isAssetKind(selectedKind) && mouse != lastMouse) {
            // One item's position lands on the step, or several items' bounds
            // corner; they keep their offsets from each other.
            // The items are taken once per drag: the selection stays as it is while it lasts.
            if (dragNames.empty())
                dragNames = gestureItemNames();
            const sf::Vector2f raw = (mouse - lastMouse) * camera.zoom;
            const sf::Vector2f delta = dragSnap.moveFrom(
                raw, [&] { return moveReference(dragNames); }, snapping.moveStep(camera.zoom));
            if (delta != sf::Vector2f(0.f, 0.f))
                edits.moveItems(dragNames, delta);
            refreshMovedProperties();
        }
        // A press on empty space (no handle, no item, no Control) may become a band.
        const bool gizmoFree = (!gizmo || !gizmo->dragging()) && !handleDragging;
        if (pressedNow && viewHovered && viewHoveredNow && gizmoFree && !input.controlDown() && !properties.editMode &&
            camera.imageContains(mouse) && !pickItem(camera.windowToWorld(mouse))) {
            bandPending = true;
            bandPressWindow = mouse;
            bandStart = bandEnd = snapping.place(camera.windowToWorld(mouse));
        }
        if (bandPending) {
            const sf::Vector2f moved = mouse - bandPressWindow;
            if (std::abs(moved.x) + std::abs(moved.y) >= 3.f)
                bandActive = true;
            bandEnd = snapping.place(camera.windowToWorld(mouse));
        }
        pressInView = viewHovered;
    }
    lastMouse = mouse;
    if (bandActive && leftReleased) {
        // The band ends wherever the button is let go: it selects and picks nothing.
        input.consumeLeftRelease();
        const sf::FloatRect area(std::min(bandStart.x, bandEnd.x), std::min(bandStart.y, bandEnd.y),
                                 std::abs(bandEnd.x - bandStart.x), std::abs(bandEnd.y - bandStart.y));
        selectItems(itemsTouching(area), input.shiftDown());
        bandActive = bandPending = false;
        return;
    }
    if (leftReleased)
        bandPending = false;
    if (pressInView && viewHoveredNow && camera.imageContains(mouse) && leftReleased) {
        input.consumeLeftRelease();
        const bool gizmoIdle = !gizmo || gizmo->idleForPicking();
        if (gizmoIdle && !properties.editMode) {
            if (draggingItem) {
                draggingItem = false; // the release ends the drag and selects nothing
            } else {
                std::string hitName;
                Object* hit = pickItem(camera.windowToWorld(mouse), &hitName);
                if (input.shiftDown()) {
                    // Shift: one item in or out of the selection; the tool stays.
                    if (hit)
                        toggleInSelection(hitName);
                } else if (hit) {
                    if (gizmo)
                        gizmo->mode = TransformType::NoTool;
                    // A click on one of several selected items keeps just that one.
                    hit->selected = selectedItemCount() > 1 || !hit->selected;
                    select(hitName, hit->kind);
                } else {
                    clearSelection();
                    if (gizmo)
                        gizmo->mode = TransformType::NoTool;
                }
            }
        }
    }
    // A drag ends with its button, wherever it is released: otherwise a drag
    // let go of over another panel would carry on, and every later press
    // (on a slider, a button) would move the item as well.
    if (leftReleased) {
        draggingItem = false;
        dragNames.clear();
        dragSnap.reset();
    }
}

// The "Scene assets" window: the tree of items and assets. Texture rows are
// drag sources for the Properties panel's texture slot ("addtexture").
void SceneUI::drawAssetsTree() {
    orn::placePanelOnFirstUse("Scene assets");
    ImGui::Begin("Scene assets");
    const struct {
        const char* label;
        EntryKind kind;
        bool asset;
    } nodes[] = {{"Tilemaps", KindTileMap, false},
                 {"Sprite-objects", KindSprite, false},
                 {"Particle-systems", KindParticleSystem, false},
                 {"Markers", KindMarker, false},
                 {"Textures", KindTexture, true},
                 {"Fragment Shaders", KindFragmentShader, true},
                 {"Vertex Shaders", KindVertexShader, true}};
    std::string clickedItem, clickedAsset;
    EntryKind clickedKind = KindNone;
    std::vector<LayerToggle> toggles;
    // Two views: the items and assets by kind, and the items by z layer.
    ImGui::BeginTabBar("##sceneViews");
    const bool assetsView = ImGui::BeginTabItem("Assets");
    uiprobe::note("Assets");
    if (assetsView) {
        for (const auto& node : nodes) {
            const bool open = ImGui::TreeNode(node.label);
            uiprobe::note(node.label);
            if (!open)
                continue;
            if (!node.asset) {
                for (auto& [name, item] : items) {
                    if (item.kind != node.kind)
                        continue;
                    if (ImGui::Selectable(name.c_str(), item.selected)) {
                        clickedItem = name;
                        clickedKind = node.kind;
                    }
                    uiprobe::note(name.c_str());
                }
            } else {
                for (auto& [name, asset] : assets) {
                    if (asset.kind != node.kind)
                        continue;
                    if (ImGui::Selectable(name.c_str(), asset.selected, ImGuiSelectableFlags_AllowDoubleClick)) {
                        // A double-click on a shader opens it in the shader editor
                        // (the first click has selected it); a click toggles the selection.
                        if (isShaderKind(asset.kind) && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                            properties.shaderToEdit = name;
                        else
                            clickedAsset = name;
                    }
                    uiprobe::note(name.c_str());
                    if (node.kind == KindTexture && ImGui::BeginDragDropSource()) {
                        ImGui::SetDragDropPayload("addtexture", name.data(), name.size());
                        ImGui::TextUnformatted(name.c_str());
                        ImGui::EndDragDropSource();
                    }
                }
            }
            ImGui::TreePop();
        }
        ImGui::EndTabItem();
    }
    const bool layersView = ImGui::BeginTabItem(
        "Layers", nullptr, bringLayersViewForward ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None);
    bringLayersViewForward = false;
    uiprobe::note("Layers");
    if (layersView) {
        drawLayersView(clickedItem, clickedKind, toggles);
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
    ImGui::End();
    // Eye and lock toggles: one step each, the selection left as it is.
    for (const LayerToggle& toggle : toggles) {
        if (toggle.lock)
            edits.setItemsLocked(toggle.names, toggle.on);
        else
            edits.setItemsVisible(toggle.names, toggle.on);
        refreshProperties();
    }
    // Selection changes happen after the tree is drawn, so no entry changes
    // while the registries are being walked.
    // Control toggles one item in or out of the selection; Shift selects the
    // rows from the item the panel shows to the one clicked (Control + Shift
    // adds them to the selection).
    const InputState& input = InputState::get();
    if (!clickedItem.empty()) {
        Object* anchor = items.find(selectedName);
        if (input.shiftDown() && anchor && anchor->selected && anchor->kind == clickedKind) {
            std::vector<std::string> range;
            bool inside = false;
            for (const auto& [name, item] : items) {
                if (item.kind != clickedKind)
                    continue;
                const bool end = name == selectedName || name == clickedItem;
                if (end && !inside) {
                    inside = true;
                    range.push_back(name);
                    if (selectedName == clickedItem)
                        break;
                    continue;
                }
                if (inside)
                    range.push_back(name);
                if (end)
                    break;
            }
            // The clicked row comes last: it is the one the panel shows.
            if (!range.empty() && range.front() == clickedItem)
                std::reverse(range.begin(), range.end());
            selectItems(range, input.controlDown());
        } else if (input.controlDown()) {
            toggleInSelection(clickedItem);
        } else if (Object* item = items.find(clickedItem)) {
            // A click on one of several selected items keeps just that one.
            item->selected = selectedItemCount() > 1 || !item->selected;
            select(clickedItem, clickedKind);
        }
    } else if (!clickedAsset.empty()) {
        selectAsset(clickedAsset);
    }
}

namespace {

// Whether `text` holds `part`, letters compared without case.
bool holdsIgnoringCase(const std::string& text, const std::string& part) {
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string a(text.size(), '\0'), b(part.size(), '\0');
    std::transform(text.begin(), text.end(), a.begin(), lower);
    std::transform(part.begin(), part.end(), b.begin(), lower);
    return a.find(b) != std::string::npos;
}

} // namespace

// The Layers view: every z layer in use, the topmost first, its items under
// it in registry order. Each layer and each item has an eye (shown) and a
// lock; a click on a layer's toggle sets all its items. "Filter" keeps the
// items whose name (or type) holds the text. A click on a name selects as in
// the Assets view.
void SceneUI::drawLayersView(std::string& clickedItem, EntryKind& clickedKind, std::vector<LayerToggle>& toggles) {
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
    ImGui::InputText("Filter", layersFilter.data(), layersFilter.size());
    uiprobe::note("Filter");
    const std::string filter(layersFilter.c_str());
    ImGui::TextDisabled("shown  locked");
    int used[256] = {};
    for (const auto& [name, item] : items)
        if (item.holdsEntry() && (filter.empty() || holdsIgnoringCase(name, filter) ||
                                  (!item.type.empty() && holdsIgnoringCase(item.type, filter))))
            ++used[item.layer + 128];
    for (int layer = 127; layer >= -128; --layer) {
        if (used[layer + 128] == 0)
            continue;
        std::vector<std::string> names;
        bool allShown = true, allLocked = true;
        for (const auto& [name, item] : items) {
            if (!item.holdsEntry() || item.layer != layer)
                continue;
            if (!filter.empty() && !holdsIgnoringCase(name, filter) &&
                (item.type.empty() || !holdsIgnoringCase(item.type, filter)))
                continue;
            names.push_back(name);
            allShown = allShown && item.visible;
            allLocked = allLocked && item.locked;
        }
        const std::string label = "Layer " + std::to_string(layer);
        ImGui::PushID(layer);
        bool shown = allShown, locked = allLocked;
        if (ImGui::Checkbox("##shown", &shown))
            toggles.push_back({names, false, shown});
        uiprobe::note((label + " shown").c_str());
        ImGui::SameLine();
        if (ImGui::Checkbox("##locked", &locked))
            toggles.push_back({names, true, locked});
        uiprobe::note((label + " locked").c_str());
        ImGui::SameLine();
        const bool open = ImGui::TreeNodeEx(label.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        uiprobe::note(label.c_str());
        if (open) {
            for (const std::string& name : names) {
                Object& item = *items.find(name);
                ImGui::PushID(name.c_str());
                bool itemShown = item.visible, itemLocked = item.locked;
                if (ImGui::Checkbox("##shown", &itemShown))
                    toggles.push_back({{name}, false, itemShown});
                uiprobe::note((name + " shown").c_str());
                ImGui::SameLine();
                if (ImGui::Checkbox("##locked", &itemLocked))
                    toggles.push_back({{name}, true, itemLocked});
                uiprobe::note((name + " locked").c_str());
                ImGui::SameLine();
                if (ImGui::Selectable(name.c_str(), item.selected)) {
                    clickedItem = name;
                    clickedKind = item.kind;
                }
                uiprobe::note(name.c_str());
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}
