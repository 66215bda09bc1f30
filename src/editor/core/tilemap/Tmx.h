#pragma once
// Reading TMX maps and TSX tilesets (the XML formats of the Tiled editor).
//
// What is read: orthogonal maps (other orientations are read as orthogonal
// grids), tile layers with data as CSV, as <tile> elements, as base64 and as
// base64 compressed with zlib or gzip; infinite maps' chunks, put together
// into one grid per layer; layers inside groups (offsets, visibility and
// opacity of the groups applied); tilesets embedded in the map or kept in
// ".tsx" files, with their tile size, margin, spacing, columns and image.
// Custom properties of the map, of its layers and of objects are read as
// written (Property: name, type, value text); object layers with their
// objects (rectangles, points, ellipses, polygons, polylines, tile objects,
// texts), objects made from templates merged with their template. Tilesets
// made of separate images keep each tile's image for tile objects.
// What the map holds beyond that (image layers, zstd data, ...) is listed in
// Map::leftOut, one line each, for the user to read.
//
// Hostile files: XML is parsed by pugixml, which expands no entities beyond
// the five predefined ones and character references (a DOCTYPE's own
// declarations are skipped, not applied). A file or a tileset may name only
// files inside the root folder (by default the map's own folder): absolute
// paths, URLs and paths that leave it, also through symbolic links, are
// refused. Grid sizes are bounded (MaxLayerTiles, MaxMapTiles) before
// anything of that size is allocated, and compressed data is inflated only up
// to the size the layer needs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orn {
class WorkProgress;
}

namespace tmx {

// Flag bits of a global tile id: flipped horizontally, vertically,
// diagonally (the three make the rotations) and rotated by 120 degrees on
// hexagonal maps. The rest is the tile id itself.
constexpr std::uint32_t FlipHorizontal = 0x80000000u;
constexpr std::uint32_t FlipVertical = 0x40000000u;
constexpr std::uint32_t FlipDiagonal = 0x20000000u;
constexpr std::uint32_t RotateHexagonal = 0x10000000u;
constexpr std::uint32_t FlagBits = 0xF0000000u;

// Limits: the tiles of one layer, of all layers together, the size of a map
// or tileset file, and the number of tilesets and layers read.
constexpr std::uint64_t MaxLayerTiles = std::uint64_t(2048) * 2048;
constexpr std::uint64_t MaxMapTiles = 4 * MaxLayerTiles;
constexpr std::uint64_t MaxFileBytes = std::uint64_t(64) << 20;
constexpr std::size_t MaxTilesets = 256;
constexpr std::size_t MaxLayers = 1024;
constexpr std::uint32_t MaxTilesetTiles = 65536;
constexpr std::size_t MaxObjects = 65536;       // objects of all object layers together
constexpr std::size_t MaxObjectPoints = 65536;  // vertices of one polygon or polyline
constexpr std::size_t MaxProperties = 4096;     // properties of one map, layer or object
constexpr int MaxPropertyDepth = 8;             // class properties inside class properties

// A custom property as the file writes it: `type` is the type attribute ("",
// "string", "int", "float", "bool", "color", "file", "object", "class" or
// anything a newer Tiled writes), `value` the value attribute or, for text
// over several lines, the element's text. A class property has its members.
struct Property {
    std::string name;
    std::string type;
    std::string propertyType; // a class's (or enum's) name
    std::string value;
    std::vector<Property> members;
};
using Properties = std::vector<Property>;

struct Tileset {
    std::string name;
    std::uint32_t firstGid = 0;
    std::uint32_t tileWidth = 0, tileHeight = 0;   // pixels
    std::uint32_t spacing = 0, margin = 0;         // pixels
    std::uint32_t columns = 0;                     // as stated; 0 when not stated
    std::uint32_t tileCount = 0;                   // as stated; 0 when not stated
    std::string imagePath;                         // the image file (checked to lie inside the root); empty: none
    std::uint32_t imageWidth = 0, imageHeight = 0; // as stated; 0 when not stated
    bool hasTransparentColour = false;             // pixels of this colour are drawn transparent
    std::uint8_t transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
    std::string source;  // the ".tsx" it came from; empty when embedded
    bool usable = false; // has a grid image the editor can cut into tiles
    // A tileset of separate images: each tile's own image (id, checked path,
    // stated size) for tile objects. Images outside the root are not listed.
    struct TileImage {
        std::uint32_t id = 0;
        std::string path;
        std::uint32_t width = 0, height = 0;
        // The part of the image the tile shows (Tiled 1.9's x, y, width, height); zero size: all of it.
        std::uint32_t partX = 0, partY = 0, partWidth = 0, partHeight = 0;
    };
    std::vector<TileImage> tileImages;
    // Tiles with a type (class) or properties of their own: a tile object
    // shows them unless it sets its own.
    struct TileData {
        std::uint32_t id = 0;
        std::string type;
        Properties properties;
    };
    std::vector<TileData> tileData;
};

struct Layer {
    std::string name;
    bool visible = true;
    float opacity = 1.f;
    float offsetX = 0.f, offsetY = 0.f;  // pixels, groups' offsets included
    std::uint32_t width = 0, height = 0; // tiles
    std::vector<std::uint32_t> gids;     // row by row: gids[y * width + x], flag bits kept
    Properties properties;
    std::size_t order = 0; // place among all tile and object layers, bottom first
};

enum class ObjectShape { Rectangle, Point, Ellipse, Polygon, Polyline, Tile, Text };

struct Object {
    std::uint32_t id = 0;
    std::string name, type; // type: the "type" or (newer files) "class" attribute
    ObjectShape shape = ObjectShape::Rectangle;
    double x = 0, y = 0, width = 0, height = 0, rotation = 0; // pixels, degrees clockwise
    bool visible = true;
    std::uint32_t gid = 0;                           // tile objects: flag bits kept
    std::vector<std::pair<double, double>> points;   // polygon, polyline: relative to (x, y)
    std::string text;                                // text objects
    Properties properties;
};

struct ObjectLayer {
    std::string name;
    bool visible = true;
    float opacity = 1.f;
    float offsetX = 0.f, offsetY = 0.f; // pixels, groups' offsets included
    Properties properties;
    std::vector<Object> objects;
    std::size_t order = 0; // place among all tile and object layers, bottom first
};

struct Map {
    std::string orientation = "orthogonal";
    std::uint32_t width = 0, height = 0;         // tiles
    std::uint32_t tileWidth = 0, tileHeight = 0; // pixels of one grid cell
    bool infinite = false;
    std::vector<Tileset> tilesets;    // ascending first global id
    std::vector<Layer> layers;        // tile layers, bottom to top
    std::vector<ObjectLayer> objectLayers; // object layers, bottom to top
    Properties properties;            // the map's own
    std::string folder, root;         // where the map lies, the folder its files may not leave
    std::vector<std::string> leftOut; // what could not be read, one line each
};

// Reads the map file at `path`. `rootFolder` is the folder no referenced file
// may leave; empty means the map's own folder. False, with `reason`, when
// the file is no map at all (not XML, no <map>, no usable size) or cannot be
// read; a map that is read in part returns true and lists the rest in leftOut.
// With `progress`, the layers read are reported on it (as `share` of the
// whole work, the layers counted alike), and a stop it asks for ends the read
// as a failure ("the reading was stopped").
bool readMapFile(const std::string& path, Map& map, std::string& reason, const std::string& rootFolder = "",
                 orn::WorkProgress* progress = nullptr, double share = 1.0);

// The same for map text already in memory; `folder` is where it lives (its
// references are resolved from there), `rootFolder` as above (empty: `folder`).
bool parseMap(std::string_view text, const std::string& folder, const std::string& rootFolder, Map& map,
              std::string& reason, orn::WorkProgress* progress = nullptr, double share = 1.0);

// Reads a tileset document (a ".tsx" file's text) into `tileset`, keeping its
// firstGid. `folder` is where the text lives, `rootFolder` the folder its
// image must lie in. Notes on what is left out go to `leftOut`.
bool parseTileset(std::string_view text, const std::string& folder, const std::string& rootFolder, Tileset& tileset,
                  std::vector<std::string>& leftOut, std::string& reason);

// Resolves `reference` (as written in a file in `folder`; '\' counts as '/')
// to a path inside `rootFolder`. False for empty, absolute or URL references
// and for paths that leave the root, also through symbolic links.
bool resolveInside(const std::string& folder, const std::string& reference, const std::string& rootFolder,
                   std::string& resolved);

// Inflates zlib or gzip data (either header is accepted) into `out`, which
// ends up exactly `expectedBytes` long. False when the data is damaged, ends
// early or holds more than that: output beyond it is never produced.
bool inflateExactly(const std::uint8_t* data, std::size_t size, std::size_t expectedBytes,
                    std::vector<std::uint8_t>& out);

} // namespace tmx
