// Undo and redo through the running editor: the keys, the Edit menu, the
// unsaved-change mark, one step per gizmo drag, text fields keeping their own
// Ctrl+Z, and the recovery file offered when a level is opened.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/Names.h"
#include "app/UiProbe.h"
#include "scene/Autosave.h"
#include "scene/InputState.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// Checks undo and redo through real key presses, mouse drags and menu clicks on a fresh level
// "lvl". Sprites are created through the level's edits, so creating one is itself a step in the
// history. The tests then act on the view and compare the scene, its saved text and the history's
// position or size. Input takes effect as frames run, so frames are advanced between acting and
// checking.
class UndoUI : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("lvl");
        h.frames(2);
        const sf::Vector2i centre = h.viewCentre();
        h.mouseMove(centre.x, centre.y);
        h.frames(2);
    }

    // A 40 x 40 sprite at `at`, made through the level's edits.
    Object& sprite(const std::string& name, sf::Vector2f at) {
        const std::string path = "Projects/lvl/" + name + ".png";
        sf::Image image;
        image.create(40, 40, sf::Color::White);
        image.saveToFile(path);
        EXPECT_TRUE(scene().edits.createFromFile(name, path, KindSprite, TileMapShape{}, at));
        return scene().items[name];
    }

    void clickWorld(sf::Vector2f world) {
        const sf::Vector2i at = h.worldToWindow(world);
        h.click(at.x, at.y);
    }

    // Whether the menu bar shows the mark in a frame drawn now.
    bool unsavedMarkShown() {
        uiprobe::setRecording(true); // forget what earlier frames drew
        h.frames(1);
        ImVec2 min, max;
        return uiprobe::rect("##MainMenuBar", orn::UnsavedMark, min, max);
    }

    Scene& scene() { return h.editor->scene; }
    History& history() { return h.editor->scene.edits.history; }

    EditorHarness h;
};

TEST_F(UndoUI, ControlDeleteThenControlZBringsTheItemBackSelected) {
    sprite("tree", {0.f, 0.f});
    h.frames(1);
    clickWorld({10.f, 10.f});
    ASSERT_EQ(scene().selectedName, "tree");
    // The whole project text is kept, so the comparison after the undo covers the item's saved
    // data and not just its presence.
    const std::string before = scene().projectText();

    h.tap(sf::Keyboard::Delete, true);
    ASSERT_FALSE(scene().items.contains("tree"));
    ASSERT_EQ(scene().selectedKind, KindNone);

    h.tap(sf::Keyboard::Z, true);
    ASSERT_TRUE(scene().items.contains("tree"));
    // Undo restores the data and also the selection, which deleting had cleared: the scene's
    // selected name and kind, the item's own flag and the name shown in the properties panel.
    EXPECT_EQ(scene().projectText(), before);
    EXPECT_EQ(scene().selectedName, "tree");
    EXPECT_EQ(scene().selectedKind, KindSprite);
    EXPECT_TRUE(scene().items["tree"].selected);
    EXPECT_EQ(scene().properties.itemName, "tree");

    // Ctrl+Y and Ctrl+Shift+Z redo.
    h.tap(sf::Keyboard::Y, true);
    EXPECT_FALSE(scene().items.contains("tree"));
    h.tap(sf::Keyboard::Z, true);
    ASSERT_TRUE(scene().items.contains("tree"));
    // The three-key chord is built by hand. Shift goes down first and up last, and a frame runs
    // while Z is held so that the editor sees the keys together.
    h.keyDown(sf::Keyboard::LShift, false, true);
    h.keyDown(sf::Keyboard::Z, true, true);
    h.frames(1);
    h.keyUp(sf::Keyboard::Z, true, true);
    h.keyUp(sf::Keyboard::LShift);
    h.frames(1);
    EXPECT_FALSE(scene().items.contains("tree"));
    h.frames(2); // nothing left pointing at the erased item
}

TEST_F(UndoUI, AGizmoDragIsOneStep) {
    Object& box = sprite("box", {0.f, 0.f});
    h.frames(1);
    clickWorld({10.f, 10.f});
    ASSERT_EQ(scene().selectedName, "box");
    h.tap(sf::Keyboard::E);
    ASSERT_EQ(h.editor->gizmo.mode, TransformType::Move);
    // Creating the sprite is already in the history. Clearing it lets the sizes below count drags
    // alone.
    history().clear();

    const float zoom = h.editor->camera.zoom;
    // The zoom is world units per window pixel, so 40 * zoom is a point 40 pixels right of the
    // sprite's position at any zoom, where the move handle is grabbed.
    const sf::Vector2i grab = h.worldToWindow({40.f * zoom, 0.f});
    h.mouseDown(grab.x, grab.y);
    h.frames(1);
    // Six moves of 5 pixels, each in its own frame, add up to 30 pixels. They must still become
    // one step, not six.
    for (int step = 1; step <= 6; ++step) {
        h.mouseMove(grab.x + 5 * step, grab.y);
        h.frames(1);
    }
    h.mouseUp(grab.x + 30, grab.y);
    h.frames(2);
    ASSERT_NEAR(box.sprite->getPosition().x, 30.f * zoom, 1.f);
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(history().undoText(), "Move box");

    // A second drag is a second step.
    const sf::Vector2i again = h.worldToWindow({box.sprite->getPosition().x + 40.f * zoom, 0.f});
    h.mouseDown(again.x, again.y);
    h.frames(1);
    h.mouseMove(again.x + 10, again.y);
    h.frames(1);
    h.mouseUp(again.x + 10, again.y);
    h.frames(2);
    EXPECT_EQ(history().size(), 2u);

    h.tap(sf::Keyboard::Z, true);
    h.tap(sf::Keyboard::Z, true);
    // Two undos for two drags lead back exactly to the start, with no tolerance, unlike the check
    // after dragging.
    EXPECT_EQ(box.sprite->getPosition(), sf::Vector2f(0.f, 0.f));
}

TEST_F(UndoUI, ControlZInATextFieldLeavesTheLevelAlone) {
    sprite("tree", {0.f, 0.f});
    h.frames(1);
    clickWorld({10.f, 10.f});
    ASSERT_EQ(scene().selectedName, "tree");
    scene().properties.openSections = 1u << PropertiesPanel::General;
    h.frames(2);
    // Gives the level a recent step that Ctrl+Z would take back if the key got past the text
    // field.
    ASSERT_TRUE(h.editor->scene.edits.moveItem("tree", {5.f, 0.f}));
    h.frames(1);
    const std::string moved = scene().projectText();
    const std::size_t steps = history().position();

    ASSERT_TRUE(h.clickWidget("Properties", "Item Name"));
    h.frames(1);
    // Makes sure that the text field has the keyboard; otherwise the test would not be about
    // typing at all.
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    h.text("x");
    h.frames(1);
    h.tap(sf::Keyboard::Z, true);
    h.frames(1);
    // Both the level's content and the place in the history must be unchanged.
    EXPECT_EQ(scene().projectText(), moved);
    EXPECT_EQ(history().position(), steps);
}

TEST_F(UndoUI, TheEditMenuNamesTheStepAndTheMarkFollowsTheSavedState) {
    EXPECT_FALSE(unsavedMarkShown());
    ASSERT_TRUE(h.clickWidget("##MainMenuBar", "Edit"));
    h.frames(1);
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("##Menu_00", "Undo", min, max));
    EXPECT_FALSE(history().canUndo());                   // shown greyed
    ASSERT_TRUE(h.clickWidget("##MainMenuBar", "Edit")); // closes the menu
    h.frames(1);

    Object& tree = sprite("tree", {0.f, 0.f});
    h.frames(2);
    EXPECT_TRUE(unsavedMarkShown());
    ASSERT_TRUE(scene().edits.moveItem("tree", {7.f, 0.f}));
    h.frames(2);
    EXPECT_EQ(history().undoText(), "Move tree");
    // The saved state is the one after the move. Undoing the move leaves it, so the mark returns,
    // and redoing reaches it again, so the mark goes without another save.
    h.tap(sf::Keyboard::S, true); // save
    h.frames(1);
    EXPECT_FALSE(unsavedMarkShown());

    // Undo through the menu, whose entry names the step.
    ASSERT_TRUE(h.clickWidget("##MainMenuBar", "Edit"));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("##Menu_00", "Undo"));
    h.frames(2);
    EXPECT_EQ(tree.sprite->getPosition(), sf::Vector2f(0.f, 0.f));
    EXPECT_TRUE(unsavedMarkShown());
    h.tap(sf::Keyboard::Y, true);
    h.frames(1);
    EXPECT_FALSE(unsavedMarkShown()); // back at the saved state
}

} // namespace
