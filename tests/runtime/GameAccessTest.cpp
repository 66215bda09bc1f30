// What a game does with a level beyond drawing it whole: parts of it drawn
// between its own things, tile maps read and changed, items' looks and
// uniforms changed, and levels read from memory.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

#include "model/TiledPicture.h"
#include "support/LevelFixture.h"
#include "support/TempDir.h"

namespace {

std::size_t differingPixels(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize())
        return static_cast<std::size_t>(-1);
    std::size_t n = 0;
    for (unsigned x = 0; x < a.getSize().x; ++x)
        for (unsigned y = 0; y < a.getSize().y; ++y)
            n += a.getPixel(x, y) != b.getPixel(x, y);
    return n;
}

class GameAccess : public ::testing::Test {
protected:
    void SetUp() override {
        project = orntest::writeFixtureLevel(dir.path());
        const orn::LoadResult result = level.loadFromFile(project);
        ASSERT_TRUE(result.clean()) << result.text();
        ASSERT_TRUE(target.create(240, 160));
        sf::View view({orntest::FixtureCenterX, orntest::FixtureCenterY},
                      {240.f * orntest::FixtureZoom * 1.5f, 160.f * orntest::FixtureZoom * 1.5f});
        target.setView(view);
        level.setShaderTime(0.25f);
    }
    // The picture of whatever `draw` puts on the cleared target.
    sf::Image picture(const std::function<void(sf::RenderTarget&)>& draw) {
        target.clear(orn::EditorBackground);
        draw(target);
        target.display();
        return target.getTexture().copyToImage();
    }
    sf::Image whole() {
        return picture([&](sf::RenderTarget& t) { t.draw(level); });
    }

    sf::Context context;
    orntest::TempDir dir;
    std::string project;
    orn::Level level;
    sf::RenderTexture target;
};

} // namespace

TEST_F(GameAccess, LayersDrawnInRangesMakeTheWholeLevel) {
    EXPECT_EQ(level.layersInUse(), (std::vector<int>{-1, 0, 1, 2, 3, 4, 127}));
    const sf::Image all = whole();
    struct Case {
        std::vector<std::pair<int, int>> ranges;
        bool sameAsWhole;
    } cases[] = {
        {{{-128, 0}, {1, 126}}, true}, {{{-128, -1}, {0, 0}, {1, 2}, {3, 126}}, true},
        {{{-128, 126}}, true},         {{{-128, 0}}, false},
        {{{1, 126}}, false},           {{{1, 0}, {-128, 126}}, true}, // an empty range draws nothing
    };
    for (const Case& c : cases) {
        const sf::Image split = picture([&](sf::RenderTarget& t) {
            for (const auto& [first, last] : c.ranges)
                t.draw(level.layers(first, last));
        });
        if (c.sameAsWhole) {
            EXPECT_EQ(differingPixels(split, all), 0u) << c.ranges.size() << " ranges from " << c.ranges[0].first;
        } else {
            EXPECT_GT(differingPixels(split, all), 100u) << c.ranges[0].first;
        }
    }
    // Only the hidden item (4) and the never-drawn layer 127 are above 3: nothing shows.
    const sf::Image blank = picture([](sf::RenderTarget&) {});
    EXPECT_EQ(differingPixels(picture([&](sf::RenderTarget& t) { t.draw(level.layers(4, 127)); }), blank), 0u);
    // A thing of the game's own drawn between the layers hides the lower ones only.
    sf::RectangleShape player({400.f, 400.f});
    player.setPosition(-200.f, -200.f);
    player.setFillColor(sf::Color::Magenta);
    const sf::Image between = picture([&](sf::RenderTarget& t) {
        t.draw(level.layers(-128, 0));
        t.draw(player);
        t.draw(level.layers(1, 126));
    });
    const sf::Image upper = picture([&](sf::RenderTarget& t) {
        t.draw(player);
        t.draw(level.layers(1, 126));
    });
    EXPECT_EQ(differingPixels(between, upper), 0u);
    EXPECT_GT(differingPixels(between, all), 100u);
}

TEST_F(GameAccess, TileMapCellsAreFoundReadAndWritten) {
    // "ground": 8 x 5 cells of 16 units at (-120, -70), scaled 2: a cell is 32 x 32 in the level.
    orn::TileMapRef ground = level.tileMap("ground");
    ASSERT_TRUE(ground);
    EXPECT_FALSE(level.tileMap("hero")) << "a sprite is no tile map";
    EXPECT_FALSE(level.tileMap("nobody"));
    EXPECT_EQ(ground.size(), sf::Vector2u(8, 5));
    EXPECT_EQ(ground.tileSize(), sf::Vector2f(16.f, 16.f));
    ASSERT_NE(ground.transform(), nullptr);
    EXPECT_EQ(ground.transform()->getPosition(), sf::Vector2f(-120.f, -70.f));

    struct Case {
        sf::Vector2f point;
        bool inside;
        sf::Vector2u cell;
    } cases[] = {
        {{-120.f, -70.f}, true, {0, 0}}, {{-88.1f, -38.1f}, true, {0, 0}}, {{-88.f, -70.f}, true, {1, 0}},
        {{-23.f, -5.f}, true, {3, 2}},   {{135.9f, 89.9f}, true, {7, 4}},  {{136.f, 0.f}, false, {}},
        {{-120.1f, 0.f}, false, {}},     {{0.f, 90.f}, false, {}},         {{0.f, -70.1f}, false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<sf::Vector2u> cell = ground.cellAt(c.point);
        EXPECT_EQ(cell.has_value(), c.inside) << c.point.x << "," << c.point.y;
        if (cell && c.inside) {
            EXPECT_EQ(*cell, c.cell) << c.point.x << "," << c.point.y;
        }
    }
    const sf::FloatRect rect = ground.cellBounds({3, 2});
    EXPECT_EQ(rect, sf::FloatRect(-24.f, -6.f, 32.f, 32.f));
    EXPECT_EQ(ground.cellBounds({8, 0}), sf::FloatRect());

    // Tiles are (column + row) % 4.
    EXPECT_EQ(ground.tile({3, 2}), 1);
    EXPECT_EQ(ground.tile({7, 4}), 3);
    EXPECT_EQ(ground.tile({8, 0}), -1);
    EXPECT_EQ(ground.tile({0, 5}), -1);

    const sf::Image before = whole();
    EXPECT_TRUE(ground.setTile({3, 2}, 2));
    EXPECT_EQ(ground.tile({3, 2}), 2);
    EXPECT_FALSE(ground.setTile({8, 2}, 1));
    const sf::Image after = whole();
    EXPECT_GT(differingPixels(before, after), 20u) << "the changed cell is drawn anew";
    EXPECT_TRUE(ground.setTile({3, 2}, 1));
    EXPECT_EQ(differingPixels(whole(), before), 0u) << "and back";

    // Moving the map moves its cells.
    ground.transform()->move(32.f, 0.f);
    ASSERT_TRUE(ground.cellAt({-23.f, -5.f}));
    EXPECT_EQ(*ground.cellAt({-23.f, -5.f}), sf::Vector2u(2, 2));
}

TEST_F(GameAccess, ItemsLooksAndUniformsAreReadAndChanged) {
    // "flat": a sprite at (60, 40) showing texels (8, 8, 16, 16).
    EXPECT_EQ(level.boundsOf("flat"), sf::FloatRect(60.f, 40.f, 16.f, 16.f));
    EXPECT_EQ(level.textureRectOf("flat"), sf::IntRect(8, 8, 16, 16));
    EXPECT_EQ(level.boundsOf("ground"), sf::FloatRect(-120.f, -70.f, 256.f, 160.f));
    EXPECT_EQ(level.boundsOf("nobody"), sf::FloatRect());
    EXPECT_EQ(level.textureRectOf("ground"), sf::IntRect());
    EXPECT_EQ(level.colorOf("ghost"), sf::Color(128, 255, 128, 200));
    EXPECT_EQ(level.colorOf("nobody"), sf::Color::Transparent);

    const sf::Image before = whole();
    EXPECT_TRUE(level.setColor("flat", sf::Color(255, 0, 0, 255)));
    EXPECT_EQ(level.colorOf("flat"), sf::Color(255, 0, 0, 255));
    EXPECT_GT(differingPixels(whole(), before), 50u);
    EXPECT_TRUE(level.setColor("flat", sf::Color(255, 255, 255, 120)));
    EXPECT_TRUE(level.setColor("ground", sf::Color(0, 0, 255, 255)));
    EXPECT_GT(differingPixels(whole(), before), 1000u) << "the tile map is redrawn in its new colour";
    EXPECT_TRUE(level.setColor("ground", sf::Color::White));
    EXPECT_EQ(differingPixels(whole(), before), 0u);
    EXPECT_FALSE(level.setColor("nobody", sf::Color::Red));

    // "hero"'s fragment shader declares vec4 tint, float time, float gain (saved as 1.5);
    // "ghost"'s vertex shader float amplitude.
    struct Case {
        std::function<orn::UniformResult()> set;
        orn::UniformResult result;
        const char* what;
    } cases[] = {
        {[&] { return level.setUniform("hero", "gain", 1.5f); }, orn::UniformResult::Set, "gain float"},
        {[&] { return level.setUniform("hero", "gain", 2); }, orn::UniformResult::WrongType, "gain int"},
        {[&] { return level.setUniform("hero", "tint", sf::Glsl::Vec3(1.f, 1.f, 1.f)); }, orn::UniformResult::WrongType,
         "tint vec3"},
        {[&] { return level.setUniform("hero", "glow", 1.f); }, orn::UniformResult::NoSuchUniform, "glow"},
        {[&] { return level.setUniform("flat", "gain", 1.f); }, orn::UniformResult::NoSuchUniform, "no shader"},
        {[&] { return level.setUniform("nobody", "gain", 1.f); }, orn::UniformResult::NoSuchItem, "nobody"},
        {[&] { return level.setUniform("ghost", "amplitude", 6.f); }, orn::UniformResult::Set, "amplitude"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set(), c.result) << c.what;
    // The saved values again change nothing; other values change the picture.
    EXPECT_EQ(differingPixels(whole(), before), 0u);
    ASSERT_EQ(level.setUniform("hero", "tint", sf::Glsl::Vec4(0.f, 1.f, 0.f, 1.f)), orn::UniformResult::Set);
    EXPECT_GT(differingPixels(whole(), before), 50u);
    ASSERT_EQ(level.setUniform("hero", "tint", sf::Glsl::Vec4(1.f, 0.5f, 0.25f, 1.f)), orn::UniformResult::Set);
    EXPECT_EQ(differingPixels(whole(), before), 0u);
    ASSERT_EQ(level.setUniform("ghost", "amplitude", 20.f), orn::UniformResult::Set);
    EXPECT_GT(differingPixels(whole(), before), 50u);
}

TEST_F(GameAccess, LevelFromMemoryIsTheLevelFromItsFile) {
    const std::string text = orntest::readFile(project);
    const sf::Image fromFile = whole();
    orn::Level copy;
    const orn::LoadResult result = copy.loadFromMemory(text, dir.path().string(), "packed.orn");
    ASSERT_TRUE(result.clean()) << result.text();
    EXPECT_EQ(copy.itemNames(), level.itemNames());
    copy.setShaderTime(0.25f);
    EXPECT_EQ(differingPixels(picture([&](sf::RenderTarget& t) { t.draw(copy); }), fromFile), 0u);

    struct Case {
        std::string text;
        bool opened;
        const char* message;
    } cases[] = {
        {"", false, "packed.orn: "},
        {"#1.2\n0\n", false, "packed.orn: "},
        {text.substr(0, text.find("shade ")), true, "packed.orn:"},
    };
    for (const Case& c : cases) {
        orn::Level other;
        const orn::LoadResult r = other.loadFromMemory(c.text, dir.path().string(), "packed.orn");
        EXPECT_EQ(bool(r), c.opened) << r.text();
        ASSERT_FALSE(r.problems.empty());
        EXPECT_EQ(r.problems.front().message.rfind(c.message, 0), 0u) << r.text();
    }
    // Without the root the level's files are not found.
    orn::Level rootless;
    const orn::LoadResult lost = rootless.loadFromMemory(text, (dir.path() / "elsewhere").string());
    EXPECT_TRUE(lost);
    EXPECT_FALSE(lost.clean());
    EXPECT_EQ(lost.problems.front().kind, orn::LoadProblem::Kind::MissingFile);
}

// A level whose files all come from the game (a map of names to bytes, as an
// archive gives them): it is the level its files on disk make, nothing is
// read from the disk, and what the map lacks is reported as missing.
TEST_F(GameAccess, LevelThroughAFileOpenerComesFromTheGamesFilesOnly) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> pack; // "pack/Projects/..." -> bytes
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        if (entry.is_regular_file())
            pack["pack/" + entry.path().lexically_relative(dir.path()).string()] =
                orntest::readFile(entry.path().string());
    const std::string packed = "pack/" + fs::path(project).lexically_relative(dir.path()).string();
    ASSERT_TRUE(pack.count(packed));
    std::vector<std::string> asked;
    auto opener = [&](const std::map<std::string, std::string>& files) {
        return [&asked, &files](const std::string& path, std::string& bytes) {
            asked.push_back(path);
            const auto found = files.find(fs::path(path).lexically_normal().string());
            if (found == files.end())
                return false;
            bytes = found->second;
            return true;
        };
    };
    ASSERT_FALSE(fs::exists("pack")) << "the test's names must not be on the disk";

    const sf::Image fromFiles = whole();
    orn::Level packedLevel;
    const orn::LoadResult result = packedLevel.loadThrough(opener(pack), packed);
    ASSERT_TRUE(result.clean()) << result.text();
    EXPECT_EQ(packedLevel.itemNames(), level.itemNames());
    packedLevel.setShaderTime(0.25f);
    EXPECT_EQ(differingPixels(picture([&](sf::RenderTarget& t) { t.draw(packedLevel); }), fromFiles), 0u);
    // The project file, an image and a shader source at least, all by the level's names.
    std::set<std::string> kinds;
    for (const std::string& path : asked) {
        EXPECT_EQ(path.rfind("pack/", 0), 0u) << path;
        kinds.insert(fs::path(path).extension().string());
    }
    for (const char* kind : {".orn", ".png", ".frag"})
        EXPECT_TRUE(kinds.count(kind)) << kind;

    // Each kind of file the opener has not is missing; so is the level itself.
    for (const char* kind : {".png", ".frag"}) {
        std::map<std::string, std::string> fewer = pack;
        std::string gone;
        for (auto it = fewer.begin(); it != fewer.end(); ++it)
            if (fs::path(it->first).extension() == kind) {
                gone = it->first;
                fewer.erase(it);
                break;
            }
        ASSERT_FALSE(gone.empty()) << kind;
        orn::Level partial;
        const orn::LoadResult r = partial.loadThrough(opener(fewer), packed);
        EXPECT_TRUE(r) << r.text();
        const bool named = std::any_of(r.problems.begin(), r.problems.end(), [&](const orn::LoadProblem& p) {
            return p.kind == orn::LoadProblem::Kind::MissingFile && fs::path(p.file).lexically_normal() == gone;
        });
        EXPECT_TRUE(named) << gone << "\n" << r.text();
    }
    orn::Level none;
    const orn::LoadResult absent = none.loadThrough(opener({}), packed);
    EXPECT_FALSE(absent);
    ASSERT_FALSE(absent.problems.empty());
    EXPECT_NE(absent.problems.front().message.find("no such file"), std::string::npos) << absent.text();
    // An opener that throws fails the load; nothing escapes to the game.
    const orn::LoadResult thrown = none.loadThrough(
        [](const std::string&, std::string&) -> bool { throw std::runtime_error("archive damaged"); }, packed);
    EXPECT_FALSE(thrown) << thrown.text();
    EXPECT_TRUE(none.itemNames().empty());
}

namespace {

// The fixture's fire: 200 particles at most, three every 0.05 s, living 1.5 s.
const char* FireRecord =
    "0 20 255 64 0 255 90 1 5 0.5 1.5 200 7 0 360 3 0.05 0 255 220 80 255 0 -10 0 6 30 1 0 0 0 0.5 1.5 ";

std::size_t litPixels(const sf::Image& image) {
    std::size_t n = 0;
    for (unsigned x = 0; x < image.getSize().x; ++x)
        for (unsigned y = 0; y < image.getSize().y; ++y)
            n += image.getPixel(x, y) != orn::EditorBackground;
    return n;
}

} // namespace

TEST_F(GameAccess, ParticleEffectsFromPartFilesSpawnWhereTheGameSays) {
    orntest::writeFile(dir.file("fire.part"), FireRecord);
    orn::ParticleEffect fire;
    std::string why;
    ASSERT_TRUE(fire.loadFromFile(dir.file("fire.part"), &why)) << why;
    fire.spawnAt({40.f, 0.f});
    for (int i = 0; i < 20; ++i)
        fire.update(sf::seconds(1.f / 60.f));
    const std::size_t alive = fire.particleCount();
    EXPECT_GT(alive, 10u);
    const sf::Image there = picture([&](sf::RenderTarget& t) { t.draw(fire); });
    EXPECT_GT(litPixels(there), 20u);
    EXPECT_EQ(fire.transform().getPosition(), sf::Vector2f(40.f, 0.f));

    // A copy is a fresh burst of the same effect.
    orn::ParticleEffect second = fire;
    EXPECT_EQ(second.particleCount(), 0u);
    second.spawnAt({-40.f, 0.f});
    for (int i = 0; i < 20; ++i)
        second.update(sf::seconds(1.f / 60.f));
    EXPECT_GT(second.particleCount(), 10u);
    EXPECT_GT(differingPixels(picture([&](sf::RenderTarget& t) { t.draw(second); }), there), 20u) << "elsewhere";

    // Spawning again starts afresh.
    fire.spawnAt({0.f, 0.f});
    EXPECT_EQ(fire.particleCount(), 0u);

    struct Case {
        const char* file;
        const char* content; // null: not written
    } refused[] = {{"short.part", "1 2 3"}, {"words.part", "fire and smoke"}, {"absent.part", nullptr}};
    for (const Case& c : refused) {
        if (c.content)
            orntest::writeFile(dir.file(c.file), c.content);
        orn::ParticleEffect effect = second;
        const std::size_t before = effect.particleCount();
        std::string reason;
        EXPECT_FALSE(effect.loadFromFile(dir.file(c.file), &reason)) << c.file;
        EXPECT_FALSE(reason.empty()) << c.file;
        EXPECT_EQ(effect.particleCount(), before);
    }
}

TEST_F(GameAccess, TileMapFilesDrawAndAnswerLikeLevelMaps) {
    // 3 x 2 cells, columns [1, 2], [3, 0], [2, 1].
    orntest::writeBytes(dir.file("small.tmap"), {3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 2, 0, 1, 0});
    sf::Image strip;
    strip.create(64, 16, sf::Color::Red);
    sf::Texture tiles;
    ASSERT_TRUE(tiles.loadFromImage(strip));
    orn::TileMapFile map;
    std::string why;
    ASSERT_TRUE(map.loadFromFile(dir.file("small.tmap"), &tiles, {16, 16}, {20, 20}, &why)) << why;
    orn::TileMapRef cells = map.map();
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells.size(), sf::Vector2u(3, 2));
    EXPECT_EQ(cells.tile({0, 1}), 2);
    EXPECT_EQ(cells.tile({1, 0}), 3);
    cells.transform()->setPosition(-30.f, -20.f);
    ASSERT_TRUE(cells.cellAt({-30.f + 45.f, -20.f + 25.f}));
    EXPECT_EQ(*cells.cellAt({-30.f + 45.f, -20.f + 25.f}), sf::Vector2u(2, 1));
    EXPECT_GT(litPixels(picture([&](sf::RenderTarget& t) { t.draw(map); })), 500u);

    orntest::writeBytes(dir.file("cut.tmap"), {9, 0, 0, 0, 9, 0, 0, 0, 1, 0});
    EXPECT_FALSE(map.loadFromFile(dir.file("cut.tmap"), &tiles, {16, 16}, {20, 20}, &why));
    EXPECT_FALSE(map.loadFromFile(dir.file("small.tmap"), &tiles, {0, 16}, {20, 20}, &why));
    EXPECT_EQ(map.map().size(), sf::Vector2u(3, 2)) << "a refused file changes nothing";
    EXPECT_EQ(map.map().transform()->getPosition(), sf::Vector2f(-30.f, -20.f));
}

TEST_F(GameAccess, PicturesDrawnInTilesAreThePictureDrawnWhole) {
    // One tile is the picture itself. In several, each tile's view is
    // computed from its own centre, and a texel boundary that falls exactly on
    // a pixel's centre may round to its other side there: such a pixel shows
    // what its neighbour shows in the whole picture, while a tile drawn at the
    // wrong place would show something else in most of its pixels.
    struct Case {
        sf::Vector2u size;
        unsigned tile;
        bool exact;
    } cases[] = {{{200, 150}, 4096, true}, {{200, 150}, 64, false}, {{256, 300}, 64, false}, {{203, 97}, 50, false}};
    for (const Case& c : cases) {
        const orn::ViewPoint camera{{orntest::FixtureCenterX, orntest::FixtureCenterY}, orntest::FixtureZoom};
        const sf::Image whole = level.render(c.size, camera);
        const std::string file = dir.file("tiled.png");
        const fileio::WriteResult written = orn::writeLevelPicture(level, c.size, camera, file, c.tile);
        ASSERT_TRUE(written) << written.reason;
        sf::Image tiled;
        ASSERT_TRUE(tiled.loadFromFile(file));
        ASSERT_EQ(tiled.getSize(), c.size);
        const std::size_t off = differingPixels(whole, tiled);
        if (c.exact) {
            EXPECT_EQ(off, 0u) << c.size.x << "x" << c.size.y << " in tiles of " << c.tile;
            continue;
        }
        // Every pixel is the whole picture's there or at a neighbour's place.
        std::size_t unmatched = 0;
        for (int x = 0; x < int(c.size.x); ++x)
            for (int y = 0; y < int(c.size.y); ++y) {
                const sf::Color t = tiled.getPixel(unsigned(x), unsigned(y));
                bool near = false;
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    for (int dy = -1; dy <= 1 && !near; ++dy) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= int(c.size.x) || ny >= int(c.size.y))
                            continue;
                        const sf::Color w = whole.getPixel(unsigned(nx), unsigned(ny));
                        near = std::max({std::abs(w.r - t.r), std::abs(w.g - t.g), std::abs(w.b - t.b),
                                         std::abs(w.a - t.a)}) <= 24;
                    }
                unmatched += !near;
            }
        // Antialiased edges crossing a seam blend a little differently: a
        // handful of pixels in a thousand at most.
        EXPECT_LE(unmatched * 1000, std::size_t(c.size.x) * c.size.y)
            << c.size.x << "x" << c.size.y << " in tiles of " << c.tile << " (" << off << " pixels differ)";
    }
    // A picture that cannot be written says why, and leaves nothing.
    const fileio::WriteResult refused =
        orn::writeLevelPicture(level, {300, 300}, {}, dir.file("no-such-folder/x.png"), 128);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.reason.empty());
}
