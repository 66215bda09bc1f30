/*
 * Splits the area below the menu bar into two columns of two panels each. Second shares are what
 * the first leaves over, so neighbours meet.
 */
#include "appearance/DefaultLayout.h"

namespace orn {

sf::FloatRect defaultPanelRect(const std::string& panel, float width, float height, float menuBar) {
    const float top = menuBar;
    const float usable = height - top;
    // A width of 1000 gives columns of 640 and 360.
    const float leftWidth = width * 0.64f;
    const float rightWidth = width - leftWidth;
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
    // An unknown name gives an empty rectangle.
    return sf::FloatRect();
}

} // namespace orn
