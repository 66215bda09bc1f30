/*
 * Turns a level, a camera and a size into a picture file, taking one of two routes. A picture that
 * fits in one tile, or whose path does not end in .png, is rendered in one go and passed to
 * saveImage. A larger PNG is rendered tile by tile into a strip buffer as wide as the picture, and
 * each full strip goes to the encoder. The file itself is written only after the last step has
 * succeeded, so a tile that cannot be drawn leaves the target path untouched.
 */
#include "model/TiledPicture.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "io/ImageWriter.h"
#include "io/PngEncoder.h"

namespace orn {

namespace {

bool endsWithPng(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

fileio::WriteResult failure(const std::string& why) {
    fileio::WriteResult result;
    result.reason = why;
    return result;
}

} // namespace

fileio::WriteResult writeLevelPicture(const Level& level, sf::Vector2u size, const ViewPoint& camera,
                                      const std::string& path, unsigned tileSide) {
    // A side of 0 would never move the loops below forward; the lower bound of 16 rules that out.
    tileSide = std::max(tileSide, 16u);
    if (size.x == 0 || size.y == 0)
        return failure("the picture is empty");
    if (!endsWithPng(path) || (size.x <= tileSide && size.y <= tileSide)) {
        const sf::Image image = level.render(size, camera);
        if (image.getSize().x == 0)
            return failure("no off-screen image of " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                           " could be made");
        return fileio::saveImage(image, path);
    }
    fileio::PngEncoder png(size.x, size.y);
    std::vector<std::uint8_t> strip;
    for (unsigned top = 0; top < size.y; top += tileSide) {
        const unsigned rows = std::min(tileSide, size.y - top);
        strip.assign(std::size_t(size.x) * rows * 4, 0);
        for (unsigned left = 0; left < size.x; left += tileSide) {
            const unsigned columns = std::min(tileSide, size.x - left);
            // The tile's part of the whole view: its centre, at the same zoom.
            ViewPoint part = camera;
            // The offset runs from the picture's centre to the tile's centre, in pixels, then is
            // scaled by the zoom. For a width of 5000 and tiles of 2048, the last tile has left
            // 4096 and 904 columns: 4096 + 452 - 2500 = 2048 pixels right of the centre.
            part.center.x +=
                (static_cast<float>(left) + static_cast<float>(columns) / 2.f - static_cast<float>(size.x) / 2.f) *
                camera.zoom;
            part.center.y +=
                (static_cast<float>(top) + static_cast<float>(rows) / 2.f - static_cast<float>(size.y) / 2.f) *
                camera.zoom;
            const sf::Image tile = level.render({columns, rows}, part);
            if (tile.getSize() != sf::Vector2u(columns, rows))
                return failure("no off-screen image of " + std::to_string(columns) + "x" + std::to_string(rows) +
                               " could be made");
            for (unsigned y = 0; y < rows; ++y)
                std::memcpy(&strip[(std::size_t(y) * size.x + left) * 4],
                            tile.getPixelsPtr() + std::size_t(y) * columns * 4, std::size_t(columns) * 4);
        }
        // Leaving the loop reports nothing by itself: the result and its reason come from finish()
        // below.
        if (!png.addRows(strip.data(), rows))
            break;
    }
    std::string bytes, why;
    if (!png.finish(bytes, &why))
        return failure(why);
    return fileio::writeFileSafely(path, bytes);
}

} // namespace orn
