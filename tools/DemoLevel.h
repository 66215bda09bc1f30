#pragma once
// The pieces of the demo level that the example level (tools/examplegen.cpp)
// and the screenshot tool's level (tools/screenshot.cpp) share: the tile
// colours, the tree, the glow shader and the glow's uniform values.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <vector>

struct Asset;

namespace demolevel {

// A fragment shader with uniforms: the texture's colour plus `tint`, pulsing with `time`.
extern const char* const GlowShader;

// Pixel (x, y) of tile `tile` (0 ... 7: grass, dirt, water, stone; flowers,
// sand, path, dark grass) of the 16 x 16 tiles.
sf::Color tilePixel(unsigned tile, unsigned x, unsigned y);
// `count` tiles of 16 x 16 laid out `columns` to a row.
sf::Image tiles(unsigned count, unsigned columns);
// A 48 x 64 tree on a transparent ground.
sf::Image tree();
// `values` (an item's buffer for the glow shader `glow`) with the glow's
// strength 0.6 and its orange tint.
std::vector<std::uint8_t> glowValues(const Asset& glow, std::vector<std::uint8_t> values);

} // namespace demolevel
