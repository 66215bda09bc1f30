// TMX maps into and out of a level: the tile maps an import makes (names,
// z layers, positions, strips written beside the level without overwriting
// anything), the layers an export collects, and packing an image into a strip.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>

#include "scene/Scene.h"
#include "scene/TmxScene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxFixtures.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the import, export and packing tests: it works through paths relative to a temporary
// directory, with a fresh scene per test. Member order matters, because construction runs
// downwards and destruction upwards.
class TmxScene : public ::testing::Test {
protected:
    orntest::TempDir dir;
    // Declared after dir, so it is destroyed before the directory it was given. It stays null
    // until SetUp fills it.
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    // Keeps company with the four members whose addresses it takes; they have to stay declared
    // above it so that they outlive it.
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};

    void SetUp() override {
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        // The path is relative, so this has to follow the change of working directory. It creates
        // the parent folders as well.
        fs::create_directories("Projects/lvl/maps");
        // Four columns and two rows of 8 x 6 tiles with 1 pixel around and between them: 1 + 4*8 +
        // 3 + 1 = 37 wide and 1 + 2*6 + 1 + 1 = 15 high, the size writeMap declares.
        ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 1, 1).saveToFile("Projects/lvl/maps/tiles.png"));
    }

    // A map of two 3 x 2 layers (the second hidden, offset and half opaque) on a
    // "ground tiles" tileset of 8 x 6 tiles, plus a third layer named like the first.
    void writeMap() {
        // With firstgid 1, a cell value v in the layer data means tile v - 1, and 0 means no tile.
        const std::string tileset =
            "<tileset firstgid=\"1\" name=\"ground tiles\" tilewidth=\"8\" tileheight=\"6\" spacing=\"1\" "
            "margin=\"1\" tilecount=\"8\" columns=\"4\"><image source=\"tiles.png\" width=\"37\" "
            "height=\"15\"/></tileset>";
        // The extra text is pasted straight after the height attribute, so a non-empty one must
        // begin with a space.
        auto layer = [](const char* name, const char* data, const char* extra) {
            return std::string("<layer name=\"") + name + "\" width=\"3\" height=\"2\"" + extra +
                   "><data encoding=\"csv\">" + data + "</data></layer>";
        };
        orntest::writeFile(
            "Projects/lvl/maps/town.tmx",
            "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"8\" tileheight=\"6\">" + tileset +
                layer("Ground floor", "1,2,3,4,5,6", "") +
                layer("Roofs", "8,8,0,0,7,7", " visible=\"0\" offsetx=\"4\" opacity=\"0.5\"") +
                layer("Ground floor", "1,1,1,1,1,1", "") + "</map>");
    }
};

} // namespace

TEST_F(TmxScene, ImportMakesOneTileMapPerLayerAndWritesTheStrip) {
    writeMap();
    // A file of the strip's name exists already and an item has the first layer's name.
    orntest::writeFile("Projects/lvl/ground_tiles.png", "keep me");
    // The underscore spelling matters: "Ground floor" turns into "Ground_floor" on import, and
    // this entry makes that name collide.
    scene.items["Ground_floor"];
    ASSERT_TRUE(scene.createItem("Ground_floor", KindSprite));

    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport("Projects/lvl/maps/town.tmx", plan, reason)) << reason;
    std::vector<std::string> plannedFiles, plannedItems;
    // Has to run before importTmx: the names depend on what is taken in the scene and on disk, and
    // the import itself takes them.
    orn::plannedNames(scene, plan, "Projects/lvl", plannedFiles, plannedItems);
    orn::TmxImportResult result;
    ASSERT_TRUE(orn::importTmx(scene, plan, "Projects/lvl", sf::Vector2f(100.f, 50.f), result, reason)) << reason;

    EXPECT_EQ(orntest::readFile("Projects/lvl/ground_tiles.png"), "keep me");
    ASSERT_EQ(result.stripFiles, std::vector<std::string>{"Projects/lvl/ground_tiles_2.png"});
    EXPECT_EQ(plannedFiles, std::vector<std::string>{"ground_tiles_2.png"});
    // The sprite holds "Ground_floor", so the first layer gets the suffix 2; the third layer then
    // finds both taken and gets 3. Item suffixes have no underscore, unlike the strip's "_2".
    const std::vector<std::string> names = {"Ground_floor2", "Roofs", "Ground_floor3"};
    EXPECT_EQ(result.items, names);
    EXPECT_EQ(plannedItems, names) << "the dialog announces the names the import uses";

    sf::Image strip;
    ASSERT_TRUE(strip.loadFromFile("Projects/lvl/ground_tiles_2.png"));
    ASSERT_EQ(strip.getSize(), sf::Vector2u(8 * 8, 6)) << "the eight tiles";
    // x = 56 is the left edge of the last tile, so a margin or spacing left in the strip would
    // shift this pixel.
    EXPECT_EQ(strip.getPixel(7 * 8, 0), tmxfixture::topLeftColour(7));

    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Object* item = scene.findItem(names[i]);
        ASSERT_TRUE(item && item->tileMap);
        const TileMap& map = *item->tileMap;
        EXPECT_EQ(item->layer, static_cast<int>(i)) << "z layers follow the layers' order";
        EXPECT_EQ(map.width, 3u);
        EXPECT_EQ(map.height, 2u);
        EXPECT_EQ(map.textureTileWidth, 8u);
        EXPECT_EQ(map.textureTileHeight, 6u);
        // The source's spacing of 1 is gone because the strip packs its tiles edge to edge.
        EXPECT_EQ(map.textureGap, 0u);
        EXPECT_EQ(map.tileWidth, 8u);
        EXPECT_EQ(map.tileHeight, 6u);
        // Compares addresses: the three maps share the one texture owned by the scene's asset,
        // whose key is the path below "Projects".
        EXPECT_EQ(item->texture, &scene.assets["lvl/ground_tiles_2.png"].texture);
        EXPECT_EQ(scene.assets["lvl/ground_tiles_2.png"].texture.getSize(), sf::Vector2u(64, 6));
    }
    const Object& ground = *scene.findItem("Ground_floor2");
    // The grid is indexed by column first, while the CSV runs row by row. Rows 1,2,3 and 4,5,6
    // become tiles 0,1,2 and 3,4,5, so column 0 holds 0 and 3.
    EXPECT_EQ(ground.tileMap->tiles, TileGrid({{0, 3}, {1, 4}, {2, 5}}));
    EXPECT_TRUE(ground.visible);
    EXPECT_EQ(ground.tileMap->getPosition(), sf::Vector2f(100.f, 50.f));
    const Object& roofs = *scene.findItem("Roofs");
    const std::uint16_t E = TileMap::EmptyTile; // cells without a tile
    // The rows are 8,8,0 and 0,7,7, so column 0 is tile 7 above an empty cell.
    EXPECT_EQ(roofs.tileMap->tiles, TileGrid({{7, E}, {7, 6}, {E, 6}}));
    EXPECT_FALSE(roofs.visible);
    // The layer's offsetx of 4 is added to the import position: 100 + 4.
    EXPECT_EQ(roofs.tileMap->getPosition(), sf::Vector2f(104.f, 50.f));
    // Opacity 0.5 gives 127.5 of 255, rounded up. The item and its tile map both carry the colour,
    // so both are checked.
    EXPECT_EQ(roofs.color.a, 128);
    EXPECT_EQ(roofs.tileMap->color.a, 128);
    // The sprite that had the name is untouched.
    EXPECT_TRUE(scene.findItem("Ground_floor")->sprite);
}

TEST_F(TmxScene, ExportCollectsTileMapsInZOrderAndTheyComeBack) {
    sf::Image strip;
    // Room for three 8 x 6 tiles, which covers the indices 0 to 2 used below.
    strip.create(24, 6, sf::Color::Red);
    ASSERT_TRUE(strip.saveToFile("Projects/lvl/strip.png"));
    // Created out of z order on purpose. The two maps on layer 0 test ties: "middle" must stay
    // ahead of "alsoMiddle", which sorting by name would reverse.
    const struct {
        const char* name;
        int layer;
        TileGrid tiles;
    } maps[] = {
        {"top", 5, {{2, 1}}}, {"bottom", -3, {{0}, {1}}}, {"middle", 0, {{1, 1, 2}}}, {"alsoMiddle", 0, {{0, 0}}}};
    for (const auto& m : maps) {
        ASSERT_TRUE(scene.createFromFile(m.name, "Projects/lvl/strip.png", KindTileMap));
        Object& item = *scene.findItem(m.name);
        item.layer = static_cast<std::int8_t>(m.layer);
        TileMap& map = *item.tileMap;
        // The outer size is the number of columns and the inner one the rows, so {{1, 1, 2}} is
        // one tile wide and three high. The grid assigned next must match these dimensions.
        map.resize(sf::Vector2u(static_cast<unsigned>(m.tiles.size()), static_cast<unsigned>(m.tiles[0].size())));
        map.tiles = m.tiles;
        map.textureTileWidth = map.tileWidth = 8;
        map.textureTileHeight = map.tileHeight = 6;
    }
    // An item without a tile map, which the export has to leave out.
    scene.items["sprite"];
    ASSERT_TRUE(scene.createItem("sprite", KindSprite));

    const auto all = orn::tmxExportLayers(scene);
    std::vector<std::string> order;
    for (const auto& layer : all)
        order.push_back(layer.name);
    EXPECT_EQ(order, (std::vector<std::string>{"bottom", "middle", "alsoMiddle", "top"}));
    EXPECT_EQ(all[0].texturePath, "Projects/lvl/strip.png");
    EXPECT_EQ(all[0].textureSize, sf::Vector2u(24, 6));
    const auto one = orn::tmxExportLayers(scene, "middle");
    ASSERT_EQ(one.size(), 1u);
    // The export layer points at the item's own tile map instead of a copy, so the item must stay
    // alive while the layers are in use.
    EXPECT_EQ(one[0].map, scene.findItem("middle")->tileMap.get());
    EXPECT_TRUE(orn::tmxExportLayers(scene, "sprite").empty());

    std::vector<std::string> notes;
    std::string reason;
    ASSERT_TRUE(orn::exportTmx(all, "Projects/lvl/all.tmx", notes, reason)) << reason;
    orn::TmxImport plan;
    ASSERT_TRUE(orn::loadTmxImport("Projects/lvl/all.tmx", plan, reason)) << reason;
    // Stops the test here on a wrong count, since the loop below indexes four layers.
    ASSERT_EQ(plan.layers.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plan.layers[i].name, order[i]);
        EXPECT_EQ(plan.layers[i].tiles, scene.findItem(order[i])->tileMap->tiles) << order[i];
    }
}

TEST_F(TmxScene, PackingAnImageWritesItsTilesAsOneStrip) {
    std::string reason;
    const orn::GridLayout layout{8, 6, 1, 1, 0};
    ASSERT_TRUE(orn::packImageToStrip("Projects/lvl/maps/tiles.png", layout, "Projects/lvl/tiles_strip.png",
                                      orn::MaxStripWidth, reason))
        << reason;
    sf::Image strip;
    ASSERT_TRUE(strip.loadFromFile("Projects/lvl/tiles_strip.png"));
    ASSERT_EQ(strip.getSize(), sf::Vector2u(64, 6));
    // Checks opposite corners of the tiles: for k = 7 these are x = 56 and x = 63, so a cut that
    // is off by one pixel shows up at either end.
    for (unsigned k = 0; k < 8; ++k) {
        EXPECT_EQ(strip.getPixel(8 * k, 0), tmxfixture::topLeftColour(k)) << k;
        EXPECT_EQ(strip.getPixel(8 * k + 7, 5), tmxfixture::bottomRightColour(k)) << k;
    }
    // A 64 x 64 tile does not fit into the 37 x 15 image, so there is nothing to pack and no
    // output file may appear.
    EXPECT_FALSE(orn::packImageToStrip("Projects/lvl/maps/tiles.png", orn::GridLayout{64, 64, 0, 0, 0},
                                       "Projects/lvl/none.png", orn::MaxStripWidth, reason));
    EXPECT_FALSE(fs::exists("Projects/lvl/none.png"));
    EXPECT_FALSE(
        orn::packImageToStrip("Projects/lvl/missing.png", layout, "Projects/lvl/none.png", orn::MaxStripWidth, reason));
    // The source and layout are good here; the destination folder does not exist, and the call
    // must report that as a failure.
    EXPECT_FALSE(orn::packImageToStrip("Projects/lvl/maps/tiles.png", layout, "Projects/lvl/no/such/folder.png",
                                       orn::MaxStripWidth, reason));
}

TEST(TmxSceneNames, StripFileNamesAreSafeSingleTokens) {
    // Stands for a folder where no name is taken, so no number is added.
    const auto none = [](const std::string&) { return false; };
    // Separators, spaces and non-ASCII bytes become underscores and leading dots are dropped:
    // "../../etc/x" turns into ".._.._etc_x" and then "_.._etc_x". A name with nothing left falls
    // back to "tileset". The letter Ü is two bytes in UTF-8, hence two underscores.
    const struct {
        const char* tileset;
        const char* file;
    } cases[] = {{"grass", "grass.png"},      {"dark grass", "dark_grass.png"}, {"../../etc/x", "_.._etc_x.png"},
                 {"", "tileset.png"},         {"...", "tileset.png"},           {"a\\b:c", "a_b_c.png"},
                 {"Ünïcode", "__n__code.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(orn::stripFileName(c.tileset, none), c.file) << c.tileset;
    // The callback is asked about the full name with its extension. Numbering starts at 2, and as
    // "grass_2.png" is taken too, 3 is the first free one.
    EXPECT_EQ(orn::stripFileName("grass", [](const std::string& n) { return n == "grass.png" || n == "grass_2.png"; }),
              "grass_3.png");
}

// Layer and tileset names become item and file names: a hostile map cannot
// make either lead out of the level folder.
TEST_F(TmxScene, HostileLayerAndTilesetNamesStayInsideTheLevel) {
    orntest::writeFile("Projects/lvl/maps/evil.tmx",
                       "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"6\">"
                       "<tileset firstgid=\"1\" name=\"../../../../evil\" tilewidth=\"8\" tileheight=\"6\" "
                       "spacing=\"1\" margin=\"1\" tilecount=\"8\" columns=\"4\"><image source=\"tiles.png\"/>"
                       "</tileset><layer name=\"../../../ESCAPED\" width=\"1\" height=\"1\"><data encoding=\"csv\">"
                       "1</data></layer><layer name=\"a\\b/..\" width=\"1\" height=\"1\"><data encoding=\"csv\">"
                       "2</data></layer></map>");
    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport("Projects/lvl/maps/evil.tmx", plan, reason)) << reason;
    orn::TmxImportResult result;
    ASSERT_TRUE(orn::importTmx(scene, plan, "Projects/lvl", sf::Vector2f(), result, reason)) << reason;
    // In item names dots are replaced as well, not dropped: the nine characters of "../../../"
    // give nine underscores, and "a\b/.." gives "a_b___".
    EXPECT_EQ(result.items, (std::vector<std::string>{"_________ESCAPED", "a_b___"}));
    for (const std::string& file : result.stripFiles) {
        // A separator surviving in the file name would change the parent path, so equality shows
        // the strip lies directly in the level folder.
        EXPECT_EQ(fs::path(file).parent_path(), fs::path("Projects/lvl")) << file;
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    EXPECT_FALSE(fs::exists("evil.png"));
    EXPECT_FALSE(fs::exists("../evil.png"));
}
