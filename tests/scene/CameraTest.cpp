// The Main view's camera without a window: the window-to-world mapping at
// several zooms and centres, the image placement, wheel zoom and both kinds
// of panning.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Camera.h"

namespace {

// A camera showing an 800 x 600 image at window point (100, 50).
Camera placedCamera(sf::Vector2f centre, float zoom) {
    Camera camera;
    camera.zoom = zoom;
    camera.placeImage(sf::FloatRect(100.f, 50.f, 800.f, 600.f));
    camera.centreOn(centre);
    return camera;
}

TEST(CameraMapping, WindowPointsAtSeveralZoomsAndCentres) {
    const struct {
        sf::Vector2f centre;
        float zoom;
        sf::Vector2f window;
        sf::Vector2f world;
    } cases[] = {
        {{0.f, 0.f}, 1.f, {500.f, 350.f}, {0.f, 0.f}},         // the image's centre is the view's centre
        {{0.f, 0.f}, 1.f, {100.f, 50.f}, {-400.f, -300.f}},    // its top-left corner
        {{0.f, 0.f}, 2.f, {100.f, 50.f}, {-800.f, -600.f}},    // two world units per pixel
        {{0.f, 0.f}, 0.5f, {900.f, 650.f}, {200.f, 150.f}},    // the far corner, zoomed in
        {{250.f, -40.f}, 1.f, {500.f, 350.f}, {250.f, -40.f}}, // a moved centre
        {{250.f, -40.f}, 2.f, {600.f, 350.f}, {450.f, -40.f}}, // 100 pixels right at zoom 2
        {{-35.5f, 120.f}, 0.25f, {140.f, 90.f}, {-125.5f, 55.f}},
        {{10.f, 10.f}, 1.f, {0.f, 0.f}, {-490.f, -340.f}}, // outside the image: mapped all the same
    };
    for (const auto& c : cases) {
        const Camera camera = placedCamera(c.centre, c.zoom);
        const sf::Vector2f world = camera.windowToWorld(c.window);
        EXPECT_NEAR(world.x, c.world.x, 1e-3) << c.zoom << " " << c.window.x;
        EXPECT_NEAR(world.y, c.world.y, 1e-3) << c.zoom << " " << c.window.y;
        // And back again to the same pixel.
        const sf::Vector2f window = camera.worldToWindow(world);
        EXPECT_NEAR(window.x, c.window.x, 1e-3);
        EXPECT_NEAR(window.y, c.window.y, 1e-3);
    }
}

TEST(CameraMapping, ImageWithoutAreaMapsToTheCentre) {
    Camera camera;
    camera.centreOn({7.f, -3.f});
    EXPECT_EQ(camera.windowToWorld({123.f, 456.f}), sf::Vector2f(7.f, -3.f));
    camera.placeImage(sf::FloatRect(10.f, 10.f, 0.f, 300.f));
    EXPECT_EQ(camera.windowToWorld({123.f, 456.f}), sf::Vector2f(7.f, -3.f));
}

TEST(CameraMapping, OtherViewsMapTheSameWay) {
    // The origin picker shows a 64 x 32 texture in a 256 x 128 region at (20, 40).
    sf::View picture;
    picture.setSize(64.f, 32.f);
    picture.setCenter(32.f, 16.f);
    const sf::Vector2f texel =
        mapWindowToWorld({20.f + 64.f, 40.f + 32.f}, sf::FloatRect(20.f, 40.f, 256.f, 128.f), picture);
    EXPECT_FLOAT_EQ(texel.x, 16.f);
    EXPECT_FLOAT_EQ(texel.y, 8.f);
}

TEST(CameraImage, ContainsIsHalfOpenAndANewSizeResizesTheView) {
    Camera camera;
    camera.zoom = 2.f;
    EXPECT_TRUE(camera.placeImage(sf::FloatRect(100.f, 50.f, 800.f, 600.f)));
    EXPECT_EQ(camera.size(), sf::Vector2f(1600.f, 1200.f));
    // Moving the image without resizing it keeps the view and needs no new target.
    EXPECT_FALSE(camera.placeImage(sf::FloatRect(120.f, 60.f, 800.f, 600.f)));
    EXPECT_EQ(camera.imageRect.left, 120.f);
    const struct {
        sf::Vector2f point;
        bool inside;
    } points[] = {{{120.f, 60.f}, true},   {{919.f, 659.f}, true},   {{920.f, 300.f}, false},
                  {{500.f, 660.f}, false}, {{119.9f, 300.f}, false}, {{500.f, 59.9f}, false}};
    for (const auto& p : points)
        EXPECT_EQ(camera.imageContains(p.point), p.inside) << p.point.x << ", " << p.point.y;
}

TEST(CameraZoom, WheelStepsAndLimits) {
    const struct {
        float start;
        int delta;
        float expected;
    } cases[] = {
        {1.f, 1, 0.7692307692307692f}, // wheel forward zooms in
        {1.f, -1, 1.3f},               // backward zooms out
        {1.f, 0, 1.f},                 // no wheel, no change
        {0.004f, 1, 0.004f},           // at or below 0.005 no further in
        {10.f, -1, 10.f},              // at 10 no further out
        {9.f, -1, 11.7f},              // the test comes before the step
        {0.006f, 1, 0.006f * 0.7692307692307692f},
    };
    for (const auto& c : cases) {
        Camera camera = placedCamera({0.f, 0.f}, c.start);
        camera.wheelZoom(c.delta);
        EXPECT_NEAR(camera.zoom, c.expected, 1e-5) << c.start << " " << c.delta;
        // The view always matches the image at the new zoom.
        EXPECT_NEAR(camera.size().x, 800.f * camera.zoom, 1e-3);
        EXPECT_NEAR(camera.size().y, 600.f * camera.zoom, 1e-3);
    }
    Camera camera = placedCamera({0.f, 0.f}, 1.f);
    for (int i = 0; i < 5; ++i)
        camera.wheelZoom(1);
    EXPECT_NEAR(camera.zoom, std::pow(0.7692307692307692, 5), 1e-6);
}

TEST(CameraPan, DragMovesAgainstTheCursorAndKeysStepByTheZoom) {
    Camera camera = placedCamera({0.f, 0.f}, 2.f);
    camera.dragPan({300.f, 300.f}, false); // button up: only remembers where the cursor is
    EXPECT_EQ(camera.center(), sf::Vector2f(0.f, 0.f));
    camera.dragPan({330.f, 290.f}, true); // 30 right, 10 up: the level follows the cursor
    EXPECT_EQ(camera.center(), sf::Vector2f(-60.f, 20.f));
    camera.dragPan({330.f, 290.f}, true); // no movement, no pan
    EXPECT_EQ(camera.center(), sf::Vector2f(-60.f, 20.f));

    const struct {
        int dx, dy;
        sf::Vector2f move;
    } keys[] = {{-1, 0, {-60.f, 0.f}}, {0, -1, {0.f, -60.f}}, {1, 0, {60.f, 0.f}}, {0, 1, {0.f, 60.f}}};
    for (const auto& k : keys) {
        const sf::Vector2f before = camera.center();
        camera.keyPan(k.dx, k.dy);
        EXPECT_EQ(camera.center() - before, k.move) << k.dx << ", " << k.dy;
    }
}

} // namespace
