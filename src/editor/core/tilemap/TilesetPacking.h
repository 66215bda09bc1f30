#pragma once
// Grid tilesets packed into strips.
//
// A tile map reads its tiles from one horizontal strip at the top of its
// texture. Tilesets are usually grids instead: rows and columns of tiles,
// often with a margin around the grid and spacing between tiles. Packing
// copies chosen tiles of such a grid side by side into a new image, one tile
// high, without margin or spacing, so that strip index i shows the i-th
// chosen tile.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <cstdint>
#include <vector>

namespace orn {

struct GridLayout {
    std::uint32_t tileWidth = 0, tileHeight = 0; // pixels
    std::uint32_t margin = 0;                    // pixels around the grid
    std::uint32_t spacing = 0;                   // pixels between neighbouring tiles
    std::uint32_t columns = 0;                   // tiles per row; 0: as many as fit the image
};

// Columns and rows of whole tiles that fit an image of that size (0 when
// the tile size is 0 or not even one tile fits).
std::uint32_t gridColumns(std::uint32_t imageWidth, const GridLayout& layout);
std::uint32_t gridRows(std::uint32_t imageHeight, const GridLayout& layout);

// Tiles of the grid in index order (rows top to bottom, each left to right):
// columns x rows of the image, with the layout's columns when it states them.
std::uint32_t gridTileCount(std::uint32_t imageWidth, std::uint32_t imageHeight, const GridLayout& layout);

// Pixel rectangle of grid tile `index` (row = index / columns).
sf::IntRect gridTileRect(std::uint32_t index, std::uint32_t columns, const GridLayout& layout);

// The widest and the largest strip packing makes: wider strips cannot be
// textures, larger ones are more memory than a tileset deserves.
constexpr std::uint32_t MaxStripWidth = 16384;
constexpr std::uint64_t MaxStripPixels = std::uint64_t(8192) * 8192;

// What packing makes: one tile of the strip per entry of `tiles`, each the
// grid tile of that index (a transparent tile for an index of -1 or one
// whose rectangle leaves the image). Pixels of `transparent` (when given)
// become fully transparent. False, with `strip` unchanged, when the layout
// has no tile size or the strip would be wider than `maxWidth` or larger than
// MaxStripPixels.
bool packStrip(const sf::Image& source, const GridLayout& layout, const std::vector<std::int64_t>& tiles,
               sf::Image& strip, const sf::Color* transparent = nullptr, std::uint32_t maxWidth = MaxStripWidth);

// Packs every tile of the grid in index order.
bool packWholeGrid(const sf::Image& source, const GridLayout& layout, sf::Image& strip,
                   std::uint32_t maxWidth = MaxStripWidth);

} // namespace orn
