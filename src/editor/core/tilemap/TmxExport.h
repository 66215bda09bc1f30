#pragma once
// Writing tile maps as a TMX map.
//
// Each tile map becomes one tile layer (CSV data, its own size, its position
// as the layer's offset); each texture strip becomes a tileset of one row
// embedded in the map (tile size, the strip's gap as spacing, no margin),
// whose image is the texture file: referenced where it lies when that is
// inside the map's folder, otherwise copied beside the map. Tile index n of
// a map is global id firstgid + n of its tileset.
#include <SFML/System/Vector2.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tilemap/TileMap.h"

namespace orn {

struct TmxExportLayer {
    std::string name;
    const TileMap* map = nullptr;
    bool visible = true;
    float opacity = 1.f;
    std::string texturePath;  // the image file of the map's texture; empty: the map has none
    sf::Vector2u textureSize; // its size in pixels
};

// Copies of images the map refers to: (file to copy, file name beside the map).
using TmxImageCopies = std::vector<std::pair<std::string, std::string>>;

// The TMX text for `layers` (bottom first) of a map to be written at
// `tmxPath`, and the image copies it needs. `notes` lists what a TMX map
// shows differently (rotation and scale, indices beyond a strip, tile sizes
// other than the map's). False, with `reason`, when there is nothing to
// write or a grid is inconsistent.
bool buildTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::string& text,
              TmxImageCopies& copies, std::vector<std::string>& notes, std::string& reason);

// buildTmx, then writes the map file and the image copies.
bool exportTmx(const std::vector<TmxExportLayer>& layers, const std::string& tmxPath, std::vector<std::string>& notes,
               std::string& reason);

} // namespace orn
