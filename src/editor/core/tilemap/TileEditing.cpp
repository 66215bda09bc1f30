/*
 * Edits a tile grid in place and maps between points, cells, palette entries and keys. The grid is
 * stored by column, tiles[x][y], with the flip flags in a second grid that may be empty, so each
 * edit has to keep the two in step. Fill, replace and shift write the grids directly and set
 * needsRebuild, while paintTile finds its cell through tileAtPoint and leaves the update to
 * setCell. The palette functions share one step, tile width plus gap, for both counting and
 * placing entries.
 */
#include "tilemap/TileEditing.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets every cell's flags to `flip`: no grid of flags when that is none.
void setAllFlags(TileMap& map, std::uint8_t flip) {
    if (flip == 0)
        map.flips.clear();
    else
        map.flips.assign(map.width, std::vector<std::uint8_t>(map.height, flip));
}

// Shifts the columns (or each column's rows) of a grid of tiles or flags by
// one cell, the vacated line becoming 0.
template <typename Grid>
void shiftGrid(Grid& grid, TileShift direction) {
    const std::size_t columns = grid.size();
    switch (direction) {
    case TileShift::Left:
        // Copies in ascending order so that each column is read before it is overwritten; Right
        // and Down run backwards for the same reason. Writing x + 1 < columns also keeps an empty
        // grid from wrapping columns - 1.
        for (std::size_t x = 0; x + 1 < columns; ++x)
            grid[x] = grid[x + 1];
        if (columns > 0)
            std::fill(grid[columns - 1].begin(), grid[columns - 1].end(), 0);
        break;
    case TileShift::Right:
        // Visits columns - 1 down to 1; column 0 has no left neighbour and is cleared below.
        for (std::size_t x = columns; x-- > 1;)
            grid[x] = grid[x - 1];
        if (columns > 0)
            std::fill(grid[0].begin(), grid[0].end(), 0);
        break;
    case TileShift::Up:
        for (auto& column : grid) {
            for (std::size_t y = 0; y + 1 < column.size(); ++y)
                column[y] = column[y + 1];
            if (!column.empty())
                column.back() = 0;
        }
        break;
    case TileShift::Down:
        for (auto& column : grid) {
            for (std::size_t y = column.size(); y-- > 1;)
                column[y] = column[y - 1];
            if (!column.empty())
                column.front() = 0;
        }
        break;
    default: break;
    }
}

} // namespace

bool fillTiles(TileMap& map, TileCell value) {
    bool changed = false;
    for (std::uint32_t x = 0; x < map.tiles.size(); ++x)
        for (std::uint32_t y = 0; y < map.tiles[x].size(); ++y)
            if (map.cell(x, y) != value) {
                // Only the tile is written here. The comparison above also looks at the old flags,
                // so they may be replaced only after the loop.
                map.tiles[x][y] = value.tile;
                changed = true;
            }
    setAllFlags(map, value.flip);
    map.needsRebuild = true;
    return changed;
}

bool replaceTiles(TileMap& map, std::uint16_t from, TileCell to) {
    bool changed = false;
    for (std::uint32_t x = 0; x < map.tiles.size(); ++x)
        for (std::uint32_t y = 0; y < map.tiles[x].size(); ++y)
            if (map.tiles[x][y] == from && map.cell(x, y) != to) {
                map.tiles[x][y] = to.tile;
                // The flag grid is touched only if the new or the old cell is flipped, so a map
                // without flips gets no flag grid from a plain replacement.
                if (to.flip != 0 || map.flipAt(x, y) != 0) {
                    // A flag grid whose column count doesn't match the map is rebuilt with every
                    // flag 0 before the new one is stored.
                    if (map.flips.size() != map.width)
                        map.flips.assign(map.width, std::vector<std::uint8_t>(map.height, 0));
                    if (y < map.flips[x].size())
                        map.flips[x][y] = to.flip;
                }
                changed = true;
            }
    map.needsRebuild = true;
    return changed;
}

bool shiftTiles(TileMap& map, TileShift direction) {
    // Checked before anything moves, as shiftGrid silently ignores an unknown direction and the
    // result would still be true.
    if (direction != TileShift::Left && direction != TileShift::Right && direction != TileShift::Up &&
        direction != TileShift::Down)
        return false;
    // The flags move with their tiles.
    shiftGrid(map.tiles, direction);
    shiftGrid(map.flips, direction);
    map.needsRebuild = true;
    return true;
}

bool tileAtPoint(const TileMap& map, sf::Vector2f point, sf::Vector2u& cell) {
    if (map.tileWidth == 0 || map.tileHeight == 0)
        return false;
    // In double so that a point far outside cannot overflow an integer.
    const double column = std::floor(double(point.x) / map.tileWidth);
    const double row = std::floor(double(point.y) / map.tileHeight);
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused before the conversion to unsigned.
    if (!(column >= 0 && column < map.width && row >= 0 && row < map.height))
        return false;
    cell = sf::Vector2u(static_cast<unsigned>(column), static_cast<unsigned>(row));
    return true;
}

TilePaintResult paintTile(TileMap& map, sf::Vector2f point, TileCell value) {
    TilePaintResult result;
    sf::Vector2u cell;
    // The grid itself is checked too, since its columns may hold fewer cells than width and height
    // say.
    if (!tileAtPoint(map, point, cell) || cell.x >= map.tiles.size() || cell.y >= map.tiles[cell.x].size())
        return result;
    result.touched = true;
    // An equal cell is left alone but still reported as touched, so the stroke goes on.
    if (map.cell(cell.x, cell.y) != value) {
        map.setCell(cell.x, cell.y, value);
        result.changed = true;
    }
    return result;
}

std::size_t paletteCount(std::uint32_t textureWidth, std::uint32_t textureTileWidth, std::uint32_t gap) {
    // Added in 64 bits so that a large width and gap cannot wrap around. Tiles of 32 with gap 1
    // make a step of 33: a strip of 99 offers 3 entries, one of 98 without the last gap only 2.
    const std::uint64_t step = std::uint64_t(textureTileWidth) + gap;
    if (step == 0)
        return 0;
    return static_cast<std::size_t>(textureWidth / step);
}

sf::IntRect paletteRect(std::size_t index, std::uint32_t textureTileWidth, std::uint32_t textureTileHeight,
                        std::uint32_t gap) {
    const std::uint64_t step = std::uint64_t(textureTileWidth) + gap;
    return sf::IntRect(static_cast<int>(index * step), 0, static_cast<int>(textureTileWidth),
                       static_cast<int>(textureTileHeight));
}

std::vector<sf::Sprite> buildPalette(const TileMap& map) {
    std::vector<sf::Sprite> palette;
    if (!map.texture)
        return palette;
    const std::size_t count = paletteCount(map.texture->getSize().x, map.textureTileWidth, map.textureGap);
    palette.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        palette.emplace_back(*map.texture, paletteRect(i, map.textureTileWidth, map.textureTileHeight, map.textureGap));
    return palette;
}

sf::Keyboard::Key paletteHotkey(std::size_t index) {
    if (index < 9)
        return static_cast<sf::Keyboard::Key>(sf::Keyboard::Num1 + static_cast<int>(index));
    if (index == 9)
        return sf::Keyboard::Escape;
    return sf::Keyboard::Unknown;
}

int paletteEntryForKey(sf::Keyboard::Key key, std::size_t paletteSize) {
    int entry = -1;
    // SFML numbers Num1 to Num9 consecutively, so the difference is the entry.
    if (key >= sf::Keyboard::Num1 && key <= sf::Keyboard::Num9)
        entry = key - sf::Keyboard::Num1;
    else if (key == sf::Keyboard::Escape)
        entry = 9;
    // A key beyond the palette chooses nothing: with 3 entries, key 5 means entry 4 and gives -1,
    // and Escape counts only from 10 entries on.
    if (entry < 0 || static_cast<std::size_t>(entry) >= paletteSize)
        return -1;
    return entry;
}
