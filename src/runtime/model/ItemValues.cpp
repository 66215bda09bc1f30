/*
 * Compares two records of an item's values and fills such a record from a live Object.
 */
#include "model/ItemValues.h"

#include <SFML/Graphics/Sprite.hpp>

#include "model/Object.h"
#include "tilemap/TileMap.h"

// Floats are compared exactly. A field added to the struct must be added here too, or an edit of
// that field alone passes for no change.
bool ItemValues::operator==(const ItemValues& o) const {
    return position == o.position && rotation == o.rotation && scale == o.scale && origin == o.origin &&
           layer == o.layer && visible == o.visible && blend == o.blend && color == o.color && texture == o.texture &&
           fragmentShader == o.fragmentShader && vertexShader == o.vertexShader && textureRect == o.textureRect &&
           mapSize == o.mapSize && tileSize == o.tileSize && textureTileSize == o.textureTileSize && gap == o.gap;
}

ItemValues valuesOf(const Object& item) {
    ItemValues values;
    // An item without a transformable keeps the record's defaults: scale 1, the rest 0.
    if (const sf::Transformable* t = item.transformable()) {
        values.position = t->getPosition();
        values.rotation = t->getRotation();
        values.scale = t->getScale();
        values.origin = t->getOrigin();
    }
    values.layer = item.layer;
    values.visible = item.visible;
    values.blend = blendChoiceOf(item.blendMode);
    values.color = item.color;
    // A tile map is looked for first, then a sprite. Sizes not filled here stay at 1 by 1, the gap
    // at 0 and the rectangle empty.
    if (item.tileMap) {
        const TileMap& map = *item.tileMap;
        values.mapSize = sf::Vector2u(map.width, map.height);
        values.tileSize = sf::Vector2u(map.tileWidth, map.tileHeight);
        values.textureTileSize = sf::Vector2u(map.textureTileWidth, map.textureTileHeight);
        values.gap = map.textureGap;
    } else if (item.sprite) {
        values.textureRect = item.sprite->getTextureRect();
    }
    return values;
}
