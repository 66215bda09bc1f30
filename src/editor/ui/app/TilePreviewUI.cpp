// Tile edit mode's preview in the Main view: the cells the brush (or the line
// or rectangle being dragged) would paint, drawn half-transparent where the
// map's transform puts them, the outline of the cell under the cursor, and
// the region marked for Ctrl+C.
#include <SFML/Graphics/RectangleShape.hpp>
#include <algorithm>
#include <limits>

#include "app/Editor.h"
#include "tilemap/TileMap.h"

namespace {

// An outline of `cells` (cell units) of `map`, one pixel wide at any zoom.
void outline(sf::RenderTarget& target, const TileMap& map, sf::IntRect cells, sf::Color colour, float zoom) {
    sf::RectangleShape frame(sf::Vector2f(static_cast<float>(cells.width) * static_cast<float>(map.tileWidth),
                                          static_cast<float>(cells.height) * static_cast<float>(map.tileHeight)));
    frame.setPosition(static_cast<float>(cells.left) * static_cast<float>(map.tileWidth),
                      static_cast<float>(cells.top) * static_cast<float>(map.tileHeight));
    frame.setFillColor(sf::Color::Transparent);
    frame.setOutlineColor(colour);
    // The map may be scaled: the frame stays a pixel wide on screen.
    const sf::Vector2f scale = map.getScale();
    const float mapScale = std::max(std::min(std::abs(scale.x), std::abs(scale.y)), 1e-3f);
    frame.setOutlineThickness(-zoom / mapScale);
    target.draw(frame, sf::RenderStates(map.getTransform()));
}

} // namespace

void Editor::drawTilePreview(sf::RenderTarget& target) {
    TileMap* map = scene.selectedKind == KindTileMap ? scene.selectedItem().tileMap.get() : nullptr;
    if (!map || !scene.properties.editMode || map->tileWidth == 0 || map->tileHeight == 0)
        return;
    const std::vector<CellValue>& cells = scene.tilePreview;
    if (!cells.empty()) {
        // The cells as a small map of their own over the bounding box.
        std::uint32_t left = std::numeric_limits<std::uint32_t>::max(), top = left, right = 0, bottom = 0;
        for (const CellValue& c : cells) {
            left = std::min(left, c.x);
            top = std::min(top, c.y);
            right = std::max(right, c.x);
            bottom = std::max(bottom, c.y);
        }
        if (!tilePreviewMap)
            tilePreviewMap = std::make_unique<TileMap>();
        TileMap& preview = *tilePreviewMap;
        preview.resize(sf::Vector2u(right - left + 1, bottom - top + 1));
        for (auto& column : preview.tiles)
            std::fill(column.begin(), column.end(), TileMap::EmptyTile);
        preview.flips.clear();
        bool erasing = false;
        for (const CellValue& c : cells) {
            preview.setCell(c.x - left, c.y - top, c.value);
            erasing = erasing || c.value.tile == TileMap::EmptyTile;
        }
        preview.tileWidth = map->tileWidth;
        preview.tileHeight = map->tileHeight;
        preview.textureTileWidth = map->textureTileWidth;
        preview.textureTileHeight = map->textureTileHeight;
        preview.textureGap = map->textureGap;
        preview.texture = map->texture;
        preview.color = sf::Color(255, 255, 255, 170);
        preview.needsRebuild = true;
        sf::Transform at = map->getTransform();
        at.translate(static_cast<float>(left) * static_cast<float>(map->tileWidth),
                     static_cast<float>(top) * static_cast<float>(map->tileHeight));
        target.draw(preview, sf::RenderStates(at));
        outline(target, *map,
                sf::IntRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left + 1),
                            static_cast<int>(bottom - top + 1)),
                erasing ? sf::Color(255, 90, 70, 230) : sf::Color(120, 200, 255, 230), camera.zoom);
    } else if (scene.tileCursorShown) {
        outline(target, *map, sf::IntRect(scene.tileCursor.x, scene.tileCursor.y, 1, 1), sf::Color(255, 255, 255, 200),
                camera.zoom);
    }
    if (scene.tileRegionShown)
        outline(target, *map, scene.tileRegion, sf::Color(255, 220, 0, 230), camera.zoom);
}
