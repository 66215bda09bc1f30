#pragma once
// Growing one bounding rectangle over many.
#include <SFML/Graphics/Rect.hpp>

#include <algorithm>

namespace orn {

// Adds `b` to `all`, the bounds of what was added so far (`any` says whether
// anything was). A rectangle without area adds nothing.
inline void growBounds(sf::FloatRect& all, bool& any, const sf::FloatRect& b) {
    if (b.width <= 0.f || b.height <= 0.f)
        return;
    if (!any) {
        all = b;
        any = true;
        return;
    }
    const float left = std::min(all.left, b.left), top = std::min(all.top, b.top);
    const float right = std::max(all.left + all.width, b.left + b.width);
    const float bottom = std::max(all.top + all.height, b.top + b.height);
    all = sf::FloatRect(left, top, right - left, bottom - top);
}

} // namespace orn
