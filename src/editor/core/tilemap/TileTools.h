#pragma once
// The tile tools of tile edit mode without any window: the brush (a stamp of
// cells, turned and flipped as Tiled turns a stamp), and the cells each tool
// paints for a gesture — the stamp along a drag, a line, a rectangle, a
// bucket fill — as plain lists of cells and values that LevelEdits paints as
// one step. Random mode picks each painted cell's value among the stamp's
// cells with a seeded generator, so a gesture paints the same cells for the
// same seed.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "tilemap/TileMap.h"

// The tools of the tool bar, in its order.
enum class TileTool : std::uint8_t { Stamp = 0, Line, Rectangle, Bucket, Eraser, Picker };
constexpr int TileToolCount = 6;

// Which cells a bucket fill reaches from the clicked one.
enum class BucketReach : std::uint8_t {
    Contiguous, // the region of the clicked cell's tile and flags joined by edges
    SameTile    // every cell of the map that holds the clicked cell's tile and flags
};

// A cell of a map and the value it takes.
struct CellValue {
    std::uint32_t x = 0, y = 0;
    TileCell value;
    bool operator==(const CellValue& o) const { return x == o.x && y == o.y && value == o.value; }
};

// The brush: width x height cells, column by column (cells[x * height + y]).
// A cell holding TileMap::EmptyTile paints the cell empty (the eraser's
// brush).
struct TileStamp {
    std::uint32_t width = 1, height = 1;
    std::vector<TileCell> cells{TileCell{}};

    static TileStamp single(TileCell cell);
    TileCell at(std::uint32_t x, std::uint32_t y) const { return cells[std::size_t(x) * height + y]; }
    bool operator==(const TileStamp& o) const { return width == o.width && height == o.height && cells == o.cells; }
};

// The flags of a cell turned as Tiled turns it: mirrored left to right, top
// to bottom, or rotated a quarter turn (clockwise or not). The diagonal flag
// swaps the tile's axes before the other two apply, so a quarter turn of an
// unturned tile is diagonal + horizontal.
std::uint8_t flagsMirroredHorizontally(std::uint8_t flags);
std::uint8_t flagsMirroredVertically(std::uint8_t flags);
std::uint8_t flagsRotated(std::uint8_t flags, bool clockwise);

// The stamp mirrored or rotated as a whole: its cells change places and each
// cell's flags turn with it (X, Y and Z in tile edit mode).
TileStamp mirroredHorizontally(const TileStamp& stamp);
TileStamp mirroredVertically(const TileStamp& stamp);
TileStamp rotated(const TileStamp& stamp, bool clockwise);

// The map's cells in `area` (clipped to the map) as a stamp: Ctrl+C in tile
// edit mode. An area entirely outside the map gives a stamp of width 0.
TileStamp copyStamp(const TileMap& map, sf::IntRect area);

// A small deterministic generator (SplitMix64) for random mode: the same seed
// gives the same cells on every machine.
class TileRandom {
public:
    explicit TileRandom(std::uint64_t seed = 1) : state(seed) {}
    std::uint64_t next();
    // A number in [0, count); 0 when count is 0.
    std::size_t below(std::size_t count);
    std::uint64_t seed() const { return state; }

private:
    std::uint64_t state;
};

// What each painted cell of a gesture takes: the stamp's cell at the cell's
// place in the stamp's pattern (repeated from `origin`), or, with `random`
// set, a cell of the stamp chosen by `random`.
class StampPainter {
public:
    StampPainter(const TileStamp& stamp, sf::Vector2i origin, TileRandom* random)
        : stamp(stamp),
          origin(origin),
          random(random) {}
    TileCell valueAt(long long x, long long y) const;

private:
    const TileStamp& stamp;
    sf::Vector2i origin;
    TileRandom* random;
};

// The cells of the stamp placed with its top-left cell on `cell` (the
// preview and one step of a stamp drag); parts outside the map are left out.
// In random mode a 1 x 1 area with a random one of the stamp's cells.
std::vector<CellValue> stampCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i cell, TileRandom* random);

// Every cell on the straight line from `from` to `to` (Bresenham, both ends
// included), in order.
// Calls visit(x, y) for every cell of the line from (x, y) to (x1, y1)
// (Bresenham), the end cell last. The coordinates are wide, so cells far
// outside any map cannot overflow.
template <typename Visit>
void forEachCellOnLine(long long x, long long y, long long x1, long long y1, Visit&& visit) {
    const long long dx = x1 > x ? x1 - x : x - x1, dy = -(y1 > y ? y1 - y : y - y1);
    const long long sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    long long error = dx + dy;
    for (;;) {
        visit(x, y);
        if (x == x1 && y == y1)
            break;
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}
std::vector<sf::Vector2i> lineBetween(sf::Vector2i from, sf::Vector2i to);

// The line tool: the stamp's pattern (or random cells) on every cell of the
// line from `from` to `to` that lies in the map.
std::vector<CellValue> lineCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i from, sf::Vector2i to,
                                 TileRandom* random);

// The rectangle tool: every cell of the rectangle with corners `from` and
// `to` (inclusive, clipped to the map), the stamp's pattern repeated from the
// corner the drag started at.
std::vector<CellValue> rectangleCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i from, sf::Vector2i to,
                                      TileRandom* random);

// The bucket: the cells `reach` gives from `start` (tile and flags equal to
// start's), each with the stamp's pattern repeated from `start`. A fill that
// would change nothing (a 1 x 1 stamp of the start cell's own value, not
// random) gives no cells. The region is walked with a queue of cells, never
// recursively, and costs the cells it reaches.
std::vector<CellValue> bucketCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i start, BucketReach reach,
                                   TileRandom* random);

// The name the tool bar shows for `tool`.
const char* tileToolName(TileTool tool);
