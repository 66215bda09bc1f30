#include "appearance/DefaultLayout.h"

#include <algorithm>

namespace orn {

sf::FloatRect defaultPanelRect(const std::string& panel, float width, float height, float menuBar, float fontSize) {
    const float top = menuBar;
    const float usable = height - top;
    // The right column holds the Properties panel, whose widgets take 40 % of
    // its width and whose longest labels run to about 16 em: 28 em keeps
    // them whole. It never takes less than 36 % or more than half the window.
    const float rightWidth = std::clamp(fontSize * 28.f, width * 0.36f, width * 0.5f);
    const float leftWidth = width - rightWidth;
    const float viewHeight = usable * 0.68f;
    const float treeHeight = usable * 0.34f;
    if (panel == "Main view")
        return sf::FloatRect(0.f, top, leftWidth, viewHeight);
    if (panel == "Files")
        return sf::FloatRect(0.f, top + viewHeight, leftWidth, usable - viewHeight);
    if (panel == "Scene assets")
        return sf::FloatRect(leftWidth, top, rightWidth, treeHeight);
    if (panel == "Properties")
        return sf::FloatRect(leftWidth, top + treeHeight, rightWidth, usable - treeHeight);
    return sf::FloatRect();
}

} // namespace orn
