#include "tilemap/Tmx.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "app/BackgroundWork.h"
#include "io/BoundedReader.h"
#include "tilemap/Base64.h"

namespace fs = std::filesystem;

namespace tmx {

namespace {

// A report of a few dozen lines says everything a user can act on; a hostile
// file could otherwise fill it with millions.
constexpr std::size_t MaxNotes = 64;
// Groups nest; deeper nesting than this is no map a person made.
constexpr int MaxGroupDepth = 32;

void note(std::vector<std::string>& notes, const std::string& text) {
    if (notes.size() < MaxNotes)
        notes.push_back(text);
    else if (notes.size() == MaxNotes)
        notes.push_back("(and more)");
}

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

// An unsigned decimal attribute. Absent: `fallback`. Present but no number
// within 32 bits: false.
bool readUnsigned(const pugi::xml_node& node, const char* name, std::uint32_t fallback, std::uint32_t& value) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        value = fallback;
        return true;
    }
    const char* text = attribute.value();
    while (*text == ' ')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    std::uint64_t result = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        result = result * 10 + static_cast<std::uint64_t>(*text - '0');
        if (result > 0xFFFFFFFFu)
            return false;
    }
    while (*text == ' ')
        ++text;
    if (*text != '\0')
        return false;
    value = static_cast<std::uint32_t>(result);
    return true;
}

// A signed decimal attribute (chunk positions), within 32 bits.
bool readSigned(const pugi::xml_node& node, const char* name, std::int64_t& value) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        value = 0;
        return true;
    }
    const char* text = attribute.value();
    char* end = nullptr;
    errno = 0;
    const long long result = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || result < std::numeric_limits<std::int32_t>::min() ||
        result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = result;
    return true;
}

// A float attribute, kept finite and within a sane range.
float readFloat(const pugi::xml_node& node, const char* name, float fallback, float low, float high) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const float value = attribute.as_float(fallback);
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

bool readTextFile(const std::string& path, std::string& text, std::string& why) {
    // A pipe or a device under the map's name is refused without waiting.
    const fileio::ReadResult read = fileio::readFileBounded(path, MaxFileBytes, text);
    if (read.status == fileio::ReadStatus::TooLarge)
        why = "is too large";
    else if (!read)
        why = "cannot be read";
    return static_cast<bool>(read);
}

std::string folderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// The elements of a path without empty ones (a trailing separator gives one).
std::vector<fs::path> elementsOf(const fs::path& path) {
    std::vector<fs::path> parts;
    for (const fs::path& part : path)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

bool parseHexColour(std::string text, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.size() != 6)
        return false;
    unsigned value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    r = static_cast<std::uint8_t>(value >> 16);
    g = static_cast<std::uint8_t>(value >> 8);
    b = static_cast<std::uint8_t>(value);
    return true;
}

// Comma-separated decimal ids, whitespace around them allowed, a trailing
// comma too. Exactly `count` of them.
// Every so many cells, decoding a layer asks `tick` (given the part of the
// layer read) whether to go on.
using Tick = std::function<bool(double)>;
constexpr std::size_t TickCells = 1u << 16;
constexpr const char* StoppedText = "the reading was stopped";

bool readCsv(const char* text, std::uint64_t count, std::vector<std::uint32_t>& out, std::string& why,
             const Tick& tick) {
    out.clear();
    const char* p = text;
    auto skipSpace = [&p] {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
    };
    skipSpace();
    while (*p != '\0') {
        if (*p < '0' || *p > '9') {
            why = "its CSV data holds something that is no tile id";
            return false;
        }
        std::uint64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + static_cast<std::uint64_t>(*p - '0');
            if (value > 0xFFFFFFFFu) {
                why = "its CSV data holds a tile id beyond 32 bits";
                return false;
            }
        }
        if (out.size() >= count) {
            why = "its data holds more tiles than the layer has cells";
            return false;
        }
        out.push_back(static_cast<std::uint32_t>(value));
        if (tick && out.size() % TickCells == 0 &&
            !tick(static_cast<double>(out.size()) / static_cast<double>(count))) {
            why = StoppedText;
            return false;
        }
        skipSpace();
        if (*p == ',') {
            ++p;
            skipSpace();
        } else if (*p != '\0') {
            why = "its CSV data holds something that is no tile id";
            return false;
        }
    }
    if (out.size() != count) {
        why = "its data holds fewer tiles than the layer has cells";
        return false;
    }
    return true;
}

// The cells held by a <data> or <chunk> element, row by row.
bool readCells(const pugi::xml_node& holder, const std::string& encoding, const std::string& compression,
               std::uint64_t count, std::vector<std::uint32_t>& out, std::string& why, const Tick& tick) {
    out.clear();
    if (encoding.empty()) {
        for (const pugi::xml_node& tile : holder.children("tile")) {
            if (out.size() >= count) {
                why = "its data holds more tiles than the layer has cells";
                return false;
            }
            std::uint32_t gid = 0;
            if (!readUnsigned(tile, "gid", 0, gid)) {
                why = "a <tile> element has no valid gid";
                return false;
            }
            out.push_back(gid);
            if (tick && out.size() % TickCells == 0 &&
                !tick(static_cast<double>(out.size()) / static_cast<double>(count))) {
                why = StoppedText;
                return false;
            }
        }
        if (out.size() != count) {
            why = "its data holds fewer tiles than the layer has cells";
            return false;
        }
        return true;
    }
    if (encoding == "csv") {
        if (!compression.empty()) {
            why = "its CSV data states a compression";
            return false;
        }
        return readCsv(holder.text().get(), count, out, why, tick);
    }
    if (encoding != "base64") {
        why = "its data is encoded as " + inQuotes(encoding) + ", which cannot be read";
        return false;
    }
    const std::uint64_t expected = count * 4;
    std::vector<std::uint8_t> bytes;
    if (compression.empty()) {
        if (!orn::decodeBase64(holder.text().get(), bytes, static_cast<std::size_t>(expected)) ||
            bytes.size() != expected) {
            why = "its base64 data is damaged or does not fit the layer's size";
            return false;
        }
    } else if (compression == "zlib" || compression == "gzip") {
        std::vector<std::uint8_t> packed;
        if (!orn::decodeBase64(holder.text().get(), packed)) {
            why = "its base64 data is damaged";
            return false;
        }
        if (!inflateExactly(packed.data(), packed.size(), static_cast<std::size_t>(expected), bytes)) {
            why = "its " + compression + " data is damaged or does not fit the layer's size";
            return false;
        }
    } else {
        why = "its data is compressed with " + inQuotes(compression) + ", which cannot be read";
        return false;
    }
    out.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* b = &bytes[i * 4];
        out[i] = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                 (std::uint32_t(b[3]) << 24);
    }
    return true;
}

// Reading state shared by the elements of one map.
struct Reader {
    Map& map;
    std::string folder; // the map's folder
    std::string root;   // no referenced file may leave it
    std::uint64_t tilesRead = 0;
    // Progress: the layers of the file, those begun, and the part of the whole work they make.
    orn::WorkProgress* progress = nullptr;
    double share = 1.0;
    std::size_t layerCount = 0, layersBegun = 0;

    // Tells the progress about the layer `name` begun; a tick for its cells.
    Tick beginLayer(const std::string& name);
    bool stopped() const { return progress && progress->stopRequested(); }
    std::size_t layerOrder = 0;   // tile and object layers read so far
    std::size_t objectsRead = 0;
    std::vector<std::string> tilesetFiles = {}; // per tileset of `map` (file order): its resolved ".tsx"; empty when embedded
    std::vector<std::uint32_t> tilesetFirstGids = {};
    // Templates read so far: resolved path -> the object it holds (nullopt: unusable).
    std::map<std::string, std::optional<Object>> templates = {};

    void readTileset(const pugi::xml_node& node);
    void readLayers(const pugi::xml_node& parent, float offsetX, float offsetY, bool visible, float opacity, int depth);
    void readLayer(const pugi::xml_node& node, float offsetX, float offsetY, bool visible, float opacity);
    void readObjectGroup(const pugi::xml_node& node, float offsetX, float offsetY, bool visible, float opacity);
    const std::optional<Object>& readTemplate(const std::string& reference, const std::string& label);
};

Tick Reader::beginLayer(const std::string& name) {
    if (!progress)
        return Tick();
    const double each = share / static_cast<double>(std::max<std::size_t>(layerCount, 1));
    const double start = each * static_cast<double>(layersBegun++);
    progress->report("Reading layer " + inQuotes(name), start);
    orn::WorkProgress* shown = progress;
    return [shown, start, each](double part) {
        shown->advance(start + each * part);
        return !shown->stopRequested();
    };
}

// Tile layers under `parent`, groups included.
std::size_t countLayers(const pugi::xml_node& parent, int depth) {
    std::size_t count = 0;
    for (const pugi::xml_node& node : parent.children()) {
        if (std::strcmp(node.name(), "layer") == 0)
            ++count;
        else if (std::strcmp(node.name(), "group") == 0 && depth < MaxGroupDepth)
            count += countLayers(node, depth + 1);
    }
    return count;
}

// A number attribute, finite and within +-1e7 (pixels, degrees); `fallback` when absent.
bool readNumber(const pugi::xml_node& node, const char* name, double fallback, double& value) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        value = fallback;
        return true;
    }
    const char* text = attribute.value();
    char* end = nullptr;
    const double result = std::strtod(text, &end);
    while (end && *end == ' ')
        ++end;
    if (end == text || *end != '\0' || !std::isfinite(result) || std::fabs(result) > 1e7)
        return false;
    value = result;
    return true;
}

// "x,y x,y ..." of a polygon or polyline.
bool readPoints(const char* text, std::vector<std::pair<double, double>>& points) {
    points.clear();
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (*p == '\0')
            return !points.empty();
        if (points.size() >= MaxObjectPoints)
            return false;
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        if (end == p || *end != ',')
            return false;
        p = end + 1;
        const double y = std::strtod(p, &end);
        if (end == p || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
            return false;
        p = end;
        points.emplace_back(x, y);
    }
}

// The <properties> child of `node`, as written. Class members nest up to MaxPropertyDepth.
void readProperties(const pugi::xml_node& node, Properties& properties, const std::string& label,
                    std::vector<std::string>& notes, int depth = 0) {
    const pugi::xml_node holder = node.child("properties");
    if (!holder)
        return;
    for (const pugi::xml_node& element : holder.children("property")) {
        if (properties.size() >= MaxProperties) {
            note(notes, label + ": more than " + std::to_string(MaxProperties) + " properties; the rest are left out");
            return;
        }
        Property property;
        property.name = element.attribute("name").value();
        property.type = element.attribute("type").value();
        property.propertyType = element.attribute("propertytype").value();
        if (const pugi::xml_attribute value = element.attribute("value"))
            property.value = value.value();
        else
            property.value = element.text().get(); // text over several lines
        if (element.child("properties")) {
            if (depth >= MaxPropertyDepth)
                note(notes, label + ": property " + inQuotes(property.name) + " is nested too deep; its members are left out");
            else
                readProperties(element, property.members, label, notes, depth + 1);
        }
        properties.push_back(std::move(property));
    }
}

// Properties of `over` replace those of the same name in `base`, the others are added.
void mergeProperties(Properties& base, const Properties& over) {
    for (const Property& property : over) {
        const auto same = std::find_if(base.begin(), base.end(),
                                       [&](const Property& p) { return p.name == property.name; });
        if (same != base.end())
            *same = property;
        else
            base.push_back(property);
    }
}

// The attributes and children `node` states, over what `object` holds
// already (a template's object, or a default one). False with `why` for
// numbers that are none.
bool readObjectNode(const pugi::xml_node& node, Object& object, const std::string& label, std::vector<std::string>& notes,
                    std::string& why) {
    if (!readUnsigned(node, "id", object.id, object.id)) {
        why = "its id is not a number";
        return false;
    }
    if (node.attribute("name"))
        object.name = node.attribute("name").value();
    if (node.attribute("type"))
        object.type = node.attribute("type").value();
    if (node.attribute("class"))
        object.type = node.attribute("class").value();
    if (!readNumber(node, "x", object.x, object.x) || !readNumber(node, "y", object.y, object.y) ||
        !readNumber(node, "width", object.width, object.width) ||
        !readNumber(node, "height", object.height, object.height) ||
        !readNumber(node, "rotation", object.rotation, object.rotation)) {
        why = "its position, size or rotation is not a number";
        return false;
    }
    if (node.attribute("visible"))
        object.visible = std::strcmp(node.attribute("visible").value(), "0") != 0;
    if (node.attribute("gid")) {
        if (!readUnsigned(node, "gid", 0, object.gid)) {
            why = "its gid is not a number";
            return false;
        }
        object.shape = ObjectShape::Tile;
    }
    if (node.child("point"))
        object.shape = ObjectShape::Point;
    else if (node.child("ellipse"))
        object.shape = ObjectShape::Ellipse;
    else if (const pugi::xml_node text = node.child("text")) {
        object.shape = ObjectShape::Text;
        object.text = text.text().get();
    } else if (const pugi::xml_node polygon = node.child("polygon")) {
        if (!readPoints(polygon.attribute("points").value(), object.points)) {
            why = "its polygon's points are not a list of numbers";
            return false;
        }
        object.shape = ObjectShape::Polygon;
    } else if (const pugi::xml_node polyline = node.child("polyline")) {
        if (!readPoints(polyline.attribute("points").value(), object.points)) {
            why = "its polyline's points are not a list of numbers";
            return false;
        }
        object.shape = ObjectShape::Polyline;
    }
    Properties own;
    readProperties(node, own, label, notes);
    mergeProperties(object.properties, own);
    return true;
}

bool readTilesetNode(const pugi::xml_node& node, const std::string& folder, const std::string& root, Tileset& tileset,
                     std::vector<std::string>& leftOut) {
    tileset.name = node.attribute("name").value();
    const std::string label = "Tileset " + inQuotes(tileset.name);
    tileset.usable = false;
    if (!readUnsigned(node, "tilewidth", 0, tileset.tileWidth) ||
        !readUnsigned(node, "tileheight", 0, tileset.tileHeight) ||
        !readUnsigned(node, "spacing", 0, tileset.spacing) || !readUnsigned(node, "margin", 0, tileset.margin) ||
        !readUnsigned(node, "columns", 0, tileset.columns) || !readUnsigned(node, "tilecount", 0, tileset.tileCount)) {
        note(leftOut, label + ": its sizes are not numbers; left out");
        return false;
    }
    tileset.tileData.clear();
    for (const pugi::xml_node& tile : node.children("tile")) {
        Tileset::TileData data;
        if (tileset.tileData.size() >= MaxTilesetTiles || !readUnsigned(tile, "id", 0, data.id))
            continue;
        data.type = tile.attribute(tile.attribute("class") ? "class" : "type").value();
        readProperties(tile, data.properties, label + ": tile " + std::to_string(data.id), leftOut);
        if (!data.type.empty() || !data.properties.empty())
            tileset.tileData.push_back(std::move(data));
    }
    const pugi::xml_node image = node.child("image");
    if (!image) {
        tileset.tileImages.clear();
        bool outside = false;
        for (const pugi::xml_node& tile : node.children("tile")) {
            const pugi::xml_node own = tile.child("image");
            if (!own || tileset.tileImages.size() >= MaxTilesetTiles)
                continue;
            Tileset::TileImage entry;
            if (!readUnsigned(tile, "id", 0, entry.id) || !readUnsigned(own, "width", 0, entry.width) ||
                !readUnsigned(own, "height", 0, entry.height) || !readUnsigned(tile, "x", 0, entry.partX) ||
                !readUnsigned(tile, "y", 0, entry.partY) || !readUnsigned(tile, "width", 0, entry.partWidth) ||
                !readUnsigned(tile, "height", 0, entry.partHeight) || entry.partX > 65536 || entry.partY > 65536 ||
                entry.partWidth > 65536 || entry.partHeight > 65536)
                continue;
            if (!resolveInside(folder, own.attribute("source").value(), root, entry.path)) {
                outside = true;
                continue;
            }
            tileset.tileImages.push_back(std::move(entry));
        }
        if (outside)
            note(leftOut, label + ": images of its tiles lie outside the level's root folder or are no file paths; "
                                  "objects showing them are left out");
        if (node.find_child(
                [](const pugi::xml_node& n) { return std::strcmp(n.name(), "tile") == 0 && n.child("image"); }))
            note(leftOut, label + " is a collection of separate images, which a tile map cannot use; "
                                  "only tile objects show them");
        else
            note(leftOut, label + " has no image; left out");
        return false;
    }
    if (!readUnsigned(image, "width", 0, tileset.imageWidth) ||
        !readUnsigned(image, "height", 0, tileset.imageHeight)) {
        note(leftOut, label + ": its image size is not a number; left out");
        return false;
    }
    const std::string source = image.attribute("source").value();
    if (!resolveInside(folder, source, root, tileset.imagePath)) {
        note(leftOut, label + ": its image " + inQuotes(source) +
                          " lies outside the level's root folder or is no file path; left out");
        tileset.imagePath.clear();
        return false;
    }
    if (const pugi::xml_attribute trans = image.attribute("trans"))
        tileset.hasTransparentColour =
            parseHexColour(trans.value(), tileset.transparentRed, tileset.transparentGreen, tileset.transparentBlue);
    if (tileset.tileWidth == 0 || tileset.tileHeight == 0) {
        note(leftOut, label + " states no tile size; left out");
        return false;
    }
    if (node.find_child(
            [](const pugi::xml_node& n) { return std::strcmp(n.name(), "tile") == 0 && n.child("animation"); }))
        note(leftOut, label + ": animated tiles show their first frame");
    tileset.usable = true;
    return true;
}

void Reader::readTileset(const pugi::xml_node& node) {
    if (map.tilesets.size() >= MaxTilesets) {
        note(map.leftOut, "More than " + std::to_string(MaxTilesets) + " tilesets; the rest are left out");
        return;
    }
    Tileset tileset;
    std::uint32_t firstGid = 0;
    if (!readUnsigned(node, "firstgid", 0, firstGid) || firstGid == 0 || (firstGid & FlagBits) != 0) {
        note(map.leftOut, "A tileset without a valid firstgid; left out");
        return;
    }
    const std::string source = node.attribute("source").value();
    std::string path;
    if (source.empty()) {
        readTilesetNode(node, folder, root, tileset, map.leftOut);
    } else {
        tileset.source = source;
        tileset.name = fs::path(source).stem().string();
        std::string text, why;
        if (!resolveInside(folder, source, root, path)) {
            note(map.leftOut,
                 "Tileset " + inQuotes(source) + " lies outside the level's root folder or is no file path; left out");
        } else if (!readTextFile(path, text, why)) {
            note(map.leftOut, "Tileset " + inQuotes(source) + " " + why + "; left out");
        } else if (!parseTileset(text, folderOf(path), root, tileset, map.leftOut, why)) {
            note(map.leftOut, "Tileset " + inQuotes(source) + ": " + why + "; left out");
        }
    }
    tileset.firstGid = firstGid;
    // A tileset that cannot be used still owns its range of ids, so that the
    // cells using it are told apart from those of other tilesets.
    map.tilesets.push_back(std::move(tileset));
    tilesetFiles.push_back(path);
    tilesetFirstGids.push_back(firstGid);
}

void Reader::readLayer(const pugi::xml_node& node, float offsetX, float offsetY, bool visible, float opacity) {
    Layer layer;
    layer.name = node.attribute("name").value();
    const std::string label = "Layer " + inQuotes(layer.name);
    if (map.layers.size() >= MaxLayers) {
        note(map.leftOut, label + ": more than " + std::to_string(MaxLayers) + " layers; left out");
        return;
    }
    layer.order = layerOrder++;
    readProperties(node, layer.properties, label, map.leftOut);
    layer.visible = visible && std::strcmp(node.attribute("visible").as_string("1"), "0") != 0;
    layer.opacity = opacity * readFloat(node, "opacity", 1.f, 0.f, 1.f);
    layer.offsetX = offsetX + readFloat(node, "offsetx", 0.f, -1e7f, 1e7f);
    layer.offsetY = offsetY + readFloat(node, "offsety", 0.f, -1e7f, 1e7f);
    if (!readUnsigned(node, "width", map.width, layer.width) ||
        !readUnsigned(node, "height", map.height, layer.height)) {
        note(map.leftOut, label + ": its size is not a number; left out");
        return;
    }
    const pugi::xml_node data = node.child("data");
    if (!data) {
        note(map.leftOut, label + " has no data; left out");
        return;
    }
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    std::string why;
    const Tick tick = beginLayer(layer.name);

    const bool chunked = static_cast<bool>(data.child("chunk"));
    if (!chunked) {
        const std::uint64_t count = std::uint64_t(layer.width) * layer.height;
        if (count > MaxLayerTiles || count > MaxMapTiles - tilesRead) {
            note(map.leftOut, label + " is too large (" + std::to_string(layer.width) + " x " +
                                  std::to_string(layer.height) + " tiles); left out");
            return;
        }
        if (!readCells(data, encoding, compression, count, layer.gids, why, tick)) {
            note(map.leftOut, label + ": " + why + "; left out");
            return;
        }
        tilesRead += count;
        map.layers.push_back(std::move(layer));
        return;
    }

    // An infinite map keeps its layers in chunks: put them together into the
    // smallest grid that holds them all, placed where the first one lies.
    struct Chunk {
        std::int64_t x, y;
        std::uint32_t width, height;
        std::vector<std::uint32_t> gids;
    };
    std::vector<Chunk> chunks;
    std::uint64_t chunkTiles = 0;
    for (const pugi::xml_node& element : data.children("chunk")) {
        Chunk chunk;
        if (!readSigned(element, "x", chunk.x) || !readSigned(element, "y", chunk.y) ||
            !readUnsigned(element, "width", 0, chunk.width) || !readUnsigned(element, "height", 0, chunk.height)) {
            note(map.leftOut, label + ": a chunk's position or size is not a number; left out");
            return;
        }
        const std::uint64_t count = std::uint64_t(chunk.width) * chunk.height;
        if (count > MaxLayerTiles - chunkTiles || count > MaxMapTiles - tilesRead - chunkTiles) {
            note(map.leftOut, label + " is too large; left out");
            return;
        }
        if (!readCells(element, encoding, compression, count, chunk.gids, why, tick)) {
            note(map.leftOut, label + ": a chunk: " + why + "; left out");
            return;
        }
        chunkTiles += count;
        if (count > 0)
            chunks.push_back(std::move(chunk));
    }
    if (chunks.empty()) {
        layer.width = layer.height = 0;
        map.layers.push_back(std::move(layer));
        return;
    }
    std::int64_t left = chunks[0].x, top = chunks[0].y, right = left, bottom = top;
    for (const Chunk& chunk : chunks) {
        left = std::min(left, chunk.x);
        top = std::min(top, chunk.y);
        right = std::max(right, chunk.x + chunk.width);
        bottom = std::max(bottom, chunk.y + chunk.height);
    }
    const std::uint64_t width = static_cast<std::uint64_t>(right - left);
    const std::uint64_t height = static_cast<std::uint64_t>(bottom - top);
    if (width > MaxLayerTiles || height > MaxLayerTiles || width * height > MaxLayerTiles ||
        width * height > MaxMapTiles - tilesRead) {
        note(map.leftOut, label + ": its chunks spread over too large an area; left out");
        return;
    }
    layer.width = static_cast<std::uint32_t>(width);
    layer.height = static_cast<std::uint32_t>(height);
    layer.gids.assign(static_cast<std::size_t>(width * height), 0);
    for (const Chunk& chunk : chunks)
        for (std::uint32_t y = 0; y < chunk.height; ++y)
            for (std::uint32_t x = 0; x < chunk.width; ++x) {
                const std::uint64_t gx = static_cast<std::uint64_t>(chunk.x - left) + x;
                const std::uint64_t gy = static_cast<std::uint64_t>(chunk.y - top) + y;
                layer.gids[static_cast<std::size_t>(gy * width + gx)] = chunk.gids[std::size_t(y) * chunk.width + x];
            }
    layer.offsetX += static_cast<float>(left) * static_cast<float>(map.tileWidth);
    layer.offsetY += static_cast<float>(top) * static_cast<float>(map.tileHeight);
    tilesRead += width * height;
    map.layers.push_back(std::move(layer));
}

const std::optional<Object>& Reader::readTemplate(const std::string& reference, const std::string& label) {
    static const std::optional<Object> none;
    std::string path;
    if (!resolveInside(folder, reference, root, path)) {
        note(map.leftOut, label + ": its template " + inQuotes(reference) +
                              " lies outside the level's root folder or is no file path");
        return none;
    }
    if (const auto known = templates.find(path); known != templates.end())
        return known->second;
    if (templates.size() >= MaxTilesets) // a map uses a few templates, not thousands
        return none;
    std::optional<Object>& result = templates[path];
    std::string text, why;
    pugi::xml_document document;
    if (!readTextFile(path, text, why)) {
        note(map.leftOut, "Template " + inQuotes(reference) + " " + why);
        return result;
    }
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default) || !document.child("template") ||
        !document.child("template").child("object")) {
        note(map.leftOut, "Template " + inQuotes(reference) + " is no template file");
        return result;
    }
    const pugi::xml_node holder = document.child("template");
    Object object;
    if (!readObjectNode(holder.child("object"), object, "Template " + inQuotes(reference), map.leftOut, why)) {
        note(map.leftOut, "Template " + inQuotes(reference) + ": " + why);
        return result;
    }
    object.id = 0;
    if (object.gid != 0) {
        // The template's tile id counts in its own tileset: find the same
        // tileset among the map's and count from its first id there.
        const pugi::xml_node tileset = holder.child("tileset");
        std::uint32_t firstGid = 0;
        std::string tilesetPath;
        std::size_t found = tilesetFiles.size();
        if (tileset && readUnsigned(tileset, "firstgid", 0, firstGid) && firstGid != 0 &&
            resolveInside(folderOf(path), tileset.attribute("source").value(), root, tilesetPath))
            for (std::size_t i = 0; i < tilesetFiles.size(); ++i)
                if (!tilesetFiles[i].empty() && tilesetFiles[i] == tilesetPath)
                    found = i;
        const std::uint32_t local = (object.gid & ~FlagBits) - firstGid;
        if (found == tilesetFiles.size() || (object.gid & ~FlagBits) < firstGid ||
            local > ~FlagBits - tilesetFirstGids[found]) {
            note(map.leftOut, "Template " + inQuotes(reference) + ": its tile's tileset is not one of the map's");
            object.gid = 0;
        } else {
            object.gid = (object.gid & FlagBits) | (tilesetFirstGids[found] + local);
        }
    }
    result = std::move(object);
    return result;
}

void Reader::readObjectGroup(const pugi::xml_node& node, float offsetX, float offsetY, bool visible, float opacity) {
    ObjectLayer layer;
    layer.name = node.attribute("name").value();
    const std::string label = "Object layer " + inQuotes(layer.name);
    if (map.layers.size() + map.objectLayers.size() >= MaxLayers) {
        note(map.leftOut, label + ": more than " + std::to_string(MaxLayers) + " layers; left out");
        return;
    }
    layer.order = layerOrder++;
    layer.visible = visible && std::strcmp(node.attribute("visible").as_string("1"), "0") != 0;
    layer.opacity = opacity * readFloat(node, "opacity", 1.f, 0.f, 1.f);
    layer.offsetX = offsetX + readFloat(node, "offsetx", 0.f, -1e7f, 1e7f);
    layer.offsetY = offsetY + readFloat(node, "offsety", 0.f, -1e7f, 1e7f);
    readProperties(node, layer.properties, label, map.leftOut);
    for (const pugi::xml_node& element : node.children("object")) {
        if (objectsRead >= MaxObjects) {
            note(map.leftOut, label + ": more than " + std::to_string(MaxObjects) + " objects; the rest are left out");
            break;
        }
        ++objectsRead;
        Object object;
        const std::string objectLabel =
            label + ": object " + element.attribute("id").as_string("?") +
            (element.attribute("name") ? " " + inQuotes(element.attribute("name").value()) : std::string());
        if (const pugi::xml_attribute reference = element.attribute("template")) {
            const std::optional<Object>& base = readTemplate(reference.value(), objectLabel);
            if (!base) {
                note(map.leftOut, objectLabel + ": its template cannot be read; left out");
                continue;
            }
            object = *base;
        }
        std::string why;
        if (!readObjectNode(element, object, objectLabel, map.leftOut, why)) {
            note(map.leftOut, objectLabel + ": " + why + "; left out");
            continue;
        }
        object.x += layer.offsetX;
        object.y += layer.offsetY;
        layer.objects.push_back(std::move(object));
    }
    map.objectLayers.push_back(std::move(layer));
}

void Reader::readLayers(const pugi::xml_node& parent, float offsetX, float offsetY, bool visible, float opacity,
                        int depth) {
    for (const pugi::xml_node& node : parent.children()) {
        if (stopped())
            return;
        const std::string kind = node.name();
        const std::string name = node.attribute("name").value();
        if (kind == "layer") {
            readLayer(node, offsetX, offsetY, visible, opacity);
        } else if (kind == "objectgroup") {
            readObjectGroup(node, offsetX, offsetY, visible, opacity);
        } else if (kind == "imagelayer") {
            note(map.leftOut, "Image layer " + inQuotes(name) + " (a tile map holds no single images)");
        } else if (kind == "group") {
            if (depth >= MaxGroupDepth) {
                note(map.leftOut, "Group " + inQuotes(name) + " is nested too deep; left out");
                continue;
            }
            readLayers(node, offsetX + readFloat(node, "offsetx", 0.f, -1e7f, 1e7f),
                       offsetY + readFloat(node, "offsety", 0.f, -1e7f, 1e7f),
                       visible && std::strcmp(node.attribute("visible").as_string("1"), "0") != 0,
                       opacity * readFloat(node, "opacity", 1.f, 0.f, 1.f), depth + 1);
        }
    }
}

} // namespace

bool resolveInside(const std::string& folder, const std::string& reference, const std::string& rootFolder,
                   std::string& resolved) {
    resolved.clear();
    if (reference.empty() || reference.find('\0') != std::string::npos)
        return false;
    std::string text = reference;
    std::replace(text.begin(), text.end(), '\\', '/');
    // Absolute paths, drive letters and URLs ("C:/", "file://") name places
    // outside any folder of the level.
    if (text[0] == '/' || text.find(':') != std::string::npos)
        return false;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(rootFolder.empty() ? folder : rootFolder, ec), ec);
    if (ec)
        return false;
    const fs::path candidate = fs::weakly_canonical(fs::absolute(fs::path(folder) / text, ec), ec);
    if (ec)
        return false;
    const std::vector<fs::path> rootParts = elementsOf(root);
    const std::vector<fs::path> parts = elementsOf(candidate);
    if (parts.size() <= rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), parts.begin()))
        return false;
    resolved = candidate.string();
    return true;
}

bool inflateExactly(const std::uint8_t* data, std::size_t size, std::size_t expectedBytes,
                    std::vector<std::uint8_t>& out) {
    out.clear();
    if (size > std::numeric_limits<uInt>::max())
        return false;
    z_stream stream{};
    // 15 + 32: a zlib or a gzip header, whichever the data has.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<std::uint8_t> chunk(std::size_t(64) << 10);
    bool ok = true;
    for (;;) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            ok = false; // damaged, or the data ends before the stream does
            break;
        }
        const std::size_t produced = chunk.size() - stream.avail_out;
        if (produced > expectedBytes - out.size()) {
            ok = false; // more than the layer holds: stop before storing it
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
        if (status == Z_STREAM_END)
            break;
    }
    inflateEnd(&stream);
    if (!ok || out.size() != expectedBytes) {
        out.clear();
        return false;
    }
    return true;
}

bool parseTileset(std::string_view text, const std::string& folder, const std::string& rootFolder, Tileset& tileset,
                  std::vector<std::string>& leftOut, std::string& reason) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!parsed) {
        reason = std::string("not an XML file (") + parsed.description() + ")";
        return false;
    }
    const pugi::xml_node node = document.child("tileset");
    if (!node) {
        reason = "no <tileset> element";
        return false;
    }
    const std::string root = rootFolder.empty() ? folder : rootFolder;
    const std::string name = tileset.name;
    const std::string source = tileset.source;
    readTilesetNode(node, folder, root, tileset, leftOut);
    if (tileset.name.empty())
        tileset.name = name;
    tileset.source = source;
    return true;
}

bool parseMap(std::string_view text, const std::string& folder, const std::string& rootFolder, Map& map,
              std::string& reason, orn::WorkProgress* progress, double share) {
    map = Map();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!parsed) {
        reason = std::string("not an XML file (") + parsed.description() + ")";
        return false;
    }
    const pugi::xml_node node = document.child("map");
    if (!node) {
        reason = "no <map> element";
        return false;
    }
    map.orientation = node.attribute("orientation").as_string("orthogonal");
    if (!readUnsigned(node, "width", 0, map.width) || !readUnsigned(node, "height", 0, map.height) ||
        !readUnsigned(node, "tilewidth", 0, map.tileWidth) || !readUnsigned(node, "tileheight", 0, map.tileHeight)) {
        reason = "the map's size is not a number";
        return false;
    }
    if (map.tileWidth == 0 || map.tileHeight == 0) {
        reason = "the map states no tile size";
        return false;
    }
    map.infinite = std::strcmp(node.attribute("infinite").as_string("0"), "1") == 0;
    if (map.orientation != "orthogonal")
        note(map.leftOut, "Orientation " + inQuotes(map.orientation) + ": the layers are laid out as square grids");
    if (map.infinite)
        note(map.leftOut, "Infinite map: each layer is cut to the area its chunks cover");

    readProperties(node, map.properties, "The map", map.leftOut);
    map.folder = folder;
    map.root = rootFolder.empty() ? folder : rootFolder;
    Reader reader{map, folder, rootFolder.empty() ? folder : rootFolder};
    reader.progress = progress;
    reader.share = share;
    if (progress) {
        reader.layerCount = countLayers(node, 0);
        progress->report("Reading the tilesets", 0.0);
    }
    for (const pugi::xml_node& tileset : node.children("tileset"))
        reader.readTileset(tileset);
    std::stable_sort(map.tilesets.begin(), map.tilesets.end(),
                     [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    reader.readLayers(node, 0.f, 0.f, true, 1.f, 0);
    if (reader.stopped()) {
        map = Map();
        reason = StoppedText;
        return false;
    }
    return true;
}

bool readMapFile(const std::string& path, Map& map, std::string& reason, const std::string& rootFolder,
                 orn::WorkProgress* progress, double share) {
    map = Map();
    std::string text, why;
    if (progress)
        progress->report("Reading the file", 0.0);
    if (!readTextFile(path, text, why)) {
        reason = "the file " + why;
        return false;
    }
    return parseMap(text, folderOf(path), rootFolder, map, reason, progress, share);
}

} // namespace tmx
