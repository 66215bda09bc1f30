/*
 * Makes the editor itself an SFML render window, so window calls apply to it directly.
 */
#pragma once
#include <SFML/Graphics/RenderWindow.hpp>
class Editor : public sf::RenderWindow {
public:
    void run() {}
};
