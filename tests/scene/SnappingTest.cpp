// Snapping of drags: the raw deltas of many frames land the reference value
// exactly on a step once the drag has crossed it; axes the drag did not move
// along stay as they are; without "Snap" moves land on whole units at zoom 1
// and above only.
#include <gtest/gtest.h>

#include <vector>

#include "scene/Snapping.h"

namespace {

TEST(Snapping, MovesLandOnTheStepOnceTheDragCrossesIt) {
    const struct Case {
        const char* what;
        sf::Vector2f start, step;
        std::vector<sf::Vector2f> frames;
        sf::Vector2f end;
    } cases[] = {
        {"slow drag to the right, grid 10",
         {2.f, 3.f},
         {10.f, 10.f},
         {{3.f, 0.f}, {3.f, 0.f}, {3.f, 0.f}, {3.f, 0.f}},
         {10.f, 3.f}},
        {"a little further",
         {2.f, 3.f},
         {10.f, 10.f},
         {{3.f, 0.f}, {3.f, 0.f}, {3.f, 0.f}, {3.f, 0.f}, {3.f, 0.f}},
         {20.f, 3.f}},
        {"back and forth ends where it began, on the grid",
         {20.f, 0.f},
         {10.f, 10.f},
         {{4.f, 4.f}, {-4.f, -4.f}},
         {20.f, 0.f}},
        {"both axes, grid 16 x 8", {0.f, 0.f}, {16.f, 8.f}, {{5.f, 3.f}, {5.f, 3.f}}, {16.f, 8.f}},
        {"whole units", {0.25f, 0.f}, {1.f, 1.f}, {{0.1f, 0.f}, {0.1f, 0.f}, {0.2f, 0.f}}, {1.f, 0.f}},
        {"no step: as dragged", {0.25f, 0.f}, {0.f, 0.f}, {{0.5f, 0.25f}}, {0.75f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureSnap snap;
        sf::Vector2f position = c.start;
        for (sf::Vector2f raw : c.frames)
            position += snap.move(raw, position, c.step);
        EXPECT_FLOAT_EQ(position.x, c.end.x);
        EXPECT_FLOAT_EQ(position.y, c.end.y);
    }
}

TEST(Snapping, RotationAndScaleStepsAndTheStepOfAMove) {
    GestureSnap turn;
    float rotation = 7.f;
    for (int frame = 0; frame < 10; ++frame)
        rotation += turn.rotate(1.5f, rotation, Snapping::RotationStep); // 15 degrees of drag
    EXPECT_FLOAT_EQ(rotation, 15.f);

    GestureSnap grow;
    sf::Vector2f scale(1.f, 2.f);
    for (int frame = 0; frame < 4; ++frame) {
        const sf::Vector2f f = grow.scale({1.04f, 1.f}, scale, Snapping::ScaleStep);
        scale = sf::Vector2f(scale.x * f.x, scale.y * f.y);
    }
    EXPECT_NEAR(scale.x, 1.2f, 1e-5f); // 1.04^4 = 1.17 -> 1.2
    EXPECT_FLOAT_EQ(scale.y, 2.f);

    Snapping snapping;
    EXPECT_EQ(snapping.moveStep(1.f), sf::Vector2f(1.f, 1.f));
    EXPECT_EQ(snapping.moveStep(4.f), sf::Vector2f(1.f, 1.f));
    EXPECT_EQ(snapping.moveStep(0.5f), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(snapping.place({12.5f, -9.5f}), sf::Vector2f(12.5f, -9.5f));
    snapping.enabled = true;
    snapping.step = {10.f, 4.f};
    EXPECT_EQ(snapping.moveStep(0.5f), sf::Vector2f(10.f, 4.f));
    EXPECT_EQ(snapping.place({12.5f, -9.5f}), sf::Vector2f(10.f, -8.f));
}

} // namespace
