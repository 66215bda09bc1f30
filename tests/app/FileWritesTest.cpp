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

} // namespace
