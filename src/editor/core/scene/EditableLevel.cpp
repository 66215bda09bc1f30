/*
 * Finds an item's world bounds, taking the marker's own only when the item has no drawable.
 */
#include "scene/EditableLevel.h"

#include "model/GameData.h"

sf::FloatRect EditableLevel::worldBounds(const Object& item) {
    if (item.marker && !item.hasDrawable())
        return item.marker->bounds();
    item.updateOutline();
    return item.drawableTransform().transformRect(sf::FloatRect(sf::Vector2f(0.f, 0.f), item.outline.getSize()));
}
