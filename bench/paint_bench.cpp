// Painting costs the same per cell on a small and a large map: strokes of 64
// cells through the level's edits (each a step of the history, as in the
// editor) on a 100 x 100 and a 2000 x 2000 map, with the time per painted cell
// of the large map printed as a ratio of the small one's (1.0: independent of
// the map's size). Tile maps hold vertex buffers: run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <SFML/Window/Context.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"

namespace {

constexpr int CellsPerStroke = 64;

struct Level {
    bool flags[3] = {false, false, false};
    TransformType gizmo;
    Scene scene{&gizmo, &flags[0], &flags[1], &flags[2]};

    explicit Level(unsigned side) {
        scene.edits.addItem("map", KindTileMap, "", TileMapShape{});
        TileMap& map = *scene.items["map"].tileMap;
        map.tileWidth = map.tileHeight = 16;
        map.resize(sf::Vector2u(side, side));
    }
};

std::map<unsigned, double>& secondsPerCell() {
    static std::map<unsigned, double> measured;
    return measured;
}

void paintStrokes(benchmark::State& state, unsigned side) {
    static sf::Context context;
    Level level(side);
    LevelEdits& edits = level.scene.edits;
    std::uint16_t tile = 1;
    std::int64_t cells = 0;
    for (auto _ : state) {
        // A diagonal stroke somewhere in the map's first 100 x 100 cells.
        for (int i = 0; i < CellsPerStroke; ++i)
            edits.paintTile("map", sf::Vector2f(16.f * float((i * 7) % 100) + 8.f, 16.f * float(i) + 8.f), tile);
        edits.endStroke("map");
        tile = static_cast<std::uint16_t>(tile % 9 + 1);
        cells += CellsPerStroke;
    }
    state.SetItemsProcessed(cells);
    state.counters["cells"] = static_cast<double>(cells);
}

void BM_PaintStroke100(benchmark::State& state) { paintStrokes(state, 100); }
void BM_PaintStroke2000(benchmark::State& state) { paintStrokes(state, 2000); }
BENCHMARK(BM_PaintStroke100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintStroke2000)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per cell for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto cells = run.counters.find("cells");
            if (cells == run.counters.end() || cells->second.value <= 0)
                continue;
            const double seconds =
                run.GetAdjustedRealTime() * double(run.iterations) / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const unsigned side = run.benchmark_name().find("2000") != std::string::npos ? 2000u : 100u;
            secondsPerCell()[side] = seconds / cells->second.value;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& measured = secondsPerCell();
    if (measured.count(100) && measured.count(2000))
        std::printf("painting per cell, 2000 x 2000 map / 100 x 100 map: %.2f\n", measured.at(2000) / measured.at(100));
    return 0;
}
