// Tile-map files: byte layout, round trips, and files that must be refused
// without touching the map.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TileTestUtil.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

using orntest::readBytes;
using orntest::writeBytes;
using tiletest::setGrid;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An 8-byte header holds width 3 and height 2 as 32-bit numbers, low byte first. Six 16-bit tiles
// follow, one column after another: 1, 2, then 3, 4, then 5, 6. That makes 8 + 2 * 6 = 20 bytes.
const Bytes ThreeByTwo = {0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
                          0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00};

} // namespace

TEST(TileMapFile, ExportWritesWidthHeightAndColumnsLittleEndian) {
    orntest::TempDir dir;
    TileMap map;
    setGrid(map, {{1, 2}, {3, 4}, {5, 6}});
    ASSERT_TRUE(map.exportFile(dir.file("a.tmap")));
    EXPECT_EQ(readBytes(dir.file("a.tmap")), ThreeByTwo);

    // Exporting again truncates the old, longer file.
    setGrid(map, {{0xFFFF}});
    ASSERT_TRUE(map.exportFile(dir.file("a.tmap")));
    // Ten bytes replace the earlier twenty; leftovers of the old grid would make this comparison
    // fail.
    EXPECT_EQ(readBytes(dir.file("a.tmap")), Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF}));
}

TEST(TileMapFile, ImportReadsTheGridAndMarksTheMap) {
    orntest::TempDir dir;
    writeBytes(dir.file("a.tmap"), ThreeByTwo);
    TileMap map;
    map.needsRebuild = false;
    ASSERT_TRUE(map.importFile(dir.file("a.tmap")));
    EXPECT_EQ(map.width, 3u);
    EXPECT_EQ(map.height, 2u);
    EXPECT_EQ(map.tiles, TileGrid({{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(map.needsRebuild);
}

TEST(TileMapFile, RoundTripIntoAnotherMapKeepsItsTilesizesAndTexture) {
    orntest::TempDir dir;
    TileMap source;
    // Ten columns (width byte 0x0A), 600 rows (beyond what the panel allows),
    // indices up to 65535.
    TileGrid grid(10, std::vector<std::uint16_t>(600));
    for (std::size_t x = 0; x < grid.size(); ++x)
        for (std::size_t y = 0; y < grid[x].size(); ++y)
            grid[x][y] = static_cast<std::uint16_t>(x * 7919 + y * 104729);
    grid[9][599] = 65535;
    setGrid(source, grid);
    ASSERT_TRUE(source.exportFile(dir.file("big.tmap")));
    const Bytes bytes = readBytes(dir.file("big.tmap"));
    ASSERT_EQ(bytes.size(), 8u + 2u * 10u * 600u);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[4], 0x58); // 600 = 0x258
    EXPECT_EQ(bytes[5], 0x02);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xFF);

    sf::Texture texture;
    TileMap target;
    setGrid(target, {{9, 9, 9}, {9, 9, 9}});
    target.tileWidth = 32;
    target.tileHeight = 24;
    target.textureTileWidth = 8;
    target.textureTileHeight = 6;
    target.textureGap = 3;
    target.color = sf::Color::Cyan;
    target.texture = &texture;
    ASSERT_TRUE(target.importFile(dir.file("big.tmap")));
    EXPECT_EQ(target.width, 10u);
    EXPECT_EQ(target.height, 600u);
    EXPECT_EQ(target.tiles, grid);
    EXPECT_EQ(target.tileWidth, 32u);
    EXPECT_EQ(target.tileHeight, 24u);
    EXPECT_EQ(target.textureTileWidth, 8u);
    EXPECT_EQ(target.textureTileHeight, 6u);
    EXPECT_EQ(target.textureGap, 3u);
    EXPECT_EQ(target.color, sf::Color::Cyan);
    EXPECT_EQ(target.texture, &texture);
}

TEST(TileMapFile, ZeroByZeroFileGivesAnEmptyGrid) {
    orntest::TempDir dir;
    // Eight zero bytes are a complete header that promises no tiles, so this is a valid file and
    // not a short one.
    writeBytes(dir.file("empty.tmap"), Bytes(8, 0));
    TileMap map;
    setGrid(map, {{1, 2}, {3, 4}});
    ASSERT_TRUE(map.importFile(dir.file("empty.tmap")));
    EXPECT_EQ(map.width, 0u);
    EXPECT_EQ(map.height, 0u);
    EXPECT_TRUE(map.tiles.empty());
    EXPECT_TRUE(map.needsRebuild);

    // A grid without rows keeps its (empty) columns.
    writeBytes(dir.file("flat.tmap"), {5, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(map.importFile(dir.file("flat.tmap")));
    EXPECT_EQ(map.width, 5u);
    EXPECT_EQ(map.height, 0u);
    // Consistency here means five columns with no rows in them, not an empty outer list.
    EXPECT_TRUE(map.hasConsistentGrid());
}

TEST(TileMapFile, BytesAfterTheGridAreIgnored) {
    orntest::TempDir dir;
    Bytes bytes = ThreeByTwo;
    bytes.insert(bytes.end(), {0xAB, 0xCD, 0xEF});
    writeBytes(dir.file("long.tmap"), bytes);
    TileMap map;
    ASSERT_TRUE(map.importFile(dir.file("long.tmap")));
    EXPECT_EQ(map.tiles, TileGrid({{1, 2}, {3, 4}, {5, 6}}));
}

// Every one of these files is refused and the map keeps its grid and flags.
TEST(TileMapFile, UnreadableOrShortFilesLeaveTheMapUnchanged) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes truncated = ThreeByTwo;
    truncated.pop_back();
    const Case cases[] = {
        {"empty file", {}},
        {"half a header", {0x02, 0x00, 0x00, 0x00}},
        {"seven header bytes", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"one byte short", truncated},
        {"header only for 3 x 2", {0x03, 0, 0, 0, 0x02, 0, 0, 0}},
        {"100000 x 100000 claimed", {0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00, 1, 0, 2, 0}},
        {"4294967295 x 4294967295 claimed", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0}},
        {"2^31 x 2 claimed: product wraps in 32 bits", {0, 0, 0, 0x80, 2, 0, 0, 0, 1, 0, 2, 0}},
        // Grids without tiles whose other side would still cost gigabytes.
        {"83886080 x 0 claimed", {0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0x05, 0, 0, 0}},
        {"0 x 4076863493 claimed", {0, 0, 0, 0, 0x05, 0, 0, 0xF3, 0xF3, 0xF3, 0xF3}},
    };
    orntest::TempDir dir;
    TileMap map;
    setGrid(map, {{7, 8}, {9, 10}});
    map.needsRebuild = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.file("bad.tmap"), c.bytes);
        EXPECT_FALSE(map.importFile(dir.file("bad.tmap")));
        EXPECT_EQ(map.width, 2u);
        EXPECT_EQ(map.height, 2u);
        EXPECT_EQ(map.tiles, TileGrid({{7, 8}, {9, 10}}));
        EXPECT_FALSE(map.needsRebuild);
    }
    EXPECT_FALSE(map.importFile(dir.file("missing.tmap")));
    EXPECT_FALSE(map.importFile(dir.path().string())); // a folder
    // A named pipe is refused at once, not waited on for a writer.
    ASSERT_EQ(mkfifo(dir.file("pipe.tmap").c_str(), 0600), 0);
    EXPECT_FALSE(map.importFile(dir.file("pipe.tmap")));
    EXPECT_EQ(map.tiles, TileGrid({{7, 8}, {9, 10}}));
}

TEST(TileMapFile, ExportReportsAFileThatCannotBeWritten) {
    orntest::TempDir dir;
    TileMap map;
    EXPECT_FALSE(map.exportFile(dir.path().string())); // a folder
    EXPECT_FALSE(map.exportFile(dir.file("no/such/folder/a.tmap")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

// Turned cells: the tile-map file stays exactly as before (a reader of it
// sees the tiles only), the flags go to its companion and come back with it.
TEST(TileMapFile, FlagsTravelInTheCompanionBesideAnUnchangedFile) {
    orntest::TempDir dir;
    const std::string path = dir.file("a.tmap");
    TileMap map;
    setGrid(map, {{1, 2}, {3, 4}, {5, 6}});
    map.flips = {{TileMap::FlipHorizontal, 0}, {0, TileMap::FlipDiagonal | TileMap::FlipVertical}, {0, 0}};
    ASSERT_TRUE(map.exportFile(path));
    EXPECT_EQ(readBytes(path), ThreeByTwo);
    EXPECT_EQ(readBytes(TileMap::flagsFile(path)), Bytes({3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 6, 0, 0}));

    TileMap back;
    setGrid(back, {{9}});
    back.flips = {{TileMap::FlipVertical}};
    ASSERT_TRUE(back.importFile(path));
    EXPECT_EQ(back.tiles, map.tiles);
    EXPECT_EQ(back.flips, map.flips);

    // The same map without flags takes the companion away: the pair reads
    // back without flags, as it was written.
    map.flips.clear();
    ASSERT_TRUE(map.exportFile(path));
    EXPECT_FALSE(std::filesystem::exists(TileMap::flagsFile(path)));
    ASSERT_TRUE(back.importFile(path));
    EXPECT_TRUE(back.flips.empty());
    EXPECT_EQ(back.flipAt(0, 0), 0);
}

// A companion that is missing, of another grid or cut short means no flags;
// the tiles are read all the same.
TEST(TileMapFile, ACompanionThatDoesNotMatchGivesNoFlags) {
    orntest::TempDir dir;
    const std::string path = dir.file("a.tmap");
    writeBytes(path, ThreeByTwo);
    const struct {
        const char* what;
        Bytes companion;
    } cases[] = {
        {"another width", {2, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1}},
        {"short", {3, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1}},
        {"long", {3, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {"header only", {3, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        writeBytes(TileMap::flagsFile(path), c.companion);
        TileMap map;
        map.flips = {{TileMap::FlipHorizontal}};
        ASSERT_TRUE(map.importFile(path)) << c.what;
        EXPECT_EQ(map.tiles, TileGrid({{1, 2}, {3, 4}, {5, 6}})) << c.what;
        EXPECT_TRUE(map.flips.empty()) << c.what;
    }
    // Bits beyond the three flags are not kept.
    writeBytes(TileMap::flagsFile(path), {3, 0, 0, 0, 2, 0, 0, 0, 0xF9, 0, 0, 0, 0, 0});
    TileMap map;
    ASSERT_TRUE(map.importFile(path));
    EXPECT_EQ(map.flipAt(0, 0), TileMap::FlipHorizontal);
}
