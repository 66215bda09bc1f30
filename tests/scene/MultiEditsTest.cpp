// Edits of several items at once without a window: each is one step of the
// history that undoes to the level's text before it and redoes to the text
// after it; rotation and scale act about the given centre; the selection
// helpers (toggle, replace / add, bounds, band hits).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <filesystem>
#include <functional>

#include "scene/FragmentFiles.h"
#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"

namespace {

// The tests run in a temporary working folder with a level of three 20 x 10 sprites that share one
// image: a at (0, 0), b at (100, 0) and c at (0, 100). The positions and bounds expected below are
// worked out from these numbers, so moving or resizing a sprite here changes many expected values.
class MultiEdits : public ::testing::Test {
protected:
    void SetUp() override {
        // The working folder has to change first: the paths below are relative and would otherwise
        // land wherever the test run was started.
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/lvl");
        sf::Image image;
        image.create(20, 10, sf::Color::Green);
        image.saveToFile("Projects/lvl/box.png");
        sprite("a", {0.f, 0.f});
        sprite("b", {100.f, 0.f});
        sprite("c", {0.f, 100.f});
        // Creating the sprites is not part of what a test counts; the history sizes expected below
        // start from zero here.
        edits.history.clear();
    }

    // The assertion returns from this helper alone, which is why it is void. A failure here still
    // counts as a fatal failure of SetUp, and GoogleTest then skips the test body.
    void sprite(const std::string& name, sf::Vector2f at) {
        ASSERT_TRUE(edits.createFromFile(name, "Projects/lvl/box.png", KindSprite, TileMapShape{}, at));
    }

    // The name must be that of an existing sprite item, since its drawable is dereferenced without
    // a check.
    sf::Vector2f position(const std::string& name) { return scene.items[name].sprite->getPosition(); }

    orntest::TempDir dir;
    // Members are destroyed in reverse order, so this goes before dir, whose folder is the working
    // folder while the test runs.
    std::unique_ptr<orntest::ScopedCwd> cwd;
    // The scene below is given pointers to these flags and to the gizmo, so they have to be
    // declared before it and outlive it.
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};
    // A reference into scene, so it has to be declared after it.
    LevelEdits& edits = scene.edits;
};

// Every row of the table runs through the same cycle of edit, undo, redo and undo. State is
// compared as the whole project text, so a value changed by mistake on an item outside the edit
// shows up as well, as long as it is saved.
TEST_F(MultiEdits, EachEditOfSeveralItemsIsOneStepThatUndoesAndRedoes) {
    const std::vector<std::string> ab{"a", "b"};
    const struct Case {
        const char* label;
        // The lambdas hold ab by reference, which is fine as they are called in the loop below
        // while ab still exists.
        std::function<EditResult(LevelEdits&)> edit;
        const char* menuText;
    } cases[] = {
        {"move",
         [&](LevelEdits& e) {
             return e.moveItems(ab, {5.f, -3.f});
         },
         "Move 2 items"},
        {"rotate",
         [&](LevelEdits& e) {
             return e.rotateItems(ab, 90.f, {50.f, 0.f});
         },
         "Rotate 2 items"},
        {"scale",
         [&](LevelEdits& e) {
             // Along x, a goes to 50 + (0 - 50) * 2 = -50 and b to 50 + (100 - 50) * 2 = 150. Both
             // lie at the height of the centre, so their y stays 0.
             return e.scaleItems(ab, {2.f, 0.5f}, {50.f, 0.f});
         },
         "Scale 2 items"},
        {"duplicate", [&](LevelEdits& e) { return e.duplicateItems(ab); }, "Duplicate 2 items"},
        {"delete", [&](LevelEdits& e) { return e.deleteItems(ab); }, "Delete 2 items"},
        {"hide", [&](LevelEdits& e) { return e.setItemsVisible(ab, false); }, "Hide 2 items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = scene.projectText();
        ASSERT_TRUE(c.edit(edits));
        const std::string after = scene.projectText();
        // Without this check an edit that did nothing would pass the comparisons after undo and
        // redo.
        EXPECT_NE(after, before);
        EXPECT_EQ(edits.history.size(), 1u);
        EXPECT_EQ(edits.history.undoText(), c.menuText);
        ASSERT_TRUE(edits.undo());
        EXPECT_EQ(scene.projectText(), before);
        ASSERT_TRUE(edits.redo());
        EXPECT_EQ(scene.projectText(), after);
        // Puts the level back for the next row, which relies on a and b being where SetUp left
        // them. The history is then emptied so that the next row again expects a size of 1.
        ASSERT_TRUE(edits.undo());
        edits.history.clear();
    }
}

// Merging depends on the names given: repeated moves of a and b join one step, while a move of a
// and c opens a second one although a is in both selections.
TEST_F(MultiEdits, FramesOfOneGestureMergeAndAnotherSelectionStartsAStep) {
    const std::string before = scene.projectText();
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(edits.moveItems({"a", "b"}, {1.f, 0.f}));
    EXPECT_EQ(edits.history.size(), 1u);
    ASSERT_TRUE(edits.moveItems({"a", "c"}, {1.f, 0.f}));
    EXPECT_EQ(edits.history.size(), 2u);
    // a takes part in both selections and moves 5 * 1 + 1 = 6, while b moves with the first one
    // alone and ends at 100 + 5 = 105.
    EXPECT_EQ(position("a"), sf::Vector2f(6.f, 0.f));
    EXPECT_EQ(position("b"), sf::Vector2f(105.f, 0.f));
    // Two steps need two undos: the first takes a and c back by 1, the second takes a and b back
    // by the merged 5.
    edits.undo();
    edits.undo();
    EXPECT_EQ(scene.projectText(), before);
}

TEST_F(MultiEdits, RotationAndScaleActAboutTheCentreAndKeepEachItemsOwnRotation) {
    // Set on the drawable directly and so outside the history. b needs an angle of its own to show
    // that the turn is added to it, 30 + 90 = 120, and does not replace it.
    scene.items["b"].sprite->setRotation(30.f);
    // A quarter turn about (50, 0): a at (0, 0) goes to (50, -50), b at (100, 0) to (50, 50).
    ASSERT_TRUE(edits.rotateItems({"a", "b"}, 90.f, {50.f, 0.f}));
    // Positions after a turn go through sine and cosine, so they are compared with a tolerance. In
    // SFML y grows downwards and a positive angle turns clockwise on screen: a, left of the
    // centre, ends above it.
    EXPECT_NEAR(position("a").x, 50.f, 1e-3f);
    EXPECT_NEAR(position("a").y, -50.f, 1e-3f);
    EXPECT_NEAR(position("b").x, 50.f, 1e-3f);
    EXPECT_NEAR(position("b").y, 50.f, 1e-3f);
    EXPECT_FLOAT_EQ(scene.items["a"].sprite->getRotation(), 90.f);
    EXPECT_FLOAT_EQ(scene.items["b"].sprite->getRotation(), 120.f);
    edits.history.seal();

    // Scale about (50, 0): distances double along x, halve along y.
    ASSERT_TRUE(edits.scaleItems({"a", "c"}, {2.f, 0.5f}, {50.f, 0.f}));
    // a starts from the place the turn gave it, (50, -50): x is 50 + (50 - 50) * 2 = 50 and y is
    // -50 * 0.5 = -25. c starts from (0, 100): x is 50 + (0 - 50) * 2 = -50 and y is 100 * 0.5 =
    // 50.
    EXPECT_NEAR(position("a").x, 50.f, 1e-3f);
    EXPECT_NEAR(position("a").y, -25.f, 1e-3f);
    EXPECT_NEAR(position("c").x, -50.f, 1e-3f);
    EXPECT_NEAR(position("c").y, 50.f, 1e-3f);
    EXPECT_EQ(scene.items["c"].sprite->getScale(), sf::Vector2f(2.f, 0.5f));
    // Unequal factors leave the angle alone, even on an item that stands at a quarter turn.
    EXPECT_FLOAT_EQ(scene.items["a"].sprite->getRotation(), 90.f);
}

TEST_F(MultiEdits, DuplicatesAreNamedAsForOneAndMissingNamesAreLeftOut) {
    // A name without an item does not refuse the edit; it is skipped and the others are still
    // copied.
    const EditResult copies = edits.duplicateItems({"a", "b", "ghost"});
    ASSERT_TRUE(copies);
    // For copies, the affected names are those of the new items and not of their sources.
    EXPECT_EQ(copies.affected, (std::vector<std::string>{"a2", "b2"}));
    EXPECT_EQ(position("b2"), position("b"));
    // The missing name stands between two existing ones, so the check also shows that skipping it
    // does not end the work on the list.
    const EditResult gone = edits.deleteItems({"a2", "ghost", "b2"});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone.affected, (std::vector<std::string>{"a2", "b2"}));
    EXPECT_FALSE(scene.items.contains("a2"));
    // With the missing name left out nothing remains to delete, and the result is false.
    EXPECT_FALSE(edits.deleteItems({"ghost"}));
    EXPECT_FALSE(edits.setItemsVisible({"a", "b"}, true)) << "nothing changes: no step";
    // The two steps are the duplication and the deletion; the two refused calls added none.
    EXPECT_EQ(edits.history.size(), 2u);
}

TEST_F(MultiEdits, SelectionTogglesAddsReplacesAndHasBounds) {
    // An item's selected flag and the scene's selected name are separate state, so the test sets
    // up both before it toggles.
    scene.items["a"].selected = true;
    scene.select("a", KindSprite);
    scene.toggleInSelection("b");
    EXPECT_EQ(scene.selectedItemNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(scene.selectedName, "b") << "the item added is the one the panel shows";
    EXPECT_EQ(scene.properties.itemName, "b");

    // Bounds of a (0,0 20x10) and b (100,0 20x10).
    const sf::FloatRect bounds = scene.selectionBounds();
    // b reaches from x = 100 to 120, which gives the width. c lies at y = 100 but is not selected,
    // so the height stays 10.
    EXPECT_EQ(bounds, sf::FloatRect(0.f, 0.f, 120.f, 10.f));

    scene.toggleInSelection("b");
    EXPECT_EQ(scene.selectedItemNames(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(scene.selectedName, "a") << "the panel moves to the item left";
    // Taking the last item out leaves no item for the panel, which shows as KindNone.
    scene.toggleInSelection("a");
    EXPECT_EQ(scene.selectedKind, KindNone);

    // Band hits: edges touching count, hidden items do not.
    scene.items["c"].visible = false;
    // The band covers x 20 to 100 and y 10 to 210. It meets a at its corner (20, 10) and b at its
    // corner (100, 10). c, at x 0 to 20 and y 100 to 110, would touch the band's left edge too and
    // is missing just because it is hidden.
    EXPECT_EQ(scene.itemsTouching(sf::FloatRect(20.f, 10.f, 80.f, 200.f)), (std::vector<std::string>{"a", "b"}));
    // The second argument tells whether to add to the selection (true) or replace it (false).
    // Selecting by name also works for the hidden c.
    scene.selectItems({"c"}, false);
    scene.selectItems({"a"}, true);
    // c was selected before a, yet a comes first: the list does not follow the order of selecting.
    EXPECT_EQ(scene.selectedItemNames(), (std::vector<std::string>{"a", "c"}));
    scene.selectItems({"b"}, false);
    EXPECT_EQ(scene.selectedItemNames(), (std::vector<std::string>{"b"}));
    scene.selectAllItems();
    EXPECT_EQ(scene.selectedItemNames(), (std::vector<std::string>{"a", "b"})) << "hidden c is left out";
}

TEST_F(MultiEdits, AFragmentHoldsTheItemsWithTheirAssetsAndPastesUnderFreeNames) {
    const std::string fragment = edits.fragmentText({"a", "c"});
    // A result of 0 means that the fragment starts with this text. It has the form of a level of
    // its own, and the image that a and c share is listed once.
    EXPECT_EQ(fragment.find("#1.3\n#texture_loc\n1\n3 Projects/lvl/box.png "), 0u) << fragment;
    // An item line begins with the item's name followed by a space, so a line feed, the name and a
    // space find it without matching other text.
    EXPECT_NE(fragment.find("\na "), std::string::npos);
    EXPECT_EQ(fragment.find("\nb "), std::string::npos);

    // Into the same level: a and c are taken, the asset is the level's own.
    const std::string before = scene.projectText();
    // A position given by pointer is where the centre of the pasted items goes; a null pointer, as
    // further below, pastes them where they were copied.
    const sf::Vector2f at(500.f, 500.f);
    const EditResult pasted = edits.pasteFragment(fragment, &at);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted.affected, (std::vector<std::string>{"a2", "c2"}));
    // The image is already an asset of this level and is reused, so the copies draw with the very
    // texture of their sources.
    EXPECT_EQ(scene.assets.size(), 1u);
    // a and c span (0, 0) to (20, 110): their centre (10, 55) lands at (500, 500).
    EXPECT_EQ(position("a2"), sf::Vector2f(490.f, 445.f));
    // The shift is (500 - 10, 500 - 55) = (490, 445) for both items, so c at (0, 100) lands at
    // (490, 545) and the distance between the two is kept.
    EXPECT_EQ(position("c2"), sf::Vector2f(490.f, 545.f));
    EXPECT_EQ(scene.items["a2"].texture, scene.items["a"].texture);
    EXPECT_EQ(edits.history.size(), 1u);
    EXPECT_EQ(edits.history.undoText(), "Paste 2 items");
    edits.undo();
    EXPECT_EQ(scene.projectText(), before);

    // Into another, empty level, in place: the level's text is the fragment.
    TransformType otherGizmo;
    Scene other{&otherGizmo, &autoUpdate, &quiet, &multiple};
    ASSERT_TRUE(other.edits.pasteFragment(fragment, nullptr));
    // The texts can be equal because no name is taken in the empty level and nothing is shifted.
    EXPECT_EQ(other.projectText(), fragment);
}

TEST_F(MultiEdits, AFragmentCarriesMarkersTypesAndPropertiesAndItsReferencesFollowNewNames) {
    // a is a "Door" pointing at the marker "exit"; the type's defaults are partly overridden.
    ASSERT_TRUE(edits.addType("Door"));
    // The type gives locked = true and key = red. The item a later sets its own key to blue, so
    // what it shows is locked = true from the type and key = blue from itself.
    ASSERT_TRUE(edits.setProperty(PropertyOwner::type("Door"), "locked", true));
    ASSERT_TRUE(edits.setProperty(PropertyOwner::type("Door"), "key", std::string("red")));
    ASSERT_TRUE(edits.addType("Unused"));
    ASSERT_TRUE(edits.setProperty(PropertyOwner::level(), "music", std::string("theme.ogg")));
    ASSERT_TRUE(edits.addMarker("exit", orn::MarkerShape::Rectangle, {40.f, 40.f}));
    ASSERT_TRUE(edits.setMarkerSize("exit", {16.f, 8.f}));
    ASSERT_TRUE(edits.setItemType("a", "Door"));
    ASSERT_TRUE(edits.setProperty(PropertyOwner::item("a"), "key", std::string("blue")));
    // Two kinds of reference are needed: exit is copied along with a, while b, named next, stays
    // behind.
    ASSERT_TRUE(edits.setProperty(PropertyOwner::item("a"), "leads to", orn::ItemRef{"exit"}));
    ASSERT_TRUE(edits.setProperty(PropertyOwner::item("a"), "neighbour", orn::ItemRef{"b"}));
    // This lock is there to show that it does not travel with the fragment.
    ASSERT_TRUE(edits.setItemsLocked({"a"}, true));

    const std::string fragment = edits.fragmentText({"a", "exit"});
    // Types and properties have no place in the item lines, so the fragment carries the section
    // that follows them.
    EXPECT_NE(fragment.find("\n#level_data 1\n"), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("type \"Door\""), std::string::npos);
    EXPECT_EQ(fragment.find("Unused"), std::string::npos) << "only the types the items have";
    EXPECT_EQ(fragment.find("music"), std::string::npos) << "the level's own properties stay";
    EXPECT_EQ(fragment.find("#block locks"), std::string::npos);

    // Same level: both names are taken; the reference inside the fragment
    // follows, the one to b (not copied) keeps pointing at b.
    const std::string before = scene.projectText();
    const sf::Vector2f at(500.f, 500.f);
    const EditResult pasted = edits.pasteFragment(fragment, &at);
    ASSERT_TRUE(pasted) << pasted.refusal;
    EXPECT_EQ(pasted.affected, (std::vector<std::string>{"a2", "exit2"}));
    // Refers to the item in the scene, so it must not be used after the undo below, which takes
    // the pasted item away.
    const Object& door = scene.items["a2"];
    EXPECT_EQ(door.type, "Door");
    EXPECT_FALSE(door.locked) << "a pasted item is free to be placed";
    const orn::Property* leads = orn::findProperty(door.properties, "leads to");
    ASSERT_TRUE(leads);
    EXPECT_EQ(std::get<orn::ItemRef>(leads->value).name, "exit2");
    EXPECT_EQ(std::get<orn::ItemRef>(orn::findProperty(door.properties, "neighbour")->value).name, "b");
    ASSERT_TRUE(scene.items["exit2"].marker);
    EXPECT_EQ(scene.items["exit2"].marker->size, sf::Vector2f(16.f, 8.f));
    // The two types are Door and Unused, as before the paste.
    EXPECT_EQ(scene.types.size(), 2u) << "the level's Door is used, not a second one";
    EXPECT_EQ(edits.history.undoText(), "Paste 2 items");
    const std::string after = scene.projectText();
    edits.undo();
    EXPECT_EQ(scene.projectText(), before);
    edits.redo();
    EXPECT_EQ(scene.projectText(), after);

    // Another level whose Door has another "locked" default and lacks "key":
    // the missing default is added, and the pasted door keeps the value it showed.
    TransformType otherGizmo;
    Scene other{&otherGizmo, &autoUpdate, &quiet, &multiple};
    ASSERT_TRUE(other.edits.addType("Door"));
    ASSERT_TRUE(other.edits.setProperty(PropertyOwner::type("Door"), "locked", false));
    // Adding the type and its default were edits too; they are cleared so that the size of 1
    // checked below is the paste alone.
    other.edits.history.clear();
    const std::string otherBefore = other.projectText();
    ASSERT_TRUE(other.edits.pasteFragment(fragment, nullptr));
    EXPECT_EQ(other.edits.history.size(), 1u);
    const orn::ItemType* otherDoor = orn::findType(other.types, "Door");
    ASSERT_TRUE(otherDoor);
    // The level's own default comes first and the one brought by the fragment is appended, which
    // the checks by index below rely on.
    ASSERT_EQ(otherDoor->defaults.size(), 2u);
    EXPECT_EQ(std::get<bool>(otherDoor->defaults[0].value), false) << "the level's own default stays";
    EXPECT_EQ(otherDoor->defaults[1].name, "key");
    // The effective list joins the type's defaults with the item's own values. The door showed
    // locked = true from its type, and the default here is false, so the pasted item can show true
    // only through a value of its own.
    const orn::PropertyList shown = orn::effectiveProperties(other.types, "Door", other.items["a"].properties);
    const orn::PropertyList shownThere = orn::effectiveProperties(scene.types, "Door", scene.items["a"].properties);
    // Runs over what the source level shows, so it finds a value that is missing or different
    // here, but not an extra one.
    for (const orn::Property& p : shownThere) {
        const orn::Property* here = orn::findProperty(shown, p.name);
        ASSERT_TRUE(here) << p.name;
        EXPECT_TRUE(here->value == p.value) << p.name;
    }
    // The name exit is free in this level, so neither the marker nor the reference to it is
    // renamed.
    EXPECT_EQ(std::get<orn::ItemRef>(orn::findProperty(other.items["a"].properties, "leads to")->value).name, "exit");
    other.edits.undo();
    EXPECT_EQ(other.projectText(), otherBefore) << "the types table is part of the one step";

    // Into an empty level, in place: a level with exactly the fragment's entries and types.
    TransformType emptyGizmo;
    Scene empty{&emptyGizmo, &autoUpdate, &quiet, &multiple};
    ASSERT_TRUE(empty.edits.pasteFragment(fragment, nullptr));
    EXPECT_EQ(empty.projectText(), fragment);
}

TEST_F(MultiEdits, FilesOutsideTheLevelFolderAreCopiedUnderFreeNamesAndOutsideTheRootNeverRead) {
    namespace ff = fragmentfiles;
    std::filesystem::create_directories("Projects/two");
    const std::string fragment = edits.fragmentText({"a"});
    TransformType otherGizmo;
    Scene other{&otherGizmo, &autoUpdate, &quiet, &multiple};
    EXPECT_TRUE(ff::filesToCopy(scene, fragment, "Projects/lvl").empty()) << "the level's own file";
    // The same fragment asks for a copy here, because this level does not have the image and is
    // kept in another folder.
    const std::vector<std::string> files = ff::filesToCopy(other, fragment, "Projects/two");
    ASSERT_EQ(files, (std::vector<std::string>{"Projects/lvl/box.png"}));

    // A different box.png is in the way: the copy is box_2.png, and a second
    // copy finds it there and writes nothing.
    sf::Image red;
    // The size and colour differ from the level's green 20 x 10 image, so the two files share a
    // name but not their content.
    red.create(4, 4, sf::Color::Red);
    ASSERT_TRUE(red.saveToFile("Projects/two/box.png"));
    const auto size = std::filesystem::file_size("Projects/two/box.png");
    std::map<std::string, std::string> placed;
    std::string reason;
    // Fills placed with the path named in the fragment as the key and the path of its copy as the
    // value; the paste below takes this map.
    ASSERT_TRUE(ff::copyIntoFolder(files, "Projects/two", placed, reason)) << reason;
    EXPECT_EQ(placed.at("Projects/lvl/box.png"), "Projects/two/box_2.png");
    // The file that was in the way keeps its size, so the copy did not overwrite it.
    EXPECT_EQ(std::filesystem::file_size("Projects/two/box.png"), size);
    EXPECT_EQ(std::filesystem::file_size("Projects/two/box_2.png"), std::filesystem::file_size("Projects/lvl/box.png"));
    EXPECT_TRUE(ff::filesToWrite(files, ff::plannedPlaces(files, "Projects/two")).empty());
    // Two files of one name from different folders take different names.
    std::filesystem::create_directories("Projects/three");
    std::filesystem::copy_file("Projects/two/box.png", "Projects/three/box.png");
    // The places are worked out without this test creating the folder. The order of the list
    // decides: the first file gets the plain name, the second finds it taken by different content.
    const auto both = ff::plannedPlaces({"Projects/three/box.png", "Projects/lvl/box.png"}, "Projects/four");
    EXPECT_EQ(both.at("Projects/three/box.png"), "Projects/four/box.png");
    EXPECT_EQ(both.at("Projects/lvl/box.png"), "Projects/four/box_2.png");

    // The paste names the copy.
    ASSERT_TRUE(other.edits.pasteFragment(fragment, nullptr, {}, placed));
    // An asset's key is its path without the leading Projects folder.
    ASSERT_TRUE(other.assets.contains("two/box_2.png"));
    EXPECT_EQ(other.assets["two/box_2.png"].path, "Projects/two/box_2.png");
    EXPECT_EQ(other.items["a"].texture, &other.assets["two/box_2.png"].texture);
    EXPECT_EQ(other.assets.size(), 1u);

    // A fragment naming a file outside the level root: never offered for copying.
    orntest::TempDir elsewhere;
    // The file really exists, so the empty answer below comes from where it lies and not from its
    // absence.
    const std::string outside = elsewhere.file("secret.png");
    red.saveToFile(outside);
    std::string pointingOut = fragment;
    pointingOut.replace(pointingOut.find("Projects/lvl/box.png"), std::string("Projects/lvl/box.png").size(), outside);
    EXPECT_TRUE(ff::filesToCopy(other, pointingOut, "Projects/two").empty());
}

TEST_F(MultiEdits, TextThatIsNoFragmentIsRefusedAndChangesNothing) {
    const std::string before = scene.projectText();
    // The third text is a well-formed level, but it has no items and so offers nothing to paste.
    // The last one has another version marker.
    const char* texts[] = {"", "hello world", "#1.3\n#texture_loc\n0\n#other_objects\n0\n", "#1.2 0"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const EditResult result = edits.pasteFragment(text, nullptr);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.refusal.empty());
    }
    EXPECT_EQ(scene.projectText(), before);
    EXPECT_EQ(edits.history.size(), 0u);
}

TEST_F(MultiEdits, LocksAreSavedInTheirOwnBlockAfterTheItemsAndUndoAsOneStep) {
    const std::string before = scene.projectText();
    ASSERT_TRUE(edits.setItemsLocked({"a", "c"}, true));
    EXPECT_EQ(edits.history.undoText(), "Lock 2 items");
    const std::string text = scene.projectText();
    // The item lines are as they were; the lock block follows them.
    EXPECT_EQ(text.compare(0, before.size(), before), 0);
    // The block's number is the count of names that follow, one quoted name to a line.
    EXPECT_NE(text.find("#block locks 2\n\"a\"\n\"c\"\n"), std::string::npos) << text;

    // Read back (with a block this editor does not know before it), locks are in place.
    std::string withUnknown = text;
    // The unlocked level has no section after its items, so its length is where the section
    // starts. The unknown block goes in directly after the section's heading, ahead of the locks.
    withUnknown.insert(before.size() + std::string("#level_data 1\n").size(), "#block someday 1\nfuture data\n");
    TransformType otherGizmo;
    Scene other{&otherGizmo, &autoUpdate, &quiet, &multiple};
    LoadReport report;
    ASSERT_TRUE(other.loadText(withUnknown, std::string(), &report)) << report.lines().size();
    EXPECT_TRUE(other.items["a"].locked);
    EXPECT_FALSE(other.items["b"].locked);
    EXPECT_TRUE(other.items["c"].locked);
    // A block that was not understood is kept and written again by the next save.
    EXPECT_NE(other.projectText().find("#block someday 1\nfuture data\n"), std::string::npos);

    // Locked items are neither picked nor touched by a band; the panel still edits them.
    EXPECT_EQ(scene.pickItem({5.f, 5.f}), nullptr);
    // The band covers all three sprites, and b is the one left unlocked.
    EXPECT_EQ(scene.itemsTouching(sf::FloatRect(-10.f, -10.f, 200.f, 200.f)), (std::vector<std::string>{"b"}));

    edits.undo();
    EXPECT_EQ(scene.projectText(), before);
    EXPECT_FALSE(edits.setItemsLocked({"a"}, false)) << "unlocking what is unlocked is no step";
}

TEST_F(MultiEdits, AlignAndDistributeMoveEachItemOntoTheLineOrTheEqualGap) {
    // a (0, 0), b (100, 0), c (0, 100): 20 x 10 each; bounds (0, 0) to (120, 110).
    const struct Case {
        // The expected positions follow from the bounds of all three items. For Right, x is 120 -
        // 20 = 100; for Middle, y is 110 / 2 - 10 / 2 = 50. The other coordinate stays as it was.
        Alignment alignment;
        sf::Vector2f a, b, c;
    } cases[] = {
        {Alignment::Left, {0.f, 0.f}, {0.f, 0.f}, {0.f, 100.f}},
        {Alignment::Centre, {50.f, 0.f}, {50.f, 0.f}, {50.f, 100.f}},
        {Alignment::Right, {100.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}},
        {Alignment::Top, {0.f, 0.f}, {100.f, 0.f}, {0.f, 0.f}},
        {Alignment::Middle, {0.f, 50.f}, {100.f, 50.f}, {0.f, 50.f}},
        {Alignment::Bottom, {0.f, 100.f}, {100.f, 100.f}, {0.f, 100.f}},
    };
    const std::string before = scene.projectText();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        ASSERT_TRUE(edits.alignItems({"a", "b", "c"}, c.alignment));
        EXPECT_EQ(position("a"), c.a);
        EXPECT_EQ(position("b"), c.b);
        EXPECT_EQ(position("c"), c.c);
        EXPECT_EQ(edits.history.size(), 1u);
        // Each row has to start from the same layout, since the bounds would otherwise be those
        // left by the alignment before it.
        edits.undo();
        EXPECT_EQ(scene.projectText(), before);
        edits.history.clear();
    }
    EXPECT_FALSE(edits.alignItems({"a"}, Alignment::Left)) << "one item has nothing to align with";
    EXPECT_FALSE(edits.alignItems({"a", "b"}, Alignment::Top)) << "aligned already: no step";

    // Distribute: a at 0, d at 30, b at 100 along x; widths 20: gaps become (120 - 60) / 2 = 30.
    sprite("d", {30.f, 50.f});
    // Creating d was an edit of its own and must not count as part of the distribution.
    edits.history.clear();
    // The names are given out of order: the places on the axis decide, not the list. a and b are
    // the outermost and stay, and d goes to 0 + 20 + 30 = 50 with its y unchanged.
    ASSERT_TRUE(edits.distributeItems({"b", "d", "a"}, DistributeAxis::Horizontal));
    EXPECT_EQ(position("a"), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(position("d"), sf::Vector2f(50.f, 50.f));
    EXPECT_EQ(position("b"), sf::Vector2f(100.f, 0.f));
    EXPECT_EQ(edits.history.undoText(), "Distribute 3 items");
}

} // namespace
