#include "tilemap/TileMap.h"

#include <SFML/Graphics/VertexBuffer.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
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
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
}

constexpr std::size_t VerticesPerTile = 6;
// Texture coordinates stop TexelInset inside each tile's rectangle. Where the
// camera puts a tile edge exactly on a pixel centre (half-pixel cameras,
// zooms like 1.3) the interpolated coordinate of that pixel lands on the
// rectangle's border, or a rounding error beyond it, and nearest sampling then
// takes the neighbouring tile's texel: a line of the next strip tile (often a
// transparent one) along the border. A pixel centre inside the tile never
// comes this close to a texel border at whole-pixel cameras, so those
// pictures keep every texel.
constexpr std::uint64_t HeaderBytes = 8;

// Changed tiles closer than this along a column are rewritten as one run:
// one buffer update costs about as much as writing that many tiles.
constexpr std::uint32_t PatchGap = 32;
// Where the rows shown of a chunk's columns leave fewer hidden rows than
// this per column, the columns are drawn with one call (hidden tiles and all)
// rather than one call each: a draw call costs about as much as that many tiles.
constexpr std::uint32_t HiddenRowsWorthACall = 64;

// The vertices of the chunk being written before they go to its buffer; one
// chunk's worth, kept between builds.
std::vector<sf::Vertex>& scratchVertices() {
    static thread_local std::vector<sf::Vertex> scratch;
    return scratch;
}

} // namespace

// A run of whole columns with its geometry: six vertices per tile, column by
// column, in a vertex buffer (or, without vertex buffers, in `vertices`).
struct TileMap::Chunk {
    enum class State {
        Unbuilt, // no geometry, or geometry of another layout
        Current, // the geometry shows `shown`, which equals the grid
        Check    // the geometry shows `shown`; the grid may differ since
    };
    std::uint32_t firstColumn = 0;
    std::uint32_t columns = 0;
    sf::VertexBuffer buffer{sf::Triangles, sf::VertexBuffer::Dynamic};
    std::vector<sf::Vertex> vertices;
    std::vector<std::uint16_t> shown; // the tiles the geometry shows, column by column
    State state = State::Unbuilt;
};

bool TileMap::Layout::operator==(const Layout& other) const {
    return width == other.width && height == other.height && tileWidth == other.tileWidth &&
           tileHeight == other.tileHeight && textureTileWidth == other.textureTileWidth &&
           textureTileHeight == other.textureTileHeight && textureGap == other.textureGap && color == other.color;
}

TileMap::TileMap() : tiles(1, std::vector<std::uint16_t>(1, 0)) {}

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

void TileMap::writeColumn(std::uint32_t x, std::uint32_t firstRow, std::uint32_t endRow, sf::Vertex* out) const {
    // Computed in 64 bits so that large indices or sizes cannot wrap before
    // the conversion to float.
    const std::uint64_t step = std::uint64_t(textureTileWidth) + textureGap;
    const float top = TexelInset;
    const float bottom = static_cast<float>(textureTileHeight) - TexelInset;
    const float px = static_cast<float>(std::uint64_t(tileWidth) * x);
    const float px2 = px + static_cast<float>(tileWidth);
    const std::uint16_t* column = tiles[x].data();
    for (std::uint32_t y = firstRow; y < endRow; ++y, out += VerticesPerTile) {
        const std::uint64_t n = column[y];
        if (n == EmptyTile) {
            // Six vertices on one point: triangles without area draw nothing,
            // and the cell keeps its place in the chunk for a later paint.
            const float py = static_cast<float>(std::uint64_t(tileHeight) * y);
            for (std::size_t k = 0; k < VerticesPerTile; ++k) {
                out[k].position = {px, py};
                out[k].texCoords = {0.f, 0.f};
                out[k].color = sf::Color::Transparent;
            }
            continue;
        }
        const float left = static_cast<float>(n * step) + TexelInset;
        const float right = static_cast<float>(n * textureGap + (n + 1) * textureTileWidth) - TexelInset;
        const float py = static_cast<float>(std::uint64_t(tileHeight) * y);
        const float py2 = py + static_cast<float>(tileHeight);
        // (sf::Vertex's constructors are out-of-line calls: fields are set one by one.)
        // The texture corners for the cell's corners top-left, top-right,
        // bottom-right, bottom-left, turned as the cell is (diagonal first).
        sf::Vector2f corner[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        if (const std::uint8_t flip = flipAt(x, y)) {
            if (flip & FlipDiagonal)
                std::swap(corner[1], corner[3]);
            if (flip & FlipHorizontal) {
                std::swap(corner[0], corner[1]);
                std::swap(corner[2], corner[3]);
            }
            if (flip & FlipVertical) {
                std::swap(corner[0], corner[3]);
                std::swap(corner[1], corner[2]);
            }
        }
        out[0].position = {px, py};
        out[0].texCoords = corner[0];
        out[1].position = {px2, py};
        out[1].texCoords = corner[1];
        out[2].position = {px2, py2};
        out[2].texCoords = corner[2];
        out[3].position = {px, py2};
        out[3].texCoords = corner[3];
        for (int k = 0; k < 4; ++k)
            out[k].color = color;
        out[4] = out[0];
        out[5] = out[2];
    }
}

std::array<sf::Vertex, 6> TileMap::tileVertices(std::uint32_t x, std::uint32_t y) const {
    std::array<sf::Vertex, 6> vertices{};
    if (x < tiles.size() && y < tiles[x].size())
        writeColumn(x, y, y + 1, vertices.data());
    return vertices;
}

TileMap::Layout TileMap::currentLayout() const {
    Layout layout;
    layout.width = width;
    layout.height = height;
    layout.tileWidth = tileWidth;
    layout.tileHeight = tileHeight;
    layout.textureTileWidth = textureTileWidth;
    layout.textureTileHeight = textureTileHeight;
    layout.textureGap = textureGap;
    layout.color = color;
    return layout;
}

void TileMap::refresh() const {
    needsRebuild = false;
    // A grid whose shape disagrees with width/height is drawn as nothing
    // rather than crashing the editor.
    if (!hasConsistentGrid() || width == 0 || height == 0) {
        chunks.clear();
        built = Layout();
        return;
    }
    const Layout layout = currentLayout();
    if (layout == built && !chunks.empty() && flips == builtFlips) {
        // Only tiles can have changed: each chunk compares before it is drawn.
        for (auto& chunk : chunks)
            if (chunk->state == Chunk::State::Current)
                chunk->state = Chunk::State::Check;
        return;
    }
    // Another layout: every tile is rewritten. Chunks of the same columns
    // keep their buffers, and with them their storage when the size is the same.
    const std::uint32_t perChunk =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(TilesPerChunk / height, 1, width));
    const std::size_t count = (std::size_t(width) + perChunk - 1) / perChunk;
    if (perChunk != columnsPerChunk || count != chunks.size()) {
        columnsPerChunk = perChunk;
        chunks.resize(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!chunks[i])
            chunks[i] = std::make_unique<Chunk>();
        Chunk& chunk = *chunks[i];
        chunk.firstColumn = static_cast<std::uint32_t>(i * perChunk);
        chunk.columns = std::min(perChunk, width - chunk.firstColumn);
        chunk.state = Chunk::State::Unbuilt;
        chunk.shown.clear();
    }
    built = layout;
    builtFlips = flips;
}

bool TileMap::store(Chunk& chunk, const sf::Vertex* vertices, std::size_t count, std::size_t offset) const {
    if (!sf::VertexBuffer::isAvailable()) {
        std::copy(vertices, vertices + count, chunk.vertices.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    }
    if (offset > std::numeric_limits<unsigned int>::max())
        return false;
    return chunk.buffer.update(vertices, count, static_cast<unsigned int>(offset));
}

bool TileMap::buildChunk(Chunk& chunk) const {
    const std::size_t tileCount = std::size_t(chunk.columns) * height;
    if (tileCount >= std::numeric_limits<unsigned int>::max() / VerticesPerTile)
        return false; // the buffer could not address it
    const std::size_t count = tileCount * VerticesPerTile;
    const bool buffers = sf::VertexBuffer::isAvailable();
    for (std::uint32_t c = 0; c < chunk.columns; ++c)
        if (chunk.firstColumn + c >= tiles.size() || tiles[chunk.firstColumn + c].size() != height)
            return false; // the grid lost its shape since it was last marked
    try {
        std::vector<sf::Vertex>& out = buffers ? scratchVertices() : chunk.vertices;
        // Every vertex is overwritten below: the storage is kept and only resized.
        out.resize(count);
        chunk.shown.resize(tileCount);
        for (std::uint32_t c = 0; c < chunk.columns; ++c) {
            const std::uint32_t x = chunk.firstColumn + c;
            writeColumn(x, 0, height, &out[std::size_t(c) * height * VerticesPerTile]);
            std::memcpy(&chunk.shown[std::size_t(c) * height], tiles[x].data(), height * sizeof(std::uint16_t));
        }
        if (buffers) {
            // One vertex more than the chunk's: SFML gives a buffer new storage
            // (which the driver allocates and clears) whenever an update from
            // its start covers all of it, and with the spare vertex none does.
            if (chunk.buffer.getVertexCount() != count + 1) {
                if (!chunk.buffer.create(count + 1))
                    return false;
                ++stats.buffersCreated;
            }
            if (!store(chunk, out.data(), count, 0))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    ++stats.chunksBuilt;
    stats.tilesWritten += tileCount;
    chunk.state = Chunk::State::Current;
    return true;
}

bool TileMap::patchChunk(Chunk& chunk) const {
    std::vector<sf::Vertex>& out = scratchVertices();
    for (std::uint32_t c = 0; c < chunk.columns; ++c) {
        const std::uint32_t x = chunk.firstColumn + c;
        if (x >= tiles.size() || tiles[x].size() != height)
            return false; // the grid lost its shape since it was last marked
        const std::uint16_t* now = tiles[x].data();
        std::uint16_t* was = &chunk.shown[std::size_t(c) * height];
        if (std::memcmp(now, was, height * sizeof(std::uint16_t)) == 0)
            continue;
        // Runs of changed rows, joined across short unchanged stretches.
        std::uint32_t y = 0;
        while (y < height) {
            while (y < height && now[y] == was[y])
                ++y;
            if (y == height)
                break;
            const std::uint32_t first = y;
            std::uint32_t end = y + 1;
            for (std::uint32_t k = end; k < height && k < end + PatchGap; ++k)
                if (now[k] != was[k])
                    end = k + 1;
            try {
                out.resize(std::size_t(end - first) * VerticesPerTile);
            } catch (const std::bad_alloc&) {
                return false;
            }
            writeColumn(x, first, end, out.data());
            if (!store(chunk, out.data(), out.size(), (std::size_t(c) * height + first) * VerticesPerTile))
                return false;
            std::memcpy(was + first, now + first, (end - first) * sizeof(std::uint16_t));
            stats.tilesWritten += end - first;
            y = end;
        }
    }
    chunk.state = Chunk::State::Current;
    return true;
}

bool TileMap::bringUpToDate(Chunk& chunk) const {
    switch (chunk.state) {
    case Chunk::State::Current: return true;
    case Chunk::State::Check:
        if (patchChunk(chunk))
            return true;
        chunk.state = Chunk::State::Unbuilt;
        return buildChunk(chunk);
    case Chunk::State::Unbuilt: break;
    }
    return buildChunk(chunk);
}

void TileMap::rebuild() const {
    refresh();
    for (auto& chunk : chunks)
        if (!bringUpToDate(*chunk))
            chunk->state = Chunk::State::Unbuilt;
}

void TileMap::resize(sf::Vector2u size) {
    width = size.x;
    height = size.y;
    tiles.resize(width);
    for (auto& column : tiles)
        column.resize(height, 0);
    // The flags follow the cells: those of dropped cells go with them, so a
    // map grown again has its new cells unturned.
    if (!flips.empty()) {
        flips.resize(width);
        for (auto& column : flips)
            column.resize(height, 0);
    }
}

bool TileMap::setCell(std::uint32_t x, std::uint32_t y, TileCell value) {
    if (x >= width || y >= height || x >= tiles.size() || y >= tiles[x].size())
        return false;
    const std::uint8_t oldFlip = flipAt(x, y);
    if (oldFlip == value.flip)
        return setTile(x, y, value.tile);
    // The flags change: the grid of flags is made whole where it was not
    // (and so is the record of the built ones when neither had a flag).
    const bool noFlagsYet = flips.empty() && builtFlips.empty();
    if (flips.size() != width || flips[x].size() != height) {
        flips.resize(width);
        for (auto& column : flips)
            column.resize(height, 0);
    }
    if (noFlagsYet)
        builtFlips = flips;
    // The built chunks keep track of the flags they show: when they are
    // current, the geometry follows this cell alone; otherwise the next draw
    // (seeing flags other than it built) rewrites what it shows.
    const bool current = !needsRebuild && !chunks.empty() && tiles.size() == width && tiles[x].size() == height &&
                         built == currentLayout() && builtFlips.size() == flips.size() &&
                         builtFlips[x].size() == flips[x].size();
    flips[x][y] = value.flip;
    if (!current) {
        tiles[x][y] = value.tile;
        needsRebuild = true;
        return true;
    }
    builtFlips[x][y] = value.flip;
    tiles[x][y] = value.tile;
    Chunk& chunk = *chunks[x / columnsPerChunk];
    if (chunk.state != Chunk::State::Current) {
        chunk.state = Chunk::State::Unbuilt; // its check compares tiles only
        return true;
    }
    sf::Vertex vertices[VerticesPerTile];
    writeColumn(x, y, y + 1, vertices);
    const std::size_t tileIndex = std::size_t(x - chunk.firstColumn) * height + y;
    if (store(chunk, vertices, VerticesPerTile, tileIndex * VerticesPerTile)) {
        chunk.shown[tileIndex] = value.tile;
        ++stats.tilesWritten;
    } else {
        chunk.state = Chunk::State::Unbuilt;
    }
    return true;
}

bool TileMap::setTile(std::uint32_t x, std::uint32_t y, std::uint16_t tile) {
    if (x >= width || y >= height || x >= tiles.size() || y >= tiles[x].size())
        return false;
    if (tiles[x][y] == tile)
        return true;
    tiles[x][y] = tile;
    if (needsRebuild || chunks.empty())
        return true;
    // The cell's own column is all a patch reads (the whole grid's shape is
    // checked when the map is next marked and drawn): a patch costs the
    // same on any size of map.
    if (tiles.size() != width || tiles[x].size() != height || !(built == currentLayout())) {
        needsRebuild = true;
        return true;
    }
    // Only a chunk that is built and current is patched; the others catch up
    // when they are next drawn.
    Chunk& chunk = *chunks[x / columnsPerChunk];
    if (chunk.state != Chunk::State::Current)
        return true;
    sf::Vertex vertices[VerticesPerTile];
    writeColumn(x, y, y + 1, vertices);
    const std::size_t tileIndex = std::size_t(x - chunk.firstColumn) * height + y;
    if (store(chunk, vertices, VerticesPerTile, tileIndex * VerticesPerTile)) {
        chunk.shown[tileIndex] = tile;
        ++stats.tilesWritten;
    } else {
        chunk.state = Chunk::State::Unbuilt;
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
    sheetColumns = other.sheetColumns;
    flips = other.flips;
    needsRebuild = true;
}

namespace {

// Columns [first, end) and rows [firstRow, endRow) of a map to draw.
struct TileRange {
    std::uint32_t first = 0, end = 0, firstRow = 0, endRow = 0;
};

// The index of the tile row or column holding local coordinate `value` of a
// map with tiles `size` units wide, moved by `margin` tiles and clamped to
// [0, count].
std::uint32_t tileIndexAt(double value, std::uint32_t size, double margin, std::uint32_t count) {
    const double index = std::floor(value / size) + margin;
    if (!(index > 0.0))
        return 0;
    return index >= count ? count : static_cast<std::uint32_t>(index);
}

} // namespace

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    drawTo(target, states, states.shader == nullptr);
}

sf::Transform TileMap::pixelAligned(const sf::RenderTarget& target, const sf::Transform& transform) {
    const sf::View& view = target.getView();
    return pixelAligned(view, target.getViewport(view), transform);
}

sf::Transform TileMap::pixelAligned(const sf::View& view, const sf::IntRect& viewport, const sf::Transform& transform) {
    if (view.getRotation() != 0.f || viewport.width <= 0 || viewport.height <= 0)
        return transform;
    // Where the map's origin lands, in pixels of the target, worked out in
    // double precision (the view's float matrix puts an origin meant to lie
    // on half a pixel a hair either side of it).
    const sf::Vector2f origin = transform.transformPoint(0.f, 0.f);
    const sf::Vector2f centre = view.getCenter(), size = view.getSize();
    const double px = (double(origin.x) - (double(centre.x) - size.x / 2.0)) * viewport.width / size.x + viewport.left;
    const double py = (double(origin.y) - (double(centre.y) - size.y / 2.0)) * viewport.height / size.y + viewport.top;
    if (!std::isfinite(px) || !std::isfinite(py))
        return transform;
    // Half a pixel and more goes to the next pixel, as Tiled rounds a layer's
    // offset (a thousandth of a pixel below counts as half: float noise).
    const double dx = std::floor(px + 0.501) - px, dy = std::floor(py + 0.501) - py;
    sf::Transform aligned;
    aligned.translate(static_cast<float>(dx * view.getSize().x / viewport.width),
                      static_cast<float>(dy * view.getSize().y / viewport.height));
    return aligned * transform;
}

void TileMap::drawTo(sf::RenderTarget& target, sf::RenderStates states, bool cullToView) const {
    states.transform *= getTransform();
    states.transform = pixelAligned(target, states.transform);
    states.texture = texture;
    // A size, the gap or the colour changed without the map being marked
    // counts as marked: chunks of one layout must not be read with another.
    if (needsRebuild || !(built == currentLayout()))
        refresh();
    stats.drawCalls = 0;
    stats.tilesDrawn = 0;
    if (chunks.empty())
        return;

    TileRange range{0, width, 0, height};
    const float* m = states.transform.getMatrix();
    const float determinant = m[0] * m[5] - m[1] * m[4];
    if (cullToView && tileWidth > 0 && tileHeight > 0 && std::isfinite(determinant) && determinant != 0.f) {
        // The view's corners in the map's own units; their bounding box, one
        // tile wider on every side for rounding, holds every visible tile.
        const sf::Transform toLocal = states.transform.getInverse() * target.getView().getInverseTransform();
        double left = std::numeric_limits<double>::infinity(), top = left;
        double right = -left, bottom = -left;
        for (const sf::Vector2f corner :
             {sf::Vector2f(-1.f, -1.f), sf::Vector2f(1.f, -1.f), sf::Vector2f(1.f, 1.f), sf::Vector2f(-1.f, 1.f)}) {
            const sf::Vector2f local = toLocal.transformPoint(corner);
            left = std::min<double>(left, local.x);
            right = std::max<double>(right, local.x);
            top = std::min<double>(top, local.y);
            bottom = std::max<double>(bottom, local.y);
        }
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) {
            // Nothing sensible to cull with: everything is drawn.
        } else {
            range.first = tileIndexAt(left, tileWidth, -1.0, width);
            range.end = tileIndexAt(right, tileWidth, 2.0, width);
            range.firstRow = tileIndexAt(top, tileHeight, -1.0, height);
            range.endRow = tileIndexAt(bottom, tileHeight, 2.0, height);
            if (range.first >= range.end || range.firstRow >= range.endRow)
                return;
        }
    }

    const bool buffers = sf::VertexBuffer::isAvailable();
    const std::uint32_t rows = range.endRow - range.firstRow;
    const bool wholeSpan = height - rows < HiddenRowsWorthACall;
    const auto submit = [&](const Chunk& chunk, std::size_t firstTile, std::size_t tileCount) {
        const std::size_t first = firstTile * VerticesPerTile, count = tileCount * VerticesPerTile;
        if (buffers)
            target.draw(chunk.buffer, first, count, states);
        else
            target.draw(chunk.vertices.data() + first, count, sf::Triangles, states);
        ++stats.drawCalls;
        stats.tilesDrawn += tileCount;
    };
    // Chunks left to right, and within each the tiles in column order: the
    // order the whole map's geometry has.
    for (std::size_t i = range.first / columnsPerChunk; i < chunks.size(); ++i) {
        Chunk& chunk = *chunks[i];
        if (chunk.firstColumn >= range.end)
            break;
        if (!bringUpToDate(chunk)) {
            chunk.state = Chunk::State::Unbuilt;
            continue;
        }
        const std::uint32_t first = std::max(range.first, chunk.firstColumn) - chunk.firstColumn;
        const std::uint32_t end = std::min(range.end, chunk.firstColumn + chunk.columns) - chunk.firstColumn;
        if (wholeSpan) {
            // One call from the first visible row of the first column to the
            // last visible row of the last one.
            const std::size_t from = std::size_t(first) * height + range.firstRow;
            const std::size_t to = std::size_t(end - 1) * height + range.endRow;
            submit(chunk, from, to - from);
        } else {
            for (std::uint32_t c = first; c < end; ++c)
                submit(chunk, std::size_t(c) * height + range.firstRow, rows);
        }
    }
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
    if (!written)
        return fail(written.reason);

    // The flags go to the companion; without any, an old companion goes.
    const std::string companion = flagsFile(path);
    bool turned = false;
    for (std::uint32_t x = 0; x < width && x < flips.size() && !turned; ++x)
        for (std::uint32_t y = 0; y < height && y < flips[x].size() && !turned; ++y)
            turned = flips[x][y] != 0;
    if (!turned) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(companion, error)) &&
            !std::filesystem::remove(companion, error))
            return fail(companion + " (flags of an earlier export) cannot be removed: " + error.message());
        return true;
    }
    std::string flagBytes;
    try {
        flagBytes.assign(HeaderBytes + std::uint64_t(width) * height, '\0');
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for the flags");
    } catch (const std::length_error&) {
        return fail("not enough memory for the flags");
    }
    putU32(&flagBytes[0], width);
    putU32(&flagBytes[4], height);
    std::size_t at = HeaderBytes;
    for (std::uint32_t x = 0; x < width; ++x)
        for (std::uint32_t y = 0; y < height; ++y)
            flagBytes[at++] = static_cast<char>(flipAt(x, y));
    const fileio::WriteResult flagsWritten = fileio::writeFileSafely(companion, flagBytes);
    return flagsWritten
               ? true
               : fail("the tiles were written, their flags not (" + companion + ": " + flagsWritten.reason + ")");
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
        return fail("the file holds " + std::to_string(bytes.size()) + " bytes, shorter than the " +
                    std::to_string(HeaderBytes) + "-byte header (width and height)");
    const std::uint32_t newWidth = getU32(bytes.data());
    const std::uint32_t newHeight = getU32(bytes.data() + 4);

    // The file must hold every tile its header promises.
    if (!gridBackedBy(newWidth, newHeight, bytes.size() - HeaderBytes))
        return fail("the header states " + std::to_string(newWidth) + " x " + std::to_string(newHeight) + " tiles (" +
                    std::to_string(std::uint64_t(newWidth) * newHeight * 2) + " bytes of tiles) but " +
                    std::to_string(bytes.size() - HeaderBytes) + " bytes follow it");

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

    // The flags' companion counts only when it is whole and of this grid.
    TileFlipGrid newFlips;
    std::string flagBytes;
    const std::uint64_t flagSize = HeaderBytes + std::uint64_t(newWidth) * newHeight;
    if (flagSize <= MaxTileMapFileBytes &&
        fileio::readFileBounded(flagsFile(path), static_cast<std::size_t>(flagSize), flagBytes) &&
        flagBytes.size() == flagSize && getU32(flagBytes.data()) == newWidth &&
        getU32(flagBytes.data() + 4) == newHeight) {
        try {
            newFlips.assign(newWidth, std::vector<std::uint8_t>(newHeight, 0));
        } catch (const std::bad_alloc&) {
            return fail("not enough memory for the flags");
        } catch (const std::length_error&) {
            return fail("not enough memory for the flags");
        }
        const char* flag = flagBytes.data() + HeaderBytes;
        for (auto& column : newFlips)
            for (std::uint32_t y = 0; y < newHeight; ++y, ++flag)
                column[y] = static_cast<std::uint8_t>(*flag) & (FlipHorizontal | FlipVertical | FlipDiagonal);
    }

    width = newWidth;
    height = newHeight;
    tiles.swap(grid);
    flips.swap(newFlips);
    needsRebuild = true;
    return true;
}
