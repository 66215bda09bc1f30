#pragma once
// Where the four panels go on a first start, before any layout file exists:
// the Main view large at the top left, the Files panel below it, the Scene
// assets tree and the Properties panel stacked on the right.
#include <SFML/Graphics/Rect.hpp>
#include <string>

namespace orn {

// The panel's rectangle in a window of `width` x `height` pixels whose top
// `menuBar` pixels belong to the menu bar, with text `fontSize` pixels high
// (a larger font widens the right column). Unknown names get an empty rectangle.
sf::FloatRect defaultPanelRect(const std::string& panel, float width, float height, float menuBar,
                               float fontSize = 16.f);

} // namespace orn
