// The level's history and autosave on the benchmark level (a 500 x 500 tile
// map, 2,000 sprites, 20 particle systems), in a running editor:
//
//   BM_UndoRedoStroke/cells       undo then redo of one paint stroke of `cells` cells
//   BM_UndoRedoDelete/kind        undo then redo of deleting a sprite (2), the map (1)
//                                 or a particle system (6)
//   BM_History200Strokes/cells    memory the history holds after 200 strokes of `cells`
//                                 cells each (counter "MiB"; "steps" kept)
//   BM_FrameWithAutosave          frames in which autosave writes the level (every
//                                 timed frame starts a write); "longest_ms" is the
//                                 longest of them and the three after, wall time
//   BM_FrameWithoutAutosave       the same frames without a write: this machine's baseline
//   BM_ProjectText                making the level's text on the main thread alone
//
// Undo and redo are timed together: per operation is half the reported time.
// Run on a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bench/history_ui_bench
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Editor.h"
#include "particles/ParticleSystem.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

struct Workspace {
    Workspace() : cwd(dir.path()) {
        orntest::copyResources(dir.path());
        std::filesystem::create_directories("Projects/bench");
    }
    orntest::TempDir dir;
    orntest::ScopedCwd cwd;
};

// The benchmark level, made through the level's edits.
class BigLevel {
public:
    bool start() {
        editor.updateHostScrambled.clear();
        editor.pacer.drawEveryPass = true; // whole frames, even when nothing moves
        if (!editor.startUp())
            return false;
        editor.setFramerateLimit(0);
        editor.setVerticalSyncEnabled(false);
        editor.timeSource.setManual(std::chrono::system_clock::now());
        editor.openLevel("Projects/bench", false);
        LevelEdits& edits = editor.scene.edits;
        image("tiles", 64, 16);
        image("box", 32, 32);
        edits.createFromFile("ground", "Projects/bench/tiles.png", KindTileMap, TileMapShape{{16, 16}, {500, 500}},
                             {0.f, 0.f});
        TileMap& map = *editor.scene.items["ground"].tileMap;
        for (unsigned x = 0; x < 500; ++x)
            for (unsigned y = 0; y < 500; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 4);
        map.needsRebuild = true;
        for (int i = 0; i < 2000; ++i)
            edits.createFromFile("box" + std::to_string(i), "Projects/bench/box.png", KindSprite, TileMapShape{},
                                 {static_cast<float>((i * 37) % 1280), static_cast<float>((i * 53) % 720)});
        for (int i = 0; i < 20; ++i) {
            const std::string name = "fire" + std::to_string(i);
            edits.addItem(name, KindParticleSystem, "", TileMapShape{});
            edits.moveItem(name, {static_cast<float>(60 + (i % 5) * 250), static_cast<float>(80 + (i / 5) * 170)});
        }
        edits.history.clear();
        editor.camera.centreOn({640.f, 360.f});
        for (int i = 0; i < 5; ++i)
            pass();
        return true;
    }

    void pass() {
        editor.timeSource.advance(sf::microseconds(16667));
        editor.pass();
    }

    // One stroke of `cells` cells along the map's first rows.
    void stroke(int cells, std::uint16_t tile) {
        LevelEdits& edits = editor.scene.edits;
        for (int i = 0; i < cells; ++i)
            edits.paintTile("ground",
                            {16.f * static_cast<float>(i % 500) + 8.f, 16.f * static_cast<float>(i / 500) + 8.f}, tile);
        edits.endStroke("ground");
    }

    ~BigLevel() {
        editor.close();
        editor.shutDown();
    }

    Workspace workspace;
    Editor editor;

private:
    static void image(const std::string& name, unsigned width, unsigned height) {
        sf::Image picture;
        picture.create(width, height, sf::Color(90, 160, 70));
        picture.saveToFile("Projects/bench/" + name + ".png");
    }
};

#define START_OR_SKIP(level)                                                                                           \
    if (!(level).start()) {                                                                                            \
        state.SkipWithError("start-up failed");                                                                        \
        return;                                                                                                        \
    }

void BM_UndoRedoStroke(benchmark::State& state) {
    BigLevel level;
    START_OR_SKIP(level);
    level.stroke(static_cast<int>(state.range(0)), 9);
    Scene& scene = level.editor.scene;
    for (auto _ : state) {
        scene.undo();
        scene.redo();
    }
    state.counters["steps"] = static_cast<double>(scene.edits.history.size());
}

void BM_UndoRedoDelete(benchmark::State& state) {
    BigLevel level;
    START_OR_SKIP(level);
    const int kind = static_cast<int>(state.range(0));
    const std::string name = kind == KindTileMap ? "ground" : kind == KindSprite ? "box1000" : "fire10";
    Scene& scene = level.editor.scene;
    scene.edits.deleteItem(name);
    for (auto _ : state) {
        scene.undo();
        scene.redo();
    }
    state.counters["step_KiB"] = static_cast<double>(scene.edits.history.bytes()) / 1024.0;
}

void BM_History200Strokes(benchmark::State& state) {
    // One iteration: the level is made, then 200 strokes are painted (timed
    // together; the counters are what matters).
    for (auto _ : state) {
        BigLevel level;
        START_OR_SKIP(level);
        for (int i = 0; i < 200; ++i)
            level.stroke(static_cast<int>(state.range(0)), static_cast<std::uint16_t>(4 + i % 2));
        const History& history = level.editor.scene.edits.history;
        state.counters["MiB"] = static_cast<double>(history.bytes()) / (1024.0 * 1024.0);
        state.counters["steps"] = static_cast<double>(history.size());
    }
}

// Frames after a change; with `autosave` each timed frame comes 31 seconds of
// editor time after the last, so autosave makes the level's text and starts a
// write in it, and the three frames after it run while the worker writes.
// Without, the same frames with no write: the baseline of this machine.
void frameAfterChange(benchmark::State& state, bool autosave) {
    BigLevel level;
    START_OR_SKIP(level);
    Editor& editor = level.editor;
    double longest = 0.0;
    int index = 0;
    const auto timed = [&](const std::function<void()>& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        longest = std::max(longest, ms);
    };
    for (auto _ : state) {
        state.PauseTiming();
        editor.scene.edits.moveItem("box" + std::to_string(index++ % 2000), {1.f, 0.f});
        editor.scene.edits.history.seal();
        editor.timeSource.advance(autosave ? sf::seconds(31.f) : sf::microseconds(16667));
        const unsigned writesBefore = editor.autosave.writesDone();
        state.ResumeTiming();
        timed([&] { editor.pass(); });
        state.PauseTiming();
        for (int i = 0; i < 3; ++i)
            timed([&] { level.pass(); });
        editor.autosave.wait();
        if (autosave && editor.autosave.writesDone() == writesBefore)
            state.SkipWithError("autosave did not write");
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
}

void BM_FrameWithAutosave(benchmark::State& state) { frameAfterChange(state, true); }
void BM_FrameWithoutAutosave(benchmark::State& state) { frameAfterChange(state, false); }

void BM_ProjectText(benchmark::State& state) {
    BigLevel level;
    START_OR_SKIP(level);
    for (auto _ : state)
        benchmark::DoNotOptimize(level.editor.scene.projectText());
}

BENCHMARK(BM_UndoRedoStroke)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoDelete)->Arg(KindSprite)->Arg(KindTileMap)->Arg(KindParticleSystem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_History200Strokes)->Arg(100)->Arg(250000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithAutosave)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutAutosave)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
