#include "tilemap/TmxExport.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "io/BoundedReader.h"
#include "io/ImageLoading.h"
#include "io/SafeWriter.h"
#include "tilemap/TilesetPacking.h"
#include "tilemap/Tmx.h"

namespace fs = std::filesystem;

namespace orn {

namespace {

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

fs::path canonicalOf(const std::string& path) {
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::error_code ec;
    fs::path result = fs::weakly_canonical(fs::absolute(text, ec), ec);
    if (ec)
        return fs::path(text).lexically_normal();
    return result;
}

// `path` relative to `folder` when it lies inside it; empty otherwise.
std::string relativeInside(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty())
        return std::string();
    const std::string text = relative.generic_string();
    if (text == "." || text.rfind("..", 0) == 0)
        return std::string();
    return text;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

struct TilesetKey {
    std::string image;
    std::uint32_t tileWidth, tileHeight, gap;
    bool operator<(const TilesetKey& other) const {
        return std::tie(image, tileWidth, tileHeight, gap) <
               std::tie(other.image, other.tileWidth, other.tileHeight, other.gap);
    }
};

struct ExportTileset {
    std::uint32_t firstGid = 1;
    std::uint32_t count = 0;    // tiles of the strip
    std::string imageReference; // as written in the map
    std::string name;
    sf::Vector2u imageSize;
    std::uint32_t tileWidth = 0, tileHeight = 0, gap = 0, columns = 0;
};

} // namespace

bool buildTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::string& text,
              TmxImageCopies& copies, std::vector<std::string>& notes, std::string& reason) {
    text.clear();
    copies.clear();
    notes.clear();
    if (layers.empty()) {
        reason = "there is no tile map to export";
        return false;
    }
    for (const TmxExportLayer& layer : layers)
        if (!layer.map || !layer.map->hasConsistentGrid()) {
            reason = "the tile map " + inQuotes(layer.name) + " has no consistent grid";
            return false;
        }
    const fs::path tmxFile = canonicalOf(tmxPath);
    const fs::path folder = tmxFile.parent_path();
    const std::string stem = tmxFile.stem().string();

    // One tileset per texture strip (image and strip geometry).
    std::map<TilesetKey, ExportTileset> tilesets;
    std::vector<const ExportTileset*> tilesetOfLayer(layers.size(), nullptr);
    std::vector<TilesetKey> order;
    std::map<std::string, std::string> copyNames; // image file -> name of its copy
    std::uint32_t nextGid = 1;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const TmxExportLayer& layer = layers[l];
        const TileMap& map = *layer.map;
        if (layer.texturePath.empty()) {
            notes.push_back("Tile map " + inQuotes(layer.name) + " has no texture: its cells are written empty");
            continue;
        }
        const fs::path image = canonicalOf(layer.texturePath);
        const TilesetKey key{image.string(), map.textureTileWidth, map.textureTileHeight, map.textureGap};
        auto found = tilesets.find(key);
        if (found == tilesets.end()) {
            ExportTileset tileset;
            tileset.tileWidth = map.textureTileWidth;
            tileset.tileHeight = map.textureTileHeight;
            tileset.gap = map.textureGap;
            tileset.imageSize = layer.textureSize;
            const GridLayout layout{map.textureTileWidth, map.textureTileHeight, 0, map.textureGap, 0};
            // One row: the strip at the top of the texture.
            tileset.columns =
                layer.textureSize.y >= map.textureTileHeight ? gridColumns(layer.textureSize.x, layout) : 0;
            tileset.count = tileset.columns;
            tileset.name = image.stem().string();
            tileset.imageReference = relativeInside(image, folder);
            if (tileset.imageReference.empty()) {
                auto copied = copyNames.find(image.string());
                if (copied == copyNames.end()) {
                    // A copy beside the map, under a name no other file has.
                    std::string name = stem + "_" + image.filename().string();
                    for (int n = 2; n < 10000; ++n) {
                        std::error_code ec;
                        const fs::path target = folder / name;
                        bool taken = fs::exists(target, ec) && !sameBytes(target, image);
                        for (const auto& [source, other] : copyNames)
                            taken = taken || other == name;
                        if (!taken)
                            break;
                        name =
                            stem + "_" + image.stem().string() + "_" + std::to_string(n) + image.extension().string();
                    }
                    copied = copyNames.emplace(image.string(), name).first;
                    copies.emplace_back(image.string(), name);
                }
                tileset.imageReference = copied->second;
            }
            tileset.firstGid = nextGid;
            if (tileset.count > 0x0FFFFFFFu - nextGid) {
                reason = "too many tiles";
                return false;
            }
            nextGid += std::max<std::uint32_t>(tileset.count, 1);
            found = tilesets.emplace(key, tileset).first;
            order.push_back(key);
        }
        tilesetOfLayer[l] = &found->second;
    }

    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("map");
    std::uint32_t mapWidth = 0, mapHeight = 0;
    for (const TmxExportLayer& layer : layers) {
        mapWidth = std::max(mapWidth, layer.map->width);
        mapHeight = std::max(mapHeight, layer.map->height);
    }
    const TileMap& first = *layers.front().map;
    const std::uint32_t cellWidth = std::max<std::uint32_t>(first.tileWidth, 1);
    const std::uint32_t cellHeight = std::max<std::uint32_t>(first.tileHeight, 1);
    root.append_attribute("version") = "1.10";
    root.append_attribute("orientation") = "orthogonal";
    root.append_attribute("renderorder") = "right-down";
    root.append_attribute("width") = mapWidth;
    root.append_attribute("height") = mapHeight;
    root.append_attribute("tilewidth") = cellWidth;
    root.append_attribute("tileheight") = cellHeight;
    root.append_attribute("infinite") = 0;
    root.append_attribute("nextlayerid") = static_cast<unsigned>(layers.size() + 1);
    root.append_attribute("nextobjectid") = 1;

    for (const TilesetKey& key : order) {
        const ExportTileset& tileset = tilesets.at(key);
        pugi::xml_node node = root.append_child("tileset");
        node.append_attribute("firstgid") = tileset.firstGid;
        node.append_attribute("name") = tileset.name.c_str();
        node.append_attribute("tilewidth") = tileset.tileWidth;
        node.append_attribute("tileheight") = tileset.tileHeight;
        node.append_attribute("spacing") = tileset.gap;
        node.append_attribute("margin") = 0;
        node.append_attribute("tilecount") = tileset.count;
        node.append_attribute("columns") = tileset.columns;
        pugi::xml_node image = node.append_child("image");
        image.append_attribute("source") = tileset.imageReference.c_str();
        image.append_attribute("width") = tileset.imageSize.x;
        image.append_attribute("height") = tileset.imageSize.y;
    }

    std::string csv;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const TmxExportLayer& layer = layers[l];
        const TileMap& map = *layer.map;
        const ExportTileset* tileset = tilesetOfLayer[l];
        pugi::xml_node node = root.append_child("layer");
        node.append_attribute("id") = static_cast<unsigned>(l + 1);
        node.append_attribute("name") = layer.name.c_str();
        node.append_attribute("width") = map.width;
        node.append_attribute("height") = map.height;
        if (!layer.visible)
            node.append_attribute("visible") = 0;
        if (layer.opacity < 1.f)
            node.append_attribute("opacity") = std::max(0.f, layer.opacity);
        // Where the map's corner is drawn: its position less its origin.
        const sf::Vector2f corner = map.getTransform().transformPoint(0.f, 0.f);
        if (corner.x != 0.f)
            node.append_attribute("offsetx") = corner.x;
        if (corner.y != 0.f)
            node.append_attribute("offsety") = corner.y;
        if (map.getRotation() != 0.f || map.getScale() != sf::Vector2f(1.f, 1.f))
            notes.push_back("Tile map " + inQuotes(layer.name) + " is written unrotated and unscaled");
        if (map.tileWidth != cellWidth || map.tileHeight != cellHeight)
            notes.push_back("Tile map " + inQuotes(layer.name) + " has " + std::to_string(map.tileWidth) + " x " +
                            std::to_string(map.tileHeight) + " cells; the map's are " + std::to_string(cellWidth) +
                            " x " + std::to_string(cellHeight));

        csv.clear();
        csv.reserve(std::size_t(map.width) * map.height * 4 + map.height + 1);
        csv.push_back('\n');
        std::size_t beyond = 0;
        char number[16];
        for (std::uint32_t y = 0; y < map.height; ++y) {
            for (std::uint32_t x = 0; x < map.width; ++x) {
                const std::uint16_t index = map.tiles[x][y];
                std::uint32_t gid = 0; // an empty cell
                if (index == TileMap::EmptyTile)
                    ;
                else if (tileset && index < tileset->count)
                    gid = tileset->firstGid + index;
                else if (tileset)
                    ++beyond;
                if (gid != 0) {
                    const std::uint8_t flip = map.flipAt(x, y);
                    gid |= (flip & TileMap::FlipHorizontal ? tmx::FlipHorizontal : 0u) |
                           (flip & TileMap::FlipVertical ? tmx::FlipVertical : 0u) |
                           (flip & TileMap::FlipDiagonal ? tmx::FlipDiagonal : 0u);
                }
                const auto written = std::to_chars(number, number + sizeof number, gid);
                csv.append(number, written.ptr);
                if (x + 1 < map.width || y + 1 < map.height)
                    csv.push_back(',');
            }
            csv.push_back('\n');
        }
        if (beyond > 0)
            notes.push_back("Tile map " + inQuotes(layer.name) + ": " + std::to_string(beyond) +
                            (beyond == 1 ? " cell uses a tile" : " cells use tiles") +
                            " beyond its texture's strip; written empty");
        pugi::xml_node data = node.append_child("data");
        data.append_attribute("encoding") = "csv";
        data.append_child(pugi::node_pcdata).set_value(csv.c_str());
    }

    StringWriter writer;
    document.save(writer, " ", pugi::format_indent, pugi::encoding_utf8);
    text = std::move(writer.text);
    return true;
}

bool exportTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::vector<std::string>& notes,
               std::string& reason) {
    std::string text;
    TmxImageCopies copies;
    if (!buildTmx(layers, tmxPath, text, copies, notes, reason))
        return false;
    const fs::path folder = canonicalOf(tmxPath).parent_path();
    for (const auto& [source, name] : copies) {
        std::string bytes;
        const fileio::ReadResult read = fileio::readFileBounded(source, fileio::MaxImageFileBytes, bytes);
        const fileio::WriteResult copied =
            read ? fileio::writeFileSafely((folder / name).string(), bytes) : fileio::WriteResult{false, read.reason};
        if (!copied) {
            reason = "the image " + inQuotes(source) + " could not be copied beside the map (" + copied.reason + ")";
            return false;
        }
    }
    const fileio::WriteResult written = fileio::writeFileSafely(tmxPath, text);
    if (!written) {
        reason = inQuotes(tmxPath) + " could not be written (" + written.reason + ")";
        return false;
    }
    return true;
}

} // namespace orn
