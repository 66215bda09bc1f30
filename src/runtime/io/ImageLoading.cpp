/*
 * Loads an image or a texture from a path through a row of checks, the cheap ones before the
 * costly ones. The bytes come from the bounded reader, then the structure, the stated size and the
 * memory budget are checked, and only then are pixels decoded. The texture loader runs the same
 * path into a temporary image and uploads that.
 */
#include "io/ImageLoading.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <climits>
#include <cstdint>

#include "io/BoundedReader.h"
#include "io/ImageDecoder.h"

namespace fileio {

bool loadImageChecked(const std::string& path, sf::Image& image, std::string* reason, std::uint64_t maxPixelBytes) {
    auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    std::string file;
    const ReadResult read = readFileBounded(path, static_cast<std::size_t>(MaxImageFileBytes), file);
    if (read.status == ReadStatus::TooLarge)
        return fail("file too big");
    if (read.status == ReadStatus::NotRegular)
        return fail("not a regular file");
    // Missing and Failed both end here; the reader's own reason text is not passed on.
    if (!read)
        return fail("cannot read the file");
    if (file.empty() || file.size() > static_cast<std::size_t>(INT32_MAX))
        return fail("not an image");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t size = file.size();
    // The structure first: even reading a JPEG header builds its Huffman tables.
    std::string unsound;
    if (!imagedecoder::structureIsSound(bytes, size, &unsound)) {
        if (reason)
            *reason = unsound;
        return false;
    }
    // The header alone tells the size the decoder would allocate for.
    int width = 0, height = 0;
    if (!imagedecoder::statedSize(bytes, size, width, height))
        return fail("not an image");
    // The sign test comes first so that the unsigned casts keep their value. Both limits are
    // needed: 16384 x 4096 is exactly MaxImagePixels and passes, while 16384 x 4097 keeps to the
    // side limit but has too many pixels.
    if (width <= 0 || height <= 0 || static_cast<unsigned>(width) > MaxImageSide ||
        static_cast<unsigned>(height) > MaxImageSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxImagePixels)
        return fail("image dimensions too large");
    // A 1024 x 1024 image needs 4194304 bytes; a budget of exactly that much is enough.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > maxPixelBytes)
        return fail("over the texture memory budget");
    // Decoded into a local image, so the caller's image is replaced only after success.
    sf::Image decoded;
    if (!imagedecoder::decode(bytes, size, decoded))
        return fail("cannot decode the image");
    image = std::move(decoded);
    return true;
}

bool loadTextureChecked(const std::string& path, sf::Texture& texture, std::string* reason,
                        std::uint64_t maxPixelBytes) {
    sf::Image image;
    if (!loadImageChecked(path, image, reason, maxPixelBytes))
        return false;
    // loadFromImage checks the size against the graphics card's limit before
    // it changes anything.
    if (!texture.loadFromImage(image)) {
        if (reason)
            *reason = "cannot make a texture of the image";
        return false;
    }
    return true;
}

} // namespace fileio
