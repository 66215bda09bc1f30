/*
 * Checks whether a point lies in a rectangle that may be moved, turned and scaled, using plain
 * values without a window or items. Each table row becomes an SFML transform, which is passed on
 * with the unscaled size and a point in world coordinates. The left and top edges belong to the
 * rectangle and the right and bottom ones do not.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/Transformable.hpp>

#include "model/Picking.h"

namespace {

struct PickCase {
    const char* what;
    sf::Vector2f position;
    float rotation;
    sf::Vector2f scale;
    sf::Vector2f point;
    bool inside;
};

// The origin stays at (0, 0), so a row turns about the rectangle's top-left corner. At 90 degrees
// (x, y) goes to (-y, x): the 100 x 50 rectangle then covers x -50 to 0 and y 0 to 100, which puts
// (-25, 50) inside.
sf::Transform transformOf(const PickCase& c) {
    sf::Transformable t;
    t.setPosition(c.position);
    t.setRotation(c.rotation);
    t.setScale(c.scale);
    return t.getTransform();
}

TEST(RectangleContains, TableOfPoints) {
    const sf::Vector2f size(100.f, 50.f);
    const PickCase cases[] = {
        {"centre", {0, 0}, 0, {1, 1}, {50, 25}, true},
        {"top-left corner is inside (half-open)", {0, 0}, 0, {1, 1}, {0, 0}, true},
        {"left edge", {0, 0}, 0, {1, 1}, {0, 25}, true},
        {"top edge", {0, 0}, 0, {1, 1}, {50, 0}, true},
        {"right edge is outside", {0, 0}, 0, {1, 1}, {100, 25}, false},
        {"bottom edge is outside", {0, 0}, 0, {1, 1}, {50, 50}, false},
        {"bottom-right corner is outside", {0, 0}, 0, {1, 1}, {100, 50}, false},
        {"just left", {0, 0}, 0, {1, 1}, {-0.01f, 25}, false},
        {"just above", {0, 0}, 0, {1, 1}, {50, -0.01f}, false},
        {"moved", {200, 100}, 0, {1, 1}, {210, 110}, true},
        {"moved, old place", {200, 100}, 0, {1, 1}, {10, 10}, false},
        {"scaled twice: far inside", {0, 0}, 0, {2, 2}, {190, 90}, true},
        {"scaled twice: beyond", {0, 0}, 0, {2, 2}, {201, 90}, false},
        {"rotated 30: centre", {0, 0}, 30, {1, 1}, {30.8f, 46.7f}, true},
        {"rotated 30: the unrotated corner", {0, 0}, 30, {1, 1}, {99, 2}, false},
        {"rotated 30: near the rotated far corner", {0, 0}, 30, {1, 1}, {60, 90}, true},
        {"rotated 45: centre", {0, 0}, 45, {1, 1}, {17.7f, 53.0f}, true},
        {"rotated 45: outside the diamond", {0, 0}, 45, {1, 1}, {60, 5}, false},
        {"rotated 45: along the long edge", {0, 0}, 45, {1, 1}, {50, 60}, true},
        {"rotated 90: inside", {0, 0}, 90, {1, 1}, {-25, 50}, true},
        {"rotated 90: outside", {0, 0}, 90, {1, 1}, {25, 50}, false},
    };
    for (const PickCase& c : cases)
        EXPECT_EQ(picking::rectangleContains(transformOf(c), size, c.point), c.inside) << c.what;
}

TEST(RectangleContains, EmptyRectangleContainsNothing) {
    // With a side of zero the half-open range 0 <= x < 0 holds no value, not even the corner.
    EXPECT_FALSE(picking::rectangleContains(sf::Transform::Identity, sf::Vector2f(0, 0), sf::Vector2f(0, 0)));
    EXPECT_FALSE(picking::rectangleContains(sf::Transform::Identity, sf::Vector2f(0, 10), sf::Vector2f(0, 5)));
}

} // namespace
