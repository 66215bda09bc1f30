// Tile-map costs on a 500 x 500 map (the largest the Properties panel allows):
// a full geometry rebuild with upload (every vertex changes: the colour
// alternates), the same for a 2000 x 2000 map, one painted tile patched in
// place versus the same paint followed by a full rebuild, and the tile-map
// file in both directions. Vertex buffers need a display: run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <SFML/Window/Context.hpp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"

namespace {

constexpr unsigned Side = 500;

// The editor always has a GL context active on its main thread; so does the bench.
sf::Context& glContext() {
    static sf::Context context;
    return context;
}

void fillMap(TileMap& map, unsigned side = Side) {
    map.resize(sf::Vector2u(side, side));
    map.tileWidth = map.tileHeight = 16;
    map.textureTileWidth = map.textureTileHeight = 16;
    map.textureGap = 1;
    for (unsigned x = 0; x < side; ++x)
        for (unsigned y = 0; y < side; ++y)
            map.tiles[x][y] = static_cast<std::uint16_t>((x * 31 + y * 17) % 12);
    map.needsRebuild = true;
}

std::string tempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".tmap"))
        .string();
}

void fullRebuilds(benchmark::State& state, unsigned side) {
    glContext();
    TileMap map;
    fillMap(map, side);
    map.rebuild(); // the buffers exist from here on, as after the first frame
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        map.color = odd ? sf::Color(250, 250, 250) : sf::Color::White;
        map.needsRebuild = true;
        map.rebuild();
    }
    state.counters["vertices"] = static_cast<double>(side) * side * 6;
}

void BM_Rebuild500(benchmark::State& state) { fullRebuilds(state, Side); }
void BM_Rebuild2000(benchmark::State& state) { fullRebuilds(state, 2000); }
BENCHMARK(BM_Rebuild500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a paint stroke: the mouse moves to the next cell and paints it.
// Patched: only that tile's six vertices are rewritten and uploaded.
void BM_PaintStrokeFramePatched500(benchmark::State& state) {
    glContext();
    TileMap map;
    fillMap(map);
    map.rebuild();
    unsigned cell = 0;
    std::uint16_t tile = 20;
    for (auto _ : state) {
        const float x = static_cast<float>((cell % Side) * 16 + 8);
        const float y = static_cast<float>((cell / Side % Side) * 16 + 8);
        ++cell;
        if (cell % (Side * Side) == 0)
            ++tile;
        benchmark::DoNotOptimize(paintTile(map, {x, y}, tile));
        if (map.needsRebuild)
            map.rebuild(); // what the next draw would do
    }
}
BENCHMARK(BM_PaintStrokeFramePatched500)->Unit(benchmark::kMicrosecond);

// The same frame if every painted tile forced a full rebuild at the next draw.
void BM_PaintStrokeFrameFullRebuild500(benchmark::State& state) {
    glContext();
    TileMap map;
    fillMap(map);
    map.rebuild();
    unsigned cell = 0;
    std::uint16_t tile = 20;
    for (auto _ : state) {
        const float x = static_cast<float>((cell % Side) * 16 + 8);
        const float y = static_cast<float>((cell / Side % Side) * 16 + 8);
        ++cell;
        if (cell % (Side * Side) == 0)
            ++tile;
        benchmark::DoNotOptimize(paintTile(map, {x, y}, tile));
        map.needsRebuild = true;
        map.rebuild();
    }
}
BENCHMARK(BM_PaintStrokeFrameFullRebuild500)->Unit(benchmark::kMillisecond);

void BM_Export500(benchmark::State& state) {
    glContext();
    TileMap map;
    fillMap(map);
    const std::string path = tempFile("orn-bench-export");
    for (auto _ : state)
        benchmark::DoNotOptimize(map.exportFile(path));
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 + 2 * Side * Side));
}
BENCHMARK(BM_Export500)->Unit(benchmark::kMillisecond);

void BM_Import500(benchmark::State& state) {
    glContext();
    TileMap source;
    fillMap(source);
    const std::string path = tempFile("orn-bench-import");
    if (!source.exportFile(path)) {
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    TileMap map;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.importFile(path));
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 + 2 * Side * Side));
}
BENCHMARK(BM_Import500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
