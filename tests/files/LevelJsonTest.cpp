// A level as JSON and back: every field of every item, the shader values, the
// tile grid, the particle record and the game data come back byte for byte,
// and JSON that is not a level is refused with the place and the fault.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "files/LevelJson.h"
#include "model/LevelModel.h"
#include "model/ProjectSection.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"
#include "support/LevelFixture.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

using namespace orn;

namespace {

// The fixture level (a tile map, sprites of every blend, a sprite with saved
// fragment-shader values, one with a vertex shader, a hidden one, a particle
// system) followed by a section with properties of every type, types,
// markers of every shape and a block this editor does not know.
std::string levelWithEverything(const orntest::TempDir& dir) {
    // The items come as the fixture's own text and are not sent through the model, so the result
    // is that text with a section put after it.
    const std::string items = orntest::readFile(orntest::writeFixtureLevel(dir.path()));
    // This model holds game data alone. It is used to render the section and never to write the
    // items.
    LevelModel data;
    // One property for each type. The text has a line feed, quotes, a backslash and a tab, and its
    // zero byte is added as a character because a literal would end there when turned into a
    // string.
    data.levelProperties = {{"flag", true},
                            {"count", -42},
                            {"speed", 0.1},
                            {"text", std::string("two words\n\"quoted\" \\ tab\t") + '\0'},
                            {"tint", sf::Color(1, 2, 3, 4)},
                            {"target", sf::Vector2f(12.5f, -3.25f)},
                            {"sound", FilePath{"Projects/lvl/door open.ogg"}},
                            {"link", ItemRef{"spawn"}}};
    data.types = {{"Door", {{"locked", true}}}, {"Spawn", {{"team", 1}}}};
    const MarkerShape shapes[] = {MarkerShape::Point, MarkerShape::Rectangle, MarkerShape::Polygon,
                                  MarkerShape::Polyline};
    const char* names[] = {"spawn", "trigger area", "wall", "patrol"};
    for (int i = 0; i < 4; ++i) {
        Object& m = data.items[names[i]];
        m.kind = KindMarker;
        EXPECT_TRUE(m.makeMarker(shapes[i]));
        // Neither value has a short exact decimal form, so a writer that cuts digits would change
        // them on the way.
        m.marker->transform.setPosition(1.f / 3.f, 1e-7f);
        m.marker->size = {100.25f, 40.f};
    }
    data.items["spawn"].type = "Spawn";
    data.items["trigger area"].properties = {{"message", std::string("You found \"the\" key!\n")}};
    std::string section = projectfile::sectionText(data);
    // An empty section would let the round trip pass without any game data in it.
    EXPECT_FALSE(section.empty());
    // The number after the block's name is the count of its lines, so it must stay 2 as long as
    // two lines follow.
    section += "#block later_data 2\nsome words\n\"x y\" 0 0\n";
    return items + section;
}

// A level as the editor writes it, holding every block of game data: the
// fixture's items, level properties of every type, two types with defaults,
// markers of every shape (one locked), a sprite with a type and properties,
// a tile map with a tileset sheet and turned cells, a particle system with a
// design.
std::string editorLevelWithAllGameData(const orntest::TempDir& dir) {
    LevelModel level;
    // Unlike levelWithEverything, this goes through the model from loading to projectText, so the
    // whole text has the form that the editor itself writes.
    EXPECT_TRUE(level.load(orntest::writeFixtureLevel(dir.path()), dir.path().string()));
    // Values at the edges: the largest 32-bit int, the smallest positive double, a float close to
    // the largest one, and text with a letter outside ASCII. The tests find these by position, so
    // their order matters: 1 is count, 5 is tint, 6 is exit.
    level.levelProperties = {{"flag", false},
                             {"count", 2147483647},
                             {"gravity", 9.80665},
                             {"tiny", 5e-324},
                             {"title", std::string("Caf\xc3\xa9 \"night\"\n\ttwo")},
                             {"tint", sf::Color(255, 0, 128, 7)},
                             {"exit", sf::Vector2f(-0.1f, 3e38f)},
                             {"music", FilePath{"Projects/fixture/theme.ogg"}},
                             {"start", ItemRef{"spawn"}}};
    level.types = {{"Door", {{"locked", true}, {"key", std::string("red")}}}, {"Spawn", {}}};
    const MarkerShape shapes[] = {MarkerShape::Point, MarkerShape::Rectangle, MarkerShape::Polygon,
                                  MarkerShape::Polyline};
    const char* names[] = {"spawn", "trigger area", "wall", "patrol"};
    for (int i = 0; i < 4; ++i) {
        Object& m = level.items[names[i]];
        m.kind = KindMarker;
        EXPECT_TRUE(m.makeMarker(shapes[i]));
        // Gives the layers -2, -1, 0 and 1 in the order of the names, so patrol is the one on
        // layer 1.
        m.layer = static_cast<std::int8_t>(i - 2);
        m.visible = i != 1;
        m.color = sf::Color(10, 20, 30, 200);
        m.marker->transform.setPosition(1.f / 3.f, -1e-7f);
        m.marker->transform.setRotation(33.3f);
        m.marker->transform.setScale(2.f, 0.5f);
        m.marker->transform.setOrigin(0.1f, 0.2f);
        m.marker->size = {100.25f, 40.f};
        // The last two shapes, polygon and polyline, get these three points.
        if (i >= 2)
            m.marker->points = {{0.f, 0.f}, {64.f, 0.f}, {32.5f, -48.125f}};
    }
    level.items["spawn"].type = "Spawn";
    level.items["wall"].locked = true;
    level.items["trigger area"].properties = {{"message", std::string("You found the key!")},
                                              {"door", ItemRef{"wall"}}};
    // Each flag limits its branch to the first item found with that part, so one sprite, one tile
    // map and one particle system are changed. Later tests depend on this, for instance when they
    // expect exactly two locks: this sprite and the wall.
    bool sprite = false, map = false, system = false;
    for (auto& [name, item] : level.items) {
        if (item.sprite && !sprite) {
            sprite = true;
            item.type = "Door";
            item.properties = {{"key", std::string("blue")}, {"hp", -3}};
            item.locked = true;
        } else if (item.tileMap && !map) {
            map = true;
            item.tileMap->sheetColumns = 4;
            // The grid is indexed by column and then by row, and 0 means not turned. It must have
            // the full size of the map before single cells are set.
            item.tileMap->flips.assign(item.tileMap->width, std::vector<std::uint8_t>(item.tileMap->height, 0));
            // The bits are 1 for horizontal, 2 for vertical and 4 for diagonal. This cell is
            // flipped horizontally, and the 6 in the opposite corner is 2 + 4, vertical and
            // diagonal.
            item.tileMap->flips[0][0] = 1;
            item.tileMap->flips[item.tileMap->width - 1][item.tileMap->height - 1] = 6;
        } else if (item.particleSystem && !system) {
            system = true;
            ParticleDesign design;
            design.gradient = {{0.f, sf::Color::Yellow}, {0.7f, sf::Color(255, 0, 0, 0)}};
            design.sizeCurve = {{0.f, 1.f}, {1.f, 0.25f}};
            design.speedCurve = {{0.5f, 2.f}};
            design.rotationSpeed = 90.f;
            design.shape = EmitterShape::Ring;
            design.size = {40.f, 0.f};
            design.inner = 20.f;
            design.fromEdge = true;
            design.bursts = {{0.5f, 30, 2.f}};
            design.gravity = {0.f, 98.1f};
            design.drag = 0.3f;
            // In the order life, size, speed, rotation, gravity, as the JSON names them.
            design.ranges = {0.25f, 0.5f, 0.125f, 45.f, 1.f};
            design.space = ParticleSpace::World;
            item.particleSystem->setDesign(design);
        }
    }
    // Makes sure that the fixture had one of each; otherwise the tests on this level would look
    // for data that was never put in.
    EXPECT_TRUE(sprite && map && system);
    return level.projectText();
}

// The values under a block's name in a level's JSON (null when the block is missing).
nlohmann::json blockValues(const nlohmann::json& level, const std::string& block, const char* member) {
    // A block that is there but was kept as lines gives a text in place of its values, so a
    // failing comparison shows the difference from a block that is not there, which gives null.
    for (const auto& b : level.at("blocks"))
        if (b.at("name") == block)
            return b.contains(member) ? b.at(member) : nlohmann::json("(kept as lines)");
    return nullptr;
}

} // namespace

TEST(LevelJson, LevelToJsonAndBackIsByteIdentical) {
    orntest::TempDir dir;
    const std::string level = levelWithEverything(dir);
    std::string json, back, why;
    ASSERT_TRUE(levelfile::projectToJson(level, json, why)) << why;
    ASSERT_TRUE(levelfile::jsonToProject(json, back, why)) << why;
    // Compared as text and not as loaded levels, so a change in spacing, number form or order
    // counts as a loss too.
    EXPECT_EQ(back, level);

    // The JSON holds the values themselves, for a reader that never sees the project file.
    const nlohmann::json parsed = nlohmann::json::parse(json);
    // Each flag is raised by at least one item with real content, so an empty grid or an empty
    // list of shader values is not enough. A particle record counts when it has its full 33
    // values.
    bool shaderValues = false, tiles = false, particles = false;
    for (const auto& item : parsed.at("items")) {
        if (!item.at("fragment").is_null() && !item.at("fragment").at("values").empty())
            shaderValues = true;
        if (item.contains("tileMap") && !item.at("tileMap").at("tiles").empty())
            tiles = true;
        if (item.contains("particles") && item.at("particles").size() == 33)
            particles = true;
    }
    EXPECT_TRUE(shaderValues && tiles && particles) << json;
    std::vector<std::string> blocks;
    for (const auto& block : parsed.at("blocks"))
        blocks.push_back(block.at("name"));
    for (const char* name : {"level_properties", "types", "markers", "entries", "later_data"})
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), name), blocks.end()) << name;

    // A level without game data has no blocks and comes back without a section.
    const std::string plain = level.substr(0, level.find(projectfile::SectionMarker));
    ASSERT_TRUE(levelfile::projectToJson(plain, json, why)) << why;
    ASSERT_TRUE(levelfile::jsonToProject(json, back, why)) << why;
    EXPECT_EQ(back, plain);
}

TEST(LevelJson, ProjectTextThatIsNotAWholeLevelIsRefused) {
    std::string json, why;
    // Two stages of refusal: this text does not begin as a level at all, while the one below has
    // the right beginning but stops after the count of 2 under #other_objects.
    EXPECT_FALSE(levelfile::projectToJson("{}", json, why));
    EXPECT_NE(why.find("not a level"), std::string::npos) << why;
    EXPECT_FALSE(levelfile::projectToJson("#1.3\n#texture_loc\n0\n#other_objects\n2\n", json, why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
}

TEST(LevelJson, MalformedJsonIsRefusedWithAReason) {
    orntest::TempDir dir;
    std::string good, why;
    ASSERT_TRUE(levelfile::projectToJson(levelWithEverything(dir), good, why)) << why;
    const nlohmann::json level = nlohmann::json::parse(good);
    // Works on a copy, so each case carries its own single fault and the cases do not affect one
    // another.
    auto edited = [&level](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json copy = level;
        change(copy);
        return copy.dump();
    };
    // Looks an item up by the member it has, as the position of the tile map and the particle
    // system is not fixed. The document itself is returned when no item matches, since a reference
    // has to refer to something.
    auto firstOf = [](nlohmann::json& j, const char* member) -> nlohmann::json& {
        for (auto& item : j.at("items"))
            if (item.contains(member))
                return item;
        return j;
    };
    struct Case {
        const char* what;
        std::string json;
        const char* reason; // a part of the reason given
    };
    // Each row breaks one rule at its edge or well past it: a colour of 256 where 255 is the most,
    // a tile of 70000 where 16 bits end at 65535, a transform of 1e300 that no float can hold. The
    // reason must name the place as a path, such as items[0].color[2], wherever the row asks for
    // one.
    const Case cases[] = {
        {"empty", "", "not JSON"},
        {"cut short", good.substr(0, good.size() / 2), "not JSON"},
        {"trailing comma", "{\"format\": \"orn-level\",}", "not JSON"},
        {"not an object", "[1, 2]", "is not an object"},
        {"nested too deep", std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
        {"other format", edited([](auto& j) { j["format"] = "tiled"; }), "format"},
        {"other version", edited([](auto& j) { j["version"] = "#9.9"; }), "version"},
        {"no items", edited([](auto& j) { j.erase("items"); }), "has no \"items\""},
        {"name with a space", edited([](auto& j) { j["items"][0]["name"] = "two words"; }), "items[0].name"},
        {"colour out of range", edited([](auto& j) { j["items"][0]["color"][2] = 256; }), "items[0].color[2]"},
        {"colour not a number", edited([](auto& j) { j["items"][0]["color"][0] = "red"; }), "not an integer"},
        {"three colour values", edited([](auto& j) { j["items"][0]["color"].erase(3); }), "does not hold 4"},
        {"unknown kind", edited([](auto& j) { j["items"][0]["kind"] = 99; }), "no item kind"},
        {"texture past the assets", edited([](auto& j) { j["items"][0]["texture"] = 40; }), "texture"},
        {"shader value not a byte", edited([&](auto& j) {
             // Spoils each item that has a fragment shader, because which items those are is not
             // fixed. The expected reason therefore leaves the item's index out.
             for (auto& item : j["items"])
                 if (!item["fragment"].is_null())
                     item["fragment"]["values"][0] = 300;
         }),
         "fragment.values[0]"},
        {"visible as a number", edited([](auto& j) { j["items"][0]["visible"] = 1; }), "true or false"},
        {"transform not finite", edited([](auto& j) { j["items"][0]["transform"][0] = 1e300; }), "out of range"},
        {"tile grid short of a column", edited([&](auto& j) { firstOf(j, "tileMap")["tileMap"]["tiles"].erase(0); }),
         "columns"},
        {"tile past 16 bits", edited([&](auto& j) { firstOf(j, "tileMap")["tileMap"]["tiles"][0][0] = 70000; }),
         "tiles[0][0]"},
        {"particle record short", edited([&](auto& j) { firstOf(j, "particles")["particles"].erase(0); }),
         "does not hold 33"},
        {"asset path with a space", edited([](auto& j) { j["assets"][0]["path"] = "a b.png"; }), "assets[0].path"},
        {"block line with a line feed", edited([](auto& j) { j["blocks"].back()["lines"][0] = "a\nb"; }), "line feed"},
        {"block without a name", edited([](auto& j) { j["blocks"][0].erase("name"); }), "blocks[0]"},
        {"typed block that holds lines too", edited([](auto& j) { j["blocks"][0]["lines"] = {"\"a\" int 1"}; }),
         "blocks[0]: holds both \"lines\" and \"properties\""},
    };
    for (const Case& c : cases) {
        std::string text = "unchanged", reason;
        EXPECT_FALSE(levelfile::jsonToProject(c.json, text, reason)) << c.what;
        // Searches for a part of the reason, so the words around it may change without breaking
        // the test.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(LevelJson, GameDataIsTypedJsonAndComesBackByteIdentical) {
    orntest::TempDir dir;
    const std::string level = editorLevelWithAllGameData(dir);
    std::string text, back, why;
    ASSERT_TRUE(levelfile::projectToJson(level, text, why)) << why;
    ASSERT_TRUE(levelfile::jsonToProject(text, back, why)) << why;
    EXPECT_EQ(back, level);

    const nlohmann::json json = nlohmann::json::parse(text);
    // What the editor writes has to be typed throughout: a block kept as lines would still come
    // back byte for byte, so the comparison above cannot notice it.
    for (const auto& block : json.at("blocks"))
        EXPECT_FALSE(block.contains("lines")) << block.dump();

    const nlohmann::json properties = blockValues(json, "level_properties", "properties");
    // Fatal, because the loop below reads nine entries by index.
    ASSERT_EQ(properties.size(), 9u) << properties.dump();
    const struct {
        const char* name;
        const char* type;
        nlohmann::json value;
    } expected[] = {
        {"flag", "bool", false},
        {"count", "int", 2147483647},
        {"gravity", "float", 9.80665},
        {"tiny", "float", 5e-324},
        {"title", "string", "Caf\xc3\xa9 \"night\"\n\ttwo"},
        {"tint", "color", {255, 0, 128, 7}},
        {"exit", "point", {-0.1, 3e38}},
        {"music", "file", "Projects/fixture/theme.ogg"},
        {"start", "item", "spawn"},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(properties[i].at("name"), expected[i].name);
        EXPECT_EQ(properties[i].at("type"), expected[i].type) << expected[i].name;
        EXPECT_EQ(properties[i].at("value"), expected[i].value) << expected[i].name;
    }
    const nlohmann::json types = blockValues(json, "types", "types");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].at("name"), "Door");
    // Defaults keep their order, so key comes second after locked.
    EXPECT_EQ(types[0].at("defaults")[1], (nlohmann::json{{"name", "key"}, {"type", "string"}, {"value", "red"}}));
    // A type without defaults is still listed, with an empty list.
    EXPECT_TRUE(types[1].at("defaults").empty());

    // Collected by name, so the checks do not depend on the order in which the markers are
    // written.
    std::map<std::string, nlohmann::json> markers;
    for (const auto& m : blockValues(json, "markers", "markers"))
        markers[m.at("name")] = m;
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers["spawn"].at("shape"), "point");
    // 1.f / 3.f is written with as many digits as that float needs, 0.33333334, and not as the
    // longer value it has when widened to double. The 0.7 in the gradient below follows the same
    // rule.
    EXPECT_EQ(markers["spawn"].at("position"), (nlohmann::json{0.33333334, -1e-7}));
    EXPECT_EQ(markers["trigger area"].at("size"), (nlohmann::json{100.25, 40}));
    EXPECT_EQ(markers["trigger area"].at("visible"), false);
    EXPECT_EQ(markers["wall"].at("points"), (nlohmann::json{{0, 0}, {64, 0}, {32.5, -48.125}}));
    EXPECT_EQ(markers["patrol"].at("shape"), "polyline");
    EXPECT_EQ(markers["patrol"].at("layer"), 1);
    EXPECT_EQ(markers["patrol"].at("color"), (nlohmann::json{10, 20, 30, 200}));

    bool door = false;
    for (const auto& e : blockValues(json, "entries", "entries"))
        if (e.value("type", "") == "Door") {
            door = true;
            EXPECT_EQ(e.at("properties")[1], (nlohmann::json{{"name", "hp"}, {"type", "int"}, {"value", -3}}));
        }
    EXPECT_TRUE(door);
    const nlohmann::json locks = blockValues(json, "locks", "entries");
    // The wall and the first sprite are the two items that were locked.
    EXPECT_EQ(locks.size(), 2u);
    EXPECT_NE(std::find(locks.begin(), locks.end(), "wall"), locks.end()) << locks.dump();
    EXPECT_EQ(blockValues(json, "tilemap_sheets", "sheets")[0].at("columns"), 4);
    const nlohmann::json flips = blockValues(json, "tilemap_flips", "flips");
    // Cells that are not turned are left out, so a full grid with two values set gives two
    // entries.
    ASSERT_EQ(flips.size(), 2u);
    // The 1 in the first cell comes out as horizontal alone. The second entry stands for 6 and has
    // vertical and diagonal true but horizontal false.
    EXPECT_EQ(flips[0].at("cell"), (nlohmann::json{0, 0}));
    EXPECT_EQ(flips[0].at("horizontal"), true);
    EXPECT_EQ(flips[1].at("horizontal"), false);
    EXPECT_EQ(flips[1].at("vertical"), true);
    EXPECT_EQ(flips[1].at("diagonal"), true);
    const nlohmann::json design = blockValues(json, "particle_designs", "designs")[0];
    EXPECT_EQ(design.at("emitter").at("shape"), "ring");
    EXPECT_EQ(design.at("emitter").at("fromEdge"), true);
    EXPECT_EQ(design.at("gradient")[1].at("t"), 0.7);
    EXPECT_EQ(design.at("bursts")[0].at("count"), 30);
    EXPECT_EQ(design.at("gravity"), (nlohmann::json{0, 98.1}));
    EXPECT_EQ(design.at("ranges"),
              (nlohmann::json{{"life", 0.25}, {"size", 0.5}, {"speed", 0.125}, {"rotation", 45}, {"gravity", 1}}));
    EXPECT_EQ(design.at("space"), "world");
}

// A game's tool edits the typed values: the level read back holds the edits.
TEST(LevelJson, EditedTypedValuesReachTheLevel) {
    orntest::TempDir dir;
    std::string text, back, why;
    ASSERT_TRUE(levelfile::projectToJson(editorLevelWithAllGameData(dir), text, why)) << why;
    // The ordered form keeps the members as they stood in the text, so the edits below are the one
    // difference from what was written.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
    for (auto& block : json.at("blocks")) {
        // Index 1 is count, which goes from 2147483647 to 5.
        if (block.at("name") == "level_properties")
            block.at("properties")[1].at("value") = 5;
        if (block.at("name") == "markers")
            for (auto& m : block.at("markers"))
                if (m.at("name") == "wall")
                    m.at("points").push_back({-8.5, 16});
        // The first flip was horizontal alone, value 1. With diagonal added, 4 more, the cell has
        // to read back as 5.
        if (block.at("name") == "tilemap_flips")
            block.at("flips")[0].at("diagonal") = true;
    }
    ASSERT_TRUE(levelfile::jsonToProject(json.dump(), back, why)) << why;
    LevelModel level;
    LoadReport report;
    ASSERT_TRUE(level.loadText(back, dir.path().string(), &report));
    // A level can load and still drop something, and the report says so in its notes. No note may
    // speak of data left out.
    for (const auto& note : report.notes)
        EXPECT_EQ(note.text.find("left out"), std::string::npos) << note.text;
    ASSERT_NE(findProperty(level.levelProperties, "count"), nullptr);
    EXPECT_EQ(findProperty(level.levelProperties, "count")->value, PropertyValue(5));
    const Object* wall = level.items.find("wall");
    ASSERT_TRUE(wall && wall->marker);
    // The three points of the wall and the added one. The count is fatal, as the next line reads
    // index 3.
    ASSERT_EQ(wall->marker->points.size(), 4u);
    EXPECT_EQ(wall->marker->points[3], sf::Vector2f(-8.5f, 16.f));
    bool turned = false;
    // One tile map alone was given flips, so the result does not depend on the order of the items.
    for (const auto& [name, item] : level.items)
        if (item.tileMap && !item.tileMap->flips.empty())
            turned = item.tileMap->flipAt(0, 0) == 5;
    EXPECT_TRUE(turned);
}

// Lines of a known block that the editor would write otherwise (another
// number form, a default before its type, an unreadable line) keep their
// bytes: the block stays as its lines.
TEST(LevelJson, LinesTheEditorWouldWriteOtherwiseStayLines) {
    orntest::TempDir dir;
    const std::string items = orntest::readFile(orntest::writeFixtureLevel(dir.path()));
    // Each row departs in its own detail from what the editor writes: 1.50 for 1.5, two spaces, a
    // space at the end of a line, a nan, a name without quotes. The flip value 9 is past 7, the
    // sum of the three bits 1, 2 and 4. Typed values could not bring such bytes back.
    const char* sections[] = {
        "#block level_properties 2\n\"a\" float 1.50\n\"b\" int 3\n",
        "#block level_properties 1\n\"a\"  bool 1\n",
        "#block types 2\ndefault \"Door\" \"a\" int 1\ntype \"Door\"\n",
        "#block markers 1\n\"m\" 0 1 255 255 255 255 point 0 0 0 1 1 0 0 \n",
        "#block markers 1\n\"m\" 0 1 255 255 255 255 point 0 0 nan 1 1 0 0\n",
        "#block entries 2\nproperty \"x\" \"a\" int 1\ntype \"x\" \"Door\"\n",
        "#block tilemap_flips 1\n\"map\" 0 0 9\n",
        // an emitter shape this editor does not know
        "#block particle_designs 1\n\"p\" gradient 0 size 0 speed 0 rotation 0 emitter star 0 0 0 area bursts 0\n",
        "#block locks 1\nwall\n",
    };
    for (const char* blocks : sections) {
        const std::string level = items + "#level_data 1\n" + blocks;
        std::string text, back, why;
        ASSERT_TRUE(levelfile::projectToJson(level, text, why)) << blocks << why;
        const nlohmann::json json = nlohmann::json::parse(text);
        ASSERT_EQ(json.at("blocks").size(), 1u);
        // Being kept as lines is checked apart from the bytes, so the test also shows which form
        // the block took.
        EXPECT_TRUE(json.at("blocks")[0].contains("lines")) << blocks;
        ASSERT_TRUE(levelfile::jsonToProject(text, back, why)) << blocks << why;
        EXPECT_EQ(back, level) << blocks;
    }
}

TEST(LevelJson, TypedValuesThatAreNoLevelDataAreRefusedWithThePlace) {
    orntest::TempDir dir;
    std::string good, why;
    ASSERT_TRUE(levelfile::projectToJson(editorLevelWithAllGameData(dir), good, why)) << why;
    const nlohmann::json level = nlohmann::json::parse(good);
    auto block = [](nlohmann::json& j, const char* name) -> nlohmann::json& {
        for (auto& b : j.at("blocks"))
            if (b.at("name") == name)
                return b;
        return j;
    };
    // Hands the change the named block alone, so a row can write its path from there. Like the
    // expected reasons, those paths rely on the order in which the level's data was set up.
    auto edited = [&](const char* name, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json copy = level;
        change(block(copy, name));
        return copy.dump();
    };
    struct Case {
        const char* what;
        std::string json;
        const char* reason; // a part of the reason given
    };
    // Several values sit right at a limit: 2147483648 is one more than a 32-bit int holds, and 256
    // one more than a colour channel does. A layer of 200 is past 127, the end of the signed byte
    // that layers are kept in. The flip that turns nothing is the first cell, which had horizontal
    // as its one turn.
    const Case cases[] = {
        {"unknown property type", edited("level_properties", [](auto& b) { b["properties"][0]["type"] = "vector"; }),
         "properties[0].type: is no property type"},
        {"bool given as a number", edited("level_properties", [](auto& b) { b["properties"][0]["value"] = 1; }),
         "properties[0].value: is not true or false"},
        {"int past 32 bits", edited("level_properties", [](auto& b) { b["properties"][1]["value"] = 2147483648LL; }),
         "properties[1].value: is out of range"},
        {"float not a number", edited("level_properties", [](auto& b) { b["properties"][2]["value"] = "9.8"; }),
         "properties[2].value: is not a number"},
        {"colour channel out of range",
         edited("level_properties", [](auto& b) { b["properties"][5]["value"][3] = 256; }),
         "properties[5].value[3]: is out of range"},
        {"point of three values", edited("level_properties", [](auto& b) { b["properties"][6]["value"].push_back(1); }),
         "properties[6].value: does not hold 2"},
        {"property without a name", edited("level_properties", [](auto& b) { b["properties"][0]["name"] = ""; }),
         "properties[0].name: is empty"},
        {"default without a value", edited("types", [](auto& b) { b["types"][0]["defaults"][0].erase("value"); }),
         "types[0].defaults[0]: has no \"value\""},
        {"unknown marker shape", edited("markers", [](auto& b) { b["markers"][0]["shape"] = "circle"; }),
         "markers[0].shape: is no marker shape"},
        {"marker layer out of range", edited("markers", [](auto& b) { b["markers"][0]["layer"] = 200; }),
         "markers[0].layer: is out of range"},
        {"polygon vertex of one value",
         edited("markers",
                [](auto& b) {
                    // Found by shape and not by index, so the expected reason starts at
                    // .points[1]. The braces make a list of one number, which is half a point.
                    for (auto& m : b["markers"])
                        if (m["shape"] == "polygon")
                            m["points"][1] = {3};
                }),
         ".points[1]: does not hold 2"},
        {"entry type empty",
         edited("entries",
                [](auto& b) {
                    // An entry without a type is passed over, since giving it one would be a
                    // different change from emptying the type it has.
                    for (auto& e : b["entries"])
                        if (e.contains("type"))
                            e["type"] = "";
                }),
         ".type: is empty"},
        {"flip that turns nothing", edited("tilemap_flips", [](auto& b) { b["flips"][0]["horizontal"] = false; }),
         "flips[0]: turns nothing"},
        {"sheet columns negative", edited("tilemap_sheets", [](auto& b) { b["sheets"][0]["columns"] = -1; }),
         "sheets[0].columns: is out of range"},
        {"lock not a name", edited("locks", [](auto& b) { b["entries"][0] = 3; }), "entries[0]: is not a string"},
        {"unknown emitter", edited("particle_designs", [](auto& b) { b["designs"][0]["emitter"]["shape"] = "star"; }),
         "designs[0].emitter.shape: is no emitter shape"},
        {"too many bursts",
         edited("particle_designs",
                [](auto& b) {
                    // The design has one burst already, so 65 more make 66, past the limit of 64.
                    for (int i = 0; i < 65; ++i)
                        b["designs"][0]["bursts"].push_back(b["designs"][0]["bursts"][0]);
                }),
         "designs[0].bursts: holds more than 64"},
    };
    for (const Case& c : cases) {
        std::string text = "unchanged", reason;
        EXPECT_FALSE(levelfile::jsonToProject(c.json, text, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

// JSON text is UTF-8: a level holding other bytes is refused, not cut or garbled.
TEST(LevelJson, TextThatIsNotUtf8IsRefused) {
    orntest::TempDir dir;
    const std::string items = orntest::readFile(orntest::writeFixtureLevel(dir.path()));
    std::string text, why;
    // The byte 0xff occurs nowhere in valid UTF-8. The rest of the text is a well-formed block, so
    // the refusal can come from that byte alone.
    EXPECT_FALSE(levelfile::projectToJson(items + "#level_data 1\n#block level_properties 1\n\"a\" string \"\xff\"\n",
                                          text, why));
    EXPECT_NE(why.find("UTF-8"), std::string::npos) << why;
}

namespace {

// A status of -1 means that the validator was not started or did not end by exiting, which keeps
// it apart from 0 for valid and 1 for a fault found.
struct Validation {
    int status = -1;
    std::string output;
};

// Runs Debian's python3-jsonschema over `files` with the schema the package installs.
Validation validateAgainstSchema(const std::vector<std::string>& files) {
    // The quotes keep a path with spaces together as one argument of the shell. The schema comes
    // first and the files to check follow it.
    std::string command = std::string("'") + ORN_DEBIAN_PYTHON3 + "' '" + ORN_SOURCE_DIR +
                          "/tests/files/validate_level_json.py' '" + ORN_SOURCE_DIR + "/schema/level.schema.json'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    // popen passes on standard output alone, so errors are joined to it. A failing test then shows
    // why the script could not run.
    command += " 2>&1";
    Validation result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    // Reads until nothing is left before pclose, so the validator can write all its output,
    // however long, and is not cut off by a closed pipe.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int raw = pclose(pipe);
    // pclose gives a wait status and not the exit code itself. The code may be taken out of it
    // only after a normal exit; an end by a signal stays -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string writeJson(const orntest::TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir.path() / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // validator finds the whole file. Binary mode keeps the bytes as they are.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

// The JSON of real levels is what the installed schema describes, and the
// schema catches JSON that breaks it.
TEST(LevelJsonSchema, LevelsValidateAndBrokenJsonDoesNot) {
    // The JSON files and the fixture levels are kept in folders of their own.
    orntest::TempDir dir, fixtureDir;
    std::vector<std::string> files;
    // Adds the written file to the list for the validator and also returns the JSON, which the
    // last call below uses as the base for the broken copies.
    auto convert = [&](const std::string& name, const std::string& project) {
        std::string json, why;
        EXPECT_TRUE(levelfile::projectToJson(project, json, why)) << name << ": " << why;
        files.push_back(writeJson(dir, name, json));
        return json;
    };
    convert("example.json", orntest::readFile(std::string(ORN_SOURCE_DIR) + "/examples/level/Projects/example.orn"));
    convert("fixture.json", orntest::readFile(orntest::writeFixtureLevel(fixtureDir.path())));
    convert("everything.json", levelWithEverything(fixtureDir));
    const nlohmann::json all = nlohmann::json::parse(convert("game-data.json", editorLevelWithAllGameData(fixtureDir)));
    // One run checks all four files, which spares starting the interpreter for each.
    const Validation valid = validateAgainstSchema(files);
    EXPECT_EQ(valid.status, 0) << valid.output;
    // Valid levels must leave the output empty, so even a warning makes the test fail.
    EXPECT_EQ(valid.output, "");

    auto broken = [&](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json copy = all;
        change(copy);
        return copy;
    };
    auto inBlock = [](nlohmann::json& j, const char* name) -> nlohmann::json& {
        for (auto& b : j.at("blocks"))
            if (b.at("name") == name)
                return b;
        return j;
    };
    // The place is the path the validator prints, with slashes, and it is empty for a fault at the
    // top, hence the two colons with nothing between them. blocks/0 and blocks/2 rely on
    // level_properties, types and markers being the first three blocks; rows for later blocks stop
    // at the slash.
    const struct {
        const char* what;
        nlohmann::json json;
        const char* place; // where the validator finds the fault
    } cases[] = {
        {"unknown member", broken([](auto& j) { j["extra"] = 1; }), ": : Additional properties"},
        {"item without a transform", broken([](auto& j) { j["items"][0].erase("transform"); }), "items/0"},
        {"bool property given as 1",
         broken([&](auto& j) { inBlock(j, "level_properties")["properties"][0]["value"] = 1; }), "blocks/0"},
        {"colour property of three channels",
         broken([&](auto& j) { inBlock(j, "level_properties")["properties"][5]["value"].erase(3); }), "blocks/0"},
        {"marker shape circle", broken([&](auto& j) { inBlock(j, "markers")["markers"][0]["shape"] = "circle"; }),
         "blocks/2"},
        {"flip that turns nothing",
         broken([&](auto& j) { inBlock(j, "tilemap_flips")["flips"][0]["horizontal"] = false; }), "blocks/"},
        {"block with both forms", broken([&](auto& j) { inBlock(j, "locks")["lines"] = {"\"wall\""}; }), "blocks/"},
    };
    for (const auto& c : cases) {
        // Each case writes over the same broken.json, which works because the validator has ended
        // before the next case begins.
        const Validation result = validateAgainstSchema({writeJson(dir, "broken.json", c.json.dump())});
        // Exactly 1, so a validator that did not run, with -1, does not pass for one that found
        // the fault.
        EXPECT_EQ(result.status, 1) << c.what << ": " << result.output;
        EXPECT_NE(result.output.find(c.place), std::string::npos) << c.what << ": " << result.output;
    }
}
