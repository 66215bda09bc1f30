#include "tilemap/TmxImport.h"

#include "app/BackgroundWork.h"

#include <algorithm>
#include <map>

#include "io/ImageLoading.h"

namespace orn {

namespace {

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

// "1 tile", "2 tiles".
std::string tilesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " tile" : " tiles"); }

constexpr std::int64_t EmptyCell = -1;

// What the layers ask of one tileset.
struct TilesetUse {
    bool used = false;
    std::vector<bool> usedIds;   // local ids the layers use
    std::uint32_t tileCount = 0; // tiles the tileset holds
    bool loaded = false;
    sf::Image image;
    GridLayout layout;
    int strip = -1;                          // index into plan.strips
    bool whole = false;                      // the strip holds every tile in id order
    std::vector<std::uint32_t> stripIndexOf; // local id -> strip index (used-only strips)
};

// One layer's cells as local ids of its chosen tileset (EmptyCell: none).
struct LayerCells {
    const tmx::Layer* layer = nullptr;
    int tileset = -1;
    std::vector<std::int64_t> local; // row by row
};

// The index of the tileset a global id belongs to: the one with the largest
// first id not above it; -1 when none.
int tilesetOf(const tmx::Map& map, std::uint32_t gid) {
    const auto it = std::upper_bound(map.tilesets.begin(), map.tilesets.end(), gid,
                                     [](std::uint32_t id, const tmx::Tileset& t) { return id < t.firstGid; });
    if (it == map.tilesets.begin())
        return -1;
    return static_cast<int>(it - map.tilesets.begin()) - 1;
}

// How many tiles a usable tileset holds, from its statement or its image.
std::uint32_t tilesOf(const tmx::Tileset& tileset) {
    std::uint32_t count = tileset.tileCount;
    if (count == 0) {
        GridLayout layout{tileset.tileWidth, tileset.tileHeight, tileset.margin, tileset.spacing, tileset.columns};
        count = gridTileCount(tileset.imageWidth, tileset.imageHeight, layout);
    }
    return std::min(count, tmx::MaxTilesetTiles);
}

// Whether tileset `t` holds global id `id`: a usable tileset up to its tile
// count; one that could not be read claims its whole range, so that its
// cells are not taken for unknown ids.
bool holds(const tmx::Map& map, const std::vector<TilesetUse>& uses, int t, std::uint32_t id) {
    const tmx::Tileset& tileset = map.tilesets[static_cast<std::size_t>(t)];
    return !tileset.usable || id - tileset.firstGid < uses[static_cast<std::size_t>(t)].tileCount;
}

} // namespace

void planTmxImport(const tmx::Map& map, TmxImport& plan, std::uint32_t maxStripWidth, WorkProgress* progress,
                   double from) {
    // Progress: each tileset packed and each layer arranged is one step.
    const double steps = static_cast<double>(std::max<std::size_t>(map.tilesets.size() + map.layers.size(), 1));
    double step = 0.0;
    auto report = [&](const std::string& stage) {
        if (progress)
            progress->report(stage, from + (1.0 - from) * std::min(step++ / steps, 1.0));
    };
    plan = TmxImport();
    plan.leftOut = map.leftOut;
    maxStripWidth = std::min(maxStripWidth, MaxStripWidth);

    std::vector<TilesetUse> uses(map.tilesets.size());
    // The tile count may come from the image itself when the file states
    // neither the count nor the image size: load such images first.
    for (std::size_t t = 0; t < map.tilesets.size(); ++t) {
        const tmx::Tileset& tileset = map.tilesets[t];
        TilesetUse& use = uses[t];
        if (!tileset.usable)
            continue;
        use.layout =
            GridLayout{tileset.tileWidth, tileset.tileHeight, tileset.margin, tileset.spacing, tileset.columns};
        use.tileCount = tilesOf(tileset);
        if (use.tileCount == 0 && tileset.tileCount == 0 && (tileset.imageWidth == 0 || tileset.imageHeight == 0)) {
            std::string why;
            use.loaded = fileio::loadImageChecked(tileset.imagePath, use.image, &why);
            if (use.loaded)
                use.tileCount = std::min(gridTileCount(use.image.getSize().x, use.image.getSize().y, use.layout),
                                         tmx::MaxTilesetTiles);
        }
    }

    // Pass 1: each layer's tileset and local ids.
    std::vector<LayerCells> layers;
    for (std::size_t l = 0; l < map.layers.size(); ++l) {
        const tmx::Layer& layer = map.layers[l];
        const std::string label = "Layer " + inQuotes(layer.name);
        LayerCells cells;
        cells.layer = &layer;
        std::map<int, std::size_t> counts;
        std::size_t hexRotated = 0, unknown = 0;
        for (std::uint32_t gid : layer.gids) {
            if (gid & tmx::RotateHexagonal)
                ++hexRotated;
            const std::uint32_t id = gid & ~tmx::FlagBits;
            if (id == 0)
                continue;
            const int t = tilesetOf(map, id);
            if (t < 0 || !holds(map, uses, t, id)) {
                ++unknown;
                continue;
            }
            ++counts[t];
        }
        // The tileset most cells use; among equals the first.
        std::size_t best = 0;
        for (const auto& [t, count] : counts)
            if (map.tilesets[static_cast<std::size_t>(t)].usable && count > best) {
                best = count;
                cells.tileset = t;
            }
        if (cells.tileset < 0) {
            if (counts.empty() && unknown == 0)
                plan.leftOut.push_back(label + " has no tiles; left out");
            else
                plan.leftOut.push_back(label + " uses no tileset that could be read; left out");
            continue;
        }
        const tmx::Tileset& tileset = map.tilesets[static_cast<std::size_t>(cells.tileset)];
        TilesetUse& use = uses[static_cast<std::size_t>(cells.tileset)];
        use.used = true;
        if (use.usedIds.size() < use.tileCount)
            use.usedIds.resize(use.tileCount, false);
        std::size_t otherTileset = 0;
        cells.local.resize(layer.gids.size(), EmptyCell);
        for (std::size_t i = 0; i < layer.gids.size(); ++i) {
            const std::uint32_t id = layer.gids[i] & ~tmx::FlagBits;
            if (id == 0)
                continue;
            const int t = tilesetOf(map, id);
            if (t < 0 || !holds(map, uses, t, id)) {
                continue; // counted above
            }
            if (t != cells.tileset) {
                ++otherTileset;
                continue;
            }
            const std::uint32_t local = id - tileset.firstGid;
            cells.local[i] = local;
            use.usedIds[local] = true;
        }
        if (hexRotated > 0)
            plan.leftOut.push_back(label + ": " + tilesText(hexRotated) + " rotated by 120 degrees, shown unrotated");
        if (otherTileset > 0)
            plan.leftOut.push_back(label + ": " + tilesText(otherTileset) + " of other tilesets than " +
                                   inQuotes(tileset.name) + " left empty (a tile map uses one tileset)");
        if (unknown > 0)
            plan.leftOut.push_back(label + ": " + tilesText(unknown) + " with ids no tileset holds left empty");
        layers.push_back(std::move(cells));
    }

    // Pass 2: a strip for every tileset in use.
    for (std::size_t t = 0; t < map.tilesets.size(); ++t) {
        TilesetUse& use = uses[t];
        if (!use.used)
            continue;
        const tmx::Tileset& tileset = map.tilesets[t];
        const std::string label = "Tileset " + inQuotes(tileset.name);
        report("Packing tileset " + inQuotes(tileset.name));
        std::string why;
        if (!use.loaded && !fileio::loadImageChecked(tileset.imagePath, use.image, &why)) {
            plan.leftOut.push_back(label + ": its image cannot be read (" + why +
                                   "); the layers using it are left out");
            continue;
        }
        const sf::Vector2u size = use.image.getSize();
        if (tileset.imageWidth != 0 && tileset.imageHeight != 0 &&
            (size.x != tileset.imageWidth || size.y != tileset.imageHeight))
            plan.leftOut.push_back(label + ": its image is " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                                   " pixels, not the stated " + std::to_string(tileset.imageWidth) + " x " +
                                   std::to_string(tileset.imageHeight) + "; tiles are cut from the image as it is");
        std::vector<std::int64_t> tiles;
        const std::uint64_t wholeWidth = std::uint64_t(use.tileCount) * tileset.tileWidth;
        if (wholeWidth <= maxStripWidth && wholeWidth * tileset.tileHeight <= MaxStripPixels) {
            use.whole = true;
            for (std::uint32_t id = 0; id < use.tileCount; ++id)
                tiles.push_back(id);
        } else {
            use.stripIndexOf.assign(use.tileCount, 0);
            for (std::uint32_t id = 0; id < use.usedIds.size(); ++id)
                if (use.usedIds[id]) {
                    use.stripIndexOf[id] = static_cast<std::uint32_t>(tiles.size());
                    tiles.push_back(id);
                }
            plan.leftOut.push_back(label + ": all " + std::to_string(use.tileCount) +
                                   " tiles make too wide a strip; it holds the " + std::to_string(tiles.size()) +
                                   " tiles the map uses");
        }
        TmxStrip strip;
        strip.tilesetName = tileset.name.empty() ? std::string("tileset") : tileset.name;
        strip.tileWidth = tileset.tileWidth;
        strip.tileHeight = tileset.tileHeight;
        strip.tileCount = tiles.size();
        if (use.whole)
            strip.sheetColumns = tileset.columns > 0 ? tileset.columns : gridColumns(use.image.getSize().x, use.layout);
        const sf::Color key(tileset.transparentRed, tileset.transparentGreen, tileset.transparentBlue);
        if (!packStrip(use.image, use.layout, tiles, strip.image, tileset.hasTransparentColour ? &key : nullptr,
                       maxStripWidth)) {
            plan.leftOut.push_back(label +
                                   ": the tiles the map uses make too wide a strip; the layers using it are left out");
            continue;
        }
        use.image = sf::Image(); // not needed any more
        use.strip = static_cast<int>(plan.strips.size());
        plan.strips.push_back(std::move(strip));
        if (tileset.tileWidth != map.tileWidth || tileset.tileHeight != map.tileHeight)
            plan.leftOut.push_back(label + ": its " + std::to_string(tileset.tileWidth) + " x " +
                                   std::to_string(tileset.tileHeight) + " tiles are drawn in the map's " +
                                   std::to_string(map.tileWidth) + " x " + std::to_string(map.tileHeight) + " cells");
    }

    // Pass 3: the grids, column by column.
    for (const LayerCells& cells : layers) {
        const TilesetUse& use = uses[static_cast<std::size_t>(cells.tileset)];
        const tmx::Layer& layer = *cells.layer;
        report("Arranging layer " + inQuotes(layer.name));
        if (use.strip < 0) {
            plan.leftOut.push_back("Layer " + inQuotes(layer.name) + " is left out: its tileset could not be packed");
            continue;
        }
        TmxLayerImport imported;
        imported.name = layer.name;
        imported.visible = layer.visible;
        imported.opacity = layer.opacity;
        imported.position = sf::Vector2f(layer.offsetX, layer.offsetY);
        imported.tileWidth = map.tileWidth;
        imported.tileHeight = map.tileHeight;
        imported.width = layer.width;
        imported.height = layer.height;
        imported.strip = static_cast<std::size_t>(use.strip);
        imported.tiles.assign(layer.width, std::vector<std::uint16_t>(layer.height, TileMap::EmptyTile));
        for (std::uint32_t y = 0; y < layer.height; ++y)
            for (std::uint32_t x = 0; x < layer.width; ++x) {
                const std::int64_t local = cells.local[std::size_t(y) * layer.width + x];
                if (local == EmptyCell)
                    continue; // stays empty
                const std::uint32_t gid = layer.gids[std::size_t(y) * layer.width + x];
                const std::uint8_t flip =
                    static_cast<std::uint8_t>(((gid & tmx::FlipHorizontal) ? TileMap::FlipHorizontal : 0) |
                                              ((gid & tmx::FlipVertical) ? TileMap::FlipVertical : 0) |
                                              ((gid & tmx::FlipDiagonal) ? TileMap::FlipDiagonal : 0));
                if (flip != 0) {
                    if (imported.flips.empty())
                        imported.flips.assign(layer.width, std::vector<std::uint8_t>(layer.height, 0));
                    imported.flips[x][y] = flip;
                }
                const std::uint32_t id = static_cast<std::uint32_t>(local);
                const std::uint32_t index = use.whole ? id : use.stripIndexOf[id];
                imported.tiles[x][y] = static_cast<std::uint16_t>(index);
            }
        plan.layers.push_back(std::move(imported));
    }
}

bool loadTmxImport(const std::string& path, TmxImport& plan, std::string& reason, std::uint32_t maxStripWidth,
                   const std::string& rootFolder, WorkProgress* progress) {
    plan = TmxImport();
    tmx::Map map;
    // Reading the layers takes most of the time; packing and arranging the rest.
    constexpr double ReadingShare = 0.8;
    if (!tmx::readMapFile(path, map, reason, rootFolder, progress, ReadingShare))
        return false;
    planTmxImport(map, plan, maxStripWidth, progress, ReadingShare);
    if (progress && progress->stopRequested()) {
        plan = TmxImport();
        reason = "the reading was stopped";
        return false;
    }
    if (progress)
        progress->report("Done", 1.0);
    return true;
}

} // namespace orn
