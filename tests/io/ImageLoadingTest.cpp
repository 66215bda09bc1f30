// Checked image loading: broken, absurd and hostile image files are refused
// with a reason before the decoder is asked for anything.
#include "io/ImageLoading.h"
#include "support/TempDir.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using orntest::TempDir;

namespace {

// A PNG signature and header chunk stating the given size, with no pixel data.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) // depth, RGBA, compression, filter, interlace, CRC
        bytes.push_back(b);
    return bytes;
}

} // namespace

TEST(ImageLoading, CheckedDecoderRefusesBrokenAndAbsurdImages) {
    TempDir dir;
    sf::Image good;
    good.create(8, 4, sf::Color(10, 200, 30));
    ASSERT_TRUE(good.saveToFile(dir.file("good.png")));
    orntest::writeFile(dir.file("corrupt.png"), std::string("\x89PNG\r\n\x1a\n garbage that is no image", 34));
    orntest::writeBytes(dir.file("huge.png"), pngHeader(16000, 16000));
    orntest::writeBytes(dir.file("wide.png"), pngHeader(fileio::MaxImageSide + 1, 1));
    orntest::writeFile(dir.file("empty.png"), "");
    // A JPEG Huffman table of 257 codes (255 + 2): the decoder would write
    // past its 256-entry tables, already while reading the header.
    orntest::writeBytes(dir.file("huffman.jpg"), {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0xFF, 0x02, 0, 0,    0,   0,
                                                  0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0xFF, 0xD9});
    orntest::writeBytes(dir.file("filled.jpg"), {0xFF, 0xFF, 0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0xFF,
                                                 0x02, 0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                 0,    0,    0,    0,    0,    0xFF, 0xD9}); // fill bytes first
    // PNM is not read (its reader overflowed on long header numbers and read
    // past its buffer for 16-bit images cut short).
    orntest::writeFile(dir.file("deep.ppm"), std::string("P6 4 2 299\n\xff\0\0\0\xff\xff\xff", 18));
    orntest::writeFile(dir.file("long.ppm"), "P6 2222222222222222 1 255\n");
    // Empty image data chunks (legal, they hold nothing) before the real one:
    // the decoder copied zero bytes to a buffer it had not allocated yet.
    std::vector<std::uint8_t> bytes = orntest::readBytes(dir.file("good.png"));
    const std::uint8_t emptyData[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    const auto data = std::search(bytes.begin(), bytes.end(), emptyData + 4, emptyData + 8);
    ASSERT_NE(data, bytes.end());
    const auto chunk = bytes.insert(data - 4, emptyData, emptyData + 12);
    bytes.insert(chunk, emptyData, emptyData + 12);
    orntest::writeBytes(dir.file("emptydata.png"), bytes);
    // Cut down from the fuzzer's input: the header, an empty data chunk, then
    // a chunk running past the end of the file.
    const std::string cut("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x04\x08\x06\0\0\0\x09"
                          "\0\0\0\0\0\0\0IDATx^c\x0b\x0b\0\0\0\0IDAT",
                          54);
    orntest::writeFile(dir.file("cut.png"), cut);
    // ...and with the file ending inside the empty chunk's checksum.
    orntest::writeFile(dir.file("cutshort.png"), cut.substr(0, 42));

    struct Case {
        const char* file;
        bool loads;
        const char* reason;
    };
    const Case cases[] = {
        {"good.png", true, ""},
        {"emptydata.png", true, ""},
        {"cut.png", false, "cannot decode the image"},
        {"cutshort.png", false, "cannot decode the image"},
        {"corrupt.png", false, "not an image"},
        {"huge.png", false, "image dimensions too large"},
        {"wide.png", false, "image dimensions too large"},
        {"empty.png", false, "not an image"},
        {"huffman.jpg", false, "JPEG Huffman table with more than 256 codes"},
        {"filled.jpg", false, "JPEG Huffman table with more than 256 codes"},
        {"deep.ppm", false, "not an image"},
        {"long.ppm", false, "not an image"},
        {"missing.png", false, "cannot read the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sf::Image image;
        image.create(2, 2, sf::Color::Blue);
        std::string reason;
        EXPECT_EQ(fileio::loadImageChecked(dir.file(c.file), image, &reason), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.getSize(), sf::Vector2u(8, 4));
            EXPECT_EQ(image.getPixel(7, 3), sf::Color(10, 200, 30));
        } else {
            EXPECT_EQ(reason, c.reason);
            EXPECT_EQ(image.getSize(), sf::Vector2u(2, 2)); // left unchanged
            EXPECT_EQ(image.getPixel(0, 0), sf::Color::Blue);
        }
    }
}

// A JPEG whose scan names Huffman tables no segment defines: the decoder
// reads such a table as its memory was allocated. Whatever the heap held
// before (here all ones, then all zeros), the file loads the same way.
TEST(ImageLoading, UndefinedJpegTablesDecodeTheSameWhateverTheHeapHeld) {
    TempDir dir;
    sf::Image source;
    source.create(16, 16, sf::Color(200, 40, 90));
    ASSERT_TRUE(source.saveToFile(dir.file("source.jpg")));
    std::vector<std::uint8_t> bytes = orntest::readBytes(dir.file("source.jpg"));
    const std::uint8_t scanMarker[2] = {0xFF, 0xDA};
    const auto scan = std::search(bytes.begin(), bytes.end(), scanMarker, scanMarker + 2);
    ASSERT_NE(scan, bytes.end());
    const std::size_t at = static_cast<std::size_t>(scan - bytes.begin());
    const std::size_t components = bytes.at(at + 4);
    for (std::size_t i = 0; i < components; ++i)
        bytes.at(at + 6 + 2 * i) = 0x33; // DC and AC table 3, never defined
    orntest::writeBytes(dir.file("undefined.jpg"), bytes);

    auto loadAfter = [&](int filler, sf::Image& image) {
        // Blocks about the size of the decoder's state, filled and freed so
        // its next allocations are likely to reuse them.
        std::vector<void*> blocks;
        for (std::size_t size = 8 << 10; size <= 64 << 10; size += 2 << 10) {
            blocks.push_back(std::malloc(size));
            std::memset(blocks.back(), filler, size);
        }
        for (void* block : blocks)
            std::free(block);
        return fileio::loadImageChecked(dir.file("undefined.jpg"), image);
    };
    sf::Image afterOnes, afterZeros;
    const bool loadedAfterOnes = loadAfter(0xFF, afterOnes);
    const bool loadedAfterZeros = loadAfter(0x00, afterZeros);
    ASSERT_EQ(loadedAfterOnes, loadedAfterZeros);
    if (loadedAfterOnes) {
        ASSERT_EQ(afterOnes.getSize(), afterZeros.getSize());
        const std::size_t count = std::size_t(afterOnes.getSize().x) * afterOnes.getSize().y * 4;
        EXPECT_TRUE(std::equal(afterOnes.getPixelsPtr(), afterOnes.getPixelsPtr() + count, afterZeros.getPixelsPtr()));
    }
}
