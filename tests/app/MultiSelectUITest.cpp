// Several items selected and edited at once through the running editor:
// Shift+click, the rubber band, Ctrl and Shift in the Scene assets tree,
// Select all / none; the gizmo, Ctrl-drag, Ctrl+D, V and Ctrl+Delete on the
// whole selection, each one step of the history (undo gives back the
// level's text as it was).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Clipboard.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <imgui.h>

#include "app/UiProbe.h"
#include "scene/InputState.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// Drives the editor with simulated mouse and key input on a fresh level holding three 40 x 40
// sprites: a at (0, 0), b at (100, 0) and c at (0, 100). The helpers turn world points into window
// points and send the input; the tests then read the selection, the positions, the history and the
// level's text straight from the scene. To check an undo, a test takes the text before a gesture
// and compares it with the text after Ctrl+Z. The history starts empty, so an expected size counts
// the steps of the test itself.
class MultiSelectUI : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("lvl");
        h.frames(2);
        // The mouse rests over the view before the first shortcut; tests that end a gesture on a
        // panel or in a menu bring it back here before they press Ctrl+Z.
        const sf::Vector2i centre = h.viewCentre();
        h.mouseMove(centre.x, centre.y);
        h.frames(2);
        sprite("a", {0.f, 0.f});
        sprite("b", {100.f, 0.f});
        sprite("c", {0.f, 100.f});
        // The sprites were made through the level's edits, so the history is emptied here; a test
        // that expects a size of 1 would otherwise count their creation too.
        history().clear();
        h.frames(1);
    }

    // A 40 x 40 sprite at `at`, made through the level's edits.
    void sprite(const std::string& name, sf::Vector2f at) {
        // The image goes into the level's own folder under the item's name. The paste tests rely
        // on this path: from another level it lies outside that level's folder.
        const std::string path = "Projects/lvl/" + name + ".png";
        sf::Image image;
        image.create(40, 40, sf::Color::White);
        image.saveToFile(path);
        ASSERT_TRUE(scene().edits.createFromFile(name, path, KindSprite, TileMapShape{}, at));
    }

    // The point is converted at the time of the click, so world coordinates still hit their item
    // after a test has zoomed the view. For example (10, 10) lies in a, (110, 10) in b and (10,
    // 110) in c.
    void clickWorld(sf::Vector2f world) {
        const sf::Vector2i at = h.worldToWindow(world);
        h.click(at.x, at.y);
    }
    // Presses a key and leaves it down. The frame lets the editor see the key before the gesture
    // that follows; the shift flag is passed as true for the left Shift key alone.
    void hold(sf::Keyboard::Key key) {
        h.keyDown(key, false, key == sf::Keyboard::LShift);
        h.frames(1);
    }
    // Pairs with hold(): a key not let go here would still be down for the next gesture.
    void letGo(sf::Keyboard::Key key) {
        h.keyUp(key);
        h.frames(1);
    }
    // Shift goes down a frame before the click and comes up after it, so press and release of the
    // button both fall within the time it is held.
    void shiftClickWorld(sf::Vector2f world) {
        hold(sf::Keyboard::LShift);
        clickWorld(world);
        letGo(sf::Keyboard::LShift);
    }
    // Both ends are converted before the drag starts, so they are measured with the same camera.
    void dragWorld(sf::Vector2f from, sf::Vector2f to) { h.drag(h.worldToWindow(from), h.worldToWindow(to)); }
    // Ctrl + a letter: the letter is let go while Control is held.
    void controlWith(sf::Keyboard::Key modifier, sf::Keyboard::Key key) {
        // Control goes down first and comes up last, with the second modifier held inside it and
        // the letter innermost, so the letter is pressed and released with both modifiers down.
        hold(sf::Keyboard::LControl);
        hold(modifier);
        hold(key);
        letGo(key);
        letGo(modifier);
        letGo(sf::Keyboard::LControl);
    }

    // The tests compare this list with a vector, so the order of the names counts as well as which
    // names are there.
    std::vector<std::string> selected() { return scene().selectedItemNames(); }
    // Gives the sprite's own position, its top left corner as placed in the level; the name must
    // be that of an item with a sprite.
    sf::Vector2f position(const std::string& name) { return scene().items[name].sprite->getPosition(); }
    // Goes through h.editor at each call, so that after h.restart() it gives the scene of the new
    // editor. A reference a test keeps itself does not follow the restart.
    Scene& scene() { return h.editor->scene; }
    History& history() { return h.editor->scene.edits.history; }

    EditorHarness h;
};

using Names = std::vector<std::string>;

// Walks one selection through its changes, each step starting from the last: a, then a and b, then
// all three, then without a, and at last b alone.
TEST_F(MultiSelectUI, ShiftClickAddsAndTakesOutAndAPlainClickKeepsOne) {
    clickWorld({10.f, 10.f});
    shiftClickWorld({110.f, 10.f});
    EXPECT_EQ(selected(), (Names{"a", "b"}));
    // The panel shows the item clicked last, not the first one of the selection.
    EXPECT_EQ(scene().properties.itemName, "b");
    shiftClickWorld({10.f, 110.f});
    EXPECT_EQ(selected(), (Names{"a", "b", "c"}));
    shiftClickWorld({10.f, 10.f});
    EXPECT_EQ(selected(), (Names{"b", "c"}));
    shiftClickWorld({-60.f, -60.f}); // Shift on empty space changes nothing
    EXPECT_EQ(selected(), (Names{"b", "c"}));
    clickWorld({110.f, 10.f});
    EXPECT_EQ(selected(), (Names{"b"})) << "a click on one of several selected items keeps just it";
    EXPECT_EQ(history().size(), 0u) << "selecting is no edit of the level";
}

// The band picks an item it merely overlaps: the first one ends at y = 20, halfway down a and b,
// and far above c, which starts at y = 100.
TEST_F(MultiSelectUI, RubberBandSelectsWhatItTouchesAndShiftAdds) {
    dragWorld({-60.f, -60.f}, {150.f, 20.f});
    EXPECT_EQ(selected(), (Names{"a", "b"}));
    // Releasing the button ends the band; left active, it would go on following the mouse.
    EXPECT_FALSE(scene().bandActive);

    hold(sf::Keyboard::LShift);
    dragWorld({-60.f, 90.f}, {-10.f, 160.f}); // stops short of c, which starts at x = 0
    letGo(sf::Keyboard::LShift);
    EXPECT_EQ(selected(), (Names{"a", "b"}));
    hold(sf::Keyboard::LShift);
    // Now the band ends at x = 5 and overlaps c by 5 units, which is enough to add it to a and b.
    dragWorld({-60.f, 90.f}, {5.f, 160.f});
    letGo(sf::Keyboard::LShift);
    EXPECT_EQ(selected(), (Names{"a", "b", "c"}));

    // Without Shift a band replaces the selection; one over nothing clears it.
    dragWorld({90.f, -60.f}, {160.f, 60.f});
    // The band spans x from 90 to 160: b lies at 100 to 140 and is taken, while a ends at 40 and
    // drops out of the selection.
    EXPECT_EQ(selected(), (Names{"b"}));
    dragWorld({200.f, 200.f}, {260.f, 260.f});
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(scene().selectedKind, KindNone);
}

// Three shortcuts share the letter A and differ in their second modifier. Plain Ctrl+A comes last
// because it leaves a dialog open.
TEST_F(MultiSelectUI, SelectAllAndNoneKeysLeaveAddItemToControlA) {
    controlWith(sf::Keyboard::LShift, sf::Keyboard::A);
    EXPECT_EQ(selected(), (Names{"a", "b", "c"}));
    EXPECT_EQ(h.editor->state, StateNone) << "Ctrl+Shift+A opens no dialog";
    controlWith(sf::Keyboard::LAlt, sf::Keyboard::A);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(h.editor->state, StateNone);
    h.tap(sf::Keyboard::A, true);
    EXPECT_EQ(h.editor->state, StateAddItem);
}

TEST_F(MultiSelectUI, TreeControlTogglesAndShiftSelectsARange) {
    // The group has to be opened first: its rows can be clicked once they have been drawn, hence
    // the frames after it.
    ASSERT_TRUE(h.clickWidget("Scene assets", "Sprite-objects"));
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Scene assets", "a"));
    h.frames(1);
    // The plain click on a sets the start of the range; Shift+click on c takes the rows from there
    // to c, so b comes in without being clicked.
    hold(sf::Keyboard::LShift);
    ASSERT_TRUE(h.clickWidget("Scene assets", "c"));
    h.frames(1);
    letGo(sf::Keyboard::LShift);
    EXPECT_EQ(selected(), (Names{"a", "b", "c"}));
    EXPECT_EQ(scene().selectedName, "c");
    // Control toggles one row and leaves the others: b was in the range, so it goes out while a
    // and c stay.
    hold(sf::Keyboard::LControl);
    ASSERT_TRUE(h.clickWidget("Scene assets", "b"));
    h.frames(1);
    letGo(sf::Keyboard::LControl);
    EXPECT_EQ(selected(), (Names{"a", "c"}));
}

// Checks the move by a gizmo arrow for two items: both shift by the same distance along one axis,
// and the many mouse moves of a single drag end up as one step.
TEST_F(MultiSelectUI, GizmoMovesTheSelectionAboutItsCentreAsOneStep) {
    dragWorld({-60.f, -60.f}, {150.f, 20.f});
    ASSERT_EQ(selected(), (Names{"a", "b"}));
    h.tap(sf::Keyboard::E);
    h.frames(1);
    const std::string before = scene().projectText();
    // The gizmo sits at the centre of a and b together: (70, 20). Its
    // horizontal arrow reaches 60 pixels to the right of it.
    const float zoom = h.editor->camera.zoom;
    // The zoom is world units per pixel, so 40 * zoom is 40 pixels on the screen whatever the
    // zoom: a point on the 60 pixel arrow, clear of the gizmo's centre.
    const sf::Vector2i grab = h.worldToWindow({70.f + 40.f * zoom, 20.f});
    h.mouseMove(grab.x, grab.y);
    h.frames(2);
    h.mouseDown(grab.x, grab.y);
    h.frames(1);
    // The mouse goes in six moves of 5 pixels with a frame after each, so the editor sees a drag
    // and not a jump; 6 * 5 = 30 pixels make 30 * zoom units.
    for (int step = 1; step <= 6; ++step) {
        h.mouseMove(grab.x + 5 * step, grab.y);
        h.frames(1);
    }
    h.mouseUp(grab.x + 30, grab.y);
    h.frames(2);
    EXPECT_NEAR(position("a").x, 30.f * zoom, 1.f);
    EXPECT_NEAR(position("b").x, 100.f + 30.f * zoom, 1.f);
    // The horizontal arrow must not touch y, so this is compared exactly, while x is given a unit
    // of tolerance for rounding.
    EXPECT_EQ(position("a").y, 0.f);
    EXPECT_EQ(position("c"), sf::Vector2f(0.f, 100.f));
    EXPECT_EQ(selected(), (Names{"a", "b"})) << "the drag's release picks nothing";
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().undoText(), "Move 2 items");
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(scene().projectText(), before);
}

TEST_F(MultiSelectUI, ControlDragMovesEverySelectedItem) {
    clickWorld({10.f, 10.f});
    shiftClickWorld({10.f, 110.f});
    const std::string before = scene().projectText();
    // Control must be down before the button is pressed: a drag without it would not carry the
    // items along.
    hold(sf::Keyboard::LControl);
    dragWorld({10.f, 110.f}, {50.f, 130.f}); // grabbed by c, a follows
    letGo(sf::Keyboard::LControl);
    const float zoom = h.editor->camera.zoom;
    // The drag is (40, 20), so a goes from (0, 0) to (40, 20) and c from y = 100 to 120. Two
    // pixels' worth of units are allowed because the ends of the drag are whole pixels.
    EXPECT_NEAR(position("a").x, 40.f, 2.f * zoom);
    EXPECT_NEAR(position("a").y, 20.f, 2.f * zoom);
    EXPECT_NEAR(position("c").y, 120.f, 2.f * zoom);
    EXPECT_EQ(position("b"), sf::Vector2f(100.f, 0.f));
    EXPECT_EQ(selected(), (Names{"a", "c"}));
    ASSERT_EQ(history().size(), 1u);
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(scene().projectText(), before);
}

// Four commands run one after another on the same two items, and then the history is walked back.
// Each relies on the selection the one before it left.
TEST_F(MultiSelectUI, DuplicateHideAndDeleteActOnTheWholeSelectionOneStepEach) {
    clickWorld({10.f, 10.f});
    shiftClickWorld({110.f, 10.f});
    const std::string start = scene().projectText();

    h.tap(sf::Keyboard::D, true);
    EXPECT_TRUE(scene().items.contains("a2"));
    EXPECT_TRUE(scene().items.contains("b2"));
    // The selection staying on the originals is what makes the V and Ctrl+Delete below act on a
    // and b, not on a2 and b2.
    EXPECT_EQ(selected(), (Names{"a", "b"})) << "the copies are not selected";
    const std::string duplicated = scene().projectText();

    h.tap(sf::Keyboard::V);
    EXPECT_FALSE(scene().items["a"].visible);
    EXPECT_FALSE(scene().items["b"].visible);
    EXPECT_TRUE(scene().items["c"].visible);
    h.tap(sf::Keyboard::V);
    EXPECT_TRUE(scene().items["a"].visible);
    EXPECT_TRUE(scene().items["b"].visible);

    h.tap(sf::Keyboard::Delete, true);
    EXPECT_FALSE(scene().items.contains("a"));
    EXPECT_FALSE(scene().items.contains("b"));
    EXPECT_TRUE(scene().items.contains("a2"));
    EXPECT_EQ(scene().selectedKind, KindNone);

    // Duplicate, hide, show and delete: four steps for eight changes of items.
    ASSERT_EQ(history().size(), 4u);
    h.tap(sf::Keyboard::Z, true); // the delete
    h.tap(sf::Keyboard::Z, true); // shown again
    h.tap(sf::Keyboard::Z, true); // hidden
    // Three undos leave just the duplicate in place. The text must match in full, so the deleted
    // items have to come back visible and in their old order.
    EXPECT_EQ(scene().projectText(), duplicated);
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(scene().projectText(), start);
    h.tap(sf::Keyboard::Y, true);
    EXPECT_EQ(scene().projectText(), duplicated);
}

TEST_F(MultiSelectUI, PropertiesSetAFieldOnEveryItemAndShowWhichValuesDiffer) {
    // The layer is set directly, so it makes no step of the history, and before the clicks, so the
    // panel finds it when it compares the two items.
    scene().items["c"].layer = 3;
    clickWorld({10.f, 10.f});
    shiftClickWorld({10.f, 110.f}); // a at (0, 0) and c at (0, 100)
    PropertiesPanel& panel = scene().properties;
    EXPECT_EQ(panel.sharedCount, 2u);
    // Both items have x = 0, so x is not mixed; y is 0 against 100 and the layer 0 against 3.
    EXPECT_EQ(panel.mixedFields, SharedField::PositionY | SharedField::Layer);
    const std::string before = scene().projectText();

    // The open sections are bits, one for each section, so this opens Transform and closes the
    // rest. The field can be clicked once it has been drawn.
    panel.openSections = 1u << PropertiesPanel::Transform;
    h.frames(2);
    hold(sf::Keyboard::LControl); // Ctrl+click types a value into a drag field
    ASSERT_TRUE(h.clickWidget("Properties", "Position x"));
    letGo(sf::Keyboard::LControl);
    // Makes sure the click opened the field for typing; otherwise the keys below would go to the
    // editor as shortcuts.
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    // Ctrl+A inside the field selects the old number, so the typed 50 replaces it and is not added
    // to its digits.
    h.keyDown(sf::Keyboard::A, true);
    h.frames(1);
    h.keyUp(sf::Keyboard::A, true);
    h.text("50");
    h.frames(1);
    h.tap(sf::Keyboard::Enter);
    h.frames(2);
    EXPECT_EQ(position("a"), sf::Vector2f(50.f, 0.f));
    EXPECT_EQ(position("c"), sf::Vector2f(50.f, 100.f)) << "the y that differed stays each item's own";
    EXPECT_EQ(scene().items["c"].layer, 3);
    EXPECT_EQ(scene().items["a"].layer, 0);
    EXPECT_EQ(position("b"), sf::Vector2f(100.f, 0.f));
    // Setting the shared x makes nothing else equal: y and the layer are still mixed, as before
    // the edit.
    EXPECT_EQ(panel.mixedFields, SharedField::PositionY | SharedField::Layer);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().undoText(), "Edit 2 items");

    // The mouse leaves the panel for the view before Ctrl+Z, so that the undo is that of the
    // level.
    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y);
    h.frames(1);
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(scene().projectText(), before);
}

// The text with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty: an empty text is found at each place and the loop would not
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Reads in binary mode, so line ends come back as stored. A file that cannot be opened gives an
// empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(MultiSelectUI, CopyInOneEditorPastesIntoAnotherLevelOfAnotherEditorThroughTheClipboard) {
    clickWorld({10.f, 10.f});
    shiftClickWorld({110.f, 10.f});
    // The expected text is asked of the level directly, before the key is pressed, so the
    // clipboard is compared with something it did not produce itself.
    const std::string fragment = scene().edits.fragmentText({"a", "b"});
    h.tap(sf::Keyboard::C, true);
    EXPECT_EQ(sf::Clipboard::getString().toAnsiString(), fragment);
    EXPECT_EQ(h.editor->camera.center(), sf::Vector2f(0.f, 0.f));

    // A new editor, another level, whose folder has a different "a.png".
    ASSERT_TRUE(h.restart());
    h.frames(1);
    h.openNewLevel("two");
    h.frames(2);
    // An 8 x 8 red image under the name of the 40 x 40 white one: the names clash and the contents
    // differ, so the paste cannot simply use the file that is there.
    sf::Image other;
    other.create(8, 8, sf::Color::Red);
    ASSERT_TRUE(other.saveToFile("Projects/two/a.png"));
    const std::string otherBytes = fileBytes("Projects/two/a.png");
    const std::string empty = scene().projectText();

    // The images lie in the first level's folder: the paste asks first, and
    // "Cancel" pastes nothing and copies nothing.
    controlWith(sf::Keyboard::LShift, sf::Keyboard::V);
    ASSERT_EQ(h.editor->state, StateCopyFiles);
    ASSERT_TRUE(h.clickWidget("Copy files into level", "Cancel"));
    h.frames(1);
    EXPECT_EQ(h.editor->state, StateNone);
    // After "Cancel" the clipboard still holds the fragment, so the same paste can be tried again
    // below.
    EXPECT_EQ(scene().projectText(), empty);
    EXPECT_EQ(history().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists("Projects/two/b.png"));

    // "Copy into level": b.png keeps its name, a.png becomes a_2.png beside
    // the other a.png, which stays as it was; in place, the level is what
    // was copied with the copies named.
    controlWith(sf::Keyboard::LShift, sf::Keyboard::V);
    ASSERT_EQ(h.editor->state, StateCopyFiles);
    ASSERT_TRUE(h.clickWidget("Copy files into level", "Copy into level"));
    h.frames(1);
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(fileBytes("Projects/two/a_2.png"), fileBytes("Projects/lvl/a.png"));
    EXPECT_EQ(fileBytes("Projects/two/b.png"), fileBytes("Projects/lvl/b.png"));
    EXPECT_EQ(fileBytes("Projects/two/a.png"), otherBytes) << "a different file is never replaced";
    // The inner replacement must come first: it gives a.png its new name while the old folder is
    // still in the path. The outer one then moves the remaining paths, such as b.png, to the new
    // folder.
    const std::string expected =
        replaced(replaced(fragment, "Projects/lvl/a.png", "Projects/two/a_2.png"), "Projects/lvl/", "Projects/two/");
    EXPECT_EQ(scene().projectText(), expected);
    EXPECT_EQ(selected(), (Names{"a", "b"})) << "what was pasted is selected";
    ASSERT_EQ(history().size(), 1u);

    // At the mouse: the level has the images now and nothing is asked.
    // a and b span (0, 0) to (140, 40); their centre goes there.
    const sf::Vector2i mouse = h.worldToWindow({300.f, 200.f});
    h.mouseMove(mouse.x, mouse.y);
    h.frames(2);
    // The mouse sits on a whole pixel, so the expected place is worked out from that pixel again
    // and not from the (300, 200) asked for.
    const sf::Vector2f world = h.editor->camera.windowToWorld(sf::Vector2f(mouse));
    h.tap(sf::Keyboard::V, true);
    EXPECT_EQ(h.editor->state, StateNone);
    ASSERT_TRUE(scene().items.contains("a2"));
    // The bounds are 140 x 40, so their centre is (70, 20) from the corner: a2 starts 70 left of
    // the mouse, and b2, level with a2, 20 above it.
    EXPECT_NEAR(position("a2").x, world.x - 70.f, 1e-3f);
    EXPECT_NEAR(position("b2").y, world.y - 20.f, 1e-3f);
    EXPECT_EQ(selected(), (Names{"a2", "b2"}));
    // Four items now use two images. The list must hold two assets; a second copy of either file
    // would show up as a further entry.
    std::vector<std::string> assetNames;
    for (const auto& entry : scene().assets)
        assetNames.push_back(entry.first + "=" + entry.second.path);
    EXPECT_EQ(assetNames, (Names{"two/a_2.png=Projects/two/a_2.png", "two/b.png=Projects/two/b.png"}))
        << "the copies are used again";
    EXPECT_TRUE(scene().items["a"].visible) << "Ctrl+V toggles no visibility";
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(scene().projectText(), expected);
}

TEST_F(MultiSelectUI, CopiedItemsKeepTheirMarkersTypesAndPropertiesInThisLevelAndAnother) {
    // This reference belongs to the first editor's scene, so it is used for the setup alone and
    // not after the restart further down.
    LevelEdits& edits = scene().edits;
    ASSERT_TRUE(edits.addType("Door"));
    ASSERT_TRUE(edits.setProperty(PropertyOwner::type("Door"), "key", std::string("red")));
    // The marker is made before a's property refers to it. At (60, 60) with a size of 16 x 8 it
    // has its centre at (68, 64), the point clicked below, clear of the three sprites.
    ASSERT_TRUE(edits.addMarker("exit", orn::MarkerShape::Rectangle, {60.f, 60.f}));
    ASSERT_TRUE(edits.setMarkerSize("exit", {16.f, 8.f}));
    ASSERT_TRUE(edits.setItemType("a", "Door"));
    ASSERT_TRUE(edits.setProperty(PropertyOwner::item("a"), "leads to", orn::ItemRef{"exit"}));
    history().clear();
    h.frames(1);

    // Click a, Shift+click the marker, Ctrl+C.
    clickWorld({10.f, 10.f});
    shiftClickWorld({68.f, 64.f});
    ASSERT_EQ(selected(), (Names{"a", "exit"}));
    h.tap(sf::Keyboard::C, true);
    const std::string fragment = sf::Clipboard::getString().toAnsiString();
    EXPECT_NE(fragment.find("#block markers 1\n\"exit\" "), std::string::npos) << fragment;

    // Ctrl+V into the same level, saved: the copies are a Door and a marker,
    // the door's reference pointing at the new marker.
    h.tap(sf::Keyboard::S, true);
    const std::string before = fileBytes("Projects/lvl.orn");
    h.tap(sf::Keyboard::V, true);
    // Both names are taken in this level, so both copies are given new ones, and the reference
    // between them has to be renamed with them.
    EXPECT_EQ(selected(), (Names{"a2", "exit2"}));
    ASSERT_EQ(history().size(), 1u);
    h.tap(sf::Keyboard::S, true);
    const std::string after = fileBytes("Projects/lvl.orn");
    EXPECT_NE(after.find("\"exit2\" 0 1 "), std::string::npos) << after;
    EXPECT_NE(after.find("type \"a2\" \"Door\"\n"), std::string::npos) << after;
    // The copied door must lead to exit2: the name exit here would tie the copy to the original
    // marker.
    EXPECT_NE(after.find("property \"a2\" \"leads to\" item \"exit2\"\n"), std::string::npos) << after;
    // The text spans the whole block up to the next one, so a second Door or a second default from
    // the paste would break the match.
    EXPECT_NE(after.find("#block types 2\ntype \"Door\"\ndefault \"Door\" \"key\" string \"red\"\n#block"),
              std::string::npos)
        << "one Door with its default: " << after;
    // The level is saved after each undo and redo because the comparison is between files on disk,
    // not between the scene's texts.
    h.tap(sf::Keyboard::Z, true);
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(fileBytes("Projects/lvl.orn"), before);
    h.tap(sf::Keyboard::Y, true);
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(fileBytes("Projects/lvl.orn"), after);

    // Another editor, a new level without types: pasted in place, the saved
    // level is the fragment (type, default, marker and reference included).
    ASSERT_TRUE(h.restart());
    h.frames(1);
    h.openNewLevel("two");
    h.frames(2);
    h.tap(sf::Keyboard::S, true);
    // Taken from a saved file as well, so that it can be compared byte for byte with what is saved
    // after the undo.
    const std::string empty = fileBytes("Projects/two.orn");
    controlWith(sf::Keyboard::LShift, sf::Keyboard::V);
    ASSERT_TRUE(h.clickWidget("Copy files into level", "Copy into level"));
    h.frames(1);
    h.tap(sf::Keyboard::S, true);
    // The new level has none of these names and no image of its own, so nothing is renamed and the
    // folder is the one difference between the fragment and the file.
    EXPECT_EQ(fileBytes("Projects/two.orn"), replaced(fragment, "lvl/", "two/"));
    h.tap(sf::Keyboard::Z, true);
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(fileBytes("Projects/two.orn"), empty) << "the type came with the one step";
}

// Whether the item line of `name` in a saved project file places it at (x, y).
bool savedAt(const std::string& text, const std::string& name, float x, float y) {
    // The line is found by the name and a space, so "a" does not match the line of "a2". The
    // numbers around the position are part of the searched text, so the same two values elsewhere
    // in the line do not count.
    std::istringstream lines(text);
    std::ostringstream place;
    place << " 2 " << x << ' ' << y << " 0 1 1 0 0 ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0)
            return line.find(place.str()) != std::string::npos;
    // An item that is not in the file at all counts as not placed there.
    return false;
}

TEST_F(MultiSelectUI, AlignAndDistributeFromTheEditMenuAreOneStepEach) {
    controlWith(sf::Keyboard::LShift, sf::Keyboard::A); // Select all
    ASSERT_EQ(selected(), (Names{"a", "b", "c"}));
    h.tap(sf::Keyboard::S, true);
    const std::string before = fileBytes("Projects/lvl.orn");
    // Opens the Edit menu, then the submenu, then clicks the entry. The entry is looked for in
    // both menu windows, the second one only if the click in the first fails.
    const auto choose = [&](const char* menu, const char* entry) {
        ASSERT_TRUE(h.clickWidget("##MainMenuBar", "Edit"));
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("##Menu_00", menu));
        ASSERT_TRUE(h.clickWidget("##Menu_00", entry) || h.clickWidget("##Menu_01", entry)) << entry;
        h.frames(1);
    };

    // Right edges on b's (140): every item at x = 100.
    choose("Align", "Right");
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().undoText(), "Align 3 items");
    h.tap(sf::Keyboard::S, true);
    const std::string aligned = fileBytes("Projects/lvl.orn");
    EXPECT_TRUE(savedAt(aligned, "a", 100.f, 0.f)) << aligned;
    EXPECT_TRUE(savedAt(aligned, "b", 100.f, 0.f)) << aligned;
    EXPECT_TRUE(savedAt(aligned, "c", 100.f, 100.f)) << aligned;

    // From 0 to 140, three items of 40: gaps of 10, a and b in registry order.
    choose("Distribute", "Vertically (equal spacing)");
    ASSERT_EQ(history().size(), 2u);
    h.tap(sf::Keyboard::S, true);
    const std::string spread = fileBytes("Projects/lvl.orn");
    // The three heights take 120 of the 140 units, and the 20 left make two gaps of 10: a ends at
    // 40, b runs from 50 to 90 and c starts at 100, where it was.
    EXPECT_TRUE(savedAt(spread, "a", 100.f, 0.f)) << spread;
    EXPECT_TRUE(savedAt(spread, "b", 100.f, 50.f)) << spread;
    EXPECT_TRUE(savedAt(spread, "c", 100.f, 100.f)) << spread;

    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y);
    h.frames(1);
    // Each undo is compared with the file saved at that stage, first the aligned one and then the
    // start, which shows that the two commands are separate steps.
    h.tap(sf::Keyboard::Z, true);
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(fileBytes("Projects/lvl.orn"), aligned);
    h.tap(sf::Keyboard::Z, true);
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(fileBytes("Projects/lvl.orn"), before);
    h.tap(sf::Keyboard::Y, true);
    h.tap(sf::Keyboard::Y, true);
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(fileBytes("Projects/lvl.orn"), spread);
}

TEST_F(MultiSelectUI, TextThatIsNoLevelIsIgnoredWithANoticeAndCutDeletes) {
    sf::Clipboard::setString("shopping list: apples");
    const std::string before = scene().projectText();
    h.tap(sf::Keyboard::V, true);
    EXPECT_EQ(scene().projectText(), before);
    EXPECT_EQ(h.editor->notice, "The clipboard holds no items of a level");
    // A refused paste leaves no step behind, which the count of 2 at the end of the test relies
    // on.
    EXPECT_EQ(history().size(), 0u);

    clickWorld({10.f, 110.f});
    h.tap(sf::Keyboard::X, true);
    EXPECT_FALSE(scene().items.contains("c"));
    // The name c is free again after the cut, so the pasted item takes it and does not become c2.
    h.tap(sf::Keyboard::V, true);
    EXPECT_TRUE(scene().items.contains("c")) << "the cut item comes back under its name";
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(MultiSelectUI, SnapPutsDragsOnTheGridAndWithoutItMovesLandOnWholeUnits) {
    // At zoom 1.3 a drag of 5 pixels is 6.5 units: without "Snap" it lands on 6 or 7.
    const sf::Vector2i view = h.viewCentre();
    h.wheel(-1.f, view.x, view.y);
    h.frames(1);
    // The fractional zoom is what the test needs: at zoom 1 a drag by whole pixels would give
    // whole units without any rounding.
    ASSERT_FLOAT_EQ(h.editor->camera.zoom, 1.3f);
    clickWorld({10.f, 10.f});
    hold(sf::Keyboard::LControl);
    dragWorld({10.f, 10.f}, {17.f, 13.f});
    letGo(sf::Keyboard::LControl);
    const sf::Vector2f loose = position("a");
    // The exact end depends on how the points fall on pixels, so the test asks just that a has
    // moved and that both coordinates are whole numbers.
    EXPECT_NE(loose, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(loose.x, std::round(loose.x));
    EXPECT_EQ(loose.y, std::round(loose.y));

    // N over the Main view switches "Snap" on: a Control drag lands on the 10 x 10 grid.
    h.mouseMove(view.x, view.y);
    h.frames(1);
    h.tap(sf::Keyboard::N);
    ASSERT_TRUE(scene().snapping.enabled);
    hold(sf::Keyboard::LControl);
    // The drag starts 10 units inside a, wherever the loose one left it, and goes (23, 7) further.
    // As 23 is more than two grid steps, a must end to the right of its old place even when it is
    // rounded down.
    dragWorld(loose + sf::Vector2f(10.f, 10.f), loose + sf::Vector2f(33.f, 17.f));
    letGo(sf::Keyboard::LControl);
    const sf::Vector2f snapped = position("a");
    EXPECT_EQ(std::fmod(snapped.x, 10.f), 0.f) << snapped.x;
    EXPECT_EQ(std::fmod(snapped.y, 10.f), 0.f) << snapped.y;
    EXPECT_GT(snapped.x, loose.x);

    // The saved file holds the grid position.
    h.tap(sf::Keyboard::S, true);
    std::ifstream saved("Projects/lvl.orn");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    std::ostringstream expected;
    // Writes the position as the project file prints it, between the values that stand around it
    // in the item's line.
    expected << " -1 -1 1 0 2 " << snapped.x << ' ' << snapped.y << " 0 1 1 0 0 ";
    EXPECT_NE(text.find(expected.str()), std::string::npos) << text;
}

TEST_F(MultiSelectUI, AltArrowsNudgeTheSelectionByUnitsTenUnitsOrGridSteps) {
    // b, the item the panel shows, sits off the grid by 5 from a: steps are
    // measured on the selection's bounds (a's corner), not on b.
    ASSERT_TRUE(scene().edits.moveItems({"b"}, {5.f, 3.f}));
    history().clear();
    clickWorld({10.f, 10.f});
    shiftClickWorld({115.f, 10.f});
    ASSERT_EQ(scene().selectedName, "b");
    // Each case starts where the one before it ended, so their order matters. The last one goes
    // from y = -91 down ten grid lines: the first is -90, the tenth is 0.
    const struct Case {
        bool shift, snap;
        sf::Keyboard::Key key;
        sf::Vector2f a;
    } cases[] = {
        {false, false, sf::Keyboard::Right, {1.f, 0.f}},  {true, false, sf::Keyboard::Down, {1.f, 10.f}},
        {false, true, sf::Keyboard::Left, {0.f, 10.f}},   // to the grid line left of x = 1
        {false, true, sf::Keyboard::Left, {-10.f, 10.f}}, // on a line: the next one
        {true, true, sf::Keyboard::Up, {-10.f, -90.f}},   // ten lines up
        {false, false, sf::Keyboard::Up, {-10.f, -91.f}}, {true, true, sf::Keyboard::Down, {-10.f, 0.f}},
    };
    for (const Case& c : cases) {
        // Snapping is set directly for each case, so switching it adds no step to the history.
        scene().snapping.enabled = c.snap;
        hold(sf::Keyboard::LAlt);
        if (c.shift)
            hold(sf::Keyboard::LShift);
        h.keyDown(c.key);
        h.frames(1);
        h.keyUp(c.key);
        h.frames(1);
        if (c.shift)
            letGo(sf::Keyboard::LShift);
        letGo(sf::Keyboard::LAlt);
        EXPECT_EQ(position("a"), c.a);
        // The offset of b stays (105, 3) with snapping as well; if each item were snapped by
        // itself, b would be pulled onto the grid and the offset would change.
        EXPECT_EQ(position("b") - position("a"), sf::Vector2f(105.f, 3.f));
    }
    EXPECT_EQ(h.editor->camera.center(), sf::Vector2f(0.f, 0.f)) << "Alt + arrows do not pan";
    EXPECT_EQ(history().size(), std::size(cases)) << "one step per press";

    // A snapped Control drag of both: a's corner lands on the grid, b keeps its offset.
    scene().snapping.enabled = true;
    // The drag grabs b, which now stands at (95, 3), yet the snapping is still measured on a's
    // corner: (-10, 0) plus (33, 17) is (23, 17), and the nearest grid point is (20, 20).
    hold(sf::Keyboard::LControl);
    dragWorld({120.f, 10.f}, {153.f, 27.f});
    letGo(sf::Keyboard::LControl);
    EXPECT_EQ(position("a"), sf::Vector2f(20.f, 20.f)) << "(-10, 0) moved by (33, 17), on the grid";
    EXPECT_EQ(position("b") - position("a"), sf::Vector2f(105.f, 3.f));
}

TEST_F(MultiSelectUI, ASnappedPasteOfSeveralItemsPutsTheirBoundsCornerOnTheGrid) {
    // Puts b at (105, 3), so the bounds of both run from (0, 0) to (145, 43) and their centre is
    // (72.5, 21.5).
    ASSERT_TRUE(scene().edits.moveItems({"b"}, {5.f, 3.f}));
    clickWorld({10.f, 10.f});
    shiftClickWorld({115.f, 10.f});
    h.tap(sf::Keyboard::C, true);
    scene().snapping.enabled = true;
    // Without snapping the corner would land near (190.5, 149.5), off the grid both ways, so a
    // paste that ignored the grid would be noticed.
    const sf::Vector2i mouse = h.worldToWindow({263.f, 171.f});
    h.mouseMove(mouse.x, mouse.y);
    h.frames(2);
    h.tap(sf::Keyboard::V, true);
    ASSERT_EQ(selected(), (Names{"a2", "b2"}));
    EXPECT_EQ(std::fmod(position("a2").x, 10.f), 0.f) << position("a2").x;
    EXPECT_EQ(std::fmod(position("a2").y, 10.f), 0.f) << position("a2").y;
    EXPECT_EQ(position("b2") - position("a2"), sf::Vector2f(105.f, 3.f));
    // Near the mouse: the pasted bounds' centre is within a grid step of it.
    const sf::Vector2f world = h.editor->camera.windowToWorld(sf::Vector2f(mouse));
    EXPECT_NEAR(position("a2").x + 72.5f, world.x, 10.f);
    EXPECT_NEAR(position("a2").y + 21.5f, world.y, 10.f);
}

TEST_F(MultiSelectUI, ShiftSnapsAGizmoRotationToFifteenDegrees) {
    clickWorld({10.f, 10.f});
    h.tap(sf::Keyboard::R);
    // Shift goes down after R, so R is pressed plain, and stays down until the button is up, so
    // the last move of the drag is still snapped.
    hold(sf::Keyboard::LShift);
    const sf::Vector2i grab = h.worldToWindow({10.f, 0.f});
    h.mouseMove(grab.x, grab.y);
    h.frames(2);
    h.mouseDown(grab.x, grab.y);
    h.frames(1);
    // Five moves of 4 pixels turn a by 20 degrees, which lies nearer to 15 than to 30.
    for (int step = 1; step <= 5; ++step) {
        h.mouseMove(grab.x + 4 * step, grab.y);
        h.frames(1);
    }
    h.mouseUp(grab.x + 20, grab.y);
    h.frames(2);
    letGo(sf::Keyboard::LShift);
    EXPECT_FLOAT_EQ(scene().items["a"].sprite->getRotation(), 15.f) << "20 degrees of drag";
}

TEST_F(MultiSelectUI, LayersViewLocksAndHidesAndALockedItemIgnoresGestures) {
    scene().items["c"].layer = 2;
    ASSERT_TRUE(h.clickWidget("Scene assets", "Layers"));
    h.frames(2);
    // Taken after c was put on layer 2 directly, so the two undos at the end lead back to a level
    // that already has c there.
    const std::string before = scene().projectText();

    // The lock of a: one step, saved with the level.
    ASSERT_TRUE(h.clickWidget("Scene assets", "a locked"));
    h.frames(1);
    EXPECT_TRUE(scene().items["a"].locked);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_NE(scene().projectText().find("#block locks 1\n\"a\"\n"), std::string::npos);

    // A click on a picks nothing; a band over a and b selects b; Ctrl+Delete leaves a.
    clickWorld({10.f, 10.f});
    EXPECT_TRUE(selected().empty());
    // The same band selects both a and b in the rubber band test; here the lock alone makes the
    // difference.
    dragWorld({-60.f, -60.f}, {150.f, 20.f});
    EXPECT_EQ(selected(), (Names{"b"}));
    ASSERT_TRUE(h.clickWidget("Scene assets", "a")); // the view still selects it
    h.frames(1);
    EXPECT_EQ(selected(), (Names{"a"}));
    h.tap(sf::Keyboard::Delete, true);
    EXPECT_TRUE(scene().items.contains("a"));

    // The eye of layer 0 hides a and b, not c on layer 2; one step.
    ASSERT_TRUE(h.clickWidget("Scene assets", "Layer 0 shown"));
    h.frames(1);
    EXPECT_FALSE(scene().items["a"].visible);
    EXPECT_FALSE(scene().items["b"].visible);
    EXPECT_TRUE(scene().items["c"].visible);
    // The lock and the eye are the two steps, so the Ctrl+Delete that left a in place has added
    // none.
    ASSERT_EQ(history().size(), 2u);

    // The filter keeps the layers and rows whose items hold the text.
    ASSERT_TRUE(h.clickWidget("Scene assets", "Filter"));
    h.text("c");
    h.frames(2);
    // Starts the record of drawn widgets afresh. Without it the rows drawn before the filter was
    // typed could still be found, and the checks for missing rows would fail.
    uiprobe::setRecording(true);
    h.frames(1);
    sf::Vector2i at;
    EXPECT_TRUE(h.widgetCentre("Scene assets", "Layer 2", at));
    EXPECT_FALSE(h.widgetCentre("Scene assets", "Layer 0", at));
    EXPECT_FALSE(h.widgetCentre("Scene assets", "a locked", at));
    // Enter ends the typing in the filter, so that the Ctrl+Z below reaches the level and not the
    // text field.
    h.tap(sf::Keyboard::Enter);

    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y);
    h.frames(1);
    h.tap(sf::Keyboard::Z, true);
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(scene().projectText(), before);
}

TEST_F(MultiSelectUI, ClipboardKeysLeaveTileEditModeAlone) {
    // The tile map uses an image the level already has and stands at (300, 300), away from the
    // three sprites.
    ASSERT_TRUE(scene().edits.createFromFile("ground", "Projects/lvl/a.png", KindTileMap, TileMapShape{{8, 8}, {4, 4}},
                                             {300.f, 300.f}));
    scene().items["ground"].selected = true;
    scene().select("ground", KindTileMap);
    // Opens the Tiles section of the panel, where the "Edit mode" button is drawn.
    scene().properties.openSections = 1u << PropertiesPanel::Tiles;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Properties", "Edit mode"));
    ASSERT_TRUE(scene().properties.editMode);
    // A known text on the clipboard: a copy or cut that got through would replace it, and a cut
    // would also change the level's text.
    sf::Clipboard::setString("kept");
    const std::string before = scene().projectText();
    h.tap(sf::Keyboard::C, true);
    h.tap(sf::Keyboard::X, true);
    EXPECT_EQ(sf::Clipboard::getString().toAnsiString(), "kept");
    EXPECT_EQ(scene().projectText(), before);
}

} // namespace
