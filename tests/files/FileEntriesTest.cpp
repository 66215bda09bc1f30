// Window-free parts of the Files panel: kinds and icon cells, listing, the
// grid's column count, the shipped artwork.
#include "files/Files.h"
#include "support/TempDir.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using orntest::TempDir;

namespace {

struct EntryCase {
    const char* name;
    bool isDirectory;
    FileKind kind;
    int cell;
};

// Every rule of the kind and icon tables, on real folder entries.
const EntryCase entryCases[] = {
    {"a.txt", false, FileKind::Other, 2},
    {"b.png", false, FileKind::Image, 3},
    {"c.jpg", false, FileKind::Image, 4},
    {"d.bmp", false, FileKind::Image, 5},
    {"e.glsl", false, FileKind::Shader, 6},
    {"f.part", false, FileKind::ParticleFile, 7},
    {"g.tmap", false, FileKind::TileMapFile, 8},
    {"h.tmx", false, FileKind::TmxFile, 9},
    {"i.tsx", false, FileKind::TilesetFile, 10},
    {"h.tmx.txt", false, FileKind::Other, 2},        // ".txt" comes first in the table
    {"readme", false, FileKind::Other, 1},           // no extension at all
    {"a.txt.png", false, FileKind::Other, 2},        // first extension in table order wins
    {"a.tmap.bak", false, FileKind::TileMapFile, 8}, // matched anywhere, not only at the end
    {"PHOTO.PNG", false, FileKind::Other, 1},        // case-sensitive
    {"glow.frag", false, FileKind::Shader, 6},       // the GLSL stage extensions are shaders too,
    {"glow.fs", false, FileKind::Shader, 6},         // shown with the shader icon
    {"wave.vert", false, FileKind::Shader, 6},
    {"wave.vs", false, FileKind::Shader, 6},
    {"fx.part.frag", false, FileKind::Shader, 6}, // a stage extension ends the name: it tells
    {"notes.vsd", false, FileKind::Other, 1},     // short stage extensions count only at the end
    {"a.frag.txt", false, FileKind::Other, 2},
    {"x.png", true, FileKind::Folder, 0}, // a folder is a folder whatever its name
    {"shaders", true, FileKind::Folder, 0},
};

} // namespace

TEST(FileEntries, KindsAndIconCellsOfListedEntries) {
    TempDir dir;
    for (const EntryCase& entry : entryCases) {
        if (entry.isDirectory)
            fs::create_directory(dir.path() / entry.name);
        else
            orntest::writeFile(dir.file(entry.name), "x");
    }
    std::vector<std::string> names;
    std::vector<FileKind> kinds;
    ASSERT_TRUE(fileentries::listFolder(dir.path().string(), names, kinds));
    ASSERT_EQ(names.size(), std::size(entryCases));
    ASSERT_EQ(kinds.size(), names.size());
    for (const EntryCase& entry : entryCases) {
        SCOPED_TRACE(entry.name);
        auto found = std::find(names.begin(), names.end(), entry.name);
        ASSERT_NE(found, names.end());
        EXPECT_EQ(kinds[static_cast<std::size_t>(found - names.begin())], entry.kind);
        EXPECT_EQ(fileentries::classify(entry.name, entry.isDirectory), entry.kind);
        EXPECT_EQ(fileentries::iconCell(entry.name, entry.isDirectory), entry.cell);
    }
}

TEST(FileEntries, AtlasCellsAreSquaresAsHighAsTheAtlas) {
    EXPECT_EQ(fileentries::atlasCellRect(0, 100), sf::IntRect(0, 0, 100, 100));
    EXPECT_EQ(fileentries::atlasCellRect(8, 100), sf::IntRect(800, 0, 100, 100));
    // Cells start every 100 pixels even when the artwork is drawn at another height.
    EXPECT_EQ(fileentries::atlasCellRect(3, 64), sf::IntRect(300, 0, 64, 64));
}

TEST(FileEntries, FolderThatCannotBeListedGivesNoEntries) {
    TempDir dir;
    std::vector<std::string> names{"stale"};
    std::vector<FileKind> kinds{FileKind::Other};
    EXPECT_FALSE(fileentries::listFolder(dir.file("missing"), names, kinds));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(kinds.empty());

    orntest::writeFile(dir.file("plain"), "not a folder");
    EXPECT_FALSE(fileentries::listFolder(dir.file("plain"), names, kinds));
    EXPECT_TRUE(names.empty());
}

TEST(FileEntries, ShaderTypeTheNameTells) {
    struct Case {
        const char* name;
        int type; // index into ShaderTypeNames: 0 fragment, 1 vertex; -1 the name does not tell
    } cases[] = {
        {"glow.frag", 0},      {"glow.fs", 0},        {"wave.vert", 1},    {"wave.vs", 1},
        {"blur.frag.glsl", 0}, {"blur.vert.glsl", 1}, {"blur.vs.glsl", 1}, {"blur.glsl", -1},
        {"frag.glsl", -1},     {"a.frag.png", -1},    {"GLOW.FRAG", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileentries::shaderTypeOfName(c.name), c.type) << c.name;
}

TEST(FileEntries, ThumbnailLabelsKeepNonAsciiNames) {
    struct Case {
        const char* name; // as listed: UTF-8
        std::u32string shown;
    } cases[] = {
        {"grass.png", U"grass.png"},           {"caf\xC3\xA9.png", U"caf\u00E9.png"},
        {"gr\xC3\xBCn.txt", U"gr\u00FCn.txt"}, {"\xE2\x82\xAC.part", U"\u20AC.part"},
        {"caf\xE9.png", U"caf\u00E9.png"},     // not UTF-8: read as Latin-1
        {"\xE2\x82.png", U"\u00E2\u0082.png"}, // a sequence cut short
    };
    for (const Case& c : cases) {
        const sf::String label = fileentries::labelText(c.name);
        EXPECT_EQ(std::u32string(label.begin(), label.end()), c.shown) << c.name;
    }
}

TEST(FileEntries, GridRowsHoldAsManyEntriesAsFit) {
    // Entries 74 pixels wide (a 70-pixel picture in a 2-pixel frame), 8 apart.
    struct Case {
        float width;
        float entry;
        int extra; // entries per row minus one
    } cases[] = {
        {320.f, 74.f, 3}, // four: 4 x 74 + 3 x 8
        {319.f, 74.f, 2},  {156.f, 74.f, 1}, {155.f, 74.f, 0},
        {74.f, 74.f, 0},   {60.f, 74.f, 0},                     // narrower than one entry: still one per row
        {0.f, 74.f, 0},    {-5.f, 74.f, 0},  {296.f, 144.f, 1}, // UI scale 2: 140-pixel pictures
        {295.f, 144.f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileentries::extraColumns(c.width, c.entry, 8.f), c.extra) << c.width << " / " << c.entry;
    EXPECT_EQ(fileentries::extraColumns(std::nanf(""), 74.f, 8.f), 0);
}

// ---- the shipped artwork ------------------------------------------------------

TEST(FileEntries, ShippedImagesHaveTheirCellLayout) {
    struct Case {
        const char* file;
        unsigned width, height, cells;
    };
    const Case cases[] = {
        {"Res/FileIcons.png", 1100, 100, 11},
        {"Res/arrows.png", 40, 20, 4},
        {"Res/Rotate.png", 40, 40, 1},
        {"Res/origin.png", 32, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sf::Image image;
        ASSERT_TRUE(image.loadFromFile(std::string(ORN_SOURCE_DIR) + "/" + c.file));
        ASSERT_EQ(image.getSize(), sf::Vector2u(c.width, c.height));
        // Every cell carries artwork and has transparent surroundings.
        const unsigned cellWidth = c.width / c.cells;
        for (unsigned cell = 0; cell < c.cells; ++cell) {
            unsigned opaque = 0, clear = 0;
            for (unsigned y = 0; y < c.height; ++y)
                for (unsigned x = cell * cellWidth; x < (cell + 1) * cellWidth; ++x) {
                    const sf::Uint8 alpha = image.getPixel(x, y).a;
                    if (alpha > 200)
                        ++opaque;
                    else if (alpha == 0)
                        ++clear;
                }
            EXPECT_GT(opaque, cellWidth * c.height / 10) << "cell " << cell;
            EXPECT_GT(clear, 0u) << "cell " << cell;
        }
    }
}

TEST(FileEntries, GizmoArrowsRunFromTheBottomEdgeToTheTop) {
    // The gizmo pivots each arrow on the middle of its cell's bottom edge and
    // points it along the cell's upward axis.
    sf::Image arrows;
    ASSERT_TRUE(arrows.loadFromFile(std::string(ORN_SOURCE_DIR) + "/Res/arrows.png"));
    for (unsigned cell = 0; cell < 4; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_GT(arrows.getPixel(cell * 10 + 5, 19).a, 200);
        EXPECT_GT(arrows.getPixel(cell * 10 + 5, 3).a, 200);
        EXPECT_EQ(arrows.getPixel(cell * 10, 19).a, 0);
    }
    // Move arrows narrow to a point at the top; scale arrows end in a square.
    EXPECT_LT(arrows.getPixel(2, 2).a, 100);
    EXPECT_GT(arrows.getPixel(22, 2).a, 200);
}
