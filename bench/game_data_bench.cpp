// Saving and loading the large level (a 500 x 500 tile map, 2,000 sprites,
// 20 particle systems) with and without game data (10,000 custom properties
// of every type on its sprites, two types with defaults, 1,000 markers of
// every shape), measured in the same run; prints each median and the ratio
// of the level with game data to the level without. Run on a display
// (textures need GL):
//   xvfb-run -a build/bench/game_data_bench [rounds]
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "model/ProjectSection.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

// Holds what each scene needs around it: a temporary working folder and the objects whose
// addresses the scene is given. Members are initialised in declaration order, so dir exists before
// cwd reads its path. A scene must not outlive its Bench, as it is built with pointers to gizmo
// and flags.
struct Bench {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd{dir.path()};
    bool flags[3] = {false, false, false};
    TransformType gizmo;

    std::unique_ptr<Scene> scene() { return std::make_unique<Scene>(&gizmo, &flags[0], &flags[1], &flags[2]); }

    // Fills an empty scene with the same tiles, sprites and particle systems whatever the flag, so
    // that the two levels differ only by the game data. All paths are relative and depend on cwd
    // being the temporary folder.
    void build(Scene& scene, bool gameData) {
        std::filesystem::create_directories("Projects/big");
        sf::Image image;
        image.create(64, 16, sf::Color(90, 160, 70));
        image.saveToFile("Projects/big/tiles.png");
        scene.createFromFile("", "Projects/big/tiles.png", KindTexture);
        scene.createFromFile("ground", "Projects/big/tiles.png", KindTileMap);
        TileMap& map = *scene.items["ground"].tileMap;
        map.resize({500, 500});
        // Tile numbers stay within 0 to 3 and vary along both axes: x = 1, y = 2 gives 13 % 4 = 1.
        for (unsigned x = 0; x < 500; ++x)
            for (unsigned y = 0; y < 500; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 4);
        for (int i = 0; i < 2000; ++i) {
            const std::string name = "sprite" + std::to_string(i);
            scene.createFromFile(name, "Projects/big/tiles.png", KindSprite);
            // Rows of 97 sprites: number 100 falls in column 3 of row 1, at (40.5, 7.25).
            scene.items[name].sprite->setPosition(static_cast<float>(i % 97) * 13.5f,
                                                  static_cast<float>(i / 97) * 7.25f);
            scene.items[name].layer = static_cast<std::int8_t>(i % 20);
        }
        for (int i = 0; i < 20; ++i)
            scene.createItem("fire" + std::to_string(i), KindParticleSystem);
        if (!gameData)
            return;
        // No sprite sets locked, key or hp itself below; these values stand only in the types.
        scene.types = {{"Door", {{"locked", true}, {"key", std::string("gold")}}}, {"Enemy", {{"hp", 10}}}};
        // Odd sprites become Door and even ones Enemy, 1,000 of each. The label holds a line
        // break, so the saved text has to carry one inside a value. References wrap at 1,000:
        // sprites 5 and 1005 both name marker5, which exists only once the next loop has run.
        for (int i = 0; i < 2000; ++i) {
            Object& item = scene.items["sprite" + std::to_string(i)];
            item.type = i % 2 ? "Door" : "Enemy";
            // Five properties each: 10,000 in all.
            item.properties = {{"id", i},
                               {"speed", i * 0.37},
                               {"label", "sprite number " + std::to_string(i) + "\nsecond line"},
                               {"target", sf::Vector2f(i * 1.5f, -i * 0.25f)},
                               {"next", orn::ItemRef{"marker" + std::to_string(i % 1000)}}};
        }
        // The shape value cycles through 0 to 3, giving 250 markers of each. Widths run from 20 to
        // 26: marker 10 is 23 wide, at (31, -17).
        for (int i = 0; i < 1000; ++i) {
            const std::string name = "marker" + std::to_string(i);
            Object& m = scene.items[name];
            m.kind = KindMarker;
            m.makeMarker(static_cast<orn::MarkerShape>(i % 4));
            m.marker->transform.setPosition(i * 3.1f, i * -1.7f);
            m.marker->size = {20.f + i % 7, 10.f};
        }
    }
};

// Takes a copy, since sorting reorders it. The list must not be empty; an even count yields the
// upper of the two middle values, so four samples give v[2].
double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double save = 0, load = 0, text = 0;
    std::uintmax_t bytes = 0;
};

// The building scene is destroyed before loading starts, while the saved file stays for as long as
// bench lives. At least one round is needed, both for the medians and for there to be a file to
// load.
Figures measure(bool gameData, int rounds) {
    Bench bench;
    std::vector<double> saves, loads, texts;
    {
        auto scene = bench.scene();
        bench.build(*scene, gameData);
        for (int r = 0; r < rounds; ++r)
            saves.push_back(timeMs([&] { scene->save("Projects/big"); }));
        std::string text;
        for (int r = 0; r < rounds; ++r)
            texts.push_back(timeMs([&] { text = scene->projectText(); }));
    }
    for (int r = 0; r < rounds; ++r) {
        // A new scene each round, made outside the timed call, so that no load meets items left by
        // the one before.
        auto scene = bench.scene();
        loads.push_back(timeMs([&] { scene->load("Projects/big.orn"); }));
    }
    // The order follows the fields of Figures: save, load, text, bytes.
    return {medianMs(saves), medianMs(loads), medianMs(texts), std::filesystem::file_size("Projects/big.orn")};
}

// The section alone: written from the level, and read into an empty one.
void measureSection(int rounds) {
    Bench bench;
    auto scene = bench.scene();
    bench.build(*scene, true);
    std::string text;
    std::vector<double> writes, reads;
    for (int r = 0; r < rounds; ++r)
        writes.push_back(timeMs([&] { text = projectfile::sectionText(*scene); }));
    // Each round starts from bare sprites under the names the section refers to, made before the
    // clock starts. Splitting the text and applying its blocks are timed together.
    for (int r = 0; r < rounds; ++r) {
        LevelModel empty;
        for (int i = 0; i < 2000; ++i)
            empty.items["sprite" + std::to_string(i)].makeSprite();
        reads.push_back(timeMs([&] {
            std::vector<projectfile::SectionBlock> blocks;
            LoadReport report;
            projectfile::splitSection(text, 1, blocks, report);
            projectfile::applySection(empty, blocks, report);
        }));
    }
    std::printf("the section alone (%zu bytes): written in %.1f ms, read in %.1f ms\n", text.size(), medianMs(writes),
                medianMs(reads));
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, which keeps the sample lists from
    // being empty.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Alternating, so a machine that slows down in the middle weighs on both.
    Figures without = measure(false, rounds), with = measure(true, rounds);
    const Figures without2 = measure(false, rounds), with2 = measure(true, rounds);
    // The lower of the two medians is kept for each figure on its own, so a slow spell during one
    // run does not count; save and load may therefore come from different runs.
    without.text = std::min(without.text, without2.text);
    with.text = std::min(with.text, with2.text);
    without.save = std::min(without.save, without2.save);
    without.load = std::min(without.load, without2.load);
    with.save = std::min(with.save, with2.save);
    with.load = std::min(with.load, with2.load);
    std::printf("level without game data: save %.1f ms, load %.1f ms, %ju bytes\n", without.save, without.load,
                without.bytes);
    std::printf("level with 10,000 properties and 1,000 markers: save %.1f ms, load %.1f ms, %ju bytes\n", with.save,
                with.load, with.bytes);
    std::printf("ratio with / without: save %.3f, load %.3f\n", with.save / without.save, with.load / without.load);
    std::printf("of the save, making the text: %.1f ms without, %.1f ms with (ratio %.3f); the rest is the safe "
                "write (temporary file, fsync, rename)\n",
                without.text, with.text, with.text / without.text);
    measureSection(rounds);
    return 0;
}
