// TMX maps through the running editor: a ".tmx" double-clicked in the Files
// panel opens "Import TMX", which makes the tile maps; "Export TMX" and
// "Export all tile maps" of the Tiles section write maps that read back the
// same; "New object" packs a grid image into a strip; new tile maps draw
// their tiles at the texture's tile size.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <filesystem>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxFixtures.h"
#include "tilemap/TmxImport.h"

namespace fs = std::filesystem;

namespace {

using orntest::EditorHarness;

// Runs the editor in a harness with a new level "town" and a tile grid on disk, then drives
// dialogs as a user would and checks the result. A test writes a map or fills the dialog buffers,
// opens the dialog by a double-click or by setting the editor's state, advances frames so that the
// widgets are drawn, and clicks them by window title and label. The outcome is read from the scene
// and from the files written under Projects/town. Paths are relative, so the tests depend on the
// working directory the harness sets up.
class TmxUI : public ::testing::Test {
protected:
    EditorHarness h;
    Editor& e() { return *h.editor; }
    Scene& scene() { return h.editor->scene; }

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can use the editor
        // without checking it again.
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("town");
        // A 4 x 2 grid of 16 x 16 tiles with a margin of 1 and spacing of 2.
        ASSERT_TRUE(tmxfixture::gridImage(4, 2, 16, 16, 1, 2).saveToFile("Projects/town/grid.png"));
        h.frames(1);
    }

    // Double-click on the Files panel's entry `name`.
    void activate(const std::string& name) {
        // The tests write their maps straight to disk, so the listing is refreshed and drawn once
        // before the entry is looked for. A fatal failure in this helper returns from the helper
        // only, which is why callers go on to assert the editor's state.
        ASSERT_TRUE(h.refreshFiles());
        h.frames(1);
        ASSERT_TRUE(h.doubleClickWidget("Files", name)) << name;
        h.frames(1);
    }
};

} // namespace

TEST_F(TmxUI, DoubleClickedMapIsImportedAndExportedBack) {
    // The first gid is 1, so gid n is strip index n - 1 and gid 0 is no tile. The CSV data runs
    // row by row: "Floor" has 1,2,3 above 4,5,6. "Top" is hidden and shifted 16 pixels up, and the
    // object group is empty.
    orntest::writeFile(
        "Projects/town/town.tmx",
        "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"walls\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" "
        "margin=\"1\"><image source=\"grid.png\"/></tileset>"
        "<layer name=\"Floor\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,2,3,4,5,6</data></layer>"
        "<objectgroup name=\"Spawns\"/>"
        "<layer name=\"Top\" width=\"3\" height=\"2\" visible=\"0\" offsety=\"-16\"><data "
        "encoding=\"csv\">8,0,0,0,0,7</data></layer></map>");
    activate("town.tmx");
    ASSERT_EQ(e().state, StateImportTmx);
    // The import places the map's origin here. "Floor" has no offset and lands on (50, 60); "Top"
    // has offsety -16 and lands on (50, 44).
    e().dropPosition = sf::Vector2f(50.f, 60.f);
    uiprobe::setRecording(true);
    h.frames(2);
    const TmxDialogState& d = e().tmxDialogs;
    ASSERT_TRUE(d.importError.empty()) << d.importError;
    EXPECT_EQ(d.itemNames, (std::vector<std::string>{"Floor", "Top"}));
    EXPECT_EQ(d.stripFiles, std::vector<std::string>{"walls.png"});
    // An object group without objects makes no item, yet it is named to the user instead of
    // vanishing silently.
    ASSERT_EQ(d.plan.leftOut.size(), 1u);
    EXPECT_NE(d.plan.leftOut[0].find("Spawns"), std::string::npos);

    ASSERT_TRUE(h.clickWidget("Import TMX", "Import"));
    EXPECT_EQ(e().state, StateNone);
    // The drop position serves one import and is then reset, so it does not carry over to whatever
    // is added next.
    EXPECT_EQ(e().dropPosition, sf::Vector2f(0.f, 0.f));
    ASSERT_TRUE(fs::exists("Projects/town/walls.png"));
    Object* floor = scene().findItem("Floor");
    Object* top = scene().findItem("Top");
    // The pointers are tested from left to right, so a missing item ends the test here instead of
    // being dereferenced below.
    ASSERT_TRUE(floor && floor->tileMap && top && top->tileMap);
    EXPECT_EQ(floor->layer, 0);
    EXPECT_EQ(top->layer, 1);
    EXPECT_TRUE(floor->visible);
    EXPECT_FALSE(top->visible);
    EXPECT_EQ(floor->tileMap->getPosition(), sf::Vector2f(50.f, 60.f));
    EXPECT_EQ(top->tileMap->getPosition(), sf::Vector2f(50.f, 44.f));
    // Cells without a tile are empty; strip index n is tile n.
    const std::uint16_t E = TileMap::EmptyTile;
    // The grid is indexed by column first and row second: column 0 holds gids 1 and 4, which
    // become 0 and 3. In "Top", gid 8 sits at column 0, row 0 and gid 7 at column 2, row 1, giving
    // 7 and 6.
    EXPECT_EQ(floor->tileMap->tiles, TileGrid({{0, 3}, {1, 4}, {2, 5}}));
    EXPECT_EQ(top->tileMap->tiles, TileGrid({{7, E}, {E, E}, {E, 6}}));
    // The texture is the packed strip, not the grid image: the 4 x 2 tiles stand in one row, 128
    // by 16 pixels, with margin and spacing gone.
    EXPECT_EQ(floor->texture->getSize(), sf::Vector2u(8 * 16, 16));

    // The map's own "Export TMX" in the Tiles section.
    floor->selected = true;
    scene().select("Floor", KindTileMap);
    // The open sections are a bit mask, one bit per section. Assigning it opens Tiles and closes
    // the others, and the frames that follow draw the button before it is clicked.
    scene().properties.openSections = 1u << PropertiesPanel::Tiles;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Properties", "Export TMX"));
    ASSERT_EQ(e().state, StateExportTmx);
    h.frames(1);
    // The dialog proposes a path made of the level's folder and the item's name.
    EXPECT_EQ(bufferText(e().tmxDialogs.exportBuffer), "Projects/town/Floor.tmx");
    ASSERT_TRUE(h.clickWidget("Export TMX", "Save"));
    EXPECT_EQ(e().state, StateNone);
    orn::TmxImport back;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport("Projects/town/Floor.tmx", back, reason)) << reason;
    ASSERT_EQ(back.layers.size(), 1u);
    // The exported map is read with the importer itself, so equal tiles show that gids and strip
    // indices are converted consistently in both directions.
    EXPECT_EQ(back.layers[0].tiles, floor->tileMap->tiles);

    // "Export all tile maps": both, in z order, visibility kept.
    ASSERT_TRUE(h.clickWidget("Properties", "Export all tile maps"));
    ASSERT_EQ(e().state, StateExportAllTmx);
    h.frames(1);
    // The proposed path is replaced once the dialog has been drawn, so this test's name is the one
    // that "Save" uses.
    setBuffer(e().tmxDialogs.exportBuffer, "Projects/town/all.tmx");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Export TMX", "Save"));
    EXPECT_EQ(e().state, StateNone);
    ASSERT_TRUE(orn::loadTmxImport("Projects/town/all.tmx", back, reason)) << reason;
    // The same object received the single-map file before. Two layers, not three, show that
    // loading replaces its contents instead of adding to them.
    ASSERT_EQ(back.layers.size(), 2u);
    EXPECT_EQ(back.layers[0].name, "Floor");
    EXPECT_EQ(back.layers[1].name, "Top");
    EXPECT_FALSE(back.layers[1].visible);
    EXPECT_EQ(back.layers[1].tiles, top->tileMap->tiles);
    // Only the distance between the layers is compared: 44 - 60 = -16. The test therefore does not
    // depend on where the exported map puts its origin.
    EXPECT_EQ(back.layers[1].position - back.layers[0].position, sf::Vector2f(0.f, -16.f));
}

TEST_F(TmxUI, AMapThatCannotBeImportedSaysWhyAndOffersOnlyCancel) {
    // The tag is never closed, so the XML cannot be parsed and there is no plan to import.
    orntest::writeFile("Projects/town/broken.tmx", "<map width=\"2\"");
    activate("broken.tmx");
    ASSERT_EQ(e().state, StateImportTmx);
    uiprobe::setRecording(true);
    h.frames(2);
    EXPECT_FALSE(e().tmxDialogs.importError.empty());
    // A true result means that the button was found and clicked, not that it did anything. The
    // unchanged state on the next line is what shows it had no effect.
    ASSERT_TRUE(h.clickWidget("Import TMX", "Import"));
    EXPECT_EQ(e().state, StateImportTmx) << "the import button is disabled";
    EXPECT_EQ(scene().items.size(), 0u);
    ASSERT_TRUE(h.clickWidget("Import TMX", "Cancel"));
    EXPECT_EQ(e().state, StateNone);
}

TEST_F(TmxUI, NewObjectKeepsItsRowsInPlaceWhileATileSizeIsTyped) {
    // The dialog is opened by filling its buffers and setting the state, without going through the
    // Files panel. The tile size starts at 1 x 1, which does not count as a tile grid.
    e().files.selectedFile = "grid.png";
    e().files.selectedKind = FileKind::Image;
    e().buffers.assetTypeIndex = 0;
    e().buffers.tileSizeInput = {1, 1};
    setBuffer(e().buffers.levelName, "walls");
    e().state = StateNewObject;
    uiprobe::setRecording(true);
    h.frames(3);
    ImVec2 min, max;
    EXPECT_FALSE(uiprobe::rect("New object", "Margin (pixels)", min, max)) << "1 x 1: no tileset rows yet";
    ASSERT_TRUE(uiprobe::rect("New object", "Texture tile size (pixels)", min, max));
    // The row's top edge is kept to be compared exactly after the rows below it appear and
    // disappear. A field that moved would slip away from under the user's mouse in the middle of
    // typing.
    const float top = min.y;
    // The width typed: "1" becomes "16", a tile size of a grid: the tileset
    // rows and the preview appear below, and the field stays where it was.
    h.click(static_cast<int>(min.x) + 12, static_cast<int>((min.y + max.y) / 2));
    // Puts the caret behind the "1", so that typing "6" gives 16 and not 61.
    h.tap(sf::Keyboard::End);
    h.text("6");
    uiprobe::setRecording(true);
    h.frames(3);
    EXPECT_EQ(e().buffers.tileSizeInput[0], 16) << "the width was typed";
    EXPECT_TRUE(uiprobe::rect("New object", "Margin (pixels)", min, max));
    ASSERT_TRUE(uiprobe::rect("New object", "Texture tile size (pixels)", min, max));
    EXPECT_EQ(min.y, top);
    // And back to "1": the rows go, the field stays.
    h.tap(sf::Keyboard::BackSpace);
    // Recording starts afresh so that the rectangles of earlier frames are forgotten. Otherwise
    // the "Margin (pixels)" row seen a moment ago could still be found after it has gone.
    uiprobe::setRecording(true);
    h.frames(3);
    EXPECT_EQ(e().buffers.tileSizeInput[0], 1);
    EXPECT_FALSE(uiprobe::rect("New object", "Margin (pixels)", min, max));
    ASSERT_TRUE(uiprobe::rect("New object", "Texture tile size (pixels)", min, max));
    EXPECT_EQ(min.y, top);
    h.tap(sf::Keyboard::Escape);
}

TEST_F(TmxUI, NewObjectPacksAGridImageIntoAStrip) {
    e().files.selectedFile = "grid.png";
    e().files.selectedKind = FileKind::Image;
    e().buffers.assetTypeIndex = 0;
    e().buffers.tileSizeInput = {16, 16};
    e().buffers.mapSizeInput = {5, 4};
    setBuffer(e().buffers.levelName, "walls");
    e().state = StateNewObject;
    uiprobe::setRecording(true);
    h.frames(2);
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("New object", "Margin (pixels)", min, max));
    ASSERT_TRUE(uiprobe::rect("New object", "Palette preview", min, max));
    // Without margin and spacing, only the first column and row fit whole.
    e().tmxDialogs.margin = 1;
    // With margin 1 and spacing 2 the pitch is 16 + 2 = 18: columns start at 1, 19, 37 and 55,
    // rows at 1 and 19. That makes 4 x 2 = 8 tiles for the preview.
    e().tmxDialogs.spacing = 2;
    h.frames(2);
    EXPECT_EQ(e().tmxDialogs.previewCount, 8u);
    EXPECT_EQ(e().tmxDialogs.preview.getSize(), sf::Vector2u(8 * 16, 16));
    ASSERT_TRUE(h.clickWidget("New object", "OK"));
    EXPECT_EQ(e().state, StateNone);

    Object* item = scene().findItem("walls");
    ASSERT_TRUE(item && item->tileMap);
    const TileMap& map = *item->tileMap;
    EXPECT_EQ(map.textureTileWidth, 16u);
    EXPECT_EQ(map.textureTileHeight, 16u);
    EXPECT_EQ(map.tileWidth, 16u) << "tiles are drawn at the texture's tile size";
    EXPECT_EQ(map.tileHeight, 16u);
    // The map's size in tiles comes from the dialog's map size, 5 x 4, and has nothing to do with
    // the number of tiles in the strip.
    EXPECT_EQ(map.width, 5u);
    ASSERT_TRUE(item->texture);
    EXPECT_EQ(item->texture->getSize(), sf::Vector2u(128, 16));
    sf::Image strip;
    ASSERT_TRUE(strip.loadFromFile("Projects/town/grid_strip.png"));
    // Tile k covers x from 16k to 16k + 15; tile 7 covers 112 to 127. Checking opposite corners
    // catches a cut that is off by one pixel in either direction, as well as tiles in the wrong
    // order.
    for (unsigned k = 0; k < 8; ++k) {
        EXPECT_EQ(strip.getPixel(16 * k, 0), tmxfixture::topLeftColour(k)) << k;
        EXPECT_EQ(strip.getPixel(16 * k + 15, 15), tmxfixture::bottomRightColour(k)) << k;
    }

    // An image one tile high is taken as it is, drawn at its tile size too.
    sf::Image row;
    row.create(64, 16, sf::Color::Blue);
    ASSERT_TRUE(row.saveToFile("Projects/town/row.png"));
    e().files.selectedFile = "row.png";
    // The tile size and the asset type are not set again; the second dialog works with what the
    // buffers hold after the first.
    setBuffer(e().buffers.levelName, "row");
    e().state = StateNewObject;
    uiprobe::setRecording(true); // forget the widgets of the first dialog
    h.frames(2);
    EXPECT_FALSE(uiprobe::rect("New object", "Margin (pixels)", min, max));
    ASSERT_TRUE(h.clickWidget("New object", "OK"));
    Object* rowItem = scene().findItem("row");
    ASSERT_TRUE(rowItem && rowItem->tileMap);
    EXPECT_EQ(rowItem->texture->getSize(), sf::Vector2u(64, 16));
    EXPECT_EQ(rowItem->tileMap->tileWidth, 16u);
    EXPECT_FALSE(fs::exists("Projects/town/row_strip.png"));
}

// Tiled's own desert map kept as Tiled users keep it: the map in "maps/", its
// tileset in the sibling "tilesets/". Inside the level's root it imports; a
// tileset outside the root is refused, and the dialog says so.
TEST_F(TmxUI, TilesetsInASiblingFolderImportAndOutsideOnesSayWhy) {
    const fs::path examples = "/usr/share/doc/tiled/examples";
    if (!fs::exists(examples / "desert.tmx"))
        GTEST_SKIP() << "Tiled's example maps are not installed (apt-get install tiled)";
    const std::string desert = orntest::readFile((examples / "desert.tmx").string());
    const std::string reference = "source=\"desert.tsx\"";
    // Without this check a map lacking the reference would make the replace below throw, as its
    // position would be npos.
    ASSERT_NE(desert.find(reference), std::string::npos);
    fs::create_directories("Projects/town/maps");
    fs::create_directories("Projects/town/tilesets");
    fs::copy_file(examples / "desert.tsx", "Projects/town/tilesets/desert.tsx");
    fs::copy_file(examples / "tmw_desert_spacing.png", "Projects/town/tilesets/tmw_desert_spacing.png");
    orntest::TempDir outside;
    // The tileset and its image really exist outside the root, so the refusal is due to their
    // place and not to a missing file.
    fs::copy_file(examples / "desert.tsx", outside.path() / "desert.tsx");
    fs::copy_file(examples / "tmw_desert_spacing.png", outside.path() / "tmw_desert_spacing.png");
    struct Case {
        const char* file;
        std::string tileset;
        const char* error; // empty: imports
    };
    // One case reaches outside by the full path, the other by climbing. From Projects/town/maps,
    // four steps up lead through town, Projects and the working directory to its parent, where the
    // temporary folder is expected.
    const Case cases[] = {
        {"desert.tmx", "../tilesets/desert.tsx", ""},
        {"escaping.tmx", outside.file("desert.tsx"), "lies outside the level's root folder"},
        {"climbing.tmx", "../../../../" + outside.path().filename().string() + "/desert.tsx",
         "lies outside the level's root folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string map = desert;
        map.replace(map.find(reference), reference.size(), "source=\"" + c.tileset + "\"");
        orntest::writeFile(std::string("Projects/town/maps/") + c.file, map);
    }
    // Activating a folder enters it, so the file names used in the loop are entries of "maps". The
    // maps are written before this, in a loop of their own.
    activate("maps");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        activate(c.file);
        ASSERT_EQ(e().state, StateImportTmx);
        h.frames(2);
        const TmxDialogState& d = e().tmxDialogs;
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(d.importError.empty()) << d.importError;
            EXPECT_EQ(d.itemNames, std::vector<std::string>{"Ground"});
        } else {
            EXPECT_NE(d.importError.find(c.error), std::string::npos) << d.importError;
        }
        // Closing the dialog returns the editor to its idle state, so one case cannot lend its
        // dialog to the next.
        ASSERT_TRUE(h.clickWidget("Import TMX", "Cancel"));
        EXPECT_EQ(e().state, StateNone);
    }
}

// A map with game data through the dialog: its objects become markers and
// sprites, its properties the level's, as one step Ctrl+Z takes back whole;
// "Export all tile maps" writes them back as objects.
TEST_F(TmxUI, ObjectsAndPropertiesComeInAsOneStepAndGoOutAgain) {
    // The "boss" property refers to object id 2, the ogre, which is itself a tile object with gid
    // 3. The door is a plain rectangle with a class and a property of its own.
    orntest::writeFile(
        "Projects/town/quest.tmx",
        "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
        "<properties><property name=\"music\" type=\"file\" value=\"grid.png\"/>"
        "<property name=\"boss\" type=\"object\" value=\"2\"/></properties>"
        "<tileset firstgid=\"1\" name=\"walls\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" "
        "margin=\"1\"><image source=\"grid.png\"/></tileset>"
        "<layer name=\"Floor\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer>"
        "<objectgroup name=\"Things\">"
        "<object id=\"1\" name=\"door\" type=\"Door\" x=\"8\" y=\"4\" width=\"16\" height=\"24\">"
        "<properties><property name=\"locked\" type=\"bool\" value=\"true\"/></properties></object>"
        "<object id=\"2\" name=\"ogre\" gid=\"3\" x=\"20\" y=\"40\" width=\"16\" height=\"16\"/>"
        "</objectgroup></map>");
    activate("quest.tmx");
    ASSERT_EQ(e().state, StateImportTmx);
    h.frames(2);
    const TmxDialogState& d = e().tmxDialogs;
    ASSERT_TRUE(d.importError.empty()) << d.importError;
    EXPECT_EQ(d.objectNames, (std::vector<std::string>{"door", "ogre"}));
    ASSERT_TRUE(h.clickWidget("Import TMX", "Import"));
    EXPECT_EQ(e().state, StateNone);

    const Object* door = scene().findItem("door");
    const Object* ogre = scene().findItem("ogre");
    ASSERT_TRUE(door && door->marker && ogre && ogre->sprite);
    EXPECT_EQ(door->type, "Door");
    EXPECT_EQ(door->properties, (orn::PropertyList{{"locked", true}}));
    // The object group follows "Floor" in the map, so its objects are placed one layer above the
    // tiles.
    EXPECT_EQ(door->layer, 1);
    // A tile object shows its tile straight from the grid image. Gid 3 is tile 2, in column 2 of
    // the first row, so its left edge is at 1 + 2 * 18 = 37.
    EXPECT_EQ(ogre->sprite->getTextureRect(), sf::IntRect(1 + 2 * 18, 1, 16, 16));
    // The object id in "boss" has become a reference by item name, while the file property keeps
    // its path as a typed value.
    EXPECT_EQ(scene().levelProperties,
              (orn::PropertyList{{"music", orn::FilePath{"grid.png"}}, {"boss", orn::ItemRef{"ogre"}}}));

    // A single undo must remove the markers, the sprite, the tile map and the level's properties.
    // The pointers taken above are not used from here on; items are looked up again by name.
    h.tap(sf::Keyboard::Z, true);
    h.frames(1);
    EXPECT_EQ(scene().findItem("door"), nullptr);
    EXPECT_EQ(scene().findItem("ogre"), nullptr);
    EXPECT_EQ(scene().findItem("Floor"), nullptr);
    EXPECT_TRUE(scene().levelProperties.empty());
    h.tap(sf::Keyboard::Y, true);
    h.frames(1);
    ASSERT_TRUE(scene().findItem("door") && scene().findItem("ogre"));
    EXPECT_EQ(scene().levelProperties.size(), 2u);

    scene().findItem("Floor")->selected = true;
    scene().select("Floor", KindTileMap);
    scene().properties.openSections = 1u << PropertiesPanel::Tiles;
    uiprobe::setRecording(true);
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Properties", "Export all tile maps"));
    ASSERT_EQ(e().state, StateExportAllTmx);
    h.frames(1);
    setBuffer(e().tmxDialogs.exportBuffer, "Projects/town/back.tmx");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Export TMX", "Save"));
    h.frames(1);
    // The file is read as a plain TMX map and not through the importer, so that object shapes,
    // types and ids can be checked as written.
    tmx::Map back;
    std::string reason;
    ASSERT_TRUE(tmx::readMapFile("Projects/town/back.tmx", back, reason)) << reason;
    ASSERT_EQ(back.objectLayers.size(), 1u);
    ASSERT_EQ(back.objectLayers[0].objects.size(), 2u);
    EXPECT_EQ(back.objectLayers[0].objects[0].name, "door");
    EXPECT_EQ(back.objectLayers[0].objects[0].type, "Door");
    EXPECT_EQ(back.objectLayers[0].objects[1].shape, tmx::ObjectShape::Tile);
    ASSERT_EQ(back.properties.size(), 2u);
    EXPECT_EQ(back.properties[1].type, "object");
    // The item reference is turned back into a number on export. The ogre is the second object
    // written and has id 2.
    EXPECT_EQ(back.properties[1].value, "2") << "the ogre's id in the exported map";
}
