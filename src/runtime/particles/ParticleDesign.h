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
// Text form (one line, numbers in their shortest exact form):
//   gradient n t r g b a ...  size n t v ...  speed n t v ...  rotation v
//   emitter <shape> w h inner edge|area  bursts n time count interval ...
//   gravity x y  drag k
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
    // Puts the stops and points in order of t (stable) and clamps t to [0, 1].
    void normalise();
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
