// The scene: drawing order, blend modes, creation, duplication, deletion and picking.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <filesystem>

#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

// Each test gets a fresh scene, a temporary working folder and a 64 x 64 target. The tests build
// items with the helpers, change them through references into the registry, and read the effect
// from a drawn pixel or from the scene's own fields.
class SceneFixture : public ::testing::Test {
protected:
    // The working directory has to move into the temporary folder first, because every path used
    // below, starting with "Projects/lvl", is relative to it.
    void SetUp() override {
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/lvl");
        target.create(64, 64);
        // One world unit is one pixel with the origin at the top left, so a sprite's position can
        // be read directly as the pixel where its corner lands.
        sf::View view(sf::FloatRect(0.f, 0.f, 64.f, 64.f));
        target.setView(view);
    }

    // A solid 16 x 16 texture file registered as asset "lvl/<name>.png".
    std::string addTexture(const std::string& name, sf::Color color) {
        sf::Image image;
        image.create(16, 16, color);
        const std::string path = "Projects/lvl/" + name + ".png";
        image.saveToFile(path);
        EXPECT_TRUE(scene.createFromFile("", path, KindTexture));
        // This is the registry key, not the path: the key leaves out the first folder, so
        // "Projects/lvl/red.png" is found under "lvl/red.png".
        return "lvl/" + name + ".png";
    }

    // Adds a sprite that shows an already registered texture; with the files from addTexture it
    // covers 16 x 16 pixels starting at the given position.
    Object& sprite(const std::string& name, const std::string& textureAsset, int layer, sf::Vector2f at) {
        // The entry is made and given its texture before createItem runs, so that the new sprite
        // can pick the texture up from it. Setting the pointer afterwards would change only the
        // item's field, not the sprite.
        scene.items[name].texture = &scene.assets[textureAsset].texture;
        EXPECT_TRUE(scene.createItem(name, KindSprite));
        Object& item = scene.items[name];
        item.layer = static_cast<std::int8_t>(layer);
        item.sprite->setPosition(at);
        return item;
    }

    // Redraws the whole scene on every call, so a change made to an item since the last call
    // shows. A spot that nothing covers reads as black. Drawing also brings the items' outlines up
    // to date, which is why some tests call this and ignore the colour.
    sf::Color pixel(unsigned x, unsigned y) {
        target.clear(sf::Color::Black);
        target.draw(scene);
        // SFML needs display() before the texture is read, otherwise the picture may be
        // incomplete.
        target.display();
        return target.getTexture().copyToImage().getPixel(x, y);
    }

    // Declared before cwd, so the folder object is destroyed after the object that holds the
    // working directory inside it.
    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    // The scene keeps to the addresses of the four members above, so they must stay declared
    // before it: they are then built earlier and destroyed later.
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};
    sf::RenderTexture target;
};

// The red square covers pixels 0 to 15 and the blue one 8 to 23 on both axes, so they share 8 to
// 15. Creating the upper one first shows that the layer decides, not the order of creation.
TEST_F(SceneFixture, HigherLayersAreDrawnOverLowerOnes) {
    const std::string red = addTexture("red", sf::Color::Red);
    const std::string blue = addTexture("blue", sf::Color::Blue);
    sprite("top", red, 5, {0, 0});
    sprite("bottom", blue, 3, {8, 8});
    EXPECT_EQ(pixel(10, 10), sf::Color::Red);  // overlap: layer 5 wins although created first
    EXPECT_EQ(pixel(20, 20), sf::Color::Blue); // only the bottom one there
}

// The same overlap with equal layers, so only registry order is left to decide. The two names come
// in the same order by creation and by alphabet, so the test holds for either kind of ordering.
TEST_F(SceneFixture, WithinALayerLaterRegistryEntriesAreOnTop) {
    const std::string red = addTexture("red", sf::Color::Red);
    const std::string blue = addTexture("blue", sf::Color::Blue);
    sprite("first", red, 0, {0, 0});
    sprite("second", blue, 0, {8, 8});
    EXPECT_EQ(pixel(10, 10), sf::Color::Blue);
}

// One item is moved through the cases by reference, and each pixel call draws it in its new state.
// The layer is a signed 8-bit value, so -128 and 127 are the ends of its range.
TEST_F(SceneFixture, LayerExtremesAndVisibility) {
    const std::string red = addTexture("red", sf::Color::Red);
    Object& low = sprite("low", red, -128, {0, 0});
    EXPECT_EQ(pixel(4, 4), sf::Color::Red); // layer -128 is drawn
    low.layer = 127;
    EXPECT_EQ(pixel(4, 4), sf::Color::Black); // layer 127 never is
    low.layer = 0;
    low.visible = false;
    EXPECT_EQ(pixel(4, 4), sf::Color::Black);
}

// The lower colour is 100 in each channel and both textures are opaque, so adding gives 100 + 50,
// 100 + 60 and 100 + 70.
TEST_F(SceneFixture, BlendModesComeFromTheItem) {
    const std::string grey = addTexture("grey", sf::Color(100, 100, 100));
    const std::string half = addTexture("half", sf::Color(50, 60, 70));
    sprite("base", grey, 0, {0, 0});
    Object& over = sprite("over", half, 1, {0, 0});
    over.blendMode = blendModeAt(BlendAdd);
    EXPECT_EQ(pixel(4, 4), sf::Color(150, 160, 170));
    over.blendMode = blendModeAt(BlendMultiply);
    const sf::Color multiplied = pixel(4, 4);
    // Multiplying gives 100 * 50 / 255, about 19.6, which integer division cuts to 19. The
    // tolerance of 1 accepts a target that rounds to 20 instead.
    EXPECT_NEAR(multiplied.r, 100 * 50 / 255, 1);
    EXPECT_NEAR(multiplied.b, 100 * 70 / 255, 1);
}

TEST_F(SceneFixture, SameTextureFileTwiceIsRefused) {
    addTexture("red", sf::Color::Red);
    EXPECT_FALSE(scene.createFromFile("", "Projects/lvl/red.png", KindTexture));
    // The count shows that the refused call did not leave a second entry under some other key.
    EXPECT_EQ(scene.assets.size(), 1u);
}

// The cut comes after the first separator of either kind, and later separators stay as written.
// The same file spelled with slashes and with backslashes therefore has two different keys. A path
// without a folder gives an empty key.
TEST_F(SceneFixture, AssetKeyDropsTheFirstFolder) {
    EXPECT_EQ(Scene::assetKey("Projects/forest/grass.png"), "forest/grass.png");
    EXPECT_EQ(Scene::assetKey("Projects\\forest\\grass.png"), "forest\\grass.png");
    EXPECT_EQ(Scene::assetKey("grass.png"), "");
}

TEST_F(SceneFixture, PathsThatCannotBeStoredAreRefused) {
    // The file is a real image, so the refusal comes from the space in its path and not from a
    // failed load.
    sf::Image image;
    image.create(4, 4, sf::Color::Red);
    image.saveToFile("Projects/lvl/with space.png");
    EXPECT_FALSE(scene.createFromFile("", "Projects/lvl/with space.png", KindTexture));
    EXPECT_FALSE(scene.createFromFile("s", "Projects/lvl/with space.png", KindSprite));
    // A refusal must leave nothing half made: neither the asset nor the item that would have used
    // it.
    EXPECT_TRUE(scene.assets.empty());
    EXPECT_FALSE(scene.items.contains("s"));
}

TEST_F(SceneFixture, SpriteFromANonImageStillCreatesTheItemWithAnEmptyAsset) {
    orntest::writeFile("Projects/lvl/notes.png", "not an image");
    EXPECT_TRUE(scene.createFromFile("odd", "Projects/lvl/notes.png", KindSprite));
    ASSERT_TRUE(scene.assets.contains("lvl/notes.png"));
    // KindNone marks the entry whose file gave no texture. The item still points at that entry's
    // texture object, so its pointer is not null although there is no picture behind it.
    EXPECT_EQ(scene.assets["lvl/notes.png"].kind, KindNone);
    EXPECT_EQ(scene.items["odd"].texture, &scene.assets["lvl/notes.png"].texture);
}

// A name in use by an item of another kind is refused by both creation
// paths: the item keeps its kind, drawable, texture, layer and colour (an
// item whose kind and drawable disagree cannot be saved and read back).
TEST_F(SceneFixture, CreatingUnderANameOfAnotherKindLeavesThatItemAlone) {
    // The rounds that create from a file use this real image, so a refusal there is due to the
    // name and not to the file.
    const std::string red = addTexture("red", sf::Color::Red);
    const EntryKind kinds[] = {KindTileMap, KindSprite, KindParticleSystem};
    for (EntryKind existing : kinds) {
        for (EntryKind requested : kinds) {
            if (existing == requested)
                continue;
            // Three existing kinds, two other kinds each and two creation paths make twelve
            // rounds. The name is built from all three choices, so each round starts with an
            // unused one.
            for (bool fromFile : {false, true}) {
                const std::string name =
                    "n" + std::to_string(existing) + std::to_string(requested) + (fromFile ? "f" : "");
                const std::string what = name;
                ASSERT_TRUE(scene.createItem(name, existing)) << what;
                Object& item = scene.items[name];
                // Recognisable values, so that an item that was reset or replaced would show in
                // the checks below.
                item.layer = 5;
                item.color = sf::Color(1, 2, 3, 4);
                // The address of whichever drawable the item owns, as an untyped pointer because
                // the three types differ. Comparing it afterwards catches a drawable that was
                // rebuilt with the same kind.
                const void* drawable = item.tileMap  ? static_cast<const void*>(item.tileMap.get())
                                       : item.sprite ? static_cast<const void*>(item.sprite.get())
                                                     : static_cast<const void*>(item.particleSystem.get());
                EXPECT_TRUE(scene.nameTakenByOtherKind(name, requested)) << what;
                EXPECT_FALSE(scene.nameTakenByOtherKind(name, existing)) << what;
                if (fromFile)
                    EXPECT_FALSE(scene.createFromFile(name, "Projects/lvl/red.png", requested)) << what;
                else
                    EXPECT_FALSE(scene.createItem(name, requested)) << what;
                EXPECT_EQ(item.kind, existing) << what;
                EXPECT_EQ(item.drawableKind(), existing) << what;
                const void* after = item.tileMap  ? static_cast<const void*>(item.tileMap.get())
                                    : item.sprite ? static_cast<const void*>(item.sprite.get())
                                                  : static_cast<const void*>(item.particleSystem.get());
                EXPECT_EQ(after, drawable) << what;
                // The item was created without a texture, so a value here would mean that the
                // file's texture was assigned before the name was refused.
                EXPECT_EQ(item.texture, nullptr) << what;
                EXPECT_EQ(item.layer, 5) << what;
                EXPECT_EQ(item.color, sf::Color(1, 2, 3, 4)) << what;
            }
        }
    }
    EXPECT_FALSE(scene.nameTakenByOtherKind("unused", KindSprite));
}

TEST_F(SceneFixture, DuplicateCopiesTheItemAndKeepsTheSelection) {
    const std::string red = addTexture("red", sf::Color::Red);
    Object& tree = sprite("tree", red, 7, {12, 3});
    tree.sprite->setRotation(30.f);
    tree.color = sf::Color(1, 2, 3, 4);
    tree.selected = true;
    scene.select("tree", KindSprite);
    std::string copyName;
    // The reference to the original is used again after the copy is added, so the registry must
    // not move its items when it grows.
    ASSERT_TRUE(scene.duplicateItem("tree", &copyName));
    EXPECT_EQ(copyName, "tree2");
    const Object& copy = scene.items["tree2"];
    EXPECT_EQ(copy.layer, 7);
    EXPECT_EQ(copy.texture, tree.texture);
    EXPECT_EQ(copy.color, tree.color);
    EXPECT_EQ(copy.sprite->getPosition(), sf::Vector2f(12, 3));
    EXPECT_FLOAT_EQ(copy.sprite->getRotation(), 30.f);
    // Only the original stays selected; a copied flag would leave two items marked while the scene
    // names one.
    EXPECT_FALSE(copy.selected);
    EXPECT_EQ(scene.selectedName, "tree");

    // Tile maps and particle systems get their own drawables.
    scene.createItem("map", KindTileMap);
    scene.items["map"].tileMap->resize({3, 2});
    // Tiles are indexed by column, then row, so this is the last tile of the 3 x 2 map.
    scene.items["map"].tileMap->tiles[2][1] = 9;
    ASSERT_TRUE(scene.duplicateItem("map", &copyName));
    EXPECT_EQ(scene.items[copyName].tileMap->tiles[2][1], 9);
    // A shared map would make an edit of the copy change the original as well.
    EXPECT_NE(scene.items[copyName].tileMap.get(), scene.items["map"].tileMap.get());
    scene.createItem("fire", KindParticleSystem);
    scene.items["fire"].particleSystem->lifeTime = 3.f;
    ASSERT_TRUE(scene.duplicateItem("fire", &copyName));
    EXPECT_FLOAT_EQ(scene.items[copyName].particleSystem->lifeTime, 3.f);
}

// An asset's texture is pointed at from several places: the item, its drawable and the properties
// panel. Erasing the asset has to clear each of them, for all three kinds of item.
TEST_F(SceneFixture, ErasingAnAssetLeavesNoItemOrPanelPointingAtIt) {
    const std::string red = addTexture("red", sf::Color::Red);
    Object& tree = sprite("tree", red, 0, {0, 0});
    // As in the sprite helper, the texture goes in before createItem so that the drawable can
    // receive it.
    scene.items["map"].texture = &scene.assets[red].texture;
    scene.createItem("map", KindTileMap);
    scene.items["fire"].texture = &scene.assets[red].texture;
    scene.createItem("fire", KindParticleSystem);
    tree.selected = true;
    scene.select("tree", KindSprite);
    // Checks that the panel really holds the texture first; otherwise the null checks after
    // erasing would prove nothing.
    ASSERT_EQ(scene.properties.texture, &scene.assets[red].texture);

    ASSERT_TRUE(scene.eraseAsset(red));
    EXPECT_EQ(tree.texture, nullptr);
    EXPECT_EQ(tree.sprite->getTexture(), nullptr);
    EXPECT_EQ(scene.items["map"].texture, nullptr);
    EXPECT_EQ(scene.items["map"].tileMap->texture, nullptr);
    EXPECT_EQ(scene.items["fire"].particleSystem->texture, nullptr);
    EXPECT_EQ(scene.properties.texture, nullptr);
    EXPECT_EQ(scene.properties.chosenTexture, nullptr);
    EXPECT_EQ(scene.properties.textureName, "None");
    pixel(1, 1); // drawing afterwards touches nothing freed
}

TEST_F(SceneFixture, ErasingAnItemLeavesThePanelWithoutIt) {
    scene.createItem("map", KindTileMap);
    Object& map = scene.items["map"];
    map.selected = true;
    scene.select("map", KindTileMap);
    ASSERT_EQ(scene.properties.tileMap, map.tileMap.get());
    // This removes the item that the local reference names, so the reference must not be used from
    // here on; the checks go through the scene instead.
    scene.deleteSelection();
    EXPECT_EQ(scene.selectedKind, KindNone);
    EXPECT_FALSE(scene.items.contains("map"));
    EXPECT_EQ(scene.properties.tileMap, nullptr);
    EXPECT_EQ(scene.properties.fragmentValuesRef, nullptr);
}

// The squares start at 0, 4 and 6, so (8, 8) lies in all three and (1, 1) only in "a". Within a
// layer picking runs opposite to drawing: "c" is drawn over "b", yet "b" is picked.
TEST_F(SceneFixture, PickTakesTheHighestLayerThenTheEarlierEntry) {
    const std::string red = addTexture("red", sf::Color::Red);
    sprite("a", red, 3, {0, 0});
    sprite("b", red, 5, {4, 4});
    sprite("c", red, 5, {6, 6});
    pixel(0, 0); // outlines take their size when drawn
    std::string hit;
    ASSERT_NE(scene.pickItem({8, 8}, &hit), nullptr);
    EXPECT_EQ(hit, "b"); // layer 5 over 3; within 5 the earlier entry
    ASSERT_NE(scene.pickItem({1, 1}, &hit), nullptr);
    EXPECT_EQ(hit, "a");
    // Hiding an item takes it out of picking at once, without another frame in between.
    scene.items["b"].visible = false;
    scene.pickItem({8, 8}, &hit);
    EXPECT_EQ(hit, "c");
    scene.items["a"].layer = -128;
    EXPECT_EQ(scene.pickItem({1, 1}, &hit), nullptr); // drawn, never picked
    EXPECT_EQ(scene.pickItem({40, 40}, &hit), nullptr);
}

// The pick shape is kept between frames and must follow every change of an
// item's size or scale made in between, for batched and unbatched items alike.
TEST_F(SceneFixture, OutlineFollowsSizeAndScaleChangesBetweenFrames) {
    const std::string red = addTexture("red", sf::Color::Red);
    sprite("plain", red, 0, {0, 0});
    sprite("chosen", red, 0, {0, 0});
    scene.items["chosen"].selected = true;
    scene.select("chosen", KindSprite);
    scene.createItem("map", KindTileMap);
    TileMap& map = *scene.items["map"].tileMap;

    // The cases build on each other, since an item keeps its earlier changes: the second "plain"
    // case still expects the 10 x 4 size set by the first. Sizes are before scaling, and the
    // thickness is 6 times the mean of 1 / scale.x and 1 / scale.y, so a scale of 2 by 4 gives
    // 2.25.
    const struct {
        const char* item;
        void (*change)(Object&);
        sf::Vector2f size;
        float thickness;
    } cases[] = {
        {"plain",
         [](Object& o) {
             o.sprite->setTextureRect({0, 0, 10, 4});
         },
         {10, 4},
         6.f},
        {"plain", [](Object& o) { o.sprite->setScale(2.f, 4.f); }, {10, 4}, (0.5f + 0.25f) * 0.5f * 6.f},
        {"chosen",
         [](Object& o) {
             o.sprite->setTextureRect({2, 2, 5, 7});
         },
         {5, 7},
         6.f},
        {"chosen", [](Object& o) { o.sprite->setScale(0.5f, 1.f); }, {5, 7}, (2.f + 1.f) * 0.5f * 6.f},
        {"map",
         [](Object& o) {
             // Three columns of 8 and two rows of 5 give the expected 24 x 10.
             o.tileMap->resize({3, 2});
             o.tileMap->tileWidth = 8;
             o.tileMap->tileHeight = 5;
         },
         {24, 10},
         6.f},
        {"map", [](Object& o) { o.tileMap->setScale(3.f, 3.f); }, {24, 10}, 2.f},
    };
    map.needsRebuild = true;
    // Draws one frame before any change, so the cases test updating an existing outline and not
    // its first setup.
    pixel(0, 0);
    for (const auto& c : cases) {
        Object& item = scene.items[c.item];
        c.change(item);
        // The outline is refreshed by drawing, so the frame has to come between the change and the
        // checks.
        pixel(0, 0);
        EXPECT_EQ(item.outline.getSize(), c.size) << c.item;
        EXPECT_FLOAT_EQ(item.outline.getOutlineThickness(), c.thickness) << c.item;
    }
}

TEST_F(SceneFixture, AShaderAssetShowsItsSourceWithoutAnyItemUsingIt) {
    const std::string path = "Projects/lvl/tint.glsl";
    const std::string first = "uniform float amount;\nvoid main() { gl_FragColor = vec4(amount); }\n";
    orntest::writeFile(path, first);
    ASSERT_TRUE(scene.createFromFile("", path, KindFragmentShader));
    // The reference is kept across the selection below, which must update this same entry and not
    // replace it.
    Asset& asset = scene.assets["lvl/tint.glsl"];
    EXPECT_EQ(asset.source, first);

    // Selecting it reads the file as it is now.
    const std::string second = "void main() { gl_FragColor = vec4(1.0); }\n";
    // Changing the file alone is not expected to reach the asset; selecting it is what reads the
    // file again.
    orntest::writeFile(path, second);
    scene.selectAsset("lvl/tint.glsl");
    EXPECT_EQ(scene.selectedKind, KindFragmentShader);
    EXPECT_EQ(asset.source, second);
}

} // namespace
