// Painting costs the same per cell on a small and a large map, with every
// tool: gestures through the level's edits (each a step of the history, as in
// the editor) on a 100 x 100 and a 2000 x 2000 map, alone and each followed by
// a frame that draws the painted part of the map (as the Main view does). For
// each tool the time per painted cell of the large map is printed as a ratio
// of the small one's (1.0: independent of the map's size).
//
//   stamp       strokes of a 2 x 2 stamp along 64 cells (256 cells)
//   turned      the same with a turned brush (the map keeps flags)
//   eraser      strokes of 64 cells painted empty
//   line        lines of 64 cells
//   rectangle   rectangles of 8 x 8 cells
//   random      rectangles of 8 x 8 cells in random mode
//   bucket      a contiguous fill of a walled 64 x 64 region (4,096 cells)
//   every tile  Shift + bucket: every cell of the clicked tile (a 64 x 64
//               square's worth); it looks at every cell of the map, so its
//               cost follows the map's size (reported, not held to 1.0)
//
// Tile maps hold vertex buffers: run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "tilemap/TileTools.h"

namespace {

constexpr std::uint32_t Cell = 16; // world units of a tile

struct Level {
    bool flags[3] = {false, false, false};
    TransformType gizmo;
    Scene scene{&gizmo, &flags[0], &flags[1], &flags[2]};
    TileMap* map = nullptr;
    sf::RenderTexture frame;
    bool drawFrames = true;

    explicit Level(unsigned side) {
        scene.edits.addItem("map", KindTileMap, "", TileMapShape{});
        map = scene.items["map"].tileMap.get();
        map->tileWidth = map->tileHeight = Cell;
        map->resize(sf::Vector2u(side, side));
        map->needsRebuild = true;
        frame.create(256, 256);
    }

    // The Main view's frame after a gesture: the painted part drawn.
    void draw(sf::Vector2i cell) {
        if (!drawFrames)
            return;
        frame.setView(
            sf::View(sf::Vector2f(float(cell.x * int(Cell)), float(cell.y * int(Cell))), sf::Vector2f(1024.f, 1024.f)));
        frame.clear();
        frame.draw(*map);
        frame.display();
    }
};

std::map<std::string, std::map<unsigned, double>>& secondsPerCell() {
    static std::map<std::string, std::map<unsigned, double>> measured;
    return measured;
}

// One gesture on `level`, numbered `n`; returns the cells it painted.
using Gesture = std::function<std::int64_t(Level& level, int n)>;

void run(benchmark::State& state, unsigned side, bool frames, const Gesture& gesture,
         const std::function<void(Level&)>& prepare = nullptr) {
    static sf::Context context;
    Level level(side);
    if (prepare)
        prepare(level);
    level.draw({50, 50}); // the map is built once in either case
    level.drawFrames = frames;
    std::int64_t cells = 0;
    int n = 0;
    for (auto _ : state) {
        cells += gesture(level, n++);
        // The history keeps the steps as the editor does (its budget drops the oldest).
    }
    state.SetItemsProcessed(cells);
    state.counters["cells"] = static_cast<double>(cells);
}

std::uint16_t tileOf(int n) { return static_cast<std::uint16_t>(n % 9 + 1); }

std::int64_t stroke(Level& level, int n, const TileStamp& stamp) {
    LevelEdits& edits = level.scene.edits;
    std::int64_t cells = 0;
    // A diagonal stroke somewhere in the map's first 100 x 100 cells.
    for (int i = 0; i < 64; ++i) {
        const std::vector<CellValue> values = stampCells(*level.map, stamp, {(i * 7 + n) % 98, i + (n % 30)}, nullptr);
        cells += static_cast<std::int64_t>(values.size());
        edits.paintCells("map", values);
    }
    edits.endStroke("map");
    level.draw({50, 50});
    return cells;
}

std::int64_t gestureStep(Level& level, const std::vector<CellValue>& cells) {
    level.scene.edits.setCells("map", cells);
    level.draw({50, 50});
    return static_cast<std::int64_t>(cells.size());
}

TileStamp square(std::uint16_t tile, std::uint8_t flags = 0) {
    TileStamp stamp;
    stamp.width = stamp.height = 2;
    stamp.cells.assign(4, TileCell(tile, flags));
    return stamp;
}

// A 64 x 64 region of tile 2 walled in by tile 9 (the bucket's region; the
// fills take it to tile 1 and back).
void wall(Level& level) {
    TileMap& map = *level.map;
    for (std::uint32_t x = 0; x < 66; ++x)
        for (std::uint32_t y = 0; y < 66; ++y)
            map.tiles[x + 10][y + 10] = (x == 0 || y == 0 || x == 65 || y == 65) ? 9 : 2;
    map.needsRebuild = true;
}

const struct Tool {
    const char* name;
    Gesture gesture;
    std::function<void(Level&)> prepare;
} Tools[] = {
    {"stamp", [](Level& l, int n) { return stroke(l, n, square(tileOf(n))); }, nullptr},
    {"turned", [](Level& l, int n) { return stroke(l, n, square(tileOf(n), static_cast<std::uint8_t>(n % 7 + 1))); },
     nullptr},
    // Every other stroke paints the cells the eraser empties next.
    {"eraser",
     [](Level& l, int n) { return stroke(l, n / 2, TileStamp::single(n % 2 ? TileMap::EmptyTile : tileOf(n))); },
     nullptr},
    {"line",
     [](Level& l, int n) {
         return gestureStep(l,
                            lineCells(*l.map, TileStamp::single(tileOf(n)), {n % 30, 5}, {n % 30 + 40, 68}, nullptr));
     },
     nullptr},
    {"rectangle",
     [](Level& l, int n) {
         return gestureStep(
             l, rectangleCells(*l.map, TileStamp::single(tileOf(n)), {n % 90, 20}, {n % 90 + 7, 27}, nullptr));
     },
     nullptr},
    {"random",
     [](Level& l, int n) {
         TileRandom random(static_cast<std::uint64_t>(n) + 1);
         TileStamp brush = square(tileOf(n));
         brush.cells[1] = TileCell(tileOf(n + 3));
         return gestureStep(l, rectangleCells(*l.map, brush, {n % 90, 20}, {n % 90 + 7, 27}, &random));
     },
     nullptr},
    {"bucket",
     [](Level& l, int n) {
         return gestureStep(l, bucketCells(*l.map, TileStamp::single(static_cast<std::uint16_t>(n % 2 + 1)), {40, 40},
                                           BucketReach::Contiguous, nullptr));
     },
     wall},
    {"every tile",
     [](Level& l, int n) {
         return gestureStep(l, bucketCells(*l.map, TileStamp::single(static_cast<std::uint16_t>(n % 2 + 1)), {40, 40},
                                           BucketReach::SameTile, nullptr));
     },
     wall}, // tile 1 or 2 only inside the walled square
};

// Keeps each run's time per cell for the ratios printed at the end.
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
            // "BM_Paint[AndDraw]/<tool>/<side>"
            const std::string name = run.benchmark_name();
            const std::size_t first = name.find('/'), second = name.find('/', first + 1);
            const unsigned side = name.substr(second + 1).find("2000") == 0 ? 2000u : 100u;
            const std::string key = name.substr(first + 1, second - first - 1) +
                                    (name.compare(0, first, "BM_PaintAndDraw") == 0 ? " + frame" : "");
            secondsPerCell()[key][side] = seconds / cells->second.value;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // Each tool's edits alone, and with the frame the Main view draws after
    // each gesture.
    for (const bool frames : {false, true})
        for (const Tool& tool : Tools)
            for (unsigned side : {100u, 2000u})
                benchmark::RegisterBenchmark(
                    (std::string(frames ? "BM_PaintAndDraw/" : "BM_Paint/") + tool.name + "/" + std::to_string(side))
                        .c_str(),
                    [&tool, side, frames](benchmark::State& state) {
                        run(state, side, frames, tool.gesture, tool.prepare);
                    })
                    ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\npainting per cell, 2000 x 2000 map / 100 x 100 map (1.0: the same cost per cell)\n");
    for (const auto& [tool, sides] : secondsPerCell())
        if (sides.count(100) && sides.count(2000))
            std::printf("  %-20s %8.3f us/cell at 100^2  %8.3f us/cell at 2000^2  ratio %.2f\n", tool.c_str(),
                        sides.at(100) * 1e6, sides.at(2000) * 1e6, sides.at(2000) / sides.at(100));
    return 0;
}
