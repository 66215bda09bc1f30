/*
 * Converts points between window pixels and level units, and pans and scales the view. Both
 * directions use the same stored rectangle and view, so worldToWindow reverses windowToWorld while
 * both have an area. wheelZoom sizes the view from the rectangle that placeImage stored.
 */
#include "scene/Camera.h"

sf::Vector2f mapWindowToWorld(sf::Vector2f point, const sf::FloatRect& imageRect, const sf::View& view) {
    const sf::Vector2f size = view.getSize();
    const sf::Vector2f centre = view.getCenter();
    if (imageRect.width <= 0.f || imageRect.height <= 0.f)
        return centre;
    // With an image at left 100, 800 wide, and a view 400 wide centred on 0, pixel 300 gives 200 /
    // 800 * 400 - 200 = -100.
    return sf::Vector2f((point.x - imageRect.left) / imageRect.width * size.x + (centre.x - size.x * 0.5f),
                        (point.y - imageRect.top) / imageRect.height * size.y + (centre.y - size.y * 0.5f));
}

bool Camera::placeImage(const sf::FloatRect& rect) {
    const bool resized = rect.width != imageRect.width || rect.height != imageRect.height;
    if (resized)
        view.setSize(rect.width * zoom, rect.height * zoom);
    imageRect = rect;
    return resized;
}

sf::Vector2f Camera::windowToWorld(sf::Vector2f windowPoint) const {
    return mapWindowToWorld(windowPoint, imageRect, view);
}

sf::Vector2f Camera::worldToWindow(sf::Vector2f worldPoint) const {
    const sf::Vector2f size = view.getSize();
    const sf::Vector2f centre = view.getCenter();
    if (size.x == 0.f || size.y == 0.f)
        return sf::Vector2f(imageRect.left, imageRect.top);
    return sf::Vector2f((worldPoint.x - (centre.x - size.x * 0.5f)) / size.x * imageRect.width + imageRect.left,
                        (worldPoint.y - (centre.y - size.y * 0.5f)) / size.y * imageRect.height + imageRect.top);
}

void Camera::wheelZoom(int delta) {
    if (delta < 0 && zoom < MaxZoom)
        zoom *= ZoomOutFactor;
    else if (delta > 0 && zoom > MinZoom)
        zoom *= ZoomInFactor;
    view.setSize(imageRect.width * zoom, imageRect.height * zoom);
}

void Camera::dragPan(sf::Vector2f cursor, bool held) {
    if (held)
        view.move((panFrom.x - cursor.x) * zoom, (panFrom.y - cursor.y) * zoom);
    // Kept up to date while the button is up too, so the first held call measures from the latest
    // cursor and the view does not jump.
    panFrom = cursor;
}

void Camera::keyPan(int dx, int dy) {
    const float step = KeyPanStep * zoom;
    view.move(static_cast<float>(dx) * step, static_cast<float>(dy) * step);
}
