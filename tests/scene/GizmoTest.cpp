// The transform gizmo: tool keys, handle placement, and the drag maths.
#include <gtest/gtest.h>

#include <vector>

#include "scene/InputState.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"

namespace {

class GizmoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        orntest::copyResources(dir.path());
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        InputState::get() = InputState();
        ASSERT_TRUE(gizmo.setUp());
    }
    void TearDown() override { InputState::get() = InputState(); }

    void releaseKey(sf::Keyboard::Key key) {
        InputState& input = InputState::get();
        input.resetPass();
        input.keyReleased[key] = true;
    }
    void setLeft(bool down) {
        InputState& input = InputState::get();
        input.resetPass();
        input.mouseDown[sf::Mouse::Left] = down;
    }
    // One frame: button state, then the gizmo update at `cursor`.
    void frame(bool left, sf::Vector2f cursor, float zoom = 1.f) {
        setLeft(left);
        gizmo.update(true, anchor, cursor, zoom);
    }

    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    TransformType gizmo;
    sf::Vector2f anchor{100.f, 100.f};
};

TEST_F(GizmoFixture, ToolKeysOnlyWhileTheViewIsHovered) {
    releaseKey(sf::Keyboard::E);
    gizmo.update(false, anchor, anchor, 1.f);
    EXPECT_EQ(gizmo.mode, TransformType::NoTool);
    EXPECT_TRUE(InputState::get().released(sf::Keyboard::E)); // not consumed
    gizmo.update(true, anchor, anchor, 1.f);
    EXPECT_EQ(gizmo.mode, TransformType::Move);
    EXPECT_FALSE(InputState::get().released(sf::Keyboard::E));
    releaseKey(sf::Keyboard::T);
    gizmo.update(true, anchor, anchor, 1.f);
    EXPECT_EQ(gizmo.mode, TransformType::Scale);
    EXPECT_EQ(gizmo.handles[0].getTextureRect(), sf::IntRect(20, 0, 10, 20));
    releaseKey(sf::Keyboard::R);
    gizmo.update(true, anchor, anchor, 1.f);
    EXPECT_EQ(gizmo.mode, TransformType::Rotate);
}

TEST_F(GizmoFixture, ArrowLengthFollowsTheZoom) {
    gizmo.mode = TransformType::Move;
    frame(false, {0, 0}, 2.f);
    // 20 pixels x 3 x zoom 2 = 120 world units along +x for the horizontal arrow.
    const sf::FloatRect bounds = gizmo.handles[1].getGlobalBounds();
    EXPECT_NEAR(bounds.left, 100.f, 1e-3);
    EXPECT_NEAR(bounds.width, 120.f, 1e-3);
    const sf::FloatRect vertical = gizmo.handles[0].getGlobalBounds();
    EXPECT_NEAR(vertical.top, 100.f, 1e-3);
    EXPECT_NEAR(vertical.height, 120.f, 1e-3);
}

TEST_F(GizmoFixture, DragMaths) {
    struct Case {
        const char* what;
        TransformType::Mode mode;
        sf::Vector2f grab; // a point on the handle
        sf::Vector2f moveBy;
        sf::Vector2f move;
        float rotation;
        sf::Vector2f scale;
    } cases[] = {
        {"horizontal move arrow: x only", TransformType::Move, {150, 100}, {7, 5}, {7, 0}, 0, {1, 1}},
        {"vertical move arrow: y only", TransformType::Move, {100, 150}, {7, 5}, {0, 5}, 0, {1, 1}},
        {"centre square: free", TransformType::Move, {125, 125}, {7, 5}, {7, 5}, 0, {1, 1}},
        {"scale square: uniform", TransformType::Scale, {125, 125}, {10, 10}, {0, 0}, 0, {2, 2}},
        {"scale x arrow", TransformType::Scale, {150, 100}, {10, 3}, {0, 0}, 0, {2, 1}},
        {"rotate: a degree per unit", TransformType::Rotate, {100, 100}, {45, 9}, {0, 0}, 45, {1, 1}},
    };
    for (const Case& c : cases) {
        gizmo.mode = c.mode;
        gizmo.activeHandle = -5;
        gizmo.resetResults();
        frame(false, c.grab);
        frame(true, c.grab); // press over the handle: it becomes active
        ASSERT_GE(gizmo.activeHandle, 0) << c.what;
        frame(true, c.grab + c.moveBy);
        EXPECT_EQ(gizmo.moveDelta, c.move) << c.what;
        EXPECT_FLOAT_EQ(gizmo.rotationDelta, c.rotation) << c.what;
        EXPECT_FLOAT_EQ(gizmo.scaleFactor.x, c.scale.x) << c.what;
        EXPECT_FLOAT_EQ(gizmo.scaleFactor.y, c.scale.y) << c.what;
        frame(false, c.grab + c.moveBy);
        EXPECT_EQ(gizmo.activeHandle, -1) << c.what; // the frame a drag ends
        frame(false, c.grab + c.moveBy);
        EXPECT_EQ(gizmo.activeHandle, -2) << c.what; // from now on picking may happen
    }
}

// A scale drag as the Main view applies it: the factors of every frame are
// multiplied into the item's scale. Returns the scale after pressing at
// `grab`, moving through `path` (one point per frame) and releasing.
sf::Vector2f scaleAfterDrag(TransformType& gizmo, sf::Vector2f anchor, sf::Vector2f grab,
                            const std::vector<sf::Vector2f>& path) {
    sf::Transformable item;
    item.setScale(2.f, 3.f);
    InputState& input = InputState::get();
    auto frame = [&](bool left, sf::Vector2f cursor) {
        input.resetPass();
        input.mouseDown[sf::Mouse::Left] = left;
        gizmo.update(true, anchor, cursor, 1.f);
        if (gizmo.scaleFactor != sf::Vector2f(1.f, 1.f))
            item.scale(gizmo.scaleFactor);
        gizmo.resetResults();
    };
    frame(false, grab);
    frame(true, grab);
    EXPECT_GE(gizmo.activeHandle, 0);
    for (const sf::Vector2f& point : path)
        frame(true, point);
    frame(false, path.empty() ? grab : path.back());
    return item.getScale();
}

// The scale follows the cursor's offset from the press, not the number of
// frames it took to get there.
TEST_F(GizmoFixture, ScaleDependsOnlyOnTheMousePath) {
    struct Case {
        const char* what;
        sf::Vector2f grab;   // a point on the handle
        sf::Vector2f moveBy; // offset of the cursor at the end of the drag
        sf::Vector2f factor; // the item's scale is multiplied by this
    } cases[] = {
        {"centre square", {125, 125}, {20, 20}, {3, 3}},
        {"centre square, right only", {125, 125}, {10, 0}, {1.5f, 1.5f}},
        {"horizontal arrow", {150, 100}, {20, 7}, {3, 1}},
        {"vertical arrow", {100, 150}, {7, -5}, {1, 0.5f}},
    };
    for (const Case& c : cases) {
        for (int frames : {1, 2, 8}) {
            gizmo.mode = TransformType::Scale;
            gizmo.activeHandle = -5;
            std::vector<sf::Vector2f> path;
            for (int i = 1; i <= frames; ++i)
                path.push_back(c.grab + c.moveBy * (static_cast<float>(i) / static_cast<float>(frames)));
            const sf::Vector2f scale = scaleAfterDrag(gizmo, anchor, c.grab, path);
            EXPECT_NEAR(scale.x, 2.f * c.factor.x, 1e-4f) << c.what << ", " << frames << " frames";
            EXPECT_NEAR(scale.y, 3.f * c.factor.y, 1e-4f) << c.what << ", " << frames << " frames";
        }
    }

    // Out and back to the press point: the scale is what it was, also after
    // passing the point where the factor is zero.
    const std::vector<std::vector<sf::Vector2f>> returns = {
        {{135, 135}, {145, 145}, {125, 125}},
        {{140, 100}, {130, 100}, {120, 100}, {135, 100}, {150, 100}},
    };
    for (const auto& path : returns) {
        gizmo.mode = TransformType::Scale;
        gizmo.activeHandle = -5;
        const sf::Vector2f scale = scaleAfterDrag(gizmo, anchor, path.back(), path);
        EXPECT_NEAR(scale.x, 2.f, 1e-4f);
        EXPECT_NEAR(scale.y, 3.f, 1e-4f);
    }
}

TEST_F(GizmoFixture, PressAwayFromHandlesGrabsNothingAndNoToolDrawsNothing) {
    gizmo.mode = TransformType::Move;
    frame(false, {400, 400});
    frame(true, {400, 400});
    EXPECT_LT(gizmo.activeHandle, 0);
    gizmo.mode = TransformType::NoTool;
    frame(false, {100, 100});
    frame(true, {100, 100});
    EXPECT_LT(gizmo.activeHandle, 0);
}

} // namespace
