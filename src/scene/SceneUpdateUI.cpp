// The scene's per-frame update and the "Scene assets" window.
//
// frameUpdate runs its steps in a fixed order; each sees what the steps
// before it did in the same frame. The steps here read keys and the mouse or
// draw; those that carry out the Properties panel's requests are window-free
// (SceneRequests.cpp). Every change to the level goes through `edits`.
#include <imgui.h>

#include "app/UiProbe.h"
#include "appearance/DefaultLayoutUI.h"
#include "properties/PanelLayoutUI.h"
#include "scene/Camera.h"
#include "scene/InputState.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "tilemap/TileMap.h"

void Scene::frameUpdate(int& editorState, Camera& camera, bool viewHoveredNow, float uiScale, sf::Time frameTime) {
    // Ctrl+D and Ctrl+Delete act on the level, not while a text field takes
    // the keys (Ctrl+Delete there deletes a word, not the item) or a dialog is open.
    const bool levelKeys = orn::levelKeysActive(editorState);
    duplicateOnKey(levelKeys);
    stepHistoryOnKey(levelKeys);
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
void Scene::stepHistoryOnKey(bool levelKeys) {
    InputState& input = InputState::get();
    if (!levelKeys || !input.controlDown())
        return;
    if (input.pressed(sf::Keyboard::Z) && !input.shiftDown())
        undo();
    else if (input.pressed(sf::Keyboard::Y) || (input.pressed(sf::Keyboard::Z) && input.shiftDown()))
        redo();
}

// Ctrl+D: the copy is not selected; the panel keeps showing the source.
void Scene::duplicateOnKey(bool levelKeys) {
    InputState& input = InputState::get();
    if (!levelKeys || !input.controlDown() || !input.consumeRelease(sf::Keyboard::D))
        return;
    for (auto& [name, item] : items) {
        if (!item.selected)
            continue;
        const std::string source = name;
        if (edits.duplicateItem(source)) {
            Object& original = *items.find(source);
            selectedKind = original.kind;
            selectedName = source;
            loadPanelFrom(original, source);
        }
        break;
    }
}

// The Properties panel; when it switched tile edit mode, the camera moves to
// the middle of the map (drawn untransformed at the origin) or back to where
// it was.
void Scene::showPropertiesPanel(int& editorState, float uiScale, Camera& camera) {
    const bool editModeBefore = properties.editMode;
    properties.show(editorState, selectedKind, uiScale);
    if (properties.editMode == editModeBefore)
        return;
    TileMap* map = selectedTileMap();
    if (properties.editMode && map) {
        savedViewCenter = camera.center();
        camera.centreOn(sf::Vector2f(static_cast<float>(map->width) * static_cast<float>(map->tileWidth) / 2.f,
                                     static_cast<float>(map->height) * static_cast<float>(map->tileHeight) / 2.f));
    } else if (!properties.editMode) {
        camera.centreOn(savedViewCenter);
    }
}

// Ctrl+Delete; Delete alone is consumed and does nothing. The gizmo keeps its
// tool for the next selection.
void Scene::deleteOnKey(bool levelKeys) {
    InputState& input = InputState::get();
    if (levelKeys && selectedKind != KindNone && input.consumeRelease(sf::Keyboard::Delete) && input.controlDown())
        deleteSelection();
}

// Painting in tile edit mode: one undo step per stroke. A stroke ends when
// the mouse rests over the Main view with the button up.
void Scene::paintTiles(const Camera& camera, bool viewHoveredNow) {
    TileMap* map = selectedTileMap();
    if (!map)
        return;
    map->editView = properties.editMode;
    if (!properties.editMode)
        return;
    InputState& input = InputState::get();
    const bool leftDown = input.buttonDown(sf::Mouse::Left);
    if (viewHoveredNow && leftDown) {
        const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
        const TilePaintResult result = edits.paintTile(selectedName, camera.windowToWorld(mouse),
                                                       static_cast<std::uint16_t>(properties.selectedTile));
        if (result.touched)
            strokeActive = true;
    } else if (viewHoveredNow && !leftDown && strokeActive) {
        strokeActive = false;
        edits.endStroke(selectedName);
    }
}

// Moving the selected item with Control and the left button, and picking
// with a click in the Main view.
void Scene::dragAndPick(const Camera& camera, bool viewHoveredNow) {
    InputState& input = InputState::get();
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    const bool leftDown = input.buttonDown(sf::Mouse::Left);
    const bool leftReleased = input.buttonReleased(sf::Mouse::Left);
    if (!leftDown)
        viewHovered = viewHoveredNow;
    if (leftDown) {
        // In tile edit mode the map is shown untransformed and the left button
        // paints: Control + left button must not start moving the item. A drag
        // starts only from a press over the Main view (`viewHovered` holds
        // where the press began): Control + click on a field of another panel
        // must not move an item that reaches beyond the view's edge.
        if (viewHovered && selectedKind != KindNone && input.controlDown() && !properties.editMode) {
            const Object& item = selectedItem();
            if (item.hasDrawable() && item.contains(camera.windowToWorld(mouse)))
                draggingItem = true;
        }
        if (draggingItem && !isAssetKind(selectedKind) && selectedItem().transformable()) {
            edits.moveItem(selectedName, (mouse - lastMouse) * camera.zoom);
            refreshProperties();
        }
        pressInView = viewHovered;
    }
    lastMouse = mouse;
    if (pressInView && viewHoveredNow && camera.imageContains(mouse) && leftReleased) {
        input.consumeLeftRelease();
        const bool gizmoIdle = !gizmo || gizmo->idleForPicking();
        if (gizmoIdle && !properties.editMode) {
            if (draggingItem) {
                draggingItem = false; // the release ends the drag and selects nothing
            } else {
                std::string hitName;
                if (Object* hit = pickItem(camera.windowToWorld(mouse), &hitName)) {
                    if (gizmo)
                        gizmo->mode = TransformType::NoTool;
                    hit->selected = !hit->selected;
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
    if (leftReleased)
        draggingItem = false;
}

// The "Scene assets" window: the tree of items and assets. Texture rows are
// drag sources for the Properties panel's texture slot ("addtexture").
void Scene::drawAssetsTree() {
    orn::placePanelOnFirstUse("Scene assets");
    ImGui::Begin("Scene assets");
    const struct {
        const char* label;
        int kind;
        bool asset;
    } nodes[] = {{"Tilemaps", KindTileMap, false},
                 {"Sprite-objects", KindSprite, false},
                 {"Particle-systems", KindParticleSystem, false},
                 {"Textures", KindTexture, true},
                 {"Fragment Shaders", KindFragmentShader, true},
                 {"Vertex Shaders", KindVertexShader, true}};
    std::string clickedItem, clickedAsset;
    int clickedKind = 0;
    for (const auto& node : nodes) {
        if (!ImGui::TreeNode(node.label))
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
                if (ImGui::Selectable(name.c_str(), asset.selected))
                    clickedAsset = name;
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
    ImGui::End();
    // Selection changes happen after the tree is drawn, so no entry changes
    // while the registries are being walked.
    if (!clickedItem.empty()) {
        if (Object* item = items.find(clickedItem)) {
            item->selected = !item->selected;
            select(clickedItem, clickedKind);
        }
    } else if (!clickedAsset.empty()) {
        selectAsset(clickedAsset);
    }
}
