// The CPU drawing of a level (model/SoftwarePicture.h) against the OpenGL
// drawing games and the editor use: wherever the CPU path says it draws a
// level exactly, its picture and Level::render's differ in no pixel, for
// every blend mode and 8-bit value, tile maps at whole, half and double
// pixels, pictures drawn in tiles, and the imports of Tiled's example maps.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/SoftwarePicture.h"
#include "model/TiledPicture.h"
#include "support/LevelFixture.h"
#include "support/TempDir.h"
#include "tilemap/Tmx.h"
#include "tilemap/TmxImport.h"

namespace fs = std::filesystem;

namespace {

std::size_t differingPixels(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize())
        return std::size_t(-1);
    std::size_t differing = 0;
    const sf::Uint8 *p = a.getPixelsPtr(), *q = b.getPixelsPtr();
    for (std::size_t i = 0; i < std::size_t(a.getSize().x) * a.getSize().y; ++i)
        differing += std::memcmp(p + i * 4, q + i * 4, 4) != 0;
    return differing;
}

// One item line of a project file (ProjectFile.cpp's layout).
struct Line {
    explicit Line(std::string n) : name(std::move(n)) {}
    std::string name;
    sf::Color color = sf::Color::White;
    int kind = 2; // 1 tile map, 2 sprite
    int texture = 0;
    int layer = 0;
    int blend = 2;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    std::string data; // the kind's fields
};

std::string projectText(const std::vector<std::string>& images, const std::vector<Line>& lines, bool smooth = false,
                        const std::vector<std::string>& flipLines = {}) {
    std::ostringstream out;
    out << "#1.3\n#texture_loc\n" << images.size() << "\n";
    for (const std::string& image : images)
        out << "3 " << image << ' ' << (smooth ? 1 : 0) << " 0\n";
    out << "#other_objects\n" << lines.size() << "\n";
    for (const Line& l : lines)
        out << l.name << ' ' << int(l.color.r) << ' ' << int(l.color.g) << ' ' << int(l.color.b) << ' '
            << int(l.color.a) << ' ' << l.kind << ' ' << l.texture << " -1 -1 1 " << l.layer << ' ' << l.blend << ' '
            << l.x << ' ' << l.y << ' ' << l.rotation << ' ' << l.scaleX << ' ' << l.scaleY << " 0 0 " << l.data
            << "\n";
    if (!flipLines.empty()) {
        out << "#level_data 1\n#block tilemap_flips " << flipLines.size() << "\n";
        for (const std::string& line : flipLines)
            out << line << "\n";
    }
    return out.str();
}

std::string spriteData(int left, int top, int width, int height) {
    return std::to_string(left) + ' ' + std::to_string(top) + ' ' + std::to_string(width) + ' ' +
           std::to_string(height) + ' ';
}

std::string mapData(std::uint32_t textureTile, std::uint32_t tile, const TileGrid& grid, std::uint32_t gap = 0) {
    std::string out = std::to_string(gap) + ' ' + std::to_string(textureTile) + ' ' + std::to_string(textureTile) +
                      ' ' + std::to_string(grid.size()) + ' ' + std::to_string(grid.empty() ? 0 : grid[0].size()) +
                      ' ' + std::to_string(tile) + ' ' + std::to_string(tile) + ' ';
    for (const auto& column : grid)
        for (std::uint16_t t : column)
            out += std::to_string(t) + ' ';
    return out;
}

// A level in a temporary root: Projects/<name>.orn and its images.
struct TestLevel {
    orntest::TempDir dir;
    std::string project;
    TestLevel(const std::string& text, const std::vector<std::pair<std::string, sf::Image>>& images) {
        fs::create_directories(dir.path() / "Projects" / "l");
        for (const auto& [name, image] : images)
            EXPECT_TRUE(image.saveToFile(dir.file(name)));
        project = dir.file("Projects/l.orn");
        orntest::writeFile(project, text);
    }
};

// Both drawings of `project` at `size` and `camera`; the CPU one only when it
// says it is exact (`exact` tells).
struct Pictures {
    sf::Image gl, cpu;
    bool exact = false;
};

Pictures drawBoth(const std::string& project, const std::string& root, sf::Vector2u size, const orn::ViewPoint& camera,
                  bool clean = true) {
    Pictures p;
    orn::Level level;
    const orn::LoadResult result = level.loadFromFile(project, root);
    EXPECT_EQ(result.clean(), clean) << result.text();
    p.gl = level.render(size, camera);
    orn::SoftwareLevel soft;
    EXPECT_TRUE(soft.load(project, root));
    EXPECT_TRUE(soft.drawable()) << soft.reason();
    p.exact = soft.exactAt(size, camera);
    if (p.exact)
        p.cpu = soft.render(size, camera);
    return p;
}

// A strip of four 16 px tiles with translucent borders, as the benchmark's.
sf::Image benchStrip() {
    sf::Image strip;
    strip.create(64, 16);
    const sf::Color colours[4] = {{200, 60, 40}, {40, 180, 90}, {50, 90, 220}, {230, 200, 40}};
    for (unsigned x = 0; x < 64; ++x)
        for (unsigned y = 0; y < 16; ++y)
            strip.setPixel(x, y, x % 16 == 0 || y == 0 ? sf::Color(255, 255, 255, 180) : colours[x / 16]);
    return strip;
}

TileGrid benchGrid(std::uint32_t side) {
    TileGrid grid(side, std::vector<std::uint16_t>(side));
    for (std::uint32_t x = 0; x < side; ++x)
        for (std::uint32_t y = 0; y < side; ++y)
            grid[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3 + (x * y) % 5) % 4);
    return grid;
}

} // namespace

// Every blend mode over a background of many values, with and without a
// vertex colour, for every 8-bit source value and alpha: the CPU's
// arithmetic is the driver's.
TEST(SoftwarePicture, BlendModesAndColoursMatchTheDriverForEveryValue) {
    sf::Image source, below;
    source.create(256, 256);
    below.create(256, 256);
    for (unsigned x = 0; x < 256; ++x)
        for (unsigned y = 0; y < 256; ++y) {
            source.setPixel(x, y, sf::Color(x, 255 - x, y, y));
            below.setPixel(
                x, y,
                sf::Color((x * 37 + y * 11) & 255, (x * 5 + y * 101) & 255, (x + y) & 255, (x * 13 + y * 7) & 255));
        }
    for (int blend = 0; blend < 4; ++blend)
        for (const sf::Color colour : {sf::Color::White, sf::Color(201, 77, 140, 163)}) {
            SCOPED_TRACE("blend " + std::to_string(blend) + " colour " + std::to_string(colour.r));
            Line base("below");
            base.texture = 1;
            base.blend = 0;
            base.data = spriteData(0, 0, 256, 256);
            Line top("top");
            top.blend = blend;
            top.color = colour;
            top.layer = 1;
            top.data = spriteData(0, 0, 256, 256);
            TestLevel level(projectText({"Projects/l/source.png", "Projects/l/below.png"}, {top, base}),
                            {{"Projects/l/source.png", source}, {"Projects/l/below.png", below}});
            const Pictures p = drawBoth(level.project, level.dir.path().string(), {256, 256}, {{128.f, 128.f}, 1.f});
            ASSERT_TRUE(p.exact);
            EXPECT_EQ(differingPixels(p.cpu, p.gl), 0u);
        }
}

// A tile map (with translucent tile borders, empty cells and a gap in its
// strip) and sprites scaled up and down, at cameras whose pixels are whole
// tiles' fractions or multiples, off the map's corner and half a pixel off:
// 0 differing pixels wherever the CPU path draws. Cameras where a tile
// spans a fraction of pixels are left to OpenGL.
TEST(SoftwarePicture, TileMapsAndSpritesMatchOpenGlWhereverDrawnExactly) {
    sf::Image strip = benchStrip();
    sf::Image gapped;
    gapped.create(64 + 3 * 2, 16, sf::Color::Transparent);
    for (unsigned n = 0; n < 4; ++n)
        gapped.copy(strip, n * 18, 0, sf::IntRect(n * 16, 0, 16, 16));
    TileGrid grid = benchGrid(40);
    grid[3][4] = grid[10][11] = TileMap::EmptyTile;
    Line map("ground");
    map.kind = 1;
    map.data = mapData(16, 16, grid);
    Line second("over");
    second.kind = 1;
    second.texture = 1;
    second.layer = 1;
    second.x = 64;
    second.y = 32;
    second.color = sf::Color(255, 255, 255, 128);
    second.data = mapData(16, 16, benchGrid(8), 2);
    Line sprite("hero");
    sprite.layer = 2;
    sprite.x = 100;
    sprite.y = 40;
    sprite.scaleX = 2;
    sprite.scaleY = 3;
    sprite.blend = 1;
    sprite.data = spriteData(16, 0, 16, 16);
    Line small("mirrored");
    small.layer = 2;
    small.x = 300;
    small.y = 200;
    small.scaleX = 1.f / 3.f;                  // a third: pixel centres fall on texel middles
    small.data = spriteData(48, 16, -48, -16); // texture mirrored by its rectangle
    const std::vector<std::pair<std::string, sf::Image>> images = {{"Projects/l/strip.png", strip},
                                                                   {"Projects/l/gapped.png", gapped}};
    const std::vector<std::string> names = {"Projects/l/strip.png", "Projects/l/gapped.png"};
    TestLevel all(projectText(names, {map, second, sprite, small}), images);
    TestLevel maps(projectText(names, {map, second}), images);
    struct Case {
        const TestLevel& level;
        sf::Vector2u size;
        orn::ViewPoint camera;
        bool exact;
    };
    const Case cases[] = {
        {all, {640, 640}, {{320.f, 320.f}, 1.f}, true},     // the whole map, texel for texel
        {all, {333, 217}, {{101.25f, 77.75f}, 0.5f}, true}, // doubled, odd size, off centre
        {all, {300, 300}, {{320.f, 320.f}, 0.25f}, true},   // four pixels a texel
        {maps, {320, 200}, {{160.f, 100.f}, 2.f}, true},    // half size: 8 px tiles
        {maps, {160, 160}, {{320.f, 320.f}, 4.f}, true},    // a quarter: 4 px tiles
        {maps, {500, 300}, {{200.5f, 150.5f}, 1.f}, true},  // half a pixel off: the maps snap to pixels
        // Left to OpenGL: sprites off the pixel corners (they do not snap),
        // sprites whose pixel centres fall on texel borders (2 texels a
        // pixel), tiles of a fraction of pixels.
        {all, {500, 300}, {{200.5f, 150.5f}, 1.f}, false},
        {all, {160, 160}, {{320.f, 320.f}, 4.f}, false},
        {maps, {300, 300}, {{320.f, 320.f}, 3.f}, false},
        {maps, {64, 64}, {{320.f, 320.f}, 10.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.camera.zoom) + " at " + std::to_string(c.camera.center.x) +
                     (&c.level == &all ? " with sprites" : " maps only"));
        const Pictures p = drawBoth(c.level.project, c.level.dir.path().string(), c.size, c.camera);
        EXPECT_EQ(p.exact, c.exact);
        if (p.exact) {
            EXPECT_EQ(differingPixels(p.cpu, p.gl), 0u);
        }
    }
}

// Each of the eight turns of a cell (Tiled's flip bits, kept in the
// section), on a tile whose quarters differ and whose texels are not square
// in the cell, at whole and doubled pixels.
TEST(SoftwarePicture, TurnedTilesMatchOpenGl) {
    sf::Image tile;
    tile.create(16, 8);
    const sf::Color colours[4] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Yellow};
    for (unsigned x = 0; x < 16; ++x)
        for (unsigned y = 0; y < 8; ++y)
            tile.setPixel(x, y, x == 1 && y == 1 ? sf::Color::White : colours[(y / 4) * 2 + x / 8]);
    TileGrid grid(8, std::vector<std::uint16_t>(2, 0));
    std::vector<std::string> flips;
    for (int turn = 1; turn < 8; ++turn)
        flips.push_back("\"turns\" " + std::to_string(turn) + " 1 " + std::to_string(turn));
    flips.push_back("\"turns\" 99 0 3"); // no such cell: left out, as the model leaves it
    Line map("turns");
    map.kind = 1;
    map.data = "0 16 8 8 2 16 16 ";
    for (const auto& column : grid)
        for (std::uint16_t t : column)
            map.data += std::to_string(t) + ' ';
    TestLevel level(projectText({"Projects/l/t.png"}, {map}, false, flips), {{"Projects/l/t.png", tile}});
    for (const float zoom : {1.f, 0.5f, 0.25f}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const sf::Vector2u size(static_cast<unsigned>(128 / zoom), static_cast<unsigned>(32 / zoom));
        const Pictures p = drawBoth(level.project, level.dir.path().string(), size, {{64.f, 16.f}, zoom}, false);
        ASSERT_TRUE(p.exact);
        EXPECT_EQ(differingPixels(p.cpu, p.gl), 0u);
    }
}

// An item far larger than the picture costs what the picture shows: a
// sprite scaled a million times is drawn, one texel filling the picture; a
// map whose tiles are wider than any picture is left to OpenGL.
TEST(SoftwarePicture, HugeItemsCostOnlyWhatThePictureShows) {
    Line sprite("giant");
    sprite.scaleX = sprite.scaleY = 1e6f;
    sprite.data = spriteData(17, 4, 8, 8);
    TestLevel giant(projectText({"Projects/l/strip.png"}, {sprite}), {{"Projects/l/strip.png", benchStrip()}});
    orn::SoftwareLevel soft;
    ASSERT_TRUE(soft.load(giant.project, giant.dir.path().string()));
    // The middle of the sprite's first texel (17.5, 4.5): 500,000 units in.
    const orn::ViewPoint inside{{500000.f, 500000.f}, 1.f};
    ASSERT_TRUE(soft.exactAt({64, 64}, inside));
    const sf::Image picture = soft.render({64, 64}, inside);
    std::size_t other = 0;
    for (unsigned x = 0; x < 64; ++x)
        for (unsigned y = 0; y < 64; ++y)
            other += picture.getPixel(x, y) != sf::Color(40, 180, 90);
    EXPECT_EQ(other, 0u);

    Line map("vast");
    map.kind = 1;
    map.data = mapData(16, 100000, benchGrid(2));
    TestLevel vast(projectText({"Projects/l/strip.png"}, {map}), {{"Projects/l/strip.png", benchStrip()}});
    orn::SoftwareLevel wide;
    ASSERT_TRUE(wide.load(vast.project, vast.dir.path().string()));
    EXPECT_TRUE(wide.drawable());
    EXPECT_FALSE(wide.exactAt({64, 64}, {{50000.f, 50000.f}, 1.f}));
    EXPECT_TRUE(wide.exactAt({64, 64}, {{100000.f, 100000.f}, 3125.f})); // 32 px tiles: drawn
}

// Pictures larger than a tile are drawn tile by tile by both paths: the PNG
// files hold the same pixels.
TEST(SoftwarePicture, LargePicturesInTilesMatchTheOpenGlFile) {
    Line map("ground");
    map.kind = 1;
    map.data = mapData(16, 16, benchGrid(60));
    TestLevel level(projectText({"Projects/l/strip.png"}, {map}), {{"Projects/l/strip.png", benchStrip()}});
    const std::string root = level.dir.path().string();
    orn::Level gl;
    ASSERT_TRUE(gl.loadFromFile(level.project, root).clean());
    orn::SoftwareLevel soft;
    ASSERT_TRUE(soft.load(level.project, root));
    for (const orn::ViewPoint camera : {orn::ViewPoint{{480.f, 480.f}, 1.f}, orn::ViewPoint{{470.5f, 333.f}, 0.5f}}) {
        const sf::Vector2u size(700, 650);
        ASSERT_TRUE(orn::softwarePictureExact(soft, size, camera, "x.png", 256));
        ASSERT_TRUE(orn::writeLevelPicture(gl, size, camera, level.dir.file("gl.png"), 256));
        ASSERT_TRUE(orn::writeSoftwarePicture(soft, size, camera, level.dir.file("cpu.png"), 256));
        sf::Image a, b;
        ASSERT_TRUE(a.loadFromFile(level.dir.file("gl.png")));
        ASSERT_TRUE(b.loadFromFile(level.dir.file("cpu.png")));
        EXPECT_EQ(differingPixels(a, b), 0u);
    }
}

// What the CPU path leaves to OpenGL: anything it would draw differently.
TEST(SoftwarePicture, LevelsItCannotDrawExactlyAreLeftToOpenGl) {
    Line sprite("hero");
    sprite.data = spriteData(0, 0, 16, 16);
    const auto text = [&](Line l, bool smooth = false) { return projectText({"Projects/l/strip.png"}, {l}, smooth); };
    Line rotated = sprite;
    rotated.rotation = 90;
    Line flattened = sprite;
    flattened.scaleX = -1;
    Line outside = sprite;
    outside.data = spriteData(60, 0, 16, 16);
    struct Case {
        const char* what;
        std::string text;
        bool drawable;
    };
    const Case cases[] = {
        {"a plain sprite", text(sprite), true},
        {"a rotated sprite", text(rotated), false},
        {"a mirrored scale", text(flattened), false},
        {"a smoothed texture", text(sprite, true), false},
        {"a rectangle past the texture", text(outside), false},
        {"a missing texture", projectText({"Projects/l/none.png"}, {sprite}), false},
        {"a line the reader drops", text(sprite) + "trailing words\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLevel level(c.text, {{"Projects/l/strip.png", benchStrip()}});
        orn::SoftwareLevel soft;
        ASSERT_TRUE(soft.load(level.project, level.dir.path().string()));
        EXPECT_EQ(soft.drawable(), c.drawable) << soft.reason();
    }
    // The fixture level: shaders and a particle system.
    orntest::TempDir dir;
    const std::string fixture = orntest::writeFixtureLevel(dir.path());
    orn::SoftwareLevel withShaders;
    ASSERT_TRUE(withShaders.load(fixture, dir.path().string()));
    EXPECT_FALSE(withShaders.drawable());
    orn::SoftwareLevel none;
    std::string why;
    EXPECT_FALSE(none.load("/nonexistent/Projects/x.orn", "", &why));
    EXPECT_EQ(why, "no such file");
}

// Tiled's example maps, imported layer by layer into tile maps (each
// layer's strip, offset and opacity), drawn both ways at whole and doubled
// pixels: the same picture.
TEST(SoftwarePicture, TiledExampleMapsMatchOpenGl) {
    const std::string examples = "/usr/share/doc/tiled/examples";
    if (!fs::exists(examples + "/desert.tmx"))
        GTEST_SKIP() << "Tiled's example maps are not installed (package tiled)";
    std::size_t compared = 0;
    for (const char* name :
         {"desert.tmx", "sewers.tmx", "sewer_automap/rule_001.tmx", "sewer_automap/sewers.tmx", "rpg/island.tmx"}) {
        SCOPED_TRACE(name);
        orn::TmxImport plan;
        std::string reason;
        ASSERT_TRUE(orn::loadTmxImport(examples + "/" + name, plan, reason, orn::MaxStripWidth, examples)) << reason;
        orntest::TempDir dir;
        fs::create_directories(dir.path() / "Projects" / "l");
        std::vector<std::string> images;
        for (std::size_t i = 0; i < plan.strips.size(); ++i) {
            images.push_back("Projects/l/strip" + std::to_string(i) + ".png");
            ASSERT_TRUE(plan.strips[i].image.saveToFile(dir.file(images.back())));
        }
        std::vector<Line> lines;
        std::vector<std::string> flipLines;
        float width = 0, height = 0;
        for (const orn::TmxLayerImport& layer : plan.layers) {
            Line l("layer" + std::to_string(lines.size()));
            l.kind = 1;
            l.texture = static_cast<int>(layer.strip);
            l.layer = static_cast<int>(lines.size());
            l.x = layer.position.x;
            l.y = layer.position.y;
            l.color.a = static_cast<sf::Uint8>(std::lround(layer.opacity * 255.f));
            const orn::TmxStrip& strip = plan.strips[layer.strip];
            l.data = std::to_string(0) + ' ' + std::to_string(strip.tileWidth) + ' ' +
                     std::to_string(strip.tileHeight) + ' ' + std::to_string(layer.width) + ' ' +
                     std::to_string(layer.height) + ' ' + std::to_string(layer.tileWidth) + ' ' +
                     std::to_string(layer.tileHeight) + ' ';
            for (const auto& column : layer.tiles)
                for (std::uint16_t t : column)
                    l.data += std::to_string(t) + ' ';
            for (std::size_t x = 0; x < layer.flips.size(); ++x)
                for (std::size_t y = 0; y < layer.flips[x].size(); ++y)
                    if (layer.flips[x][y])
                        flipLines.push_back("\"" + l.name + "\" " + std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                                            std::to_string(int(layer.flips[x][y])));
            width = std::max(width, float(layer.width * layer.tileWidth));
            height = std::max(height, float(layer.height * layer.tileHeight));
            lines.push_back(l);
        }
        const std::string project = dir.file("Projects/l.orn");
        orntest::writeFile(project, projectText(images, lines, false, flipLines));
        if (std::string(name) == "rpg/island.tmx") {
            EXPECT_FALSE(flipLines.empty()); // its turned tiles are drawn turned
        }
        for (const float zoom : {1.f, 0.5f}) {
            const sf::Vector2u size(static_cast<unsigned>(std::min(width / zoom, 1024.f)),
                                    static_cast<unsigned>(std::min(height / zoom, 1024.f)));
            const orn::ViewPoint camera{{size.x * zoom / 2.f, size.y * zoom / 2.f}, zoom};
            const Pictures p = drawBoth(project, dir.path().string(), size, camera);
            ASSERT_TRUE(p.exact);
            EXPECT_EQ(differingPixels(p.cpu, p.gl), 0u);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 10u);
}
