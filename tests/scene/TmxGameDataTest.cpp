// Game data from TMX maps: the custom properties of the map, its tile layers
// and its objects, and object layers as markers and sprites, imported into a
// level as one step of its history; checked on a map of our own with every
// kind of property and object and on Tiled's own example maps.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "scene/Scene.h"
#include "scene/TmxScene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxFixtures.h"

namespace fs = std::filesystem;

namespace {

// An absolute path, so it still holds after SetUp has moved the working directory into the
// temporary folder. The tests that use it need Tiled's examples installed there.
const std::string TiledExamples = "/usr/share/doc/tiled/examples";

// Matches a part of a line, so an expectation quotes just the words that tell one message from
// another and the rest of the wording may change. An empty list gives false.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// Puts a whole report into one failure message; every line gets its own line break, the last one
// too.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Gives each test its own folder and an empty level. The order of the members matters, since they
// are destroyed from the last to the first: the scene goes before the gizmo and the flags it was
// given pointers to, and the working directory object before the folder it was made for.
class TmxGameData : public ::testing::Test {
protected:
    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};

    // The working directory is set first because every path after it is relative. The two images
    // have to fit the tilesets EveryKindMap declares: 4 x 2 tiles of 8 x 6 make the 32 x 12 sheet,
    // and a single tile of 10 x 20 the crate. A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        fs::create_directories("Projects/lvl/maps");
        fs::create_directories("Projects/lvl/scripts");
        ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile("Projects/lvl/maps/tiles.png"));
        ASSERT_TRUE(tmxfixture::gridImage(1, 1, 10, 20, 0, 0).saveToFile("Projects/lvl/maps/crate.png"));
    }

    // Null when the list has no property of that name. The pointer reaches into the list itself,
    // so it must not be kept across an import, an undo or another change to the list.
    const orn::PropertyValue* property(const orn::PropertyList& list, const std::string& name) {
        const orn::Property* p = orn::findProperty(list, name);
        return p ? &p->value : nullptr;
    }

    // Imports the map into `scene` as the editor does: one step.
    orn::TmxImportResult import(const std::string& path, const std::string& root, orn::TmxImport& plan,
                                std::vector<std::string>* notes = nullptr) {
        // Two stages: loadTmxImport reads the file into the plan, whose leftOut lists what could
        // not be taken over, then importTmx applies the plan to the scene and adds its own remarks
        // to notes. The checks are EXPECT because gtest's ASSERT macros return without a value and
        // do not compile in a method that returns a result.
        std::string reason;
        EXPECT_TRUE(orn::loadTmxImport(path, plan, reason, orn::MaxStripWidth, root)) << reason;
        orn::TmxImportResult result;
        const EditResult done = scene.edits.importTmx(plan, "Projects/lvl", sf::Vector2f(), result, reason, notes);
        EXPECT_TRUE(done.changed);
        EXPECT_TRUE(done.refusal.empty()) << done.refusal;
        return result;
    }
};

// A map with one property of every type Tiled writes, and one object of each shape.
const char* const EveryKindMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="6" nextobjectid="20">
 <properties>
  <property name="alive" type="bool" value="true"/>
  <property name="count" type="int" value="-42"/>
  <property name="speed" type="float" value="2.5"/>
  <property name="title" value="Forest &amp; &quot;river&quot;"/>
  <property name="story">first line
second line</property>
  <property name="tint" type="color" value="#80ff0010"/>
  <property name="script" type="file" value="../scripts/boss.lua"/>
  <property name="escape" type="file" value="../../../../etc/passwd"/>
  <property name="start" type="object" value="3"/>
  <property name="nobody" type="object" value="0"/>
  <property name="gone" type="object" value="99"/>
  <property name="stats" type="class" propertytype="Stats">
   <properties><property name="hp" type="int" value="3"/></properties>
  </property>
  <property name="later" type="vector" value="1 2"/>
  <property name="wrong" type="int" value="lots"/>
 </properties>
 <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="6" tilecount="8" columns="4">
  <image source="tiles.png" width="32" height="12"/>
  <tile id="3"><properties><property name="water" type="bool" value="true"/></properties></tile>
 </tileset>
 <tileset firstgid="9" name="props" tilewidth="10" tileheight="20" tilecount="1" columns="0">
  <tile id="0" type="Crate"><properties><property name="weight" type="int" value="5"/>
   <property name="target" type="object" value="2"/></properties>
   <image width="10" height="20" source="crate.png"/></tile>
 </tileset>
 <layer id="1" name="Ground" width="2" height="1">
  <properties><property name="solid" type="bool" value="true"/></properties>
  <data encoding="csv">2147483649,2</data>
 </layer>
 <objectgroup id="2" name="Things" offsetx="5" offsety="0">
  <object id="1" name="area" type="Trigger" x="10" y="20" width="30" height="40" rotation="15">
   <properties><property name="message" value="Hello"/></properties>
  </object>
  <object id="2" name="round" x="1" y="2" width="3" height="4"><ellipse/></object>
  <object id="3" name="spawn point" class="Spawn" x="100" y="50"><point/></object>
  <object id="4" name="wall" x="0" y="0"><polygon points="0,0 10,0 10,10"/></object>
  <object id="5" name="path" x="7" y="8" visible="0"><polyline points="0,0 5,5 9,1"/></object>
  <object id="6" name="label" x="0" y="0" width="50" height="10"><text>Hi</text></object>
  <object id="7" name="tile" gid="2147483650" x="40" y="60" width="16" height="12"/>
  <object id="8" gid="9" x="0" y="100">
   <properties><property name="target" type="object" value="1"/></properties>
  </object>
 </objectgroup>
</map>
)";

} // namespace

// Every property type becomes the ORN type that holds it; what has no ORN type
// is kept as text and named in the report.
TEST_F(TmxGameData, PropertiesOfEveryTypeAndObjectsOfEveryShapeImport) {
    // The map has to lie in maps, one folder below the level, because its file properties are
    // relative to the map: "../scripts/boss.lua" from there is scripts/boss.lua in the level
    // folder.
    orntest::writeFile("Projects/lvl/maps/every.tmx", EveryKindMap);
    orn::TmxImport plan;
    std::vector<std::string> notes;
    const orn::TmxImportResult result = import("Projects/lvl/maps/every.tmx", ".", plan, &notes);
    // Remarks come from both stages, reading and importing, so a failure shows the two lists
    // together.
    const std::string report = joined(plan.leftOut) + joined(notes);

    const orn::PropertyList& level = scene.levelProperties;
    // Stops the test on a wrong count, as the lines below dereference what property() finds. The
    // "hp" nested in "stats" is no fifteenth property; it ends up inside the text of its owner.
    ASSERT_EQ(level.size(), 14u) << report;
    EXPECT_EQ(*property(level, "alive"), orn::PropertyValue(true));
    EXPECT_EQ(*property(level, "count"), orn::PropertyValue(-42));
    EXPECT_EQ(*property(level, "speed"), orn::PropertyValue(2.5));
    EXPECT_EQ(*property(level, "title"), orn::PropertyValue(std::string("Forest & \"river\"")));
    EXPECT_EQ(*property(level, "story"), orn::PropertyValue(std::string("first line\nsecond line")));
    // TMX writes the alpha first and sf::Color takes it last: #80ff0010 is alpha 80, red ff, green
    // 00, blue 10.
    EXPECT_EQ(*property(level, "tint"), orn::PropertyValue(sf::Color(0xff, 0x00, 0x10, 0x80)));
    // Relative to the level folder; a path out of the root stays text.
    EXPECT_EQ(*property(level, "script"), orn::PropertyValue(orn::FilePath{"scripts/boss.lua"}));
    // The map is in Projects/lvl/maps, so three steps up reach the root "." and the fourth leaves
    // it. The text is kept just as the file has it, not shortened or resolved.
    EXPECT_EQ(*property(level, "escape"), orn::PropertyValue(std::string("../../../../etc/passwd")));
    EXPECT_TRUE(mentions(plan.leftOut, "property \"escape\" names a file outside the level's root folder")) << report;
    // Object 3 is the point named "spawn point".
    EXPECT_EQ(*property(level, "start"), orn::PropertyValue(orn::ItemRef{"spawn_point"}));
    // Object 0 is how Tiled writes a reference to nothing, while 99 is an id that no object of the
    // map has. Both end as an empty reference, and the second is reported too. That remark is
    // looked for in notes, since it comes from the import stage and not from reading the file.
    EXPECT_EQ(*property(level, "nobody"), orn::PropertyValue(orn::ItemRef{}));
    EXPECT_EQ(*property(level, "gone"), orn::PropertyValue(orn::ItemRef{}));
    EXPECT_TRUE(mentions(notes, "\"gone\" refers to object 99, which was not imported")) << report;
    // A class value has no ORN type, so its members are flattened into name=value text.
    EXPECT_EQ(*property(level, "stats"), orn::PropertyValue(std::string("hp=3")));
    EXPECT_TRUE(mentions(plan.leftOut, "\"stats\" is of class \"Stats\"")) << report;
    EXPECT_EQ(*property(level, "later"), orn::PropertyValue(std::string("1 2")));
    EXPECT_TRUE(mentions(plan.leftOut, "\"later\" is of type \"vector\"")) << report;
    // The text of a value that does not parse survives as a string instead of turning into 0, so
    // nothing the map's author wrote is lost.
    EXPECT_EQ(*property(level, "wrong"), orn::PropertyValue(std::string("lots")));
    EXPECT_TRUE(mentions(plan.leftOut, "\"wrong\" is no 32-bit int")) << report;

    // The tile layer: its properties on its tile map, z layer 0; the objects on z layer 1.
    ASSERT_EQ(result.items, std::vector<std::string>{"Ground"});
    const Object& ground = *scene.findItem("Ground");
    EXPECT_EQ(ground.layer, 0);
    EXPECT_EQ(ground.properties, (orn::PropertyList{{"solid", true}}));
    // The first cell is 2147483649 = 2147483648 + 1: the top bit of a tile id means flipped
    // horizontally, and what remains is tile id 1.
    EXPECT_EQ(ground.tileMap->flipAt(0, 0), TileMap::FlipHorizontal);
    // The entries come in the order of the file. "spawn point" has its space replaced by an
    // underscore, object 8 has no name and takes the type of its tile, and the text object "label"
    // yields no entry.
    EXPECT_EQ(result.entries,
              (std::vector<std::string>{"area", "round", "spawn_point", "wall", "path", "tile", "Crate"}));

    const Object& area = *scene.findItem("area");
    ASSERT_TRUE(area.marker);
    EXPECT_EQ(area.layer, 1);
    EXPECT_EQ(area.type, "Trigger");
    EXPECT_EQ(area.marker->shape, orn::MarkerShape::Rectangle);
    EXPECT_EQ(area.marker->size, sf::Vector2f(30.f, 40.f));
    EXPECT_EQ(area.marker->transform.getPosition(), sf::Vector2f(15.f, 20.f)) << "the layer's offset added";
    EXPECT_FLOAT_EQ(area.marker->transform.getRotation(), 15.f);
    EXPECT_EQ(area.properties, (orn::PropertyList{{"message", std::string("Hello")}}));

    const Object& round = *scene.findItem("round");
    ASSERT_TRUE(round.marker);
    EXPECT_EQ(round.marker->shape, orn::MarkerShape::Rectangle);
    EXPECT_EQ(round.marker->size, sf::Vector2f(3.f, 4.f));
    EXPECT_TRUE(mentions(plan.leftOut, "1 ellipse is imported as a rectangle marker")) << report;

    const Object& spawn = *scene.findItem("spawn_point");
    ASSERT_TRUE(spawn.marker);
    EXPECT_EQ(spawn.marker->shape, orn::MarkerShape::Point);
    EXPECT_EQ(spawn.type, "Spawn") << "the class attribute of newer files";
    // The layer's offset of 5 is added to x: 100 + 5 = 105.
    EXPECT_EQ(spawn.marker->transform.getPosition(), sf::Vector2f(105.f, 50.f));

    const Object& wall = *scene.findItem("wall");
    ASSERT_TRUE(wall.marker);
    EXPECT_EQ(wall.marker->shape, orn::MarkerShape::Polygon);
    // Points are relative to the marker's position, so the layer's offset of 5 does not show up in
    // them.
    EXPECT_EQ(wall.marker->points, (std::vector<sf::Vector2f>{{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}}));
    const Object& path = *scene.findItem("path");
    ASSERT_TRUE(path.marker);
    EXPECT_EQ(path.marker->shape, orn::MarkerShape::Polyline);
    EXPECT_EQ(path.marker->points.size(), 3u);
    EXPECT_FALSE(path.visible);

    EXPECT_EQ(scene.findItem("label"), nullptr);
    EXPECT_TRUE(mentions(plan.leftOut, "1 text object left out")) << report;

    // Tile 2 of the grid tileset, flipped horizontally, shown 16 x 12: its
    // bounds are where Tiled draws it (bottom left at the object's point).
    const Object& tile = *scene.findItem("tile");
    ASSERT_TRUE(tile.sprite);
    EXPECT_EQ(tile.layer, 1);
    // The gid 2147483650 is the horizontal flip bit plus 2. Less the tileset's first id 1 that
    // leaves tile 1, the second column of the sheet, which starts at x = 8.
    EXPECT_EQ(tile.sprite->getTextureRect(), sf::IntRect(8, 0, 8, 6));
    // The object's size over the tile's: 16 / 8 and 12 / 6 both give 2. The flip is carried by the
    // sign of the x scale and not by the texture rectangle, which stays as it is for an unflipped
    // tile.
    EXPECT_EQ(tile.sprite->getScale(), sf::Vector2f(-2.f, 2.f));
    const sf::FloatRect bounds = tile.sprite->getGlobalBounds();
    // Left is 40 plus the layer's offset 5. TMX places a tile object by its bottom edge, so the
    // top is 60 - 12 = 48. The negative scale alone would throw the picture to the other side of
    // the point; the bounds show that this is made up for.
    EXPECT_EQ(bounds, sf::FloatRect(45.f, 48.f, 16.f, 12.f));
    // A tile of a tileset of separate images shows its own image; its
    // reference to object 1 names the marker made from it.
    const Object& crate = *scene.findItem("Crate");
    ASSERT_TRUE(crate.sprite);
    // The object gives no size, so the image's 10 x 20 counts: left 0 + 5, top 100 - 20 = 80.
    EXPECT_EQ(crate.sprite->getGlobalBounds(), sf::FloatRect(5.f, 80.f, 10.f, 20.f));
    // It takes its tile's type and properties, its own "target" over the tile's.
    EXPECT_EQ(crate.type, "Crate");
    // The tile's "target" names object 2, "round", and the object's own names object 1, "area";
    // the expected "area" shows which of the two wins, while "weight" comes from the tile alone.
    EXPECT_EQ(crate.properties, (orn::PropertyList{{"weight", 5}, {"target", orn::ItemRef{"area"}}}));
    // The one tile meant is id 3 with its "water" property.
    EXPECT_TRUE(mentions(plan.leftOut, "Tileset \"tiles\": 1 tile with a type or properties")) << report;
    // The objects' types join the level's table.
    EXPECT_TRUE(orn::findType(scene.types, "Trigger"));
    EXPECT_TRUE(orn::findType(scene.types, "Spawn"));

    // One step: undo takes every entry, property and type away; redo brings
    // them back, the tiles' flips and the palette's columns too.
    const std::string saved = scene.projectText();
    // A single undo must be enough, which holds because the fixture imports through scene.edits.
    // The level was empty before, so afterwards nothing at all may be left.
    scene.edits.undo();
    EXPECT_TRUE(scene.levelProperties.empty());
    EXPECT_TRUE(scene.types.empty());
    EXPECT_EQ(scene.findItem("area"), nullptr);
    EXPECT_EQ(scene.findItem("Ground"), nullptr);
    scene.edits.redo();
    // Comparing the whole project text covers everything the level saves, so a part that redo
    // forgets shows up without a check of its own.
    EXPECT_EQ(scene.projectText(), saved);
}

// Importing into a level that has properties already: the map's replace
// those of the same name in place, the others stay.
TEST_F(TmxGameData, MapPropertiesJoinTheLevelsOwn) {
    scene.levelProperties = {{"count", 1}, {"keep", std::string("me")}};
    // The map has no layers or objects, so the import changes the properties and nothing else.
    orntest::writeFile("Projects/lvl/maps/small.tmx",
                       "<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"><properties>"
                       "<property name=\"count\" type=\"int\" value=\"7\"/><property name=\"new\" value=\"x\"/>"
                       "</properties></map>");
    orn::TmxImport plan;
    import("Projects/lvl/maps/small.tmx", ".", plan);
    // "count" goes from 1 to 7 and keeps its first place, "keep" is untouched, and "new", which
    // the level lacked, goes to the end.
    EXPECT_EQ(scene.levelProperties,
              (orn::PropertyList{{"count", 7}, {"keep", std::string("me")}, {"new", std::string("x")}}));
}

// ---- Tiled's own example maps -------------------------------------------------

namespace {

// A copy of a gzipped example (with the files it names) in `folder`.
std::string unpacked(const std::string& gz, const std::string& folder, const std::vector<std::string>& companions) {
    // The stem drops the last extension and the folders before the name, so
    // "sticker-knight/map/sandbox2.tmx.gz" becomes sandbox2.tmx directly in the folder.
    fs::create_directories(folder);
    const std::string out = folder + "/" + fs::path(gz).stem().string();
    // With -dc gzip writes to its output and leaves the installed example untouched. The quotes
    // keep paths with spaces whole in the shell. The command needs gzip on the path, and a status
    // other than 0 fails the test.
    const std::string command = "gzip -dc '" + TiledExamples + "/" + gz + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The companions are laid flat beside the map, so this suits maps that name such files without
    // a folder. Overwriting is allowed because copy_file would otherwise throw when the file is
    // already there.
    for (const std::string& companion : companions)
        fs::copy_file(TiledExamples + "/" + companion, folder + "/" + fs::path(companion).filename().string(),
                      fs::copy_options::overwrite_existing);
    return out;
}

} // namespace

TEST_F(TmxGameData, TiledsOrthogonalOutsideExample) {
    const std::string map =
        unpacked("orthogonal-outside.tmx.gz", "Projects/lvl/outside", {"buch-outdoor.png"});
    orn::TmxImport plan;
    const orn::TmxImportResult result = import(map, ".", plan);
    const std::string report = joined(plan.leftOut);
    EXPECT_EQ(*property(scene.levelProperties, "enemyTint"), orn::PropertyValue(sf::Color(0xa3, 0x36, 0x36, 0xff)));

    const Object& maggots = *scene.findItem("maggots");
    ASSERT_TRUE(maggots.marker);
    EXPECT_EQ(maggots.type, "location");
    EXPECT_EQ(maggots.marker->shape, orn::MarkerShape::Rectangle);
    EXPECT_EQ(maggots.marker->size, sf::Vector2f(155.f, 99.f));
    EXPECT_EQ(maggots.marker->transform.getPosition(), sf::Vector2f(435.f, 74.f));
    EXPECT_EQ(maggots.properties, (orn::PropertyList{{"spawncount", 5}, {"spawntype", std::string("maggot")}}));

    const Object& chest = *scene.findItem("discover_chest");
    ASSERT_TRUE(chest.marker);
    EXPECT_EQ(chest.type, "trigger");
    // The path is relative to the level folder, hence "outside/" in front, the folder the map was
    // unpacked to. The script was not copied along, so a file property comes in whether or not its
    // file exists.
    EXPECT_EQ(chest.properties, (orn::PropertyList{{"script", orn::FilePath{"outside/chest-discovered.lua"}}}));
    EXPECT_TRUE(mentions(plan.leftOut, "1 ellipse is imported as a rectangle")) << report;

    const Object& unreachable = *scene.findItem("unreachable");
    ASSERT_TRUE(unreachable.marker);
    EXPECT_EQ(unreachable.marker->shape, orn::MarkerShape::Polygon);
    EXPECT_EQ(unreachable.marker->points.size(), 16u);
    // A point left of and above the object's position has negative coordinates, and these must
    // come through unchanged.
    EXPECT_EQ(unreachable.marker->points[1], sf::Vector2f(55.f, -23.f));
    EXPECT_EQ(unreachable.properties, (orn::PropertyList{{"static", true}}));

    // Two polylines of one name: the second is numbered on.
    ASSERT_TRUE(scene.findItem("guard") && scene.findItem("guard2"));
    EXPECT_EQ(scene.findItem("guard2")->marker->shape, orn::MarkerShape::Polyline);
    EXPECT_EQ(scene.findItem("guard2")->marker->points.back(), sf::Vector2f(274.f, 183.f));

    // The map's tile objects (ids 10 ...) are sprites of the outdoor tileset,
    // the flipped ones (gid 2147483930) mirrored in place.
    std::size_t sprites = 0, mirrored = 0;
    // The entries hold markers as well as sprites, and the markers are passed over. A sprite
    // counts as mirrored by its negative x scale; its bounds have a positive size all the same, so
    // the 16 x 16 check holds for both kinds.
    for (const std::string& name : result.entries) {
        const Object& entry = *scene.findItem(name);
        if (!entry.sprite)
            continue;
        ++sprites;
        mirrored += entry.sprite->getScale().x < 0.f;
        const sf::FloatRect bounds = entry.sprite->getGlobalBounds();
        EXPECT_FLOAT_EQ(bounds.width, 16.f);
        EXPECT_FLOAT_EQ(bounds.height, 16.f);
    }
    // Without these counts the loop would also pass if no object had become a sprite, as each
    // check in it would simply be skipped.
    EXPECT_GT(sprites, 20u);
    EXPECT_GE(mirrored, 2u);
    // Tile 281 of the 24-column sheet (gid 282) is at column 17, row 11.
    for (const std::string& name : result.entries) {
        const Object& entry = *scene.findItem(name);
        if (entry.sprite && entry.sprite->getScale().x > 0.f) {
            const sf::IntRect rect = entry.sprite->getTextureRect();
            EXPECT_EQ(rect.width, 16);
            EXPECT_EQ(rect.left % 16, 0);
        }
    }
    // Picked by its place in the import order, so the index depends on the order of the objects in
    // the example map.
    const Object& first = *scene.findItem(result.entries[5]); // object 10
    ASSERT_TRUE(first.sprite);
    // 281 = 11 * 24 + 17, which gives the row and the column; each is multiplied by the tile size
    // of 16 to get pixels.
    EXPECT_EQ(first.sprite->getTextureRect(), sf::IntRect(17 * 16, 11 * 16, 16, 16));
    EXPECT_EQ(first.sprite->getGlobalBounds().left, first.sprite->getPosition().x);
    // The object's y of 225.333 is its bottom edge, so the top lies 16 higher, at 209.333. The
    // tolerance is there because the file's decimals are rounded.
    EXPECT_NEAR(first.sprite->getGlobalBounds().top, 225.333f - 16.f, 1e-3);
}

TEST_F(TmxGameData, TiledsIslandAndStickerKnightExamples) {
    {
        // The map is read where it is installed, so the root has to be the examples folder: with
        // "." its files would lie outside the root. The scene is shared with the block below,
        // whose map is added to what this one leaves.
        orn::TmxImport plan;
        import(TiledExamples + "/rpg/island.tmx", TiledExamples, plan);
        const Object& start = *scene.findItem("Starting_Point");
        ASSERT_TRUE(start.marker);
        EXPECT_EQ(start.marker->shape, orn::MarkerShape::Point);
        EXPECT_EQ(start.type, "start");
        EXPECT_NEAR(start.marker->transform.getPosition().x, 794.667f, 1e-3);
        const Object& rest = *scene.findItem("Resting_Spot");
        ASSERT_TRUE(rest.marker);
        EXPECT_EQ(rest.marker->size, sf::Vector2f(48.f, 16.f));
        // Three tile layers below the object layer.
        EXPECT_EQ(start.layer, 3);
    }
    {
        // Objects from templates, in a tileset of separate images.
        const std::string folder = "Projects/lvl/knight";
        // The example's layout is rebuilt, with the map, the tileset and the images in one folder
        // and the templates in a folder beneath, so that the relative paths between these files
        // still lead to them.
        fs::create_directories(folder + "/templates");
        const std::string map = unpacked("sticker-knight/map/sandbox2.tmx.gz", folder, {});
        unpacked("sticker-knight/map/objs.tsx.gz", folder, {});
        for (const auto& file : fs::directory_iterator(TiledExamples + "/sticker-knight/map"))
            if (file.path().extension() == ".png")
                fs::copy_file(file.path(), folder + "/" + file.path().filename().string());
        for (const auto& file : fs::directory_iterator(TiledExamples + "/sticker-knight/map/templates"))
            fs::copy_file(file.path(), folder + "/templates/" + file.path().filename().string());
        orn::TmxImport plan;
        import(map, ".", plan);
        const std::string report = joined(plan.leftOut);
        const Object* hero = scene.findItem("hero");
        ASSERT_TRUE(hero && hero->sprite) << report;
        EXPECT_EQ(hero->type, "hero");
        EXPECT_EQ(hero->sprite->getPosition(), sf::Vector2f(288.f, 448.f));
        const sf::FloatRect bounds = hero->sprite->getGlobalBounds();
        // The sprite's position is the object's point at its bottom left corner, so the picture
        // reaches upwards from there: its top is 448 - 160 = 288.
        EXPECT_EQ(bounds, sf::FloatRect(288.f, 448.f - 160.f, 128.f, 160.f));
        // Untyped properties of Tiled 1.4 stay text; typed ones keep their type.
        bool found = false, typed = false;
        // One item of each kind is enough. The comparison includes the type of the value: the text
        // "1.00" does not equal the number 1.0, so a friction turned into a number would not count
        // as found.
        for (const auto& [name, item] : scene.items)
            if (const orn::Property* friction = orn::findProperty(item.properties, "friction")) {
                found = found || friction->value == orn::PropertyValue(std::string("1.00"));
                typed = typed || friction->value == orn::PropertyValue(0.45);
            }
        EXPECT_TRUE(found) << report;
        EXPECT_TRUE(typed) << report;
        EXPECT_TRUE(found) << report;
    }
}

// ---- export ---------------------------------------------------------------------

#include <nlohmann/json.hpp>

namespace {

// Adds a level made through the editor's own operations and its export, on top of the folder and
// the empty scene of the import tests.
class TmxGameDataExport : public TmxGameData {
protected:
    // A level with a tile map, a sprite (mirrored), markers of every shape, a
    // particle system, a type with a default, and properties of every type.
    void makeLevel() {
        // The layers are set so that the export has three to put in order: the tile map on 0, the
        // markers on 1, the sprite on 2. A failed ASSERT in here ends just this method and the
        // calling test goes on, though it is marked as failed.
        ASSERT_TRUE(scene.createFromFile("Floor", "Projects/lvl/maps/tiles.png", KindTileMap));
        TileMap& map = *scene.findItem("Floor")->tileMap;
        // The tiles are cut from the sheet and shown at the same 8 x 6, which divides the 32 x 12
        // image evenly. The map is resized before the tiles are assigned, and the two cells given
        // match its 2 x 1.
        map.textureTileWidth = map.tileWidth = 8;
        map.textureTileHeight = map.tileHeight = 6;
        map.resize(sf::Vector2u(2, 1));
        map.tiles = {{1}, {2}};
        scene.findItem("Floor")->layer = 0;
        ASSERT_TRUE(scene.createFromFile("crate", "Projects/lvl/maps/crate.png", KindSprite));
        Object& crate = *scene.findItem("crate");
        crate.layer = 2;
        crate.sprite->setPosition(40.f, 60.f);
        // The origin is the image's bottom right corner and the x scale mirrors it, so the picture
        // lies to the right of the position: x runs from 40 to 40 + 10 * 2 = 60 and y from 60 - 20
        // = 40 to 60. The bounds are thus 20 x 20 at (40, 40), and the export has to describe
        // these without an origin.
        crate.sprite->setOrigin(10.f, 20.f);
        crate.sprite->setScale(-2.f, 1.f);
        crate.sprite->setColor(sf::Color(255, 255, 255, 128));
        ASSERT_TRUE(scene.edits.addMarker("spawn", orn::MarkerShape::Point, {100.f, 50.f}));
        ASSERT_TRUE(scene.edits.addMarker("zone", orn::MarkerShape::Rectangle, {10.f, 20.f}));
        ASSERT_TRUE(scene.edits.setMarkerSize("zone", {30.f, 40.f}));
        ASSERT_TRUE(scene.edits.rotateItem("zone", 30.f));
        ASSERT_TRUE(scene.edits.addMarker("wall", orn::MarkerShape::Polygon, {0.f, 0.f}));
        ASSERT_TRUE(scene.edits.addMarker("route", orn::MarkerShape::Polyline, {5.f, 5.f}));
        for (const char* marker : {"spawn", "zone", "wall", "route"})
            scene.findItem(marker)->layer = 1;
        ASSERT_TRUE(scene.edits.addType("Door"));
        // The default belongs to the type and "zone" is given no value of its own, so "locked"
        // reaches the file only if the export looks up the type.
        ASSERT_TRUE(scene.edits.setProperty(PropertyOwner::type("Door"), "locked", true));
        ASSERT_TRUE(scene.edits.setItemType("zone", "Door"));
        const PropertyOwner level = PropertyOwner::level();
        ASSERT_TRUE(scene.edits.setProperty(level, "alive", false));
        ASSERT_TRUE(scene.edits.setProperty(level, "count", -42));
        // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
        // The text below it has a line break and the characters XML must escape.
        ASSERT_TRUE(scene.edits.setProperty(level, "speed", 0.1));
        ASSERT_TRUE(scene.edits.setProperty(level, "story", std::string("first line\nsecond <line> & \"quotes\"")));
        ASSERT_TRUE(scene.edits.setProperty(level, "tint", sf::Color(1, 2, 3, 4)));
        ASSERT_TRUE(scene.edits.setProperty(level, "goal", sf::Vector2f(1.5f, -2.25f)));
        ASSERT_TRUE(scene.edits.setProperty(level, "script", orn::FilePath{"scripts/boss.lua"}));
        ASSERT_TRUE(scene.edits.setProperty(level, "start", orn::ItemRef{"spawn"}));
        // Refers to a tile map, which TMX stores as a layer, whereas "start" above refers to a
        // marker, which becomes an object with an id.
        ASSERT_TRUE(scene.edits.setProperty(level, "ground", orn::ItemRef{"Floor"}));
        ASSERT_TRUE(scene.edits.setProperty(PropertyOwner::item("Floor"), "solid", true));
        ASSERT_TRUE(scene.edits.setProperty(PropertyOwner::item("crate"), "target", orn::ItemRef{"route"}));
        ASSERT_TRUE(scene.edits.setProperty(PropertyOwner::item("route"), "speed", 3));
    }

    std::string exportLevel(const std::string& file, std::vector<std::string>& notes) {
        // The tile maps and the other game data are gathered separately and meet in exportTmx. The
        // target folder is made first, as SetUp creates just maps and scripts.
        const orn::TmxGameData data = orn::tmxGameData(scene, "Projects/lvl");
        std::string reason;
        fs::create_directories(fs::path(file).parent_path());
        EXPECT_TRUE(orn::exportTmx(orn::tmxExportLayers(scene), file, notes, reason, &data)) << reason;
        return file;
    }
};

// Tiled's JSON keeps properties as an array of objects with a name, so they are searched one by
// one. The key is checked first because reading an absent key of a const json object is undefined
// in nlohmann::json.
const nlohmann::json* tiledProperty(const nlohmann::json& owner, const std::string& name) {
    if (!owner.contains("properties"))
        return nullptr;
    for (const nlohmann::json& property : owner["properties"])
        if (property["name"] == name)
            return &property;
    return nullptr;
}

// Looks into object layers alone, since the other kinds have no "objects" array. The first object
// of that name is returned, or null; the pointer reaches into the map, which has to outlive it.
const nlohmann::json* tiledObject(const nlohmann::json& map, const std::string& name) {
    for (const nlohmann::json& layer : map["layers"])
        if (layer["type"] == "objectgroup")
            for (const nlohmann::json& object : layer["objects"])
                if (object["name"] == name)
                    return &object;
    return nullptr;
}

} // namespace

// What the export writes, as Tiled itself reads it (its JSON export of our map).
TEST_F(TmxGameDataExport, TiledReadsTheExportedGameData) {
    makeLevel();
    std::vector<std::string> notes;
    const std::string file = exportLevel("Projects/lvl/out/level.tmx", notes);
    const std::string json = dir.file("Projects/lvl/out/level.json"); // file properties relative to it
    // The offscreen platform lets Tiled, a Qt program, run on a machine without a display. Its
    // output is thrown away, so on failure the message shows the command to run by hand.
    const std::string command =
        "QT_QPA_PLATFORM=offscreen tiled --export-map json '" + file + "' '" + json + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const nlohmann::json map = nlohmann::json::parse(orntest::readFile(json));

    // Returns a copy, and for an absent property a null json value besides the failed check.
    // Indexing that with "value" gives null again, so the comparison after it fails instead of
    // ending the program.
    auto level = [&](const std::string& name) {
        const nlohmann::json* p = tiledProperty(map, name);
        EXPECT_TRUE(p) << name;
        return p ? *p : nlohmann::json();
    };
    EXPECT_EQ(level("alive")["value"], false);
    EXPECT_EQ(level("alive")["type"], "bool");
    EXPECT_EQ(level("count")["value"], -42);
    EXPECT_EQ(level("speed")["value"].get<double>(), 0.1);
    EXPECT_EQ(level("story")["value"], "first line\nsecond <line> & \"quotes\"");
    // Red 1, green 2, blue 3 and alpha 4 are written with the alpha in front.
    EXPECT_EQ(level("tint")["value"], "#04010203");
    EXPECT_EQ(level("goal")["value"]["x"], 1.5);
    EXPECT_EQ(level("goal")["value"]["y"], -2.25);
    EXPECT_EQ(level("script")["type"], "file");
    // The level keeps the path relative to its own folder and the file needs it relative to
    // itself; from out that is one step up and then into scripts.
    EXPECT_EQ(level("script")["value"], "../scripts/boss.lua");
    EXPECT_EQ(level("ground")["value"], "Floor") << "a tile map is a layer: its name";
    EXPECT_TRUE(mentions(notes, "\"ground\" refers to \"Floor\", which is no object")) << joined(notes);

    const nlohmann::json* spawn = tiledObject(map, "spawn");
    ASSERT_TRUE(spawn);
    EXPECT_EQ(level("start")["type"], "object");
    // Ids are given out by the export, so the reference is compared with the id the marker got and
    // not with a fixed number.
    EXPECT_EQ(level("start")["value"], (*spawn)["id"]);
    EXPECT_EQ((*spawn)["point"], true);
    EXPECT_EQ((*spawn)["x"], 100);

    const nlohmann::json* zone = tiledObject(map, "zone");
    ASSERT_TRUE(zone);
    EXPECT_EQ((*zone)["type"], "Door");
    EXPECT_EQ((*zone)["width"], 30);
    EXPECT_EQ((*zone)["height"], 40);
    EXPECT_EQ((*zone)["rotation"], 30);
    EXPECT_EQ((*tiledProperty(*zone, "locked"))["value"], true) << "the type's default it shows";
    const nlohmann::json* wall = tiledObject(map, "wall");
    ASSERT_TRUE(wall && wall->contains("polygon"));
    EXPECT_EQ((*wall)["polygon"].size(), scene.findItem("wall")->marker->points.size());
    const nlohmann::json* route = tiledObject(map, "route");
    ASSERT_TRUE(route && route->contains("polyline"));
    EXPECT_EQ((*tiledProperty(*route, "speed"))["value"], 3);

    // The sprite: a tile object whose bounds are the sprite's, mirrored.
    const nlohmann::json* crate = tiledObject(map, "crate");
    ASSERT_TRUE(crate);
    const sf::FloatRect bounds = scene.findItem("crate")->sprite->getGlobalBounds();
    // Read as unsigned because the flip bit is the highest of 32 and would not fit a signed int.
    EXPECT_EQ((*crate)["gid"].get<std::uint32_t>() & tmx::FlipHorizontal, tmx::FlipHorizontal);
    EXPECT_FLOAT_EQ((*crate)["x"].get<float>(), bounds.left);
    // A tile object is placed by its bottom left corner: x is the left of the bounds, 40, and y
    // their bottom, 40 + 20 = 60.
    EXPECT_FLOAT_EQ((*crate)["y"].get<float>(), bounds.top + bounds.height);
    EXPECT_EQ((*crate)["width"], 20);
    // The reference crosses layers: the crate is in "Objects 2" and the route in "Objects 1", so
    // ids have to be unique across the whole map.
    EXPECT_EQ((*tiledProperty(*crate, "target"))["value"], (*route)["id"]);
    EXPECT_TRUE(mentions(notes, "Entry \"crate\" is tinted or translucent")) << joined(notes);

    // Layers by z: the tile map, then the markers' layer, then the sprite's.
    std::vector<std::string> layers;
    for (const nlohmann::json& layer : map["layers"])
        layers.push_back(layer["name"]);
    // The number in the name of an object layer is the z layer of its entries. The four markers
    // share one such layer.
    EXPECT_EQ(layers, (std::vector<std::string>{"Floor", "Objects 1", "Objects 2"}));
    EXPECT_EQ((*tiledProperty(map["layers"][0], "solid"))["value"], true);
}

// Exported and imported again into an empty level, every value is back.
TEST_F(TmxGameDataExport, ExportImportsBackWithTheSameValues) {
    makeLevel();
    std::vector<std::string> notes;
    const std::string file = exportLevel("Projects/lvl/out/level.tmx", notes);
    // A second scene with nothing in it, so whatever is found there can come from the file alone.
    // It uses the same gizmo and flags as the first.
    Scene back{&gizmo, &autoUpdate, &quiet, &multiple};
    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport(file, plan, reason, orn::MaxStripWidth, ".")) << reason;
    orn::TmxImportResult result;
    ASSERT_TRUE(orn::importTmx(back, plan, "Projects/lvl", sf::Vector2f(), result, reason)) << reason;
    const std::string report = joined(plan.leftOut);

    orn::PropertyList expected = scene.levelProperties;
    // The one value that does not survive: the reference to the tile map was written as its name
    // and so returns as text. All other level properties must be equal, the script's path too,
    // which has gone from scripts/boss.lua to ../scripts/boss.lua and back.
    orn::findProperty(expected, "ground")->value = std::string("Floor"); // a layer cannot be referred to
    EXPECT_EQ(back.levelProperties, expected) << report;
    for (const char* name : {"spawn", "zone", "wall", "route"}) {
        SCOPED_TRACE(name);
        const Object& was = *scene.findItem(name);
        const Object* now = back.findItem(name);
        ASSERT_TRUE(now && now->marker) << report;
        EXPECT_EQ(now->marker->shape, was.marker->shape);
        EXPECT_EQ(now->type, was.type);
        EXPECT_EQ(now->layer, was.layer);
        // The export writes out the defaults of the type, so after the import they are the item's
        // own: "zone", which had no property itself, returns with "locked" set to true.
        EXPECT_EQ(now->properties, orn::effectiveProperties(scene.types, was.type, was.properties));
        // Comparing the corners in the level checks position, rotation and size at once. "zone" is
        // turned by 30 degrees and the numbers went through text, hence the tolerance.
        const std::vector<sf::Vector2f> before = was.marker->worldPoints(), after = now->marker->worldPoints();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(after[i].x, before[i].x, 1e-3);
            EXPECT_NEAR(after[i].y, before[i].y, 1e-3);
        }
    }
    const Object* crate = back.findItem("crate");
    ASSERT_TRUE(crate && crate->sprite) << report;
    // The bounds are compared and not position, origin and scale one by one, because the file has
    // no origin and different values may give the same picture. The sign of the scale shows that
    // the mirroring survived.
    EXPECT_EQ(crate->sprite->getGlobalBounds(), scene.findItem("crate")->sprite->getGlobalBounds());
    EXPECT_LT(crate->sprite->getScale().x, 0.f);
    EXPECT_EQ(crate->properties, scene.findItem("crate")->properties);
    const Object* floor = back.findItem("Floor");
    ASSERT_TRUE(floor && floor->tileMap);
    EXPECT_EQ(floor->tileMap->tiles, scene.findItem("Floor")->tileMap->tiles);
    EXPECT_EQ(floor->properties, scene.findItem("Floor")->properties);
}

// A level without tile maps still exports its markers and properties.
TEST_F(TmxGameDataExport, LevelWithoutTileMapsExportsItsMarkers) {
    ASSERT_TRUE(scene.edits.addMarker("spawn", orn::MarkerShape::Point, {100.f, 50.f}));
    std::vector<std::string> notes;
    const std::string file = exportLevel("Projects/lvl/only.tmx", notes);
    // The file is read with the TMX reader directly, without a scene, so this checks what was
    // written and not what an import makes of it.
    tmx::Map map;
    std::string reason;
    ASSERT_TRUE(tmx::readMapFile(file, map, reason)) << reason;
    ASSERT_EQ(map.objectLayers.size(), 1u);
    ASSERT_EQ(map.objectLayers[0].objects.size(), 1u);
    EXPECT_EQ(map.objectLayers[0].objects[0].shape, tmx::ObjectShape::Point);
    EXPECT_EQ(map.objectLayers[0].objects[0].x, 100.0);
    // Nothing at all is still refused.
    Scene empty{&gizmo, &autoUpdate, &quiet, &multiple};
    // The game data is handed over here as well, so the refusal comes from its being empty along
    // with the list of layers.
    const orn::TmxGameData data = orn::tmxGameData(empty, "Projects/lvl");
    EXPECT_FALSE(orn::exportTmx({}, "Projects/lvl/none.tmx", notes, reason, &data));
}

// Objects a file damages or that point out of the level are left out with
// the reason; the rest of the layer still comes in.
TEST_F(TmxGameData, DamagedObjectsAreLeftOutWithTheirReason) {
    // Each damaged object is paired with a part of the message it must cause. 1e30 is a finite
    // number yet is refused like "nan". The first template climbs four folders from
    // Projects/lvl/maps and so leaves the root, and the id 77 belongs nowhere because the map has
    // no tileset.
    struct Case {
        const char* object;
        const char* why;
    } cases[] = {
        {R"(<object id="1" x="nan" y="0"/>)", "its position, size or rotation is not a number"},
        {R"(<object id="1" x="1e30" y="0"/>)", "its position, size or rotation is not a number"},
        {R"(<object id="1" x="0" y="0"><polygon points="0,0 1,x"/></object>)", "polygon's points are not a list"},
        {R"(<object id="1" x="0" y="0"><polyline points="0,0"/></object>)", "a polyline of 1 points; left out"},
        {R"(<object id="1" template="../../../../outside.tx" x="0" y="0"/>)", "lies outside the level's root"},
        {R"(<object id="1" template="missing.tx" x="0" y="0"/>)", "its template cannot be read; left out"},
        {R"(<object id="1" gid="77" x="0" y="0"/>)", "its tile id 77 is in no tileset"},
    };
    // A sound object follows the damaged one, so finding it in the plan shows that reading went on
    // past the damage. The plan is made anew for each case, so a message of an earlier case cannot
    // satisfy a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        orntest::writeFile("Projects/lvl/maps/bad.tmx",
                           std::string("<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
                                       "<objectgroup name=\"G\">") +
                               c.object + "<object id=\"2\" name=\"fine\" x=\"1\" y=\"2\"><point/></object>" +
                               "</objectgroup></map>");
        orn::TmxImport plan;
        std::string reason;
        // Damage to a single object does not make the load fail; it succeeds and reports the
        // object in leftOut.
        ASSERT_TRUE(orn::loadTmxImport("Projects/lvl/maps/bad.tmx", plan, reason, orn::MaxStripWidth, ".")) << reason;
        EXPECT_TRUE(mentions(plan.leftOut, c.why)) << joined(plan.leftOut);
        // Checked with ASSERT because back() on an empty list is undefined.
        ASSERT_FALSE(plan.objects.empty());
        EXPECT_EQ(plan.objects.back().name, "fine");
    }
}
