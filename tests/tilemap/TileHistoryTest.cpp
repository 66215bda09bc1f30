// The undo history, driven by scripts of strokes, undos and redos.
#include <gtest/gtest.h>

#include <string>

#include "tilemap/TileEditing.h"
#include "tilemap/TileHistory.h"
#include "TileTestUtil.h"

namespace {

// In each row current + redoCount equals snapshots - 1, because current is the index of the live
// snapshot and the snapshots after it are the ones that can be redone. A new row has to keep to
// this.
struct HistoryCase {
    const char* name;
    std::string script;  // p: paint stroke k (k = 1, 2, ...) into cell 0 and record it; u: undo; r: redo;
                         // s: resize the map to 2 x 1 without recording
    std::size_t snapshots;
    int current;
    int redoCount;
    std::uint16_t tile;  // cell (0, 0) afterwards
};

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The stroke number keeps counting through undos, so each paint step writes a value of its own and
// the final tile tells which snapshot is live. Snapshots are taken after painting, so the caller
// must have recorded the starting grid first, or the first stroke could not be undone.
void runScript(TileMap& map, TileHistory& history, const std::string& script) {
    std::uint16_t stroke = 0;
    for (char step : script) {
        switch (step) {
        case 'p':
            // With the default tile size of 1 x 1, this point lies in cell (0, 0).
            paintTile(map, {0.5f, 0.5f}, ++stroke);
            history.pushSnapshot(map);
            break;
        case 'u': history.undo(map); break;
        case 'r': history.redo(map); break;
        case 's': map.resize({2, 1}); break;
        // FAIL returns from this helper only; the calling test carries on with its checks.
        default: FAIL() << "unknown step " << step;
        }
    }
}

class TileHistoryScript : public ::testing::TestWithParam<HistoryCase> {};

} // namespace

TEST_P(TileHistoryScript, EndsInTheExpectedState) {
    const HistoryCase& c = GetParam();
    TileMap map;  // 1 x 1, tile 0
    TileHistory history;
    const TileMap* owner = nullptr;
    // With no owner yet, this records the untouched grid as snapshot 0, which is why the empty
    // script expects one snapshot.
    adoptTileHistory(history, owner, map);
    runScript(map, history, c.script);

    EXPECT_EQ(history.snapshots.size(), c.snapshots);
    EXPECT_EQ(history.current, c.current);
    EXPECT_EQ(history.redoCount, c.redoCount);
    EXPECT_EQ(map.tiles[0][0], c.tile);
    EXPECT_EQ(history.canUndo(), c.current > 0);
    EXPECT_EQ(history.canRedo(), c.redoCount > 0);
}

// In "pppuup" two undos go back to stroke 1, then painting 4 drops 2 and 3 and leaves [0, 1, 4]
// with current at 2. After 150 strokes there would be 151 grids; the limit of 101 drops 0 to 49,
// so 50 is the oldest state that undo can reach. In "ppsu" current moves from 2 to 1, but the 1 x
// 1 snapshot no longer fits the 2 x 1 map, so the tile stays 2.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TileHistoryScript,
    ::testing::Values(
        HistoryCase{"fresh", "", 1, 0, 0, 0},
        HistoryCase{"undoWithNothingToUndo", "uuu", 1, 0, 0, 0},
        HistoryCase{"redoWithNothingToRedo", "pr", 2, 1, 0, 1},
        HistoryCase{"threeStrokes", "ppp", 4, 3, 0, 3},
        HistoryCase{"twoUndos", "pppuu", 4, 1, 2, 1},
        HistoryCase{"undoToTheStart", "pppuuu", 4, 0, 3, 0},
        HistoryCase{"undoThenRedo", "pppuur", 4, 2, 1, 2},
        HistoryCase{"redoAllTheWay", "pppuuurrrr", 4, 3, 0, 3},
        HistoryCase{"paintAfterUndoDropsRedo", "pppuup", 3, 2, 0, 4},
        HistoryCase{"paintAfterUndoThenUndo", "pppuupu", 3, 1, 1, 1},
        HistoryCase{"hundredFiftyStrokesKeep101", repeat('p', 150), 101, 100, 0, 150},
        HistoryCase{"hundredUndosReachTheOldest", repeat('p', 150) + repeat('u', 100), 101, 0, 100, 50},
        HistoryCase{"undoStopsAtTheOldest", repeat('p', 150) + repeat('u', 105), 101, 0, 100, 50},
        HistoryCase{"undoAcrossAResizeMovesWithoutCopying", "ppsu", 3, 1, 1, 2},
        HistoryCase{"redoAcrossAResizeMovesWithoutCopying", "ppusr", 3, 2, 0, 1}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

TEST(TileHistory, BelongsToOneMapAtATime) {
    TileMap first, second;
    TileHistory history;
    const TileMap* owner = nullptr;

    EXPECT_TRUE(adoptTileHistory(history, owner, first));
    // The owner is recognised by its address, which adoptTileHistory stores in the caller's
    // pointer.
    EXPECT_EQ(owner, &first);
    runScript(first, history, "pppu");
    // Re-selecting the owner keeps the history.
    EXPECT_FALSE(adoptTileHistory(history, owner, first));
    EXPECT_EQ(history.snapshots.size(), 4u);
    EXPECT_EQ(history.redoCount, 1);

    // Another map starts a new history with its present grid...
    second.tiles[0][0] = 42;
    EXPECT_TRUE(adoptTileHistory(history, owner, second));
    EXPECT_EQ(owner, &second);
    EXPECT_EQ(history.snapshots.size(), 1u);
    EXPECT_EQ(history.current, 0);
    EXPECT_EQ(history.redoCount, 0);
    EXPECT_EQ(history.snapshots.front(), TileGrid({{42}}));

    // ...and going back to the first map does not bring its old steps back.
    EXPECT_TRUE(adoptTileHistory(history, owner, first));
    EXPECT_EQ(history.snapshots.size(), 1u);
    // The undo above left 2 in the first map, so its new history starts from that grid, not from
    // the last stroke, 3.
    EXPECT_EQ(history.snapshots.front(), TileGrid({{2}}));
    EXPECT_FALSE(history.undo(first));
    EXPECT_EQ(first.tiles[0][0], 2);
}

TEST(TileHistory, UndoRestoresWholeGridsAndMarksTheMap) {
    TileMap map;
    tiletest::setGrid(map, {{1, 2}, {3, 4}});
    TileHistory history;
    // Nothing is adopted here, so the starting grid has to be pushed by hand to give undo
    // something to return to.
    history.pushSnapshot(map);
    fillTiles(map, 9);
    history.pushSnapshot(map);

    // fillTiles has already marked the map, so the flag is cleared to show that undo sets it by
    // itself.
    map.needsRebuild = false;
    EXPECT_TRUE(history.undo(map));
    EXPECT_EQ(map.tiles, TileGrid({{1, 2}, {3, 4}}));
    EXPECT_TRUE(map.needsRebuild);

    map.needsRebuild = false;
    EXPECT_TRUE(history.redo(map));
    EXPECT_EQ(map.tiles, TileGrid({{9, 9}, {9, 9}}));
    EXPECT_TRUE(map.needsRebuild);
}
