#pragma once
// Helpers shared by the tile-map tests.
#include <cstdint>
#include <vector>

#include "tilemap/TileMap.h"

namespace tiletest {

// A map with the given columns (each a list of rows), tiles[x][y] = columns[x][y].
inline void setGrid(TileMap& map, const TileGrid& columns) {
    const auto width = static_cast<unsigned>(columns.size());
    const auto height = columns.empty() ? 0u : static_cast<unsigned>(columns.front().size());
    map.resize(sf::Vector2u(width, height));
    map.tiles = columns;
    map.needsRebuild = true;
}

} // namespace tiletest
