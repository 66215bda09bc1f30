// Pictures of a whole level: what Scene::draw puts into a render texture must
// be exactly, pixel for pixel, what drawing every item on its own in the plain
// way puts there (each tile map as one array of six vertices per tile, each
// sprite as an sf::Sprite, the highlight as an sf::RectangleShape), in layer
// order and registry order with each item's blend mode and shader.
//
// The level mixes what the scene's drawing shortcuts must not change: tile
// maps larger than the view (rotated, mirrored, with a colour, with a vertex
// shader that moves every tile far from where the map's transform puts it),
// runs of sprites sharing a texture and blend mode broken by other textures,
// blend modes, shaders, a selected sprite, a sprite without texture, hidden
// items, particle systems in both layouts. It is drawn at several zooms and
// camera positions into a multisampled target like the Main view's.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "shaders/ItemShader.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"
#include "tilemap/TileTestUtil.h"

namespace {

// ---- the plain way of drawing each item ----

float plainThickness(sf::Vector2f scale) {
    const float thickness = (1.f / scale.x + 1.f / scale.y) * 0.5f * 6.f;
    return std::isfinite(thickness) ? thickness : 0.f;
}

void drawItemPlain(const Object& item, sf::RenderTarget& target, sf::RenderStates states) {
    states.blendMode = item.blendMode;
    sf::Vector2f size, scale(1.f, 1.f);
    if (item.sprite) {
        const sf::IntRect rect = item.sprite->getTextureRect();
        size = sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height));
        scale = item.sprite->getScale();
        target.draw(*item.sprite, states);
    } else if (item.tileMap) {
        const TileMap& map = *item.tileMap;
        size = sf::Vector2f(static_cast<float>(map.width) * static_cast<float>(map.tileWidth),
                            static_cast<float>(map.height) * static_cast<float>(map.tileHeight));
        scale = map.getScale();
        tiletest::drawPlain(map, target, states);
    } else if (item.particleSystem) {
        size = sf::Vector2f(0.f, 0.f);
        target.draw(*item.particleSystem, states);
    }
    if (item.selected && !(item.tileMap && item.tileMap->editView)) {
        sf::RectangleShape outline(size);
        outline.setFillColor(sf::Color(0, 0, 0, 0));
        outline.setOutlineColor(sf::Color(255, 255, 0, 255));
        outline.setOutlineThickness(item.particleSystem ? 0.f : plainThickness(scale));
        sf::RenderStates outlineStates;
        outlineStates.transform = states.transform * item.drawableTransform();
        outlineStates.blendMode = sf::BlendAlpha;
        target.draw(outline, outlineStates);
    }
}

// Shaders in this level take no "time" uniform, so the items' programs need no update here.
void drawScenePlain(const Scene& scene, sf::RenderTarget& target) {
    if (scene.selectedKind == KindTileMap && scene.properties.editMode) {
        const Object* item = scene.items.find(scene.selectedName);
        if (item && item->tileMap)
            drawItemPlain(*item, target, sf::RenderStates::Default);
        return;
    }
    for (int layer = -128; layer < 127; ++layer)
        for (const auto& [name, item] : scene.items) {
            if (!item.visible || item.layer != layer)
                continue;
            sf::RenderStates states;
            states.shader = item.hasShader() ? &item.shader : nullptr;
            drawItemPlain(item, target, states);
        }
}

// ---- the level ----

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// An image whose every texel differs from its neighbours, so that a texture
// coordinate off by a fraction shows.
sf::Image patternImage(unsigned width, unsigned height, unsigned seed, bool translucentRows) {
    sf::Image image;
    image.create(width, height);
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < height; ++y) {
            const auto r = static_cast<sf::Uint8>((x * 37 + seed * 11) % 256);
            const auto g = static_cast<sf::Uint8>((y * 53 + x * 3 + seed) % 256);
            const auto b = static_cast<sf::Uint8>((x * y * 7 + seed * 29) % 256);
            const auto a = static_cast<sf::Uint8>(translucentRows && y % 3 == 0 ? 140 : 255);
            image.setPixel(x, y, sf::Color(r, g, b, a));
        }
    return image;
}

class ScenePicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sf::Shader::isAvailable());
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/pic");
        patternImage(4 * 9 + 3 * 2, 9, 1, true).saveToFile("Projects/pic/strip.png");
        patternImage(16, 16, 2, true).saveToFile("Projects/pic/a.png");
        patternImage(12, 20, 3, false).saveToFile("Projects/pic/b.png");
        writeText("Projects/pic/swap.frag", "uniform sampler2D texture;\n"
                                            "void main() {\n"
                                            "    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;\n"
                                            "    gl_FragColor = vec4(c.g, c.b, c.r, c.a);\n"
                                            "}\n");
        // Moves every vertex 700 units right of where the transform puts it.
        writeText("Projects/pic/shift.vert", "void main() {\n"
                                             "    vec4 v = gl_Vertex;\n"
                                             "    v.x += 700.0;\n"
                                             "    gl_Position = gl_ModelViewProjectionMatrix * v;\n"
                                             "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n"
                                             "    gl_FrontColor = gl_Color;\n"
                                             "}\n");
        ASSERT_TRUE(scene.createFromFile("", "Projects/pic/swap.frag", KindFragmentShader));
        ASSERT_TRUE(scene.createFromFile("", "Projects/pic/shift.vert", KindVertexShader));
        scene.animateShaders = false;
        buildLevel();
    }

    TileMap& tileMap(const std::string& name, sf::Vector2u size, sf::Vector2u tile, int layer) {
        EXPECT_TRUE(scene.createFromFile(name, "Projects/pic/strip.png", KindTileMap));
        Object& item = scene.items[name];
        item.layer = static_cast<std::int8_t>(layer);
        TileMap& map = *item.tileMap;
        map.resize(size);
        map.tileWidth = tile.x;
        map.tileHeight = tile.y;
        map.textureTileWidth = 9;
        map.textureTileHeight = 9;
        map.textureGap = 2;
        for (unsigned x = 0; x < size.x; ++x)
            for (unsigned y = 0; y < size.y; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3 + x / 5) % 5); // 4 lies past the strip
        map.needsRebuild = true;
        return map;
    }

    Object& sprite(const std::string& name, const std::string& file, int layer) {
        EXPECT_TRUE(scene.createFromFile(name, "Projects/pic/" + file, KindSprite));
        Object& item = scene.items[name];
        item.layer = static_cast<std::int8_t>(layer);
        return item;
    }

    void useShader(Object& item, const char* fragmentKey, const char* vertexKey) {
        item.fragmentShader = fragmentKey ? scene.assets.find(fragmentKey) : nullptr;
        item.vertexShader = vertexKey ? scene.assets.find(vertexKey) : nullptr;
        ASSERT_TRUE(loadItemShader(scene.shaderErrorText, item)) << scene.shaderErrorText;
    }

    void buildLevel() {
        // Tile maps: a large rotated ground, a mirrored additive overlay with a
        // colour and a fragment shader, one moved by its vertex shader.
        TileMap& ground = tileMap("ground", {150, 100}, {8, 8}, -5);
        ground.setPosition(-300.f, -200.f);
        ground.setRotation(15.f);
        TileMap& overlay = tileMap("overlay", {40, 30}, {12, 10}, 2);
        overlay.setPosition(50.f, 400.f);
        overlay.setScale(1.5f, -1.f);
        overlay.color = sf::Color(255, 220, 200, 150);
        Object& overlayItem = scene.items["overlay"];
        overlayItem.blendMode = sf::BlendAdd;
        useShader(overlayItem, "pic/swap.frag", nullptr);
        TileMap& shifted = tileMap("shifted", {70, 12}, {10, 10}, 1);
        shifted.setPosition(-1400.f, 40.f);
        useShader(scene.items["shifted"], nullptr, "pic/shift.vert");

        // Sprites: runs on one texture in several layers, broken by another
        // texture, other blend modes and a shader.
        const sf::BlendMode modes[] = {sf::BlendAlpha,    sf::BlendAlpha, sf::BlendAdd,  sf::BlendAlpha,
                                       sf::BlendMultiply, sf::BlendAlpha, sf::BlendNone, sf::BlendAlpha};
        for (int i = 0; i < 90; ++i) {
            const std::string name = "s" + std::to_string(i);
            Object& item = sprite(name, i % 9 == 4 ? "b.png" : "a.png", i % 3 - 1);
            sf::Sprite& s = *item.sprite;
            s.setPosition(static_cast<float>((i * 37) % 420 - 210), static_cast<float>((i * 53) % 260 - 130));
            s.setRotation(static_cast<float>(i * 23 % 360));
            s.setScale(0.5f + static_cast<float>(i % 5) * 0.6f, i % 7 == 3 ? -1.25f : 1.f + static_cast<float>(i % 3));
            s.setOrigin(static_cast<float>(i % 4) * 2.f, 3.f);
            if (i % 6 == 1)
                s.setTextureRect(sf::IntRect(3, 2, 9, 11));
            if (i % 17 == 5)
                s.setTextureRect(sf::IntRect(14, 0, -12, 16)); // mirrored rectangle
            s.setColor(sf::Color(255, static_cast<sf::Uint8>(120 + i), static_cast<sf::Uint8>(255 - i), 230));
            item.blendMode = modes[i % 8];
            if (i % 19 == 7)
                useShader(item, "pic/swap.frag", nullptr);
        }
        Object& chosen = scene.items["s31"];
        chosen.selected = true;
        scene.select("s31", KindSprite);
        scene.items["s12"].visible = false;
        scene.items["s40"].layer = 127; // never drawn
        // A sprite without a texture draws nothing, in the middle of a run.
        EXPECT_TRUE(scene.createItem("blank", KindSprite));
        scene.items["blank"].sprite->setTextureRect(sf::IntRect(0, 0, 30, 30));

        // Particle systems in both layouts, moved through a few updates.
        ASSERT_TRUE(scene.createFromFile("sparks", "Projects/pic/a.png", KindParticleSystem));
        ParticleSystem& sparks = *scene.items["sparks"].particleSystem;
        sparks.setParticleType(ParticleSystem::QuadsAsTriangles);
        sparks.setTexture(scene.items["sparks"].texture);
        sparks.spawnCount = 7;
        sparks.lifeTime = 0.5f;
        sparks.startSize = 6.f;
        sparks.endSize = 1.f;
        sparks.startColor = sf::Color(255, 80, 20);
        sparks.endColor = sf::Color(30, 90, 255);
        sparks.fading = 0.3f;
        sparks.setPosition(40.f, -20.f);
        scene.items["sparks"].layer = 0;
        scene.items["sparks"].blendMode = sf::BlendAdd;
        EXPECT_TRUE(scene.createItem("smoke", KindParticleSystem));
        ParticleSystem& smoke = *scene.items["smoke"].particleSystem;
        smoke.setDrawNewestOnTop(false);
        smoke.setMaxParticles(40);
        smoke.spawnCount = 3;
        smoke.startSize = 3.f;
        smoke.endSize = 9.f;
        smoke.setParticleType(ParticleSystem::Quads);
        scene.items["smoke"].layer = 1;
        for (int i = 0; i < 40; ++i) {
            sparks.update(sf::milliseconds(30));
            smoke.update(sf::milliseconds(30));
        }
    }

    struct Camera {
        float zoom;
        sf::Vector2f centre;
    };

    sf::Image render(const Camera& camera, bool plain, unsigned antialiasing) {
        sf::ContextSettings settings;
        settings.antialiasingLevel = antialiasing;
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(Width, Height, settings));
        sf::View view(camera.centre, sf::Vector2f(Width * camera.zoom, Height * camera.zoom));
        target.clear(sf::Color(16, 16, 16, 255));
        target.setView(view);
        if (plain)
            drawScenePlain(scene, target);
        else
            target.draw(scene);
        target.display();
        return target.getTexture().copyToImage();
    }

    // Compares the scene's picture with the plain one; on a difference both
    // are kept in the build folder for a look.
    void expectSamePicture(const Camera& camera, unsigned antialiasing, const std::string& label) {
        const sf::Image drawn = render(camera, false, antialiasing);
        const sf::Image plain = render(camera, true, antialiasing);
        std::size_t differing = 0;
        sf::Vector2u first;
        for (unsigned y = 0; y < Height; ++y)
            for (unsigned x = 0; x < Width; ++x)
                if (drawn.getPixel(x, y) != plain.getPixel(x, y) && differing++ == 0)
                    first = {x, y};
        EXPECT_EQ(differing, 0u) << label << ": first at " << first.x << ", " << first.y;
        if (differing != 0) {
            drawn.saveToFile(std::string(ORN_BINARY_DIR) + "/picture-" + label + "-drawn.png");
            plain.saveToFile(std::string(ORN_BINARY_DIR) + "/picture-" + label + "-plain.png");
        }
        // The picture must show the level, not an empty target.
        std::size_t background = 0;
        for (unsigned y = 0; y < Height; y += 4)
            for (unsigned x = 0; x < Width; x += 4)
                background += plain.getPixel(x, y) == sf::Color(16, 16, 16, 255);
        EXPECT_LT(background, (Width / 4) * (Height / 4)) << label << " shows nothing";
    }

    static constexpr unsigned Width = 480, Height = 270;
    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};
};

const struct {
    const char* label;
    float zoom;
    sf::Vector2f centre;
} Cameras[] = {
    {"zoom1", 1.f, {0.f, 0.f}},
    {"close", 0.3f, {-20.f, 15.f}},
    {"far", 4.f, {100.f, 150.f}},
    {"whole", 10.f, {0.f, 0.f}},
    {"groundEdge", 1.3f, {650.f, 250.f}},
    {"shiftedOnly", 0.8f, {-300.f, 100.f}}, // the vertex shader brings that map here
};

TEST_F(ScenePicture, SceneDrawsWhatEachItemDrawsOnItsOwn) {
    for (const auto& camera : Cameras)
        for (unsigned antialiasing : {4u, 0u})
            expectSamePicture({camera.zoom, camera.centre}, antialiasing,
                              std::string(camera.label) + "-aa" + std::to_string(antialiasing));
}

// A second frame after changes must show the changes: tiles painted and
// filled, a colour, moved and re-textured sprites, a map resized.
TEST_F(ScenePicture, ChangesBetweenFramesShowInTheNextPicture) {
    const Camera camera{2.f, {0.f, 0.f}};
    expectSamePicture(camera, 4, "before-changes");

    TileMap& ground = *scene.items["ground"].tileMap;
    for (std::uint32_t x = 10; x < 140; x += 3)
        ground.setTile(x, (x * 7) % 100, 3);
    ground.tiles[149][99] = 2;
    ground.tiles[0][0] = 1;
    ground.needsRebuild = true;
    scene.items["overlay"].tileMap->color = sf::Color(90, 255, 90, 255);
    scene.items["overlay"].tileMap->needsRebuild = true;
    scene.items["s3"].sprite->move(17.f, -9.f);
    scene.items["s5"].sprite->setTexture(scene.assets["pic/b.png"].texture, true);
    scene.items["s7"].sprite->setScale(3.f, 0.5f);
    TileMap& shifted = *scene.items["shifted"].tileMap;
    shifted.resize({90, 20});
    shifted.needsRebuild = true;
    expectSamePicture(camera, 4, "after-changes");
}

// In tile edit mode only the selected map is drawn, where it is and without its shader.
TEST_F(ScenePicture, EditModeShowsTheSelectedMapAlone) {
    scene.items["s31"].selected = false;
    Object& overlay = scene.items["overlay"];
    overlay.selected = true;
    scene.select("overlay", KindTileMap);
    scene.properties.editMode = true;
    overlay.tileMap->editView = true;
    const sf::Transform& placed = overlay.tileMap->getTransform();
    for (const Camera& camera : {Camera{1.f, {240.f, 150.f}}, Camera{0.5f, placed.transformPoint(30.f, 20.f)}})
        expectSamePicture(camera, 4, "edit-mode-zoom" + std::to_string(camera.zoom));
}

} // namespace
