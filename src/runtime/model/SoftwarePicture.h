#pragma once
// A level's picture drawn on the CPU, without an OpenGL context or a display:
// what `orn render` and the thumbnailer use when it gives the very picture
// the OpenGL drawing (Level::render) gives, which is the case for levels of
// tile maps and sprites that are axis-aligned, unrotated, drawn with nearest
// sampling and without shaders, at a camera where every edge falls on a
// pixel corner and every pixel centre samples well inside one texel.
//
// Reading: the project file's records (ProjectData.h), the turned tiles of
// its section, and the images it names, decoded in the same order with the
// same checks and texture budget as the level model; no sf::Texture, sf::Shader or window is made, so nothing asks
// for a display. Anything the records do not settle the same way as the
// model would, and anything the model's load would report (a note of the
// reader, a texture that cannot be read, a shader asset at all, a smooth
// texture, a visible particle system, a rotation, a texture rectangle
// reaching past its image) makes the level one this path does not draw: `drawable()` is
// false and says why, and the caller draws with OpenGL.
//
// Drawing follows the model's order (layers -128 ... 126, file order within
// a layer), the tile map's pixel alignment (TileMap::pixelAligned), nearest
// texel lookup with the tile inset (TileMap::TexelInset), the vertex colour
// modulation and the four blend modes' arithmetic as the graphics driver
// does it on 8-bit channels (see SoftwarePicture.cpp). `exactAt` says
// whether a camera keeps every edge and every texel lookup clear of the
// places where float rounding could decide; the picture is then identical
// to the OpenGL one pixel for pixel.
#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "io/SafeWriter.h"
#include "model/BlendChoice.h"
#include "tilemap/TileMap.h"

namespace orn {

class SoftwareLevel {
public:
    // Reads `projectFile` with the files it names under `rootFolder` (empty:
    // as Level::loadFromFile). False when the project file cannot be read as
    // a level at all (`why` says why); a level that reads but is not
    // drawable here returns true with drawable() false.
    bool load(const std::string& projectFile, const std::string& rootFolder, std::string* why = nullptr);

    // Whether every item the picture shows can be drawn here; `reason()`
    // says what cannot when not.
    bool drawable() const { return reasonNot.empty(); }
    const std::string& reason() const { return reasonNot; }

    // The bounds of what is drawn (as Level::bounds()): visible items of
    // layers below 127; empty when nothing is.
    sf::FloatRect bounds() const;

    // Whether the picture of `size` pixels for `camera` is the OpenGL
    // picture pixel for pixel (drawable() and every edge and lookup clear of
    // rounding).
    bool exactAt(sf::Vector2u size, const ViewPoint& camera) const;

    // Draws rows [firstRow, firstRow + rows) of the `size` picture for
    // `camera` into `out` (RGBA, `stride` bytes from one row to the next):
    // cleared to EditorBackground, then the items.
    void drawRows(sf::Vector2u size, const ViewPoint& camera, unsigned firstRow, unsigned rows, std::uint8_t* out,
                  std::size_t stride) const;

    // The whole picture (drawRows of every row).
    sf::Image render(sf::Vector2u size, const ViewPoint& camera) const;

private:
    struct Item {
        std::string name;
        bool tileMap = false;
        int layer = 0;
        BlendChoice blend = BlendAlpha;
        sf::Color color;
        sf::Transform transform; // the item's own (sf::Transformable's), unrotated
        std::size_t image = 0;   // into images
        // Tile map.
        std::uint32_t gap = 0, textureTile[2] = {1, 1}, size[2] = {0, 0}, tile[2] = {1, 1};
        TileGrid tiles;
        TileFlipGrid flips; // as TileMap::flips
        // Sprite.
        int rect[4] = {0, 0, 0, 0};
    };
    std::vector<Item> items; // in drawing order
    std::vector<sf::Image> images;
    std::string reasonNot = "no level";

    bool notDrawable(const std::string& why);
    bool itemExact(const Item& item, sf::Vector2u size, const ViewPoint& camera) const;
    void drawItem(const Item& item, sf::Vector2u size, const ViewPoint& camera, unsigned firstRow, unsigned rows,
                  std::uint8_t* out, std::size_t stride) const;
};

// The camera of the part of a `size` picture for `camera` that starts at
// pixel (left, top) and is `part` pixels: its centre, at the same zoom, as
// writeLevelPicture draws large pictures tile by tile.
ViewPoint pictureTileCamera(const ViewPoint& camera, sf::Vector2u size, unsigned left, unsigned top, sf::Vector2u part);

// The picture written as writeLevelPicture writes it, with the same pixels:
// a PNG file drawn in the same tiles of `tileSide` pixels (each with its own
// camera) and encoded a few rows at a time; another extension drawn whole.
// softwarePictureExact says whether it is the OpenGL picture for that path
// (exactAt for each tile, or for the whole).
bool softwarePictureExact(const SoftwareLevel& level, sf::Vector2u size, const ViewPoint& camera,
                          const std::string& path, unsigned tileSide);
fileio::WriteResult writeSoftwarePicture(const SoftwareLevel& level, sf::Vector2u size, const ViewPoint& camera,
                                         const std::string& path, unsigned tileSide);

// A thumbnail of the whole level at most `side` pixels wide and high: the
// level drawn exactly at the coarsest camera of whole-pixel tiles that
// shows it (zoom 16, 8, 4, 2, 1 or finer), each thumbnail pixel the average
// of the pixels it covers. False (nothing written) when no such camera
// draws the level exactly (`drawn` false) or the file cannot be written
// (`why`).
bool writeSoftwareThumbnail(const SoftwareLevel& level, unsigned side, const std::string& path, std::string& why,
                            bool& drawn);

} // namespace orn
