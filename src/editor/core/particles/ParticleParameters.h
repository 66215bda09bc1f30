#pragma once
// ParticleParameters: every parameter of a particle system the user can set,
// as one plain value. The Properties panel edits a copy and hands it back;
// applying it changes only what differs, each field the way the system wants
// it changed (plain fields under the parameter lock, the others through the
// setters that do their follow-up work: pool rebuilds, timer resets, the
// worker thread).
#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>

#include "particles/ParticleSystem.h"

struct ParticleParameters {
    sf::Vector2f spawnPosition;
    std::uint32_t maxParticles = 100;
    float lifeTime = 1.f;
    ParticleSystem::Type particleType = ParticleSystem::Triangles;
    float startRotation = 0.f, endRotation = 0.f;
    std::int32_t spawnCount = 1;
    float spawnDelay = 0.1f;
    sf::Vector2f constantForce, startForce;
    float startSize = 2.f, endSize = 2.f;
    float startSpeed = 10.f, endSpeed = 10.f;
    float fireAngle = 360.f, fireRotation = 0.f;
    float minSpeedMultiplier = 1.f, maxSpeedMultiplier = 1.f;
    sf::Color startColor = sf::Color::White, endColor = sf::Color::White;
    float fading = 1.f;
    bool randomStartRotation = false;
    bool createOnUpdate = true;
    bool keepUpWithFrameRate = false;
    bool drawNewestOnTop = true;
    bool useThread = false;

    // The parameters `system` has now (read on the main thread, which alone
    // writes them).
    static ParticleParameters of(const ParticleSystem& system);

    bool operator==(const ParticleParameters& other) const;
    bool operator!=(const ParticleParameters& other) const { return !(*this == other); }
};

// Gives `system` every parameter of `parameters` that differs from what it
// has. Returns whether anything differed.
bool applyParticleParameters(ParticleSystem& system, const ParticleParameters& parameters);
