// Writes the example level that ships with the editor ("Open example level"
// in the Setup dialog copies it into the user's Projects):
//   <root>/Projects/example.orn    the project file, written by the editor's own level model
//   <root>/Projects/example/       its files, all drawn here:
//     tiles.png        a grid tileset (4 x 2 tiles of 16 x 16)
//     tiles_strip.png  the same tiles packed into the strip a tile map reads
//     tree.png         a tree for the sprites
//     glow.glsl        a fragment shader with uniforms (strength, tint, time)
//     sparks.part      the particle effect, exported as a file of its own
//     LICENSE.txt      CC0: the files may be copied and used freely
// The level: a painted tile map, three tree sprites (one with the glow shader
// and its uniform values), a particle system.
//
// Usage: orn_examplegen <root>   (needs a display for the level model's textures)
// The committed copy in examples/level is checked against a fresh run by a test.
#include <SFML/Graphics/Image.hpp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "DemoLevel.h"
#include "particles/ParticleParameters.h"
#include "particles/ParticleRecord.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"
#include "tilemap/TilesetPacking.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Licence = "The files of this example level (the images, the shader, the particle file and\n"
                                "the project file) were made by ORN's own tool tools/examplegen.cpp.\n"
                                "They are dedicated to the public domain under CC0 1.0\n"
                                "(https://creativecommons.org/publicdomain/zero/1.0/): copy, change and use\n"
                                "them in any way, in any project, without asking.\n";

bool check(const EditResult& result, const char* what) {
    if (!result)
        std::cerr << "orn_examplegen: " << what << " failed: " << result.refusal << "\n";
    return static_cast<bool>(result);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orn_examplegen <root folder>\n";
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    const fs::path folder = root / "Projects/example";
    fs::create_directories(folder);
    // A grid tileset of 4 x 2 tiles: grass, dirt, water, stone; flowers, sand, path, dark grass.
    demolevel::tiles(8, 4).saveToFile((folder / "tiles.png").string());
    sf::Image grid, strip;
    grid.loadFromFile((folder / "tiles.png").string());
    orn::GridLayout layout;
    layout.tileWidth = layout.tileHeight = 16;
    if (!orn::packWholeGrid(grid, layout, strip) || !strip.saveToFile((folder / "tiles_strip.png").string()))
        return 1;
    demolevel::tree().saveToFile((folder / "tree.png").string());
    std::ofstream(folder / "glow.glsl") << demolevel::GlowShader;
    std::ofstream(folder / "LICENSE.txt") << Licence;

    // The level is built in the root, as the editor builds it: paths from there.
    fs::current_path(root);
    TransformType gizmo;
    bool autoUpdate = false, quiet = false, multiple = true;
    Scene scene(&gizmo, &autoUpdate, &quiet, &multiple);
    LevelEdits& edits = scene.edits;
    bool ok = true;

    // The ground: 14 x 7 tiles of 24 level units, painted row by row.
    TileMapShape shape;
    shape.textureTile = {16, 16};
    shape.mapSize = {14, 7};
    ok &= check(edits.createFromFile("ground", "Projects/example/tiles_strip.png", KindTileMap, shape, {-170.f, -60.f}),
                "the tile map");
    if (Object* ground = scene.findItem("ground"); ground && ground->tileMap) {
        TileMap& map = *ground->tileMap;
        map.tileWidth = map.tileHeight = 24;
        for (unsigned x = 0; x < 14; ++x)
            for (unsigned y = 0; y < 7; ++y) {
                std::uint16_t tile = y < 2 ? ((x * 7 + y * 3) % 5 == 0 ? 4 : 0) : y == 2 ? 6 : 2;
                if (y >= 3 && (x + y) % 5 == 0)
                    tile = 3;
                if (y == 2 && x % 6 == 5)
                    tile = 5;
                map.tiles[x][y] = tile;
            }
        map.needsRebuild = true;
    }

    // Three trees; the middle one glows.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "tree" + std::to_string(i + 1);
        ok &= check(edits.createFromFile(name, "Projects/example/tree.png", KindSprite, TileMapShape(),
                                         {-150.f + 90.f * i, -110.f + 8.f * i}),
                    "a tree");
        if (Object* tree = scene.findItem(name))
            tree->layer = 2;
    }
    ok &= check(edits.addAsset("Projects/example/glow.glsl", KindFragmentShader), "the shader");
    ok &= check(edits.setShader("tree2", ShaderStage::Fragment, "example/glow.glsl"), "the glow on tree2");
    if (Object* tree = scene.findItem("tree2"); tree && tree->fragmentShader)
        ok &= check(edits.setUniformValues("tree2", ShaderStage::Fragment,
                                           demolevel::glowValues(*tree->fragmentShader, tree->fragmentValues)),
                    "the glow's values");

    // Sparks rising from the right-hand tree, also kept as a file of their own.
    ok &= check(edits.addItem("sparks", KindParticleSystem, "", TileMapShape()), "the particle system");
    if (Object* sparks = scene.findItem("sparks"); sparks && sparks->particleSystem) {
        ParticleParameters parameters = ParticleParameters::of(*sparks->particleSystem);
        parameters.startColor = sf::Color(255, 220, 120);
        parameters.endColor = sf::Color(255, 80, 40);
        parameters.startSize = 4.f;
        parameters.endSize = 1.f;
        parameters.startSpeed = 60.f;
        parameters.endSpeed = 20.f;
        parameters.lifeTime = 1.5f;
        parameters.spawnCount = 3;
        parameters.maxParticles = 300;
        parameters.fireAngle = 60.f;
        parameters.fireRotation = -90.f;
        ok &= check(edits.setParticleParameters("sparks", parameters), "the sparks");
        ok &= check(edits.moveItem("sparks", {120.f, -40.f}), "placing the sparks");
        sparks->layer = 5;
        std::ofstream part(folder / "sparks.part");
        writeRecord(part, *sparks->particleSystem);
    }

    std::string reason;
    if (!ok || !scene.save("Projects/example", &reason)) {
        std::cerr << "orn_examplegen: the level was not written " << reason << "\n";
        return 1;
    }
    std::cout << "Wrote " << (root / "Projects/example.orn").string() << "\n";
    return 0;
}
