#pragma once
// Object: one item of the level — a sprite, a tile map or a particle system.
// It owns at most one drawable and its own shader program, and points (without
// owning) at a texture asset and up to two shader assets of the same scene.
#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/Asset.h"
#include "model/BlendChoice.h"
#include "model/GameData.h"

class TileMap;
class ParticleSystem;

class Object : public sf::Drawable {
public:
    Object();
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::unique_ptr<sf::Sprite> sprite;             // drawable of a sprite item
    std::unique_ptr<TileMap> tileMap;               // drawable of a tile-map item
    std::unique_ptr<ParticleSystem> particleSystem; // drawable of a particle-system item
    const sf::Texture* texture = nullptr;           // the texture inside a texture Asset, or none
    mutable sf::RectangleShape outline;             // selection highlight; also the pick shape
    sf::Shader shader;                              // program built from the shader assets
    std::vector<std::uint8_t> fragmentValues;       // packed uniform values of the fragment shader
    std::vector<std::uint8_t> vertexValues;         // packed uniform values of the vertex shader
    EntryKind kind = KindNone;                      // KindTileMap, KindSprite or KindParticleSystem
    std::int8_t layer = 0;                          // z layer
    bool selected = false;
    bool visible = true;
    bool locked = false; // the editor's gestures pass it by (drawn, never picked, moved or deleted by them)
    sf::BlendMode blendMode = sf::BlendAlpha;
    Asset* vertexShader = nullptr;             // an Asset of kind 5, or none
    Asset* fragmentShader = nullptr;           // an Asset of kind 4, or none
    sf::Color color = sf::Color(0, 0, 0, 255); // set to white when the editor creates the item
    // Game data: the item's type (empty: none), the properties it holds itself
    // (its type's defaults are not copied in), and for a marker its shape.
    std::string type;
    orn::PropertyList properties;
    std::unique_ptr<orn::Marker> marker; // a marker (kind 7): draws nothing, has no drawable

    bool hasDrawable() const { return sprite || tileMap || particleSystem; }
    // A drawable or a marker: an entry the project file keeps.
    bool holdsEntry() const { return hasDrawable() || marker; }
    bool hasShader() const { return vertexShader || fragmentShader; }
    // The kind the drawable makes the item (1 tile map, 2 sprite, 6 particle
    // system), or 0 without one. What the project file stores for the item.
    EntryKind drawableKind() const;

    // The drawable's transformable (tile map, else sprite, else particle
    // system), a marker's transform, or null.
    sf::Transformable* transformable();
    const sf::Transformable* transformable() const;
    // The drawable's transform, identity when there is no drawable.
    sf::Transform drawableTransform() const;
    // Whether a world point lies on the item: inside its outline (the pick
    // shape as last drawn) under the drawable's transform; for a marker,
    // inside its shape or within a few units of its lines and point.
    bool contains(sf::Vector2f worldPoint) const;

    // Makes the item a sprite / tile map / particle system; refused (false)
    // when it already holds any drawable.
    bool makeSprite();
    bool makeTileMap();
    bool makeParticleSystem();
    // Makes the item a marker of `shape` (default geometry: a 32 x 32
    // rectangle, a triangle, a two-point line); refused when it holds a
    // drawable or a marker.
    bool makeMarker(orn::MarkerShape shape);

    // Drops every reference to `asset` (texture or shader): the item loses
    // that texture or shader. Returns whether anything pointed at it.
    bool forgetAsset(const Asset& asset);

    // Gives `outline` the drawable's size and a thickness of about 6 world
    // units at the drawable's scale (none for a particle system). Drawing
    // calls it; the shape is recomputed only when either value changed.
    void updateOutline() const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
};

const sf::BlendMode& blendModeAt(BlendChoice choice); // a number outside the table gives alpha
// The choice that draws with `mode`; false (and `choice` untouched) when the
// mode is none of the four.
bool findBlendChoice(const sf::BlendMode& mode, BlendChoice& choice);
// The same, with alpha (the default) for a mode outside the table.
BlendChoice blendChoiceOf(const sf::BlendMode& mode);
