// Markers in the Main view: "Show markers" and "Place markers by clicking"
// (in the "Add item" menu), the handles
// of the selected entry (marker vertices, a rectangle's corner, point
// properties) dragged with the left button, a click placing a new marker,
// and the outlines with their names. Every change goes through the level's
// edits; a drag is one step (the history merges it until the button is up).
#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <algorithm>
#include <cmath>
#include <imgui.h>

#include "app/Editor.h"
#include "model/Naming.h"
#include "properties/PanelLayoutUI.h"
#include "scene/InputState.h"

namespace {

const char* const ShapeLabels[] = {"Point", "Rectangle", "Polygon", "Polyline"};
const sf::Color SelectedColor(255, 255, 0);

float distance(sf::Vector2f a, sf::Vector2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A handle of the selected entry, in level coordinates.
struct Handle {
    Editor::HandleDrag drag;
    sf::Vector2f at;
};

std::vector<Handle> handlesOf(const Scene& scene, const std::string& name) {
    std::vector<Handle> handles;
    const Object* item = scene.items.find(name);
    if (!item)
        return handles;
    if (item->marker && !item->hasDrawable()) {
        const orn::Marker& m = *item->marker;
        const sf::Transform& t = m.transform.getTransform();
        if (m.shape == orn::MarkerShape::Rectangle)
            handles.push_back({{Editor::HandleDrag::Kind::Size, name, 0, {}}, t.transformPoint(m.size)});
        if (m.shape == orn::MarkerShape::Polygon || m.shape == orn::MarkerShape::Polyline)
            for (std::size_t i = 0; i < m.points.size(); ++i)
                handles.push_back({{Editor::HandleDrag::Kind::Vertex, name, i, {}}, t.transformPoint(m.points[i])});
    }
    for (const orn::Property& p : orn::effectiveProperties(scene.types, item->type, item->properties))
        if (const auto* point = std::get_if<sf::Vector2f>(&p.value))
            handles.push_back({{Editor::HandleDrag::Kind::Point, name, 0, p.name}, *point});
    return handles;
}

sf::Vector2f itemAnchor(const Object& item) {
    const sf::Transformable* t = item.transformable();
    return t ? t->getPosition() : sf::Vector2f();
}

// The next free name "marker1", "marker2", ...
std::string newMarkerName(const Scene& scene) {
    if (!scene.items.contains("marker1"))
        return "marker1";
    return naming::freeName("marker1", [&](const std::string& n) { return scene.items.contains(n); });
}

} // namespace

void Editor::drawMarkerMenu() {
    // Below the item kinds of "Add item": whether markers show, and the shape
    // a click in the Main view places (the view's toolbar has no room left).
    ImGui::Separator();
    ImGui::MenuItem("Show markers", nullptr, &showMarkers);
    if (ImGui::BeginMenu("Place markers by clicking")) {
        if (ImGui::MenuItem("Nothing", nullptr, !placeMarkerShape))
            placeMarkerShape.reset();
        for (int i = 0; i < 4; ++i) {
            const auto shape = static_cast<orn::MarkerShape>(i);
            if (ImGui::MenuItem(ShapeLabels[i], nullptr, placeMarkerShape == shape))
                placeMarkerShape = shape;
        }
        ImGui::EndMenu();
    }
}

bool Editor::useMarkerHandles(bool windowHovered, sf::Vector2f cursorWorld) {
    InputState& input = InputState::get();
    const bool leftDown = input.buttonDown(sf::Mouse::Left);
    const bool pressedNow = leftDown && !markerLeftHeld;
    markerLeftHeld = leftDown;
    const sf::Vector2f mouse(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    const bool overImage = windowHovered && camera.imageContains(mouse);
    scene.markersShown = grid.enabled && showMarkers;

    if (placingRelease) {
        // The click that placed a marker ends with its release, which picks nothing.
        if (!leftDown) {
            input.consumeLeftRelease();
            placingRelease = false;
            scene.handleDragging = false;
        }
        return true;
    }
    if (handleDrag.kind != HandleDrag::Kind::None) {
        if (!leftDown) {
            // The release ends the drag and picks nothing.
            input.consumeLeftRelease();
            handleDrag = HandleDrag{};
            scene.handleDragging = false;
            return true;
        }
        Object* item = scene.items.find(handleDrag.item);
        if (!item) {
            handleDrag = HandleDrag{};
            scene.handleDragging = false;
            return false;
        }
        if (handleDrag.kind == HandleDrag::Kind::Point) {
            scene.edits.setProperty(PropertyOwner::item(handleDrag.item), handleDrag.property, cursorWorld);
        } else if (item->marker) {
            const sf::Vector2f local = item->marker->transform.getInverseTransform().transformPoint(cursorWorld);
            if (handleDrag.kind == HandleDrag::Kind::Size)
                scene.edits.setMarkerSize(handleDrag.item, local);
            else
                scene.edits.setMarkerPoint(handleDrag.item, handleDrag.vertex, local);
        }
        return true;
    }
    if (!pressedNow || !overImage || state != StateNone || scene.properties.editMode)
        return false;
    // A press on a handle of the one selected entry starts dragging it.
    if (scene.selectedItemCount() == 1 && !isAssetKind(scene.selectedKind)) {
        const float reach = 7.f * camera.zoom;
        for (const Handle& h : handlesOf(scene, scene.selectedName)) {
            const bool markerHandle = h.drag.kind != HandleDrag::Kind::Point;
            if ((markerHandle || scene.markersShown) && distance(h.at, cursorWorld) <= reach) {
                handleDrag = h.drag;
                scene.handleDragging = true;
                chosenVertex =
                    h.drag.kind == HandleDrag::Kind::Vertex ? ChosenVertex{h.drag.item, h.drag.vertex} : ChosenVertex{};
                return true;
            }
        }
        // On an edge of the selected polygon or polyline: a double-click
        // inserts a vertex there; the first click keeps the selection (its
        // release picks nothing).
        std::size_t edge = 0;
        sf::Vector2f on;
        if (edgeUnder(cursorWorld, edge, on)) {
            chosenVertex = ChosenVertex{};
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) &&
                scene.edits
                    .insertMarkerPoint(
                        scene.selectedName, edge + 1,
                        scene.items.at(scene.selectedName).marker->transform.getInverseTransform().transformPoint(on))
                    .refusal.empty())
                chosenVertex = ChosenVertex{scene.selectedName, edge + 1};
            scene.handleDragging = true; // until the release, which picks nothing
            placingRelease = true;
            return true;
        }
    }
    chosenVertex = ChosenVertex{}; // a press anywhere else
    // "Place": the press adds a marker there, selected.
    if (placeMarkerShape && !input.controlDown()) {
        const std::string name = newMarkerName(scene);
        if (scene.edits.addMarker(name, *placeMarkerShape, cursorWorld)) {
            scene.selectItems({name}, false);
            showMarkers = true;
            grid.enabled = true;
            scene.markersShown = true;
        }
        scene.handleDragging = true; // until the release, which picks nothing
        placingRelease = true;
        return true;
    }
    return false;
}

bool Editor::edgeUnder(sf::Vector2f cursorWorld, std::size_t& edge, sf::Vector2f& on) const {
    const Object* item = scene.items.find(scene.selectedName);
    if (!item || !item->marker || item->hasDrawable() || !scene.markersShown)
        return false;
    const orn::Marker& m = *item->marker;
    if (m.shape != orn::MarkerShape::Polygon && m.shape != orn::MarkerShape::Polyline)
        return false;
    const std::vector<sf::Vector2f> points = m.worldPoints();
    if (points.size() < 2)
        return false;
    const std::size_t edges = m.shape == orn::MarkerShape::Polygon ? points.size() : points.size() - 1;
    // The nearest edge within reach of the cursor, and the point on it.
    float best = 5.f * camera.zoom;
    bool found = false;
    for (std::size_t i = 0; i < edges; ++i) {
        const sf::Vector2f a = points[i], ab = points[(i + 1) % points.size()] - a, ac = cursorWorld - a;
        const float length2 = ab.x * ab.x + ab.y * ab.y;
        const float t = length2 > 0.f ? std::clamp((ac.x * ab.x + ac.y * ab.y) / length2, 0.f, 1.f) : 0.f;
        const sf::Vector2f point = a + ab * t;
        if (distance(point, cursorWorld) <= best) {
            best = distance(point, cursorWorld);
            edge = i;
            on = point;
            found = true;
        }
    }
    return found;
}

void Editor::vertexKeys(bool levelKeys) {
    InputState& input = InputState::get();
    const Object* item = scene.items.find(chosenVertex.item);
    if (!item || !item->marker || chosenVertex.item != scene.selectedName || scene.selectedItemCount() != 1 ||
        chosenVertex.vertex >= item->marker->points.size()) {
        chosenVertex = ChosenVertex{};
        return;
    }
    if (!levelKeys || input.controlDown() || !input.consumeRelease(sf::Keyboard::Delete))
        return;
    const EditResult removed = scene.edits.removeMarkerPoint(chosenVertex.item, chosenVertex.vertex);
    if (!removed.refusal.empty()) {
        showNotice("The vertex stays: " + removed.refusal);
        return;
    }
    chosenVertex = ChosenVertex{};
}

void Editor::drawMarkers(sf::RenderTarget& target) {
    const float px = camera.zoom; // one screen pixel in level units
    const auto fontFound = fonts.find("default");
    const bool oneSelected = scene.selectedItemCount() == 1; // counted once: the loop passes every item
    for (const auto& [name, item] : scene.items) {
        const bool pointHandles = item.selected && oneSelected;
        if (pointHandles && scene.markersShown) {
            // Point properties: a handle of the item's colour, with a line from the item.
            const sf::Vector2f from = itemAnchor(item);
            for (const orn::Property& p : orn::effectiveProperties(scene.types, item.type, item.properties))
                if (const auto* point = std::get_if<sf::Vector2f>(&p.value)) {
                    sf::Vertex line[2] = {sf::Vertex(from, item.color), sf::Vertex(*point, item.color)};
                    target.draw(line, 2, sf::Lines);
                    sf::RectangleShape handle(sf::Vector2f(8.f * px, 8.f * px));
                    handle.setOrigin(4.f * px, 4.f * px);
                    handle.setPosition(*point);
                    handle.setFillColor(item.color);
                    handle.setOutlineColor(sf::Color::Black);
                    handle.setOutlineThickness(px);
                    target.draw(handle);
                }
        }
        if (!item.marker || item.hasDrawable() || !item.visible || !scene.markersShown)
            continue;
        const orn::Marker& m = *item.marker;
        const sf::Color color = item.selected ? SelectedColor : item.color;
        const std::vector<sf::Vector2f> points = m.worldPoints();
        if (m.shape == orn::MarkerShape::Point) {
            sf::CircleShape dot(5.f * px);
            dot.setOrigin(5.f * px, 5.f * px);
            dot.setPosition(points[0]);
            dot.setFillColor(sf::Color::Transparent);
            dot.setOutlineColor(color);
            dot.setOutlineThickness(2.f * px);
            target.draw(dot);
            sf::Vertex cross[4] = {sf::Vertex(points[0] - sf::Vector2f(8.f * px, 0.f), color),
                                   sf::Vertex(points[0] + sf::Vector2f(8.f * px, 0.f), color),
                                   sf::Vertex(points[0] - sf::Vector2f(0.f, 8.f * px), color),
                                   sf::Vertex(points[0] + sf::Vector2f(0.f, 8.f * px), color)};
            target.draw(cross, 4, sf::Lines);
        } else if (!points.empty()) {
            sf::VertexArray outline(sf::LineStrip);
            for (const sf::Vector2f& p : points)
                outline.append(sf::Vertex(p, color));
            if (m.shape != orn::MarkerShape::Polyline)
                outline.append(sf::Vertex(points.front(), color));
            target.draw(outline);
            if (item.selected && scene.selectedItemCount() == 1)
                for (const Handle& h : handlesOf(scene, name)) {
                    if (h.drag.kind == HandleDrag::Kind::Point)
                        continue;
                    sf::RectangleShape handle(sf::Vector2f(7.f * px, 7.f * px));
                    handle.setOrigin(3.5f * px, 3.5f * px);
                    handle.setPosition(h.at);
                    handle.setFillColor(SelectedColor);
                    // The chosen vertex (which Delete removes) is drawn hollow.
                    if (h.drag.kind == HandleDrag::Kind::Vertex && chosenVertex.item == name &&
                        chosenVertex.vertex == h.drag.vertex) {
                        handle.setFillColor(sf::Color::Transparent);
                        handle.setOutlineColor(SelectedColor);
                        handle.setOutlineThickness(2.f * px);
                    }
                    target.draw(handle);
                }
        }
        if (fontFound != fonts.end()) {
            // The name at a constant size on screen, above the shape's top left.
            const sf::FloatRect bounds = m.bounds();
            sf::Text label(name, fontFound->second, 14);
            label.setScale(px, px);
            label.setFillColor(color);
            label.setOutlineColor(sf::Color::Black);
            label.setOutlineThickness(1.f);
            label.setPosition(bounds.left, bounds.top - 18.f * px);
            target.draw(label);
        }
    }
}
