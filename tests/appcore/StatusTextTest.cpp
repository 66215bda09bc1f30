// The menu bar's status texts: truncated number formatting, the world and grid
// position under the mouse, and the frame rate.
#include "app/StatusText.h"
#include "scene/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace orn;

TEST(StatusText, NumbersAreCutNotRounded) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {2.5f, 1, "2.5"},
        {-0.4f, 1, "-0.4"}, // integer part 0 must not lose the sign
        {-2.3f, 1, "-2.3"},
        {2.f, 2, "2.00"},
        {1.05f, 2, "1.04"}, // the float for 1.05 lies just below it
        {std::nextafter(1.05f, 0.f), 2, "1.04"},
        {1.049f, 2, "1.04"},
        {2.3f, 1, "2.3"}, // binary 2.2999999 still shows as 2.3
        {1.3f, 2, "1.30"},
        {0.7692308f, 2, "0.76"},
        {0.f, 1, "0.0"},
        {-0.f, 1, "0.0"},
        {-0.05f, 1, "-0.0"}, // negative, but less than one digit
        {0.05f, 2, "0.05"},  // fraction zero-padded
        {-12.07f, 2, "-12.07"},
        {123456.7f, 1, "123456.7"},
        {-2147483648.f, 1, "-2147483648.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTruncated(c.value, c.decimals), c.text) << "value " << c.value << ", " << c.decimals;
}

TEST(StatusText, GridPositionFloorsTheWorldCoordinateFirst) {
    struct Case {
        float world;
        int step;
        float expected;
    };
    const Case cases[] = {
        {25.7f, 10, 2.5f}, {-3.2f, 10, -0.4f}, {-0.5f, 10, -0.1f},
        {0.f, 10, 0.f},    {25.7f, 1, 25.f},   {99.9f, 32, 99.f / 32.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(gridPosition(c.world, c.step), c.expected) << c.world << " / " << c.step;
}

TEST(StatusText, WorldUnderMouseMapsTheImageOntoTheView) {
    // Image of 800 x 600 at (100, 50) showing a view of twice that size (zoom 2)
    // centred on (1000, -500).
    const sf::FloatRect image(100.f, 50.f, 800.f, 600.f);
    const sf::Vector2f centre(1000.f, -500.f);
    const sf::Vector2f size(1600.f, 1200.f);
    struct Case {
        sf::Vector2f mouse;
        sf::Vector2f world;
    };
    const Case cases[] = {
        {{100.f, 50.f}, {200.f, -1100.f}},  // top-left corner
        {{500.f, 350.f}, {1000.f, -500.f}}, // image centre = view centre
        {{900.f, 650.f}, {1800.f, 100.f}},  // bottom-right corner
        {{510.f, 345.f}, {1020.f, -510.f}}, // one pixel is two world units
    };
    for (const Case& c : cases) {
        const sf::Vector2f w = worldUnderMouse(c.mouse, image, centre, size);
        EXPECT_FLOAT_EQ(w.x, c.world.x) << c.mouse.x;
        EXPECT_FLOAT_EQ(w.y, c.world.y) << c.mouse.y;
    }
}

TEST(StatusText, PositionTextShowsGridPositionAndZoom) {
    const sf::FloatRect image(100.f, 50.f, 800.f, 600.f);
    sf::View view(sf::Vector2f(0.f, 0.f), sf::Vector2f(1600.f, 1200.f));
    // 12.85 pixels right of the centre at two world units per pixel: x = 25.7;
    // 1.6 pixels above it: y = -3.2.
    const sf::Vector2f mouse(500.f + 12.85f, 350.f - 1.6f);
    EXPECT_EQ(positionText(true, mouse, image, view, {10, 10}, 2.f), "Tile X: 2.5 Tile Y: -0.4 Scale: 2.00");
    EXPECT_EQ(positionText(true, mouse, image, view, {1, 4}, 1.05f), "Tile X: 25.0 Tile Y: -1.0 Scale: 1.04");

    EXPECT_EQ(positionText(false, mouse, image, view, {10, 10}, 2.f), "") << "mouse outside the Main view";
    EXPECT_EQ(positionText(true, mouse, sf::FloatRect(100.f, 50.f, 0.f, 0.f), view, {10, 10}, 2.f), "")
        << "an image without area has no point under the mouse";
}

TEST(StatusText, ZoomFarInKeepsItsDigits) {
    struct Case {
        float zoom;
        const char* text;
    } cases[] = {{2.f, "2.00"},      {1.05f, "1.04"},    {0.1f, "0.10"},     {0.05f, "0.050"},
                 {0.0123f, "0.012"}, {0.005f, "0.0050"}, {1e-9f, "0.000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(zoomText(c.zoom), c.text) << c.zoom;
    EXPECT_NE(zoomText(Camera::MinZoom), "0.00") << "the largest zoom reads as a number";
}

TEST(StatusText, FramesPerSecondIsTheTruncatedInverse) {
    struct Case {
        float seconds;
        int fps;
    };
    for (const Case& c : {Case{0.5f, 2}, Case{0.3f, 3}, Case{0.02f, 50}, Case{2.f, 0}, Case{0.f, 0}, Case{-1.f, 0}})
        EXPECT_EQ(framesPerSecond(c.seconds), c.fps) << c.seconds;
    EXPECT_EQ(fpsText(0.25f), " FPS: 4");
}
