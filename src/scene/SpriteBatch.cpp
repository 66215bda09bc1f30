#include "scene/SpriteBatch.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <cstdlib>

void SpriteBatch::appendCorners(const sf::Sprite& sprite, const sf::Transform& parent) {
    // sf::Sprite's own vertices: corners (0, 0), (0, h), (w, 0), (w, h) of its
    // local bounds, texture coordinates from its rectangle (a negative width or
    // height mirrors the texture), all in the sprite's colour.
    const sf::IntRect rect = sprite.getTextureRect();
    const float width = static_cast<float>(std::abs(rect.width));
    const float height = static_cast<float>(std::abs(rect.height));
    const float left = static_cast<float>(rect.left);
    const float right = left + static_cast<float>(rect.width);
    const float top = static_cast<float>(rect.top);
    const float bottom = top + static_cast<float>(rect.height);
    const sf::Color color = sprite.getColor();

    // The whole transform, combined as sf::Sprite::draw combines it.
    sf::Transform transform = parent;
    transform *= sprite.getTransform();
    const sf::Vertex corners[4] = {
        sf::Vertex(transform.transformPoint(0.f, 0.f), color, sf::Vector2f(left, top)),
        sf::Vertex(transform.transformPoint(0.f, height), color, sf::Vector2f(left, bottom)),
        sf::Vertex(transform.transformPoint(width, 0.f), color, sf::Vector2f(right, top)),
        sf::Vertex(transform.transformPoint(width, height), color, sf::Vector2f(right, bottom)),
    };
    // The strip's triangles: (0, 1, 2), then (2, 1, 3), the order OpenGL
    // gives the second triangle of a strip.
    vertices.push_back(corners[0]);
    vertices.push_back(corners[1]);
    vertices.push_back(corners[2]);
    vertices.push_back(corners[2]);
    vertices.push_back(corners[1]);
    vertices.push_back(corners[3]);
}

void SpriteBatch::add(sf::RenderTarget& target, const sf::Sprite& sprite, const sf::Transform& parent,
                      const sf::BlendMode& mode) {
    const sf::Texture* spriteTexture = sprite.getTexture();
    if (!spriteTexture)
        return;
    if (count > 0 && (spriteTexture != texture || !(mode == blendMode)))
        flush(target);
    if (count == 0) {
        texture = spriteTexture;
        blendMode = mode;
        first = &sprite;
        firstParent = parent;
    } else {
        if (count == 1)
            appendCorners(*first, firstParent);
        appendCorners(sprite, parent);
    }
    ++count;
}

void SpriteBatch::flush(sf::RenderTarget& target) {
    if (count == 1) {
        sf::RenderStates states(blendMode, firstParent, nullptr, nullptr);
        target.draw(*first, states);
        ++calls;
    } else if (count > 1) {
        sf::RenderStates states(blendMode, sf::Transform::Identity, texture, nullptr);
        target.draw(vertices.data(), vertices.size(), sf::Triangles, states);
        ++calls;
    }
    vertices.clear();
    count = 0;
    texture = nullptr;
    first = nullptr;
}
