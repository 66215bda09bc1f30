#pragma once
// TileMapLines: the grid drawn over the level in the Main view — grey minor
// lines every grid step, brighter major lines every step-th line, a green
// vertical axis at x = 0 and a red horizontal axis at y = 0. The geometry is
// rebuilt only when the camera or the grid step changes, and only the lines
// across the visible range (plus one step) are generated; each line spans the
// view with half the view to spare on either side.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/Graphics/View.hpp>

class TileMapLines : public sf::Drawable {
public:
    static const sf::Color MinorColor;          // (96, 96, 96)
    static const sf::Color MajorColor;          // (192, 160, 160)
    static const sf::Color VerticalAxisColor;   // (0, 255, 0)
    static const sf::Color HorizontalAxisColor; // (255, 0, 0)

    sf::VertexArray minorLines;
    sf::VertexBuffer minorBuffer;
    sf::VertexArray majorLines;
    sf::VertexBuffer majorBuffer;
    sf::View lastView;
    bool enabled = true;
    bool forceRebuild = false;
    const float* zoomSource = nullptr; // the Main view's zoom, bound once at start-up

    // Sets the primitive types and buffer usages and binds the zoom factor.
    void prepare(const float* zoom);
    // Rebuilds the lines when the view or the step changed (both steps >= 1).
    // Returns whether it rebuilt.
    bool update(const sf::View& view, int stepX, int stepY);
    // Number of rebuilds so far (lets tests and benchmarks see that an
    // unchanged view costs nothing).
    unsigned rebuildCount() const { return rebuilds; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    bool built = false;
    unsigned rebuilds = 0;
};
