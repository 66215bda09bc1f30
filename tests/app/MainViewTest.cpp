// The Main view and the scene's frame update driven through real frames:
// zoom, pan, picking, Ctrl-drag, Ctrl+D, Delete, Q and the gizmo.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>

#include "scene/InputState.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// Each test drives a running editor the way a user would: it queues mouse, wheel or key events on
// the harness, runs frames so the editor handles them, then reads the editor's camera, scene or
// gizmo. GoogleTest builds a new fixture object for every test, so none inherits the harness or
// the sprites of another. Positions come in two spaces, window pixels for events and world units
// for items, and `camera.zoom` is the number of world units per pixel.
class MainViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("lvl");
        h.frames(2);
        centre = h.viewCentre();
        h.mouseMove(centre.x, centre.y);
        h.frames(2);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so every body can rely on
        // the cursor resting over the Main view.
        ASSERT_TRUE(h.editor->mainViewHovered);
    }

    // A 40 x 40 sprite from a solid texture at `at`.
    Object& sprite(const std::string& name, sf::Vector2f at, int layer = 0) {
        const std::string path = "Projects/lvl/" + name + ".png";
        sf::Image image;
        image.create(40, 40, sf::Color::White);
        image.saveToFile(path);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and compile only
        // in functions returning void.
        EXPECT_TRUE(h.editor->scene.createFromFile(name, path, KindSprite));
        Object& item = h.editor->scene.items[name];
        item.sprite->setPosition(at);
        item.layer = static_cast<std::int8_t>(layer);
        return item;
    }

    // The conversion uses the view as it is now, so pan or zoom first and click afterwards.
    void clickWorld(sf::Vector2f world) {
        const sf::Vector2i at = h.worldToWindow(world);
        h.click(at.x, at.y);
    }

    EditorHarness h;
    sf::Vector2i centre;
};

TEST_F(MainViewFixture, WheelZoomsInStepsWithinTheLimits) {
    for (int i = 0; i < 5; ++i) {
        h.wheel(1.f, centre.x, centre.y);
        h.frames(1);
    }
    // One notch divides the zoom by 1.3 (0.76923 = 1 / 1.3), so five notches from 1 give about
    // 0.269. A smaller zoom shows less of the world.
    EXPECT_NEAR(h.editor->camera.zoom, std::pow(0.7692307692307692, 5), 1e-6);
    EXPECT_NEAR(h.editor->camera.size().x, h.editor->camera.imageRect.width * h.editor->camera.zoom, 1e-3);
    h.editor->camera.zoom = 0.004f;
    h.wheel(1.f, centre.x, centre.y);
    h.frames(1);
    EXPECT_FLOAT_EQ(h.editor->camera.zoom, 0.004f); // no further once at or below 0.005
    h.editor->camera.zoom = 10.f;
    h.wheel(-1.f, centre.x, centre.y);
    h.frames(1);
    EXPECT_FLOAT_EQ(h.editor->camera.zoom, 10.f); // no further once at 10
    h.editor->camera.zoom = 9.f;
    h.wheel(-1.f, centre.x, centre.y);
    h.frames(1);
    // 9 is still below 10, so the step is taken in full: 9 * 1.3 = 11.7, past the limit.
    EXPECT_NEAR(h.editor->camera.zoom, 11.7f, 1e-4); // the check comes before the step
}

TEST_F(MainViewFixture, KeyboardAndRightButtonPanning) {
    const sf::Vector2f start = h.editor->camera.center();
    h.keyDown(sf::Keyboard::W);
    h.frames(1);
    h.keyDown(sf::Keyboard::W); // an auto-repeat event
    h.frames(1);
    h.keyUp(sf::Keyboard::W);
    h.frames(1);
    // The two key-down events together move the view 60 units up, as y grows downwards.
    EXPECT_FLOAT_EQ(h.editor->camera.center().y, start.y - 60.f);
    h.keyDown(sf::Keyboard::D, true);
    h.frames(1);
    h.keyUp(sf::Keyboard::D, true);
    h.frames(1);
    EXPECT_FLOAT_EQ(h.editor->camera.center().x, start.x); // not with Control held

    // Right-button drag: the level follows the cursor (the view moves against it).
    const sf::Vector2f before = h.editor->camera.center();
    h.mouseDown(centre.x, centre.y, sf::Mouse::Right);
    h.frames(1);
    h.mouseMove(centre.x + 30, centre.y + 10);
    h.frames(1);
    h.mouseUp(centre.x + 30, centre.y + 10, sf::Mouse::Right);
    h.frames(1);
    // Pixels and world units can be compared directly only because the zoom is still 1 here.
    EXPECT_FLOAT_EQ(h.editor->camera.center().x, before.x - 30.f);
    EXPECT_FLOAT_EQ(h.editor->camera.center().y, before.y - 10.f);

    // C re-centres on the origin.
    h.mouseMove(centre.x, centre.y);
    h.tap(sf::Keyboard::C);
    EXPECT_EQ(h.editor->camera.center(), sf::Vector2f(0.f, 0.f));
}

TEST_F(MainViewFixture, UnchangedViewRebuildsNothing) {
    // Read after SetUp's frames, so what those frames built is not counted.
    const unsigned rebuilds = h.editor->grid.rebuildCount();
    const unsigned texture = h.editor->renderTexture.getTexture().getNativeHandle();
    h.frames(5);
    EXPECT_EQ(h.editor->grid.rebuildCount(), rebuilds);
    EXPECT_EQ(h.editor->renderTexture.getTexture().getNativeHandle(), texture);
}

TEST_F(MainViewFixture, ClickPicksAndEmptySpaceClears) {
    sprite("low", {0, 0}, 3);
    sprite("high", {20, 20}, 5);
    h.frames(1);
    // {30, 30} lies in both sprites, and the higher layer, 5 over 3, wins. {5, 5} further down
    // lies in "low" alone, and {-200, -100} in neither.
    clickWorld({30, 30});
    EXPECT_EQ(h.editor->scene.selectedName, "high");
    EXPECT_EQ(h.editor->scene.selectedKind, KindSprite);
    EXPECT_TRUE(h.editor->scene.items["high"].selected);
    clickWorld({5, 5});
    EXPECT_EQ(h.editor->scene.selectedName, "low");
    EXPECT_FALSE(h.editor->scene.items["high"].selected);
    clickWorld({-200, -100});
    EXPECT_EQ(h.editor->scene.selectedKind, KindNone);
    EXPECT_FALSE(h.editor->scene.items["low"].selected);

    // Q brings the last selection back, and Q again clears it.
    h.tap(sf::Keyboard::Q);
    EXPECT_EQ(h.editor->scene.selectedKind, KindSprite);
    EXPECT_TRUE(h.editor->scene.items["low"].selected);
    h.tap(sf::Keyboard::Q);
    EXPECT_EQ(h.editor->scene.selectedKind, KindNone);
}

TEST_F(MainViewFixture, ControlDragMovesTheSelectionAndTheReleasePicksNothing) {
    Object& item = sprite("box", {0, 0});
    sprite("other", {60, 0});
    h.frames(1);
    clickWorld({10, 10});
    ASSERT_EQ(h.editor->scene.selectedName, "box");
    const float zoom = h.editor->camera.zoom;
    const sf::Vector2i from = h.worldToWindow({10, 10});
    h.keyDown(sf::Keyboard::LControl, true);
    h.mouseDown(from.x, from.y);
    h.frames(1);
    // At zoom 1 the cursor goes from x = 10 to x = 80, inside "other" (60 to 100), so a pick on
    // release would have a second candidate.
    h.mouseMove(from.x + 70, from.y);
    h.frames(1);
    h.mouseUp(from.x + 70, from.y); // released over "other"
    h.frames(1);
    h.keyUp(sf::Keyboard::LControl, true);
    h.frames(1);
    EXPECT_NEAR(item.sprite->getPosition().x, 70.f * zoom, 1e-3);
    EXPECT_EQ(h.editor->scene.selectedName, "box");
    EXPECT_TRUE(item.selected);
    EXPECT_FALSE(h.editor->scene.items["other"].selected);
    // The panel's copy of the position must follow the drag, not just the sprite.
    EXPECT_FLOAT_EQ(h.editor->scene.properties.position[0], item.sprite->getPosition().x);
}

TEST_F(MainViewFixture, ControlDDuplicatesAndDeleteNeedsControl) {
    sprite("tree", {0, 0});
    h.frames(1);
    clickWorld({10, 10});
    h.tap(sf::Keyboard::D, true);
    ASSERT_TRUE(h.editor->scene.items.contains("tree2"));
    // The copy arrives unselected and the selection stays on the source, so the Delete below acts
    // on "tree" and not on "tree2".
    EXPECT_FALSE(h.editor->scene.items["tree2"].selected);
    EXPECT_EQ(h.editor->scene.selectedName, "tree");
    EXPECT_EQ(h.editor->scene.properties.itemName, "tree");

    h.tap(sf::Keyboard::Delete);
    EXPECT_TRUE(h.editor->scene.items.contains("tree"));
    // The release must not linger after the tap, or a later frame could still see it.
    EXPECT_FALSE(InputState::get().released(sf::Keyboard::Delete));
    h.tap(sf::Keyboard::Delete, true);
    EXPECT_FALSE(h.editor->scene.items.contains("tree"));
    EXPECT_EQ(h.editor->scene.selectedKind, KindNone);
    h.frames(2); // nothing left pointing at the erased item
}

TEST_F(MainViewFixture, GizmoDragMovesTheItemAndItsReleaseDoesNotPick) {
    Object& item = sprite("box", {0, 0});
    // Starts at y = 30, so the click at {10, 10} reaches only "box" despite the higher layer here.
    sprite("under", {0, 30}, 9);
    h.frames(1);
    clickWorld({10, 10});
    ASSERT_EQ(h.editor->scene.selectedName, "box");
    h.tap(sf::Keyboard::E);
    ASSERT_EQ(h.editor->gizmo.mode, TransformType::Move);
    // Grab the horizontal arrow (it runs along +x from the item's position).
    const float zoom = h.editor->camera.zoom;
    // Multiplying by the zoom puts the grab point 40 pixels right of the item's position at any
    // zoom.
    const sf::Vector2i grab = h.worldToWindow({40.f * zoom, 0.f});
    h.mouseDown(grab.x, grab.y);
    h.frames(1);
    // The 40 pixels downwards must be dropped, since the horizontal arrow moves the item along x
    // only.
    h.mouseMove(grab.x + 25, grab.y + 40);
    h.frames(1);
    h.mouseUp(grab.x + 25, grab.y + 40);
    h.frames(2);
    EXPECT_NEAR(item.sprite->getPosition().x, 25.f * zoom, 1.f);
    EXPECT_FLOAT_EQ(item.sprite->getPosition().y, 0.f);
    // At zoom 1 the release is near {65, 40}, outside "under" and at the corner of the moved
    // "box", so a pick there could clear the selection.
    EXPECT_EQ(h.editor->scene.selectedName, "box");
    EXPECT_EQ(h.editor->gizmo.mode, TransformType::Move);
}

} // namespace
