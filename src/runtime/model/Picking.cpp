#include "model/Picking.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace picking {

bool inHalfOpenRange(float v, float a, float b) { return std::min(a, b) <= v && v < std::max(a, b); }

namespace {

bool inEdgeBox(const sf::Vector2f& p, const sf::Vector2f& a, const sf::Vector2f& b) {
    return inHalfOpenRange(p.x, a.x, b.x) && inHalfOpenRange(p.y, a.y, b.y);
}

} // namespace

bool rectangleContains(const sf::Transform& transform, const sf::Vector2f& size, const sf::Vector2f& point) {
    const sf::Vector2f corner[4] = {transform.transformPoint(0.f, 0.f), transform.transformPoint(size.x, 0.f),
                                    transform.transformPoint(size.x, size.y), transform.transformPoint(0.f, size.y)};
    auto at = [&](int i) -> const sf::Vector2f& { return corner[((i % 4) + 4) % 4]; };

    // Leftmost corner. The running minimum is kept as a truncated int, so corners
    // closer than one unit can leave k on a corner that is not the true leftmost.
    int k = 0;
    int minimum = INT_MAX;
    for (int i = 0; i < 4; ++i) {
        if (corner[i].x < static_cast<float>(minimum)) {
            k = i;
            minimum = static_cast<int>(corner[i].x);
        }
    }

    // Fast accept: inside the band between the neighbours of the leftmost corner.
    if (inHalfOpenRange(point.x, at(k + 1).x, at(k - 1).x) && inHalfOpenRange(point.y, at(k).y, at(k + 2).y))
        return true;

    bool inAnyBox = false;
    for (int i = 0; i < 4; ++i)
        inAnyBox = inAnyBox || inEdgeBox(point, at(i), at(i + 1));
    if (!inAnyBox)
        return false;

    for (int j = 0; j < 4; ++j) {
        const sf::Vector2f& a = at(k + j);
        const sf::Vector2f& b = at(k + j + 1);
        if (!inEdgeBox(point, a, b))
            continue; // also skips degenerate (axis-parallel) edges, whose box is empty
        const float dx = point.x - a.x;
        const float dy = point.y - a.y;
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float u = ey / std::fabs(ex) * std::fabs(dx);
        const float v = ex / std::fabs(ey) * std::fabs(dy);
        bool inside = false;
        switch (j) {
        case 0: inside = dy > u && dx > v; break;
        case 1: inside = dy > u && dx < v; break;
        case 2: inside = dy < u && dx < v; break;
        default: inside = dy < u && dx > v; break;
        }
        if (inside)
            return true;
    }
    return false;
}

} // namespace picking
