#pragma once
// Camera: the Main view's look at the level.
//
// It holds the view (centre and size in world units), the zoom (world units
// per screen pixel), the rectangle of the window where the level's image is
// shown, and the cursor position panning starts from. Everything that turns a
// window pixel into a level point (picking, painting, dropping, the gizmo, the
// status line, the origin picker) goes through mapWindowToWorld, so the
// mapping exists once. The camera reads no input itself: the Main view hands
// it the wheel, the cursor and the keys it saw.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

// The window point `point`, inside the on-screen rectangle `imageRect` that
// shows `view`, as a point of the view's world:
// (point - imageRect.position) / imageRect.size * view.size + (view.centre - view.size / 2).
// A rectangle without area maps every point to the view's centre.
sf::Vector2f mapWindowToWorld(sf::Vector2f point, const sf::FloatRect& imageRect, const sf::View& view);

class Camera {
public:
    // Zooming stops once the zoom is at or beyond these limits (the test
    // comes before the step, so one step may pass a limit).
    static constexpr float MaxZoom = 10.f;
    static constexpr float MinZoom = 0.005f;
    static constexpr float ZoomOutFactor = 1.3f;
    static constexpr float ZoomInFactor = 0.7692307692307692f; // 1 / 1.3
    static constexpr float KeyPanStep = 30.f;                  // screen pixels per key press

    sf::View view;           // centre (0, 0) until moved; size = image size x zoom
    float zoom = 1.f;        // world units per screen pixel
    sf::FloatRect imageRect; // where the level's image is shown, in window pixels
    sf::Vector2f panFrom;    // cursor position panning by drag starts from (window pixels)

    Camera() { view.setCenter(0.f, 0.f); }

    sf::Vector2f center() const { return view.getCenter(); }
    sf::Vector2f size() const { return view.getSize(); }
    void centreOn(sf::Vector2f point) { view.setCenter(point); }

    // Places the image at `rect`. When its size differs from before, the view
    // takes the new size times the zoom and the result is true: the target
    // the level is drawn into must be made again at that size.
    bool placeImage(const sf::FloatRect& rect);
    // Whether a window point lies on the image (left <= x < left + width,
    // likewise for y).
    bool imageContains(sf::Vector2f windowPoint) const { return imageRect.contains(windowPoint); }

    sf::Vector2f windowToWorld(sf::Vector2f windowPoint) const;
    sf::Vector2f worldToWindow(sf::Vector2f worldPoint) const;

    // One wheel event: a negative delta zooms out (below MaxZoom), a positive
    // one zooms in (above MinZoom). The view then takes the image size times
    // the zoom, whether or not the zoom changed.
    void wheelZoom(int delta);
    // Right-button panning: while `held`, the view moves by the cursor's
    // movement since `panFrom` times the zoom, against the cursor (the level
    // follows the cursor). `panFrom` becomes `cursor` either way.
    void dragPan(sf::Vector2f cursor, bool held);
    // One key press of panning in direction (dx, dy) (each -1, 0 or 1):
    // KeyPanStep x zoom world units that way.
    void keyPan(int dx, int dy);
};
