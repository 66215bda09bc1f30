#include "model/SpriteBatch.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

void SpriteBatch::begin(const sf::RenderTarget& target) {
    // The view's corners in world units; their bounding box, enlarged by a
    // sixty-fourth of its size on every side (far more than a pixel), holds
    // everything that can colour a pixel.
    const sf::Transform& toWorld = target.getView().getInverseTransform();
    const float infinity = std::numeric_limits<float>::infinity();
    float left = infinity, top = infinity, right = -infinity, bottom = -infinity;
    for (const sf::Vector2f corner :
         {sf::Vector2f(-1.f, -1.f), sf::Vector2f(1.f, -1.f), sf::Vector2f(1.f, 1.f), sf::Vector2f(-1.f, 1.f)}) {
        const sf::Vector2f point = toWorld.transformPoint(corner);
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    const float marginX = (right - left) / 64.f, marginY = (bottom - top) / 64.f;
    visible = sf::FloatRect(left - marginX, top - marginY, right - left + 2.f * marginX, bottom - top + 2.f * marginY);
    culling = std::isfinite(visible.left) && std::isfinite(visible.top) && std::isfinite(visible.width) &&
              std::isfinite(visible.height);
}

namespace {

bool isIdentity(const sf::Transform& transform) {
    const float* m = transform.getMatrix();
    static const float* identity = sf::Transform::Identity.getMatrix();
    for (int i = 0; i < 16; ++i)
        if (m[i] != identity[i])
            return false;
    return true;
}

} // namespace

bool SpriteBatch::corners(const sf::Sprite& sprite, const sf::Transform& parent, Corners& out) const {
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

    // The whole transform, combined as sf::Sprite::draw combines it (with
    // the identity, the usual parent, the combination is the sprite's own
    // matrix: skipped). Each corner is transformed as
    // sf::Transform::transformPoint does it, term for term, so the vertices
    // are the very same floats.
    const float* m = sprite.getTransform().getMatrix();
    sf::Transform combined;
    if (!isIdentity(parent)) {
        combined = parent;
        combined *= sprite.getTransform();
        m = combined.getMatrix();
    }
    const auto point = [m](float x, float y) {
        return sf::Vector2f(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]);
    };
    out[0].position = point(0.f, 0.f);
    out[1].position = point(0.f, height);
    out[2].position = point(width, 0.f);
    out[3].position = point(width, height);
    out[0].texCoords = sf::Vector2f(left, top);
    out[1].texCoords = sf::Vector2f(left, bottom);
    out[2].texCoords = sf::Vector2f(right, top);
    out[3].texCoords = sf::Vector2f(right, bottom);
    for (sf::Vertex& v : out)
        v.color = color;
    if (!culling)
        return true;
    // Left out only when every corner lies beyond one edge of the view
    // (a corner that is not a number keeps the sprite).
    const auto allBeyond = [&](auto beyond) {
        return beyond(out[0].position) && beyond(out[1].position) && beyond(out[2].position) && beyond(out[3].position);
    };
    const float viewRight = visible.left + visible.width, viewBottom = visible.top + visible.height;
    return !(allBeyond([&](const sf::Vector2f& p) { return p.x < visible.left; }) ||
             allBeyond([&](const sf::Vector2f& p) { return p.x > viewRight; }) ||
             allBeyond([&](const sf::Vector2f& p) { return p.y < visible.top; }) ||
             allBeyond([&](const sf::Vector2f& p) { return p.y > viewBottom; }));
}

void SpriteBatch::append(const Corners& c) {
    // The strip's triangles: (0, 1, 2), then (2, 1, 3), the order OpenGL
    // gives the second triangle of a strip.
    vertices.push_back(c[0]);
    vertices.push_back(c[1]);
    vertices.push_back(c[2]);
    vertices.push_back(c[2]);
    vertices.push_back(c[1]);
    vertices.push_back(c[3]);
}

bool SpriteBatch::add(sf::RenderTarget& target, const sf::Sprite& sprite, const sf::Transform& parent,
                      const sf::BlendMode& mode, const sf::Color* tint) {
    const sf::Texture* spriteTexture = sprite.getTexture();
    if (!spriteTexture)
        return true;
    Corners& transformed = scratch; // kept: made once, not per sprite
    if (!corners(sprite, parent, transformed)) {
        ++leftOut;
        return false;
    }
    if (tint)
        for (sf::Vertex& v : transformed)
            v.color = *tint;
    if (count > 0 && (spriteTexture != texture || !(mode == blendMode)))
        flush(target);
    if (count == 0) {
        texture = spriteTexture;
        blendMode = mode;
        first = &sprite;
        firstParent = parent;
        firstCorners = transformed;
        firstTinted = tint != nullptr;
    } else {
        if (count == 1)
            append(firstCorners);
        append(transformed);
    }
    ++count;
    return true;
}

void SpriteBatch::flush(sf::RenderTarget& target) {
    if (count == 1 && firstTinted)
        append(firstCorners); // drawn from its corners below, in the tint
    if (count == 1 && !firstTinted) {
        sf::RenderStates states(blendMode, firstParent, nullptr, nullptr);
        target.draw(*first, states);
        ++calls;
    } else if (count >= 1) {
        sf::RenderStates states(blendMode, sf::Transform::Identity, texture, nullptr);
        target.draw(vertices.data(), vertices.size(), sf::Triangles, states);
        ++calls;
    }
    vertices.clear();
    count = 0;
    texture = nullptr;
    first = nullptr;
}
