/*
 * Reads an image file into memory and decodes it only after a chain of checks that runs from cheap
 * to costly: file size, byte structure, stated dimensions, then the pixels. The texture loader
 * runs the same chain first and uploads the result. Both report failure by returning false, with
 * the cause in an optional string.
 */
#include "io/ImageLoading.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "io/ImageDecoder.h"

namespace fs = std::filesystem;

namespace fileio {

// `image` is assigned only after decoding succeeds, so a failed load leaves the caller's picture
// as it was. `reason` may be null and is written only on failure.
bool loadImageChecked(const std::string& path, sf::Image& image, std::string* reason) {
    auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return fail("cannot read the file");
    // Must come before the buffer below, which is allocated at the full file size.
    if (size > MaxImageFileBytes)
        return fail("file too big");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read the file");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is turned down as "not an image" below.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return fail("cannot read the file");
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return fail("not an image");
    // The structure first: even reading a JPEG header builds its Huffman tables.
    std::string unsound;
    if (!imagedecoder::structureIsSound(bytes.data(), bytes.size(), &unsound)) {
        if (reason)
            *reason = unsound;
        return false;
    }
    // The header alone tells the size the decoder would allocate for.
    int width = 0, height = 0;
    if (!imagedecoder::statedSize(bytes.data(), bytes.size(), width, height))
        return fail("not an image");
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32.
    if (width <= 0 || height <= 0 || static_cast<unsigned>(width) > MaxImageSide ||
        static_cast<unsigned>(height) > MaxImageSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxImagePixels)
        return fail("image dimensions too large");
    sf::Image decoded;
    if (!imagedecoder::decode(bytes.data(), bytes.size(), decoded))
        return fail("cannot decode the image");
    image = std::move(decoded);
    return true;
}

bool loadTextureChecked(const std::string& path, sf::Texture& texture, std::string* reason) {
    sf::Image image;
    // `reason` has already been filled in by the failed call.
    if (!loadImageChecked(path, image, reason))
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
