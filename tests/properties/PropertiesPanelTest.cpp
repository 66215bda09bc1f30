// The Properties panel's window-free logic: which sections apply, keyboard
// walking, clamps, renaming, loading an item and applying the edits back.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include "properties/PropertiesPanel.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "tilemap/TileMap.h"

namespace {

using P = PropertiesPanel;

// Turns a section's index into its place in the mask that walkSections takes and returns: index 3
// becomes 8. The index must stay below 32, the width of the mask.
std::uint32_t bit(int section) { return 1u << section; }

TEST(PanelSections, WhichKindsShowWhichSections) {
    // With no section open there is nowhere to walk from, so the mask stays 0 even for a kind that
    // has sections to show.
    EXPECT_EQ(P::walkSections(0, KindTileMap, true), 0u);
    struct Case {
        EntryKind kind;
        // Listed in ascending order of the section constants, because the loop below gathers them
        // by counting up and comparing vectors takes order into account.
        std::vector<int> sections;
    } cases[] = {
        {KindNone, {}},
        {KindTileMap,
         {P::General, P::Transform, P::Textures, P::Tiles, P::VertexShader, P::FragmentShader, P::CustomProperties}},
        {KindSprite, {P::General, P::Transform, P::Textures, P::VertexShader, P::FragmentShader, P::CustomProperties}},
        {KindTexture, {P::Textures}},
        {KindFragmentShader, {P::SourceCode}},
        {KindVertexShader, {P::SourceCode}},
        {KindParticleSystem,
         {P::General, P::Transform, P::Textures, P::VertexShader, P::FragmentShader, P::ParticleSection,
          P::CustomProperties}},
        {KindMarker, {P::General, P::Transform, P::CustomProperties}},
    };
    for (const Case& c : cases) {
        std::vector<int> shown;
        for (int s = 0; s < P::SectionCount; ++s)
            if (P::sectionApplies(s, c.kind))
                shown.push_back(s);
        EXPECT_EQ(shown, c.sections) << "kind " << c.kind;
    }
}

TEST(PanelSections, UpAndDownWalkTheApplicableSectionsWithWrapAround) {
    struct Case {
        const char* what;
        EntryKind kind;
        // Mask of the sections open before the key press. Each case opens a single one, and the
        // result is again a whole mask, so an equal value also proves that the old section was
        // closed.
        std::uint32_t open;
        bool up;
        std::uint32_t expected;
    } cases[] = {
        {"tile map: Down from General opens Transform", KindTileMap, bit(P::General), false, bit(P::Transform)},
        {"tile map: Up from General wraps to Custom properties", KindTileMap, bit(P::General), true,
         bit(P::CustomProperties)},
        {"tile map: Down from Fragment shader opens Custom properties", KindTileMap, bit(P::FragmentShader), false,
         bit(P::CustomProperties)},
        {"tile map: Down from Custom properties wraps to General", KindTileMap, bit(P::CustomProperties), false,
         bit(P::General)},
        {"marker: Down from Transform opens Custom properties", KindMarker, bit(P::Transform), false,
         bit(P::CustomProperties)},
        {"sprite: Down from Textures skips Tiles", KindSprite, bit(P::Textures), false, bit(P::VertexShader)},
        {"particles: Up from Particle system", KindParticleSystem, bit(P::ParticleSection), true,
         bit(P::FragmentShader)},
        {"texture asset: the only section stays open", KindTexture, bit(P::Textures), false, bit(P::Textures)},
        {"shader asset: the only section stays open", KindFragmentShader, bit(P::SourceCode), true, bit(P::SourceCode)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::walkSections(c.open, c.kind, c.up), c.expected) << c.what;
}

TEST(PanelClamps, FieldsAreClampedNotRejected) {
    Registry<Asset> assets;
    bool multiple = false;
    std::string errors;
    // The pointers go to locals declared before the panel, so they outlive it. The second argument
    // may be null here because the test only touches fields and the two clamping calls.
    P panel(&assets, nullptr, &multiple, &errors);
    panel.layer = 250;
    panel.mapSize[0] = 0; // typed: clamped once entered (below)
    panel.mapSize[1] = 900;
    // The map size has its own step: clampInputs leaves an oversized map size alone, so it is this
    // call that brings 0 up to 1 and 900 down to 500.
    panel.commitMapSize();
    panel.tileSize[0] = -3;
    panel.textureTileSize[1] = -1;
    panel.gap = -2;
    panel.textureRect[2] = -5;
    panel.iconSize = 0;
    panel.iconsPerRow = P::MaxIconsPerRow + 1;
    panel.clampInputs();
    EXPECT_EQ(panel.layer, 100);
    EXPECT_EQ(panel.mapSize[0], 1);
    EXPECT_EQ(panel.mapSize[1], 500);
    EXPECT_EQ(panel.tileSize[0], 0);
    EXPECT_EQ(panel.textureTileSize[1], 0);
    EXPECT_EQ(panel.gap, 0);
    EXPECT_EQ(panel.textureRect[2], 0);
    EXPECT_EQ(panel.iconSize, 1);
    EXPECT_EQ(panel.iconsPerRow, P::MaxIconsPerRow);
    // The layer's range has two ends and the field holds one value at a time, so the lower end
    // needs a second pass.
    panel.layer = -250;
    panel.clampInputs();
    EXPECT_EQ(panel.layer, -100);
}

TEST(PanelPreview, WideTexturesFillTheWidthTallOnesAreHundredHigh) {
    // The width limits: 1024 shrinks to 200, and 64 * 200 / 1024 gives 12.5.
    EXPECT_EQ(P::previewSize({1024, 64}, 200.f, 1.f), sf::Vector2f(200.f, 12.5f));
    // The height limits: 1024 shrinks to 100, and 64 * 100 / 1024 gives 6.25. At UI scale 2 the
    // limit is 200, which doubles both sides.
    EXPECT_EQ(P::previewSize({64, 1024}, 200.f, 1.f), sf::Vector2f(6.25f, 100.f));
    EXPECT_EQ(P::previewSize({64, 1024}, 200.f, 2.f), sf::Vector2f(12.5f, 200.f));
    // An empty texture has no proportions to keep, so it must give an empty preview instead of a
    // division by zero.
    EXPECT_EQ(P::previewSize({0, 0}, 200.f, 1.f), sf::Vector2f(0.f, 0.f));
    // Above UI scale 1 a preview never runs out of the panel; it keeps its proportions.
    EXPECT_EQ(P::previewSize({1024, 64}, 200.f, 1.5f), sf::Vector2f(200.f, 12.5f));
    // At scale 4 the height limit of 400 would make the picture 300 wide, more than the 200
    // available. The width limits instead, giving a height of about 266.67, which is not exact in
    // a float and so is compared loosely.
    const sf::Vector2f tall = P::previewSize({300, 400}, 200.f, 4.f);
    EXPECT_FLOAT_EQ(tall.x, 200.f);
    EXPECT_FLOAT_EQ(tall.y, 200.f * 400.f / 300.f);
}

// Gives each test a scene with its own panel. Tests select an item to load its values, write the
// panel's fields directly as the widgets would, then let the scene apply them.
class PanelWithScene : public ::testing::Test {
protected:
    // The pointer leads into the asset stored in the scene, so it is usable only while that asset
    // stays there.
    sf::Texture* texture(const std::string& name, unsigned w, unsigned h) {
        Asset& asset = scene.assets[name];
        asset.kind = KindTexture;
        asset.texture.create(w, h);
        return &asset.texture;
    }
    // The text of the "Item Name" field: what was typed, then zeros.
    static std::string typed(const std::string& text) {
        // The text must be shorter than 256 characters: replace overwrites as many zeros as it
        // inserts, which keeps the length at 256 and leaves a terminating zero.
        std::string field(256, '\0');
        field.replace(0, text.size(), text);
        return field;
    }
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    // Members are initialised in the order they are declared. The gizmo and flags must stay above
    // the scene that receives their addresses, and the panel reference below it.
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};
    P& panel = scene.properties;
};

TEST_F(PanelWithScene, RenameReplacesSpacesAndRefusesATakenName) {
    scene.createItem("tree", KindSprite);
    scene.createItem("rock", KindSprite);
    scene.items["tree"].selected = true;
    scene.select("tree", KindSprite);
    // Only a change of the stamp matters, not its value. It must also change after a refused
    // rename, since the field then still holds the rejected text.
    const unsigned shownBefore = panel.loadStamp;
    EXPECT_TRUE(panel.rename(typed("my tree")));
    EXPECT_TRUE(panel.nameChanged);
    EXPECT_TRUE(scene.items.contains("my_tree"));
    EXPECT_FALSE(scene.items.contains("tree"));
    EXPECT_EQ(panel.itemName, "my_tree");
    EXPECT_NE(panel.loadStamp, shownBefore); // the field shows the new name

    // The successful rename left this set; without the reset the check after the refused one would
    // see the old value.
    panel.nameChanged = false;
    const unsigned shownAfterRename = panel.loadStamp;
    EXPECT_FALSE(panel.rename(typed("rock")));
    EXPECT_FALSE(panel.nameChanged);
    EXPECT_TRUE(scene.items.contains("my_tree"));
    EXPECT_TRUE(scene.items.contains("rock"));
    EXPECT_EQ(panel.itemName, "my_tree"); // the field shows the name it kept
    EXPECT_NE(panel.loadStamp, shownAfterRename);
}

TEST_F(PanelWithScene, SpriteRectangleFollowsANewTextureOnlyWhenItCoveredTheOldOne) {
    sf::Texture* big = texture("big", 64, 32);
    sf::Texture* small = texture("small", 16, 16);
    int rect[4] = {0, 0, 0, 0};
    std::copy(rect, rect + 4, panel.textureRect);
    // With no old texture and an all-zero rectangle, the new texture is taken whole.
    panel.applySpriteRectRule(nullptr, big);
    EXPECT_EQ(panel.textureRect[2], 64);
    EXPECT_EQ(panel.textureRect[3], 32);
    panel.applySpriteRectRule(big, small); // covered the whole old texture: follows
    EXPECT_EQ(panel.textureRect[2], 16);
    // Covers only part of the 16 x 16 texture, so it counts as the user's own choice and must
    // survive the switch to the larger one.
    const int custom[4] = {4, 0, 10, 10};
    std::copy(custom, custom + 4, panel.textureRect);
    panel.applySpriteRectRule(small, big);
    EXPECT_EQ(panel.textureRect[2], 10);
}

TEST_F(PanelWithScene, LoadThenApplyCopiesTheValuesBack) {
    scene.createItem("map", KindTileMap);
    Object& item = scene.items["map"];
    item.selected = true;
    scene.select("map", KindTileMap);
    EXPECT_EQ(panel.mapSize[0], 1);
    panel.position[0] = 12.5f;
    panel.rotation = 30.f;
    panel.layer = -7;
    panel.blend = BlendAdd;
    panel.color[0] = 0.5f;
    panel.mapSize[0] = 4;
    panel.mapSize[1] = 3;
    panel.commitMapSize(); // entered in the field
    panel.tileSize[0] = 8;
    // Marks the edited fields for applyPanelValues, which clears the flag once it has copied them
    // to the item.
    panel.itemChanged = true;
    scene.applyPanelValues();
    EXPECT_FALSE(panel.itemChanged);
    EXPECT_FLOAT_EQ(item.tileMap->getPosition().x, 12.5f);
    EXPECT_FLOAT_EQ(item.tileMap->getRotation(), 30.f);
    EXPECT_EQ(item.layer, -7);
    EXPECT_EQ(item.blendMode, sf::BlendAdd);
    // 0.5 * 255 is 127.5, and the conversion cuts off the fraction.
    EXPECT_EQ(item.color.r, 127);
    EXPECT_EQ(item.tileMap->color, item.color);
    EXPECT_EQ(item.tileMap->width, 4u);
    EXPECT_EQ(item.tileMap->height, 3u);
    EXPECT_EQ(item.tileMap->tileWidth, 8u);

    // Picking a texture gives the map the texture and rebuilds the palette.
    sf::Texture* strip = texture("strip", 100, 16);
    panel.textureTileSize[0] = 16;
    panel.gap = 2;
    // itemChanged is not set again: a chosen texture is enough for the next apply to act on.
    panel.chosenTexture = strip;
    panel.textureName = "strip";
    scene.applyPanelValues();
    EXPECT_EQ(item.texture, strip);
    EXPECT_EQ(item.tileMap->texture, strip);
    // Five tiles of 16 with four gaps of 2 take 88 of the strip's 100 pixels; a sixth would need
    // 106.
    EXPECT_EQ(panel.palette.size(), 5u);
}

// A tile map larger than the "Map size" field's range (imports are not
// limited) keeps its size through edits of anything else, and the field shows
// the real size. Only a size the user enters is clamped, side by side: a side
// left as it was keeps the map's size.
TEST_F(PanelWithScene, AnUnrelatedEditNeverCutsALargeMap) {
    scene.createItem("map", KindTileMap);
    Object& item = scene.items["map"];
    TileMap& map = *item.tileMap;
    map.resize({1000, 1000});
    // A mark in the last cell, which would be lost if the map were cut to 500 even for a moment
    // and then enlarged again.
    map.tiles[999][999] = 7;
    item.selected = true;
    scene.select("map", KindTileMap);
    panel.clampInputs(); // as every frame does after the widgets
    EXPECT_EQ(panel.mapSize[0], 1000);
    EXPECT_EQ(panel.mapSize[1], 1000);
    panel.layer = 3; // only the Z layer changes
    panel.itemChanged = true;
    scene.applyPanelValues();
    EXPECT_EQ(item.layer, 3);
    EXPECT_EQ(map.width, 1000u);
    EXPECT_EQ(map.height, 1000u);
    EXPECT_EQ(map.tiles[999][999], 7);

    struct Case {
        const char* what;
        // The two sides as entered. A side equal to the map's 1000 counts as untouched and stays,
        // while any other is clamped to 1..500: {30, 1000} gives 30 x 1000, but {-5, 1200} gives 1
        // x 500.
        std::int32_t typed[2];
        std::uint32_t width, height;
    } cases[] = {
        {"both sides beyond the range", {900, 0}, 500, 1}, {"only the height changed", {1000, 20}, 1000, 20},
        {"only the width changed", {30, 1000}, 30, 1000},  {"the same size entered again", {1000, 1000}, 1000, 1000},
        {"negative and beyond", {-5, 1200}, 1, 500},
    };
    for (const Case& c : cases) {
        // The previous case shrank the map. The panel has to be refreshed after the resize, so
        // that each case starts with 1000 x 1000 in both the map and the field.
        map.resize({1000, 1000});
        scene.refreshProperties();
        panel.mapSize[0] = c.typed[0];
        panel.mapSize[1] = c.typed[1];
        panel.commitMapSize(); // Enter in the field
        // Runs after the commit as in a real frame, and must not cut a side that was kept at 1000.
        panel.clampInputs();
        panel.itemChanged = true;
        scene.applyPanelValues();
        EXPECT_EQ(map.width, c.width) << c.what;
        EXPECT_EQ(map.height, c.height) << c.what;
        // The field must show the size the map really got, not the numbers typed.
        EXPECT_EQ(panel.mapSize[0], static_cast<std::int32_t>(c.width)) << c.what;
        EXPECT_EQ(panel.mapSize[1], static_cast<std::int32_t>(c.height)) << c.what;
        // A later unrelated edit leaves the size as it is.
        panel.layer = 4;
        panel.itemChanged = true;
        scene.applyPanelValues();
        EXPECT_EQ(map.width, c.width) << c.what;
        EXPECT_EQ(map.height, c.height) << c.what;
    }
}

} // namespace
