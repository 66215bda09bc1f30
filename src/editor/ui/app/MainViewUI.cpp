// The "Main view" window: toolbar, camera (zoom and pan), the selection keys,
// the gizmo, the level rendered into an off-screen texture with the grid and
// the gizmo, and the drop target for files dragged from the Files panel.
//
// drawMainView reads top to bottom: each part is one function below. The
// camera's arithmetic is Camera's; the gizmo's results become the level's
// edits (move, rotate, scale).
#include <SFML/Graphics/RectangleShape.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <imgui.h>

#include "ImGuiSFML.h"
#include "app/Editor.h"
#include "app/Tooltip.h"
#include "app/Tooltips.h"
#include "app/UiProbe.h"
#include "appearance/DefaultLayoutUI.h"
#include "properties/PanelLayoutUI.h"
#include "scene/InputState.h"

void Editor::drawMainView(sf::RenderTexture& target) {
    orn::placePanelOnFirstUse("Main view");
    ImGui::Begin("Main view", nullptr, ImGuiWindowFlags_NoScrollbar);
    const bool windowHovered = ImGui::IsWindowHovered();
    // The view's keys act only on the level: not while a text field (or a
    // dialog) takes them.
    const bool levelKeys = orn::levelKeysActive(state);

    drawMainViewToolbar(windowHovered && levelKeys);
    const sf::Vector2f imageSize = placeMainViewImage(target);
    moveCamera(windowHovered, levelKeys);
    grid.update(camera.view, gridSize.x, gridSize.y);
    const InputState& input = InputState::get();
    const sf::Vector2f cursorWorld =
        camera.windowToWorld(sf::Vector2f(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY)));
    selectionKeys(levelKeys);
    nudgeKeys(levelKeys);
    vertexKeys(levelKeys);
    // A dragged marker vertex or point handle takes the mouse from the gizmo.
    const bool handleTaken = useMarkerHandles(windowHovered, cursorWorld);
    const bool gizmoShown = useGizmo(windowHovered && !handleTaken, levelKeys, cursorWorld);
    renderLevel(target, gizmoShown);
    ImGui::Image(target, imageSize, sf::Color::White, sf::Color::Transparent);
    gizmoHandleTooltip(gizmoShown && mainViewHovered);
    acceptFileDrop(cursorWorld);
    ImGui::End();
}

// "Grid", "Grid size", "Animate shaders", "Update particles", with F, G and H
// over the view. At a large UI scale the row wraps rather than running out of
// the window.
void Editor::drawMainViewToolbar(bool keysOverView) {
    InputState& input = InputState::get();
    const float uiScale = settings.uiScale;
    ImGui::Checkbox("Grid", &grid.enabled);
    orn::labelTooltip("Grid");
    if (keysOverView && input.consumeRelease(sf::Keyboard::F))
        grid.enabled = !grid.enabled;
    // "Snap": moves, drops, pastes and band edges land on the grid (N toggles it).
    orn::sameLineIfFits(orn::checkboxWidth("Snap"));
    ImGui::Checkbox("Snap", &scene.snapping.enabled);
    uiprobe::note("Snap");
    orn::labelTooltip("Snap");
    if (keysOverView && !input.controlDown() && input.consumeRelease(sf::Keyboard::N))
        scene.snapping.enabled = !scene.snapping.enabled;
    const float gridSizeWidth = 75.f * uiScale;
    orn::sameLineIfFits(gridSizeWidth + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize("Grid size").x);
    if (!gridSizeEditTaken) {
        gridSizeEdit = gridSize;
        gridSizeEditTaken = true;
    }
    ImGui::PushItemWidth(gridSizeWidth);
    int edit[2] = {gridSizeEdit.x, gridSizeEdit.y};
    ImGui::InputInt2("Grid size", edit, ImGuiInputTextFlags_CharsDecimal);
    uiprobe::note("Grid size");
    orn::labelTooltip("Grid size");
    ImGui::PopItemWidth();
    gridSizeEdit = sf::Vector2i(std::max(1, edit[0]), std::max(1, edit[1]));
    if (gridSizeEdit != gridSize)
        grid.forceRebuild = true;
    gridSize = gridSizeEdit;
    scene.snapping.step = sf::Vector2f(static_cast<float>(gridSize.x), static_cast<float>(gridSize.y));
    orn::sameLineIfFits(orn::checkboxWidth("Animate shaders"));
    ImGui::Checkbox("Animate shaders", &scene.animateShaders);
    orn::labelTooltip("Animate shaders");
    if (keysOverView && input.consumeRelease(sf::Keyboard::G))
        scene.animateShaders = !scene.animateShaders;
    orn::sameLineIfFits(orn::checkboxWidth("Update particles"));
    ImGui::Checkbox("Update particles", &scene.updateParticles);
    orn::labelTooltip("Update particles");
    if (keysOverView && input.consumeRelease(sf::Keyboard::H))
        scene.updateParticles = !scene.updateParticles;
    drawGizmoToolButtons();
}

// "Move", "Rotate", "Scale": the gizmo's tools as the keys E, R and T choose
// them; the active one is drawn pressed, and a click on it puts it away.
void Editor::drawGizmoToolButtons() {
    struct Tool {
        const char* label;
        const char* tooltip;
        TransformType::Mode mode;
    };
    static constexpr Tool Tools[] = {{"Move", "Gizmo move", TransformType::Move},
                                     {"Rotate", "Gizmo rotate", TransformType::Rotate},
                                     {"Scale", "Gizmo scale", TransformType::Scale}};
    const ImGuiStyle& style = ImGui::GetStyle();
    for (const Tool& tool : Tools) {
        orn::sameLineIfFits(ImGui::CalcTextSize(tool.label).x + style.FramePadding.x * 2.f);
        const bool active = gizmo.mode == tool.mode;
        if (active)
            ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonActive]);
        const bool pressed = ImGui::Button(tool.label);
        if (active)
            ImGui::PopStyleColor();
        uiprobe::note(tool.label);
        orn::tooltip(orn::tooltipFor(tool.tooltip));
        if (pressed)
            gizmo.setMode(active ? TransformType::NoTool : tool.mode);
    }
}

// What the gizmo's handle under the resting mouse does.
void Editor::gizmoHandleTooltip(bool gizmoHovered) {
    const int handle = gizmoHovered && !gizmo.dragging() ? gizmo.hoveredHandle : -1;
    if (handle != restingHandle) {
        restingHandle = handle;
        handleRest = sf::Time::Zero;
        return;
    }
    if (handle < 0)
        return;
    handleRest += frameTime;
    if (handleRest < sf::seconds(orn::TooltipRestSeconds))
        return;
    const char* tool = gizmo.mode == TransformType::Move     ? "move"
                       : gizmo.mode == TransformType::Rotate ? "rotate"
                                                             : "scale";
    const std::string key = std::string("Gizmo ") + tool + " handle " + std::to_string(handle);
    if (const char* text = orn::tooltipFor(key)) {
        ImGui::SetTooltip("%s", text);
        uiprobe::noteTooltip(text);
    }
}

// The rest of the window shows the level; the render texture is re-created
// only when that area's size changes. Returns the image's size.
sf::Vector2f Editor::placeMainViewImage(sf::RenderTexture& target) {
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const float width = std::max(1.f, available.x);
    const float height = std::max(1.f, available.y);
    const ImVec2 contentTop = ImGui::GetCursorScreenPos();
    if (camera.placeImage(sf::FloatRect(contentTop.x, contentTop.y, width, height))) {
        sf::ContextSettings context;
        context.antialiasingLevel = 4;
        target.create(static_cast<unsigned>(width), static_cast<unsigned>(height), context);
    }
    return sf::Vector2f(width, height);
}

// Over the image: the wheel zooms, the right button drags the level, and
// A/W/S/D or the arrow keys (without Control or Shift) pan one step per press.
void Editor::moveCamera(bool windowHovered, bool levelKeys) {
    const InputState& input = InputState::get();
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    mainViewHovered = windowHovered && camera.imageContains(mouse);
    if (!mainViewHovered)
        return;
    camera.wheelZoom(input.wheelDelta);
    camera.dragPan(mouse, input.buttonDown(sf::Mouse::Right));
    if (!levelKeys || input.controlDown() || input.shiftDown() || input.altDown())
        return; // Alt + arrows nudge the selection
    if (input.pressed(sf::Keyboard::A) || input.pressed(sf::Keyboard::Left))
        camera.keyPan(-1, 0);
    if (input.pressed(sf::Keyboard::W) || input.pressed(sf::Keyboard::Up))
        camera.keyPan(0, -1);
    if (input.pressed(sf::Keyboard::D) || input.pressed(sf::Keyboard::Right))
        camera.keyPan(1, 0);
    if (input.pressed(sf::Keyboard::S) || input.pressed(sf::Keyboard::Down))
        camera.keyPan(0, 1);
}

// Alt + arrow keys nudge the selected items by one unit (one grid step with
// snapping on), Alt + Shift + arrows by ten; each press is one step. Key
// repeat repeats the nudge. Not while a text field has the keys, and not in
// tile edit mode (the map is shown untransformed there).
void Editor::nudgeKeys(bool levelKeys) {
    InputState& input = InputState::get();
    if (!levelKeys || !input.altDown() || input.controlDown() || scene.properties.editMode ||
        scene.selectedKind == KindNone || isAssetKind(scene.selectedKind))
        return;
    sf::Vector2f direction;
    if (input.pressed(sf::Keyboard::Left))
        direction.x -= 1.f;
    if (input.pressed(sf::Keyboard::Right))
        direction.x += 1.f;
    if (input.pressed(sf::Keyboard::Up))
        direction.y -= 1.f;
    if (input.pressed(sf::Keyboard::Down))
        direction.y += 1.f;
    if (direction == sf::Vector2f(0.f, 0.f))
        return;
    const float times = input.shiftDown() ? 10.f : 1.f;
    std::vector<std::string> names = scene.gestureItemNames();
    if (names.empty())
        return;                 // locked items are not nudged
    scene.edits.history.seal(); // each press is a step of its own
    scene.edits.moveItems(names, scene.snapping.nudge(scene.moveReference(names), direction, times));
    scene.edits.history.seal();
    scene.refreshProperties();
}

// Q: with nothing selected, restore the last selection; otherwise switch the
// gizmo off, or clear the selection when no tool is active. Not while the
// key is typed into a field.
void Editor::selectionKeys(bool levelKeys) {
    InputState& input = InputState::get();
    if (!levelKeys)
        return;
    if (scene.selectedKind == KindNone) {
        if (!scene.selectedName.empty() && input.consumeRelease(sf::Keyboard::Q)) {
            if (Object* item = scene.findItem(scene.selectedName)) {
                item->selected = !item->selected;
                scene.select(scene.selectedName, item->kind);
            }
        }
    } else if (input.consumeRelease(sf::Keyboard::Q)) {
        if (gizmo.mode != TransformType::NoTool) {
            gizmo.mode = TransformType::NoTool;
        } else {
            scene.clearSelection();
            gizmo.mode = TransformType::NoTool;
        }
    }
}

// The gizmo follows the selection; what it was dragged by this frame moves,
// rotates or scales the selected items. With several selected it sits at the
// centre of their bounds, which stays where it was while a rotation or scale
// is dragged (the bounds of turning items change). In tile edit mode the left
// button paints: the gizmo is neither shown nor used then (a stroke starting
// on a handle would move the map instead of painting). Returns whether the
// gizmo is shown.
bool Editor::useGizmo(bool windowHovered, bool levelKeys, sf::Vector2f cursorWorld) {
    const bool editingTiles = scene.selectedKind == KindTileMap && scene.properties.editMode;
    if (scene.selectedKind == KindNone || editingTiles)
        return false;
    const bool assetSelected = isAssetKind(scene.selectedKind);
    const sf::Transformable* transformable = assetSelected ? nullptr : scene.selectedItem().transformable();
    std::vector<std::string> names;
    // Without a tool the gizmo neither shows nor moves anything: no walk of
    // the selection for it (a Control drag of thousands runs meanwhile).
    const bool toolIdle = gizmo.mode == TransformType::NoTool && !gizmo.dragging();
    if (!assetSelected && !toolIdle) {
        if (gizmo.dragging() && !gizmoNames.empty())
            names = std::move(gizmoNames); // the drag's, given back below
        else
            names = scene.gestureItemNames(); // a locked item stays where it is
    }
    sf::Vector2f anchor = transformable ? transformable->getPosition() : sf::Vector2f(0.f, 0.f);
    if (names.size() > 1) {
        // Measured before a drag; a move drag carries it along with the items.
        if (!gizmo.dragging()) {
            const sf::FloatRect bounds = scene.selectionBounds();
            selectionPivot = sf::Vector2f(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f);
        }
        anchor = selectionPivot;
    }
    gizmo.update(windowHovered, anchor, cursorWorld, camera.zoom, levelKeys);
    if (!gizmo.dragging())
        gizmoSnap.reset();
    // A tool chosen by its key in this update shows from the next frame on.
    if (transformable && !toolIdle) {
        if (names.empty() && !scene.selectedItem().locked && scene.selectedItemCount() == 0)
            names.push_back(scene.selectedName);
        // Each result is applied and shown in the Properties panel in turn.
        // Moves are measured on one item's position or several items' bounds
        // corner; rotation and scale steps (Shift) on the item the panel
        // shows. The others keep their offsets.
        const bool fineSteps = InputState::get().shiftDown();
        if (gizmo.moveDelta != sf::Vector2f(0.f, 0.f)) {
            const sf::Vector2f delta = gizmoSnap.moveFrom(
                gizmo.moveDelta, [&] { return scene.moveReference(names); }, scene.snapping.moveStep(camera.zoom));
            if (delta != sf::Vector2f(0.f, 0.f) && scene.edits.moveItems(names, delta).changed)
                selectionPivot += delta;
            scene.refreshMovedProperties();
        }
        if (gizmo.rotationDelta != 0.f) {
            const float turn =
                fineSteps ? gizmoSnap.rotate(gizmo.rotationDelta, transformable->getRotation(), Snapping::RotationStep)
                          : gizmo.rotationDelta;
            if (turn != 0.f)
                scene.edits.rotateItems(names, turn, anchor);
            scene.refreshProperties();
        }
        if (gizmo.scaleFactor != sf::Vector2f(1.f, 1.f)) {
            const sf::Vector2f factors =
                fineSteps ? gizmoSnap.scale(gizmo.scaleFactor, transformable->getScale(), Snapping::ScaleStep)
                          : gizmo.scaleFactor;
            if (factors != sf::Vector2f(1.f, 1.f))
                scene.edits.scaleItems(names, factors, anchor);
            scene.refreshProperties();
        }
    }
    gizmo.resetResults(); // with an asset selected the results are dropped unapplied
    if (gizmo.dragging())
        gizmoNames = std::move(names);
    else
        gizmoNames.clear();
    return true;
}

// The level, the grid and the gizmo into the render texture.
void Editor::renderLevel(sf::RenderTexture& target, bool gizmoShown) {
    target.clear(sf::Color(16, 16, 16, 255));
    target.setView(camera.view);
    target.draw(scene);
    target.draw(grid);
    drawMarkers(target);
    drawTilePreview(target);
    if (scene.bandActive) {
        // The rubber band: a thin frame one pixel wide at any zoom, lightly filled.
        sf::RectangleShape band;
        band.setPosition(std::min(scene.bandStart.x, scene.bandEnd.x), std::min(scene.bandStart.y, scene.bandEnd.y));
        band.setSize(
            sf::Vector2f(std::abs(scene.bandEnd.x - scene.bandStart.x), std::abs(scene.bandEnd.y - scene.bandStart.y)));
        band.setFillColor(sf::Color(255, 255, 0, 36));
        band.setOutlineColor(sf::Color(255, 255, 0, 220));
        band.setOutlineThickness(-camera.zoom);
        target.draw(band);
    }
    if (gizmoShown)
        target.draw(gizmo);
    target.display();
    target.setSmooth(true);
}

// A file dragged from the Files panel onto the image: with Control held it
// becomes a texture asset at once, otherwise "New object" opens for it and
// the new item will be placed where it was dropped.
void Editor::acceptFileDrop(sf::Vector2f cursorWorld) {
    const InputState& input = InputState::get();
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    if (!camera.imageContains(mouse) || !ImGui::BeginDragDropTarget())
        return;
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("createobj")) {
        const char* data = static_cast<const char*>(payload->Data);
        const std::string name(data, strnlen(data, static_cast<std::size_t>(payload->DataSize)));
        files.selectedFile = name;
        if (input.controlDown())
            scene.edits.addAsset(files.relativeFolder + "/" + name, KindTexture);
        else if (files.selectedKind == FileKind::TmxFile)
            state = StateImportTmx;
        else
            state = StateNewObject;
        // On the grid when snapping is on, and on a whole level unit in any
        // case: an item placed between pixels (a tile map at x.5) shows seams
        // between its tiles.
        const sf::Vector2f placed = scene.snapping.place(cursorWorld);
        dropPosition = sf::Vector2f(std::round(placed.x), std::round(placed.y));
    }
    ImGui::EndDragDropTarget();
}
