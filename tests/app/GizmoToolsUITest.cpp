// The gizmo's tools as a newcomer finds them: the "Move", "Rotate" and
// "Scale" buttons of the Main view's toolbar choose the tool the keys E, R and
// T choose, say so in their tooltips, and a click on the active one puts it
// away; a handle resting under the mouse says what dragging it does.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <string>

#include "app/Tooltips.h"
#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

class GizmoTools : public ::testing::Test {
protected:
    EditorHarness h;
    Editor& e() { return *h.editor; }

    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("tools");
        sf::Image image;
        image.create(20, 20, sf::Color::White);
        ASSERT_TRUE(image.saveToFile("Projects/tools/box.png"));
        ASSERT_TRUE(
            e().scene.edits.createFromFile("box", "Projects/tools/box.png", KindSprite, TileMapShape{}, {0.f, 0.f}));
        e().scene.items.at("box").selected = true;
        e().scene.select("box", KindSprite);
        h.frames(3);
    }

    // Rests the mouse at `at` long enough for a tooltip; the tooltip shown.
    std::string restAt(sf::Vector2i at) {
        h.mouseMove(at.x, at.y);
        uiprobe::setRecording(true);
        h.frames(2);
        h.runFor(sf::seconds(0.6f));
        return uiprobe::lastTooltip();
    }
};

TEST_F(GizmoTools, ToolbarButtonsChooseTheToolTheKeysChooseAndSaySo) {
    struct Case {
        const char* button;
        TransformType::Mode mode;
        const char* tooltip;
        const char* key; // named in the tooltip
    } cases[] = {
        {"Move", TransformType::Move, "Gizmo move", "(E)"},
        {"Rotate", TransformType::Rotate, "Gizmo rotate", "(R)"},
        {"Scale", TransformType::Scale, "Gizmo scale", "(T)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sf::Vector2i centre;
        ASSERT_TRUE(h.widgetCentre("Main view", c.button, centre));
        const std::string shown = restAt(centre);
        EXPECT_EQ(shown, orn::tooltipFor(c.tooltip));
        EXPECT_NE(shown.find(c.key), std::string::npos) << shown;
        ASSERT_TRUE(h.clickWidget("Main view", c.button));
        EXPECT_EQ(e().gizmo.mode, c.mode);
        h.frames(2);
        ASSERT_TRUE(h.clickWidget("Main view", c.button));
        EXPECT_EQ(e().gizmo.mode, TransformType::NoTool) << "a click on the active tool puts it away";
        h.frames(2);
    }
    // A key and a button are one choice: T, then "Move".
    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y);
    h.tap(sf::Keyboard::T);
    h.frames(1);
    ASSERT_EQ(e().gizmo.mode, TransformType::Scale);
    ASSERT_TRUE(h.clickWidget("Main view", "Move"));
    EXPECT_EQ(e().gizmo.mode, TransformType::Move);
}

TEST_F(GizmoTools, AHandleUnderTheRestingMouseSaysWhatItDoesAndDragsAsOneStep) {
    ASSERT_TRUE(h.clickWidget("Main view", "Move"));
    h.frames(2);
    // The horizontal arrow runs from the item's position along +x, 60 pixels on screen.
    const float zoom = e().camera.zoom;
    const sf::Vector2i arrow = h.worldToWindow({40.f * zoom, 0.f});
    EXPECT_EQ(restAt(arrow), orn::tooltipFor("Gizmo move handle 1"));
    EXPECT_EQ(e().gizmo.hoveredHandle, TransformType::HorizontalArrow);

    const std::string before = e().scene.projectText();
    h.drag(arrow, arrow + sf::Vector2i(30, 0));
    h.frames(2);
    const sf::Vector2f moved = e().scene.items.at("box").sprite->getPosition();
    EXPECT_NEAR(moved.x, 30.f * zoom, 2.f * zoom);
    EXPECT_EQ(moved.y, 0.f) << "the horizontal arrow moves along x only";
    EXPECT_EQ(e().gizmo.mode, TransformType::Move) << "a drag of a handle keeps the tool";
    h.tap(sf::Keyboard::Z, true);
    h.frames(1);
    EXPECT_EQ(e().scene.projectText(), before);

    // The rotate tool's ring.
    ASSERT_TRUE(h.clickWidget("Main view", "Rotate"));
    h.frames(2);
    EXPECT_EQ(restAt(h.worldToWindow({0.f, 0.f})), orn::tooltipFor("Gizmo rotate handle 0"));
    // Away from every handle: no tooltip.
    EXPECT_EQ(restAt(h.worldToWindow({400.f * zoom, 300.f * zoom})), "");
}

} // namespace
