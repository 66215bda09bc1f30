#pragma once
// ItemValues: the values of one item that the project file's item line, the
// editor's history, the level's edits and the Properties panel all hold: where
// and how it is drawn (transform, z layer, visibility, blend mode, colour),
// the assets it uses, and the geometry of its kind (a sprite's texture
// rectangle, a tile map's sizes). One record, so each of these facts is
// defined once: the blend mode is a BlendChoice wherever it travels, and only
// the project file's reader and writer see the number it is stored as.
//
// What holds an ItemValues keeps its own data beside it: the project file's
// line its asset indices and the tile grid, the history's snapshot the uniform
// values, the particle parameters and the game data.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <string>

#include "model/BlendChoice.h"

class Object;

struct ItemValues {
    sf::Vector2f position;
    float rotation = 0.f;
    sf::Vector2f scale{1.f, 1.f};
    sf::Vector2f origin;
    // The z layer as given: an item keeps a signed 8-bit layer, so an edit
    // clamps it and the project file's reader wraps it (and says so).
    int layer = 0;
    bool visible = true;
    // A number read from a project file outside the table stays as it was
    // read (the reader reports it); it draws as alpha (blendModeAt).
    BlendChoice blend = BlendAlpha;
    sf::Color color = sf::Color::White;
    // Asset references by registry name, empty for none. The project file's
    // item line names its assets by their index in the file instead
    // (projectfile::ItemLine) and leaves these empty.
    std::string texture;
    std::string fragmentShader;
    std::string vertexShader;
    sf::IntRect textureRect;            // sprites
    sf::Vector2u mapSize{1, 1};         // tile maps: columns, rows
    sf::Vector2u tileSize{1, 1};        // tile maps: world tile size
    sf::Vector2u textureTileSize{1, 1}; // tile maps: texture tile size
    std::uint32_t gap = 0;              // tile maps: texture gap

    bool operator==(const ItemValues& other) const;
    bool operator!=(const ItemValues& other) const { return !(*this == other); }
};

// The values `item` has, the asset names left empty (they are the names of
// the item's level, which the caller knows): the transform of its drawable or
// marker, its layer, visibility, blend mode (alpha for a mode outside the
// table) and colour, a sprite's texture rectangle, a tile map's sizes. The
// geometry of the other kinds keeps its defaults.
ItemValues valuesOf(const Object& item);
