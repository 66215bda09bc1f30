#include "app/StatusText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "scene/Camera.h"

namespace orn {

std::string formatTruncated(float value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 9)
        decimals = 9;
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;

    // Scale in single precision: the float nearest a short decimal like 2.3 or
    // 1.3 then lands on the whole number, so the cut does not eat a digit the
    // user sees in the value.
    const float scaled = std::trunc(value * static_cast<float>(unit));
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18f) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
        return buffer;
    }
    const long long magnitude = std::llabs(static_cast<long long>(scaled));
    std::string text = value < 0.f ? "-" : "";
    text += std::to_string(magnitude / unit);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % unit);
        text += '.';
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

sf::Vector2f worldUnderMouse(sf::Vector2f mouse, const sf::FloatRect& imageRect, sf::Vector2f centre,
                             sf::Vector2f size) {
    sf::View view;
    view.setCenter(centre);
    view.setSize(size);
    return mapWindowToWorld(mouse, imageRect, view);
}

float gridPosition(float world, int gridStep) { return std::floor(world) / static_cast<float>(gridStep); }

std::string zoomText(float zoom) {
    // Two decimals as always; a zoom far in gets more, so that it never reads 0.00.
    int decimals = 2;
    float shown = 0.1f;
    while (decimals < 6 && zoom > 0.f && zoom < shown) {
        ++decimals;
        shown /= 10.f;
    }
    return formatTruncated(zoom, decimals);
}

std::string positionText(bool viewHovered, sf::Vector2f mouse, const sf::FloatRect& imageRect, const sf::View& view,
                         sf::Vector2i gridSize, float zoom) {
    if (!viewHovered || !(imageRect.width > 0.f) || !(imageRect.height > 0.f))
        return {};
    const sf::Vector2f world = worldUnderMouse(mouse, imageRect, view.getCenter(), view.getSize());
    // The Main view keeps the grid step at 1 or more; a smaller one would
    // only divide by zero here.
    const int stepX = gridSize.x < 1 ? 1 : gridSize.x;
    const int stepY = gridSize.y < 1 ? 1 : gridSize.y;
    return "Tile X: " + formatTruncated(gridPosition(world.x, stepX), 1) +
           " Tile Y: " + formatTruncated(gridPosition(world.y, stepY), 1) + " Scale: " + zoomText(zoom);
}

int framesPerSecond(float seconds) {
    if (!(seconds > 0.f))
        return 0;
    const float rate = 1.f / seconds;
    if (rate >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rate);
}

std::string fpsText(float seconds) { return " FPS: " + std::to_string(framesPerSecond(seconds)); }

std::string protectionWarning(const std::string& saveFailure, const std::string& autosaveFailure, bool readOnly) {
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty())
            text += "  ";
        text += part;
    };
    if (!saveFailure.empty())
        add("Save failed: " + saveFailure);
    if (!autosaveFailure.empty())
        add("Autosave failed: " + autosaveFailure);
    if (readOnly)
        add("Read-only");
    return text;
}

} // namespace orn
