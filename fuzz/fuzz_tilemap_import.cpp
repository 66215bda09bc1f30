// The tile-map file reader (TileMap::importFile) with the companion that
// holds the cells' flags. A file it refuses leaves the map exactly as it was;
// a file it takes gives a grid of the stated size that the file really holds,
// and flags only from a companion of exactly that grid, each of the three
// flag bits. The companion is the input's header followed by whatever the
// input holds after its grid (so it often matches the grid's size). (A TileMap holds a vertex buffer, an OpenGL
// resource: the maps live for the whole run, and a display must be there.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "FuzzSupport.h"
#include "tilemap/TileMap.h"

namespace {

ornfuzz::ScratchFile scratch("map.tmap");
ornfuzz::ScratchFile companion("map.tmap.flags");
TileMap* map = nullptr;
TileMap* before = nullptr;

void fill(TileMap& map) {
    map.resize({3, 2});
    for (std::uint32_t x = 0; x < 3; ++x)
        for (std::uint32_t y = 0; y < 2; ++y)
            map.tiles[x][y] = static_cast<std::uint16_t>(10 * x + y);
    map.needsRebuild = false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    map = new TileMap;
    before = new TileMap;
    fill(*before);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ornfuzz::writeInput(scratch.path, data, size);
    std::uint64_t gridEnd = 0;
    if (size >= 8) {
        const std::uint64_t w = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint64_t(data[3]) << 24);
        const std::uint64_t h = data[4] | (data[5] << 8) | (data[6] << 16) | (std::uint64_t(data[7]) << 24);
        gridEnd = 8 + 2 * w * h;
    }
    std::vector<std::uint8_t> flags(data, data + std::min<std::size_t>(size, 8));
    if (size >= 8 && gridEnd < size)
        flags.insert(flags.end(), data + gridEnd, data + size);
    if (size >= 8)
        ornfuzz::writeInput(companion.path, flags.data(), flags.size());
    else
        std::remove(companion.path.c_str());
    fill(*map);
    if (!map->importFile(scratch.path)) {
        ORN_FUZZ_CHECK(map->width == before->width && map->height == before->height);
        ORN_FUZZ_CHECK(map->tiles == before->tiles);
        ORN_FUZZ_CHECK(!map->needsRebuild);
        return 0;
    }
    ORN_FUZZ_CHECK(map->hasConsistentGrid());
    ORN_FUZZ_CHECK(8 + 2 * std::uint64_t(map->width) * map->height <= size);
    if (map->width == 0 || map->height == 0)
        ORN_FUZZ_CHECK(map->width <= TileMap::MaxEmptyGridSide && map->height <= TileMap::MaxEmptyGridSide);
    ORN_FUZZ_CHECK(map->needsRebuild);
    if (!map->flips.empty()) {
        ORN_FUZZ_CHECK(flags.size() == 8 + std::uint64_t(map->width) * map->height);
        ORN_FUZZ_CHECK(map->flips.size() == map->width);
        for (const auto& column : map->flips) {
            ORN_FUZZ_CHECK(column.size() == map->height);
            for (std::uint8_t flag : column)
                ORN_FUZZ_CHECK(flag <= (TileMap::FlipHorizontal | TileMap::FlipVertical | TileMap::FlipDiagonal));
        }
    }
    // The first tile is the file's, little-endian.
    if (map->width > 0 && map->height > 0)
        ORN_FUZZ_CHECK(map->tiles[0][0] == (data[8] | (data[9] << 8)));
    return 0;
}
