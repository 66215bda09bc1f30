// Saving and loading a large level: a 500 x 500 tile map, 2,000 sprites and
// 20 particle systems. Run on a display (textures need GL):
//   xvfb-run -a build/bench/project_bench
// The program keeps one connection to the display for its whole run: a server
// started by xvfb-run resets when its last client leaves, and SFML's contexts
// connect and disconnect as scenes come and go.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <benchmark/benchmark.h>
#include <filesystem>

#include "model/ProjectSnapshot.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/StreamProjectText.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

struct Level {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd{dir.path()};
    bool flags[3] = {false, false, false};
    TransformType gizmo;

    // The scene is given pointers into this object, so the fixture must outlive it and stay at one
    // address.
    std::unique_ptr<Scene> scene() { return std::make_unique<Scene>(&gizmo, &flags[0], &flags[1], &flags[2]); }

    void build(Scene& scene) {
        std::filesystem::create_directories("Projects/big");
        sf::Image image;
        image.create(64, 16, sf::Color(90, 160, 70));
        image.saveToFile("Projects/big/tiles.png");
        scene.createFromFile("", "Projects/big/tiles.png", KindTexture);
        scene.createFromFile("ground", "Projects/big/tiles.png", KindTileMap);
        TileMap& map = *scene.items["ground"].tileMap;
        map.resize({500, 500});
        for (unsigned x = 0; x < 500; ++x)
            for (unsigned y = 0; y < 500; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 4);
        for (int i = 0; i < 2000; ++i) {
            const std::string name = "sprite" + std::to_string(i);
            scene.createFromFile(name, "Projects/big/tiles.png", KindSprite);
            scene.items[name].sprite->setPosition(static_cast<float>(i % 97) * 13.5f,
                                                  static_cast<float>(i / 97) * 7.25f);
            scene.items[name].layer = static_cast<std::int8_t>(i % 20);
        }
        for (int i = 0; i < 20; ++i)
            scene.createItem("fire" + std::to_string(i), KindParticleSystem);
    }
};

void BM_SaveLargeLevel(benchmark::State& state) {
    Level level;
    auto scene = level.scene();
    level.build(*scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->save("Projects/big"));
    // Read after the loop, since the file exists only once a save has run.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("Projects/big.orn"));
}

// Making the project text alone, as the writer does it (numbers through
// std::to_chars into one buffer) and, as the peer of the same run, with every
// number put through a std::ostringstream as the writer once did: the same
// bytes (tests/runtime/ProjectWriterTest.cpp checks it), the ratio the speed-up.
void BM_ProjectText(benchmark::State& state) {
    Level level;
    auto scene = level.scene();
    level.build(*scene);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = scene->projectText().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ProjectTextStreamPeer(benchmark::State& state) {
    Level level;
    auto scene = level.scene();
    level.build(*scene);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = orntest::streamProjectText(*scene).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}

// What an autosave does on the main thread: the snapshot the worker makes
// the text from (copies of names, uniform bytes and grids; no formatting).
void BM_ProjectSnapshot(benchmark::State& state) {
    Level level;
    auto scene = level.scene();
    level.build(*scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->projectSnapshot());
}

void BM_LoadLargeLevel(benchmark::State& state) {
    Level level;
    {
        // The inner scope destroys the source scene before timing starts.
        auto scene = level.scene();
        level.build(*scene);
        scene->save("Projects/big");
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = level.scene();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->load("Projects/big.orn"));
        state.PauseTiming();
        // Destroyed while the clock is stopped; left to the end of the scope, the teardown would
        // count as load time.
        scene.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SaveLargeLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectTextStreamPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeLevel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const sf::Context display; // held until the end (see above)
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
