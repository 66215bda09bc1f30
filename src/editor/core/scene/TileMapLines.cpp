#include "scene/TileMapLines.h"

#include <limits>

#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>

const sf::Color TileMapLines::MinorColor(96, 96, 96, 255);
const sf::Color TileMapLines::MajorColor(192, 160, 160, 255);
const sf::Color TileMapLines::VerticalAxisColor(0, 255, 0, 255);
const sf::Color TileMapLines::HorizontalAxisColor(255, 0, 0, 255);

namespace {

// Whether line coordinate c is a major line: c / (step * step) is whole.
bool isMajor(int c, int step) {
    const double ratio = static_cast<double>(c) / (static_cast<double>(step) * static_cast<double>(step));
    return ratio == std::floor(ratio);
}

void upload(const sf::VertexArray& lines, sf::VertexBuffer& buffer) {
    if (lines.getVertexCount() == 0)
        return;
    if (buffer.getVertexCount() != lines.getVertexCount())
        buffer.create(lines.getVertexCount());
    buffer.update(&lines[0]);
}

} // namespace

void TileMapLines::prepare(const float* zoom) {
    minorLines.setPrimitiveType(sf::Lines);
    majorLines.setPrimitiveType(sf::Lines);
    minorBuffer.setPrimitiveType(sf::Lines);
    majorBuffer.setPrimitiveType(sf::Lines);
    minorBuffer.setUsage(sf::VertexBuffer::Dynamic);
    majorBuffer.setUsage(sf::VertexBuffer::Dynamic);
    zoomSource = zoom;
}

bool TileMapLines::update(const sf::View& view, int stepX, int stepY) {
    const sf::Vector2f c = view.getCenter();
    const sf::Vector2f s = view.getSize();
    if (built && !forceRebuild && c == lastView.getCenter() && s == lastView.getSize())
        return false;

    // A view edge beyond the int range (or not a number, from a damaged
    // settings file) gives INT_MIN, as the hardware conversion does, but
    // without the undefined conversion; the grid then has no lines there.
    auto edge = [](float v) {
        return v >= -2147483648.f && v < 2147483648.f ? static_cast<int>(v) : std::numeric_limits<int>::min();
    };
    const int left = edge(c.x - s.x * 0.5f);
    const int right = edge(c.x + s.x * 0.5f);
    const int top = edge(c.y - s.y * 0.5f);
    const int bottom = edge(c.y + s.y * 0.5f);

    minorLines.clear();
    majorLines.clear();
    // Each line spans the view plus half of it on either side. Lines that ran
    // far beyond the view (to +-2^31) lost so much precision on their way
    // through the OpenGL pipeline that some drivers dropped them when zoomed
    // in; the lines are rebuilt whenever the view changes, so they always
    // cover it.
    const float halfWidth = std::abs(s.x) * 0.5f;
    const float halfHeight = std::abs(s.y) * 0.5f;
    const float spanLeft = c.x - 2.f * halfWidth, spanRight = c.x + 2.f * halfWidth;
    const float spanTop = c.y - 2.f * halfHeight, spanBottom = c.y + 2.f * halfHeight;
    // Integer arithmetic in 64 bits: a view near the int range must not overflow.
    const long long endX = static_cast<long long>(stepX) * (right / stepX + 1);
    for (long long x = static_cast<long long>(stepX) * (left / stepX); x < endX; x += stepX) {
        const int xi = static_cast<int>(x);
        const float fx = static_cast<float>(xi);
        if (isMajor(xi, stepX)) {
            const sf::Color color = xi == 0 ? VerticalAxisColor : MajorColor;
            majorLines.append(sf::Vertex(sf::Vector2f(fx, spanTop), color));
            majorLines.append(sf::Vertex(sf::Vector2f(fx, spanBottom), color));
        } else {
            minorLines.append(sf::Vertex(sf::Vector2f(fx, spanTop), MinorColor));
            minorLines.append(sf::Vertex(sf::Vector2f(fx, spanBottom), MinorColor));
        }
    }
    const long long endY = static_cast<long long>(stepY) * (bottom / stepY + 1);
    for (long long y = static_cast<long long>(stepY) * (top / stepY); y < endY; y += stepY) {
        const int yi = static_cast<int>(y);
        const float fy = static_cast<float>(yi);
        if (isMajor(yi, stepY)) {
            const sf::Color color = yi == 0 ? HorizontalAxisColor : MajorColor;
            majorLines.append(sf::Vertex(sf::Vector2f(spanLeft, fy), color));
            majorLines.append(sf::Vertex(sf::Vector2f(spanRight, fy), color));
        } else {
            minorLines.append(sf::Vertex(sf::Vector2f(spanLeft, fy), MinorColor));
            minorLines.append(sf::Vertex(sf::Vector2f(spanRight, fy), MinorColor));
        }
    }

    if (sf::VertexBuffer::isAvailable()) {
        upload(minorLines, minorBuffer);
        upload(majorLines, majorBuffer);
    }
    forceRebuild = false;
    lastView.setCenter(c);
    lastView.setSize(s);
    built = true;
    ++rebuilds;
    return true;
}

void TileMapLines::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (!enabled)
        return;
    const bool buffers = sf::VertexBuffer::isAvailable();
    const float zoom = zoomSource ? *zoomSource : 1.f;
    if (zoom < 1.5f) {
        if (buffers && minorBuffer.getVertexCount() == minorLines.getVertexCount() && minorLines.getVertexCount())
            target.draw(minorBuffer, states);
        else
            target.draw(minorLines, states);
    }
    if (buffers && majorBuffer.getVertexCount() == majorLines.getVertexCount() && majorLines.getVertexCount())
        target.draw(majorBuffer, states);
    else
        target.draw(majorLines, states);
}
