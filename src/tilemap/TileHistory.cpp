/*
 * Steps through full copies of a map's grid. While snapshots are held, current + redoCount is the
 * last index, and undo and redo shift one from the one to the other before restore copies the
 * tiles.
 */
#include "tilemap/TileHistory.h"

void TileHistory::clear() {
    snapshots.clear();
    current = 0;
    redoCount = 0;
}

void TileHistory::pushSnapshot(const TileMap& map) {
    // Redo steps go first, so they don't count towards the limit below.
    for (; redoCount > 0 && !snapshots.empty(); --redoCount)
        snapshots.pop_back();
    redoCount = 0;
    current = static_cast<int>(snapshots.size());
    // With 101 held, the new index 101 becomes 100 once the oldest is gone.
    if (snapshots.size() >= MaxSnapshots) {
        snapshots.pop_front();
        current -= 1;
    }
    snapshots.push_back(map.tiles);
}

bool TileHistory::restore(TileMap& map) const {
    if (current < 0 || static_cast<std::size_t>(current) >= snapshots.size())
        return false;
    const TileGrid& snapshot = snapshots[static_cast<std::size_t>(current)];
    if (snapshot.size() != map.width)
        return false;
    // Checking one column suffices for a rectangular grid.
    if (!snapshot.empty() && snapshot.front().size() != map.height)
        return false;
    map.tiles = snapshot;
    map.needsRebuild = true;
    return true;
}

bool TileHistory::undo(TileMap& map) {
    if (!canUndo())
        return false;
    redoCount += 1;
    current -= 1;
    return restore(map);
}

bool TileHistory::redo(TileMap& map) {
    if (!canRedo())
        return false;
    current += 1;
    redoCount -= 1;
    return restore(map);
}

bool adoptTileHistory(TileHistory& history, const TileMap*& owner, const TileMap& map) {
    // Maps are told apart by address, not contents.
    if (owner == &map)
        return false;
    history.clear();
    history.pushSnapshot(map);
    owner = &map;
    return true;
}
