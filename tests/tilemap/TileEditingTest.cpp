// Whole-map operations, painting at a point, the palette and its hotkeys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TileTestUtil.h"
#include "tilemap/TileEditing.h"

using tiletest::setGrid;

// Runs edits on small in-memory grids and compares the complete grid afterwards, so a stray write
// to another cell fails just like a missing one. Shifts and paints are table-driven: a case struct
// reaches its TEST_P body through GetParam, and its name becomes the test's suffix. Grids are
// indexed column first, then row, so {{1, 2}, {3, 4}} is two columns. Where needsRebuild is
// checked, it is cleared after setGrid and before the edit, so a true value afterwards comes from
// the edit itself. The palette tests need no map.
struct ShiftCase {
    const char* name;
    TileGrid before;
    TileShift direction;
    TileGrid after;
};

class TileShiftCase : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(TileShiftCase, MovesTheGridOneCellAndFillsWithZero) {
    const ShiftCase& c = GetParam();
    TileMap map;
    setGrid(map, c.before);
    map.needsRebuild = false;
    // True is expected even for the empty grid, so the result means the direction was accepted,
    // not that a tile moved.
    EXPECT_TRUE(shiftTiles(map, c.direction));
    EXPECT_EQ(map.tiles, c.after);
    EXPECT_TRUE(map.needsRebuild);
    EXPECT_TRUE(map.hasConsistentGrid());
}

// Up and Down work inside each column, so squareUp turns [1, 2] into [2, 0]; Left and Right move
// whole columns and bring in a column of zeros. A grid one cell deep in the shift direction ends
// up all zero. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Grids, TileShiftCase,
                         ::testing::Values(
                             // Three columns of one row: [1, 2, 3].
                             ShiftCase{"rowLeft", {{1}, {2}, {3}}, TileShift::Left, {{2}, {3}, {0}}},
                             ShiftCase{"rowRight", {{1}, {2}, {3}}, TileShift::Right, {{0}, {1}, {2}}},
                             ShiftCase{"rowUp", {{1}, {2}, {3}}, TileShift::Up, {{0}, {0}, {0}}},
                             // One column of three rows.
                             ShiftCase{"columnUp", {{1, 2, 3}}, TileShift::Up, {{2, 3, 0}}},
                             ShiftCase{"columnDown", {{1, 2, 3}}, TileShift::Down, {{0, 1, 2}}},
                             ShiftCase{"columnLeft", {{1, 2, 3}}, TileShift::Left, {{0, 0, 0}}},
                             // 2 x 2: columns [1, 2] and [3, 4].
                             ShiftCase{"squareLeft", {{1, 2}, {3, 4}}, TileShift::Left, {{3, 4}, {0, 0}}},
                             ShiftCase{"squareRight", {{1, 2}, {3, 4}}, TileShift::Right, {{0, 0}, {1, 2}}},
                             ShiftCase{"squareUp", {{1, 2}, {3, 4}}, TileShift::Up, {{2, 0}, {4, 0}}},
                             ShiftCase{"squareDown", {{1, 2}, {3, 4}}, TileShift::Down, {{0, 1}, {0, 3}}},
                             ShiftCase{"emptyGrid", {}, TileShift::Down, {}}),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST(TileShift, NoneOrUnknownDirectionChangesNothing) {
    TileMap map;
    setGrid(map, {{1, 2}, {3, 4}});
    map.needsRebuild = false;
    EXPECT_FALSE(shiftTiles(map, TileShift::None));
    // The cast produces a value outside the named directions, which must be refused in the same
    // way as None.
    EXPECT_FALSE(shiftTiles(map, static_cast<TileShift>(5)));
    EXPECT_EQ(map.tiles, TileGrid({{1, 2}, {3, 4}}));
    EXPECT_FALSE(map.needsRebuild);
}

TEST(TileFill, FillAndReplaceTouchEveryMatchingTile) {
    TileMap map;
    setGrid(map, {{3, 1, 3}, {2, 3, 65535}});
    map.needsRebuild = false;
    EXPECT_TRUE(replaceTiles(map, 3, 7));
    EXPECT_EQ(map.tiles, TileGrid({{7, 1, 7}, {2, 7, 65535}}));
    EXPECT_TRUE(map.needsRebuild);
    EXPECT_FALSE(replaceTiles(map, 3, 9)); // no 3 left
    // 65535 is the largest 16-bit index and is matched like any other tile, not treated as a
    // marker.
    EXPECT_TRUE(replaceTiles(map, 65535, 0));
    EXPECT_EQ(map.tiles, TileGrid({{7, 1, 7}, {2, 7, 0}}));

    map.needsRebuild = false;
    // The panel's selected tile is a 32-bit int; it is stored as 16 bits.
    const int selectedTile = 65536 + 5;
    // The cast keeps the low 16 bits: 65541 - 65536 = 5, so the grid fills with 5.
    EXPECT_TRUE(fillTiles(map, static_cast<std::uint16_t>(selectedTile)));
    EXPECT_EQ(map.tiles, TileGrid({{5, 5, 5}, {5, 5, 5}}));
    EXPECT_TRUE(map.needsRebuild);
    // Each cell already holds 5, so the result is false: it reports a change, not merely a valid
    // call.
    EXPECT_FALSE(fillTiles(map, 5));
}

// When touched is false, column and row are not read; those cases simply leave them at 0.
struct PaintCase {
    const char* name;
    sf::Vector2f point;
    bool touched;
    unsigned column, row; // the cell expected to hold the tile when touched
};

class TilePaintCase : public ::testing::TestWithParam<PaintCase> {};

// A 4 x 2 map of 16 x 8 tiles: it spans (0, 0) to (64, 16).
TEST_P(TilePaintCase, PaintsTheCellUnderThePointOnly) {
    const PaintCase& c = GetParam();
    TileMap map;
    setGrid(map, TileGrid(4, std::vector<std::uint16_t>(2, 0)));
    map.tileWidth = 16;
    map.tileHeight = 8;

    const TilePaintResult result = paintTile(map, c.point, 6);
    EXPECT_EQ(result.touched, c.touched);
    // Touched and changed agree here only because the grid starts at 0 and the painted tile is 6.
    EXPECT_EQ(result.changed, c.touched);
    TileGrid expected(4, std::vector<std::uint16_t>(2, 0));
    if (c.touched)
        expected[c.column][c.row] = 6;
    EXPECT_EQ(map.tiles, expected);

    // Painting the same tile again touches the map without changing it.
    const TilePaintResult again = paintTile(map, c.point, 6);
    EXPECT_EQ(again.touched, c.touched);
    EXPECT_FALSE(again.changed);
}

// The left and top edges belong to the map, the right and bottom ones do not: x = 64 gives 64 / 16
// = 4, one past the last column, 3. Negative points need their own rejection, since -0.5 / 16
// truncates to 0 and would land in the first column. NaN fails every ordered comparison, and 1e30
// does not fit an integer index, so both must be refused before any conversion.
INSTANTIATE_TEST_SUITE_P(
    Points, TilePaintCase,
    ::testing::Values(PaintCase{"justLeftOfTheMap", {-0.5f, 1}, false, 0, 0},
                      PaintCase{"justAboveTheMap", {1, -0.001f}, false, 0, 0}, PaintCase{"origin", {0, 0}, true, 0, 0},
                      PaintCase{"insideFirstColumn", {15.99f, 7.99f}, true, 0, 0},
                      PaintCase{"secondColumnSecondRow", {16, 8}, true, 1, 1},
                      PaintCase{"lastCell", {63.9f, 15.9f}, true, 3, 1}, PaintCase{"rightEdge", {64, 0}, false, 0, 0},
                      PaintCase{"bottomEdge", {0, 16}, false, 0, 0}, PaintCase{"farAway", {1e30f, 1e30f}, false, 0, 0},
                      PaintCase{"notANumber", {std::numeric_limits<float>::quiet_NaN(), 0}, false, 0, 0}),
    [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST(TilePaint, ZeroTileSizePaintsNothing) {
    // Each size has just one zero side, so width and height are checked separately. The point is
    // the origin, which would hit the first cell if the sizes were not zero.
    for (sf::Vector2u size : {sf::Vector2u(0, 8), sf::Vector2u(16, 0)}) {
        TileMap map;
        setGrid(map, {{0, 0}, {0, 0}});
        map.tileWidth = size.x;
        map.tileHeight = size.y;
        const TilePaintResult result = paintTile(map, {0, 0}, 3);
        EXPECT_FALSE(result.touched);
        EXPECT_EQ(map.tiles, TileGrid({{0, 0}, {0, 0}}));
    }
}

TEST(TilePalette, CountIsTextureWidthOverTileStep) {
    struct Case {
        const char* name;
        std::uint32_t textureWidth, tileWidth, gap;
        std::size_t count;
    };
    // The count is the texture width divided by tile width plus gap, rounded down: 100 / 18 gives
    // 5, and 52 / 18 gives 2. A zero step yields 0 instead of a division by zero. In the last case
    // the step is 4294967296, one more than 32 bits can hold.
    const Case cases[] = {
        {"100 wide, 16 + 2", 100, 16, 2, 5},
        {"three tiles, no gap", 48, 16, 0, 3},
        // Three tiles with two gaps between them: the last tile lacks its
        // trailing gap and is not counted.
        {"three tiles, two gaps", 52, 16, 2, 2},
        {"three tiles, three gaps", 54, 16, 2, 3},
        {"texture narrower than a tile", 10, 16, 0, 0},
        {"zero step", 100, 0, 0, 0},
        {"gap only", 100, 0, 25, 4},
        {"huge step does not wrap", 100, 0xFFFFFFFFu, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paletteCount(c.textureWidth, c.tileWidth, c.gap), c.count) << c.name;

    // Entry i starts at i * (16 + 2), so entry 3 is at 54. The gap counts towards the position but
    // not towards the rectangle's width.
    const int lefts[] = {0, 18, 36, 54, 72};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(paletteRect(i, 16, 12, 2), sf::IntRect(lefts[i], 0, 16, 12));
}

TEST(TilePalette, DigitsAndEscapeChooseTheFirstTenEntries) {
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Num1, 12), 0);
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Num5, 12), 4);
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Num9, 12), 8);
    // Escape stands for the tenth entry, index 9; Num0 does not.
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Escape, 12), 9);
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Num0, 12), -1);
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::A, 12), -1);
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Numpad1, 12), -1);
    // Keys beyond the palette choose nothing.
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Num5, 4), -1);
    // Nine entries have indices 0 to 8, so index 9 is out of range and gives -1.
    EXPECT_EQ(paletteEntryForKey(sf::Keyboard::Escape, 9), -1);

    // Checks that the two lookups are inverses for the first ten entries. Entries 10 and 11 exist
    // in this palette of 12 but have no hotkey.
    for (std::size_t i = 0; i < 12; ++i) {
        const sf::Keyboard::Key key = paletteHotkey(i);
        if (i < 10)
            EXPECT_EQ(paletteEntryForKey(key, 12), static_cast<int>(i)) << "entry " << i;
        else
            EXPECT_EQ(key, sf::Keyboard::Unknown) << "entry " << i;
    }
}
