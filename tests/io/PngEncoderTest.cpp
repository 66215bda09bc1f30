// The row-by-row PNG encoder: what goes in comes out, however the rows are
// handed over, and an incomplete or overfull image is refused.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <vector>

#include "io/PngEncoder.h"

namespace {

// Feeds a generated RGBA pattern to fileio::PngEncoder in batches of rows, finishes it and
// compares SFML's decoding with the input byte for byte. An encoder gets its size when
// constructed, then addRows calls up to that height, then finish. Too few rows, a row too many or
// a width of zero must fail.
std::vector<std::uint8_t> pattern(unsigned w, unsigned h) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    // Bytes change along a row and from row to row, so misplaced rows show. At width 37 the second
    // row starts at i = 148: 148 * 7 + 11 = 1047, which is 23 modulo 256.
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 0xff);
    return rgba;
}

} // namespace

TEST(PngEncoder, RowsHandedOverInAnyPiecesDecodeToThePixels) {
    struct Case {
        unsigned width, height;
        std::vector<unsigned> pieces; // rows per call
    } cases[] = {{1, 1, {1}}, {37, 20, {20}}, {37, 20, {1, 5, 14}}, {300, 7, {3, 0, 4}}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> rgba = pattern(c.width, c.height);
        fileio::PngEncoder png(c.width, c.height);
        unsigned row = 0;
        // The piece of 0 rows in the 300 by 7 case must succeed and add nothing.
        for (unsigned rows : c.pieces) {
            ASSERT_TRUE(png.addRows(rgba.data() + std::size_t(row) * c.width * 4, rows));
            row += rows;
        }
        std::string bytes, why;
        ASSERT_TRUE(png.finish(bytes, &why)) << why;
        sf::Image image;
        ASSERT_TRUE(image.loadFromMemory(bytes.data(), bytes.size()));
        ASSERT_EQ(image.getSize(), sf::Vector2u(c.width, c.height));
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), image.getPixelsPtr())) << c.width << "x" << c.height;
    }
}

TEST(PngEncoder, IncompleteOverfullAndEmptyImagesAreRefused) {
    const std::vector<std::uint8_t> rgba = pattern(8, 4);
    std::string bytes = "kept", why;
    fileio::PngEncoder short_(8, 4);
    ASSERT_TRUE(short_.addRows(rgba.data(), 3));
    EXPECT_FALSE(short_.finish(bytes, &why));
    EXPECT_NE(why.find("rows"), std::string::npos) << why;
    EXPECT_EQ(bytes, "kept");

    fileio::PngEncoder full(8, 4);
    ASSERT_TRUE(full.addRows(rgba.data(), 4));
    EXPECT_FALSE(full.addRows(rgba.data(), 1)) << "a fifth row of four";
    // The refused fifth row must not spoil the four already taken.
    EXPECT_TRUE(full.finish(bytes, &why)) << why;

    fileio::PngEncoder empty(0, 4);
    EXPECT_FALSE(empty.addRows(rgba.data(), 1));
    EXPECT_FALSE(empty.finish(bytes, &why));
}
