#include "tilemap/TileMap.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

namespace {

// Tile-map files are little-endian whatever the host is.
void putU32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

void putU16(char* out, std::uint16_t value) {
    out[0] = static_cast<char>(value & 0xFFu);
    out[1] = static_cast<char>((value >> 8) & 0xFFu);
}

std::uint32_t getU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

std::uint16_t getU16(const char* in) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[0]) |
                                      (static_cast<unsigned char>(in[1]) << 8));
}

constexpr std::size_t VerticesPerTile = 6;
constexpr std::uint64_t HeaderBytes = 8;

} // namespace

TileMap::TileMap()
    : vertices(sf::Triangles), vertexBuffer(sf::Triangles, sf::VertexBuffer::Dynamic), tiles(1, std::vector<std::uint16_t>(1, 0)) {}

TileMap::~TileMap() = default;

bool TileMap::hasConsistentGrid() const {
    if (tiles.size() != width)
        return false;
    for (const auto& column : tiles)
        if (column.size() != height)
            return false;
    return true;
}

bool TileMap::gridBackedBy(std::uint64_t width, std::uint64_t height, std::uint64_t tileBytes) {
    if (width == 0 || height == 0)
        return width <= MaxEmptyGridSide && height <= MaxEmptyGridSide;
    return height <= tileBytes / 2 / width; // by division: the product cannot overflow
}

sf::IntRect TileMap::tileTextureRect(std::uint16_t n) const {
    const std::uint64_t step = std::uint64_t(textureTileWidth) + textureGap;
    return sf::IntRect(static_cast<int>(n * step), 0, static_cast<int>(textureTileWidth),
                       static_cast<int>(textureTileHeight));
}

void TileMap::writeTileVertices(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t(x) * height + y) * VerticesPerTile;
    const std::uint64_t n = tiles[x][y];
    // Computed in 64 bits so that large indices or sizes cannot wrap before
    // the conversion to float.
    const float left = static_cast<float>(n * (std::uint64_t(textureTileWidth) + textureGap));
    const float right = static_cast<float>(n * textureGap + (n + 1) * textureTileWidth);
    const float bottom = static_cast<float>(textureTileHeight);
    const float px = static_cast<float>(std::uint64_t(tileWidth) * x);
    const float py = static_cast<float>(std::uint64_t(tileHeight) * y);
    const float px2 = px + static_cast<float>(tileWidth);
    const float py2 = py + static_cast<float>(tileHeight);

    sf::Vertex* v = &vertices[i];
    v[0] = sf::Vertex(sf::Vector2f(px, py), color, sf::Vector2f(left, 0.f));
    v[1] = sf::Vertex(sf::Vector2f(px2, py), color, sf::Vector2f(right, 0.f));
    v[2] = sf::Vertex(sf::Vector2f(px2, py2), color, sf::Vector2f(right, bottom));
    v[3] = sf::Vertex(sf::Vector2f(px, py2), color, sf::Vector2f(left, bottom));
    v[4] = v[0];
    v[5] = v[2];
}

void TileMap::rebuild() const {
    needsRebuild = false;
    vertices.setPrimitiveType(sf::Triangles);

    const bool buffersAvailable = sf::VertexBuffer::isAvailable();
    if (buffersAvailable) {
        vertexBuffer.setPrimitiveType(sf::Triangles);
        vertexBuffer.setUsage(sf::VertexBuffer::Dynamic);
    }

    // A grid whose shape disagrees with width/height, or whose geometry would
    // not fit in memory, is drawn as nothing rather than crashing the editor.
    const std::size_t maxTiles = std::numeric_limits<std::size_t>::max() / VerticesPerTile / sizeof(sf::Vertex);
    if (!hasConsistentGrid() || (height != 0 && width > maxTiles / height)) {
        vertices.clear();
        return;
    }
    const std::size_t count = std::size_t(width) * height * VerticesPerTile;
    try {
        // Every vertex is overwritten below, so the array keeps its storage
        // and is only resized.
        vertices.resize(count);
    } catch (const std::bad_alloc&) {
        vertices.clear();
        return;
    } catch (const std::length_error&) {
        vertices.clear();
        return;
    }

    for (std::uint32_t x = 0; x < width; ++x)
        for (std::uint32_t y = 0; y < height; ++y)
            writeTileVertices(x, y);

    if (buffersAvailable && count > 0) {
        if (vertexBuffer.getVertexCount() != count)
            vertexBuffer.create(count);
        vertexBuffer.update(&vertices[0]);
    }
}

void TileMap::resize(sf::Vector2u size) {
    width = size.x;
    height = size.y;
    tiles.resize(width);
    for (auto& column : tiles)
        column.resize(height, 0);
}

bool TileMap::setTile(std::uint32_t x, std::uint32_t y, std::uint16_t tile) {
    if (x >= width || y >= height || x >= tiles.size() || y >= tiles[x].size())
        return false;
    if (tiles[x][y] == tile)
        return true;
    tiles[x][y] = tile;
    if (needsRebuild)
        return true;

    // The geometry is current: patch this tile's six vertices instead of
    // rebuilding the whole map (a 500 x 500 map has 1.5 million vertices).
    const std::size_t count = std::size_t(width) * height * VerticesPerTile;
    if (vertices.getVertexCount() != count || !hasConsistentGrid()) {
        needsRebuild = true;
        return true;
    }
    writeTileVertices(x, y);
    if (sf::VertexBuffer::isAvailable() && vertexBuffer.getVertexCount() == count) {
        const std::size_t first = (std::size_t(x) * height + y) * VerticesPerTile;
        if (!vertexBuffer.update(&vertices[first], VerticesPerTile, static_cast<unsigned int>(first)))
            needsRebuild = true;
    }
    return true;
}

void TileMap::copyFrom(const TileMap& other) {
    static_cast<sf::Transformable&>(*this) = static_cast<const sf::Transformable&>(other);
    width = other.width;
    height = other.height;
    tileWidth = other.tileWidth;
    tileHeight = other.tileHeight;
    textureTileWidth = other.textureTileWidth;
    textureTileHeight = other.textureTileHeight;
    color = other.color;
    texture = other.texture;
    textureGap = other.textureGap;
    tiles = other.tiles;
    editView = other.editView;
    needsRebuild = true;
}

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (!editView)
        states.transform *= getTransform();
    states.texture = texture;
    if (needsRebuild)
        rebuild();

    // An empty grid draws nothing. The buffer keeps its old contents in that
    // case (and if its creation failed), so it is drawn only while it matches
    // the array.
    const std::size_t count = vertices.getVertexCount();
    if (count == 0)
        return;
    if (sf::VertexBuffer::isAvailable() && vertexBuffer.getVertexCount() == count)
        target.draw(vertexBuffer, states);
    else
        target.draw(vertices, states);
}

bool TileMap::exportFile(const std::string& path, std::string* reason) const {
    auto fail = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!hasConsistentGrid())
        return fail("the map's grid does not match its size");
    // The whole file is assembled first and written in one piece.
    std::string bytes;
    try {
        bytes.resize(HeaderBytes + 2 * std::uint64_t(width) * height);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory");
    } catch (const std::length_error&) {
        return fail("not enough memory");
    }
    putU32(&bytes[0], width);
    putU32(&bytes[4], height);
    char* out = bytes.data() + HeaderBytes;
    for (const auto& column : tiles)
        for (std::uint16_t tile : column) {
            putU16(out, tile);
            out += 2;
        }
    const fileio::WriteResult written = fileio::writeFileSafely(path, bytes);
    return written ? true : fail(written.reason);
}

bool TileMap::importFile(const std::string& path, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A folder, a device or a named pipe is no tile-map file, and no file
    // larger than the largest grid the editor reads is read at all.
    std::string bytes;
    const fileio::ReadResult read = fileio::readFileBounded(path, MaxTileMapFileBytes, bytes);
    if (!read)
        return fail(read.reason);
    if (bytes.size() < HeaderBytes)
        return fail("shorter than a tile-map header");
    const std::uint32_t newWidth = getU32(bytes.data());
    const std::uint32_t newHeight = getU32(bytes.data() + 4);

    // The file must hold every tile its header promises.
    if (!gridBackedBy(newWidth, newHeight, bytes.size() - HeaderBytes))
        return fail("shorter than the grid its header states");

    // Build the new grid aside so that a failure leaves the map as it was.
    TileGrid grid;
    try {
        grid.assign(newWidth, std::vector<std::uint16_t>(newHeight, 0));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for the grid");
    } catch (const std::length_error&) {
        return fail("not enough memory for the grid");
    }
    const char* in = bytes.data() + HeaderBytes;
    for (auto& tilesOfColumn : grid)
        for (std::uint32_t y = 0; y < newHeight; ++y, in += 2)
            tilesOfColumn[y] = getU16(in);

    width = newWidth;
    height = newHeight;
    tiles.swap(grid);
    needsRebuild = true;
    return true;
}
