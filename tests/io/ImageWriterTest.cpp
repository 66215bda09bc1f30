// Images written by the editor: encoded by the file name's extension and
// read back pixel for pixel (JPEG within its loss); names of no format refused.
#include "io/ImageWriter.h"
#include "support/TempDir.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

using orntest::TempDir;

// Builds a 256 by 256 ramp whose red is the column and whose green is the row, so a pixel's
// expected colour follows from its coordinates. Each name in the table goes through
// fileio::saveImage; accepted files are decoded by SFML and sampled, refused ones must carry the
// reason. An empty image is then handed straight to encodeImage.
TEST(ImageWriter, EncodesByExtensionAndRefusesOtherNames) {
    TempDir dir;
    sf::Image image;
    image.create(256, 256, sf::Color(0, 0, 0, 255));
    for (unsigned x = 0; x < 256; ++x)
        for (unsigned y = 0; y < 256; ++y)
            image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 0, 255));

    struct Case {
        const char* name;
        bool written;
        int tolerance; // per channel, for lossy formats
    };
    // "dir.png/ramp" has its dot in the folder part, which must not count as an extension. That
    // folder is never made, yet the reason expected is the one about the name.
    const Case cases[] = {
        {"ramp.png", true, 0},  {"RAMP.PNG", true, 0}, {"ramp.bmp", true, 0},
        {"ramp.tga", true, 0},  {"ramp.jpg", true, 8}, {"ramp.jpeg", true, 8},
        {"ramp.gif", false, 0}, {"ramp", false, 0},    {"dir.png/ramp", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fileio::WriteResult result = fileio::saveImage(image, dir.file(c.name));
        ASSERT_EQ(result.written, c.written) << result.reason;
        if (!c.written) {
            EXPECT_EQ(result.reason, "the file name ends in no image format (.png, .jpg, .bmp, .tga)");
            continue;
        }
        sf::Image back;
        ASSERT_TRUE(back.loadFromFile(dir.file(c.name)));
        ASSERT_EQ(back.getSize(), sf::Vector2u(256, 256));
        // At (10, 200) the ramp holds red 10 and green 200, so a JPEG may give red 2 to 18.
        for (const sf::Vector2u at : {sf::Vector2u(10, 200), sf::Vector2u(0, 0), sf::Vector2u(255, 128)}) {
            const sf::Color pixel = back.getPixel(at.x, at.y);
            EXPECT_LE(std::abs(int(pixel.r) - int(at.x)), c.tolerance);
            EXPECT_LE(std::abs(int(pixel.g) - int(at.y)), c.tolerance);
            EXPECT_LE(int(pixel.b), c.tolerance);
            EXPECT_EQ(pixel.a, 255);
        }
    }
    sf::Image empty;
    std::string bytes, reason;
    EXPECT_FALSE(fileio::encodeImage(empty, "empty.png", bytes, &reason));
    EXPECT_EQ(reason, "the image is empty");
}
