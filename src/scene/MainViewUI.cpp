// The "Main view" window: toolbar, camera (zoom and pan), the level rendered
// into an off-screen texture with the grid and the gizmo, and the drop target
// for files dragged from the Files panel.
#include <algorithm>
#include <cstring>
#include <imgui.h>

#include "app/Editor.h"
#include "appearance/DefaultLayoutUI.h"
#include "imgui-sfml/ImGuiSFML.h"
#include "properties/PanelLayoutUI.h"
#include "scene/InputState.h"

void Editor::drawMainView(sf::RenderTexture& target) {
    InputState& input = InputState::get();
    orn::placePanelOnFirstUse("Main view");
    ImGui::Begin("Main view", nullptr, ImGuiWindowFlags_NoScrollbar);
    mainViewPos = sf::Vector2f(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y);
    mainViewSize = sf::Vector2f(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y);
    const bool windowHovered = ImGui::IsWindowHovered();
    // The view's keys act only on the level: not while a text field (or a
    // dialog) takes them.
    const bool keysActive = orn::levelKeysActive(state);
    const bool keysOverView = windowHovered && keysActive;
    const float uiScale = settings.uiScale;

    // Toolbar; at a large UI scale the row wraps rather than running out of the window.
    ImGui::Checkbox("Grid", &grid.enabled);
    if (keysOverView && input.consumeRelease(sf::Keyboard::F))
        grid.enabled = !grid.enabled;
    const float gridSizeWidth = 75.f * uiScale;
    orn::sameLineIfFits(gridSizeWidth + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize("Grid size").x);
    if (!gridSizeEditTaken) {
        gridSizeEdit = gridSize;
        gridSizeEditTaken = true;
    }
    ImGui::PushItemWidth(gridSizeWidth);
    int edit[2] = {gridSizeEdit.x, gridSizeEdit.y};
    ImGui::InputInt2("Grid size", edit, ImGuiInputTextFlags_CharsDecimal);
    ImGui::PopItemWidth();
    gridSizeEdit = sf::Vector2i(std::max(1, edit[0]), std::max(1, edit[1]));
    if (gridSizeEdit != gridSize)
        grid.forceRebuild = true;
    gridSize = gridSizeEdit;
    orn::sameLineIfFits(orn::checkboxWidth("Animate shaders"));
    ImGui::Checkbox("Animate shaders", &scene.animateShaders);
    if (keysOverView && input.consumeRelease(sf::Keyboard::G))
        scene.animateShaders = !scene.animateShaders;
    orn::sameLineIfFits(orn::checkboxWidth("Update particles"));
    ImGui::Checkbox("Update particles", &scene.updateParticles);
    if (keysOverView && input.consumeRelease(sf::Keyboard::H))
        scene.updateParticles = !scene.updateParticles;

    // Image area: the render texture is re-created only when its size changes.
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const float width = std::max(1.f, available.x);
    const float height = std::max(1.f, available.y);
    const ImVec2 contentTop = ImGui::GetCursorScreenPos();
    if (camera.placeImage(sf::FloatRect(contentTop.x, contentTop.y, width, height))) {
        sf::ContextSettings context;
        context.antialiasingLevel = 4;
        target.create(static_cast<unsigned>(width), static_cast<unsigned>(height), context);
    }

    // Hover, zoom and pan.
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    const bool insideImage = camera.imageContains(mouse);
    if (windowHovered && insideImage) {
        mainViewHovered = true;
        camera.wheelZoom(input.wheelDelta);
        camera.dragPan(mouse, input.buttonDown(sf::Mouse::Right));
        if (keysActive && !input.controlDown() && !input.shiftDown()) {
            if (input.pressed(sf::Keyboard::A) || input.pressed(sf::Keyboard::Left))
                camera.keyPan(-1, 0);
            if (input.pressed(sf::Keyboard::W) || input.pressed(sf::Keyboard::Up))
                camera.keyPan(0, -1);
            if (input.pressed(sf::Keyboard::D) || input.pressed(sf::Keyboard::Right))
                camera.keyPan(1, 0);
            if (input.pressed(sf::Keyboard::S) || input.pressed(sf::Keyboard::Down))
                camera.keyPan(0, 1);
        }
    } else {
        mainViewHovered = false;
    }

    grid.update(camera.view, gridSize.x, gridSize.y);
    const sf::Vector2f cursorWorld = camera.windowToWorld(mouse);

    // Q: with nothing selected, restore the last selection; otherwise switch the
    // gizmo off, or clear the selection when no tool is active.
    if (!keysActive) {
        // Q is typed into the field, not acted on.
    } else if (scene.selectedKind == KindNone) {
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

    // Gizmo: update with the selection's anchor, then apply its results. In
    // tile edit mode the map is shown at the origin, untransformed, and the
    // left button paints: the gizmo is neither shown nor used then (its
    // handles would sit where the map is not drawn and move it unseen).
    const bool editingTiles = scene.selectedKind == KindTileMap && scene.properties.editMode;
    const bool gizmoShown = scene.selectedKind != KindNone && !editingTiles;
    if (gizmoShown) {
        const bool assetSelected = isAssetKind(scene.selectedKind);
        Object& item = scene.selectedItem();
        sf::Transformable* transformable = assetSelected ? nullptr : item.transformable();
        const sf::Vector2f anchor = transformable ? transformable->getPosition() : sf::Vector2f(0.f, 0.f);
        gizmo.update(windowHovered, anchor, cursorWorld, camera.zoom, keysActive);
        if (transformable) {
            if (gizmo.moveDelta != sf::Vector2f(0.f, 0.f)) {
                transformable->move(gizmo.moveDelta);
                scene.refreshProperties();
                gizmo.moveDelta = sf::Vector2f(0.f, 0.f);
            }
            if (gizmo.rotationDelta != 0.f) {
                transformable->rotate(gizmo.rotationDelta);
                scene.refreshProperties();
                gizmo.rotationDelta = 0.f;
            }
            if (gizmo.scaleFactor != sf::Vector2f(1.f, 1.f)) {
                transformable->scale(gizmo.scaleFactor);
                scene.refreshProperties();
                gizmo.scaleFactor = sf::Vector2f(1.f, 1.f);
            }
        }
        gizmo.resetResults();
    }

    // Draw the level, the grid and the gizmo.
    target.clear(sf::Color(16, 16, 16, 255));
    target.setView(camera.view);
    target.draw(scene);
    target.draw(grid);
    if (gizmoShown)
        target.draw(gizmo);
    target.display();
    target.setSmooth(true);

    ImGui::Image(target, sf::Vector2f(width, height), sf::Color::White, sf::Color::Transparent);

    // Files dropped from the Files panel.
    if (insideImage && ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("createobj")) {
            const char* data = static_cast<const char*>(payload->Data);
            const std::string name(data, strnlen(data, static_cast<std::size_t>(payload->DataSize)));
            files.selectedFile = name;
            if (input.controlDown())
                scene.createFromFile(name, files.relativeFolder + "/" + name, KindTexture);
            else
                state = StateNewObject;
            dropPosition = cursorWorld;
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::End();
}
