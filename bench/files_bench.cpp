// Files panel: listing and thumbnail jobs over a folder of 500 images of
// 256 x 256 pixels. Needs a display (run under Xvfb).
//
// The thumbnail benchmarks run a 60 Hz frame loop on the main thread, as the
// editor does: each frame calls Files::poll() (taking finished pictures and
// making them textures), draws the thumbnails made so far into a 1280 x 720
// window and shows it, then sleeps out the rest of the 16.7 ms. Reported per
// job:
//   iteration time  wall time from refresh() until the last thumbnail is shown
//   refresh_ms      the longest refresh() (listing and job set-up, main thread)
//   max_poll_ms     the longest main-thread poll() of the job
//   max_frame_ms    the longest whole frame (poll, drawing, display): the
//                   stall a user sees; the goal is at most 20 ms
//   idle_frame_ms   the longest frame of the same loop with no job running,
//                   measured in the same run: the peer of max_frame_ms
//   mean_frame_ms   the mean frame of the job
//   frames          frames the job took
#include "files/Files.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int ImageCount = 500;
constexpr unsigned ImageSide = 256;

// The image folder is made once and kept between runs (the PNG encoder is slow).
const std::string& imageFolder() {
    static const std::string folder = [] {
        const fs::path dir = fs::temp_directory_path() / "orn-files-bench-500x256";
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

// One frame of the loop: what the editor's frame does with the panel.
void drawFrame(sf::RenderWindow& window, Files& files) {
    window.clear(sf::Color(40, 40, 40));
    const std::size_t count = std::min<std::size_t>(files.thumbnails.size(), 160);
    for (std::size_t n = 0; n < count; ++n) {
        if (files.thumbnails[n].getSize().x == 0)
            continue;
        sf::Sprite sprite(files.thumbnails[n]);
        sprite.setPosition(static_cast<float>(n % 16) * 76.f, static_cast<float>(n / 16) * 72.f);
        window.draw(sprite);
    }
    window.display();
}

void runJob(benchmark::State& state, bool showImages) {
    const std::string& folder = imageFolder();
    // The editor's main thread always has its window's context active.
    sf::RenderWindow window(sf::VideoMode(1280, 720), "files_bench", sf::Style::None);
    Registries registries;
    Files files(registries.textures, registries.texts, registries.fonts);
    if (!files.loadIcons(resource("FileIcons.png")))
        state.SkipWithError("no icon atlas");
    registries.fonts["default"].loadFromFile(resource("Montserrat.ttf"));
    files.currentFolder = folder;
    files.showImages = showImages;

    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    const auto framePeriod = std::chrono::microseconds(16667);
    double maxFrame = 0, maxPoll = 0, sumFrames = 0, maxRefresh = 0, idleFrame = 0;
    long frames = 0;
    for (auto _ : state) {
        // The same loop with nothing to do first: the frame's own cost.
        for (int i = 0; i < 30; ++i) {
            const auto frameStart = Clock::now();
            files.poll();
            drawFrame(window, files);
            idleFrame = std::max(idleFrame, Ms(Clock::now() - frameStart).count());
            std::this_thread::sleep_until(frameStart + framePeriod);
        }
        const auto start = Clock::now();
        if (!files.refresh()) {
            state.SkipWithError("refresh refused");
            break;
        }
        maxRefresh = std::max(maxRefresh, Ms(Clock::now() - start).count());
        auto frameStart = start;
        while (files.busy()) {
            const auto pollStart = Clock::now();
            files.poll();
            maxPoll = std::max(maxPoll, Ms(Clock::now() - pollStart).count());
            drawFrame(window, files);
            const double ms = Ms(Clock::now() - pollStart).count();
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
    state.counters["max_poll_ms"] = maxPoll;
    state.counters["max_frame_ms"] = maxFrame;
    state.counters["idle_frame_ms"] = idleFrame;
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
