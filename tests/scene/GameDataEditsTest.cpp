// Edits of the level's game data without a window: every property, type and
// marker edit is one step that undoes to the saved text before and redoes to
// the text after; references follow renames and are cleared (and reported)
// by deletions; duplicates keep the data; drags merge; refusals change nothing.
#include <gtest/gtest.h>

#include <functional>

#include "scene/LevelChange.h"
#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"

using orn::ItemRef;
using orn::MarkerShape;
using orn::PropertyType;

namespace {

// Building the level is kept apart from SetUp so that tests which run a table of cases can start
// each case from the same fresh level.
class GameDataEdits : public ::testing::Test {
protected:
    void SetUp() override { makeLevel(); }

    // A sprite "door" of type Door referring to marker "spawn", a polygon
    // "zone", a level property naming "door", and a type default naming "spawn".
    void makeLevel() {
        // The old scene goes before the new one is built, so the two never exist together. From
        // here until edits is set again below, edits points to nothing valid.
        scene.reset();
        scene = std::make_unique<Scene>(&gizmo, &autoUpdate, &quiet, &multiple);
        edits = &scene->edits;
        ASSERT_TRUE(edits->addItem("door", KindSprite, "", TileMapShape{}));
        ASSERT_TRUE(edits->addMarker("spawn", MarkerShape::Point, {5.f, 6.f}));
        ASSERT_TRUE(edits->addMarker("zone", MarkerShape::Polygon, {0.f, 0.f}));
        // The type comes before its defaults and before the item that uses it, because a property
        // set on an unknown type is refused.
        ASSERT_TRUE(edits->addType("Door"));
        ASSERT_TRUE(edits->setProperty(PropertyOwner::type("Door"), "locked", true));
        ASSERT_TRUE(edits->setProperty(PropertyOwner::type("Door"), "exit", ItemRef{"spawn"}));
        ASSERT_TRUE(edits->setItemType("door", "Door"));
        ASSERT_TRUE(edits->setProperty(PropertyOwner::item("door"), "target", ItemRef{"spawn"}));
        ASSERT_TRUE(edits->setProperty(PropertyOwner::item("door"), "label", std::string("Front door")));
        ASSERT_TRUE(edits->setProperty(PropertyOwner::level(), "first", ItemRef{"door"}));
        ASSERT_TRUE(edits->setProperty(PropertyOwner::item("spawn"), "self", ItemRef{"spawn"}));
        // Building the level recorded steps of its own; without this the step counts in the tests
        // would include them.
        edits->history.clear();
    }

    std::string text() const { return scene->projectText(); }
    // An unknown item throws from at(). The pointer leads into the scene's own list, so use it
    // before the next edit.
    const orn::Property* property(const std::string& item, const std::string& name) {
        return orn::findProperty(scene->items.at(item).properties, name);
    }
    // Tells a cleared reference from a lost one: a property that is still there but names nothing
    // gives "", a property that is gone gives "<missing>". A value of another type makes std::get
    // throw.
    std::string reference(const orn::PropertyList& list, const std::string& name) {
        const orn::Property* p = orn::findProperty(list, name);
        return p ? std::get<ItemRef>(p->value).name : "<missing>";
    }

    // The scene is given the addresses of these flags and of the gizmo. Members are destroyed in
    // reverse order, so they must stay declared before the scene to outlive it.
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    std::unique_ptr<Scene> scene;
    LevelEdits* edits = nullptr;
};

} // namespace

// Each case runs on a level of its own: take the text, make the edit, take the text again, then
// walk back and forth between the two. Comparing whole project texts also catches a side effect,
// such as a reference in another entry, that an undo fails to restore.
TEST_F(GameDataEdits, EveryEditIsOneStepThatUndoesAndRedoesExactly) {
    using Edit = std::function<EditResult(LevelEdits&)>;
    // Coin is new, and Door is listed without the defaults it has in the level. The "load types"
    // case captures this table by reference, so it must outlive the cases.
    const orn::TypeTable loaded = {{"Coin", {{"value", 5}}}, {"Door", {}}};
    const struct {
        const char* what;
        Edit edit;
        // The empty default lets a row leave this out; the loop then skips the call.
        std::function<void(LevelEdits&)> prepare = nullptr; // before the level's text is taken
    } cases[] = {
        {"add item property",
         [](LevelEdits& e) { return e.addProperty(PropertyOwner::item("door"), "hp", PropertyType::Int); }},
        {"add level property",
         [](LevelEdits& e) { return e.addProperty(PropertyOwner::level(), "tint", PropertyType::Color); }},
        {"add type default",
         [](LevelEdits& e) { return e.addProperty(PropertyOwner::type("Door"), "at", PropertyType::Point); }},
        {"set value",
         [](LevelEdits& e) { return e.setProperty(PropertyOwner::item("door"), "label", std::string("x")); }},
        {"override a default",
         [](LevelEdits& e) { return e.setProperty(PropertyOwner::item("door"), "locked", false); }},
        {"change a type's value",
         [](LevelEdits& e) { return e.setProperty(PropertyOwner::item("door"), "label", 3.5); }},
        {"rename property",
         [](LevelEdits& e) { return e.renameProperty(PropertyOwner::item("door"), "label", "title"); }},
        {"move property", [](LevelEdits& e) { return e.moveProperty(PropertyOwner::item("door"), "label", 0); }},
        {"remove property", [](LevelEdits& e) { return e.removeProperty(PropertyOwner::level(), "first"); }},
        {"remove type default", [](LevelEdits& e) { return e.removeProperty(PropertyOwner::type("Door"), "locked"); }},
        {"set type", [](LevelEdits& e) { return e.setItemType("zone", "Door"); }},
        {"clear type", [](LevelEdits& e) { return e.setItemType("door", ""); }},
        {"add type", [](LevelEdits& e) { return e.addType("Enemy"); }},
        {"rename type", [](LevelEdits& e) { return e.renameType("Door", "Gate"); }},
        {"remove type", [](LevelEdits& e) { return e.removeType("Door"); }},
        {"load types", [&](LevelEdits& e) { return e.setTypes(loaded); }},
        {"add marker",
         [](LevelEdits& e) {
             return e.addMarker("area", MarkerShape::Rectangle, {1.f, 2.f});
         }},
        {"resize rectangle",
         [](LevelEdits& e) {
             // The level has no rectangle and other shapes refuse a size, so the prepare step adds
             // "area" first.
             return e.setMarkerSize("area", {64.f, 16.f});
         },
         [](LevelEdits& e) { e.addMarker("area", MarkerShape::Rectangle, {}); }},
        {"drag a vertex",
         [](LevelEdits& e) {
             // A new polygon has three vertices, so index 1 is the middle one.
             return e.setMarkerPoint("zone", 1, {40.f, -3.f});
         }},
        {"insert a vertex",
         [](LevelEdits& e) {
             return e.insertMarkerPoint("zone", 1, {20.f, -9.f});
         }},
        {"remove a vertex", [](LevelEdits& e) { return e.removeMarkerPoint("zone", 0); },
         [](LevelEdits& e) {
             // Index 3 is one past the last vertex, so this appends a fourth. Without it the
             // removal would be refused, as a polygon keeps at least three.
             e.insertMarkerPoint("zone", 3, {0.f, 30.f});
         }},
        {"move marker",
         [](LevelEdits& e) {
             return e.moveItem("spawn", {10.f, 0.f});
         }},
        {"rotate marker", [](LevelEdits& e) { return e.rotateItem("zone", 90.f); }},
        {"duplicate marker", [](LevelEdits& e) { return e.duplicateItem("zone"); }},
        {"duplicate item with data", [](LevelEdits& e) { return e.duplicateItem("door"); }},
        {"delete a referenced marker", [](LevelEdits& e) { return e.deleteItem("spawn"); }},
        {"delete a referenced item", [](LevelEdits& e) { return e.deleteItem("door"); }},
        {"delete several referenced entries",
         [](LevelEdits& e) {
             // Two entries go in one call, and the count below demands a single step for both.
             return e.deleteItems({"spawn", "zone"});
         }},
        {"rename a referenced marker", [](LevelEdits& e) { return e.renameItem("spawn", "start"); }},
    };
    for (const auto& c : cases) {
        // Also renews edits, which belonged to the previous case's scene.
        makeLevel();
        if (c.prepare) {
            c.prepare(*edits);
            // The preparation is not part of the edit under test and must not count as a step.
            edits->history.clear();
        }
        const std::string before = text();
        const EditResult result = c.edit(*edits);
        // A refused edit leaves nothing to undo, so the test stops here and prints the reason.
        ASSERT_TRUE(result) << c.what << ": " << result.refusal;
        const std::string after = text();
        // Without this an edit that did nothing would pass the undo and redo checks below.
        ASSERT_NE(after, before) << c.what;
        ASSERT_EQ(edits->history.size(), 1u) << c.what << ": one step";
        // The second round shows that a step can still be undone after it has been redone, so undo
        // and redo must not use up what the step has stored.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(edits->undo()) << c.what;
            EXPECT_EQ(text(), before) << c.what << ": undo";
            EXPECT_TRUE(edits->redo()) << c.what;
            EXPECT_EQ(text(), after) << c.what << ": redo";
        }
    }
}

TEST_F(GameDataEdits, RenameTakesEveryReferenceAlongBothWays) {
    const EditResult renamed = edits->renameItem("spawn", "start");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(reference(scene->items.at("door").properties, "target"), "start");
    // The marker is now found under its new name, and its reference to itself has followed too;
    // at() would throw if the entry had kept its old key.
    EXPECT_EQ(reference(scene->items.at("start").properties, "self"), "start");
    EXPECT_EQ(reference(orn::findType(scene->types, "Door")->defaults, "exit"), "start");
    // The renamed entry is not listed, although its own "self" property changed, and neither is
    // the type whose default did.
    EXPECT_EQ(renamed.affected, (std::vector<std::string>{"door"}));
    ASSERT_TRUE(edits->undo());
    EXPECT_EQ(reference(scene->items.at("door").properties, "target"), "spawn");
    EXPECT_EQ(reference(scene->items.at("spawn").properties, "self"), "spawn");
    EXPECT_EQ(reference(orn::findType(scene->types, "Door")->defaults, "exit"), "spawn");
}

TEST_F(GameDataEdits, DeleteClearsAndReportsReferencesAndUndoGivesThemBack) {
    const EditResult deleted = edits->deleteItem("spawn");
    ASSERT_TRUE(deleted);
    // Type defaults come before items. The marker's "self" is not reported, because it goes away
    // with the marker.
    EXPECT_EQ(deleted.clearedReferences, (std::vector<std::string>{"type Door: exit", "door: target"}));
    // The property stays in the list with an empty name; "<missing>" here would mean the deletion
    // had removed it.
    EXPECT_EQ(reference(scene->items.at("door").properties, "target"), "");
    EXPECT_EQ(reference(orn::findType(scene->types, "Door")->defaults, "exit"), "");
    ASSERT_TRUE(edits->undo());
    EXPECT_EQ(reference(scene->items.at("door").properties, "target"), "spawn");
    EXPECT_EQ(reference(orn::findType(scene->types, "Door")->defaults, "exit"), "spawn");
    EXPECT_EQ(reference(scene->items.at("spawn").properties, "self"), "spawn");
    EXPECT_EQ(deleted.affected, (std::vector<std::string>{"door"}));
    // Several at once: references between them go with them, the others are cleared.
    const EditResult both = edits->deleteItems({"spawn", "door"});
    ASSERT_TRUE(both);
    // "door: target" is absent this time because door is deleted along with spawn. The level's
    // "first" named door, so it is cleared now, though deleting spawn alone left it untouched.
    EXPECT_EQ(both.clearedReferences, (std::vector<std::string>{"type Door: exit", "level: first"}));
    EXPECT_EQ(reference(scene->levelProperties, "first"), "");
}

TEST_F(GameDataEdits, DuplicatesKeepTypePropertiesAndShape) {
    // Moves a vertex away from where a new polygon has it, so a copy made from the default shape
    // instead of from zone would be noticed.
    ASSERT_TRUE(edits->setMarkerPoint("zone", 2, {7.f, 70.f}));
    const EditResult copy = edits->duplicateItem("zone");
    ASSERT_TRUE(copy);
    // Both references are taken after the copy exists, so no insertion comes between taking and
    // using them.
    const Object& zone = scene->items.at("zone");
    const Object& twin = scene->items.at(copy.name);
    // Stops the test before the next line follows an empty marker.
    ASSERT_TRUE(twin.marker);
    EXPECT_TRUE(*twin.marker == *zone.marker);
    EXPECT_EQ(twin.kind, KindMarker);
    const EditResult door = edits->duplicateItem("door");
    ASSERT_TRUE(door);
    EXPECT_EQ(scene->items.at(door.name).type, "Door");
    // Equal lists mean that the copy's "target" still names spawn.
    EXPECT_EQ(scene->items.at(door.name).properties, scene->items.at("door").properties);
}

TEST_F(GameDataEdits, ADraggedValueOrVertexIsOneStepUntilSealed) {
    for (int i = 1; i <= 5; ++i) {
        // The two edits take turns, so each one finds a step of the other kind before it: five
        // rounds of two give ten steps.
        ASSERT_TRUE(edits->setProperty(PropertyOwner::level(), "speed", i * 0.5));
        ASSERT_TRUE(edits->setMarkerPoint("zone", 0, {float(i), 0.f}));
    }
    // Alternating gestures on two things do not merge into each other.
    EXPECT_EQ(edits->history.size(), 10u);
    makeLevel();
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(edits->setMarkerPoint("zone", 0, {float(i), 0.f}));
    // The same vertex moved five times in a row merges into one step.
    EXPECT_EQ(edits->history.size(), 1u);
    // Ends the gesture: the next move of the same vertex starts a second step instead of joining
    // the first.
    edits->history.seal();
    ASSERT_TRUE(edits->setMarkerPoint("zone", 0, {9.f, 0.f}));
    EXPECT_EQ(edits->history.size(), 2u);
    // The first undo takes back the move to 9, the second the whole drag from 0 to 5.
    ASSERT_TRUE(edits->undo());
    ASSERT_TRUE(edits->undo());
    EXPECT_EQ(scene->items.at("zone").marker->points[0], sf::Vector2f(0.f, 0.f));
}

TEST_F(GameDataEdits, TypeDefaultsShowUntilOverriddenAndFollowTheirType) {
    ASSERT_TRUE(edits->addItem("back", KindSprite, "", TileMapShape{}));
    ASSERT_TRUE(edits->setItemType("back", "Door"));
    // A new item property of a default's name and type starts with the default.
    ASSERT_TRUE(edits->addProperty(PropertyOwner::item("back"), "locked", PropertyType::Bool));
    // The true comes from the default that makeLevel gave to Door.
    EXPECT_EQ(std::get<bool>(property("back", "locked")->value), true);
    ASSERT_TRUE(edits->removeProperty(PropertyOwner::item("back"), "locked"));
    ASSERT_TRUE(edits->setProperty(PropertyOwner::item("door"), "locked", false));
    // The default changes from a bool to a string, while door's own false keeps its type and
    // value.
    ASSERT_TRUE(edits->setProperty(PropertyOwner::type("Door"), "locked", std::string("maybe")));
    auto shown = [&](const std::string& item) {
        const Object& o = scene->items.at(item);
        return orn::effectiveProperties(scene->types, o.type, o.properties);
    };
    // The list that shown returns is a temporary and the found pointer leads into it, so it has to
    // be read within the same expression.
    EXPECT_EQ(orn::findProperty(shown("back"), "locked")->value, orn::PropertyValue(std::string("maybe")));
    EXPECT_EQ(orn::findProperty(shown("door"), "locked")->value, orn::PropertyValue(false));
    // Reset: the override goes and the default shows again.
    ASSERT_TRUE(edits->removeProperty(PropertyOwner::item("door"), "locked"));
    EXPECT_EQ(orn::findProperty(shown("door"), "locked")->value, orn::PropertyValue(std::string("maybe")));
}

// Among the cases, "locked" belongs to the type Door and not to the item door, so it cannot be
// removed through the item, and zone's three vertices have indices 0 to 2, which makes 3 the first
// one out of range.
TEST_F(GameDataEdits, RefusalsSayWhyAndChangeNothing) {
    using Edit = std::function<EditResult(LevelEdits&)>;
    const struct {
        const char* what;
        Edit edit;
        // Only a part of the message, found anywhere in it, so the wording around it may change.
        const char* refusal;
    } cases[] = {
        {"property of no item",
         [](LevelEdits& e) { return e.addProperty(PropertyOwner::item("nope"), "a", PropertyType::Int); },
         "no item named nope"},
        {"default of no type", [](LevelEdits& e) { return e.setProperty(PropertyOwner::type("Nope"), "a", 1); },
         "no type named Nope"},
        {"empty property name",
         [](LevelEdits& e) { return e.addProperty(PropertyOwner::level(), "", PropertyType::Int); }, "needs a name"},
        {"property name taken",
         [](LevelEdits& e) { return e.addProperty(PropertyOwner::item("door"), "label", PropertyType::Int); },
         "already"},
        {"rename onto a taken name",
         [](LevelEdits& e) { return e.renameProperty(PropertyOwner::item("door"), "label", "target"); }, "already"},
        {"remove a default through the item",
         [](LevelEdits& e) { return e.removeProperty(PropertyOwner::item("door"), "locked"); }, "no property named"},
        {"type name taken", [](LevelEdits& e) { return e.addType("Door"); }, "exists already"},
        {"types named twice",
         [](LevelEdits& e) {
             // Both entries are named "A"; the whole table is refused, and the level keeps the
             // types it had.
             return e.setTypes({{"A", {}}, {"A", {}}});
         },
         "named twice"},
        {"marker name taken", [](LevelEdits& e) { return e.addMarker("door", MarkerShape::Point, {}); },
         "exists already"},
        {"marker name with a space", [](LevelEdits& e) { return e.addMarker("a b", MarkerShape::Point, {}); },
         "white space"},
        {"size of a point",
         [](LevelEdits& e) {
             return e.setMarkerSize("spawn", {3.f, 3.f});
         },
         "not a rectangle"},
        {"vertex of a sprite", [](LevelEdits& e) { return e.setMarkerPoint("door", 0, {}); }, "no marker named"},
        {"vertex past the end", [](LevelEdits& e) { return e.setMarkerPoint("zone", 3, {}); }, "no vertex 3"},
        {"polygon below three vertices", [](LevelEdits& e) { return e.removeMarkerPoint("zone", 0); }, "at least 3"},
        {"an item over a marker's name",
         [](LevelEdits& e) { return e.addItem("spawn", KindSprite, "", TileMapShape{}); }, "another kind"},
    };
    for (const auto& c : cases) {
        makeLevel();
        const std::string before = text();
        const EditResult result = c.edit(*edits);
        // These checks do not stop the test, so one run reports all the cases that fail.
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << c.what << ": " << result.refusal;
        EXPECT_EQ(text(), before) << c.what;
        // A refused edit must not leave an empty step either, or the next undo would appear to do
        // nothing.
        EXPECT_EQ(edits->history.size(), 0u) << c.what;
    }
}
