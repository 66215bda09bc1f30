#pragma once
// The decoder behind every image the editor reads from a level folder
// (textures and thumbnails): stb_image, built into the editor from the
// system's header (a newer release than the copy inside SFML), with
// - every allocation of the decoder bounded (MaxDecoderAllocation), so no
//   file, however it is compressed, can make it ask for more, and zeroed, so
//   tables a file uses without defining them hold nothing left over;
// - structure checks for what the decoder itself does not check: a JPEG
//   Huffman table with more than 256 codes (the decoder writes past its
//   tables for those);
// - the formats SFML names (BMP, PNG, TGA, JPEG, GIF, PSD, HDR, PIC), without
//   the PNM reader, which overflows on its own header.
// fileio::loadImageChecked (ImageLoading.h) adds the size checks and file limits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sf {
class Image;
}

namespace imagedecoder {

// The largest single block the decoder may allocate: the 16-bit RGBA pixels
// of the largest image the editor decodes (8192 x 8192), plus a margin for
// the rows' filter bytes.
constexpr std::size_t MaxDecoderAllocation = std::size_t(8192) * 8192 * 8 + (std::size_t(64) << 20);

// The size an image file states in its header, without decoding it. False
// when the bytes are no image of a known format.
bool statedSize(const unsigned char* bytes, std::size_t size, int& width, int& height);

// Whether the file's structure passes the checks the decoder lacks; `reason`
// says what failed. Call it before anything else of the decoder: reading the
// header of a JPEG file already builds its Huffman tables.
bool structureIsSound(const unsigned char* bytes, std::size_t size, std::string* reason = nullptr);

// Decodes the bytes to RGBA pixels in `image`. False (and `image` unchanged)
// when the decoder fails; call structureIsSound first.
bool decode(const unsigned char* bytes, std::size_t size, sf::Image& image);

} // namespace imagedecoder
