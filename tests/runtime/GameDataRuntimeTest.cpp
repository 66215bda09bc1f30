// What a game reads of a level's game data through orn::Level: entries by
// kind, type, layer and name with their properties (defaults of their type
// included), markers' shapes in level coordinates, reference targets and the
// level's own properties.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Window/Context.hpp>

#include "model/LevelModel.h"

namespace {

// A sprite "door" of type Door (one default overridden) on layer 2, a Spawn
// point marker, a Trigger rectangle rotated a quarter turn, a patrol
// polyline, and level properties.
std::string levelText() {
    // The text comes from the model's own writer, so these tests cover what is really saved and
    // not a hand-written imitation.
    LevelModel model;
    Object& door = model.items["door"];
    door.kind = KindSprite;
    door.makeSprite();
    door.layer = 2;
    door.sprite->setPosition(50.f, 60.f);
    door.type = "Door";
    // "key" hides the type's default, while "dangling" names an item that is not in the level, for
    // the lookup that must find nothing.
    door.properties = {
        {"key", std::string("silver")}, {"exit", orn::ItemRef{"spawn"}}, {"dangling", orn::ItemRef{"gone"}}};
    model.types = {{"Door", {{"key", std::string("gold")}, {"locked", true}, {"weight", 12}}}};
    // The return type is spelled out because a lambda would otherwise deduce a plain Object and
    // return a copy, which the references below could not bind to.
    auto marker = [&](const std::string& name, orn::MarkerShape shape, sf::Vector2f at,
                      const std::string& type) -> Object& {
        Object& m = model.items[name];
        m.kind = KindMarker;
        // Must come before the transform is set, as the marker is reached through a pointer that
        // this call fills.
        m.makeMarker(shape);
        m.marker->transform.setPosition(at);
        m.type = type;
        return m;
    };
    marker("spawn", orn::MarkerShape::Point, {100.f, 200.f}, "Spawn");
    Object& trigger = marker("hot zone", orn::MarkerShape::Rectangle, {0.f, 0.f}, "Trigger");
    trigger.marker->size = {40.f, 20.f};
    // A quarter turn takes (x, y) to (-y, x), so the corner (40, 20) lands on (-20, 40).
    trigger.marker->transform.setRotation(90.f); // spans x -20 ... 0, y 0 ... 40
    trigger.properties = {{"message", std::string("It burns!\nRun.")}};
    trigger.layer = 3;
    Object& patrol = marker("patrol", orn::MarkerShape::Polyline, {10.f, 10.f}, "");
    // Points are relative to the marker's position: with the marker at (10, 10), (100, 0) becomes
    // (110, 10) in the level.
    patrol.marker->points = {{0.f, 0.f}, {100.f, 0.f}};
    model.levelProperties = {{"gravity", 9.5}, {"title", std::string("Cave")}, {"tint", sf::Color(1, 2, 3, 4)}};
    return model.projectText();
}

// Keeps the order of the entries, so the comparisons below check order as well as content.
std::vector<std::string> names(const std::vector<orn::Entry>& entries) {
    std::vector<std::string> out;
    for (const orn::Entry& e : entries)
        out.push_back(e.name);
    return out;
}

} // namespace

TEST(GameDataRuntime, EntriesByKindTypeLayerAndName) {
    // Declared before the level and so destroyed after it, which keeps a graphics context alive
    // for as long as the level exists.
    sf::Context context;
    orn::Level level;
    ASSERT_TRUE(level.loadFromMemory(levelText()));
    using orn::ItemKind;
    // The filter's fields are kind, type, layer and name. An empty string or nullopt leaves that
    // field open, so {} matches everything, and the fields that are set must all match.
    const struct {
        const char* what;
        orn::EntryFilter filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"all", {}, {"door", "spawn", "hot zone", "patrol"}},
        {"markers", {ItemKind::Marker, "", std::nullopt, ""}, {"spawn", "hot zone", "patrol"}},
        {"sprites", {ItemKind::Sprite, "", std::nullopt, ""}, {"door"}},
        {"Spawn markers", {ItemKind::Marker, "Spawn", std::nullopt, ""}, {"spawn"}},
        {"layer 3", {std::nullopt, "", 3, ""}, {"hot zone"}},
        {"by name", {std::nullopt, "", std::nullopt, "patrol"}, {"patrol"}},
        {"no such type", {std::nullopt, "Enemy", std::nullopt, ""}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(level.entries(c.filter)), c.expected) << c.what;
    // Markers draw nothing: no layer of theirs is in use.
    EXPECT_EQ(level.layersInUse(), (std::vector<int>{2}));
}

TEST(GameDataRuntime, PropertiesDefaultsShapesAndTargets) {
    sf::Context context;
    orn::Level level;
    ASSERT_TRUE(level.loadFromMemory(levelText()));
    const std::optional<orn::Entry> door = level.entry("door");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->kind, orn::ItemKind::Sprite);
    EXPECT_EQ(door->position, sf::Vector2f(50.f, 60.f));
    // The fallback's type decides what kind of value is asked for: "weight" gives 12 for the
    // fallback 0 and 12.f for 0.f.
    EXPECT_EQ(door->property("key", std::string()), "silver"); // its own value
    EXPECT_EQ(door->property("locked", false), true);          // the type's default
    EXPECT_EQ(door->property("weight", 0), 12);
    EXPECT_FLOAT_EQ(door->property("weight", 0.f), 12.f); // an int read as a float
    EXPECT_EQ(door->property("key", 7), 7);               // another kind of value: the fallback
    EXPECT_EQ(level.property("door", "missing", std::string("none")), "none");
    // An unknown item behaves like a missing property: the fallback comes back, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(level.property("nobody", "key", std::string("none")), "none");

    const std::optional<orn::Entry> exit = level.target("door", "exit");
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->name, "spawn");
    // A point marker has exactly one point, its position in the level.
    EXPECT_EQ(exit->points, (std::vector<sf::Vector2f>{{100.f, 200.f}}));
    EXPECT_FALSE(level.target("door", "dangling"));
    // "key" exists but holds text, not a reference, so there is no target to follow.
    EXPECT_FALSE(level.target("door", "key"));

    const std::optional<orn::Entry> zone = level.entry("hot zone");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->shape, orn::MarkerShape::Rectangle);
    ASSERT_EQ(zone->points.size(), 4u);
    // Compared with a tolerance because the sine and cosine of the turn are rounded. The height is
    // now 40, the width before the turn.
    EXPECT_NEAR(zone->bounds.left, -20.f, 1e-3f);
    EXPECT_NEAR(zone->bounds.height, 40.f, 1e-3f);
    EXPECT_EQ(zone->property("message", std::string()), "It burns!\nRun.");
    // The reach widens the shape: (-10, 45) lies 5 past the edge at y = 40, so it is outside with
    // reach 0 and inside with reach 6.
    const struct {
        sf::Vector2f point;
        float reach;
        bool inside;
    } points[] = {{{-10.f, 20.f}, 0.f, true},
                  {{10.f, 20.f}, 0.f, false},
                  {{-10.f, 45.f}, 0.f, false},
                  {{-10.f, 45.f}, 6.f, true}};
    for (const auto& p : points)
        EXPECT_EQ(zone->contains(p.point, p.reach), p.inside) << p.point.x << "," << p.point.y;
    const std::optional<orn::Entry> patrol = level.entry("patrol");
    ASSERT_TRUE(patrol);
    EXPECT_EQ(patrol->points, (std::vector<sf::Vector2f>{{10.f, 10.f}, {110.f, 10.f}}));
    // A polyline encloses nothing, so only the distance to its line counts: (60, 14) is 4 away
    // from y = 10, too far without a reach but within 5.
    EXPECT_FALSE(patrol->contains({60.f, 14.f}));
    EXPECT_TRUE(patrol->contains({60.f, 14.f}, 5.f));

    EXPECT_DOUBLE_EQ(level.levelProperty("gravity", 0.0), 9.5);
    EXPECT_EQ(level.levelProperty("title", std::string()), "Cave");
    // The fallback differs from the stored colour, so a failed lookup could not pass for a found
    // value.
    EXPECT_EQ(level.levelProperty("tint", sf::Color::White), sf::Color(1, 2, 3, 4));
    ASSERT_EQ(level.types().size(), 1u);
    EXPECT_EQ(level.types()[0].first, "Door");
    // The type keeps all three defaults, including the "key" that the door overrides.
    EXPECT_EQ(level.types()[0].second.size(), 3u);
}
