// The scene's per-frame update and the "Scene assets" window.
//
// The steps run in a fixed order; each sees what the steps before it did in
// the same frame:
//   1 Ctrl+D duplicate          9 apply uniforms
//   2 Properties panel          10 shift request
//   3 edit-mode camera          11 apply the panel's values (itemChanged)
//   4 Ctrl+Delete               12 tile painting
//   5 shader-file check         13 mouse drag and pick
//   6 shader reloaded           14 "Scene assets" window
//   7 rename                    15 particle update
//   8 fill, replace
#include <SFML/Graphics/RenderWindow.hpp>
#include <chrono>
#include <filesystem>
#include <imgui.h>

#include "app/UiProbe.h"
#include "appearance/DefaultLayoutUI.h"
#include "files/FileTime.h"
#include "particles/ParticleSystem.h"
#include "properties/PanelLayoutUI.h"
#include "scene/InputState.h"
#include "scene/Picking.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "shaders/ErrorCapture.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"

namespace {

sf::Vector2f cursorWorld(const InputState& input, const sf::FloatRect& rect, const sf::View& view) {
    const sf::Vector2f size = view.getSize();
    const sf::Vector2f centre = view.getCenter();
    if (rect.width <= 0.f || rect.height <= 0.f)
        return centre;
    return sf::Vector2f((static_cast<float>(input.mouseX) - rect.left) / rect.width * size.x + (centre.x - size.x * 0.5f),
                        (static_cast<float>(input.mouseY) - rect.top) / rect.height * size.y +
                            (centre.y - size.y * 0.5f));
}

bool inside(const sf::FloatRect& rect, float x, float y) {
    return x >= rect.left && x < rect.left + rect.width && y >= rect.top && y < rect.top + rect.height;
}

// Last-write time of a file in calendar seconds; false when it cannot be read.
bool lastWriteSeconds(const std::string& path, long long& seconds) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec)
        return false;
    seconds = std::chrono::time_point_cast<std::chrono::seconds>(orn::calendarTime(written)).time_since_epoch().count();
    return true;
}

} // namespace

void Scene::frameUpdate(int& editorState, const sf::FloatRect& viewRect, sf::View& view, sf::RenderWindow& window,
                        bool viewHoveredNow, float uiScale, sf::Time frameTime, float zoom) {
    InputState& input = InputState::get();
    const bool control = input.controlDown();
    // Ctrl+D and Ctrl+Delete act on the level, not while a text field takes
    // the keys (Ctrl+Delete there deletes a word, not the item) or a dialog is open.
    const bool keysActive = orn::levelKeysActive(editorState);

    // 1. Duplicate (Ctrl+D): the copy is not selected; the panel keeps showing the source.
    if (keysActive && control && input.consumeRelease(sf::Keyboard::D)) {
        for (auto& [name, item] : items) {
            if (!item.selected)
                continue;
            const std::string source = name;
            if (duplicateItem(source)) {
                Object& original = *items.find(source);
                selectedKind = original.kind;
                selectedName = source;
                loadPanelFrom(original, source);
            }
            break;
        }
    }

    // 2. The Properties panel.
    const bool editModeBefore = properties.editMode;
    properties.show(editorState, selectedKind, uiScale);

    // 3. Edit-mode camera.
    if (properties.editMode != editModeBefore) {
        TileMap* map = selectedKind == KindTileMap ? selectedItem().tileMap.get() : nullptr;
        if (properties.editMode && map) {
            savedViewCenter = view.getCenter();
            view.setCenter(static_cast<float>(map->width) * static_cast<float>(map->tileWidth) / 2.f,
                           static_cast<float>(map->height) * static_cast<float>(map->tileHeight) / 2.f);
        } else if (!properties.editMode) {
            view.setCenter(savedViewCenter);
        }
    }

    // 4. Delete (Ctrl+Delete); Delete alone is consumed and does nothing. The
    // gizmo keeps its tool for the next selection.
    if (keysActive && selectedKind != KindNone && input.consumeRelease(sf::Keyboard::Delete) && control)
        deleteSelection();

    // 5. Shader files written in the last second are rebuilt.
    if (autoUpdateShaders && *autoUpdateShaders && reloadTimer.getElapsedTime() > sf::seconds(1.f)) {
        reloadTimer.restart();
        const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                  reloadTimer.source().calendarNow().time_since_epoch())
                                  .count();
        for (auto& [assetName, asset] : assets) {
            if (!isShaderKind(asset.kind))
                continue;
            long long written = 0;
            if (!lastWriteSeconds(asset.path, written) || now - written > 1)
                continue; // unreadable or not just changed: skipped this pass
            const bool wasEmpty = shaderErrorText.empty();
            bool compiled = false;
            {
                ErrorCapture capture(shaderErrorText);
                compiled = testCompile(asset.path, asset.kind);
                if (compiled) {
                    discoverUniforms(asset);
                    readSource(asset.path, asset.source); // the "Source code" section shows the new text
                }
            }
            if (wasEmpty && quietAutoUpdate && *quietAutoUpdate && !shaderErrorText.empty())
                shaderErrorText.clear();
            if (!compiled)
                continue;
            for (auto& [itemName, item] : items) {
                const bool fragmentUse = asset.kind == KindFragmentShader && item.fragmentShader == &asset;
                const bool vertexUse = asset.kind == KindVertexShader && item.vertexShader == &asset;
                if (!fragmentUse && !vertexUse)
                    continue;
                resizeValues(fragmentUse ? item.fragmentValues : item.vertexValues, asset.uniformBytes);
                buildItemShader(item);
            }
            properties.applyUniforms = true;
        }
    }

    // 6. A shader reloaded from its tab: resize and rebuild every item that uses it.
    if (properties.fragmentReloaded || properties.vertexReloaded) {
        for (Asset* asset : {properties.fragmentShader, properties.vertexShader}) {
            if (!asset)
                continue;
            for (auto& [itemName, item] : items) {
                const bool fragmentUse = asset->kind == KindFragmentShader && item.fragmentShader == asset;
                const bool vertexUse = asset->kind == KindVertexShader && item.vertexShader == asset;
                if (!fragmentUse && !vertexUse)
                    continue;
                resizeValues(fragmentUse ? item.fragmentValues : item.vertexValues, asset->uniformBytes);
                loadItemShader(shaderErrorText, item);
            }
        }
        properties.fragmentReloaded = false;
        properties.vertexReloaded = false;
        properties.applyUniforms = true;
    }

    // 7. Rename.
    if (properties.nameChanged) {
        selectedName = properties.itemName;
        refreshProperties();
        properties.nameChanged = false;
    }

    TileMap* selectedMap = selectedKind == KindTileMap ? selectedItem().tileMap.get() : nullptr;

    // 8. Fill, then replace.
    if (properties.clearRequested) {
        if (selectedMap) {
            fillTiles(*selectedMap, static_cast<std::uint16_t>(properties.selectedTile));
            properties.tileHistory.pushSnapshot(*selectedMap);
        }
        properties.clearRequested = false;
    }
    if (properties.replaceState == 2) {
        if (selectedMap) {
            replaceTiles(*selectedMap, static_cast<std::uint16_t>(properties.replaceFrom),
                         static_cast<std::uint16_t>(properties.selectedTile));
            properties.tileHistory.pushSnapshot(*selectedMap);
        }
        properties.replaceState = 0;
    }

    // 9. Send the selected item's uniform values.
    if (properties.applyUniforms) {
        properties.applyUniforms = false;
        if (!isAssetKind(selectedKind))
            if (Object* item = items.find(selectedName))
                applyItemUniforms(*item);
    }

    // 10. Shift.
    if (properties.moveRequest != 0) {
        if (selectedMap && shiftTiles(*selectedMap, static_cast<TileShift>(properties.moveRequest)))
            properties.tileHistory.pushSnapshot(*selectedMap);
        properties.moveRequest = 0;
    }

    // 11. The panel's values back into the item.
    if (properties.itemChanged) {
        if (!isAssetKind(selectedKind) && selectedKind != KindNone) {
            if (Object* item = items.find(selectedName))
                properties.applyTo(*item);
        }
        properties.itemChanged = false;
        selectedMap = selectedKind == KindTileMap ? selectedItem().tileMap.get() : nullptr;
    }

    // 12. Painting: one undo snapshot per stroke.
    if (selectedMap) {
        selectedMap->editView = false;
        if (properties.editMode) {
            selectedMap->editView = true;
            if (viewHoveredNow && input.buttonDown(sf::Mouse::Left)) {
                const TilePaintResult result = paintTile(*selectedMap, cursorWorld(input, viewRect, view),
                                                         static_cast<std::uint16_t>(properties.selectedTile));
                if (result.touched)
                    strokeActive = true;
            } else if (viewHoveredNow && !input.buttonDown(sf::Mouse::Left) && strokeActive) {
                strokeActive = false;
                properties.tileHistory.pushSnapshot(*selectedMap);
            }
        }
    }

    // 13. Dragging the selected item with Control, and picking.
    const float mx = static_cast<float>(input.mouseX);
    const float my = static_cast<float>(input.mouseY);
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
        if (viewHovered && selectedKind != KindNone && control && !properties.editMode) {
            Object& item = selectedItem();
            if (item.hasDrawable() &&
                picking::rectangleContains(item.drawableTransform(), item.outline.getSize(),
                                           cursorWorld(input, viewRect, view)))
                draggingItem = true;
        }
        if (draggingItem) {
            Object& item = selectedItem();
            if (sf::Transformable* t = item.transformable()) {
                t->move((mx - lastMouse.x) * zoom, (my - lastMouse.y) * zoom);
                refreshProperties();
            }
        }
        pressInView = viewHovered;
    }
    lastMouse = sf::Vector2f(mx, my);
    if (pressInView && viewHoveredNow && inside(viewRect, mx, my) && input.buttonReleased(sf::Mouse::Left)) {
        input.consumeLeftRelease();
        const bool gizmoIdle = !gizmo || gizmo->activeHandle <= -2;
        if (gizmoIdle && !properties.editMode) {
            if (draggingItem) {
                draggingItem = false;
            } else {
                std::string hitName;
                if (Object* hit = pickItem(cursorWorld(input, viewRect, view), &hitName)) {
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

    // 14. The "Scene assets" window.
    orn::placePanelOnFirstUse("Scene assets");
    ImGui::Begin("Scene assets");
    assetsPanelPos = sf::Vector2f(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y);
    assetsPanelSize = sf::Vector2f(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y);
    const struct {
        const char* label;
        int kind;
        bool asset;
    } nodes[] = {{"Tilemaps", KindTileMap, false},          {"Sprite-objects", KindSprite, false},
                 {"Particle-systems", KindParticleSystem, false}, {"Textures", KindTexture, true},
                 {"Fragment Shaders", KindFragmentShader, true}, {"Vertex Shaders", KindVertexShader, true}};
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

    // 15. Particles of systems without their own thread.
    for (auto& [name, item] : items) {
        if (!item.particleSystem)
            continue;
        item.particleSystem->updateEnabled = updateParticles;
        if (updateParticles && item.visible && !item.particleSystem->useThread)
            item.particleSystem->update(frameTime);
    }
    (void)window;
}
