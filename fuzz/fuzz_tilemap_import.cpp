// The tile-map file reader (TileMap::importFile). A file it refuses leaves
// the map exactly as it was; a file it takes gives a grid of the stated size
// that the file really holds. (A TileMap holds a vertex buffer, an OpenGL
// resource: the maps live for the whole run, and a display must be there.)
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "tilemap/TileMap.h"

namespace {

ornfuzz::ScratchFile scratch("map.tmap");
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
    // The first tile is the file's, little-endian.
    if (map->width > 0 && map->height > 0)
        ORN_FUZZ_CHECK(map->tiles[0][0] == (data[8] | (data[9] << 8)));
    return 0;
}
