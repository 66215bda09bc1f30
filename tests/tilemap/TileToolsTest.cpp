// The tile tools' cells without a window: the brush's flips and turns agree
// with how the map draws a turned tile, and line, rectangle and bucket reach
// the cells they should (the bucket checked against a plain flood fill).
#include <gtest/gtest.h>

#include <array>
#include <queue>
#include <random>

#include "TileTestUtil.h"
#include "tilemap/TileTools.h"

using tiletest::setGrid;

namespace {

// The texture corners (as indices 0 ... 3: top-left, top-right,
// bottom-right, bottom-left of the tile) that the map draws at its cell's
// top-left, top-right, bottom-right and bottom-left corners for `flags`.
std::array<int, 4> drawnCorners(std::uint8_t flags) {
    TileMap map;
    map.textureTileWidth = map.textureTileHeight = 4;
    map.flips = {{flags}};
    const auto v = map.tileVertices(0, 0);
    std::array<int, 4> corners{};
    for (int i = 0; i < 4; ++i) {
        const sf::Vector2f t = v[static_cast<std::size_t>(i)].texCoords;
        const bool right = t.x > 2.f, bottom = t.y > 2.f;
        corners[static_cast<std::size_t>(i)] = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
    }
    return corners;
}

} // namespace

// For every combination of flags: mirroring the brush shows the mirrored
// picture, a quarter turn the turned one, as the map draws them; four turns
// or two mirrors give the flags back. (An unturned tile turned clockwise is
// diagonal + horizontal, as in Tiled.)
TEST(TileBrushFlips, AgreeWithTheDrawnTileForAllEightCombinations) {
    for (std::uint8_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(int(flags));
        const std::array<int, 4> was = drawnCorners(flags);
        const auto expect = [&](std::uint8_t result, std::array<int, 4> from) {
            const std::array<int, 4> now = drawnCorners(result);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(now[static_cast<std::size_t>(i)],
                          was[static_cast<std::size_t>(from[static_cast<std::size_t>(i)])]);
        };
        expect(flagsMirroredHorizontally(flags), {1, 0, 3, 2});
        expect(flagsMirroredVertically(flags), {3, 2, 1, 0});
        expect(flagsRotated(flags, true), {3, 0, 1, 2});
        expect(flagsRotated(flags, false), {1, 2, 3, 0});
        std::uint8_t turned = flags;
        for (int i = 0; i < 4; ++i)
            turned = flagsRotated(turned, true);
        EXPECT_EQ(turned, flags);
        EXPECT_EQ(flagsMirroredHorizontally(flagsMirroredHorizontally(flags)), flags);
        EXPECT_EQ(flagsRotated(flagsRotated(flags, true), false), flags);
    }
    EXPECT_EQ(flagsRotated(0, true), TileMap::FlipDiagonal | TileMap::FlipHorizontal);
    EXPECT_EQ(flagsRotated(0, false), TileMap::FlipDiagonal | TileMap::FlipVertical);
}

// A 3 x 2 stamp turned clockwise is 2 x 3 with its rows turned into columns.
TEST(TileBrushFlips, AStampTurnsAndMirrorsAsAWhole) {
    TileStamp stamp; // rows "1 2 3 / 4 5 6"
    stamp.width = 3;
    stamp.height = 2;
    stamp.cells = {1, 4, 2, 5, 3, 6};
    const TileStamp turned = rotated(stamp, true); // rows "4 1 / 5 2 / 6 3"
    ASSERT_EQ(turned.width, 2u);
    ASSERT_EQ(turned.height, 3u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(turned.cells[i].tile, (std::array<int, 6>{4, 5, 6, 1, 2, 3}[i]));
        EXPECT_EQ(turned.cells[i].flip, flagsRotated(0, true));
    }
    EXPECT_EQ(rotated(rotated(rotated(turned, true), true), true), stamp);
    const TileStamp mirrored = mirroredHorizontally(stamp); // rows "3 2 1 / 6 5 4"
    EXPECT_EQ(mirrored.at(0, 0), TileCell(3, TileMap::FlipHorizontal));
    EXPECT_EQ(mirrored.at(2, 1), TileCell(4, TileMap::FlipHorizontal));
    EXPECT_EQ(mirroredVertically(mirroredVertically(stamp)), stamp);
}

// Lines include both ends, run either way and are clipped to the map;
// rectangles take any two corners; the stamp's pattern repeats from the
// corner the gesture started at.
TEST(TileGestures, LineAndRectangleCellsAreClippedToTheMap) {
    TileMap map;
    setGrid(map, TileGrid(5, std::vector<std::uint16_t>(4, 0)));
    const TileStamp one = TileStamp::single(7);
    EXPECT_EQ(lineBetween({0, 0}, {3, 1}), std::vector<sf::Vector2i>({{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(lineBetween({3, 1}, {0, 0}).size(), 4u);
    EXPECT_EQ(lineBetween({2, 2}, {2, 2}), std::vector<sf::Vector2i>({{2, 2}}));
    EXPECT_EQ(lineCells(map, one, {-3, 0}, {7, 0}, nullptr).size(), 5u);
    EXPECT_TRUE(lineCells(map, one, {-1000000000, -5}, {1000000000, -5}, nullptr).empty());
    EXPECT_EQ(rectangleCells(map, one, {4, 3}, {3, 1}, nullptr).size(), 6u);
    EXPECT_EQ(rectangleCells(map, one, {-10, -10}, {10, 10}, nullptr).size(), 20u);
    TileStamp pair; // "1 2"
    pair.width = 2;
    pair.cells = {1, 2};
    const std::vector<CellValue> row = rectangleCells(map, pair, {1, 0}, {4, 0}, nullptr);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], (CellValue{1, 0, 1}));
    EXPECT_EQ(row[1], (CellValue{2, 0, 2}));
    EXPECT_EQ(row[2], (CellValue{3, 0, 1}));
    EXPECT_EQ(stampCells(map, pair, {4, 3}, nullptr), std::vector<CellValue>({{4, 3, 1}}));
}

// On random maps of few tiles, the bucket reaches exactly what a plain flood
// fill reaches (cells of the start's tile and flags joined by edges), and
// "every cell of this tile" every cell of that value.
TEST(TileGestures, BucketReachesWhatAFloodFillReaches) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t w = 1 + random() % 30, h = 1 + random() % 30;
        TileMap map;
        TileGrid grid(w, std::vector<std::uint16_t>(h));
        for (auto& column : grid)
            for (auto& cell : column)
                cell = static_cast<std::uint16_t>(random() % 3);
        setGrid(map, grid);
        if (round % 2) {
            map.flips.assign(w, std::vector<std::uint8_t>(h, 0));
            map.flips[0][0] = TileMap::FlipVertical; // a turned cell is a value of its own
        }
        const sf::Vector2i start(static_cast<int>(random() % w), static_cast<int>(random() % h));
        const TileCell target = map.cell(static_cast<std::uint32_t>(start.x), static_cast<std::uint32_t>(start.y));

        std::vector<std::vector<bool>> expected(w, std::vector<bool>(h, false));
        std::queue<sf::Vector2i> queue;
        queue.push(start);
        expected[static_cast<std::size_t>(start.x)][static_cast<std::size_t>(start.y)] = true;
        std::size_t count = 1;
        while (!queue.empty()) {
            const sf::Vector2i c = queue.front();
            queue.pop();
            for (const sf::Vector2i d :
                 {sf::Vector2i(1, 0), sf::Vector2i(-1, 0), sf::Vector2i(0, 1), sf::Vector2i(0, -1)}) {
                const sf::Vector2i n = c + d;
                if (n.x < 0 || n.y < 0 || n.x >= int(w) || n.y >= int(h) ||
                    expected[static_cast<std::size_t>(n.x)][static_cast<std::size_t>(n.y)] ||
                    map.cell(static_cast<std::uint32_t>(n.x), static_cast<std::uint32_t>(n.y)) != target)
                    continue;
                expected[static_cast<std::size_t>(n.x)][static_cast<std::size_t>(n.y)] = true;
                ++count;
                queue.push(n);
            }
        }
        const std::vector<CellValue> filled =
            bucketCells(map, TileStamp::single(9), start, BucketReach::Contiguous, nullptr);
        EXPECT_EQ(filled.size(), count);
        for (const CellValue& c : filled) {
            EXPECT_TRUE(expected[c.x][c.y]) << c.x << "," << c.y;
            EXPECT_EQ(c.value, TileCell(9));
        }
        std::size_t same = 0;
        for (std::uint32_t x = 0; x < w; ++x)
            for (std::uint32_t y = 0; y < h; ++y)
                same += map.cell(x, y) == target;
        EXPECT_EQ(bucketCells(map, TileStamp::single(9), start, BucketReach::SameTile, nullptr).size(), same);
    }
    // Filling a cell with its own value, or from outside the map, gives nothing.
    TileMap map;
    setGrid(map, {{4, 4}, {4, 4}});
    EXPECT_TRUE(bucketCells(map, TileStamp::single(4), {0, 0}, BucketReach::Contiguous, nullptr).empty());
    EXPECT_TRUE(bucketCells(map, TileStamp::single(5), {2, 0}, BucketReach::Contiguous, nullptr).empty());
}

// Random mode draws from the brush's cells by the seed: the same seed gives
// the same cells, and every cell of the brush turns up.
TEST(TileGestures, RandomCellsFollowTheSeed) {
    TileMap map;
    setGrid(map, TileGrid(20, std::vector<std::uint16_t>(20, 0)));
    TileStamp brush;
    brush.width = 3;
    brush.cells = {1, TileCell(2, TileMap::FlipHorizontal), 3};
    TileRandom a(5), b(5), c(6);
    const auto first = rectangleCells(map, brush, {0, 0}, {19, 19}, &a);
    EXPECT_EQ(rectangleCells(map, brush, {0, 0}, {19, 19}, &b), first);
    EXPECT_NE(rectangleCells(map, brush, {0, 0}, {19, 19}, &c), first);
    std::size_t seen[4] = {0, 0, 0, 0};
    for (const CellValue& cell : first) {
        ASSERT_GE(cell.value.tile, 1);
        ASSERT_LE(cell.value.tile, 3);
        EXPECT_EQ(cell.value.flip, cell.value.tile == 2 ? TileMap::FlipHorizontal : 0);
        ++seen[cell.value.tile];
    }
    for (int t = 1; t <= 3; ++t)
        EXPECT_GT(seen[t], 60u) << t; // of 400, about 133 each
}
