#include "tilemap/TmxImport.h"

#include "app/BackgroundWork.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include <set>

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

// "#AARRGGBB" or "#RRGGBB" (the '#' may be missing).
bool readColour(std::string text, sf::Color& colour) {
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.size() != 8 && text.size() != 6)
        return false;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (text.size() == 6)
        value |= 0xFF000000u;
    colour = sf::Color(static_cast<sf::Uint8>(value >> 16), static_cast<sf::Uint8>(value >> 8),
                       static_cast<sf::Uint8>(value), static_cast<sf::Uint8>(value >> 24));
    return true;
}

bool readInteger(const std::string& text, int& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long result = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || result < INT_MIN || result > INT_MAX)
        return false;
    value = static_cast<int>(result);
    return true;
}

bool readReal(const std::string& text, double& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const double result = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

// A class property's members as text: "name=value" lines, nested classes in braces.
std::string membersText(const tmx::Properties& members) {
    std::string text;
    for (const tmx::Property& member : members) {
        if (!text.empty())
            text += "\n";
        text += member.name + "=" + (member.members.empty() ? member.value : "{" + membersText(member.members) + "}");
    }
    return text;
}

} // namespace

TmxProperties convertProperties(const tmx::Properties& properties, const std::string& folder, const std::string& root,
                                const std::string& owner, std::vector<std::string>& notes) {
    TmxProperties result;
    std::set<std::string> seen;
    for (const tmx::Property& property : properties) {
        const std::string label = owner + ": property " + inQuotes(property.name);
        if (property.name.empty() || !seen.insert(property.name).second) {
            notes.push_back(label + (property.name.empty() ? " has no name" : " is named twice") + "; left out");
            continue;
        }
        orn::Property out{property.name, std::string()};
        const std::string& type = property.type;
        const std::string& text = property.value;
        auto asText = [&](const std::string& why) {
            out.value = text;
            notes.push_back(label + " " + why + "; kept as text");
        };
        if (type.empty() || type == "string") {
            out.value = text;
        } else if (type == "bool") {
            if (text == "true" || text == "false")
                out.value = text == "true";
            else
                asText("is no bool (" + inQuotes(text) + ")");
        } else if (type == "int") {
            int value = 0;
            if (readInteger(text, value))
                out.value = value;
            else
                asText("is no 32-bit int (" + inQuotes(text) + ")");
        } else if (type == "float") {
            double value = 0;
            if (readReal(text, value))
                out.value = value;
            else
                asText("is no number (" + inQuotes(text) + ")");
        } else if (type == "color") {
            sf::Color colour;
            if (readColour(text, colour))
                out.value = colour;
            else
                asText(text.empty() ? "holds no colour" : "is no colour (" + inQuotes(text) + ")");
        } else if (type == "file") {
            std::string resolved;
            if (text.empty())
                out.value = orn::FilePath{};
            else if (tmx::resolveInside(folder, text, root, resolved))
                out.value = orn::FilePath{resolved};
            else
                asText("names a file outside the level's root folder (" + inQuotes(text) + ")");
        } else if (type == "object") {
            int id = 0;
            if (readInteger(text, id) && id >= 0) {
                out.value = orn::ItemRef{};
                if (id > 0)
                    result.objectRefs.emplace_back(result.list.size(), static_cast<std::uint32_t>(id));
            } else {
                asText("is no object id (" + inQuotes(text) + ")");
            }
        } else if (type == "class") {
            // A point written by this editor: a class "point" of x and y.
            double x = 0, y = 0;
            if ((property.propertyType == "point" || property.propertyType.empty()) && property.members.size() == 2 && property.members[0].name == "x" &&
                property.members[1].name == "y" && readReal(property.members[0].value, x) &&
                readReal(property.members[1].value, y)) {
                out.value = sf::Vector2f(static_cast<float>(x), static_cast<float>(y));
            } else {
                out.value = membersText(property.members);
                notes.push_back(label + " is of class " + inQuotes(property.propertyType) +
                                "; its members are kept as text");
            }
        } else {
            asText("is of type " + inQuotes(type) + ", which this editor does not know");
        }
        result.list.push_back(std::move(out));
    }
    return result;
}

namespace {

// The objects of one object layer, planned as markers and sprites at z `layer`.
void planObjects(const tmx::Map& map, const tmx::ObjectLayer& group, std::size_t layer, TmxImport& plan) {
    const std::string label = "Object layer " + inQuotes(group.name);
    std::size_t ellipses = 0, texts = 0, diagonal = 0;
    std::map<std::string, std::size_t> noImage; // tileset -> tile objects left out
    std::map<int, std::uint32_t> imageWidths;   // tileset -> its image's width, read when the file states none
    if (group.objects.empty())
        plan.leftOut.push_back(label + " holds no objects; left out");
    if (!group.properties.empty())
        plan.leftOut.push_back(label + ": its properties are not kept (an entry holds its own, a layer none)");
    for (const tmx::Object& object : group.objects) {
        TmxObjectImport entry;
        entry.id = object.id;
        entry.name = object.name;
        entry.type = object.type;
        entry.layer = layer;
        entry.visible = group.visible && object.visible;
        entry.opacity = group.opacity;
        entry.position = sf::Vector2f(static_cast<float>(object.x), static_cast<float>(object.y));
        entry.rotation = static_cast<float>(object.rotation);
        const std::string objectLabel =
            label + ": object " + std::to_string(object.id) + (object.name.empty() ? "" : " " + inQuotes(object.name));
        std::optional<tmx::Properties> tileProperties; // a tile object's with its tile's
        switch (object.shape) {
        case tmx::ObjectShape::Text:
            ++texts;
            continue;
        case tmx::ObjectShape::Point: entry.shape = orn::MarkerShape::Point; break;
        case tmx::ObjectShape::Ellipse: ++ellipses; [[fallthrough]];
        case tmx::ObjectShape::Rectangle:
            entry.shape = orn::MarkerShape::Rectangle;
            entry.size = sf::Vector2f(static_cast<float>(object.width), static_cast<float>(object.height));
            break;
        case tmx::ObjectShape::Polygon:
        case tmx::ObjectShape::Polyline: {
            const bool closed = object.shape == tmx::ObjectShape::Polygon;
            if (object.points.size() < (closed ? 3u : 2u)) {
                plan.leftOut.push_back(objectLabel + ": a " + (closed ? "polygon" : "polyline") + " of " +
                                       std::to_string(object.points.size()) + " points; left out");
                continue;
            }
            entry.shape = closed ? orn::MarkerShape::Polygon : orn::MarkerShape::Polyline;
            for (const auto& [x, y] : object.points)
                entry.points.emplace_back(static_cast<float>(x), static_cast<float>(y));
            break;
        }
        case tmx::ObjectShape::Tile: {
            const std::uint32_t id = object.gid & ~tmx::FlagBits;
            const int t = id == 0 ? -1 : tilesetOf(map, id);
            if (t < 0) {
                plan.leftOut.push_back(objectLabel + ": its tile id " + std::to_string(id) +
                                       " is in no tileset; left out");
                continue;
            }
            const tmx::Tileset& tileset = map.tilesets[static_cast<std::size_t>(t)];
            const std::uint32_t local = id - tileset.firstGid;
            if (tileset.usable) {
                const GridLayout layout{tileset.tileWidth, tileset.tileHeight, tileset.margin, tileset.spacing,
                                        tileset.columns};
                std::uint32_t imageWidth = tileset.imageWidth;
                if (tileset.columns == 0 && imageWidth == 0) {
                    // Neither columns nor the image's size stated: the image tells.
                    auto known = imageWidths.find(t);
                    if (known == imageWidths.end()) {
                        sf::Image image;
                        known = imageWidths
                                    .emplace(t, fileio::loadImageChecked(tileset.imagePath, image) ? image.getSize().x
                                                                                                    : 0u)
                                    .first;
                    }
                    imageWidth = known->second;
                }
                const std::uint32_t columns = tileset.columns > 0 ? tileset.columns : gridColumns(imageWidth, layout);
                if (columns == 0 || (tileset.tileCount != 0 && local >= tileset.tileCount)) {
                    ++noImage[tileset.name];
                    continue;
                }
                entry.imagePath = tileset.imagePath;
                entry.rect = sf::IntRect(static_cast<int>(tileset.margin + (local % columns) * (tileset.tileWidth + tileset.spacing)),
                                         static_cast<int>(tileset.margin + (local / columns) * (tileset.tileHeight + tileset.spacing)),
                                         static_cast<int>(tileset.tileWidth), static_cast<int>(tileset.tileHeight));
                if (tileset.hasTransparentColour)
                    plan.leftOut.push_back(objectLabel + ": its tileset's transparent colour shows as it is");
            } else {
                const auto image = std::find_if(tileset.tileImages.begin(), tileset.tileImages.end(),
                                                [local](const tmx::Tileset::TileImage& i) { return i.id == local; });
                if (image == tileset.tileImages.end()) {
                    ++noImage[tileset.name];
                    continue;
                }
                entry.imagePath = image->path;
                entry.rect = image->partWidth > 0 && image->partHeight > 0
                                 ? sf::IntRect(static_cast<int>(image->partX), static_cast<int>(image->partY),
                                               static_cast<int>(image->partWidth), static_cast<int>(image->partHeight))
                                 : sf::IntRect(0, 0, static_cast<int>(image->width), static_cast<int>(image->height));
            }
            // The tile's own type and properties show on the object unless it sets its own.
            const auto data = std::find_if(tileset.tileData.begin(), tileset.tileData.end(),
                                           [local](const tmx::Tileset::TileData& d) { return d.id == local; });
            if (data != tileset.tileData.end()) {
                if (entry.type.empty())
                    entry.type = data->type;
                tmx::Properties inherited = data->properties;
                for (const tmx::Property& own : object.properties) {
                    const auto same = std::find_if(inherited.begin(), inherited.end(),
                                                   [&own](const tmx::Property& p) { return p.name == own.name; });
                    if (same != inherited.end())
                        *same = own;
                    else
                        inherited.push_back(own);
                }
                tileProperties = std::move(inherited);
            }
            entry.sprite = true;
            entry.displaySize = sf::Vector2f(static_cast<float>(object.width), static_cast<float>(object.height));
            entry.flipX = (object.gid & tmx::FlipHorizontal) != 0;
            entry.flipY = (object.gid & tmx::FlipVertical) != 0;
            if (object.gid & (tmx::FlipDiagonal | tmx::RotateHexagonal))
                ++diagonal;
            break;
        }
        }
        entry.properties = convertProperties(tileProperties ? *tileProperties : object.properties, map.folder, map.root,
                                             objectLabel, plan.leftOut);
        plan.objects.push_back(std::move(entry));
    }
    if (ellipses > 0)
        plan.leftOut.push_back(label + ": " + std::to_string(ellipses) +
                               (ellipses == 1 ? " ellipse is" : " ellipses are") +
                               " imported as a rectangle marker of its bounds");
    if (texts > 0)
        plan.leftOut.push_back(label + ": " + std::to_string(texts) + (texts == 1 ? " text object" : " text objects") +
                               " left out (a level draws no text)");
    if (diagonal > 0)
        plan.leftOut.push_back(label + ": " + std::to_string(diagonal) +
                               " tile objects turned by Tiled's diagonal flip are shown without it");
    for (const auto& [name, count] : noImage)
        plan.leftOut.push_back(label + ": " + std::to_string(count) + " tile objects of tileset " + inQuotes(name) +
                               " left out (their tile has no image inside the level)");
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
        if (!tileset.tileData.empty())
            plan.leftOut.push_back(label + ": " + tilesText(tileset.tileData.size()) +
                                   " with a type or properties; a tile map's cells hold none");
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
        imported.layer = layer.order; // made a rank below
        imported.properties = convertProperties(layer.properties, map.folder, map.root,
                                                "Layer " + inQuotes(layer.name), plan.leftOut);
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

    plan.properties = convertProperties(map.properties, map.folder, map.root, "The map", plan.leftOut);
    // Objects, then every imported layer's z layer: its rank among them by
    // its place in the map (an object layer without entries takes none).
    std::vector<std::pair<std::size_t, std::size_t>> objectLayers; // (order, first object)
    for (const tmx::ObjectLayer& group : map.objectLayers) {
        const std::size_t first = plan.objects.size();
        planObjects(map, group, group.order, plan);
        if (plan.objects.size() > first)
            objectLayers.emplace_back(group.order, first);
    }
    std::vector<std::size_t> orders;
    for (const TmxLayerImport& layer : plan.layers)
        orders.push_back(layer.layer);
    for (const auto& entry : objectLayers)
        orders.push_back(entry.first);
    std::sort(orders.begin(), orders.end());
    auto rank = [&orders](std::size_t order) {
        return static_cast<std::size_t>(std::lower_bound(orders.begin(), orders.end(), order) - orders.begin());
    };
    for (TmxLayerImport& layer : plan.layers)
        layer.layer = rank(layer.layer);
    for (TmxObjectImport& object : plan.objects)
        object.layer = rank(object.layer);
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
