#include "tilemap/TilesetPacking.h"

#include <algorithm>
#include <cstring>

namespace orn {

namespace {

// Whole tiles along one side: (extent - 2 * margin + spacing) / (tile + spacing).
std::uint32_t tilesAlong(std::uint32_t extent, std::uint32_t tile, std::uint32_t margin, std::uint32_t spacing) {
    if (tile == 0)
        return 0;
    const std::uint64_t used = 2 * std::uint64_t(margin);
    if (extent < used + tile)
        return 0;
    return static_cast<std::uint32_t>((std::uint64_t(extent) - used + spacing) / (std::uint64_t(tile) + spacing));
}

} // namespace

std::uint32_t gridColumns(std::uint32_t imageWidth, const GridLayout& layout) {
    return tilesAlong(imageWidth, layout.tileWidth, layout.margin, layout.spacing);
}

std::uint32_t gridRows(std::uint32_t imageHeight, const GridLayout& layout) {
    return tilesAlong(imageHeight, layout.tileHeight, layout.margin, layout.spacing);
}

std::uint32_t gridTileCount(std::uint32_t imageWidth, std::uint32_t imageHeight, const GridLayout& layout) {
    const std::uint32_t fit = gridColumns(imageWidth, layout);
    const std::uint32_t columns = layout.columns > 0 ? std::min(layout.columns, fit) : fit;
    const std::uint64_t count = std::uint64_t(columns) * gridRows(imageHeight, layout);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu));
}

sf::IntRect gridTileRect(std::uint32_t index, std::uint32_t columns, const GridLayout& layout) {
    if (columns == 0)
        return sf::IntRect(0, 0, 0, 0);
    const std::uint64_t column = index % columns;
    const std::uint64_t row = index / columns;
    const std::uint64_t left = layout.margin + column * (std::uint64_t(layout.tileWidth) + layout.spacing);
    const std::uint64_t top = layout.margin + row * (std::uint64_t(layout.tileHeight) + layout.spacing);
    const std::uint64_t limit = 0x7FFFFFFF;
    return sf::IntRect(static_cast<int>(std::min(left, limit)), static_cast<int>(std::min(top, limit)),
                       static_cast<int>(std::min<std::uint64_t>(layout.tileWidth, limit)),
                       static_cast<int>(std::min<std::uint64_t>(layout.tileHeight, limit)));
}

bool packStrip(const sf::Image& source, const GridLayout& layout, const std::vector<std::int64_t>& tiles,
               sf::Image& strip, const sf::Color* transparent, std::uint32_t maxWidth) {
    if (layout.tileWidth == 0 || layout.tileHeight == 0 || tiles.empty())
        return false;
    const std::uint64_t width = std::uint64_t(layout.tileWidth) * tiles.size();
    const std::uint64_t height = layout.tileHeight;
    if (width > maxWidth || width * height > MaxStripPixels)
        return false;

    const sf::Vector2u size = source.getSize();
    const std::uint32_t fit = gridColumns(size.x, layout);
    const std::uint32_t columns = layout.columns > 0 ? layout.columns : fit;
    const std::uint8_t* pixels = source.getPixelsPtr();

    std::vector<std::uint8_t> packed(static_cast<std::size_t>(width * height * 4), 0);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i] < 0 || tiles[i] > 0xFFFFFFFF || columns == 0 || !pixels)
            continue;
        const sf::IntRect rect = gridTileRect(static_cast<std::uint32_t>(tiles[i]), columns, layout);
        // A tile the image does not hold whole stays transparent.
        if (std::uint64_t(rect.left) + rect.width > size.x || std::uint64_t(rect.top) + rect.height > size.y)
            continue;
        for (std::uint32_t y = 0; y < layout.tileHeight; ++y) {
            const std::uint8_t* from =
                pixels +
                (std::size_t(rect.top + static_cast<int>(y)) * size.x + static_cast<std::size_t>(rect.left)) * 4;
            std::uint8_t* to = packed.data() + y * rowBytes + i * std::size_t(layout.tileWidth) * 4;
            std::memcpy(to, from, std::size_t(layout.tileWidth) * 4);
        }
    }
    if (transparent)
        for (std::size_t p = 0; p < packed.size(); p += 4)
            if (packed[p] == transparent->r && packed[p + 1] == transparent->g && packed[p + 2] == transparent->b)
                packed[p + 3] = 0;
    strip.create(static_cast<unsigned>(width), static_cast<unsigned>(height), packed.data());
    return true;
}

bool packWholeGrid(const sf::Image& source, const GridLayout& layout, sf::Image& strip, std::uint32_t maxWidth) {
    const std::uint32_t count = gridTileCount(source.getSize().x, source.getSize().y, layout);
    if (count == 0 || std::uint64_t(count) * layout.tileWidth > maxWidth)
        return false;
    std::vector<std::int64_t> tiles(count);
    for (std::uint32_t i = 0; i < count; ++i)
        tiles[i] = i;
    return packStrip(source, layout, tiles, strip, nullptr, maxWidth);
}

} // namespace orn
