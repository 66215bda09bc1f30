// Files panel: listing and thumbnail jobs over a folder of 300 images of
// 512 x 512 pixels. Needs a display (run under Xvfb).
//
// The thumbnail benchmarks run a 60 Hz frame loop on the main thread: each
// frame calls Files::poll() (taking finished pictures and uploading them) and
// then sleeps out the rest of the 16.7 ms. Reported per job:
//   iteration time  wall time from refresh() until the last thumbnail is shown
//   refresh_ms      the longest refresh() (listing and job set-up, main thread)
//   max_frame_ms    the longest main-thread poll() of the job
//   mean_frame_ms   its mean
//   frames          frames the job took
#include "files/Files.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int ImageCount = 300;
constexpr unsigned ImageSide = 512;

// The image folder is made once and kept between runs (the PNG encoder is slow).
const std::string& imageFolder() {
    static const std::string folder = [] {
        const fs::path dir = fs::temp_directory_path() / "orn-files-bench-300x512";
        fs::create_directories(dir);
        unsigned seed = 7;
        for (int i = 0; i < ImageCount; ++i) {
            const fs::path file = dir / ("image" + std::to_string(i) + ".png");
            if (fs::exists(file))
                continue;
            // Gradients with noise: compresses like a photograph, not like a flat fill.
            sf::Image image;
            image.create(ImageSide, ImageSide);
            for (unsigned y = 0; y < ImageSide; ++y)
                for (unsigned x = 0; x < ImageSide; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const int noise = static_cast<int>(seed >> 27);
                    image.setPixel(x, y,
                                   sf::Color(static_cast<sf::Uint8>((x / 2 + i * 7 + noise) & 255),
                                             static_cast<sf::Uint8>((y / 2 + noise) & 255),
                                             static_cast<sf::Uint8>((x + y) / 4 + i)));
                }
            image.saveToFile(file.string());
        }
        return dir.string();
    }();
    return folder;
}

// The repository's Res/ folder, found from this file's own path.
std::string resource(const char* name) {
    return (fs::path(__FILE__).parent_path().parent_path() / "Res" / name).string();
}

struct Registries {
    Files::TextureRegistry textures;
    Files::TextRegistry texts;
    Files::FontRegistry fonts;
};

void runJob(benchmark::State& state, bool showImages) {
    const std::string& folder = imageFolder();
    sf::Context mainContext; // the editor's main thread always has its window's context active
    Registries registries;
    Files files(registries.textures, registries.texts, registries.fonts);
    if (!files.loadIcons(resource("FileIcons.png")))
        state.SkipWithError("no icon atlas");
    registries.fonts["default"].loadFromFile(resource("Montserrat.ttf"));
    files.currentFolder = folder;
    files.showImages = showImages;

    using Clock = std::chrono::steady_clock;
    const auto framePeriod = std::chrono::microseconds(16667);
    double maxFrame = 0, sumFrames = 0, maxRefresh = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!files.refresh()) {
            state.SkipWithError("refresh refused");
            break;
        }
        maxRefresh = std::max(maxRefresh, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        auto frameStart = start;
        while (files.busy()) {
            const auto pollStart = Clock::now();
            files.poll();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - pollStart).count();
            maxFrame = std::max(maxFrame, ms);
            sumFrames += ms;
            ++frames;
            frameStart += framePeriod;
            std::this_thread::sleep_until(frameStart);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (files.names.size() != static_cast<std::size_t>(ImageCount))
            state.SkipWithError("unexpected entry count");
    }
    state.counters["refresh_ms"] = maxRefresh;
    state.counters["max_frame_ms"] = maxFrame;
    state.counters["mean_frame_ms"] = frames ? sumFrames / static_cast<double>(frames) : 0.0;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_ThumbnailsOfImages(benchmark::State& state) { runJob(state, true); }
void BM_ThumbnailsOfIcons(benchmark::State& state) { runJob(state, false); }

void BM_ListFolder(benchmark::State& state) {
    const std::string& folder = imageFolder();
    std::vector<std::string> names;
    std::vector<FileKind> kinds;
    for (auto _ : state) {
        fileentries::listFolder(folder, names, kinds);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(names.size()));
}

} // namespace

BENCHMARK(BM_ThumbnailsOfImages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThumbnailsOfIcons)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
