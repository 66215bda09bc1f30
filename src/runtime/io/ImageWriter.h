#pragma once
// Images the editor writes ("Add ext. item", "Save frag. shader as image"):
// encoded in memory in the format the file name's extension names, then
// written with the safe writer (SafeWriter.h), so a failed write is reported
// and never leaves a cut-off image in place of an older file.
#include <string>

#include "io/SafeWriter.h"

namespace sf {
class Image;
}

namespace fileio {

// Encodes `image` as PNG, BMP, TGA or JPEG (quality 90) by the extension of
// `path` (case ignored; ".jpeg" as well). False with a reason for an empty
// image or an extension of no such format.
bool encodeImage(const sf::Image& image, const std::string& path, std::string& bytes, std::string* reason = nullptr);

// encodeImage, then writeFileSafely.
WriteResult saveImage(const sf::Image& image, const std::string& path);

} // namespace fileio
