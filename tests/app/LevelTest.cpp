// Levels end to end: the Setup dialog, the item-creation dialogs, saving with
// Ctrl+S, and reopening the level in a new editor.
#include <gtest/gtest.h>

#include <cmath>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/UiProbe.h"
#include "particles/ParticleSystem.h"
#include "scene/TransformType.h"
#include "support/EditorHarnessUI.h"
#include "tilemap/TileMap.h"

namespace {

using orntest::EditorHarness;

// A float as the project file keeps it: written with six significant digits.
float stored(float value) {
    // A stream left at its default precision writes 119.98765 as "119.988", so the result can
    // differ slightly from the argument. Positions read back from a level are compared with this
    // value, not with the one in memory.
    std::ostringstream out;
    out << value;
    return std::stof(out.str());
}

// The click gives the field the keyboard, and the frames after the text let it reach the field's
// buffer. A failed ASSERT here leaves only this helper, so the calling test goes on.
void typeInto(EditorHarness& h, const std::string& window, const std::string& field, const std::string& text) {
    ASSERT_TRUE(h.clickWidget(window, field)) << field;
    h.text(text);
    h.frames(2);
}

TEST(Levels, CreateNewFromTheSetupDialog) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    // Typed with mouse and keyboard to cover the real path; most later tests fill the buffer
    // directly.
    typeInto(h, "Setup", "Level name", "forest");
    ASSERT_TRUE(h.clickWidget("Setup", "Create new"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(h.editor->projectPath, "Projects/forest");
    EXPECT_TRUE(std::filesystem::is_directory("Projects/forest"));
    EXPECT_EQ(bufferText(h.editor->buffers.location), "Projects/forest");
    EXPECT_EQ(bufferText(h.editor->buffers.import), "Projects/forest");
    // Emptied after use, because "New object" takes the name of an image's item from this same
    // buffer.
    EXPECT_EQ(bufferText(h.editor->buffers.levelName), "");
}

TEST(Levels, CreateNewNeverOverwritesALevel) {
    EditorHarness h;
    // The harness is made first, since the relative paths are meant for its folder. The level is
    // there before the editor starts.
    std::filesystem::create_directories("Projects/forest");
    orntest::writeFile("Projects/forest.orn", "#1.3\n#texture_loc\n0\n#other_objects\n0\n");
    ASSERT_TRUE(h.start());
    h.frames(2);
    // Two reasons to refuse: "forest" is taken, and "a/b" would name a folder inside another one.
    for (const char* name : {"forest", "a/b"}) {
        setBuffer(h.editor->buffers.levelName, name);
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("Setup", "Create new"));
        EXPECT_EQ(h.editor->state, StateSetup) << name;
        EXPECT_FALSE(h.editor->buffers.message.empty()) << name;
    }
    // Compared byte for byte, so rewriting the level with equal content but other text would show
    // too.
    EXPECT_EQ(orntest::readFile("Projects/forest.orn"), "#1.3\n#texture_loc\n0\n#other_objects\n0\n");
    // The bad name has to be refused before any folder is created, or "Projects/a" would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists("Projects/a"));
}

TEST(Levels, FillSaveRestartReopen) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    setBuffer(h.editor->buffers.levelName, "meadow");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Setup", "Create new"));
    ASSERT_EQ(h.editor->state, StateNone);
    sf::Image image;
    image.create(32, 16, sf::Color(10, 200, 30));
    image.saveToFile("Projects/meadow/grass.png");

    // The image dragged from the Files panel onto the Main view near world
    // point (120, 40): "New object" makes a sprite of it at the drop position.
    ASSERT_TRUE(h.refreshFiles());
    sf::Vector2i file;
    ASSERT_TRUE(h.widgetCentre("Files", "grass.png", file));
    h.editor->buffers.assetTypeIndex = 1;
    h.drag(file, h.worldToWindow(sf::Vector2f(120.f, 40.f)));
    ASSERT_EQ(h.editor->state, StateNewObject);
    const sf::Vector2f dropped = h.editor->dropPosition;
    EXPECT_NEAR(dropped.x, 120.f, 1.f);
    EXPECT_NEAR(dropped.y, 40.f, 1.f);
    EXPECT_EQ(dropped.x, std::round(dropped.x)); // on a whole level unit
    EXPECT_EQ(dropped.y, std::round(dropped.y));
    h.frames(1);
    typeInto(h, "New object", "Asset Name", "grass 1");
    ASSERT_TRUE(h.clickWidget("New object", "OK"));
    ASSERT_TRUE(h.editor->scene.items.contains("grass_1"));
    EXPECT_EQ(h.editor->scene.items["grass_1"].sprite->getPosition(), dropped);
    EXPECT_EQ(h.editor->dropPosition, sf::Vector2f(0.f, 0.f));

    // "Add item": a tile map on the same texture, and a particle system.
    h.editor->addItemKind = 1;
    setBuffer(h.editor->buffers.itemName, "ground");
    setBuffer(h.editor->buffers.textureChoice, "meadow/grass.png");
    h.editor->buffers.tileSizeInput = {0, 5};
    h.editor->buffers.mapSizeInput = {700, 0};
    h.editor->state = StateAddItem;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Add item", "OK"));
    ASSERT_TRUE(h.editor->scene.items.contains("ground"));
    const TileMap& map = *h.editor->scene.items["ground"].tileMap;
    EXPECT_EQ(map.textureTileWidth, 1u);
    EXPECT_EQ(map.textureTileHeight, 5u);
    EXPECT_EQ(map.width, 500u);
    EXPECT_EQ(map.height, 1u);
    EXPECT_EQ(h.editor->scene.selectedName, "ground");
    EXPECT_TRUE(h.editor->scene.properties.openSections & (1u << PropertiesPanel::Tiles));

    h.editor->addItemKind = 2;
    setBuffer(h.editor->buffers.itemName, "fire");
    h.editor->state = StateAddItem;
    h.frames(2);
    h.keyDown(sf::Keyboard::Return); // Enter is OK
    h.frames(2);
    ASSERT_TRUE(h.editor->scene.items.contains("fire"));
    h.editor->scene.items["fire"].particleSystem->setSpawnDelay(0.25f);

    h.tap(sf::Keyboard::S, true);
    ASSERT_TRUE(std::filesystem::exists("Projects/meadow.orn"));
    const std::string saved = orntest::readFile("Projects/meadow.orn");

    ASSERT_TRUE(h.restart());
    h.frames(2);
    ASSERT_EQ(h.editor->state, StateSetup);
    ASSERT_TRUE(h.clickWidget("Setup", "Projects/meadow"));
    ASSERT_EQ(h.editor->state, StateNone);
    Scene& scene = h.editor->scene;
    ASSERT_TRUE(scene.items.contains("grass_1"));
    ASSERT_TRUE(scene.items.contains("ground"));
    ASSERT_TRUE(scene.items.contains("fire"));
    EXPECT_EQ(scene.items["grass_1"].sprite->getPosition(), sf::Vector2f(stored(dropped.x), stored(dropped.y)));
    EXPECT_EQ(scene.items["grass_1"].texture, &scene.assets["meadow/grass.png"].texture);
    EXPECT_EQ(scene.items["ground"].tileMap->width, 500u);
    EXPECT_FLOAT_EQ(scene.items["fire"].particleSystem->spawnDelay, 0.25f);
    EXPECT_EQ(bufferText(h.editor->buffers.location), "Projects/meadow");
    // Nothing was lost or changed on the way.
    ASSERT_TRUE(scene.save("Projects/meadow_copy"));
    EXPECT_EQ(orntest::readFile("Projects/meadow_copy.orn"), saved);
}

// A name in use by an item of another kind: every dialog that makes an item
// refuses it with a message and stays open; the item keeps its kind, so the
// level saves and reads back whole.
TEST(Levels, ANameInUseByAnotherKindIsRefusedWithAMessage) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    sf::Image image;
    image.create(8, 8, sf::Color::Red);
    image.saveToFile("Projects/lvl/t.png");
    orntest::writeFile("Projects/lvl/fire.part", "");
    orntest::writeBytes("Projects/lvl/river.tmap", {1, 0, 0, 0, 1, 0, 0, 0, 3, 0});
    Scene& scene = h.editor->scene;
    ASSERT_TRUE(scene.createFromFile("p", "Projects/lvl/t.png", KindSprite));
    ASSERT_TRUE(scene.createFromFile("q", "Projects/lvl/t.png", KindSprite));
    h.frames(1); // the dialogs' buffers are made in the first frame
    auto newObject = [](Editor& e, const char* file, FileKind kind) {
        e.files.selectedFile = file;
        e.files.selectedKind = kind;
        e.state = StateNewObject;
    };
    struct Case {
        const char* what;
        std::function<void(Editor&)> open;
        int state;
    } cases[] = {
        {"Add item: particle system",
         [](Editor& e) {
             e.addItemKind = 2;
             setBuffer(e.buffers.itemName, "p");
             e.state = StateAddItem;
         },
         StateAddItem},
        {"Add item: tile map",
         [](Editor& e) {
             e.addItemKind = 1;
             setBuffer(e.buffers.itemName, "p");
             setBuffer(e.buffers.textureChoice, "lvl/t.png");
             e.state = StateAddItem;
         },
         StateAddItem},
        {"New object: image as a tile map",
         [&](Editor& e) {
             e.buffers.assetTypeIndex = 0;
             setBuffer(e.buffers.levelName, "p");
             newObject(e, "t.png", FileKind::Image);
         },
         StateNewObject},
        {"New object: particle file",
         [&](Editor& e) {
             setBuffer(e.buffers.fileItemName, "p");
             newObject(e, "fire.part", FileKind::ParticleFile);
         },
         StateNewObject},
        {"New object: tile-map file",
         [&](Editor& e) {
             setBuffer(e.buffers.fileItemName, "p");
             newObject(e, "river.tmap", FileKind::TileMapFile);
         },
         StateNewObject},
    };
    for (const Case& c : cases) {
        c.open(*h.editor);
        h.frames(2);
        h.tap(sf::Keyboard::Return); // OK
        EXPECT_EQ(h.editor->state, c.state) << c.what;
        EXPECT_NE(h.editor->buffers.message.find("\"p\""), std::string::npos)
            << c.what << ": " << h.editor->buffers.message;
        const Object& p = scene.items["p"];
        EXPECT_EQ(p.kind, KindSprite) << c.what;
        EXPECT_TRUE(p.sprite && !p.tileMap && !p.particleSystem) << c.what;
        EXPECT_EQ(p.texture, &scene.assets["lvl/t.png"].texture) << c.what;
        h.tap(sf::Keyboard::Escape); // Cancel
        EXPECT_EQ(h.editor->state, StateNone) << c.what;
    }
    EXPECT_EQ(scene.items.size(), 2u);

    h.tap(sf::Keyboard::S, true);
    bool flags[3] = {};
    TransformType gizmo;
    Scene reread(&gizmo, &flags[0], &flags[1], &flags[2]);
    ASSERT_TRUE(reread.load("Projects/lvl.orn"));
    ASSERT_EQ(reread.items.size(), 2u);
    EXPECT_TRUE(reread.items["p"].sprite);
    EXPECT_TRUE(reread.items["q"].sprite);
}

// OK with something missing (a name, a texture) does nothing but say what is
// missing; the dialog stays open with what was typed.
TEST(Levels, ItemDialogsSayWhatIsMissing) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    sf::Image image;
    image.create(8, 8, sf::Color::Red);
    image.saveToFile("Projects/lvl/t.png");
    orntest::writeFile("Projects/lvl/fire.part", "");
    orntest::writeBytes("Projects/lvl/river.tmap", {1, 0, 0, 0, 1, 0, 0, 0, 3, 0});
    ASSERT_TRUE(h.editor->scene.createFromFile("", "Projects/lvl/t.png", KindTexture));
    h.frames(1); // the dialogs' buffers are made in the first frame
    auto addItem = [](int kind, const char* name, const char* texture) {
        return [=](Editor& e) {
            e.addItemKind = kind;
            setBuffer(e.buffers.itemName, name);
            setBuffer(e.buffers.textureChoice, texture);
            e.state = StateAddItem;
        };
    };
    auto newObject = [](const char* file, FileKind kind, int assetType) {
        return [=](Editor& e) {
            e.files.selectedFile = file;
            e.files.selectedKind = kind;
            e.buffers.assetTypeIndex = assetType;
            setBuffer(e.buffers.levelName, "");
            setBuffer(e.buffers.fileItemName, "");
            e.state = StateNewObject;
        };
    };
    struct Case {
        const char* what;
        std::function<void(Editor&)> open;
    } cases[] = {
        {"Add item: sprite without a name", addItem(0, "", "lvl/t.png")},
        {"Add item: sprite without a texture", addItem(0, "a", "")},
        {"Add item: tile map without a texture", addItem(1, "a", "")},
        {"Add item: particle system without a name", addItem(2, "", "")},
        {"New object: image as a sprite without a name", newObject("t.png", FileKind::Image, 1)},
        {"New object: image as a tile map without a name", newObject("t.png", FileKind::Image, 0)},
        {"New object: particle file without a name", newObject("fire.part", FileKind::ParticleFile, 0)},
        {"New object: tile-map file without a name", newObject("river.tmap", FileKind::TileMapFile, 0)},
    };
    for (const Case& c : cases) {
        c.open(*h.editor);
        const int dialog = h.editor->state;
        h.frames(2);
        h.tap(sf::Keyboard::Return); // OK
        EXPECT_EQ(h.editor->state, dialog) << c.what;
        EXPECT_FALSE(h.editor->buffers.message.empty()) << c.what;
        EXPECT_TRUE(h.editor->scene.items.empty()) << c.what;
        h.tap(sf::Keyboard::Escape); // Cancel
        ASSERT_EQ(h.editor->state, StateNone) << c.what;
    }
}

// A level whose file gives two items one name opens with both, the second
// renamed, and tells the user so before the level shows.
TEST(Levels, OpeningALevelThatRepeatsANameSaysWhatWasRenamed) {
    EditorHarness h;
    std::filesystem::create_directories("Projects/twins");
    orntest::writeFile("Projects/twins.orn", "#1.3\n#texture_loc\n0\n#other_objects\n2\n"
                                             "twin 255 255 255 255 2 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 4 4 \n"
                                             "twin 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 1 1 1 1 7 \n");
    ASSERT_TRUE(h.start());
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", "Projects/twins"));
    ASSERT_EQ(h.editor->state, StateLoadReport);
    h.frames(1);
    ImVec2 min, max;
    EXPECT_TRUE(uiprobe::rect("Level report", "OK", min, max));
    EXPECT_TRUE(h.editor->scene.items["twin"].sprite);
    EXPECT_TRUE(h.editor->scene.items["twin2"].tileMap);
    ASSERT_TRUE(h.clickWidget("Level report", "OK"));
    EXPECT_EQ(h.editor->state, StateNone);
}

// "Export" writes tile maps and particle systems; for anything else it writes
// no empty file and says why instead of closing as if it had exported.
TEST(Levels, ExportOfAnItemWithNothingToExportWritesNoFile) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    Scene& scene = h.editor->scene;
    // createItem makes a sprite, which is neither of the two kinds that can be exported.
    ASSERT_TRUE(scene.createItem("s", KindSprite));
    scene.items["s"].selected = true;
    scene.select("s", KindSprite);
    h.editor->state = StateExport;
    // Export proposes a file name when it opens, so the test's own name is set only after these
    // frames; set earlier, it could be replaced.
    h.frames(2);
    setBuffer(h.editor->buffers.exportName, "Projects/lvl/s.tmap");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Export", "Save"));
    EXPECT_EQ(h.editor->state, StateExport);
    EXPECT_FALSE(h.editor->buffers.message.empty());
    EXPECT_FALSE(std::filesystem::exists("Projects/lvl/s.tmap"));
}

TEST(Levels, SavePromptStaysOpenWhenTheLevelCannotBeSaved) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("cave");
    // A folder with the level's file name makes the write fail without any change to access
    // rights.
    std::filesystem::create_directory("Projects/cave.orn"); // a folder in the file's place
    h.editor->state = StateSave;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Save", "Save"));
    // A save that works closes the editor from this prompt, as the second try shows. After a
    // failure it has to stay open, or the unsaved work would be lost.
    EXPECT_TRUE(h.editor->isOpen());
    EXPECT_EQ(h.editor->state, StateSave);
    EXPECT_EQ(h.editor->buffers.message, "The level could not be saved: a folder has that name.");
    EXPECT_TRUE(h.editor->lastSaveFailed);
    // The obstacle is gone, so the same button in the same dialog now succeeds.
    std::filesystem::remove("Projects/cave.orn");
    ASSERT_TRUE(h.clickWidget("Save", "Save"));
    EXPECT_FALSE(h.editor->isOpen());
    EXPECT_TRUE(std::filesystem::exists("Projects/cave.orn"));
}

// A level whose file is not read completely opens with a report of what was
// left out (Enter or Escape close it); the file as it was is kept beside it
// before the first save over it, once.
TEST(Levels, AnIncompleteFileIsReportedAndKeptBeforeTheFirstSave) {
    EditorHarness h;
    std::filesystem::create_directories("Projects/forest");
    orntest::writeFile("Projects/forest/broken.glsl", "void main() { gl_FragColor = undeclared; }\n");
    const std::string original =
        "#1.3\n#texture_loc\n1\n4 Projects/forest/broken.glsl 0 0\n#other_objects\n3\n"
        "a 255 255 255 255 6 -1 0 0  -1 1 0 2 0 0 0 1 1 0 0 "
        "0 0 255 255 255 255 0 2 10 1 1 100 3 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 1 0 0 0 1 1 \n"
        "b 255 255 255 255 2 -1 -1 -1 1 x 2 0 0 0 1 1 0 0 0 0 1 1 \n"
        "c 255 255 255 255 2 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n";
    orntest::writeFile("Projects/forest.orn", original);
    ASSERT_TRUE(h.start());
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", "Projects/forest"));
    h.frames(2);
    // The shader error of the level goes first, then the report.
    EXPECT_EQ(h.editor->state, StateShaderError);
    h.keyDown(sf::Keyboard::Return);
    h.frames(1);
    h.keyUp(sf::Keyboard::Return);
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateLoadReport);
    EXPECT_EQ(h.editor->projectPath, "Projects/forest");
    ASSERT_EQ(h.editor->loadReportLines.size(), 1u);
    EXPECT_EQ(h.editor->loadReportLines[0].rfind("line 8: item \"b\" (2 of 3) could not be read", 0), 0u);
    for (sf::Keyboard::Key key : {sf::Keyboard::Escape, sf::Keyboard::Return}) {
        h.editor->state = StateLoadReport;
        h.frames(1);
        h.keyDown(key);
        h.frames(1);
        h.keyUp(key);
        h.frames(1);
        EXPECT_EQ(h.editor->state, StateNone) << "the report closes, no save prompt";
    }

    h.tap(sf::Keyboard::S, true);
    EXPECT_FALSE(h.editor->lastSaveFailed);
    EXPECT_EQ(orntest::readFile("Projects/forest.orn.bak"), original);
    EXPECT_NE(orntest::readFile("Projects/forest.orn"), original);
    // Written once: a later save leaves the copy alone.
    orntest::writeFile("Projects/forest.orn.bak", "kept by the user");
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(orntest::readFile("Projects/forest.orn.bak"), "kept by the user");
}

// A file that is no level of this version opens nothing and says so; the
// file is never replaced by an empty level.
TEST(Levels, AFileOfAnotherVersionOpensNothing) {
    EditorHarness h;
    std::filesystem::create_directories("Projects/old");
    // A complete, empty level apart from its marker, so #1.2 instead of #1.3 is the only reason to
    // refuse it.
    const std::string original = "#1.2\n#texture_loc\n0\n#other_objects\n0\n";
    orntest::writeFile("Projects/old.orn", original);
    ASSERT_TRUE(h.start());
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", "Projects/old"));
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateSetup);
    // Without a project path no level counts as open, so the save below has nothing to write to.
    EXPECT_TRUE(h.editor->projectPath.empty());
    EXPECT_NE(h.editor->buffers.message.find("version marker #1.3"), std::string::npos) << h.editor->buffers.message;
    // Ctrl+S and Escape are both tried, as either could lead to a save; the file has to come
    // through unchanged.
    h.tap(sf::Keyboard::S, true);
    h.keyDown(sf::Keyboard::Escape);
    h.frames(1);
    EXPECT_EQ(orntest::readFile("Projects/old.orn"), original);
}

TEST(Levels, SetOriginWithoutTextureDoesNotTrapTheUser) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    Scene& scene = h.editor->scene;
    // Made with createItem and not from an image file, so the sprite has no texture for the dialog
    // to show.
    ASSERT_TRUE(scene.createItem("bare", KindSprite));
    scene.items["bare"].selected = true;
    scene.select("bare", KindSprite);
    h.editor->state = StateSetOrigin;
    h.frames(2);
    // Enter has to close the dialog even though there is no picture on which to place an origin.
    h.keyDown(sf::Keyboard::Return);
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateNone);
}

// A normal click on the origin icon (press, a few frames, release) opens the
// picker and leaves it open: the release of that click is not a choice. A
// click in the picker then sets the origin.
TEST(Levels, SetOriginOpensOnAClickAndWaitsForTheNextOne) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    sf::Image image;
    image.create(40, 40, sf::Color::White);
    ASSERT_TRUE(image.saveToFile("Projects/lvl/box.png"));
    Scene& scene = h.editor->scene;
    ASSERT_TRUE(scene.edits.createFromFile("box", "Projects/lvl/box.png", KindSprite, TileMapShape{}, {0.f, 0.f}));
    scene.items["box"].selected = true;
    scene.select("box", KindSprite);
    scene.properties.openSections = 1u << PropertiesPanel::Transform;
    h.frames(2);
    sf::Vector2i icon;
    ASSERT_TRUE(h.widgetCentre("Properties", "Set origin", icon));
    h.mouseMove(icon.x, icon.y);
    h.frames(2);
    h.mouseDown(icon.x, icon.y);
    h.frames(9); // 0.15 s
    h.mouseUp(icon.x, icon.y);
    h.frames(3);
    EXPECT_EQ(h.editor->state, StateSetOrigin);
    EXPECT_EQ(scene.items["box"].sprite->getOrigin(), sf::Vector2f(0.f, 0.f));

    // A click in the middle of the picture picks about the texture's middle.
    const sf::Vector2i middle(static_cast<int>(h.editor->getSize().x / 2),
                              static_cast<int>(h.editor->getSize().y / 2) + 10);
    h.click(middle.x, middle.y);
    EXPECT_EQ(h.editor->state, StateNone);
    const sf::Vector2f origin = scene.items["box"].sprite->getOrigin();
    EXPECT_NEAR(origin.x, 20.f, 4.f);
    EXPECT_NEAR(origin.y, 20.f, 6.f);
}

} // namespace
