#pragma once
// SpriteBatch: draws a run of sprites that follow each other in draw order and
// share a texture and a blend mode (and have no shader) with one draw call
// instead of one per sprite.
//
// The picture is the one the sprites give when drawn one by one: sf::Sprite
// draws its four corners as a triangle strip, and the render target transforms
// those four vertices on the CPU with the sprite's whole transform. The batch
// computes the same corners, transforms them with the same sf::Transform
// calls, and emits the strip's two triangles in the strip's own vertex order,
// so the rasteriser gets the very same triangles, in the same order. A run of
// one sprite is drawn by the sprite itself. Sprites wholly outside the
// target's view are left out: they would colour no pixel.
#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <array>
#include <cstddef>
#include <vector>

namespace sf {
class RenderTarget;
}

class SpriteBatch {
public:
    // Takes the area the target's view shows, for leaving out sprites that
    // cannot be seen. Call it before adding the sprites of a frame.
    void begin(const sf::RenderTarget& target);

    // Adds a sprite drawn with `parent` (the render states' transform) and
    // `blendMode`. A sprite of another texture or blend mode draws the run
    // collected so far first. A sprite without a texture draws nothing.
    // False when the sprite was left out because it lies outside the view.
    // With `tint`, the sprite is drawn in that colour instead of its own.
    bool add(sf::RenderTarget& target, const sf::Sprite& sprite, const sf::Transform& parent,
             const sf::BlendMode& blendMode, const sf::Color* tint = nullptr);

    // Draws the run collected so far and starts a new one. Call it before
    // drawing anything else, and at the end.
    void flush(sf::RenderTarget& target);

    // Draw calls issued and sprites left out so far (for tests and benchmarks).
    std::size_t drawCalls() const { return calls; }
    std::size_t spritesLeftOut() const { return leftOut; }

private:
    using Corners = std::array<sf::Vertex, 4>;
    // The corners sf::Sprite draws, transformed; false when they lie wholly outside the view.
    bool corners(const sf::Sprite& sprite, const sf::Transform& parent, Corners& out) const;
    void append(const Corners& corners);

    sf::FloatRect visible; // the view's area (world units), a little enlarged
    bool culling = false;
    const sf::Texture* texture = nullptr; // of the run; null while it is empty
    sf::BlendMode blendMode;
    const sf::Sprite* first = nullptr; // the run's first sprite, drawn by itself when it stays alone
    sf::Transform firstParent;
    Corners firstCorners;
    bool firstTinted = false;         // the first sprite's colour is not its own: drawn from its corners
    Corners scratch;                  // the corners of the sprite being added
    std::size_t count = 0;            // sprites in the run
    std::vector<sf::Vertex> vertices; // six per sprite once the run has two; storage kept
    std::size_t calls = 0;
    std::size_t leftOut = 0;
};
