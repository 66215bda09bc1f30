/*
 * Encodes an image in memory in the format its path's extension selects, and can hand the bytes to
 * the safe writer. PNG goes through PngEncoder, the other formats through stb_image_write, whose
 * output a callback collects in a string. Nothing is passed to the writer unless the encoding
 * succeeded.
 */
#include "io/ImageWriter.h"

#include "io/PngEncoder.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cctype>

// The encoder's implementation, private to this file: stb_image_write from the
// system's header, writing only to memory (the safe writer puts the bytes on
// disk).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace fileio {

namespace {

// stb calls this repeatedly with successive pieces of the output; context is the std::string they
// are appended to.
void appendBytes(void* context, void* data, int size) {
    if (size > 0)
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Gives the text after the last dot in lower case, without the dot: "out/Pic.PNG" gives "png". A
// dot before the last slash belongs to a folder, so "v1.2/pic" gives an empty string.
std::string lowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool fail(std::string* reason, const std::string& why) {
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool encodeImage(const sf::Image& image, const std::string& path, std::string& bytes, std::string* reason) {
    const sf::Vector2u size = image.getSize();
    // The width limit keeps the four bytes per pixel of a row within an int: 536870911 * 4 is
    // 2147483644. The height only has to fit an int itself.
    if (size.x == 0 || size.y == 0 || size.x > 0x7fffffffu / 4 || size.y > 0x7fffffffu)
        return fail(reason, "the image is empty");
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    const void* pixels = image.getPixelsPtr();
    const std::string extension = lowerExtension(path);
    std::string encoded;
    int ok = 0;
    if (extension == "png") {
        // libpng at its fastest settings: several times quicker than stb's encoder.
        PngEncoder png(size.x, size.y);
        // All rows go in one call, as SFML keeps the pixels as contiguous RGBA rows. A reason
        // given by finish is kept; the general text is used only when there is none.
        if (!png.addRows(static_cast<const std::uint8_t*>(pixels), size.y) || !png.finish(encoded, reason))
            return reason && !reason->empty() ? false : fail(reason, "the image could not be encoded");
        ok = 1;
    } else if (extension == "bmp")
        ok = stbi_write_bmp_to_func(appendBytes, &encoded, w, h, 4, pixels);
    else if (extension == "tga")
        ok = stbi_write_tga_to_func(appendBytes, &encoded, w, h, 4, pixels);
    else if (extension == "jpg" || extension == "jpeg")
        ok = stbi_write_jpg_to_func(appendBytes, &encoded, w, h, 4, pixels, 90);
    else
        return fail(reason, "the file name ends in no image format (.png, .jpg, .bmp, .tga)");
    if (!ok || encoded.empty())
        return fail(reason, "the image could not be encoded");
    // Replaced only here, so a failed encoding leaves the caller's bytes alone.
    bytes = std::move(encoded);
    return true;
}

WriteResult saveImage(const sf::Image& image, const std::string& path) {
    std::string bytes;
    WriteResult result;
    if (!encodeImage(image, path, bytes, &result.reason))
        return result;
    return writeFileSafely(path, bytes);
}

} // namespace fileio
