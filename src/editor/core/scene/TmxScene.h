#pragma once
// TMX maps in and out of a level, without any window:
// - importTmx writes the packed strips of an import (tilemap/TmxImport.h)
//   into the level folder and makes one tile-map item per layer;
// - tmxExportLayers collects one tile map, or all of them in z order, for
//   tilemap/TmxExport.h;
// - packImageToStrip makes the strip image of a grid image (the "New object"
//   dialog's tileset packing).
#include <SFML/System/Vector2.hpp>
#include <functional>
#include <string>
#include <vector>

#include "tilemap/TilesetPacking.h"
#include "tilemap/TmxExport.h"
#include "tilemap/TmxImport.h"

class EditableLevel;

namespace orn {

struct TmxImportResult {
    std::vector<std::string> items;      // the tile maps made, bottom layer first
    std::vector<std::string> entries;    // the markers and sprites made from objects, in the plan's order
    std::vector<std::string> stripFiles; // the strip images written
};

// A file name for a strip of tileset `tilesetName`: the name with every
// character other than letters, digits, '-', '_' and '.' replaced by '_'
// (project files keep paths as single tokens), then ".png"; a number is added
// when `taken` reports the name as used.
std::string stripFileName(const std::string& tilesetName, const std::function<bool(const std::string&)>& taken);

// An item name for a layer: spaces replaced by '_', "Layer" when empty, and
// numbered like a duplicate when the scene already has an item of that name.
std::string layerItemName(const EditableLevel& scene, const std::string& layerName);

// The strip files and item names an import will create, in that order, as
// importTmx will choose them (files that exist in `levelFolder` are never
// overwritten).
void plannedNames(const EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder,
                  std::vector<std::string>& stripFiles, std::vector<std::string>& itemNames);
// The same, with the names of the entries made from objects (the object's
// name, else its type, else "Object", made a valid unused item name).
void plannedNames(const EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder,
                  std::vector<std::string>& stripFiles, std::vector<std::string>& itemNames,
                  std::vector<std::string>& objectNames);

// Writes the strips into `levelFolder` and makes one tile map per layer:
// texture the layer's strip, texture tile size the strip's tile size (no
// gap), drawn tile size the map's cell size, z layers 0, 1, ... in the
// layers' order (at most 100), named after the layer, visibility and opacity
// kept, placed at `origin` plus the layer's offset. The map's properties
// join the level's (replacing those of the same name), types the objects
// name join the types table; objects become markers and sprites (see
// tilemap/TmxImport.h), references to objects name the entries made from
// them, file properties are made relative to `levelFolder`. False, with
// `reason`, when a strip cannot be written; the items made before stay.
// Notes on what changed on the way go to `notes`.
bool importTmx(EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder, sf::Vector2f origin,
               TmxImportResult& result, std::string& reason);
bool importTmx(EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder, sf::Vector2f origin,
               TmxImportResult& result, std::string& reason, std::vector<std::string>& notes);

// The export layers of the tile map `itemName`, or of every tile map in z
// order (registry order among equal layers) when `itemName` is empty, with
// their z layers and the properties they show (their type's defaults too).
std::vector<TmxExportLayer> tmxExportLayers(EditableLevel& scene, const std::string& itemName = std::string());

// The level's game data for a TMX export of the whole level: its
// properties, and every marker, sprite and particle system with what it
// shows (type, properties with its type's defaults, geometry), in registry
// order; file properties are inside `levelFolder`.
TmxGameData tmxGameData(EditableLevel& scene, const std::string& levelFolder);

// Packs the grid image at `imagePath` with `layout` into a strip written as
// `stripPath` (whole grid, index order). False, with `reason`, when the image
// cannot be read, holds no whole tile, the strip is too wide, or the file
// cannot be written.
bool packImageToStrip(const std::string& imagePath, const GridLayout& layout, const std::string& stripPath,
                      std::uint32_t maxStripWidth, std::string& reason);

// Saves an image with the safe writer (io/ImageWriter.h): `path` is replaced
// only by a complete file, and a link there is replaced, not written through.
bool saveImageWhole(const sf::Image& image, const std::string& path);

} // namespace orn
