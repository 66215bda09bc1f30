#pragma once
// Writing tile maps as a TMX map.
//
// Each tile map becomes one tile layer (CSV data, its own size, its position
// as the layer's offset); each texture strip becomes a tileset of one row
// embedded in the map (tile size, the strip's gap as spacing, no margin),
// whose image is the texture file: referenced where it lies when that is
// inside the map's folder, otherwise copied beside the map. Tile index n of
// a map is global id firstgid + n of its tileset.
//
// Game data (TmxGameData): the level's properties become the map's, a tile
// map's its layer's; markers, sprites and particle systems become objects
// (rectangles, points, polygons, polylines; sprites tile objects of a
// tileset of separate images; particle systems points) with their name,
// type, properties, position and rotation, in one object layer per z layer
// placed among the tile layers by z. Property types are written as Tiled
// names them (a point as a class "point" of x and y, a reference as the
// target's object id, a file relative to the map), so Tiled shows the same
// values and the import reads them back.
#include <SFML/System/Vector2.hpp>
#include <string>
#include <utility>
#include <vector>

#include "model/GameData.h"
#include "tilemap/TileMap.h"

namespace orn {

struct TmxExportLayer {
    std::string name;
    const TileMap* map = nullptr;
    bool visible = true;
    float opacity = 1.f;
    std::string texturePath;  // the image file of the map's texture; empty: the map has none
    sf::Vector2u textureSize; // its size in pixels
    int z = 0;                // its z layer: object layers are placed among the tile layers by it
    orn::PropertyList properties = {};
};

// An entry written as an object.
struct TmxExportObject {
    enum class Kind { Marker, Sprite, ParticleSystem };
    Kind kind = Kind::Marker;
    std::string name, type;
    int z = 0;
    bool visible = true;
    orn::PropertyList properties; // its own and its type's defaults it shows
    // Markers: the shape in its own coordinates and its transform.
    orn::MarkerShape shape = orn::MarkerShape::Point;
    sf::Vector2f size;
    std::vector<sf::Vector2f> points;
    sf::Transform transform;      // markers and sprites: own coordinates to the level
    float rotation = 0.f;         // degrees, the transform's
    sf::Vector2f scale{1.f, 1.f}; // the transform's
    // Sprites: the image file, its size, the part shown.
    std::string texturePath;
    sf::Vector2u textureSize;
    sf::IntRect rect;
    sf::Vector2f position; // particle systems: the emitter's place
    sf::Color color = sf::Color::White; // sprites: the tint (a TMX object has none)
};

struct TmxGameData {
    orn::PropertyList levelProperties;
    std::vector<TmxExportObject> objects; // in the order they are written within their z layer
    std::string levelFolder;              // file properties are paths inside it
};

// Copies of images the map refers to: (file to copy, file name beside the map).
using TmxImageCopies = std::vector<std::pair<std::string, std::string>>;

// The TMX text for `layers` (bottom first) of a map to be written at
// `tmxPath`, and the image copies it needs. `notes` lists what a TMX map
// shows differently (rotation and scale, indices beyond a strip, tile sizes
// other than the map's). False, with `reason`, when there is nothing to
// write or a grid is inconsistent.
// With `data`, the level's game data as well (then a level without tile maps
// can be written too).
bool buildTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::string& text,
              TmxImageCopies& copies, std::vector<std::string>& notes, std::string& reason,
              const TmxGameData* data = nullptr);

// buildTmx, then writes the map file and the image copies.
bool exportTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::vector<std::string>& notes,
               std::string& reason, const TmxGameData* data = nullptr);

} // namespace orn
