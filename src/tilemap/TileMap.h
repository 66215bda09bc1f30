#pragma once
// TileMap: a rectangular grid of tile indices drawn as textured triangles.
//
// Each index picks one tile out of a single horizontal strip of equally sized
// tiles at the top of the texture: tile n spans texels
// [n * (textureTileWidth + textureGap), n * (textureTileWidth + textureGap) + textureTileWidth)
// horizontally and [0, textureTileHeight) vertically. On screen every tile is
// tileWidth x tileHeight world units, independent of its size in the texture.
//
// Geometry is rebuilt lazily: whoever changes color, the tile sizes, the gap or
// a tile sets `needsRebuild`, and the next draw rebuilds the vertex array and
// uploads it to a dynamic vertex buffer (re-created only when the vertex count
// changes). setTile() changes one tile and patches just its six vertices, so a
// paint stroke on a large map does not rebuild the whole geometry.
//
// The texture is not owned; its owner (the scene's texture asset) keeps it
// alive for as long as the map points at it. A tile map owns GL state (its
// vertex buffer) and is therefore not copyable: copyFrom() copies what defines
// the map and leaves the geometry to be rebuilt.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <string>
#include <vector>

// The grid: tiles[x][y] is the index at column x, row y (the outer list holds
// the columns).
using TileGrid = std::vector<std::vector<std::uint16_t>>;

class TileMap : public sf::Transformable, public sf::Drawable {
public:
    TileMap();
    ~TileMap() override;
    TileMap(const TileMap&) = delete;
    TileMap& operator=(const TileMap&) = delete;

    // Geometry: 6 vertices per tile, stored column by column; tile (x, y)
    // starts at vertex (x * height + y) * 6. Rebuilt from const draw(), hence mutable.
    mutable sf::VertexArray vertices;
    mutable sf::VertexBuffer vertexBuffer;   // copy of `vertices` on the graphics card
    std::uint32_t width = 1;                 // tile columns
    std::uint32_t height = 1;                // tile rows
    std::uint32_t tileWidth = 1;             // world units
    std::uint32_t tileHeight = 1;            // world units
    std::uint32_t textureTileWidth = 1;      // texels of one tile in the strip
    std::uint32_t textureTileHeight = 1;     // texels: height of the strip
    sf::Color color = sf::Color::White;      // multiplied into every vertex
    const sf::Texture* texture = nullptr;    // not owned; may be null (vertex colours only)
    std::uint32_t textureGap = 0;            // texels between neighbouring tiles of the strip
    mutable bool needsRebuild = false;       // rebuild the geometry before the next draw
    TileGrid tiles;                          // width columns of height entries
    bool editView = false;                   // draw without the map's own transform

    // Rebuilds `vertices` (and the vertex buffer when vertex buffers are
    // available) from the grid and clears `needsRebuild`. draw() calls it.
    void rebuild() const;

    // Sets width and height and reshapes the grid: cells inside both the old and
    // the new rectangle keep their index, new cells get 0. The caller marks the
    // map for rebuild.
    void resize(sf::Vector2u size);

    // Sets tiles[x][y] to `tile`. Returns false (and does nothing) when (x, y)
    // lies outside the grid. When the geometry is current, only that tile's six
    // vertices are rewritten (in the array and the buffer); otherwise the map
    // stays marked for rebuild.
    bool setTile(std::uint32_t x, std::uint32_t y, std::uint16_t tile);

    // Whether `tiles` holds exactly width columns of exactly height entries.
    bool hasConsistentGrid() const;

    // Whether a file with `tileBytes` bytes of tile data can back a grid of
    // width x height tiles: every tile takes at least two bytes in a tile-map
    // or project file. A grid without tiles (a side of 0) still costs memory
    // for each of its columns (and the readers' column buffers for its
    // height), so its sides are backed only up to MaxEmptyGridSide: a few
    // bytes of header cannot demand gigabytes.
    static bool gridBackedBy(std::uint64_t width, std::uint64_t height, std::uint64_t tileBytes);
    static constexpr std::uint64_t MaxEmptyGridSide = 65535;

    // Texture rectangle of tile index n (left, top, width, height) in texels.
    sf::IntRect tileTextureRect(std::uint16_t n) const;

    // Copies everything that defines the map (transform, sizes, colour,
    // texture pointer, gap, grid, editView) from `other` and marks the
    // geometry for rebuild. The GL buffer itself is not shared or copied.
    void copyFrom(const TileMap& other);

    // Writes the grid to a tile-map file (little-endian: width, height as
    // 32 bits, then every tile as 16 bits, column by column) with the safe
    // writer. Returns false, with the reason, when the file cannot be written;
    // an existing file is then left as it was.
    bool exportFile(const std::string& path, std::string* reason = nullptr) const;

    // Replaces width, height and the grid with those of a tile-map file; tile
    // sizes, gap, colour and texture stay. Returns false (with the reason) and
    // leaves the map unchanged when the file is no regular file, cannot be
    // read, is larger than MaxTileMapFileBytes, is shorter than its header
    // says (see gridBackedBy), or its grid cannot be allocated.
    bool importFile(const std::string& path, std::string* reason = nullptr);
    // The largest tile-map file read: a grid of 8192 x 8192 tiles.
    static constexpr std::size_t MaxTileMapFileBytes = 8 + std::size_t(2) * 8192 * 8192;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    // Writes the six vertices of tile (x, y) into `vertices`.
    void writeTileVertices(std::uint32_t x, std::uint32_t y) const;
};
