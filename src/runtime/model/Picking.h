#pragma once
// The pick shape test: does a point lie inside a rectangle of size (w, h) under
// an item's drawable transform? The test is the editor's own scan (fast accept
// from the leftmost corner, edge bounding boxes, four edge tests) so that picks
// behave identically in every build; all ranges are half-open.
#include <SFML/Graphics/Transform.hpp>
#include <SFML/System/Vector2.hpp>

namespace picking {

// min(a, b) <= v < max(a, b)
bool inHalfOpenRange(float v, float a, float b);

// Whether `point` lies inside the rectangle (0, 0)-(size) transformed by `transform`.
bool rectangleContains(const sf::Transform& transform, const sf::Vector2f& size, const sf::Vector2f& point);

} // namespace picking
