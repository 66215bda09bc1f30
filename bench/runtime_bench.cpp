// The runtime on the benchmark level (a 500 x 500 tile map, 2,000 sprites on
// 20 layers, 20 particle systems): loading it as a game does, and one frame
// of drawing it at 1920 x 1080 (with and without the particle update). Run
// on a display (GL):
//   xvfb-run -a build/bench/runtime_bench
// `runtime_bench --write-level DIR` only writes the level (DIR/Projects/big.orn),
// e.g. to time `orn render` on it as a whole process.
#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <iostream>
#include <string>

#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

// Writes the level into `root` (the editor's way of making it) and returns
// its project file.
std::string writeBigLevel(const std::filesystem::path& root) {
    orntest::ScopedCwd cwd(root);
    bool flags[3] = {false, false, false};
    TransformType gizmo;
    Scene scene(&gizmo, &flags[0], &flags[1], &flags[2]);
    std::filesystem::create_directories("Projects/big");
    sf::Image image;
    image.create(64, 16, sf::Color(90, 160, 70));
    image.saveToFile("Projects/big/tiles.png");
    scene.createFromFile("", "Projects/big/tiles.png", KindTexture);
    scene.createFromFile("ground", "Projects/big/tiles.png", KindTileMap);
    TileMap& map = *scene.items["ground"].tileMap;
    map.resize({500, 500});
    map.tileWidth = map.tileHeight = 16;
    map.textureTileWidth = map.textureTileHeight = 16;
    for (unsigned x = 0; x < 500; ++x)
        for (unsigned y = 0; y < 500; ++y)
            map.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 4);
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "sprite" + std::to_string(i);
        scene.createFromFile(name, "Projects/big/tiles.png", KindSprite);
        scene.items[name].sprite->setPosition(static_cast<float>(i % 97) * 13.5f, static_cast<float>(i / 97) * 7.25f);
        scene.items[name].layer = static_cast<std::int8_t>(i % 20);
    }
    for (int i = 0; i < 20; ++i) {
        scene.createItem("fire" + std::to_string(i), KindParticleSystem);
        scene.items["fire" + std::to_string(i)].particleSystem->setPosition(static_cast<float>(i) * 60.f, 100.f);
    }
    scene.save("Projects/big");
    return (root / "Projects/big.orn").string();
}

struct BigLevel {
    orntest::TempDir dir;
    std::string project = writeBigLevel(dir.path());
};

void BM_RuntimeLoadLargeLevel(benchmark::State& state) {
    BigLevel big;
    for (auto _ : state) {
        orn::Level level;
        benchmark::DoNotOptimize(level.loadFromFile(big.project).clean());
    }
}

// One frame: clear, draw the level, display, and wait for the GL work.
void drawFrames(benchmark::State& state, bool updateParticles) {
    BigLevel big;
    orn::Level level;
    if (!level.loadFromFile(big.project).clean())
        state.SkipWithError("level did not load cleanly");
    sf::RenderTexture target;
    target.create(1920, 1080);
    target.setView(sf::View(sf::Vector2f(700.f, 400.f), sf::Vector2f(1920.f, 1080.f)));
    for (auto _ : state) {
        if (updateParticles)
            level.update(sf::microseconds(16667));
        target.clear(orn::EditorBackground);
        target.draw(level);
        target.display();
        glFinish();
    }
}

void BM_RuntimeDrawFrame(benchmark::State& state) { drawFrames(state, false); }
void BM_RuntimeUpdateAndDrawFrame(benchmark::State& state) { drawFrames(state, true); }

BENCHMARK(BM_RuntimeLoadLargeLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuntimeDrawFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RuntimeUpdateAndDrawFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-level") {
        std::filesystem::create_directories(argv[2]);
        std::cout << writeBigLevel(std::filesystem::absolute(argv[2])) << "\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
