#pragma once
// ParticleDesign: what a particle system does beyond its record — colour,
// size and speed over each particle's life, rotation speed, the shape
// particles are emitted from, bursts, gravity and drag.
//
// A system without an effect (or with an inactive one) runs its plain update
// unchanged. With an active effect the plain update runs first and a second
// pass over the live particles then applies the effect from each particle's
// age alone, so a particle carries no state of its own for it:
//   colour    the gradient at the life fraction t (when it has stops)
//   size      the plain size times the size curve at t
//   speed     the plain step times the speed curve at t and e^(-drag * age)
//   gravity   adds g (1 - e^(-drag * age)) / drag (g * age without drag) to
//             the velocity, in local units per second
//   rotation  the plain rotation plus rotationSpeed degrees per second of age
//
// Both run in one walk over the particles: the plain update computes each
// particle's values with the effect folded in, from tables of the gradient
// and the curves made when the effect is set (ParticleDesignTables).
//
// Random ranges give each particle its own variation of the life, size,
// speed, rotation speed and gravity, drawn from a number the particle gets at
// its birth from the system's random sequence (std::rand, so a run started
// with the same std::srand seed plays the same).
//
// Space: in local space (the default) the particles live in the item's
// coordinates and follow its transform when it moves; in world space they
// are born where the emitter is at that moment and stay there.
//
// Text form (one line, numbers in their shortest exact form):
//   gradient n t r g b a ...  size n t v ...  speed n t v ...  rotation v
//   emitter <shape> w h inner edge|area  bursts n time count interval ...
//   gravity x y  drag k
// followed, only when they differ from their defaults, by
//   ranges life size speed rotation gravity   space world
// (a design without them reads as before).
#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

struct GradientStop {
    float t = 0.f; // life fraction, 0 ... 1
    sf::Color color = sf::Color::White;
    bool operator==(const GradientStop& o) const { return t == o.t && color == o.color; }
};

struct CurvePoint {
    float t = 0.f; // life fraction, 0 ... 1
    float value = 1.f;
    bool operator==(const CurvePoint& o) const { return t == o.t && value == o.value; }
};

enum class EmitterShape : std::int32_t { Point = 0, Line, Circle, Ring, Rectangle };
constexpr const char* EmitterShapeNames[] = {"point", "line", "circle", "ring", "rectangle"};
constexpr int EmitterShapeCount = 5;

// A burst: `count` particles at `time` seconds after the effect started, and
// again every `interval` seconds when the interval is above 0.
struct Burst {
    float time = 0.f;
    std::int32_t count = 10;
    float interval = 0.f;
    bool operator==(const Burst& o) const { return time == o.time && count == o.count && interval == o.interval; }
};

// Random ranges: each particle's value is the design's value times
// (1 + range x u), u uniform in [-1, 1] per particle; the rotation range is
// in degrees per second, added the same way. Life is kept within [0, 0.9],
// the other fractions within [0, 1].
struct DesignRanges {
    float life = 0.f;
    float size = 0.f;
    float speed = 0.f;
    float rotation = 0.f; // degrees per second
    float gravity = 0.f;
    bool operator==(const DesignRanges& o) const {
        return life == o.life && size == o.size && speed == o.speed && rotation == o.rotation && gravity == o.gravity;
    }
    bool any() const { return life != 0.f || size != 0.f || speed != 0.f || rotation != 0.f || gravity != 0.f; }
};

enum class ParticleSpace : std::int32_t { Local = 0, World };
constexpr const char* ParticleSpaceNames[] = {"local", "world"};

struct ParticleDesign {
    std::vector<GradientStop> gradient; // sorted by t; empty: the record's colours
    std::vector<CurvePoint> sizeCurve;  // empty: factor 1
    std::vector<CurvePoint> speedCurve; // empty: factor 1
    float rotationSpeed = 0.f;          // degrees per second
    EmitterShape shape = EmitterShape::Point;
    // Line: length `size.x` along x, centred. Circle and ring: radius size.x
    // (ring: the band between `inner` and size.x). Rectangle: size.x by size.y, centred.
    sf::Vector2f size{0.f, 0.f};
    float inner = 0.f;
    bool fromEdge = false; // emit from the outline instead of the area
    std::vector<Burst> bursts;
    sf::Vector2f gravity{0.f, 0.f}; // local units per second squared
    float drag = 0.f;               // per second
    DesignRanges ranges;
    ParticleSpace space = ParticleSpace::Local;

    bool operator==(const ParticleDesign& o) const;
    bool operator!=(const ParticleDesign& o) const { return !(*this == o); }
    // Whether it changes anything: a default effect is inactive.
    bool active() const;

    // Values along the gradient or a curve at life fraction t, linear between
    // neighbouring points and held beyond the ends.
    sf::Color colorAt(float t) const;
    static float curveAt(const std::vector<CurvePoint>& curve, float t);
    // An offset from the spawn position on the emitter shape, from rand().
    sf::Vector2f spawnOffset() const;
    // Particles the bursts emit for effect time in [from, to).
    int burstCountBetween(float from, float to) const;
    // Puts the stops and points in order of t (stable), clamps t to [0, 1]
    // and the ranges to their bounds.
    void normalise();
};

// A particle's variations in [-1, 1], from the number it got at birth:
// four per draw (the bytes of one hash), k = 0 life, 1 size, 2 rotation,
// 3 gravity for draw 0, and 0 speed for draw 1.
inline std::uint32_t particleVariationBits(std::uint32_t seed, std::uint32_t draw) {
    std::uint32_t h = (seed + 1u) * 0x9E3779B1u ^ (draw + 1u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
inline float particleVariation(std::uint32_t bits, int k) {
    return static_cast<float>((bits >> (8 * k)) & 0xFFu) / 127.5f - 1.f;
}

// What one update needs of a design, made once when the design is set (and
// again when the system's lifetime changes), so that the walk over the
// particles does no search along the gradient or curves and allocates
// nothing: values at Steps + 1 evenly spaced life fractions (or ages),
// read with linear interpolation.
struct ParticleDesignTables {
    static constexpr int Steps = 1024;
    // Over the life fraction t = i / Steps, side by side so that one place in
    // memory serves a particle: the speed curve (times e^(-drag age) when
    // every particle lives the system's lifetime), the size curve, the
    // gravity velocity factor (the same case) and the gradient.
    struct Entry {
        float speed;
        float size;
        float fall;
        sf::Color colour;
    };
    Entry byLife[Steps + 2];
    // Over the age (up to the longest life), for particles of their own
    // lives: e^(-drag age) and the gravity velocity factor, side by side.
    struct AgeEntry {
        float drag;
        float fall;
    };
    AgeEntry byAge[Steps + 2];
    float ageScale = 0.f;  // Steps / the longest age the tables cover
    float lifeTime = -1.f; // the system lifetime they were made for
    bool colours = false, sizes = false, speeds = false, drags = false, falls = false;
    bool turns = false, ranged = false, world = false;
    float rotationSpeed = 0.f;
    sf::Vector2f gravity{0.f, 0.f};
    DesignRanges ranges;

    void build(const ParticleDesign& design, float systemLifeTime);
};

// Limits of what a text form may hold (a file is refused beyond them).
constexpr std::size_t MaxEffectPoints = 64;
constexpr std::size_t MaxEffectBursts = 64;

std::string effectText(const ParticleDesign& effect);
// Reads the text form; false (effect unchanged) when any of it cannot be read.
bool readEffectText(const std::string& text, ParticleDesign& effect);

// The companion file of an exported ".part": "<path>.fx", holding
// "#orn_particle_effect 1\n" and the text form. A reader of ".part" files
// alone never sees it.
std::string effectCompanionPath(const std::string& partPath);
constexpr std::size_t MaxEffectFileBytes = 64 * 1024;
fileio::WriteResult exportEffectFile(const std::string& path, const ParticleDesign& effect);
// Reads the companion at `path`; `found` false (and ok) when there is none.
fileio::ReadResult importEffectFile(const std::string& path, ParticleDesign& effect, bool& found);

// Effects to start from, made here: "fire", "smoke", "sparks", "rain",
// "snow", "magic".
constexpr const char* EffectPresetNames[] = {"fire", "smoke", "sparks", "rain", "snow", "magic"};
constexpr int EffectPresetCount = 6;
ParticleDesign effectPreset(int index);
