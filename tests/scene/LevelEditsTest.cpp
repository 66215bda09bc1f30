// The level's edits without a window: creation, duplicate naming, deletion
// with references, rename refusals, move / rotate / scale, the Properties
// values, tile fill / replace / shift and painting strokes, particle
// parameters and the history steps the tile edits leave.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>

#include "particles/ParticleDesign.h"
#include "particles/ParticleParameters.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

class Edits : public ::testing::Test {
protected:
    void SetUp() override {
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/lvl");
    }

    // A 16 x 8 texture file added as asset "lvl/<name>.png".
    std::string texture(const std::string& name) {
        sf::Image image;
        image.create(16, 8, sf::Color::Red);
        const std::string path = "Projects/lvl/" + name + ".png";
        image.saveToFile(path);
        EXPECT_TRUE(edits.addAsset(path, KindTexture));
        return "lvl/" + name + ".png";
    }

    // A fragment shader with one float uniform, added as asset "lvl/<name>.glsl".
    std::string shader(const std::string& name) {
        const std::string path = "Projects/lvl/" + name + ".glsl";
        orntest::writeFile(path, "uniform float amount;\nvoid main() { gl_FragColor = vec4(amount); }\n");
        EXPECT_TRUE(edits.addAsset(path, KindFragmentShader));
        return "lvl/" + name + ".glsl";
    }

    Object& item(const std::string& name) { return scene.items[name]; }

    // A tile map "map" of `columns` x `rows` with the given grid, selected.
    TileMap& selectedMap(const TileGrid& grid) {
        EXPECT_TRUE(edits.addItem("map", KindTileMap, "", TileMapShape{}));
        TileMap& map = *item("map").tileMap;
        map.tileWidth = map.tileHeight = 10;
        map.resize(sf::Vector2u(static_cast<unsigned>(grid.size()), static_cast<unsigned>(grid.front().size())));
        map.tiles = grid;
        item("map").selected = true;
        scene.select("map", KindTileMap);
        return map;
    }

    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};
    LevelEdits& edits = scene.edits;
};

TEST_F(Edits, CreationFromDialogsAndFiles) {
    const std::string grass = texture("grass");

    // "Add item": a tile map on the texture, its shape clamped.
    const EditResult map = edits.addItem("ground", KindTileMap, grass, TileMapShape{{0, 5}, {700, 0}});
    ASSERT_TRUE(map);
    EXPECT_EQ(map.kind, EditKind::AddItem);
    EXPECT_TRUE(map.aspects & ItemAspect::Created);
    const TileMap& ground = *item("ground").tileMap;
    EXPECT_EQ(ground.texture, &scene.assets[grass].texture);
    EXPECT_EQ(sf::Vector2u(ground.textureTileWidth, ground.textureTileHeight), sf::Vector2u(1, 5));
    EXPECT_EQ(sf::Vector2u(ground.width, ground.height), sf::Vector2u(500, 1));

    // "New object" for the image: a sprite at the drop position.
    const EditResult sprite =
        edits.createFromFile("grass_1", "Projects/lvl/grass.png", KindSprite, TileMapShape{}, {120.f, 40.f});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(item("grass_1").sprite->getPosition(), sf::Vector2f(120.f, 40.f));
    EXPECT_EQ(item("grass_1").sprite->getTextureRect(), sf::IntRect(0, 0, 16, 8));

    // A particle system from a ".part" file, with the file's parameters.
    ParticleSystem source;
    source.lifeTime = 2.5f;
    ASSERT_TRUE(exportParticleFile("Projects/lvl/fire.part", source));
    ASSERT_TRUE(edits.createFromParticleFile("camp_fire", "Projects/lvl/fire.part", {3.f, 4.f}));
    EXPECT_FLOAT_EQ(item("camp_fire").particleSystem->lifeTime, 2.5f);
    EXPECT_EQ(item("camp_fire").particleSystem->getPosition(), sf::Vector2f(3.f, 4.f));

    // Refusals: names and paths a project file could not store, a second add
    // of the same texture, an item name that already holds a drawable.
    const struct {
        const char* what;
        EditResult result;
    } refusals[] = {
        {"empty name", edits.addItem("", KindSprite, grass, TileMapShape{})},
        {"name with a tab", edits.addItem("a\tb", KindSprite, grass, TileMapShape{})},
        {"not an item kind", edits.addItem("x", KindTexture, grass, TileMapShape{})},
        {"path with a space", edits.createFromFile("y", "Projects/lvl/my grass.png", KindSprite, TileMapShape{}, {})},
        {"texture added twice", edits.addAsset("Projects/lvl/grass.png", KindTexture)},
        {"drawable already there", edits.createFromParticleFile("camp_fire", "Projects/lvl/fire.part", {})},
    };
    for (const auto& r : refusals) {
        EXPECT_FALSE(r.result) << r.what;
        EXPECT_FALSE(r.result.refusal.empty()) << r.what;
    }
    EXPECT_FALSE(scene.items.contains("x"));
    EXPECT_FALSE(scene.items.contains("y"));
}

// "Add item" under the name of an item of another kind is refused before it
// touches that item: the sprite keeps its texture, kind and drawable, and the
// level still saves as a sprite.
TEST_F(Edits, AddingAnotherKindUnderATakenNameLeavesTheItemAlone) {
    const std::string grass = texture("grass");
    const std::string red = texture("red");
    ASSERT_TRUE(edits.addItem("p", KindSprite, grass, TileMapShape{}));
    const sf::Texture* before = item("p").texture;
    const struct {
        const char* what;
        EntryKind kind;
    } others[] = {{"particle system", KindParticleSystem}, {"tile map", KindTileMap}};
    for (const auto& other : others) {
        const EditResult added = edits.addItem("p", other.kind, red, TileMapShape{});
        EXPECT_FALSE(added) << other.what;
        EXPECT_FALSE(added.refusal.empty()) << other.what;
        EXPECT_EQ(item("p").kind, KindSprite) << other.what;
        EXPECT_EQ(item("p").drawableKind(), KindSprite) << other.what;
        EXPECT_EQ(item("p").texture, before) << other.what;
        EXPECT_EQ(item("p").sprite->getTexture(), before) << other.what;
    }
}

TEST_F(Edits, DuplicateTakesTheNextFreeNumberedName) {
    const struct {
        const char* source;
        const char* copy;
    } cases[] = {{"tree", "tree2"}, {"tree2", "tree4"}, {"a5b", "a6"}, {"7up", "7up2"}, {"tree07", "tree8"}};
    edits.addItem("tree3", KindParticleSystem, "", TileMapShape{}); // taken: tree2's copy skips it
    for (const auto& c : cases) {
        ASSERT_TRUE(edits.addItem(c.source, KindSprite, "", TileMapShape{})) << c.source;
        item(c.source).sprite->setPosition(5.f, 6.f);
        item(c.source).layer = 9;
        const EditResult result = edits.duplicateItem(c.source);
        ASSERT_TRUE(result) << c.source;
        EXPECT_EQ(result.name, c.copy);
        EXPECT_EQ(result.from, c.source);
        const Object& copy = item(c.copy);
        ASSERT_TRUE(copy.sprite) << c.copy;
        EXPECT_EQ(copy.sprite->getPosition(), sf::Vector2f(5.f, 6.f));
        EXPECT_EQ(copy.layer, 9);
    }
    EXPECT_FALSE(edits.duplicateItem("nothing"));
    ASSERT_TRUE(edits.addItem("n99999999999", KindSprite, "", TileMapShape{}));
    const std::size_t count = scene.items.size();
    EXPECT_FALSE(edits.duplicateItem("n99999999999")); // a number beyond an int: refused, nothing made
    EXPECT_EQ(scene.items.size(), count);
}

TEST_F(Edits, DeletingAnAssetDropsEveryReferenceAndSaysWhose) {
    const std::string red = texture("red");
    const std::string glow = shader("glow");
    edits.addItem("tree", KindSprite, red, TileMapShape{});
    edits.addItem("map", KindTileMap, red, TileMapShape{});
    edits.addItem("rock", KindSprite, "", TileMapShape{});
    ASSERT_TRUE(edits.setShader("rock", ShaderStage::Fragment, glow));
    ASSERT_EQ(item("rock").fragmentValues.size(), 4u);
    item("tree").sprite->setPosition(7.f, 8.f);

    const EditResult gone = edits.deleteAsset(red);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone.affected, (std::vector<std::string>{"tree", "map"}));
    EXPECT_FALSE(scene.assets.contains(red));
    EXPECT_EQ(item("tree").texture, nullptr);
    EXPECT_EQ(item("tree").sprite->getTexture(), nullptr);
    EXPECT_EQ(item("tree").sprite->getPosition(), sf::Vector2f(7.f, 8.f)); // the geometry stays
    EXPECT_EQ(item("map").tileMap->texture, nullptr);

    const EditResult shaderGone = edits.deleteAsset(glow);
    EXPECT_EQ(shaderGone.affected, (std::vector<std::string>{"rock"}));
    EXPECT_EQ(item("rock").fragmentShader, nullptr);
    EXPECT_TRUE(item("rock").fragmentValues.empty());

    // Deleting an item: the panel showing it forgets it.
    item("map").selected = true;
    scene.select("map", KindTileMap);
    ASSERT_TRUE(edits.deleteItem("map"));
    EXPECT_FALSE(scene.items.contains("map"));
    EXPECT_EQ(scene.properties.tileMap, nullptr);
    EXPECT_FALSE(edits.deleteItem("map"));
    EXPECT_FALSE(edits.deleteAsset(red));
}

TEST_F(Edits, RenameRefusals) {
    edits.addItem("tree", KindSprite, "", TileMapShape{});
    edits.addItem("rock", KindSprite, "", TileMapShape{});
    const Object* tree = &item("tree");
    const struct {
        const char* from;
        const char* to;
    } refused[] = {{"bush", "shrub"}, {"tree", ""},     {"tree", "old tree"},         {"tree", "old\ttree"},
                   {"tree", "rock"},  {"tree", "tree"}, {"tree", "../../../ESCAPED"}, {"tree", "a/b"},
                   {"tree", "a\\b"},  {"tree", "x..y"}};
    for (const auto& c : refused) {
        const EditResult result = edits.renameItem(c.from, c.to);
        EXPECT_FALSE(result) << c.from << " -> " << c.to;
        EXPECT_FALSE(result.refusal.empty());
        EXPECT_TRUE(scene.items.contains("tree"));
        EXPECT_TRUE(scene.items.contains("rock"));
    }
    // Names that would lead an exported file out of the level are refused
    // when items are made, too.
    for (const char* name : {"../up", "a/b", "c\\d"}) {
        EXPECT_FALSE(edits.addItem(name, KindSprite, "", TileMapShape{})) << name;
        EXPECT_FALSE(scene.items.contains(name)) << name;
    }
    const EditResult renamed = edits.renameItem("tree", "oak");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed.from, "tree");
    EXPECT_EQ(renamed.name, "oak");
    EXPECT_EQ(scene.items.find("oak"), tree);     // the same item, not a copy
    EXPECT_EQ(scene.items.begin()->first, "oak"); // in its place in the registry
}

TEST_F(Edits, MoveRotateScaleAndOrigin) {
    edits.addItem("tree", KindSprite, "", TileMapShape{});
    edits.addItem("empty", KindSprite, "", TileMapShape{});
    item("empty").sprite.reset(); // an entry without a drawable
    sf::Sprite& sprite = *item("tree").sprite;
    sprite.setPosition(10.f, 20.f);
    sprite.setRotation(350.f);
    sprite.setScale(2.f, 1.f);

    enum Op { Move, Rotate, Scale };
    const struct {
        const char* what;
        Op op;
        sf::Vector2f by; // a move's delta, a rotation's degrees in x, scale factors
        bool changed;
        sf::Vector2f position;
        float rotation;
        sf::Vector2f scale;
    } steps[] = {
        {"move", Move, {5.f, -5.f}, true, {15.f, 15.f}, 350.f, {2.f, 1.f}},
        {"move by nothing", Move, {0.f, 0.f}, false, {15.f, 15.f}, 350.f, {2.f, 1.f}},
        {"rotate past 360", Rotate, {45.f, 0.f}, true, {15.f, 15.f}, 35.f, {2.f, 1.f}},
        {"scale", Scale, {1.5f, 3.f}, true, {15.f, 15.f}, 35.f, {3.f, 3.f}},
        {"scale by one", Scale, {1.f, 1.f}, false, {15.f, 15.f}, 35.f, {3.f, 3.f}},
    };
    for (const auto& s : steps) {
        const EditResult result = s.op == Move     ? edits.moveItem("tree", s.by)
                                  : s.op == Rotate ? edits.rotateItem("tree", s.by.x)
                                                   : edits.scaleItem("tree", s.by);
        EXPECT_EQ(result.changed, s.changed) << s.what;
        EXPECT_EQ(result.aspects, s.changed ? ItemAspect::Transform : 0u) << s.what;
        EXPECT_EQ(sprite.getPosition(), s.position) << s.what;
        EXPECT_FLOAT_EQ(sprite.getRotation(), s.rotation) << s.what;
        EXPECT_EQ(sprite.getScale(), s.scale) << s.what;
    }
    const EditResult origin = edits.setOrigin("tree", {16.f, 8.f});
    EXPECT_TRUE(origin);
    EXPECT_EQ(origin.aspects, ItemAspect::Origin);
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(16.f, 8.f));
    EXPECT_FALSE(edits.setOrigin("tree", {16.f, 8.f}));

    for (const char* name : {"empty", "nothing"}) {
        EXPECT_FALSE(edits.moveItem(name, {1.f, 1.f})) << name;
        EXPECT_FALSE(edits.rotateItem(name, 1.f)) << name;
        EXPECT_FALSE(edits.scaleItem(name, {2.f, 2.f})) << name;
    }
}

TEST_F(Edits, PropertiesValuesSayWhatChanged) {
    const std::string strip = texture("strip");
    const std::string glow = shader("glow");
    edits.addItem("tree", KindSprite, strip, TileMapShape{});
    Object& tree = item("tree");
    ItemValues values;
    values.position = tree.sprite->getPosition();
    values.scale = tree.sprite->getScale();
    values.color = tree.color;
    values.texture = strip;
    values.textureRect = tree.sprite->getTextureRect();
    EXPECT_FALSE(edits.applyItemValues("tree", values)); // the values it has already

    values.layer = 300; // kept as 8 bits: 127
    values.blend = BlendAdd;
    values.fragmentShader = glow;
    const EditResult result = edits.applyItemValues("tree", values);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.aspects, ItemAspect::Layer | ItemAspect::Blend | ItemAspect::Shader);
    EXPECT_EQ(tree.layer, 127);
    EXPECT_EQ(tree.blendMode, sf::BlendAdd);
    EXPECT_EQ(tree.fragmentShader, scene.assets.find(glow));
    EXPECT_EQ(tree.fragmentValues, std::vector<std::uint8_t>(4, 0)); // a new shader starts from zeros

    // Uniform values, then the same shader again keeps them; no texture drops it.
    ASSERT_TRUE(edits.setUniformValues("tree", ShaderStage::Fragment, {0, 0, 128, 63}));
    values.texture.clear();
    const EditResult untextured = edits.applyItemValues("tree", values);
    EXPECT_EQ(untextured.aspects, ItemAspect::Texture);
    EXPECT_EQ(tree.texture, nullptr);
    EXPECT_EQ(tree.sprite->getTexture(), nullptr);
    EXPECT_EQ(tree.fragmentValues, (std::vector<std::uint8_t>{0, 0, 128, 63}));

    EXPECT_FALSE(edits.setShader("tree", ShaderStage::Vertex, glow)); // a fragment shader
    EXPECT_FALSE(edits.setTexture("tree", "lvl/none.png"));
    EXPECT_FALSE(edits.applyItemValues("nothing", values));
}

// One grid before and after each whole-map edit, on a 3 x 2 map (columns of
// two tiles).
TEST_F(Edits, FillReplaceAndShift) {
    const TileGrid start = {{1, 2}, {3, 1}, {1, 5}};
    enum Op { Fill, Replace, Shift };
    const struct {
        const char* what;
        Op op;
        std::uint16_t a, b; // the fill tile; replace a by b
        TileShift shift;
        bool changed;
        TileGrid after;
    } cases[] = {
        {"fill", Fill, 7, 0, TileShift::None, true, {{7, 7}, {7, 7}, {7, 7}}},
        {"replace 1 by 9", Replace, 1, 9, TileShift::None, true, {{9, 2}, {3, 9}, {9, 5}}},
        {"replace a missing tile", Replace, 4, 9, TileShift::None, false, start},
        {"shift left", Shift, 0, 0, TileShift::Left, true, {{3, 1}, {1, 5}, {0, 0}}},
        {"shift right", Shift, 0, 0, TileShift::Right, true, {{0, 0}, {1, 2}, {3, 1}}},
        {"shift up", Shift, 0, 0, TileShift::Up, true, {{2, 0}, {1, 0}, {5, 0}}},
        {"shift down", Shift, 0, 0, TileShift::Down, true, {{0, 1}, {0, 3}, {0, 1}}},
    };
    TileMap& map = selectedMap(start);
    for (const auto& c : cases) {
        map.tiles = start;
        edits.history.clear();
        const EditResult result = c.op == Fill      ? edits.fillTiles("map", c.a)
                                  : c.op == Replace ? edits.replaceTiles("map", c.a, c.b)
                                                    : edits.shiftTiles("map", c.shift);
        EXPECT_EQ(result.changed, c.changed) << c.what;
        EXPECT_EQ(map.tiles, c.after) << c.what;
        // Every whole-map edit that changed tiles is one step of the history.
        EXPECT_EQ(edits.history.size(), c.changed ? 1u : 0u) << c.what;
        if (c.changed) {
            ASSERT_TRUE(edits.undo()) << c.what;
            EXPECT_EQ(map.tiles, start) << c.what;
        }
    }
    EXPECT_FALSE(edits.shiftTiles("map", TileShift::None));
    EXPECT_FALSE(edits.fillTiles("nothing", 1));
}

TEST_F(Edits, APaintStrokeIsOneStep) {
    TileMap& map = selectedMap({{0, 0}, {0, 0}, {0, 0}});
    edits.history.clear();
    const History& history = edits.history;

    // Cells are 10 x 10 world units; the map is edited at the origin.
    const struct {
        sf::Vector2f point;
        bool touched, changed;
    } stroke[] = {
        {{5.f, 5.f}, true, true},     // cell (0, 0)
        {{9.9f, 2.f}, true, false},   // the same cell again
        {{25.f, 15.f}, true, true},   // cell (2, 1)
        {{-0.5f, 5.f}, false, false}, // left of the map
        {{30.f, 5.f}, false, false},  // right of it
    };
    for (const auto& s : stroke) {
        const TilePaintResult result = edits.paintTile("map", s.point, 4);
        EXPECT_EQ(result.touched, s.touched) << s.point.x;
        EXPECT_EQ(result.changed, s.changed) << s.point.x;
    }
    EXPECT_EQ(map.tiles, (TileGrid{{4, 0}, {0, 0}, {0, 4}}));
    EXPECT_EQ(history.size(), 0u); // nothing recorded during the stroke
    EXPECT_TRUE(edits.endStroke("map"));
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(history.undoText(), "Paint map");

    // A stroke over tiles that already hold the tile changes nothing: no step.
    edits.paintTile("map", {5.f, 5.f}, 4);
    EXPECT_FALSE(edits.endStroke("map"));
    EXPECT_EQ(history.size(), 1u);

    // A second stroke right after the first is a step of its own.
    edits.paintTile("map", {15.f, 5.f}, 2);
    EXPECT_TRUE(edits.endStroke("map"));
    EXPECT_EQ(history.size(), 2u);

    ASSERT_TRUE(edits.undo());
    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(map.tiles, (TileGrid{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(edits.undo());
    EXPECT_TRUE(edits.redo());
    EXPECT_EQ(map.tiles, (TileGrid{{4, 0}, {0, 0}, {0, 4}}));

    // Every map's edits are steps of the one history, selected or not.
    ASSERT_TRUE(edits.addItem("other", KindTileMap, "", TileMapShape{{1, 1}, {2, 2}}));
    ASSERT_TRUE(edits.fillTiles("other", 3));
    EXPECT_EQ(history.undoText(), "Fill other");
    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(item("other").tileMap->tiles, (TileGrid{{0, 0}, {0, 0}}));
}

// A stroke left open (the button released where the Main view does not see
// it) is ended by the next tile edit, as its own step: undoing everything
// takes the painted cell back, and the map its size.
TEST_F(Edits, AnOpenStrokeEndsBeforeTheNextEdit) {
    const struct {
        const char* what;
        std::function<EditResult(LevelEdits&)> edit;
    } cases[] = {
        {"fill", [](LevelEdits& e) { return e.fillTiles("map", 2); }},
        {"replace", [](LevelEdits& e) { return e.replaceTiles("map", 0, 3); }},
        {"shift", [](LevelEdits& e) { return e.shiftTiles("map", TileShift::Right); }},
        {"map size",
         [](LevelEdits& e) {
             return e.resizeTileMap("map", {5, 4});
         }},
        {"another item", [](LevelEdits& e) { return e.addItem("tree", KindSprite, "", TileMapShape{}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edits.deleteItem("tree");
        edits.deleteItem("map");
        TileMap& map = selectedMap({{0, 0}, {0, 0}, {0, 0}});
        edits.history.clear();
        ASSERT_TRUE(edits.paintTile("map", {5.f, 5.f}, 5).changed);
        ASSERT_TRUE(c.edit(edits));
        EXPECT_EQ(edits.history.size(), 2u); // the stroke, then the edit
        while (edits.undo()) {
        }
        EXPECT_EQ(map.tiles, (TileGrid{{0, 0}, {0, 0}, {0, 0}}));
        EXPECT_FALSE(edits.strokeOpen());
    }
}

TEST_F(Edits, ParticleParametersOnlyWhatDiffers) {
    edits.addItem("fire", KindParticleSystem, "", TileMapShape{});
    ParticleSystem& system = *item("fire").particleSystem;
    system.setMaxParticles(50);
    system.setDrawNewestOnTop(false); // the pool layout: particles wait dead in the pool
    {
        std::lock_guard<std::recursive_mutex> lock(system.updateMutex);
        ASSERT_EQ(system.particles.size(), 50u);
    }

    ParticleParameters p = ParticleParameters::of(system);
    EXPECT_FALSE(edits.setParticleParameters("fire", p));

    p.lifeTime = 4.f;
    p.startColor = sf::Color(10, 20, 30);
    p.spawnPosition = {1.f, 2.f};
    const EditResult changed = edits.setParticleParameters("fire", p);
    EXPECT_TRUE(changed);
    EXPECT_EQ(changed.aspects, ItemAspect::Particles);
    EXPECT_FLOAT_EQ(system.lifeTime, 4.f);
    EXPECT_EQ(system.startColor, sf::Color(10, 20, 30));
    EXPECT_EQ(system.spawnPosition, sf::Vector2f(1.f, 2.f));
    EXPECT_EQ(system.maxParticles, 50u);

    // A new pool size goes through the system, which rebuilds the pool.
    p.maxParticles = 20;
    p.spawnDelay = 0.f; // raised to the smallest delay
    ASSERT_TRUE(edits.setParticleParameters("fire", p));
    EXPECT_FLOAT_EQ(system.spawnDelay, 0.001f);
    {
        std::lock_guard<std::recursive_mutex> lock(system.updateMutex);
        EXPECT_EQ(system.particles.size(), 20u);
    }
    EXPECT_EQ(ParticleParameters::of(system).lifeTime, 4.f);
    EXPECT_FALSE(edits.setParticleParameters("nothing", p));
}

// A design edit is one step that undo and redo take back and forth; the
// changes of one drag merge until the history is sealed, and a second item
// or an unchanged design makes no step of its own.
TEST_F(Edits, ParticleDesignIsOneStepMergedWhileDragged) {
    edits.addItem("fire", KindParticleSystem, "", TileMapShape{});
    edits.addItem("smoke", KindParticleSystem, "", TileMapShape{});
    ParticleSystem& system = *item("fire").particleSystem;
    edits.history.clear();

    ParticleDesign design = effectPreset(0);
    EXPECT_FALSE(edits.setParticleDesign("nothing", design));
    ASSERT_TRUE(edits.setParticleDesign("fire", design));
    for (int i = 1; i <= 10; ++i) { // one drag of the drag value
        design.drag = 0.1f * static_cast<float>(i);
        ASSERT_TRUE(edits.setParticleDesign("fire", design));
    }
    EXPECT_FALSE(edits.setParticleDesign("fire", design)); // nothing changed
    EXPECT_EQ(edits.history.size(), 1u);
    EXPECT_EQ(system.design(), design);

    edits.history.seal();
    ParticleDesign second = design;
    second.shape = EmitterShape::Ring;
    second.size = {20.f, 0.f};
    ASSERT_TRUE(edits.setParticleDesign("fire", second));
    ASSERT_TRUE(edits.setParticleDesign("smoke", effectPreset(1)));
    EXPECT_EQ(edits.history.size(), 3u);

    ASSERT_TRUE(edits.undo());
    EXPECT_FALSE(item("smoke").particleSystem->hasDesign());
    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(system.design(), design);
    ASSERT_TRUE(edits.undo());
    EXPECT_FALSE(system.hasDesign());
    ASSERT_TRUE(edits.redo());
    EXPECT_EQ(system.design(), design);
}

} // namespace
