// TMX costs on a 500 x 500 map: reading and importing a map whose layer is
// base64 + zlib (XML, inflating, ids to strip indices, packing the tileset
// into a strip), and exporting the same grid as a TMX map with CSV data
// (text and file). TileMap holds a vertex buffer: run under xvfb-run -a.
//
// The CSV round trip beside its peer, in wall time (the peer is a process):
//   BM_RoundTripCsv500        a CSV map read and written back as CSV
//   BM_TiledRoundTripCsv500   `tiled --export-map` of the same map, less the
//                             same command on a 1 x 1 map (Tiled's start-up);
//                             skipped when Tiled is not installed
#include <benchmark/benchmark.h>

#include <SFML/Window/Context.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "io/SafeWriter.h"
#include "tilemap/TmxExport.h"
#include "tilemap/TmxFixtures.h"
#include "tilemap/TmxImport.h"

namespace fs = std::filesystem;

namespace {

// The side of the big maps, 250,000 cells in all. The Base64Zlib text in Fixture spells 500 out in
// its width and height attributes, so a new value here has to be written there too.
constexpr unsigned Side = 500;

// Built on the first call and kept until the program exits. A benchmark that makes a TileMap calls
// this first, because the map's vertex buffer needs a GL context.
sf::Context& glContext() {
    static sf::Context context;
    return context;
}

// A map of side x side on the 8 x 3 tileset, its layer data in `encoding`.
std::string mapText(unsigned side, tmxfixture::Encoding encoding) {
    std::vector<std::uint32_t> gids(side * side);
    // Ids run from 1 to 24, since 0 means an empty cell in TMX. The division takes the row first:
    // with side 500, cell 1 gets 1 + 7 = 8, and cell 500, the first of row 1, gets 1 + (3500 + 3)
    // % 24 = 24. As 7 shares no factor with 24, any 24 neighbouring cells of a row use every tile.
    for (unsigned i = 0; i < gids.size(); ++i)
        gids[i] = 1 + (i * 7 + i / side * 3) % 24;
    // Used for both the map and its only layer, so the two sizes cannot disagree.
    const std::string size = "width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" " + size +
           " tilewidth=\"16\" tileheight=\"16\">\n <tileset firstgid=\"1\" name=\"tiles\" "
           "tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" margin=\"1\" tilecount=\"24\" columns=\"8\"><image "
           "source=\"tiles.png\" width=\"144\" height=\"56\"/></tileset>\n <layer id=\"1\" name=\"Ground\" " +
           size + ">\n  " + tmxfixture::dataElement(gids, encoding) + "\n </layer>\n</map>\n";
}

// A folder with a 16 x 16 tileset of 8 x 3 tiles (margin 1, spacing 2) and
// a 500 x 500 map using all of them.
struct Fixture {
    // The process id keeps two runs at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("orn-tmx-bench-" + std::to_string(::getpid()));
    std::string map;
    Fixture() {
        fs::create_directories(folder);
        // The grid passed here has to match the tileset attributes in both map texts: 8 columns,
        // 16 x 16 tiles, margin 1, spacing 2. The maps name the image without a folder, so it lies
        // beside them.
        tmxfixture::gridImage(8, 3, 16, 16, 1, 2).saveToFile((folder / "tiles.png").string());
        std::vector<std::uint32_t> gids(Side * Side);
        // The same formula as in mapText, so the zlib and CSV maps hold the same grid and differ
        // only in how it is encoded.
        for (unsigned i = 0; i < gids.size(); ++i)
            gids[i] = 1 + (i * 7 + i / Side * 3) % 24;
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
            "width=\"500\" "
            "height=\"500\" tilewidth=\"16\" tileheight=\"16\">\n <tileset firstgid=\"1\" name=\"tiles\" "
            "tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" margin=\"1\" tilecount=\"24\" columns=\"8\"><image "
            "source=\"tiles.png\" width=\"144\" height=\"56\"/></tileset>\n <layer id=\"1\" name=\"Ground\" "
            "width=\"500\" height=\"500\">\n  " +
            tmxfixture::dataElement(gids, tmxfixture::Encoding::Base64Zlib) + "\n </layer>\n</map>\n";
        map = (folder / "big.tmx").string();
        fileio::writeFileSafely(map, text);
        csvMap = (folder / "big-csv.tmx").string();
        fileio::writeFileSafely(csvMap, mapText(Side, tmxfixture::Encoding::Csv));
        // One cell with the same tileset: exporting it costs Tiled little beyond starting up,
        // which is the part to be subtracted.
        tinyMap = (folder / "tiny-csv.tmx").string();
        fileio::writeFileSafely(tinyMap, mapText(1, tmxfixture::Encoding::Csv));
    }
    std::string csvMap, tinyMap;
    // Runs at program exit, as the one Fixture is a static. The error_code form keeps a failed
    // removal from throwing out of a destructor, which would end the program.
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// The files are written on the first call. Each benchmark makes that call before its timed loop,
// so the set-up stays out of the figures.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ImportZlib500(benchmark::State& state) {
    const std::string& path = fixture().map;
    for (auto _ : state) {
        orn::TmxImport plan;
        std::string reason;
        // The layer count is checked as well because the code below reads layers[0] without
        // another test.
        if (!orn::loadTmxImport(path, plan, reason) || plan.layers.size() != 1) {
            state.SkipWithError(("import failed: " + reason).c_str());
            return;
        }
        benchmark::DoNotOptimize(plan.layers[0].tiles.data());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_ImportZlib500)->Unit(benchmark::kMillisecond);

// The imported grid into a TileMap (what the editor does next).
void BM_ImportZlib500IntoTileMap(benchmark::State& state) {
    glContext();
    const std::string& path = fixture().map;
    for (auto _ : state) {
        orn::TmxImport plan;
        std::string reason;
        if (!orn::loadTmxImport(path, plan, reason) || plan.layers.size() != 1) {
            state.SkipWithError(("import failed: " + reason).c_str());
            return;
        }
        TileMap map;
        // The size is set first, then the grid that resize made is replaced by the imported one.
        // The plan is new in each iteration, so its tiles can be moved out instead of copied.
        map.resize(sf::Vector2u(plan.layers[0].width, plan.layers[0].height));
        map.tiles = std::move(plan.layers[0].tiles);
        benchmark::DoNotOptimize(map.tiles.data());
    }
}
BENCHMARK(BM_ImportZlib500IntoTileMap)->Unit(benchmark::kMillisecond);

// The import, the tile copy and the strip image are done once, before the loop; only exportTmx is
// timed.
void BM_Export500(benchmark::State& state) {
    glContext();
    orn::TmxImport plan;
    std::string reason;
    if (!orn::loadTmxImport(fixture().map, plan, reason) || plan.layers.size() != 1) {
        state.SkipWithError(("import failed: " + reason).c_str());
        return;
    }
    TileMap map;
    map.resize(sf::Vector2u(Side, Side));
    map.tiles = plan.layers[0].tiles;
    map.tileWidth = map.tileHeight = map.textureTileWidth = map.textureTileHeight = 16;
    const std::string strip = (fixture().folder / "tiles_strip.png").string();
    plan.strips[0].image.saveToFile(strip);
    // The layer holds a pointer to the map, so the map has to outlive this list.
    const std::vector<orn::TmxExportLayer> layers = {
        {"Ground", &map, true, 1.f, strip, plan.strips[0].image.getSize()}};
    const std::string out = (fixture().folder / "out.tmx").string();
    for (auto _ : state) {
        std::vector<std::string> notes;
        if (!orn::exportTmx(layers, out, notes, reason)) {
            state.SkipWithError(("export failed: " + reason).c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}
BENCHMARK(BM_Export500)->Unit(benchmark::kMillisecond);

// The steady clock is not affected by changes to the system time. The result is in seconds, the
// unit SetIterationTime takes.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RoundTripCsv500(benchmark::State& state) {
    glContext();
    const std::string out = (fixture().folder / "round-trip.tmx").string();
    const std::string strip = (fixture().folder / "tiles_strip_csv.png").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        orn::TmxImport plan;
        std::string reason;
        if (!orn::loadTmxImport(fixture().csvMap, plan, reason) || plan.layers.size() != 1) {
            state.SkipWithError(("import failed: " + reason).c_str());
            return;
        }
        TileMap map;
        map.resize(sf::Vector2u(plan.layers[0].width, plan.layers[0].height));
        map.tiles = std::move(plan.layers[0].tiles);
        map.tileWidth = map.tileHeight = map.textureTileWidth = map.textureTileHeight = 16;
        // Writing the strip image counts in the round trip, unlike in BM_Export500, where it is
        // saved before the loop.
        plan.strips[0].image.saveToFile(strip);
        const std::vector<orn::TmxExportLayer> layers = {
            {"Ground", &map, true, 1.f, strip, plan.strips[0].image.getSize()}};
        std::vector<std::string> notes;
        if (!orn::exportTmx(layers, out, notes, reason)) {
            state.SkipWithError(("export failed: " + reason).c_str());
            return;
        }
        // Taken before the plan and the map are destroyed, so freeing them is not counted.
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_RoundTripCsv500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Tiled's own command line, offscreen, with settings of its own.
bool tiledExport(const std::string& from, const std::string& to) {
    // Lies in the fixture's folder, so the settings are removed with it and the user's own are
    // left alone.
    const fs::path home = fixture().folder / "tiled-home";
    fs::create_directories(home);
    const std::string command = "HOME='" + home.string() + "' XDG_CONFIG_HOME='" + home.string() +
                                "' QT_QPA_PLATFORM=offscreen tiled --export-map '" + from + "' '" + to +
                                "' >/dev/null 2>&1";
    // std::system waits for the command to end, so the caller's clock covers the whole process.
    return std::system(command.c_str()) == 0;
}

void BM_TiledRoundTripCsv500(benchmark::State& state) {
    if (std::system("command -v tiled >/dev/null 2>&1") != 0) {
        state.SkipWithError("Tiled is not installed");
        return;
    }
    const std::string out = (fixture().folder / "tiled-out.tmx").string();
    for (auto _ : state) {
        // Start-up is measured anew in each iteration, right before the big map, so both runs meet
        // similar conditions.
        auto start = std::chrono::steady_clock::now();
        if (!tiledExport(fixture().tinyMap, out)) {
            state.SkipWithError("tiled --export-map failed");
            return;
        }
        const double startUp = secondsSince(start);
        start = std::chrono::steady_clock::now();
        if (!tiledExport(fixture().csvMap, out)) {
            state.SkipWithError("tiled --export-map failed");
            return;
        }
        // Timing noise can make the small run the longer one: 0.40 s against 0.38 s would give
        // -0.02 s, which is reported as 0.
        state.SetIterationTime(std::max(0.0, secondsSince(start) - startUp));
    }
}
// Manual time is needed here because the work happens in another process and part of it is
// subtracted. Five iterations start Tiled ten times.
BENCHMARK(BM_TiledRoundTripCsv500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
