// Every dialog that writes a file asks before replacing one that is there:
// "Replace" writes, "Cancel" leaves the file and the dialog as they were.
// Export starts with a name that fits what it exports.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"
#include "tilemap/TileMap.h"

namespace {

using orntest::EditorHarness;

// A level "lvl" with a texture, a 2 x 1 tile map "ground", a particle system
// "fire" and a sprite "box".
class FileWrites : public ::testing::Test {
protected:
    EditorHarness h;
    Editor& e() { return *h.editor; }
    Scene& scene() { return h.editor->scene; }

    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("lvl");
        sf::Image strip;
        strip.create(16, 8, sf::Color(10, 120, 200));
        ASSERT_TRUE(strip.saveToFile("Projects/lvl/strip.png"));
        ASSERT_TRUE(scene().createFromFile("ground", "Projects/lvl/strip.png", KindTileMap));
        TileMap& map = *scene().items["ground"].tileMap;
        map.textureTileWidth = map.textureTileHeight = 8;
        map.tileWidth = map.tileHeight = 8;
        map.resize({2, 1});
        map.tiles[1][0] = 1;
        ASSERT_TRUE(scene().createItem("fire", KindParticleSystem));
        ASSERT_TRUE(scene().createFromFile("box", "Projects/lvl/strip.png", KindSprite));
        h.frames(1);
    }

    void select(const std::string& name) {
        scene().clearSelection();
        Object& item = scene().items[name];
        item.selected = true;
        scene().select(name, item.drawableKind());
    }
};

TEST_F(FileWrites, EveryWritingDialogAsksBeforeReplacingAFile) {
    struct Case {
        const char* what;
        const char* window;
        const char* action;
        std::string path;
        std::function<void(Editor&, const std::string&)> open;
    } cases[] = {
        {"Export: tile map", "Export", "Save", "Projects/lvl/victim.tmap",
         [this](Editor& ed, const std::string& path) {
             select("ground");
             ed.state = StateExport;
             h.frames(2);
             setBuffer(ed.buffers.exportName, path);
         }},
        {"Export: particle system", "Export", "Save", "Projects/lvl/victim.part",
         [this](Editor& ed, const std::string& path) {
             select("fire");
             ed.state = StateExport;
             h.frames(2);
             setBuffer(ed.buffers.exportName, path);
         }},
        {"Add ext. item: white texture", "Add ext. item", "OK", "Projects/lvl/grass.png",
         [](Editor& ed, const std::string& path) {
             ed.addExternalItemKind = 0;
             setBuffer(ed.buffers.location, path);
             ed.state = StateAddExternal;
         }},
        {"Add ext. item: test texture", "Add ext. item", "OK", "Projects/lvl/grass.png",
         [](Editor& ed, const std::string& path) {
             ed.addExternalItemKind = 1;
             setBuffer(ed.buffers.location, path);
             ed.state = StateAddExternal;
         }},
        {"Save shader as image", "Save shader as image", "Save", "Projects/lvl/shot.png",
         [this](Editor& ed, const std::string& path) {
             select("box");
             ed.buffers.imageSizeInput = {8, 8};
             setBuffer(ed.buffers.location, path);
             ed.state = StateShaderImage;
         }},
        {"Export TMX", "Export TMX", "Save", "Projects/lvl/victim.tmx",
         [this](Editor& ed, const std::string& path) {
             select("ground");
             ed.state = StateExportTmx;
             h.frames(2);
             setBuffer(ed.tmxDialogs.exportBuffer, path);
         }},
    };
    const std::string kept = "the user's own file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orntest::writeFile(c.path, kept);
        c.open(e(), c.path);
        const int dialog = e().state;
        h.frames(2);
        ASSERT_TRUE(h.clickWidget(c.window, c.action));
        EXPECT_EQ(e().state, dialog);
        EXPECT_EQ(orntest::readFile(c.path), kept);

        // "Cancel" answers the question only: the file and the dialog stay.
        ASSERT_TRUE(h.clickWidget(c.window, "Cancel##replace"));
        EXPECT_EQ(e().state, dialog);
        EXPECT_EQ(orntest::readFile(c.path), kept);
        h.frames(2); // the dialog shrinks back once the question's row is gone

        // Asked again, "Replace" writes it and the dialog is done.
        ASSERT_TRUE(h.clickWidget(c.window, c.action));
        EXPECT_EQ(orntest::readFile(c.path), kept);
        ASSERT_TRUE(h.clickWidget(c.window, "Replace"));
        EXPECT_NE(orntest::readFile(c.path), kept);
        if (e().state == StateExportTmx && e().tmxDialogs.exportWritten)
            h.tap(sf::Keyboard::Return); // what a TMX reader shows differently
        EXPECT_EQ(e().state, StateNone);
        h.frames(1);
    }
}

// Export proposes the item's name with the extension of what it exports, in
// the level folder, whatever "Add ext. item" or "Save shader as image" left
// in their file-name field; a fitting name typed before is kept.
TEST_F(FileWrites, ExportStartsWithANameThatFitsWhatItExports) {
    setBuffer(e().buffers.location, "Projects/lvl/grass.png");
    select("ground");
    e().state = StateExport;
    h.frames(2);
    EXPECT_EQ(bufferText(e().buffers.exportName), "Projects/lvl/ground.tmap");
    setBuffer(e().buffers.exportName, "Projects/lvl/river.tmap");
    h.tap(sf::Keyboard::Escape);
    ASSERT_EQ(e().state, StateNone);

    e().state = StateExport; // the same kind again: the name typed before
    h.frames(2);
    EXPECT_EQ(bufferText(e().buffers.exportName), "Projects/lvl/river.tmap");
    h.tap(sf::Keyboard::Escape);

    select("fire");
    e().state = StateExport;
    h.frames(2);
    EXPECT_EQ(bufferText(e().buffers.exportName), "Projects/lvl/fire.part");
    EXPECT_EQ(bufferText(e().buffers.location), "Projects/lvl/grass.png");
}

// A shared level naming a tile map "../../../ESCAPED": the reader gives it a
// safe name (the level report says so), Export proposes a file inside the
// level folder and writes it there with one click, and a file name typed to
// lead out of the level's root is refused with the reason.
TEST(HostileNames, ExportNeverWritesOutsideTheLevel) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    std::filesystem::create_directories("Projects/e");
    sf::Image strip;
    strip.create(16, 8, sf::Color(10, 120, 200));
    ASSERT_TRUE(strip.saveToFile("Projects/e/strip.png"));
    orntest::writeFile("Projects/e.orn", "#1.3\n#texture_loc\n1\n3 Projects/e/strip.png 0 0\n#other_objects\n1\n"
                                         "../../../ESCAPED 255 255 255 255 1 0 -1 -1 1 0 2 0 0 0 1 1 0 0 "
                                         "0 8 8 2 1 8 8 0 1 \n");
    Editor& e = *h.editor;
    e.openLevel("Projects/e", true);
    h.frames(2);
    ASSERT_EQ(e.scene.items.size(), 1u);
    const std::string name = e.scene.items.begin()->first;
    EXPECT_EQ(name, "_________ESCAPED");
    bool reported = false;
    for (const std::string& line : e.loadReportLines)
        reported = reported || line.find("holds a path separator") != std::string::npos;
    EXPECT_TRUE(reported);
    if (e.state != StateNone) // the level report
        h.tap(sf::Keyboard::Return);
    h.frames(1);

    Object& item = e.scene.items[name];
    item.selected = true;
    e.scene.select(name, item.drawableKind());
    e.state = StateExport;
    h.frames(2);
    EXPECT_EQ(bufferText(e.buffers.exportName), "Projects/e/_________ESCAPED.tmap");
    ASSERT_TRUE(h.clickWidget("Export", "Save"));
    h.frames(1);
    EXPECT_TRUE(std::filesystem::is_regular_file("Projects/e/_________ESCAPED.tmap"));
    EXPECT_FALSE(std::filesystem::exists("../../ESCAPED.tmap"));
    EXPECT_FALSE(std::filesystem::exists("../ESCAPED.tmap"));

    e.state = StateExport;
    h.frames(2);
    setBuffer(e.buffers.exportName, "Projects/e/../../../outside.tmap");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Export", "Save"));
    h.frames(1);
    EXPECT_EQ(e.state, StateExport);
    EXPECT_NE(e.buffers.message.find("outside the level's root folder"), std::string::npos) << e.buffers.message;
    EXPECT_FALSE(std::filesystem::exists("../outside.tmap"));
}

} // namespace
