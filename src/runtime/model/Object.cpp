/*
 * Implements a level item that holds its drawable or marker in separate pointers and picks the
 * filled one by testing them in a fixed order. The make methods fill a pointer, transformable()
 * finds the one to move, and draw() passes the item's blend mode to the drawable and lays the
 * selection highlight over it. Drawing also refreshes `outline`, which contains() reads for
 * picking, so picks follow the shape as last updated. Textures and shaders belong to assets
 * elsewhere; forgetAsset() must run while the asset still exists, or the item keeps dangling
 * pointers.
 */
#include "model/Object.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>

#include "model/EntryKind.h"
#include "model/Picking.h"
#include "particles/ParticleSystem.h"
#include "tilemap/TileMap.h"

namespace {

// A BlendChoice is the index into this table, and the project file stores that number, so
// reordering the entries would change how saved levels look.
const sf::BlendMode BlendTable[4] = {sf::BlendNone, sf::BlendAdd, sf::BlendAlpha, sf::BlendMultiply};

// Keeps the highlight about 6 world units wide whatever the item's scale.
float outlineThickness(const sf::Vector2f& scale) {
    // Averages the inverse scales, as the outline is scaled along with the item: at scale (2, 2)
    // this gives 3 local units, drawn as 6.
    const float thickness = (1.f / scale.x + 1.f / scale.y) * 0.5f * 6.f;
    return std::isfinite(thickness) ? thickness : 0.f; // a zero scale draws nothing anyway
}

} // namespace

const sf::BlendMode& blendModeAt(BlendChoice choice) { return BlendTable[isBlendChoice(choice) ? choice : BlendAlpha]; }

bool findBlendChoice(const sf::BlendMode& mode, BlendChoice& choice) {
    for (int i = 0; i < 4; ++i)
        if (BlendTable[i] == mode) {
            choice = static_cast<BlendChoice>(i);
            return true;
        }
    return false;
}

BlendChoice blendChoiceOf(const sf::BlendMode& mode) {
    // Stays alpha when the search fails, since findBlendChoice writes only on a match.
    BlendChoice choice = BlendAlpha;
    findBlendChoice(mode, choice);
    return choice;
}

// Defined here, where TileMap and ParticleSystem are complete types; the header only declares
// them, and unique_ptr needs the full type to delete them.
Object::Object() = default;
Object::~Object() = default;

// A marker does not count: an item holding only a marker gives KindNone.
EntryKind Object::drawableKind() const {
    if (tileMap)
        return KindTileMap;
    if (sprite)
        return KindSprite;
    if (particleSystem)
        return KindParticleSystem;
    return KindNone;
}

sf::Transformable* Object::transformable() {
    if (tileMap)
        return tileMap.get();
    if (sprite)
        return sprite.get();
    if (particleSystem)
        return particleSystem.get();
    if (marker)
        return &marker->transform;
    return nullptr;
}

// The cast is sound because the other overload only reads the pointers; sharing it keeps the order
// of tests in one place.
const sf::Transformable* Object::transformable() const { return const_cast<Object*>(this)->transformable(); }

sf::Transform Object::drawableTransform() const {
    const sf::Transformable* t = transformable();
    return t ? t->getTransform() : sf::Transform::Identity;
}

bool Object::contains(sf::Vector2f worldPoint) const {
    if (marker && !hasDrawable())
        return marker->contains(worldPoint, 8.f);
    // The size is in local units. While it is zero, as for a particle system, the half-open ranges
    // are empty and no point hits.
    return picking::rectangleContains(drawableTransform(), outline.getSize(), worldPoint);
}

bool Object::makeSprite() {
    if (hasDrawable())
        return false;
    sprite = std::make_unique<sf::Sprite>();
    if (texture)
        sprite->setTexture(*texture); // a new sprite takes the whole texture as its rectangle
    return true;
}

bool Object::makeTileMap() {
    if (hasDrawable())
        return false;
    tileMap = std::make_unique<TileMap>();
    // The tile map keeps its own copy of the pointer, so a later change to `texture` has to be
    // passed on to it, as forgetAsset does.
    tileMap->texture = texture;
    return true;
}

bool Object::makeParticleSystem() {
    if (hasDrawable())
        return false;
    particleSystem = std::make_unique<ParticleSystem>();
    return true;
}

bool Object::makeMarker(orn::MarkerShape shape) {
    if (holdsEntry())
        return false;
    marker = std::make_unique<orn::Marker>();
    marker->shape = shape;
    // Only these two shapes get points here; other shapes keep what a new Marker starts with.
    if (shape == orn::MarkerShape::Polygon)
        marker->points = {{0.f, 0.f}, {32.f, 0.f}, {16.f, 28.f}};
    else if (shape == orn::MarkerShape::Polyline)
        marker->points = {{0.f, 0.f}, {32.f, 0.f}};
    return true;
}

bool Object::forgetAsset(const Asset& asset) {
    bool changed = false;
    // The item points at the texture inside the asset, not at the asset, so that member's address
    // is compared.
    if (texture && texture == &asset.texture) {
        texture = nullptr;
        changed = true;
        if (sprite) {
            // sf::Sprite cannot drop its texture: make a new one with the same geometry.
            auto plain = std::make_unique<sf::Sprite>();
            // A new sprite has an empty rectangle; without this copy the item would lose its size,
            // and with it the outline and pick area.
            plain->setTextureRect(sprite->getTextureRect());
            plain->setColor(sprite->getColor());
            plain->setPosition(sprite->getPosition());
            plain->setRotation(sprite->getRotation());
            plain->setScale(sprite->getScale());
            plain->setOrigin(sprite->getOrigin());
            sprite = std::move(plain);
        }
        if (tileMap)
            tileMap->texture = nullptr;
        if (particleSystem)
            particleSystem->setTexture(nullptr);
    }
    // The slots are tested independently, so an asset used in both is dropped from both. The
    // packed values go too, as they belong to that shader's uniforms.
    if (fragmentShader == &asset) {
        fragmentShader = nullptr;
        fragmentValues.clear();
        changed = true;
    }
    if (vertexShader == &asset) {
        vertexShader = nullptr;
        vertexValues.clear();
        changed = true;
    }
    return changed;
}

void Object::updateOutline() const {
    sf::Vector2f size;
    float thickness = 0.f;
    if (sprite) {
        const sf::IntRect rect = sprite->getTextureRect();
        size = sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height));
        thickness = outlineThickness(sprite->getScale());
    } else if (tileMap) {
        // Converted before multiplying, so the product cannot overflow an integer: 10 tiles of 16
        // give 160.
        size = sf::Vector2f(static_cast<float>(tileMap->width) * static_cast<float>(tileMap->tileWidth),
                            static_cast<float>(tileMap->height) * static_cast<float>(tileMap->tileHeight));
        thickness = outlineThickness(tileMap->getScale());
    } else if (!particleSystem) {
        // A marker or an empty item leaves the outline as it was.
        return;
    }
    // Each setter rebuilds the shape's points: skipped when nothing changed,
    // which is every frame but those where the item was resized or scaled.
    if (outline.getSize() != size)
        outline.setSize(size);
    if (outline.getOutlineThickness() != thickness)
        outline.setOutlineThickness(thickness);
}

void Object::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // `states` is a copy, so the blend mode does not leak to the caller's next item. `visible` is
    // not looked at here.
    states.blendMode = blendMode;
    updateOutline();
    if (sprite)
        target.draw(*sprite, states);
    else if (tileMap)
        // Only a vertex shader can put tiles outside the view onto the screen.
        tileMap->drawTo(target, states, !(states.shader && vertexShader));
    else if (particleSystem)
        target.draw(*particleSystem, states);
    if (selected && !(tileMap && tileMap->editView)) {
        // Fresh states keep the item's shader and blend mode off the highlight. The item's
        // transform is added by hand, because the outline has none of its own that follows the
        // drawable.
        sf::RenderStates outlineStates;
        outlineStates.transform = states.transform * drawableTransform();
        outlineStates.blendMode = sf::BlendAlpha;
        target.draw(outline, outlineStates);
    }
}
