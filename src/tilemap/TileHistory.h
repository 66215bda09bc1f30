#pragma once
// TileHistory: the undo history of one tile map's grid.
//
// A queue of full grid snapshots with `current` indexing the snapshot that
// matches the map now and `redoCount` snapshots after it that redo can step to.
// It holds at most 101 snapshots: the present state plus 100 steps back; older
// ones are pushed out silently. A snapshot is taken after each completed edit
// (stroke, fill, replace, shift) and when a map is first shown for editing.
#include <cstddef>
#include <deque>

#include "tilemap/TileMap.h"

class TileHistory {
public:
    static constexpr std::size_t MaxSnapshots = 101;

    std::deque<TileGrid> snapshots;
    int current = 0;     // index of the snapshot matching the map's present state
    int redoCount = 0;   // snapshots after `current` reachable by redo

    // Drops every snapshot; current and redoCount become 0.
    void clear();

    // Records the map's present grid: drops the redo steps, pushes out the
    // oldest snapshot when 101 are held, appends a copy and points `current` at it.
    void pushSnapshot(const TileMap& map);

    bool canUndo() const { return current > 0; }
    bool canRedo() const { return redoCount > 0; }

    // Steps back (undo) or forward (redo) one snapshot when possible and copies
    // that snapshot into the map if its size equals the map's size (then the
    // map is marked for rebuild). Across a change of map size the position
    // moves but no tile changes. Returns whether tiles were copied.
    bool undo(TileMap& map);
    bool redo(TileMap& map);

private:
    bool restore(TileMap& map) const;
};

// Makes `history` the history of `map`. When `owner` is not `map` the history
// restarts with the map's present grid and `owner` becomes `map`; when it is,
// the history is kept. Returns whether it restarted.
bool adoptTileHistory(TileHistory& history, const TileMap*& owner, const TileMap& map);
