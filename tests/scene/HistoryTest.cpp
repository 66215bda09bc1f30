// The level's history without a window: every kind of edit undone gives back
// the saved project text of before, redone the text of after; gestures merge
// into one step; the saved state ("clean") follows undo and redo; memory stays
// within the budget and a stroke costs what it changed.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>

#include "particles/ParticleParameters.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/LevelChange.h"
#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper alone: the
// caller goes on with its next line.
void image(const std::string& path, unsigned width, unsigned height, sf::Color color) {
    sf::Image picture;
    picture.create(width, height, color);
    ASSERT_TRUE(picture.saveToFile(path));
}

// A level with two textures, a shader with a uniform, a sprite using both, a
// second sprite, a 20 x 10 tile map with some tiles and a particle system.
class LevelHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths from here on are relative, so the working directory has to be the temporary
        // one before the first file is written.
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/lvl");
        image("Projects/lvl/grass.png", 32, 8, sf::Color::Green);
        image("Projects/lvl/stone.png", 16, 16, sf::Color(90, 90, 90));
        image("Projects/lvl/rock.png", 12, 12, sf::Color(120, 80, 40));
        orntest::writeFile("Projects/lvl/glow.glsl",
                           "uniform float amount;\nvoid main() { gl_FragColor = vec4(amount); }\n");
        orntest::writeFile("Projects/lvl/tint.glsl",
                           "uniform vec2 shift;\nvoid main() { gl_FragColor = vec4(shift, 0.0, 1.0); }\n");
        // A 3 x 2 tile-map file [1 2 / 3 4 / 5 6].
        orntest::writeBytes("Projects/lvl/patch.tmap", {3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0});
        // These settings go into sparks.part, which the "particles from a file" case turns into an
        // item.
        ParticleSystem source;
        source.lifeTime = 3.5f;
        source.spawnCount = 4;
        ASSERT_TRUE(exportParticleFile("Projects/lvl/sparks.part", source));
        makeLevel();
    }

    // The level, made afresh.
    void makeLevel() {
        // The old scene is destroyed before the new one is built. With the assignment alone, the
        // new Scene would be constructed while the old one still existed, both with the same gizmo
        // and flags.
        scene.reset();
        scene = std::make_unique<Scene>(&gizmo, &autoUpdate, &quiet, &multiple);
        // This points into the scene just built, so it has to be taken again for each new level; a
        // pointer kept from the previous level would dangle.
        edits = &scene->edits;

        // The order of the assets matters: grass is at position 0, stone 1, glow 2 and tint 3, and
        // the deletion test checks two of these. Files are added by their path under Projects, but
        // edits name the assets without that folder, as in "lvl/grass.png".
        ASSERT_TRUE(edits->addAsset("Projects/lvl/grass.png", KindTexture));
        ASSERT_TRUE(edits->addAsset("Projects/lvl/stone.png", KindTexture));
        ASSERT_TRUE(edits->addAsset("Projects/lvl/glow.glsl", KindFragmentShader));
        ASSERT_TRUE(edits->addAsset("Projects/lvl/tint.glsl", KindFragmentShader));
        // The items are made in the order tree, rock, ground, fire. UndoNamesTheItemToShow relies
        // on rock being at position 1.
        ASSERT_TRUE(edits->createFromFile("tree", "Projects/lvl/grass.png", KindSprite, TileMapShape{}, {10.f, 20.f}));
        ASSERT_TRUE(edits->setShader("tree", ShaderStage::Fragment, "lvl/glow.glsl"));
        // Four bytes, the size of the one float uniform in glow.glsl. They belong to the shader
        // set on the line before, so the order of the two calls matters.
        ASSERT_TRUE(edits->setUniformValues("tree", ShaderStage::Fragment, {0, 0, 0x80, 0x3f}));
        ASSERT_TRUE(edits->addItem("rock", KindSprite, "lvl/stone.png", TileMapShape{}));
        // Tiles of 8 x 8 units, 20 columns by 10 rows. The strokes below work out their cursor
        // positions from this tile size.
        ASSERT_TRUE(edits->addItem("ground", KindTileMap, "lvl/grass.png", TileMapShape{{8, 8}, {20, 10}}));
        // All 200 cells hold tile 2, which the replace cases look for and the "same tile" cases
        // paint again.
        ASSERT_TRUE(edits->fillTiles("ground", 2));
        ASSERT_TRUE(edits->addItem("fire", KindParticleSystem, "", TileMapShape{}));
        ASSERT_TRUE(edits->moveItem("fire", {-5.f, 7.f}));
        // Building the level recorded steps of its own. Without this, the tests that expect a
        // history size of exactly 1 would count them too.
        edits->history.clear();
    }

    // The project text stands for the whole saved state, so one string comparison covers items,
    // assets, their order and their values.
    std::string text() const { return scene->projectText(); }

    // Members are destroyed in reverse order: the scene goes before the gizmo and the flags whose
    // addresses it was given, and cwd goes before the directory it refers to.
    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    std::unique_ptr<Scene> scene;
    LevelEdits* edits = nullptr;
};

// Runs a table of edits, each on a fresh level. An edit must change the text, add exactly one
// step, and survive two rounds of undo and redo with the text equal to the one before or after it.
TEST_F(LevelHistory, EveryKindOfEditUndoesToTheSavedTextBeforeAndRedoesToTheTextAfter) {
    ItemValues values;
    values.position = {1.f, 2.f};
    values.rotation = 30.f;
    values.scale = {2.f, 0.5f};
    values.origin = {4.f, 4.f};
    values.layer = -7;
    values.visible = false;
    values.blend = BlendAdd;
    values.color = sf::Color(10, 20, 30, 40);
    values.texture = "lvl/stone.png";
    values.fragmentShader = "lvl/tint.glsl";
    values.textureRect = {1, 2, 3, 4};
    // The map goes from 20 x 10 to 7 x 30, so it loses 13 columns and gains 20 rows in one edit;
    // undo has to bring the lost tiles back.
    ItemValues mapValues;
    mapValues.texture = "lvl/grass.png";
    mapValues.mapSize = {7, 30};
    mapValues.tileSize = {16, 16};
    mapValues.textureTileSize = {4, 8};
    mapValues.gap = 1;
    ParticleParameters particles;
    particles.maxParticles = 321;
    particles.lifeTime = 9.f;
    particles.particleType = ParticleSystem::Lines;
    particles.startColor = sf::Color::Red;
    particles.useThread = false;
    // With tiles 8 units wide, x = 4, 12, 20, 20, 28 are columns 0, 1, 2, 2, 3, and y = 12 is row
    // 1. Column 2 is painted twice, as when the cursor rests on a cell for two frames.
    const auto stroke = [](LevelEdits& e) {
        for (float x : {4.f, 12.f, 20.f, 20.f, 28.f})
            e.paintTile("ground", {x, 12.f}, 5);
        // The paints are gathered into one step, and the result checked by the loop is that of
        // ending the stroke.
        return e.endStroke("ground");
    };

    using Edit = std::function<EditResult(LevelEdits&)>;
    // An edit gets the LevelEdits as an argument instead of capturing it, because makeLevel
    // replaces the scene, and with it the edits object, before each case.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"add sprite", [](LevelEdits& e) { return e.addItem("bush", KindSprite, "lvl/stone.png", TileMapShape{}); }},
        {"add sprite on an unknown texture",
         [](LevelEdits& e) { return e.addItem("bush", KindSprite, "lvl/none.png", TileMapShape{}); }},
        {"add tile map",
         [](LevelEdits& e) {
             return e.addItem("floor", KindTileMap, "", TileMapShape{{2, 2}, {5, 4}});
         }},
        {"add particles", [](LevelEdits& e) { return e.addItem("smoke", KindParticleSystem, "", TileMapShape{}); }},
        {"sprite from a new image",
         [](LevelEdits& e) {
             // rock.png is not yet an asset of the level, so this adds an asset as well as an
             // item, and a single undo must take both away.
             return e.createFromFile("boulder", "Projects/lvl/rock.png", KindSprite, TileMapShape{}, {3.f, 4.f});
         }},
        {"tile map from a used image",
         [](LevelEdits& e) {
             // grass.png is already an asset here, so undo must remove the new map and leave the
             // texture that tree and ground use.
             return e.createFromFile("lawn", "Projects/lvl/grass.png", KindTileMap, TileMapShape{{8, 8}, {4, 3}},
                                     {-1.f, 0.f});
         }},
        {"particles from a file",
         [](LevelEdits& e) {
             return e.createFromParticleFile("sparks", "Projects/lvl/sparks.part", {1.f, 1.f});
         }},
        {"tile map from a file",
         [](LevelEdits& e) {
             return e.createFromTileMapFile("patch", "Projects/lvl/patch.tmap", {2.f, 2.f});
         }},
        {"texture asset", [](LevelEdits& e) { return e.addAsset("Projects/lvl/rock.png", KindTexture); }},
        {"duplicate sprite", [](LevelEdits& e) { return e.duplicateItem("tree"); }},
        {"duplicate tile map", [](LevelEdits& e) { return e.duplicateItem("ground"); }},
        {"duplicate particles", [](LevelEdits& e) { return e.duplicateItem("fire"); }},
        {"delete sprite", [](LevelEdits& e) { return e.deleteItem("tree"); }},
        {"delete tile map", [](LevelEdits& e) { return e.deleteItem("ground"); }},
        {"delete particles", [](LevelEdits& e) { return e.deleteItem("fire"); }},
        {"delete a texture two items use", [](LevelEdits& e) { return e.deleteAsset("lvl/grass.png"); }},
        {"delete a shader with values", [](LevelEdits& e) { return e.deleteAsset("lvl/glow.glsl"); }},
        {"rename", [](LevelEdits& e) { return e.renameItem("tree", "oak"); }},
        {"move",
         [](LevelEdits& e) {
             // The vector is an offset, not a target: tree goes from (10, 20) to (13, 16).
             return e.moveItem("tree", {3.f, -4.f});
         }},
        {"rotate", [](LevelEdits& e) { return e.rotateItem("ground", 45.f); }},
        {"scale",
         [](LevelEdits& e) {
             return e.scaleItem("fire", {2.f, 3.f});
         }},
        {"set origin",
         [](LevelEdits& e) {
             return e.setOrigin("tree", {8.f, 4.f});
         }},
        {"Properties values", [&](LevelEdits& e) { return e.applyItemValues("tree", values); }},
        {"Properties values resizing a map", [&](LevelEdits& e) { return e.applyItemValues("ground", mapValues); }},
        {"texture", [](LevelEdits& e) { return e.setTexture("tree", "lvl/stone.png"); }},
        {"texture none", [](LevelEdits& e) { return e.setTexture("ground", ""); }},
        {"shader", [](LevelEdits& e) { return e.setShader("rock", ShaderStage::Fragment, "lvl/tint.glsl"); }},
        {"shader none", [](LevelEdits& e) { return e.setShader("tree", ShaderStage::Fragment, ""); }},
        {"uniform values",
         [](LevelEdits& e) {
             // Again four bytes, so the shader stays the same and just the value of its uniform
             // differs.
             return e.setUniformValues("tree", ShaderStage::Fragment, {0, 0, 0, 0x40});
         }},
        {"smooth texture", [](LevelEdits& e) { return e.setTextureSmooth("lvl/grass.png", true); }},
        {"repeated texture", [](LevelEdits& e) { return e.setTextureRepeated("lvl/stone.png", true); }},
        {"paint stroke", stroke},
        {"fill", [](LevelEdits& e) { return e.fillTiles("ground", 7); }},
        {"replace", [](LevelEdits& e) { return e.replaceTiles("ground", 2, 3); }},
        {"shift", [](LevelEdits& e) { return e.shiftTiles("ground", TileShift::Right); }},
        {"resize",
         [](LevelEdits& e) {
             // From 20 x 10 to 3 x 40: 17 columns are cut and 30 rows added, so undo has to
             // restore tiles as well as the size.
             return e.resizeTileMap("ground", {3, 40});
         }},
        {"import", [](LevelEdits& e) { return e.importTileMap("ground", "Projects/lvl/patch.tmap"); }},
        {"particle parameters", [&](LevelEdits& e) { return e.setParticleParameters("fire", particles); }},
    };
    for (const auto& c : cases) {
        // Each case on the level as SetUp made it.
        makeLevel();
        // Read after makeLevel, so that it describes the level this very case edits.
        const std::string before = text();
        const EditResult result = c.edit(*edits);
        ASSERT_TRUE(result) << c.what << ": " << result.refusal;
        const std::string after = text();
        // If the edit left the text as it was, the comparisons after undo and redo would pass
        // without proving anything.
        ASSERT_NE(after, before) << c.what;
        // Edits that touch several things, such as deleting a texture two items use, must still be
        // a single step for the user.
        ASSERT_EQ(edits->history.size(), 1u) << c.what << ": one step";
        ASSERT_FALSE(edits->history.undoText().empty()) << c.what;

        EXPECT_TRUE(edits->undo()) << c.what;
        EXPECT_EQ(text(), before) << c.what << ": undo";
        EXPECT_TRUE(edits->redo()) << c.what;
        EXPECT_EQ(text(), after) << c.what << ": redo";
        // And once more: the step holds what it needs for any number of rounds.
        EXPECT_TRUE(edits->undo()) << c.what;
        EXPECT_EQ(text(), before) << c.what << ": second undo";
        EXPECT_TRUE(edits->redo()) << c.what;
        EXPECT_EQ(text(), after) << c.what << ": second redo";
    }
}

// Turned cells: a cell's flags are part of what every tile edit changes and
// what its undo puts back, so undo gives back the saved text of before (the
// flags' block included) and redo that of after.
TEST_F(LevelHistory, TileEditsUndoTheCellsFlagsWithTheirTiles) {
    constexpr std::uint8_t H = TileMap::FlipHorizontal, V = TileMap::FlipVertical, D = TileMap::FlipDiagonal;
    // patch.tmap's companion turns its cell (2, 1).
    orntest::writeBytes("Projects/lvl/patch.tmap.flags", {3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, H | V});
    // The middle of a cell in world units: cell (2, 3) gives (20, 28). Staying half a tile away
    // from the borders keeps rounding from picking a neighbour.
    const auto centre = [](unsigned x, unsigned y) { return sf::Vector2f(8.f * x + 4.f, 8.f * y + 4.f); };
    using Edit = std::function<EditResult(LevelEdits&)>;
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"paint an unturned tile over turned cells",
         [&](LevelEdits& e) {
             e.paintTile("ground", centre(0, 0), 2); // the same tile: only the flags change
             e.paintTile("ground", centre(1, 0), 3);
             return e.endStroke("ground");
         }},
        {"paint a turned tile",
         [&](LevelEdits& e) {
             // Runs along row 3 from column 2 to column 6, with both turns on the painted tile.
             e.paintLine("ground", centre(2, 3), centre(6, 3), TileCell(4, H | V));
             return e.endStroke("ground");
         }},
        {"paint most of the map (kept whole)",
         [&](LevelEdits& e) {
             // Paints 20 x 8 = 160 of the 200 cells. The tile stays 2 and the flags run through
             // the values 0 to 7, so what undo has to restore here is flags alone.
             for (unsigned x = 0; x < 20; ++x)
                 for (unsigned y = 0; y < 8; ++y)
                     e.paintTile("ground", centre(x, y), TileCell(2, static_cast<std::uint8_t>((x + y) % 8)));
             return e.endStroke("ground");
         }},
        {"fill turned", [](LevelEdits& e) { return e.fillTiles("ground", TileCell(5, D)); }},
        {"fill unturned with the same tile", [](LevelEdits& e) { return e.fillTiles("ground", 2); }},
        {"replace", [](LevelEdits& e) { return e.replaceTiles("ground", 2, TileCell(6, H)); }},
        {"shift", [](LevelEdits& e) { return e.shiftTiles("ground", TileShift::Right); }},
        {"resize",
         [](LevelEdits& e) {
             // Column 0 is all that remains, so the flags set at (1, 0) and (5, 5) are cut off and
             // must come back with their columns.
             return e.resizeTileMap("ground", {1, 40});
         }},
        {"import with flags", [](LevelEdits& e) { return e.importTileMap("ground", "Projects/lvl/patch.tmap"); }},
        {"delete", [](LevelEdits& e) { return e.deleteItem("ground"); }},
        {"a gesture's cells, one listed twice",
         [&](LevelEdits& e) {
             // Cell (0, 0) is written twice, and undo must give back its original tile 2 with H,
             // not the 4 with V in between. Column 30 lies outside the 20 columns; the gesture as
             // a whole must still be accepted.
             return e.setCells("ground", {{0, 0, TileCell(4, V)}, {1, 0, 2}, {0, 0, TileCell(6, D)}, {30, 0, 1}});
         }},
    };
    for (const auto& c : cases) {
        makeLevel();
        // Used just to prepare the flags. It must not be touched once the edit has run, since the
        // "delete" case removes this item.
        TileMap& map = *scene->items["ground"].tileMap;
        ASSERT_EQ(map.width, 20u);
        // Indexed by column, then row, like the tiles. The flags are written straight into the map
        // and not through an edit, so the history stays empty and the edit below is its first
        // step.
        map.flips.assign(20, std::vector<std::uint8_t>(10, 0));
        map.flips[0][0] = H;
        map.flips[1][0] = V | D;
        map.flips[5][5] = D;
        map.needsRebuild = true;
        const std::string before = text();
        // Makes sure the flags are part of the text; otherwise the comparisons below could not
        // notice a lost flag.
        ASSERT_NE(before.find("tilemap_flips"), std::string::npos);
        const EditResult result = c.edit(*edits);
        ASSERT_TRUE(result) << c.what << ": " << result.refusal;
        const std::string after = text();
        ASSERT_NE(after, before) << c.what;
        ASSERT_EQ(edits->history.size(), 1u) << c.what;
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(edits->undo()) << c.what;
            EXPECT_EQ(text(), before) << c.what << ": undo";
            EXPECT_TRUE(edits->redo()) << c.what;
            EXPECT_EQ(text(), after) << c.what << ": redo";
        }
    }
    // What the cases did to the flags, spot-checked on the level as it ends
    // each one: the import took the companion's flags.
    makeLevel();
    ASSERT_TRUE(edits->importTileMap("ground", "Projects/lvl/patch.tmap"));
    EXPECT_EQ(scene->items["ground"].tileMap->flipAt(2, 1), H | V);
    ASSERT_TRUE(edits->fillTiles("ground", TileCell(5, D)));
    EXPECT_EQ(scene->items["ground"].tileMap->cell(1, 1), TileCell(5, D));
    // A gesture that changes nothing is no step; one on no map is refused.
    const std::size_t steps = edits->history.size();
    // Cell (1, 1) already holds this tile and flag from the fill above, so the gesture has nothing
    // to change.
    EXPECT_FALSE(edits->setCells("ground", {{1, 1, TileCell(5, D)}}).changed);
    EXPECT_EQ(edits->history.size(), steps);
    // tree is a sprite and has no cells to set.
    EXPECT_FALSE(edits->setCells("tree", {{0, 0, 1}}));
}

// Deletes a shader and a texture in use, then checks that undo links the items to the restored
// assets again, by comparing pointers and not just names.
TEST_F(LevelHistory, UndoneDeletionsGiveEveryReferenceBack) {
    // Deleting assets leaves the items in place, so this reference stays good through the
    // deletions and undos below.
    const Object& tree = scene->items["tree"];
    // A copy, because deleting the shader empties the item's own vector.
    const std::vector<std::uint8_t> values = tree.fragmentValues;
    ASSERT_TRUE(edits->deleteAsset("lvl/glow.glsl"));
    EXPECT_EQ(tree.fragmentShader, nullptr);
    EXPECT_TRUE(tree.fragmentValues.empty());
    ASSERT_TRUE(edits->deleteAsset("lvl/grass.png"));
    EXPECT_EQ(tree.texture, nullptr);
    EXPECT_EQ(scene->items["ground"].tileMap->texture, nullptr);

    // Steps are undone newest first: the texture comes back here, the shader with the next call.
    ASSERT_TRUE(edits->undo());
    ASSERT_TRUE(edits->undo());
    // Looked up after the undo, so the checks below compare against the asset that is in the level
    // now and not an address from before the deletion.
    const Asset& grass = scene->assets.at("lvl/grass.png");
    EXPECT_EQ(grass.texture.getSize(), sf::Vector2u(32, 8)); // the image itself is back
    EXPECT_EQ(tree.texture, &grass.texture);
    // The item keeps the texture pointer itself, and its SFML sprite, which does not own a
    // texture, keeps another. Both have to be set again, or the sprite would draw with a stale
    // pointer.
    EXPECT_EQ(tree.sprite->getTexture(), &grass.texture);
    EXPECT_EQ(scene->items["ground"].tileMap->texture, &grass.texture);
    EXPECT_EQ(tree.fragmentShader, scene->assets.find("lvl/glow.glsl"));
    EXPECT_EQ(tree.fragmentValues, values);
    // The assets are back in their places: the first two lines of the file.
    EXPECT_EQ(scene->assets.position("lvl/grass.png"), 0u);
    EXPECT_EQ(scene->assets.position("lvl/glow.glsl"), 2u);
}

TEST_F(LevelHistory, UndoNamesTheItemToShow) {
    ASSERT_TRUE(edits->deleteItem("rock"));
    EXPECT_EQ(edits->history.undoText(), "Delete rock");
    const EditResult undone = edits->undo();
    ASSERT_TRUE(undone);
    // The result of an undo carries the item to show in name and the label of the undone step in
    // from.
    EXPECT_EQ(undone.name, "rock");
    EXPECT_EQ(undone.from, "Delete rock");
    EXPECT_EQ(scene->items.position("rock"), 1u); // in its place, between tree and ground
    // Redone, the item is gone: nothing to show.
    EXPECT_EQ(edits->redo().name, "");
    ASSERT_TRUE(edits->renameItem("tree", "oak"));
    // Undoing the rename gives the item its old name back, so that is the name to look for, not
    // "oak".
    EXPECT_EQ(edits->undo().name, "tree");
}

TEST_F(LevelHistory, AGestureIsOneStepUntilSealed) {
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
    // Thirty moves of the same item without a seal between them merge into one step, which moves
    // tree from x = 10 to x = 40.
    EXPECT_EQ(edits->history.size(), 1u);
    EXPECT_EQ(edits->history.undoText(), "Move tree");
    // Another kind of change, or another item, is a new step even mid-gesture.
    ASSERT_TRUE(edits->rotateItem("tree", 5.f));
    ASSERT_TRUE(edits->moveItem("rock", {1.f, 0.f}));
    // The merged move of tree, its rotation, and the move of rock.
    EXPECT_EQ(edits->history.size(), 3u);
    // Sealing ends the gesture: the next move of rock would otherwise merge into the step before
    // it, and the count would stay at 3.
    edits->history.seal();
    ASSERT_TRUE(edits->moveItem("rock", {1.f, 0.f}));
    EXPECT_EQ(edits->history.size(), 4u);

    // Undoes, in this order, the second and the first move of rock, the rotation of tree, and the
    // merged move, which takes tree from x = 40 back to 10 at once.
    edits->undo();
    edits->undo();
    edits->undo();
    ASSERT_TRUE(edits->undo());
    EXPECT_EQ(scene->items["tree"].sprite->getPosition(), sf::Vector2f(10.f, 20.f));
}

TEST_F(LevelHistory, ANewEditDropsTheRedoSteps) {
    ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
    // Keeps the two moves apart, so that one undo leaves one step behind and one to redo.
    edits->history.seal();
    ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
    ASSERT_TRUE(edits->undo());
    EXPECT_TRUE(edits->history.canRedo());
    ASSERT_TRUE(edits->scaleItem("tree", {2.f, 2.f}));
    EXPECT_FALSE(edits->history.canRedo());
    EXPECT_FALSE(edits->redo());
    // The first move and the scale; the undone second move is gone for good.
    EXPECT_EQ(edits->history.size(), 2u);
}

// Walks back and forth over a saved state, then makes that state unreachable in two ways: by
// dropping the redo step that led to it, and by merging a change into the step it ended on.
TEST_F(LevelHistory, TheCleanStateFollowsUndoAndRedo) {
    History& history = edits->history;
    EXPECT_TRUE(history.isClean());
    ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
    history.seal();
    EXPECT_FALSE(history.isClean());
    history.markClean(); // saved here
    ASSERT_TRUE(edits->fillTiles("ground", 1));
    EXPECT_FALSE(history.isClean());
    edits->undo();
    EXPECT_TRUE(history.isClean()); // back at the saved state
    edits->undo();
    EXPECT_FALSE(history.isClean());
    edits->redo();
    EXPECT_TRUE(history.isClean());
    // A new edit after an undo past the save: the saved state is out of reach.
    edits->undo();
    // This drops the undone move of tree, the one step that led to the saved state.
    ASSERT_TRUE(edits->rotateItem("rock", 1.f));
    EXPECT_FALSE(history.isClean());
    // Back at the level before that move. It has as many steps behind it as at the start of the
    // test, but it is not what was saved.
    edits->undo();
    EXPECT_FALSE(history.isClean());
    // A merged gesture changes the state the save left.
    history.markClean();
    ASSERT_TRUE(edits->rotateItem("rock", 1.f));
    history.markClean();
    // No seal since the last rotation, so this one merges into the same step. The number of steps
    // is unchanged while the level is not, so a count alone could not tell clean from changed.
    ASSERT_TRUE(edits->rotateItem("rock", 1.f));
    EXPECT_FALSE(history.isClean());
}

TEST_F(LevelHistory, ThreeHundredStepsAreKeptAndTheBudgetDropsTheOldest) {
    History& history = edits->history;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
        // Without a seal after each move, all 300 would merge into one step.
        history.seal();
    }
    EXPECT_GE(history.size(), 200u);
    EXPECT_EQ(history.size(), 300u); // small steps: all fit the budget
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(edits->undo());
    EXPECT_EQ(scene->items["tree"].sprite->getPosition(), sf::Vector2f(10.f, 20.f));

    // A budget of about 50 of these steps keeps the newest 50 and no more.
    history.clear();
    // Tree is back at x = 10 and goes to 11. This single step is what the cost of a step is
    // measured from.
    ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
    history.seal();
    const std::size_t step = history.bytes();
    // Room for 50 and a half steps: 50 fit and a 51st does not, with some slack for small
    // differences in size.
    history.budget = 50 * step + step / 2;
    // The saved state is the one after the first move, which is among the 50 steps to be dropped.
    history.markClean();
    for (int i = 0; i < 99; ++i) {
        ASSERT_TRUE(edits->moveItem("tree", {1.f, 0.f}));
        history.seal();
    }
    // There were 1 + 99 = 100 moves, so the oldest 50 have been dropped.
    EXPECT_EQ(history.size(), 50u);
    EXPECT_LE(history.bytes(), history.budget);
    EXPECT_EQ(history.undoText(), "Move tree");
    EXPECT_FALSE(history.isClean());
    // Undo gives a false result once no step is left, which ends the loop.
    while (edits->undo()) {
    }
    EXPECT_FALSE(history.isClean()); // the saved state was among the dropped steps
    // The 100 moves took tree from x = 10 to 110; with 50 steps left to undo, it can go back no
    // further than 60.
    EXPECT_EQ(scene->items["tree"].sprite->getPosition(), sf::Vector2f(60.f, 20.f));
}

// Measures the memory of strokes of three lengths on a 500 x 500 map, then that of filling the
// whole map.
TEST_F(LevelHistory, AStrokeCostsWhatItChanged) {
    ASSERT_TRUE(edits->addItem("big", KindTileMap, "", TileMapShape{{1, 1}, {500, 500}}));
    TileMap& map = *scene->items["big"].tileMap;
    // One world unit is one cell, so adding 0.5 to a cell's column and row below gives its middle.
    map.tileWidth = map.tileHeight = 1;
    const auto strokeBytes = [&](int cells) {
        // Leaves nothing but the coming stroke in the history, so bytes() is the cost of that
        // stroke alone.
        edits->history.clear();
        // Cells are taken row by row, 500 to a row: 1000 cells cover two rows and 10000 cover
        // twenty. The painted tile lies between 1 and 7, so it is never 0.
        for (int i = 0; i < cells; ++i)
            edits->paintTile("big", {static_cast<float>(i % 500) + 0.5f, static_cast<float>(i / 500) + 0.5f},
                             static_cast<std::uint16_t>(edits->history.changeCount() % 7 + 1));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // size.
        EXPECT_TRUE(edits->endStroke("big"));
        EXPECT_EQ(edits->history.size(), 1u);
        return edits->history.bytes();
    };
    const std::size_t ten = strokeBytes(10);
    const std::size_t thousand = strokeBytes(1000);
    // The difference to the stroke of 1000 cancels the fixed cost of a step and leaves the bytes
    // for 9000 more cells.
    const std::size_t tenThousand = strokeBytes(10000);
    // A short stroke must not carry a copy of the map, which has 250000 cells.
    EXPECT_LT(ten, 1024u);
    // Proportional to the cells: 8 bytes a cell (index, old and new value).
    EXPECT_NEAR(static_cast<double>(tenThousand - thousand) / 9000.0, 8.0, 1.0);
    // At 8 bytes a cell the changes take about 8000 bytes, which leaves up to 4000 for everything
    // else in the step.
    EXPECT_LT(thousand, 12u * 1000u);
    // A fill of the whole map keeps the two grids, 4 bytes a cell.
    edits->history.clear();
    // Two grids at 2 bytes a cell make 1000000 bytes, half of what a list at 8 bytes a cell would
    // take.
    ASSERT_TRUE(edits->fillTiles("big", 3));
    EXPECT_LE(edits->history.bytes(), 500u * 500u * 4u + 1024u);
    ASSERT_TRUE(edits->undo());
    // The far corner is back at 0, so the undo has reached the whole map and not just its first
    // cells.
    EXPECT_EQ(map.tiles[499][499], 0);
}

} // namespace
