/*
 * Turns tile maps, and optionally a level's objects and properties, into a Tiled TMX map. buildTmx
 * does the whole conversion in memory: it first assigns tilesets, tile numbers, object ids and
 * image references, then writes the XML in drawing order, mixing tile layers with object layers by
 * z. What the format cannot hold is written in a simpler form, often with a line in the notes for
 * the user. Images outside the map's folder are only listed there as copies; exportTmx then copies
 * them and writes the map last.
 */
#include "tilemap/TmxExport.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>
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

// Gives the absolute path with links and dot segments resolved, so that two spellings of one file
// compare equal as strings and relative paths can be computed from the text alone. The path need
// not exist: weakly_canonical resolves the part that does. On an error the result is only cleaned
// up lexically and may stay relative.
fs::path canonicalOf(const std::string& path) {
    std::string text = path;
    // Backslashes are ordinary name characters outside Windows, so they are turned into separators
    // before the path is parsed.
    std::replace(text.begin(), text.end(), '\\', '/');
    std::error_code ec;
    fs::path result = fs::weakly_canonical(fs::absolute(text, ec), ec);
    if (ec)
        return fs::path(text).lexically_normal();
    return result;
}

// `path` relative to `folder` when it lies inside it; empty otherwise.
std::string relativeInside(const fs::path& path, const fs::path& folder) {
    // Purely lexical, so both paths must already have gone through canonicalOf. With the folder
    // /p/maps, /p/maps/art/a.png gives "art/a.png", while /p/art/a.png gives "../art/a.png" and is
    // refused below.
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty())
        return std::string();
    const std::string text = relative.generic_string();
    if (text == "." || text.rfind("..", 0) == 0)
        return std::string();
    return text;
}

// True when both files can be measured and hold the same content. Any error in reading a size
// counts as different.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // The size check is more than a shortcut: std::equal below is given no end for the second
    // file, so it relies on both having the same length.
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb));
}

// Collects what pugixml saves in a string; pugixml calls write repeatedly with successive pieces,
// so each one is appended.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Identifies a tileset by image and strip geometry. Layers that agree in all four values share one
// tileset; the same image cut with another tile size or gap gets a tileset of its own, because its
// tile indices mean other pixels.
struct TilesetKey {
    std::string image;
    std::uint32_t tileWidth, tileHeight, gap;
    bool operator<(const TilesetKey& other) const {
        return std::tie(image, tileWidth, tileHeight, gap) <
               std::tie(other.image, other.tileWidth, other.tileHeight, other.gap);
    }
};

// What is needed to write one <tileset> element and to turn a cell's index into a global tile id,
// which is firstGid + index for an index below count.
struct ExportTileset {
    std::uint32_t firstGid = 1;
    std::uint32_t count = 0;    // tiles of the strip
    std::string imageReference; // as written in the map
    std::string name;
    sf::Vector2u imageSize;
    std::uint32_t tileWidth = 0, tileHeight = 0, gap = 0, columns = 0;
};

// The shortest decimal text that reads back as `value`.
std::string shortest(double value) {
    char text[32];
    // Tries growing numbers of significant digits until the text parses to the same value. For 16,
    // one digit gives 2e+01, which reads as 20, and two digits give 16. Round numbers can come out
    // in exponent form, such as 2e+01 for 20. Seventeen digits are enough for every finite double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}
// The float version has to compare as float: 0.1f widened to double is not 0.1, and the double
// version would write its long tail of digits. Nine digits are enough for every finite float.
std::string shortest(float value) {
    char text[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

// Tiled puts alpha first, as #AARRGGBB: red 255 with alpha 128 becomes #80ff0000.
std::string hexColour(const sf::Color& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.a, c.r, c.g, c.b);
    return text;
}

// Writes `list` as a <properties> child of `node` (none when empty).
// References name object ids (`idOf`), files are made relative to the map's folder.
void writeProperties(pugi::xml_node node, const PropertyList& list, const std::string& owner,
                     const std::map<std::string, std::uint32_t>& idOf, const fs::path& mapFolder,
                     const std::string& levelFolder, std::vector<std::string>& notes) {
    if (list.empty())
        return;
    // Tiled keeps <properties> before every other child.
    pugi::xml_node holder = node.first_child() ? node.insert_child_before("properties", node.first_child())
                                               : node.append_child("properties");
    // Each property becomes one element whose type attribute tells Tiled how to parse the value.
    // The order of the list is kept.
    for (const Property& property : list) {
        pugi::xml_node element = holder.append_child("property");
        element.append_attribute("name") = property.name.c_str();
        auto value = [&element](const std::string& text) { element.append_attribute("value") = text.c_str(); };
        switch (property.type()) {
        case PropertyType::Bool:
            element.append_attribute("type") = "bool";
            value(std::get<bool>(property.value) ? "true" : "false");
            break;
        case PropertyType::Int:
            element.append_attribute("type") = "int";
            value(std::to_string(std::get<int>(property.value)));
            break;
        case PropertyType::Float:
            element.append_attribute("type") = "float";
            value(shortest(std::get<double>(property.value)));
            break;
        // No type attribute is written here, as string is the type TMX assumes when none is given.
        case PropertyType::String: {
            const std::string& text = std::get<std::string>(property.value);
            // Line breaks in an attribute are read back as spaces: text over
            // several lines is the element's text, as Tiled writes it.
            if (text.find_first_of("\n\r") != std::string::npos)
                element.append_child(pugi::node_pcdata).set_value(text.c_str());
            else
                value(text);
            break;
        }
        case PropertyType::Color:
            element.append_attribute("type") = "color";
            value(hexColour(std::get<sf::Color>(property.value)));
            break;
        // TMX has no basic point type, so the value is written as a class property named "point"
        // with two float members, x and y, in a nested <properties>.
        case PropertyType::Point: {
            const sf::Vector2f point = std::get<sf::Vector2f>(property.value);
            element.append_attribute("type") = "class";
            element.append_attribute("propertytype") = "point";
            pugi::xml_node members = element.append_child("properties");
            for (const auto& [name, coordinate] : {std::pair<const char*, float>{"x", point.x}, {"y", point.y}}) {
                pugi::xml_node member = members.append_child("property");
                member.append_attribute("name") = name;
                member.append_attribute("type") = "float";
                member.append_attribute("value") = shortest(coordinate).c_str();
            }
            break;
        }
        case PropertyType::File: {
            element.append_attribute("type") = "file";
            const std::string& path = std::get<FilePath>(property.value).path;
            // An empty path stays empty; joined to the level folder it would turn into a reference
            // to that folder.
            if (path.empty()) {
                value("");
                break;
            }
            // The stored path is taken relative to the level's folder and then rewritten relative
            // to the map's. An absolute path replaces the level folder in the join. Unlike images,
            // files are not copied, so the result may climb with "..", and it is absolute when no
            // relative path exists, as between two Windows drives.
            const fs::path file = canonicalOf((fs::path(levelFolder) / path).string());
            const fs::path relative = file.lexically_relative(mapFolder);
            value(relative.empty() ? file.generic_string() : relative.generic_string());
            break;
        }
        // An empty target is written as object 0, which is Tiled's value for no object. A known
        // name becomes its number in the map. Any other name is kept as a plain string property
        // and reported.
        case PropertyType::Item: {
            const std::string& target = std::get<ItemRef>(property.value).name;
            const auto id = idOf.find(target);
            if (target.empty() || id != idOf.end()) {
                element.append_attribute("type") = "object";
                value(target.empty() ? "0" : std::to_string(id->second));
            } else {
                // A tile map is a layer, and a TMX reference names an object.
                value(target);
                notes.push_back(owner + ": property " + inQuotes(property.name) + " refers to " + inQuotes(target) +
                                ", which is no object of the map; written as its name");
            }
            break;
        }
        }
    }
}

} // namespace

// Fills text, copies and notes without writing to disk, though it does look at existing files to
// choose names for the copies. Returns false with reason set when there is nothing to export, a
// grid is inconsistent or tile numbers run out; text is then empty. The order of the steps
// matters: tilesets, object ids and sprite tiles are settled before the first XML node that
// mentions them.
bool buildTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::string& text,
              TmxImageCopies& copies, std::vector<std::string>& notes, std::string& reason, const TmxGameData* data) {
    text.clear();
    copies.clear();
    notes.clear();
    // A level without tile maps can still be exported if it has at least one object or level
    // property.
    const bool gameData = data && (!data->objects.empty() || !data->levelProperties.empty());
    if (layers.empty() && !gameData) {
        reason = "there is no tile map to export";
        return false;
    }
    // Checked before anything is built, since the cell loop further down indexes map.tiles by
    // width and height without checks of its own.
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
    // Points into the tilesets map, whose elements stay where they are when others are inserted. A
    // null entry marks a layer without a texture.
    std::vector<const ExportTileset*> tilesetOfLayer(layers.size(), nullptr);
    // The tilesets in the order they were first met. The map sorts by key instead, and writing
    // them in that order would break the rising sequence of firstgid values.
    std::vector<TilesetKey> order;
    std::map<std::string, std::string> copyNames; // image file -> name of its copy
    // How the map names an image: where it lies inside the map's folder, else a copy beside the map.
    auto referenceOf = [&](const fs::path& image) {
        // Layers and sprites both come through here, so an image used by several of them is copied
        // once and named the same everywhere.
        std::string reference = relativeInside(image, folder);
        if (!reference.empty())
            return reference;
        auto copied = copyNames.find(image.string());
        if (copied == copyNames.end()) {
            // A copy beside the map, under a name no other file has.
            std::string name = stem + "_" + image.filename().string();
            // For level1.tmx and tiles.png the candidates are level1_tiles.png,
            // level1_tiles_2.png, level1_tiles_3.png and so on.
            for (int n = 2; n < 10000; ++n) {
                std::error_code ec;
                const fs::path target = folder / name;
                // A file already there with the same bytes does not block the name, so exporting
                // again reuses the earlier copy's name and does not pile up numbered ones.
                bool taken = fs::exists(target, ec) && !sameBytes(target, image);
                // Names promised to other images in this export may not exist on disk yet, so they
                // have to be compared separately.
                for (const auto& [source, other] : copyNames)
                    taken = taken || other == name;
                if (!taken)
                    break;
                name = stem + "_" + image.stem().string() + "_" + std::to_string(n) + image.extension().string();
            }
            copied = copyNames.emplace(image.string(), name).first;
            copies.emplace_back(image.string(), name);
        }
        return copied->second;
    };
    // Global tile ids start at 1 because 0 means an empty cell in TMX.
    std::uint32_t nextGid = 1;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const TmxExportLayer& layer = layers[l];
        const TileMap& map = *layer.map;
        // The layer is still written later, with every cell 0, so its size, position and
        // properties are kept.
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
            // A texture lower than one tile gives a count of 0, and then every used cell of the
            // layer counts as beyond the strip.
            tileset.count = tileset.columns;
            tileset.name = image.stem().string();
            tileset.imageReference = referenceOf(image);
            tileset.firstGid = nextGid;
            // The highest bits of a global id hold the flip flags, so the numbers must stay below
            // them. Comparing with what remains, instead of adding first, keeps the sum from
            // wrapping around.
            if (tileset.count > 0x0FFFFFFFu - nextGid) {
                reason = "too many tiles";
                return false;
            }
            // Even a tileset without tiles takes one number, so no two tilesets share a firstgid.
            // Strips of 10 and 4 tiles start at 1 and 11, and the next free number is 15.
            nextGid += std::max<std::uint32_t>(tileset.count, 1);
            found = tilesets.emplace(key, tileset).first;
            order.push_back(key);
        }
        tilesetOfLayer[l] = &found->second;
    }

    // Game data: objects in z order (their order kept within a z layer),
    // numbered from 1; the sprites' images become tiles of one tileset of
    // separate images.
    std::vector<const TmxExportObject*> objects;
    // Only pointers are stored, so the caller's data must outlive this call and is never reordered
    // itself.
    if (data)
        for (const TmxExportObject& object : data->objects)
            objects.push_back(&object);
    std::stable_sort(objects.begin(), objects.end(),
                     [](const TmxExportObject* a, const TmxExportObject* b) { return a->z < b->z; });
    // Numbers are given after sorting and must match the id attribute written with each object,
    // which is its position plus 1. They are all known before any property is written, so a
    // reference can name an object that comes later in the file. With a repeated name the first
    // object keeps it, as emplace does not overwrite.
    std::map<std::string, std::uint32_t> idOf;
    for (std::size_t i = 0; i < objects.size(); ++i)
        idOf.emplace(objects[i]->name, static_cast<std::uint32_t>(i + 1));
    struct SpriteTile {
        std::string reference;
        sf::Vector2u imageSize;
        sf::IntRect rect;
    };
    std::vector<SpriteTile> spriteTiles;
    // Sprites that show the same part of the same image share one tile. The tile id is the index
    // in spriteTiles, so the entry has to be made before the tile is pushed.
    std::map<std::tuple<std::string, int, int, int, int>, std::uint32_t> spriteTileOf; // (image, rect) -> tile id
    // Runs parallel to the sorted objects. Entries of objects without a sprite tile stay 0, which
    // is also a valid tile id, so the value may be read only for a sprite with a texture.
    std::vector<std::uint32_t> tileOfObject(objects.size(), 0);
    std::uint32_t spriteWidth = 1, spriteHeight = 1;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const TmxExportObject& object = *objects[i];
        if (object.kind != TmxExportObject::Kind::Sprite || object.texturePath.empty())
            continue;
        const fs::path image = canonicalOf(object.texturePath);
        const auto key = std::make_tuple(image.string(), object.rect.left, object.rect.top, object.rect.width,
                                         object.rect.height);
        auto found = spriteTileOf.find(key);
        if (found == spriteTileOf.end()) {
            found = spriteTileOf.emplace(key, static_cast<std::uint32_t>(spriteTiles.size())).first;
            spriteTiles.push_back({referenceOf(image), object.textureSize, object.rect});
            // The tileset's tile size is that of its widest and its highest tile, and at least 1 x
            // 1.
            spriteWidth = std::max(spriteWidth, static_cast<std::uint32_t>(std::max(object.rect.width, 1)));
            spriteHeight = std::max(spriteHeight, static_cast<std::uint32_t>(std::max(object.rect.height, 1)));
        }
        tileOfObject[i] = found->second;
    }
    // The sprite tileset follows the last strip's numbers: after strips that used 1 to 14 it
    // starts at 15, and its tile 2 is global id 17.
    const std::uint32_t spriteFirstGid = nextGid;

    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("map");
    // The map is as large as its largest layer in each direction, which may come from two
    // different layers.
    std::uint32_t mapWidth = 0, mapHeight = 0;
    for (const TmxExportLayer& layer : layers) {
        mapWidth = std::max(mapWidth, layer.map->width);
        mapHeight = std::max(mapHeight, layer.map->height);
    }
    // Without tile maps the map's grid is 16 x 16 pixels, as large as the objects reach.
    const std::uint32_t cellWidth = layers.empty() ? 16u : std::max<std::uint32_t>(layers.front().map->tileWidth, 1);
    const std::uint32_t cellHeight = layers.empty() ? 16u : std::max<std::uint32_t>(layers.front().map->tileHeight, 1);
    if (layers.empty()) {
        float right = 0.f, bottom = 0.f;
        // Starting from 0 means that objects left of or above the origin do not enlarge the map.
        for (const TmxExportObject* object : objects) {
            const sf::Vector2f at = object->transform.transformPoint(0.f, 0.f);
            right = std::max(right, at.x + object->size.x);
            bottom = std::max(bottom, at.y + object->size.y);
        }
        // Rounds the extent up to whole cells: 100 pixels are 6.25 cells and give 7. The clamp
        // keeps at least one cell and at most 62500, and an infinite extent gives one cell, since
        // converting it to an integer would be undefined.
        auto cells = [](float extent) {
            return std::isfinite(extent) ? static_cast<std::uint32_t>(std::ceil(std::clamp(extent, 16.f, 1e6f) / 16.f))
                                         : 1u;
        };
        mapWidth = cells(right);
        mapHeight = cells(bottom);
    }
    root.append_attribute("version") = "1.10";
    root.append_attribute("orientation") = "orthogonal";
    root.append_attribute("renderorder") = "right-down";
    root.append_attribute("width") = mapWidth;
    root.append_attribute("height") = mapHeight;
    root.append_attribute("tilewidth") = cellWidth;
    root.append_attribute("tileheight") = cellHeight;
    root.append_attribute("infinite") = 0;
    // Only the attribute's place is reserved here. Its value is set at the end, when the number of
    // layers is known.
    pugi::xml_attribute nextLayerId = root.append_attribute("nextlayerid");
    root.append_attribute("nextobjectid") = static_cast<unsigned>(objects.size() + 1);
    const std::string levelFolder = data ? data->levelFolder : std::string();
    // Written while the root has no children yet, so the level's <properties> come before the
    // tilesets and layers.
    if (data)
        writeProperties(root, data->levelProperties, "The level", idOf, folder, levelFolder, notes);

    // The strips' tilesets. They come before the sprites' tileset, so firstgid keeps rising
    // through the file.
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

    if (!spriteTiles.empty()) {
        pugi::xml_node node = root.append_child("tileset");
        node.append_attribute("firstgid") = spriteFirstGid;
        node.append_attribute("name") = "sprites";
        node.append_attribute("tilewidth") = spriteWidth;
        node.append_attribute("tileheight") = spriteHeight;
        node.append_attribute("tilecount") = static_cast<unsigned>(spriteTiles.size());
        // Zero columns and a separate image for each tile are how TMX marks a collection of
        // images, as opposed to one image cut into a grid.
        node.append_attribute("columns") = 0;
        pugi::xml_node grid = node.append_child("grid");
        grid.append_attribute("orientation") = "orthogonal";
        grid.append_attribute("width") = 1;
        grid.append_attribute("height") = 1;
        for (std::size_t t = 0; t < spriteTiles.size(); ++t) {
            const SpriteTile& tile = spriteTiles[t];
            pugi::xml_node element = node.append_child("tile");
            element.append_attribute("id") = static_cast<unsigned>(t);
            // A part of the image: where it lies (Tiled 1.9 and later show only that part).
            if (tile.rect != sf::IntRect(0, 0, static_cast<int>(tile.imageSize.x), static_cast<int>(tile.imageSize.y))) {
                element.append_attribute("x") = tile.rect.left;
                element.append_attribute("y") = tile.rect.top;
                element.append_attribute("width") = tile.rect.width;
                element.append_attribute("height") = tile.rect.height;
            }
            pugi::xml_node image = element.append_child("image");
            image.append_attribute("width") = tile.imageSize.x;
            image.append_attribute("height") = tile.imageSize.y;
            image.append_attribute("source") = tile.reference.c_str();
        }
    }

    // Tile layers and object layers draw from this one counter, so their ids are unique and follow
    // the order in the file.
    unsigned layerId = 0;
    // The first object not yet written. It only moves forward, so each call of the function below
    // continues where the last one stopped.
    std::size_t nextObject = 0;
    // The objects of every z layer up to `upTo` (all when none) as object layers.
    auto objectLayersUpTo = [&](const int* upTo) {
        // Taken over all objects and not just those still to come, so the naming is the same in
        // every call: plain "Objects" if the level uses a single z, otherwise the z is part of the
        // name.
        std::set<int> zs;
        for (const TmxExportObject* object : objects)
            zs.insert(object->z);
        while (nextObject < objects.size() && (!upTo || objects[nextObject]->z <= *upTo)) {
            // One group is written per z. As the objects are sorted by z, the inner loop finds all
            // of that z in one run.
            const int z = objects[nextObject]->z;
            pugi::xml_node group = root.append_child("objectgroup");
            group.append_attribute("id") = ++layerId;
            group.append_attribute("name") = (zs.size() == 1 ? std::string("Objects") : "Objects " + std::to_string(z)).c_str();
            for (; nextObject < objects.size() && objects[nextObject]->z == z; ++nextObject) {
                const TmxExportObject& object = *objects[nextObject];
                const std::string label = "Entry " + inQuotes(object.name);
                pugi::xml_node node = group.append_child("object");
                node.append_attribute("id") = static_cast<unsigned>(nextObject + 1);
                node.append_attribute("name") = object.name.c_str();
                if (!object.type.empty())
                    node.append_attribute("type") = object.type.c_str();
                // The object's own top left corner after its transform, with its origin taken into
                // account. This is the position unless a case below replaces it.
                sf::Vector2f at = object.transform.transformPoint(0.f, 0.f);
                // Sizes in TMX are not negative, so only the amount of scaling is used here;
                // mirroring is handled by kind.
                const sf::Vector2f scale(std::fabs(object.scale.x), std::fabs(object.scale.y));
                // Stays 0 for everything that is not drawn as a tile, and the code after the
                // switch uses that to tell the forms apart.
                std::uint32_t gid = 0;
                sf::Vector2f size;
                switch (object.kind) {
                case TmxExportObject::Kind::ParticleSystem:
                    at = object.position;
                    notes.push_back(label + ", a particle system, is written as a point object");
                    break;
                case TmxExportObject::Kind::Sprite: {
                    if (object.texturePath.empty()) {
                        notes.push_back(label + ", a sprite without a texture, is written as a point object");
                        break;
                    }
                    // Tiled anchors a tile object at its bottom left and
                    // flips the tile in place.
                    const bool flipX = object.scale.x < 0.f, flipY = object.scale.y < 0.f;
                    const sf::Vector2f rect(static_cast<float>(object.rect.width), static_cast<float>(object.rect.height));
                    // Finds the local corner that ends up at the bottom left once mirrored. A 32 x
                    // 16 sprite at (100, 100) with zero origin and scale (-1, 1) covers x from 68
                    // to 100; its local corner (32, 16) lands at (68, 116), which is the anchor
                    // Tiled expects. The unmirrored corner (0, 16) would put it 32 pixels too far
                    // right.
                    at = object.transform.transformPoint(flipX ? rect.x : 0.f, flipY ? 0.f : rect.y);
                    gid = spriteFirstGid + tileOfObject[nextObject];
                    gid |= (flipX ? tmx::FlipHorizontal : 0u) | (flipY ? tmx::FlipVertical : 0u);
                    size = sf::Vector2f(rect.x * scale.x, rect.y * scale.y);
                    if (object.color != sf::Color::White)
                        notes.push_back(label + " is tinted or translucent, which a TMX tile object cannot be; "
                                                "written untinted");
                    break;
                }
                case TmxExportObject::Kind::Marker:
                    if (object.scale.x < 0.f || object.scale.y < 0.f)
                        notes.push_back(label + " is mirrored, which a TMX object cannot be; written unmirrored");
                    // Only rectangles have a width and height; points, polygons and polylines
                    // describe themselves in a child element.
                    if (object.shape == MarkerShape::Rectangle)
                        size = sf::Vector2f(object.size.x * scale.x, object.size.y * scale.y);
                    break;
                }
                if (gid != 0)
                    node.append_attribute("gid") = gid;
                node.append_attribute("x") = shortest(at.x).c_str();
                node.append_attribute("y") = shortest(at.y).c_str();
                // TMX treats a missing width and height as 0, so a zero size is left out.
                if (size != sf::Vector2f()) {
                    node.append_attribute("width") = shortest(size.x).c_str();
                    node.append_attribute("height") = shortest(size.y).c_str();
                }
                if (object.kind != TmxExportObject::Kind::ParticleSystem && object.rotation != 0.f)
                    node.append_attribute("rotation") = shortest(object.rotation).c_str();
                if (!object.visible)
                    node.append_attribute("visible") = 0;
                if (object.kind == TmxExportObject::Kind::Marker && object.shape != MarkerShape::Rectangle) {
                    if (object.shape == MarkerShape::Point) {
                        node.append_child("point");
                    } else {
                        // The points are relative to the object's x and y, so they are scaled but
                        // neither moved nor rotated: (0,0) and (8,5) at scale (2, 1) give "0,0
                        // 16,5". Rotation is the object's own attribute.
                        std::string points;
                        for (const sf::Vector2f& p : object.points)
                            points += (points.empty() ? "" : " ") + shortest(p.x * scale.x) + "," + shortest(p.y * scale.y);
                        node.append_child(object.shape == MarkerShape::Polygon ? "polygon" : "polyline")
                            .append_attribute("points") = points.c_str();
                    }
                } else if (gid == 0 && object.kind != TmxExportObject::Kind::Marker) {
                    node.append_child("point");
                }
                // Comes after the shape's child element; writeProperties itself puts <properties>
                // in front of it.
                writeProperties(node, object.properties, label, idOf, folder, levelFolder, notes);
            }
        }
    };

    // Declared outside the loop so that its memory is reused from layer to layer.
    std::string csv;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const TmxExportLayer& layer = layers[l];
        const TileMap& map = *layer.map;
        const ExportTileset* tileset = tilesetOfLayer[l];
        // Objects below this layer's z go first, and those with the same z are drawn over it. For
        // layers at z 0 and 5 and objects at -1, 0 and 5 the file holds objects -1, layer 0,
        // objects 0, layer 5, objects 5. The layers keep the order they were passed in, so this
        // works out only if their z does not decrease.
        const int below = layer.z - 1;
        objectLayersUpTo(&below);
        pugi::xml_node node = root.append_child("layer");
        node.append_attribute("id") = ++layerId;
        node.append_attribute("name") = layer.name.c_str();
        node.append_attribute("width") = map.width;
        node.append_attribute("height") = map.height;
        if (!layer.visible)
            node.append_attribute("visible") = 0;
        // Full opacity is what TMX assumes, so it is left out; a negative value is written as 0.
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
        // A TMX map has a single cell size, taken from the first layer. A layer with other cells
        // is still written cell by cell, and the note tells the user that it will not line up.
        if (map.tileWidth != cellWidth || map.tileHeight != cellHeight)
            notes.push_back("Tile map " + inQuotes(layer.name) + " has " + std::to_string(map.tileWidth) + " x " +
                            std::to_string(map.tileHeight) + " cells; the map's are " + std::to_string(cellWidth) +
                            " x " + std::to_string(cellHeight));

        csv.clear();
        // An estimate of four characters per cell plus the line breaks, to save reallocations on
        // large maps; longer numbers simply let the string grow.
        csv.reserve(std::size_t(map.width) * map.height * 4 + map.height + 1);
        csv.push_back('\n');
        std::size_t beyond = 0;
        char number[16];
        for (std::uint32_t y = 0; y < map.height; ++y) {
            for (std::uint32_t x = 0; x < map.width; ++x) {
                // The grid is stored by column, x first, while TMX lists cells row by row, hence y
                // in the outer loop.
                const std::uint16_t index = map.tiles[x][y];
                std::uint32_t gid = 0; // an empty cell
                if (index == TileMap::EmptyTile)
                    ;
                else if (tileset && index < tileset->count)
                    gid = tileset->firstGid + index;
                else if (tileset)
                    ++beyond;
                // Flip flags are added only to real tiles. On an empty cell they would make a
                // nonzero number that no longer reads as empty.
                if (gid != 0) {
                    const std::uint8_t flip = map.flipAt(x, y);
                    gid |= (flip & TileMap::FlipHorizontal ? tmx::FlipHorizontal : 0u) |
                           (flip & TileMap::FlipVertical ? tmx::FlipVertical : 0u) |
                           (flip & TileMap::FlipDiagonal ? tmx::FlipDiagonal : 0u);
                }
                // to_chars adds no terminator, so the end comes from the returned pointer. A
                // 32-bit number has at most 10 digits and always fits.
                const auto written = std::to_chars(number, number + sizeof number, gid);
                csv.append(number, written.ptr);
                // A comma follows every cell but the very last, also at the end of a row: a 2 x 2
                // map reads "1,2," and then "3,4".
                if (x + 1 < map.width || y + 1 < map.height)
                    csv.push_back(',');
            }
            csv.push_back('\n');
        }
        if (beyond > 0)
            notes.push_back("Tile map " + inQuotes(layer.name) + ": " + std::to_string(beyond) +
                            (beyond == 1 ? " cell uses a tile" : " cells use tiles") +
                            " beyond its texture's strip; written empty");
        pugi::xml_node cells = node.append_child("data");
        cells.append_attribute("encoding") = "csv";
        cells.append_child(pugi::node_pcdata).set_value(csv.c_str());
        writeProperties(node, layer.properties, "Tile map " + inQuotes(layer.name), idOf, folder, levelFolder, notes);
    }
    // The objects at or above the last layer's z are still waiting; without tile maps these are
    // all of them.
    objectLayersUpTo(nullptr);
    nextLayerId = layerId + 1;

    StringWriter writer;
    // Saved through the writer and not to a file, so the caller decides how the text reaches the
    // disk.
    document.save(writer, " ", pugi::format_indent, pugi::encoding_utf8);
    text = std::move(writer.text);
    return true;
}

// Builds the map and then writes it with the image copies it needs. Returns false with reason set
// at the first failure; notes may have been filled by then.
bool exportTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::vector<std::string>& notes,
               std::string& reason, const TmxGameData* data) {
    std::string text;
    TmxImageCopies copies;
    if (!buildTmx(layers, tmxPath, text, copies, notes, reason, data))
        return false;
    // Has to be the same folder buildTmx worked with, since the copies' names are relative to it.
    const fs::path folder = canonicalOf(tmxPath).parent_path();
    // The images go first, so a map is not written when one of its copies failed. Copies made
    // before the failure stay on disk.
    for (const auto& [source, name] : copies) {
        std::string bytes;
        // The file is read whole, up to the size limit for images. A failed read is turned into a
        // failed write result, so both kinds of failure are reported in one place below.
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
