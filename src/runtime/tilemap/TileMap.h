#pragma once
// TileMap: a rectangular grid of tile indices drawn as textured triangles.
//
// Each index picks one tile out of a single horizontal strip of equally sized
// tiles at the top of the texture: tile n spans texels
// [n * (textureTileWidth + textureGap), n * (textureTileWidth + textureGap) + textureTileWidth)
// horizontally and [0, textureTileHeight) vertically. On screen every tile is
// tileWidth x tileHeight world units, independent of its size in the texture.
//
// Geometry lives in chunks, each a run of whole columns (about 16,384 tiles:
// 32 columns of a 500-row map, 8 of a 2000-row one) with a vertex buffer of
// its own holding six vertices per tile, column by column, so a chunk's tiles
// are drawn in the map's own column-by-column order. A frame builds and draws
// only the chunks in the target's view, and in each of them only the visible
// rows of the visible columns; a map moved by a vertex shader is drawn whole.
// The cost of a frame thus follows what is on screen, not the map's size.
//
// Whoever changes color, the tile sizes, the gap or a tile sets
// `needsRebuild`. The next draw then compares each chunk it shows with the
// tiles the chunk was built from and rewrites only the tiles that changed
// (all of them when a size, the gap or the colour changed). setTile() patches
// one tile's six vertices at once. A chunk's buffer gets its storage when the
// chunk is first built and keeps it while the map keeps its size: updates
// write into it without re-creating it.
//
// The texture is not owned; its owner (the scene's texture asset) keeps it
// alive for as long as the map points at it. A tile map owns GL state (its
// vertex buffers) and is therefore not copyable: copyFrom() copies what defines
// the map and leaves the geometry to be rebuilt.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Vector2.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The grid: tiles[x][y] is the index at column x, row y (the outer list holds
// the columns).
using TileGrid = std::vector<std::vector<std::uint16_t>>;

// How each cell's tile is turned, in the grid's shape (flips[x][y]); empty
// when no cell is. Bits as Tiled's: FlipHorizontal, FlipVertical and
// FlipDiagonal (the diagonal first: it swaps the tile's axes, which with the
// other two makes the rotations).
using TileFlipGrid = std::vector<std::vector<std::uint8_t>>;

// What one cell holds: its tile index and how the tile is turned (the
// TileMap::Flip bits). Edits and the history work on these, so a cell's flags
// go wherever its tile goes.
struct TileCell {
    constexpr TileCell() = default;
    constexpr TileCell(std::uint16_t tile, std::uint8_t flip = 0)
        : tile(tile),
          flip(flip) {} // NOLINT: a tile is a cell
    std::uint16_t tile = 0;
    std::uint8_t flip = 0;
    bool operator==(const TileCell& other) const { return tile == other.tile && flip == other.flip; }
    bool operator!=(const TileCell& other) const { return !(*this == other); }
};

class TileMap : public sf::Transformable, public sf::Drawable {
public:
    TileMap();
    ~TileMap() override;
    TileMap(const TileMap&) = delete;
    TileMap& operator=(const TileMap&) = delete;

    std::uint32_t width = 1;              // tile columns
    std::uint32_t height = 1;             // tile rows
    std::uint32_t tileWidth = 1;          // world units
    std::uint32_t tileHeight = 1;         // world units
    std::uint32_t textureTileWidth = 1;   // texels of one tile in the strip
    std::uint32_t textureTileHeight = 1;  // texels: height of the strip
    sf::Color color = sf::Color::White;   // multiplied into every vertex
    const sf::Texture* texture = nullptr; // not owned; may be null (vertex colours only)
    std::uint32_t textureGap = 0;         // texels between neighbouring tiles of the strip
    mutable bool needsRebuild = false;    // rebuild the geometry before the next draw
    TileGrid tiles;                       // width columns of height entries
    bool editView = false;                // shown by tile edit mode: drawn where it is, without outline

    // Turned cells (see TileFlipGrid). A cell outside this grid is not turned.
    // Whoever changes it sets needsRebuild (the next draw rewrites every tile).
    TileFlipGrid flips;
    static constexpr std::uint8_t FlipHorizontal = 1, FlipVertical = 2, FlipDiagonal = 4;
    std::uint8_t flipAt(std::uint32_t x, std::uint32_t y) const {
        return x < flips.size() && y < flips[x].size() ? flips[x][y] : 0;
    }

    // Columns of the tileset sheet (a grid) the strip was packed from, whole
    // and in order: the palette lays the strip out as that grid. 0: the
    // strip is no such sheet.
    std::uint32_t sheetColumns = 0;

    // The index of a cell without a tile (Tiled's global id 0): drawn as
    // nothing. No strip reaches it (it would start 65535 tiles to the right),
    // so the project file and the tile-map file keep it as an ordinary index.
    static constexpr std::uint16_t EmptyTile = 65535;

    // Brings the geometry of the whole map up to date with the grid and the
    // fields and clears `needsRebuild`. draw() needs no call: it does the same
    // for the chunks it shows.
    void rebuild() const;

    // Sets width and height and reshapes the grid: cells inside both the old and
    // the new rectangle keep their index (and flags), new cells get 0 unturned.
    // The caller marks the map for rebuild.
    void resize(sf::Vector2u size);

    // Sets tiles[x][y] to `tile`. Returns false (and does nothing) when (x, y)
    // lies outside the grid. When the tile's chunk is built and current, only
    // that tile's six vertices are rewritten; otherwise the chunk catches up
    // when it is next drawn.
    bool setTile(std::uint32_t x, std::uint32_t y, std::uint16_t tile);

    // The tile and flags of cell (x, y); a cell outside the grid holds tile 0.
    TileCell cell(std::uint32_t x, std::uint32_t y) const {
        return x < tiles.size() && y < tiles[x].size() ? TileCell{tiles[x][y], flipAt(x, y)} : TileCell{};
    }
    // Sets cell (x, y) to `value`, its flags included, patching the cell's
    // geometry as setTile() does. False (nothing done) outside the grid.
    bool setCell(std::uint32_t x, std::uint32_t y, TileCell value);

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

    // The six vertices tile (x, y) is drawn with, as the fields and the grid
    // stand: corners top-left, top-right, bottom-right, bottom-left, then
    // copies of top-left and bottom-right (two triangles), in local units,
    // each with `color` and texture coordinates of its tile in the strip,
    // TexelInset inside the tile's rectangle (see TileMap.cpp).
    static constexpr float TexelInset = 1.f / 64.f;
    std::array<sf::Vertex, 6> tileVertices(std::uint32_t x, std::uint32_t y) const;

    // Draws the map as draw() does (its transform, its texture). With `cullToView` only the tiles in the target's view
    // are built and drawn; without it (the states' shader moves vertices) all.
    void drawTo(sf::RenderTarget& target, sf::RenderStates states, bool cullToView) const;

    // `transform` (map units to the target's world) moved by less than a
    // pixel so that the map's origin lands on a pixel corner of `target` (a
    // rotated view: unchanged). Tiles whose edges fall on whole pixels are
    // drawn texel for texel, as Tiled draws a layer at a fractional offset:
    // the same picture as at a whole-pixel camera, shifted by a pixel, with
    // no half-covered pixels along the tile borders. draw() applies it.
    static sf::Transform pixelAligned(const sf::RenderTarget& target, const sf::Transform& transform);
    // The same for a view shown in `viewport` (pixels of the target).
    static sf::Transform pixelAligned(const sf::View& view, const sf::IntRect& viewport, const sf::Transform& transform);

    // What the geometry has done, for tests and benchmarks.
    struct GeometryStats {
        std::uint64_t chunksBuilt = 0;    // chunks whose every vertex was written
        std::uint64_t tilesWritten = 0;   // tiles whose vertices were written (builds and patches)
        std::uint64_t buffersCreated = 0; // vertex buffers given (new) storage
        std::size_t drawCalls = 0;        // of the last draw
        std::size_t tilesDrawn = 0;       // tiles submitted by the last draw
    };
    const GeometryStats& geometryStats() const { return stats; }

    // Chunks are built to hold about this many tiles.
    static constexpr std::size_t TilesPerChunk = 16384;

    // Copies everything that defines the map (transform, sizes, colour,
    // texture pointer, gap, grid, editView) from `other` and marks the
    // geometry for rebuild. The GL buffer itself is not shared or copied.
    void copyFrom(const TileMap& other);

    // Writes the grid to a tile-map file (little-endian: width, height as
    // 32 bits, then every tile as 16 bits, column by column) with the safe
    // writer. Returns false, with the reason, when the file cannot be written;
    // an existing file is then left as it was.
    //
    // The tile-map file has no room for the cells' flags: a map with turned
    // cells also writes the companion flagsFile(path) beside it (the same
    // header, then one byte of flags per cell in the same order), which
    // readers of tile-map files never open. A map without turned cells
    // removes a companion left there by an earlier export, so the pair
    // always reads back as written.
    bool exportFile(const std::string& path, std::string* reason = nullptr) const;

    // Replaces width, height and the grid with those of a tile-map file; tile
    // sizes, gap, colour and texture stay. The cells' flags come from the
    // companion flagsFile(path) when it is there and matches the grid's size
    // (8 + width * height bytes, the same width and height); otherwise no
    // cell is turned. Returns false (with the reason) and
    // leaves the map unchanged when the file is no regular file, cannot be
    // read, is larger than MaxTileMapFileBytes, is shorter than its header
    // says (see gridBackedBy), or its grid cannot be allocated.
    bool importFile(const std::string& path, std::string* reason = nullptr);
    // The companion of tile-map file `path` that holds its cells' flags.
    static std::string flagsFile(const std::string& path) { return path + ".flags"; }
    // The largest tile-map file read: a grid of 8192 x 8192 tiles.
    static constexpr std::size_t MaxTileMapFileBytes = 8 + std::size_t(2) * 8192 * 8192;

protected:
    // Draws the tiles in the target's view; all of them when the states carry
    // a shader (it may move vertices anywhere).
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    struct Chunk;
    // What the geometry was built for: a change of any of it rewrites every tile.
    struct Layout {
        std::uint32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        std::uint32_t textureTileWidth = 0, textureTileHeight = 0, textureGap = 0;
        sf::Color color;
        bool operator==(const Layout& other) const;
    };
    Layout currentLayout() const;
    // Handles needsRebuild: marks what the next draw must rebuild or check.
    void refresh() const;
    // Makes a chunk's geometry match the grid; false when it could not be built.
    bool bringUpToDate(Chunk& chunk) const;
    bool buildChunk(Chunk& chunk) const;
    bool patchChunk(Chunk& chunk) const;
    // Writes the vertices of rows [firstRow, endRow) of column x to `out`.
    void writeColumn(std::uint32_t x, std::uint32_t firstRow, std::uint32_t endRow, sf::Vertex* out) const;
    // Hands vertices [offset, offset + count) of a chunk to its buffer (or array).
    bool store(Chunk& chunk, const sf::Vertex* vertices, std::size_t count, std::size_t offset) const;

    mutable std::vector<std::unique_ptr<Chunk>> chunks;
    mutable std::uint32_t columnsPerChunk = 1;
    mutable Layout built;            // what the chunks were laid out and built for
    mutable TileFlipGrid builtFlips; // the flips they were built with
    mutable GeometryStats stats;
};
