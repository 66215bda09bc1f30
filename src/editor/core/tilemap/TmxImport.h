#pragma once
// Turning a TMX map into what the editor's tile maps hold: one grid of strip
// indices per tile layer and one packed strip image per tileset in use.
//
// - Each tileset a layer uses is packed into a strip (TilesetPacking.h): all
//   its tiles in id order when they fit MaxStripWidth, otherwise only the
//   tiles the map uses, still in id order. Cells without a tile (id 0) are
//   TileMap::EmptyTile, drawn as nothing, as in the source.
// - A tile map has one texture: a layer that uses several tilesets keeps the
//   tiles of the one it uses most; the other cells become empty.
// - Flip and rotation bits are kept (TileMap::flips); the hexagonal 120
//   degree rotation is dropped.
// - Custom properties of the map, its tile layers and objects become the
//   level's, the tile maps' and the entries' properties: bool, int, float,
//   string, color (#AARRGGBB), file (a path inside the root) and object (a
//   reference to the entry made from that object) keep their type; a class
//   property, an unknown type or a value its type cannot hold stays as text.
// - Object layers become entries: rectangles, points, polygons and
//   polylines markers, ellipses rectangle markers; tile objects sprites
//   showing their tile (flips kept); texts and what cannot be shown are
//   listed. Every imported layer, tile or object, gets the next z layer.
// Everything changed or dropped is listed in TmxImport::leftOut.
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "model/GameData.h"
#include "tilemap/TileMap.h"
#include "tilemap/TilesetPacking.h"
#include "tilemap/Tmx.h"

namespace orn {

class WorkProgress;

struct TmxStrip {
    std::string tilesetName;
    sf::Image image;                             // the packed strip
    std::uint32_t tileWidth = 0, tileHeight = 0; // pixels of one strip tile
    std::size_t tileCount = 0;                   // tiles in the strip
    std::uint32_t sheetColumns = 0;              // the tileset's columns when it holds every tile in order; else 0
};

// Properties as imported. A reference (object type) cannot name its target
// before the entries are named: `objectRefs` holds, for such properties (an
// ItemRef, empty), the index in `list` and the TMX object id. A file is the
// path the reader resolved (inside the root); importTmx makes it relative to
// the level folder.
struct TmxProperties {
    orn::PropertyList list;
    std::vector<std::pair<std::size_t, std::uint32_t>> objectRefs;
};

// One object of an object layer, as a marker or a sprite.
struct TmxObjectImport {
    std::uint32_t id = 0; // the object's id in the map
    std::string name;     // as the map names it (may be empty)
    std::string type;
    bool sprite = false;
    bool visible = true;
    std::size_t layer = 0;  // z layer (the place among the imported layers)
    sf::Vector2f position;  // pixels: a marker's origin, a sprite's anchor (bottom left of the tile)
    float rotation = 0.f;   // degrees clockwise
    // Markers.
    orn::MarkerShape shape = orn::MarkerShape::Point;
    sf::Vector2f size;                // rectangle
    std::vector<sf::Vector2f> points; // polygon, polyline
    // Sprites: the image (a resolved path), the tile's rectangle in it (empty:
    // the whole image), the size the object shows it at (zero: the tile's),
    // and Tiled's flips of the tile in place.
    std::string imagePath;
    sf::IntRect rect;
    sf::Vector2f displaySize;
    bool flipX = false, flipY = false;
    float opacity = 1.f;
    TmxProperties properties;
};

struct TmxLayerImport {
    std::string name;
    bool visible = true;
    float opacity = 1.f;
    sf::Vector2f position;                       // the layer's offset in pixels
    std::uint32_t tileWidth = 0, tileHeight = 0; // world units of one cell: the map's tile size
    std::uint32_t width = 0, height = 0;         // cells
    TileGrid tiles;                              // tiles[x][y]: strip indices
    TileFlipGrid flips;                          // flips[x][y]; empty when no cell is flipped or rotated
    std::size_t strip = 0;                       // index into TmxImport::strips
    std::size_t layer = 0;                       // z layer (the place among the imported layers)
    TmxProperties properties;
};

struct TmxImport {
    std::vector<TmxStrip> strips;
    std::vector<TmxLayerImport> layers; // bottom to top
    std::vector<TmxObjectImport> objects; // bottom layer first, in each layer in the map's order
    TmxProperties properties;             // the map's: the level's properties
    std::vector<std::string> leftOut;     // the reader's notes, then the import's
};

// The ORN properties of TMX properties. `folder` is where the map lies,
// `root` the folder a file property may not leave. What does not keep its
// type goes to `notes`, naming `owner`.
TmxProperties convertProperties(const tmx::Properties& properties, const std::string& folder, const std::string& root,
                                const std::string& owner, std::vector<std::string>& notes);

// Builds the import of a map already read. Tileset images are loaded with the
// editor's checked image decoder. Strips are at most `maxStripWidth` wide
// (the graphics card's texture limit, at most MaxStripWidth).
// With `progress`, each tileset packed and layer arranged is reported on it,
// from `from` up to 1.
void planTmxImport(const tmx::Map& map, TmxImport& plan, std::uint32_t maxStripWidth = MaxStripWidth,
                   WorkProgress* progress = nullptr, double from = 0.0);

// Reads the map file and plans its import. False, with `reason`, when the
// file is no map that can be read (see tmx::readMapFile).
// With `progress`, what it reads and packs is reported there (it may run on
// a thread of its own: it opens no window and touches no graphics state), and
// a stop asked for ends it as a failure.
bool loadTmxImport(const std::string& path, TmxImport& plan, std::string& reason,
                   std::uint32_t maxStripWidth = MaxStripWidth, const std::string& rootFolder = "",
                   WorkProgress* progress = nullptr);

} // namespace orn
