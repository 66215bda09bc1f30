#pragma once
// Checked loading of the images a level names (textures, thumbnails): the
// file's size, the size its header states and its structure are checked
// before the decoder (ImageDecoder.h) is asked for anything.
#include <cstdint>
#include <string>

namespace sf {
class Image;
class Texture;
} // namespace sf

namespace fileio {

// Files whose header states more are not decoded, so a crafted header cannot
// exhaust memory.
constexpr unsigned MaxImageSide = 16384;
constexpr std::uint64_t MaxImagePixels = 8192ull * 8192ull;
constexpr std::uint64_t MaxImageFileBytes = 256ull * 1024 * 1024;
// No memory limit besides the image limits above.
constexpr std::uint64_t AnyImageBytes = ~std::uint64_t(0);

// Decodes the image file at `path` into `image` after checking its stated
// size and its structure (ImageDecoder.h). Returns false (leaving `image`
// unchanged) when the file cannot be read, is too big, states an absurd size
// or one whose pixels (4 bytes each) take more than `maxPixelBytes`, fails a
// structure check or does not decode; `reason` says why.
bool loadImageChecked(const std::string& path, sf::Image& image, std::string* reason = nullptr,
                      std::uint64_t maxPixelBytes = AnyImageBytes);
// loadImageChecked, then the upload into `texture` (sf::Texture::loadFromFile
// with the size check first). On failure `texture` keeps what it held.
bool loadTextureChecked(const std::string& path, sf::Texture& texture, std::string* reason = nullptr,
                        std::uint64_t maxPixelBytes = AnyImageBytes);

} // namespace fileio
