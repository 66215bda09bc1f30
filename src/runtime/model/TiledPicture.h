#pragma once
// A level's picture written as a PNG file of any size: drawn in tiles of at
// most `tileSide` pixels a side (each as Level::render draws it for its part
// of the camera's view) and encoded strip by strip, so what is held at once is
// one tile, one strip of tileSide rows and the encoded bytes, not the whole
// picture. A picture no larger than one tile is exactly Level::render's.
#include <orn/Level.hpp>

#include <string>

#include "io/SafeWriter.h"

namespace orn {

constexpr unsigned DefaultPictureTile = 2048;

// Writes the picture to `path` with the safe writer (PNG; another extension
// is encoded from the whole picture). False with the reason when a tile
// cannot be drawn or the file cannot be written.
fileio::WriteResult writeLevelPicture(const Level& level, sf::Vector2u size, const ViewPoint& camera,
                                      const std::string& path, unsigned tileSide = DefaultPictureTile);

} // namespace orn
