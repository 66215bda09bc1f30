/*
 * Works out which cells a tile tool would change, and to what, without changing the map. A stamp
 * is a small grid of cells stored column by column; it can be copied from the map, mirrored or
 * turned. The tool functions choose cells by shape (stamp, line, rectangle, bucket) and ask a
 * StampPainter for each value, which comes from the repeating stamp or, given a TileRandom, from a
 * random cell of it. They return lists of CellValue for the caller to apply. Flips and turns are
 * computed on the four corners of a tile's picture instead of on the flag bits.
 */
#include "tilemap/TileTools.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>

namespace {

// The texture corner each corner of a cell shows (top-left, top-right,
// bottom-right, bottom-left; 0 ... 3 name the texture's corners in the same
// order), for a cell with `flags`: the diagonal first, as the map draws it.
std::array<int, 4> cornersOf(std::uint8_t flags) {
    // The order matters because the steps don't commute: diagonal then horizontal gives {3, 0, 1,
    // 2}, a clockwise quarter turn, while the reverse order would give {1, 2, 3, 0}, a turn the
    // other way.
    std::array<int, 4> corner = {0, 1, 2, 3};
    if (flags & TileMap::FlipDiagonal)
        std::swap(corner[1], corner[3]);
    if (flags & TileMap::FlipHorizontal) {
        std::swap(corner[0], corner[1]);
        std::swap(corner[2], corner[3]);
    }
    if (flags & TileMap::FlipVertical) {
        std::swap(corner[0], corner[3]);
        std::swap(corner[1], corner[2]);
    }
    return corner;
}

// The flags whose cell shows the texture's corners as `corner` does.
std::uint8_t flagsShowing(const std::array<int, 4>& corner, std::uint8_t otherwise) {
    // Searches the flag values 0 to 7 by redrawing each, so cornersOf stays the one place that
    // knows how flags act. `otherwise` is returned if none of them fits.
    for (std::uint8_t flags = 0; flags < 8; ++flags)
        if (cornersOf(flags) == corner)
            return flags;
    return otherwise;
}

// The cell's picture moved: corner i of the result shows what corner
// from[i] of the original showed.
std::uint8_t moved(std::uint8_t flags, const std::array<int, 4>& from) {
    // Turning an unflipped cell clockwise: `was` is {0, 1, 2, 3}, `from` is {3, 0, 1, 2}, so `now`
    // is {3, 0, 1, 2}, which the search finds as diagonal plus horizontal.
    const std::array<int, 4> was = cornersOf(flags);
    std::array<int, 4> now{};
    for (int i = 0; i < 4; ++i)
        now[static_cast<std::size_t>(i)] = was[static_cast<std::size_t>(from[static_cast<std::size_t>(i)])];
    return flagsShowing(now, flags);
}

constexpr std::uint8_t AllFlags = TileMap::FlipHorizontal | TileMap::FlipVertical | TileMap::FlipDiagonal;

// Takes long long so that negative or far-off coordinates are refused before they are narrowed.
// Both the stated size and the actual columns are checked, as they may differ.
bool inMap(const TileMap& map, long long x, long long y) {
    return x >= 0 && y >= 0 && x < map.width && y < map.height && static_cast<std::size_t>(x) < map.tiles.size() &&
           static_cast<std::size_t>(y) < map.tiles[static_cast<std::size_t>(x)].size();
}

// Floor modulo for the stamp's repeating pattern.
std::uint32_t wrap(long long value, std::uint32_t size) {
    // C++ remainders keep the sign of the value: -1 % 3 is -1, and adding 3 gives 2, the last
    // column of the pattern. `size` must not be 0.
    const long long m = value % static_cast<long long>(size);
    return static_cast<std::uint32_t>(m < 0 ? m + size : m);
}

} // namespace

TileStamp TileStamp::single(TileCell cell) {
    TileStamp stamp;
    stamp.cells = {cell};
    return stamp;
}

// Top-left, top-right, bottom-right, bottom-left: a mirror left to right
// swaps the two of each row, one top to bottom those of each column, a
// clockwise quarter turn shows at the top-left what was at the bottom-left.
std::uint8_t flagsMirroredHorizontally(std::uint8_t flags) { return moved(flags & AllFlags, {1, 0, 3, 2}); }
std::uint8_t flagsMirroredVertically(std::uint8_t flags) { return moved(flags & AllFlags, {3, 2, 1, 0}); }
// The two turns are inverse permutations, so one each way restores the picture.
std::uint8_t flagsRotated(std::uint8_t flags, bool clockwise) {
    return clockwise ? moved(flags & AllFlags, {3, 0, 1, 2}) : moved(flags & AllFlags, {1, 2, 3, 0});
}

TileStamp mirroredHorizontally(const TileStamp& stamp) {
    TileStamp out = stamp;
    for (std::uint32_t x = 0; x < stamp.width; ++x)
        for (std::uint32_t y = 0; y < stamp.height; ++y) {
            // The cell changes place and its own picture is mirrored as well; doing only one of
            // the two would break up a design that spans several tiles.
            TileCell cell = stamp.at(stamp.width - 1 - x, y);
            cell.flip = flagsMirroredHorizontally(cell.flip);
            out.cells[std::size_t(x) * stamp.height + y] = cell;
        }
    return out;
}

TileStamp mirroredVertically(const TileStamp& stamp) {
    TileStamp out = stamp;
    for (std::uint32_t x = 0; x < stamp.width; ++x)
        for (std::uint32_t y = 0; y < stamp.height; ++y) {
            TileCell cell = stamp.at(x, stamp.height - 1 - y);
            cell.flip = flagsMirroredVertically(cell.flip);
            out.cells[std::size_t(x) * stamp.height + y] = cell;
        }
    return out;
}

TileStamp rotated(const TileStamp& stamp, bool clockwise) {
    TileStamp out;
    // The sides change places, so the index below has to use out.height, which is the old width.
    out.width = stamp.height;
    out.height = stamp.width;
    out.cells.assign(stamp.cells.size(), TileCell{});
    for (std::uint32_t x = 0; x < stamp.width; ++x)
        for (std::uint32_t y = 0; y < stamp.height; ++y) {
            TileCell cell = stamp.at(x, y);
            cell.flip = flagsRotated(cell.flip, clockwise);
            // Clockwise: column x becomes row x, row y column (height - 1 - y).
            const std::uint32_t nx = clockwise ? stamp.height - 1 - y : y;
            const std::uint32_t ny = clockwise ? x : stamp.width - 1 - x;
            out.cells[std::size_t(nx) * out.height + ny] = cell;
        }
    return out;
}

TileStamp copyStamp(const TileMap& map, sf::IntRect area) {
    TileStamp stamp;
    // Clips the area to the map, right and bottom being exclusive: left -1 with width 3 copies
    // columns 0 and 1. The sums are made in long long because left + width may exceed an int.
    const long long left = std::max<long long>(area.left, 0), top = std::max<long long>(area.top, 0);
    const long long right = std::min<long long>(static_cast<long long>(area.left) + area.width, map.width);
    const long long bottom = std::min<long long>(static_cast<long long>(area.top) + area.height, map.height);
    if (right <= left || bottom <= top || !map.hasConsistentGrid()) {
        // Nothing to copy is a stamp of 0 x 0 without cells, which the tool functions and valueAt
        // test for.
        stamp.width = stamp.height = 0;
        stamp.cells.clear();
        return stamp;
    }
    stamp.width = static_cast<std::uint32_t>(right - left);
    stamp.height = static_cast<std::uint32_t>(bottom - top);
    stamp.cells.clear();
    stamp.cells.reserve(std::size_t(stamp.width) * stamp.height);
    // Column by column, the order that the x * height + y index of the mirror and turn functions
    // relies on.
    for (long long x = left; x < right; ++x)
        for (long long y = top; y < bottom; ++y)
            stamp.cells.push_back(map.cell(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
    return stamp;
}

std::uint64_t TileRandom::next() {
    // The SplitMix64 generator: the state advances by a constant and the result is mixed from it,
    // so equal starting states give equal sequences.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An empty range returns 0 without a division by zero and without advancing the state.
std::size_t TileRandom::below(std::size_t count) { return count == 0 ? 0 : static_cast<std::size_t>(next() % count); }

// Without `random` the value depends only on the distance from `origin`, so overlapping strokes
// from one origin agree. With a stamp 3 wide and origin.x 10, x = 9 takes stamp column 2. With
// `random` each call draws anew, so asking twice for one cell may give two values.
TileCell StampPainter::valueAt(long long x, long long y) const {
    if (stamp.cells.empty() || stamp.width == 0 || stamp.height == 0)
        return TileCell{};
    if (random)
        return stamp.cells[random->below(stamp.cells.size())];
    return stamp.at(wrap(x - origin.x, stamp.width), wrap(y - origin.y, stamp.height));
}

std::vector<CellValue> stampCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i cell, TileRandom* random) {
    std::vector<CellValue> out;
    if (stamp.cells.empty())
        return out;
    const StampPainter painter(stamp, cell, random);
    // In random mode a click sets one cell, whatever the stamp's size.
    const std::uint32_t width = random ? 1 : stamp.width, height = random ? 1 : stamp.height;
    for (std::uint32_t dx = 0; dx < width; ++dx)
        for (std::uint32_t dy = 0; dy < height; ++dy) {
            const long long x = static_cast<long long>(cell.x) + dx, y = static_cast<long long>(cell.y) + dy;
            if (inMap(map, x, y))
                out.push_back({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), painter.valueAt(x, y)});
        }
    return out;
}

std::vector<sf::Vector2i> lineBetween(sf::Vector2i from, sf::Vector2i to) {
    std::vector<sf::Vector2i> out;
    // Widened before subtracting, since the distance between two ints may not fit an int.
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
    out.reserve(static_cast<std::size_t>(std::max(dx, dy) + 1));
    forEachCellOnLine(from.x, from.y, to.x, to.y,
                      [&](long long x, long long y) { out.emplace_back(static_cast<int>(x), static_cast<int>(y)); });
    return out;
}

std::vector<CellValue> lineCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i from, sf::Vector2i to,
                                 TileRandom* random) {
    std::vector<CellValue> out;
    // Anchored at the unclamped `from`, so clamping the ends doesn't shift the pattern.
    const StampPainter painter(stamp, from, random);
    // Only the part of the line inside the map costs anything.
    const auto clamp = [&](sf::Vector2i p) {
        // Bounds the number of steps by the map's size: for 100 x 50 cells the limit is 4 * 150 +
        // 8 = 608 in each direction.
        const long long limit = 4ll * (static_cast<long long>(map.width) + map.height) + 8;
        return sf::Vector2i(static_cast<int>(std::clamp<long long>(p.x, -limit, limit)),
                            static_cast<int>(std::clamp<long long>(p.y, -limit, limit)));
    };
    for (const sf::Vector2i cell : lineBetween(clamp(from), clamp(to)))
        if (inMap(map, cell.x, cell.y))
            out.push_back({static_cast<std::uint32_t>(cell.x), static_cast<std::uint32_t>(cell.y),
                           painter.valueAt(cell.x, cell.y)});
    return out;
}

std::vector<CellValue> rectangleCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i from, sf::Vector2i to,
                                      TileRandom* random) {
    std::vector<CellValue> out;
    // The pattern hangs on the cell where the drag began, not on the top-left corner, so it stays
    // put when the drag crosses over to the other side.
    const StampPainter painter(stamp, from, random);
    const long long left = std::max<long long>(std::min(from.x, to.x), 0);
    const long long top = std::max<long long>(std::min(from.y, to.y), 0);
    // The last column is included here, hence width - 1; an empty map gives -1 and the loop
    // doesn't run.
    const long long right = std::min<long long>(std::max(from.x, to.x), static_cast<long long>(map.width) - 1);
    const long long bottom = std::min<long long>(std::max(from.y, to.y), static_cast<long long>(map.height) - 1);
    for (long long x = left; x <= right; ++x)
        for (long long y = top; y <= bottom; ++y)
            if (inMap(map, x, y))
                out.push_back({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), painter.valueAt(x, y)});
    return out;
}

std::vector<CellValue> bucketCells(const TileMap& map, const TileStamp& stamp, sf::Vector2i start, BucketReach reach,
                                   TileRandom* random) {
    std::vector<CellValue> out;
    if (!inMap(map, start.x, start.y) || stamp.cells.empty())
        return out;
    const std::uint32_t sx = static_cast<std::uint32_t>(start.x), sy = static_cast<std::uint32_t>(start.y);
    const TileCell target = map.cell(sx, sy);
    // Filling with the value already there would change nothing. A larger or random stamp may
    // still hold other cells, so it goes on.
    if (!random && stamp.cells.size() == 1 && stamp.cells[0] == target)
        return out;
    const StampPainter painter(stamp, start, random);
    // Takes matching cells anywhere in the map, connected to the start or not.
    if (reach == BucketReach::SameTile) {
        for (std::uint32_t x = 0; x < map.width; ++x)
            for (std::uint32_t y = 0; y < map.height; ++y)
                if (map.cell(x, y) == target)
                    out.push_back({x, y, painter.valueAt(x, y)});
        return out;
    }
    // Scanline fill: each run of matching cells in a column is taken whole,
    // and the columns beside it are searched for runs to continue from. The
    // cells reached are marked in a set of their own, so the fill costs the
    // region, whatever the map's size.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{sx, sy}};
    // Unique because y is below the height: with height 10, cell (2, 3) is 23.
    const auto key = [&](std::uint32_t x, std::uint32_t y) { return std::uint64_t(x) * map.height + y; };
    struct Hash {
        // Runs insert consecutive keys; the multiplication scatters them over the hash range.
        std::size_t operator()(std::uint64_t v) const { return static_cast<std::size_t>(v * 0x9E3779B97F4A7C15ull); }
    };
    std::unordered_set<std::uint64_t, Hash> reached;
    // The map isn't altered during the fill, so `reached` alone keeps a cell from being taken
    // twice and lets the loop end.
    const auto matches = [&](std::uint32_t x, std::uint32_t y) {
        return map.cell(x, y) == target && reached.find(key(x, y)) == reached.end();
    };
    while (!pending.empty()) {
        const auto [x, y0] = pending.back();
        pending.pop_back();
        // Another run may have covered this seed since it was queued.
        if (!matches(x, y0))
            continue;
        std::uint32_t top = y0, bottom = y0;
        while (top > 0 && matches(x, top - 1))
            --top;
        while (bottom + 1 < map.height && matches(x, bottom + 1))
            ++bottom;
        for (std::uint32_t y = top; y <= bottom; ++y) {
            reached.insert(key(x, y));
            out.push_back({x, y, painter.valueAt(x, y)});
        }
        // The neighbouring columns: one seed per run of matching cells.
        for (const long long nx : {static_cast<long long>(x) - 1, static_cast<long long>(x) + 1}) {
            if (nx < 0 || nx >= map.width)
                continue;
            const std::uint32_t column = static_cast<std::uint32_t>(nx);
            bool inRun = false;
            // Only the rows beside this run are searched; a neighbouring run that reaches further
            // is extended when its seed is taken. For rows 2 to 6 with matches at 2, 3 and 5, the
            // seeds are 2 and 5.
            for (std::uint32_t y = top; y <= bottom; ++y) {
                const bool m = matches(column, y);
                if (m && !inRun)
                    pending.emplace_back(column, y);
                inRun = m;
            }
        }
    }
    return out;
}

const char* tileToolName(TileTool tool) {
    switch (tool) {
    case TileTool::Stamp: return "Stamp brush";
    case TileTool::Line: return "Line";
    case TileTool::Rectangle: return "Rectangle fill";
    case TileTool::Bucket: return "Bucket fill";
    case TileTool::Eraser: return "Eraser";
    case TileTool::Picker: return "Picker";
    }
    // Reached only for a value outside the enumeration. The switch has no default, so compilers
    // that check enum switches can point out a tool without a name.
    return "";
}
