// A level as JSON and back: every field of every item, the shader values, the
// tile grid, the particle record and the game data come back byte for byte,
// and JSON that is not a level is refused with the place and the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "files/LevelJson.h"
#include "model/LevelModel.h"
#include "model/ProjectSection.h"
#include "support/LevelFixture.h"
#include "support/TempDir.h"

using namespace orn;

namespace {

// The fixture level (a tile map, sprites of every blend, a sprite with saved
// fragment-shader values, one with a vertex shader, a hidden one, a particle
// system) followed by a section with properties of every type, types,
// markers of every shape and a block this editor does not know.
std::string levelWithEverything(const orntest::TempDir& dir) {
    const std::string items = orntest::readFile(orntest::writeFixtureLevel(dir.path()));
    LevelModel data;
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
        m.marker->transform.setPosition(1.f / 3.f, 1e-7f);
        m.marker->size = {100.25f, 40.f};
    }
    data.items["spawn"].type = "Spawn";
    data.items["trigger area"].properties = {{"message", std::string("You found \"the\" key!\n")}};
    std::string section = projectfile::sectionText(data);
    EXPECT_FALSE(section.empty());
    section += "#block later_data 2\nsome words\n\"x y\" 0 0\n";
    return items + section;
}

} // namespace

TEST(LevelJson, LevelToJsonAndBackIsByteIdentical) {
    orntest::TempDir dir;
    const std::string level = levelWithEverything(dir);
    std::string json, back, why;
    ASSERT_TRUE(levelfile::projectToJson(level, json, why)) << why;
    ASSERT_TRUE(levelfile::jsonToProject(json, back, why)) << why;
    EXPECT_EQ(back, level);

    // The JSON holds the values themselves, for a reader that never sees the project file.
    const nlohmann::json parsed = nlohmann::json::parse(json);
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
    auto edited = [&level](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json copy = level;
        change(copy);
        return copy.dump();
    };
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
        {"block line with a line feed", edited([](auto& j) { j["blocks"][0]["lines"][0] = "a\nb"; }), "line feed"},
        {"block without a name", edited([](auto& j) { j["blocks"][0].erase("name"); }), "blocks[0]"},
    };
    for (const Case& c : cases) {
        std::string text = "unchanged", reason;
        EXPECT_FALSE(levelfile::jsonToProject(c.json, text, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}
