#include "io/ImageDecoder.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Zeroed: a JPEG scan may name a Huffman table no segment defines, and the
// decoder then reads that table as it was allocated. Left over from earlier
// use, it can send the decoder's code search past the end of its arrays; all
// zeros, it decodes every code as the empty one.
void* boundedMalloc(std::size_t size) {
    return size <= imagedecoder::MaxDecoderAllocation ? std::calloc(1, size) : nullptr;
}

void* boundedRealloc(void* block, std::size_t size) {
    return size <= imagedecoder::MaxDecoderAllocation ? std::realloc(block, size) : nullptr;
}

} // namespace

// The decoder's implementation, private to this file (no clash with the
// copy inside SFML); only decoding from memory. The formats are those SFML
// names (BMP, PNG, TGA, JPEG, GIF, PSD, HDR, PIC); not PNM, whose reader
// overflows on long numbers in the header and reads past its buffer for
// 16-bit images cut short.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_PNM
#define STBI_NO_FAILURE_STRINGS
#define STBI_MALLOC(size) boundedMalloc(size)
#define STBI_REALLOC(block, size) boundedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#include <stb_image.h>

namespace imagedecoder {

namespace {

bool fail(std::string* reason, const char* why) {
    if (reason)
        *reason = why;
    return false;
}

// Every Huffman table of a JPEG file (in DHT segments, marker FF C4) must
// hold at most 256 codes: the decoder stores them in 256-entry tables without
// checking. Every FF C4 in the file is taken for a DHT segment (entropy-coded
// data never holds one; other segments seldom do), so no way of walking the
// segments can slip a table past the check. From there the tables are read
// as the decoder reads them: while the segment's length is not used up, a
// class/slot byte, 16 code counts (zero past the end of the file) and the codes.
bool jpegTablesFit(const unsigned char* b, std::size_t size, std::string* reason) {
    auto byteAt = [b, size](std::size_t i) -> std::size_t { return i < size ? b[i] : 0; };
    for (std::size_t at = 0; at + 1 < size; ++at) {
        if (b[at] != 0xFF || b[at + 1] != 0xC4)
            continue;
        long left = static_cast<long>((byteAt(at + 2) << 8) | byteAt(at + 3)) - 2;
        std::size_t table = at + 4;
        while (left > 0 && table < size) {
            std::size_t codes = 0;
            for (std::size_t i = 1; i <= 16; ++i)
                codes += byteAt(table + i);
            if (codes > 256)
                return fail(reason, "JPEG Huffman table with more than 256 codes");
            left -= static_cast<long>(17 + codes);
            table += 17 + codes;
        }
    }
    return true;
}

} // namespace

bool statedSize(const unsigned char* bytes, std::size_t size, int& width, int& height) {
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return false;
    int channels = 0;
    return stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) != 0;
}

namespace {

// Whether the decoder reads the bytes as JPEG: no other format it knows
// starts with 0xFF, and it takes any number of 0xFF fill bytes before the
// start marker (0xD8).
bool decodedAsJpeg(const unsigned char* b, std::size_t size) {
    if (size < 2 || b[0] != 0xFF)
        return false;
    std::size_t at = 1;
    while (at < size && b[at] == 0xFF)
        ++at;
    return at < size && b[at] == 0xD8;
}

} // namespace

bool structureIsSound(const unsigned char* bytes, std::size_t size, std::string* reason) {
    if (decodedAsJpeg(bytes, size))
        return jpegTablesFit(bytes, size, reason);
    return true;
}

namespace {

std::uint32_t bigEndian32(const unsigned char* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// A PNG file's image data chunks (IDAT) of length 0 hold nothing, but the
// decoder copies "nothing" into a data buffer it has not allocated yet when
// such a chunk comes first (a null destination, undefined behaviour). Fills
// `copy` with the file without them and returns true when it has any; the
// decoder checks no chunk checksums, so the copy decodes as the file would.
bool withoutEmptyPngData(const unsigned char* b, std::size_t size, std::vector<unsigned char>& copy) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(b, signature, 8) != 0)
        return false;
    bool dropped = false;
    std::size_t at = 8;
    while (at + 8 <= size) {
        const std::uint32_t length = bigEndian32(b + at);
        if (length == 0 && std::memcmp(b + at + 4, "IDAT", 4) == 0) {
            if (!dropped)
                copy.assign(b, b + at);
            dropped = true;
            at = std::min(size, at + 12); // its checksum may be cut off
            continue;
        }
        if (size - at < 12 || length > size - at - 12)
            break; // a chunk running past the end: the rest is left as it is
        if (dropped)
            copy.insert(copy.end(), b + at, b + at + 12 + length);
        at += 12 + length;
    }
    if (dropped)
        copy.insert(copy.end(), b + at, b + size);
    return dropped;
}

} // namespace

bool decode(const unsigned char* bytes, std::size_t size, sf::Image& image) {
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return false;
    std::vector<unsigned char> copy;
    if (withoutEmptyPngData(bytes, size, copy)) {
        bytes = copy.data();
        size = copy.size();
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, STBI_rgb_alpha);
    if (!pixels)
        return false;
    if (width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        return false;
    }
    image.create(static_cast<unsigned>(width), static_cast<unsigned>(height), pixels);
    stbi_image_free(pixels);
    return true;
}

} // namespace imagedecoder
