#pragma once
// Tile editing on a TileMap without any window: the whole-map operations
// (fill, replace, shift), painting at a world point, the palette of tiles in
// the texture strip and the palette's hotkeys. The Properties panel and the
// scene's frame update call these; each operation that changes tiles marks the
// map for rebuild (painting patches only the touched tile's geometry).
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tilemap/TileMap.h"

// Sets every cell to `value` (tile and flags). Returns whether any cell changed.
bool fillTiles(TileMap& map, TileCell value);

// Sets every cell whose tile is `from` (however turned) to `to`. Returns
// whether any cell changed.
bool replaceTiles(TileMap& map, std::uint16_t from, TileCell to);

// Directions of a whole-grid shift, numbered as the panel's move request.
enum class TileShift : std::uint8_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

// Shifts the whole grid (tiles and their flags) one cell in `direction`; the
// vacated column or row becomes tile 0 (a 3 x 1 map [1, 2, 3] shifted left is [2, 3, 0]). Returns
// false for TileShift::None or an unknown value, true otherwise (also when the
// grid is empty, where nothing moves).
bool shiftTiles(TileMap& map, TileShift direction);

// The cell under a point in the map's own (untransformed) coordinates:
// column = floor(x / tileWidth), row = floor(y / tileHeight). False when the
// point lies outside the grid or a tile size is 0.
bool tileAtPoint(const TileMap& map, sf::Vector2f point, sf::Vector2u& cell);

struct TilePaintResult {
    bool touched = false; // the point hit a cell of the map (a stroke is under way)
    bool changed = false; // that cell held another tile and now holds `tile`
};

// Paints `value` (tile and flags) into the cell under `point` (map
// coordinates). Outside the grid, or with a tile size of 0, nothing happens.
TilePaintResult paintTile(TileMap& map, sf::Vector2f point, TileCell value);

// Number of palette entries a texture strip offers:
// textureWidth / (textureTileWidth + gap), 0 when that sum is 0. The last tile
// of a strip needs its trailing gap to count, as stored levels expect.
std::size_t paletteCount(std::uint32_t textureWidth, std::uint32_t textureTileWidth, std::uint32_t gap);

// Texture rectangle of palette entry `index`: left index * (textureTileWidth + gap),
// top 0, textureTileWidth x textureTileHeight.
sf::IntRect paletteRect(std::size_t index, std::uint32_t textureTileWidth, std::uint32_t textureTileHeight,
                        std::uint32_t gap);

// One sprite per palette entry of the map's texture; empty without a texture.
std::vector<sf::Sprite> buildPalette(const TileMap& map);

// Hotkey of palette entry `index`: keys 1 ... 9 choose entries 0 ... 8 and
// Escape entry 9; later entries have none (sf::Keyboard::Unknown).
sf::Keyboard::Key paletteHotkey(std::size_t index);

// The palette entry that `key` chooses in a palette of `paletteSize` entries,
// or -1 when the key chooses none.
int paletteEntryForKey(sf::Keyboard::Key key, std::size_t paletteSize);
