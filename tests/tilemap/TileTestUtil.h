#pragma once
// Helpers shared by the tile-map tests.
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>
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

// Draws a map the plain way: every tile of the grid in one array of six
// vertices per tile, column by column, as the map's geometry is defined (its
// transform, its origin on a pixel corner, its texture, each
// tile's texture coordinates TexelInset inside its rectangle). The pictures a
// map draws must be these.
inline void drawPlain(const TileMap& map, sf::RenderTarget& target, sf::RenderStates states) {
    states.transform *= map.getTransform();
    states.transform = TileMap::pixelAligned(target, states.transform);
    states.texture = map.texture;
    if (!map.hasConsistentGrid() || map.width == 0 || map.height == 0)
        return;
    sf::VertexArray vertices(sf::Triangles, std::size_t(map.width) * map.height * 6);
    for (std::uint32_t x = 0; x < map.width; ++x)
        for (std::uint32_t y = 0; y < map.height; ++y) {
            const std::uint64_t n = map.tiles[x][y];
            const float inset = TileMap::TexelInset;
            const float left = static_cast<float>(n * (std::uint64_t(map.textureTileWidth) + map.textureGap)) + inset;
            const float right = static_cast<float>(n * map.textureGap + (n + 1) * map.textureTileWidth) - inset;
            const float top = inset;
            const float bottom = static_cast<float>(map.textureTileHeight) - inset;
            const float px = static_cast<float>(std::uint64_t(map.tileWidth) * x);
            const float py = static_cast<float>(std::uint64_t(map.tileHeight) * y);
            const float px2 = px + static_cast<float>(map.tileWidth);
            const float py2 = py + static_cast<float>(map.tileHeight);
            sf::Vertex* v = &vertices[(std::size_t(x) * map.height + y) * 6];
            v[0] = sf::Vertex({px, py}, map.color, {left, top});
            v[1] = sf::Vertex({px2, py}, map.color, {right, top});
            v[2] = sf::Vertex({px2, py2}, map.color, {right, bottom});
            v[3] = sf::Vertex({px, py2}, map.color, {left, bottom});
            v[4] = v[0];
            v[5] = v[2];
        }
    target.draw(vertices, states);
}

} // namespace tiletest
