// The TMX and TSX reader and the import built on it (tmx::parseMap,
// orn::planTmxImport). The input is a map's text; what follows its first zero
// byte, if any, is the text of "in.tsx" beside it, so that external tilesets
// are read too. The map lies in "maps/" of a level root that holds a valid
// tileset "t.tsx" with its image "t.png" beside the map and in the sibling
// folder "tilesets/" (Tiled's layout), an object template "t.tx" beside the
// map, and one file outside the root that must never be read.
//
// Guarantees: a map that is read has layers whose data fills exactly their
// size, within the limits; every tileset image lies inside the level root;
// the import's grids hold width x height cells of indices inside their strip
// (or the empty cell),
// and each strip is one row of its tiles. Objects stay within their limits,
// every image and file property they or the map name lies inside the root,
// and polygons and polylines keep enough points to be drawn.
#include <SFML/Graphics/Image.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxImport.h"

namespace fs = std::filesystem;

namespace {

std::string root;      // the level root: no file outside it is read
std::string mapFolder; // root + "/maps", where the map lies
std::string tsxPath;   // its "in.tsx"

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string base = ornfuzz::scratchPath("tmx");
    root = base + "/level";
    mapFolder = root + "/maps";
    fs::create_directories(mapFolder);
    fs::create_directories(root + "/tilesets");
    tsxPath = mapFolder + "/in.tsx";
    sf::Image tiles;
    tiles.create(16, 8, sf::Color(10, 200, 30));
    tiles.saveToFile(base + "/outside.png");
    const std::string tsx = "<tileset name=\"t\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"8\" columns=\"4\">"
                            "<image source=\"t.png\" width=\"16\" height=\"8\"/></tileset>";
    const std::string tx = "<template><tileset firstgid=\"1\" source=\"t.tsx\"/>"
                           "<object name=\"t\" type=\"T\" gid=\"2\" width=\"4\" height=\"4\"><properties>"
                           "<property name=\"p\" type=\"int\" value=\"1\"/></properties></object></template>";
    ornfuzz::writeInput(mapFolder + "/t.tx", reinterpret_cast<const std::uint8_t*>(tx.data()), tx.size());
    for (const std::string& folder : {mapFolder, root + "/tilesets"}) {
        tiles.saveToFile(folder + "/t.png");
        ornfuzz::writeInput(folder + "/t.tsx", reinterpret_cast<const std::uint8_t*>(tsx.data()), tsx.size());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const std::size_t mapSize = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
    if (zero)
        ornfuzz::writeInput(tsxPath, data + mapSize + 1, size - mapSize - 1);
    else
        std::remove(tsxPath.c_str());

    tmx::Map map;
    std::string reason;
    if (!tmx::parseMap(std::string_view(text, mapSize), mapFolder, root, map, reason)) {
        ORN_FUZZ_CHECK(!reason.empty());
        return 0;
    }
    std::uint64_t tiles = 0;
    for (const tmx::Layer& layer : map.layers) {
        ORN_FUZZ_CHECK(layer.gids.size() == std::uint64_t(layer.width) * layer.height);
        ORN_FUZZ_CHECK(layer.gids.size() <= tmx::MaxLayerTiles);
        tiles += layer.gids.size();
    }
    ORN_FUZZ_CHECK(tiles <= tmx::MaxMapTiles);
    ORN_FUZZ_CHECK(map.layers.size() <= tmx::MaxLayers && map.tilesets.size() <= tmx::MaxTilesets);
    for (std::size_t i = 0; i < map.tilesets.size(); ++i) {
        const tmx::Tileset& tileset = map.tilesets[i];
        ORN_FUZZ_CHECK(i == 0 || map.tilesets[i - 1].firstGid <= tileset.firstGid);
        if (!tileset.imagePath.empty())
            ORN_FUZZ_CHECK(tileset.imagePath.rfind(fs::weakly_canonical(root).string() + "/", 0) == 0);
    }

    const std::string inside = fs::weakly_canonical(root).string() + "/";
    std::size_t objects = 0;
    for (const tmx::ObjectLayer& layer : map.objectLayers) {
        objects += layer.objects.size();
        for (const tmx::Object& object : layer.objects)
            ORN_FUZZ_CHECK(object.points.size() <= tmx::MaxObjectPoints && object.properties.size() <= tmx::MaxProperties);
    }
    ORN_FUZZ_CHECK(objects <= tmx::MaxObjects);
    ORN_FUZZ_CHECK(map.layers.size() + map.objectLayers.size() <= tmx::MaxLayers);
    for (const tmx::Tileset& tileset : map.tilesets)
        for (const tmx::Tileset::TileImage& image : tileset.tileImages)
            ORN_FUZZ_CHECK(image.path.rfind(inside, 0) == 0);

    orn::TmxImport plan;
    orn::planTmxImport(map, plan);
    auto filesInside = [&inside](const orn::TmxProperties& properties) {
        for (const orn::Property& property : properties.list)
            if (const auto* file = std::get_if<orn::FilePath>(&property.value); file && !file->path.empty())
                ORN_FUZZ_CHECK(file->path.rfind(inside, 0) == 0);
        for (const auto& [index, id] : properties.objectRefs)
            ORN_FUZZ_CHECK(index < properties.list.size() && id != 0);
    };
    filesInside(plan.properties);
    for (const orn::TmxObjectImport& object : plan.objects) {
        filesInside(object.properties);
        if (object.sprite)
            ORN_FUZZ_CHECK(object.imagePath.rfind(inside, 0) == 0);
        else if (object.shape == orn::MarkerShape::Polygon)
            ORN_FUZZ_CHECK(object.points.size() >= 3);
        else if (object.shape == orn::MarkerShape::Polyline)
            ORN_FUZZ_CHECK(object.points.size() >= 2);
    }
    for (const orn::TmxLayerImport& layer : plan.layers)
        filesInside(layer.properties);
    for (const orn::TmxStrip& strip : plan.strips) {
        ORN_FUZZ_CHECK(strip.image.getSize().x == strip.tileCount * strip.tileWidth);
        ORN_FUZZ_CHECK(strip.image.getSize().y == strip.tileHeight);
    }
    for (const orn::TmxLayerImport& layer : plan.layers) {
        ORN_FUZZ_CHECK(layer.strip < plan.strips.size());
        ORN_FUZZ_CHECK(layer.tiles.size() == layer.width);
        for (const auto& column : layer.tiles) {
            ORN_FUZZ_CHECK(column.size() == layer.height);
            for (std::uint16_t index : column)
                ORN_FUZZ_CHECK(index < plan.strips[layer.strip].tileCount || index == TileMap::EmptyTile);
        }
    }
    return 0;
}
