// Behaviour of the particle system without a window: spawning, timing,
// motion, colours, layouts, vertex geometry, the worker thread and the
// defences against hostile parameter values.
#include "particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Transformable.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/Eventually.h"

namespace {

// These tests run without an OpenGL context; the GPU upload is covered by
// ParticleGpuTest under a display.
const bool buffersOff = [] {
    ParticleSystem::setVertexBuffersEnabled(false);
    return true;
}();

sf::Time secs(float s) { return sf::seconds(s); }

// A system that spawns only when asked and whose particles outlive the test.
std::unique_ptr<ParticleSystem> manualSystem(bool list = true) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->createOnUpdate = false;
    ps->lifeTime = 100.f;
    ps->maxParticles = 1000;
    ps->setDrawNewestOnTop(list);
    ps->resetPool();
    return ps;
}

// --------------------------------------------------------------- spawning

TEST(ParticleSpawnTiming, DefaultsSpawnOncePerTenthOfASecondAtSixtyFrames) {
    ParticleSystem ps;
    ps.lifeTime = 100.f; // keep every particle so the list length counts spawns
    std::vector<int> spawnUpdates;
    for (int update = 1; update <= 30; ++update) {
        const std::size_t before = ps.particles.size();
        ps.update(secs(0.016f));
        const std::size_t created = ps.particles.size() - before;
        ASSERT_LE(created, 1u) << "update " << update;
        if (created)
            spawnUpdates.push_back(update);
    }
    // The timer runs -16 ms per update and +100 ms per spawn; at update 25 it
    // reaches exactly 0, which still spawns.
    EXPECT_EQ(spawnUpdates, (std::vector<int>{1, 7, 13, 19, 25}));
}

struct KeepUpCase {
    bool keepUp;
    float dt;
    std::size_t spawns;
};

class ParticleKeepUp : public ::testing::TestWithParam<KeepUpCase> {};

TEST_P(ParticleKeepUp, SpawnsPerFirstUpdate) {
    const KeepUpCase c = GetParam();
    ParticleSystem ps;
    ps.lifeTime = 100.f;
    ps.setKeepUpWithFrameRate(c.keepUp);
    ps.update(secs(c.dt));
    EXPECT_EQ(ps.particles.size(), c.spawns);
}

INSTANTIATE_TEST_SUITE_P(Timer, ParticleKeepUp,
                         ::testing::Values(KeepUpCase{true, 0.5f, 6},  // -0.5 .. 0.0 in steps of 0.1: six spawns
                                           KeepUpCase{false, 0.5f, 1}, // without keep-up one spawn per update
                                           KeepUpCase{true, 0.1f, 2},  // -0.1 and exactly 0
                                           KeepUpCase{true, 0.016f, 1}));

TEST(ParticleSpawn, FanWithoutWidthPointingAt90DegreesSendsParticlesDown) {
    auto ps = manualSystem();
    ps->fireAngle = 0.f;
    ps->fireRotation = 90.f;
    ps->minSpeedMultiplier = 1.f;
    ps->maxSpeedMultiplier = 3.f;
    ps->spawnPosition = {5.f, -4.f};
    ps->spawnCount = 20;
    ASSERT_EQ(ps->spawn(), 20);
    ps->update(secs(0.1f));
    for (const Particle& p : ps->particles) {
        const float multiplier = p.direction.y;
        EXPECT_NEAR(p.direction.x, 0.f, 1e-5f);
        EXPECT_GE(multiplier, 1.f);
        EXPECT_LE(multiplier, 3.f);
        // speed 10 x 0.1 s x multiplier, straight down
        EXPECT_NEAR(p.position.x, 5.f, 1e-4f);
        EXPECT_NEAR(p.position.y, -4.f + 10.f * 0.1f * multiplier, 1e-4f);
    }
}

TEST(ParticleSpawn, FreshParticleStartsAtSpawnPointWithStartValues) {
    auto ps = manualSystem();
    ps->spawnPosition = {3.f, 7.f};
    ps->startForce = {1.f, -2.f};
    ps->startColor = sf::Color(10, 20, 30, 40);
    ps->endColor = sf::Color(50, 60, 70, 80);
    ps->lifeTime = 2.5f;
    ASSERT_EQ(ps->spawn(), 1);
    const Particle& p = ps->particles.at(0);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.position, sf::Vector2f(3.f, 7.f));
    EXPECT_EQ(p.force, sf::Vector2f(1.f, -2.f));
    EXPECT_EQ(p.color, sf::Color(10, 20, 30, 40));
    EXPECT_EQ(p.startColor, sf::Color(10, 20, 30, 40));
    EXPECT_EQ(p.endColor, sf::Color(50, 60, 70, 80));
    EXPECT_EQ(p.remainingLife(), sf::microseconds(2500000));
    EXPECT_EQ(p.getScale(), sf::Vector2f(1.f, 1.f));
    EXPECT_EQ(p.rotation, 0.f);
    EXPECT_EQ(ps->activeCount, 1u);
}

TEST(ParticleSpawn, RandomDrawsComeFromTheCLibraryGenerator) {
    // Same seed, same particle: the three draws are angle, multiplier, rotation.
    auto ps = manualSystem();
    ps->fireAngle = 180.f;
    ps->fireRotation = 10.f;
    ps->minSpeedMultiplier = 2.f;
    ps->maxSpeedMultiplier = 4.f;
    ps->randomStartRotation = true;
    std::srand(1234);
    const float u1 = static_cast<float>(std::rand() % 32768) / 32767.f;
    const float u2 = static_cast<float>(std::rand() % 32768) / 32767.f;
    const float u3 = static_cast<float>(std::rand() % 32768) / 32767.f;
    std::srand(1234);
    ASSERT_EQ(ps->spawn(), 1);
    const Particle& p = ps->particles.at(0);
    const float angle = (u1 * 180.f + 10.f) * 0.0174533f;
    const float m = 2.f * u2 + 2.f;
    EXPECT_FLOAT_EQ(p.direction.x, std::cos(angle) * m);
    EXPECT_FLOAT_EQ(p.direction.y, std::sin(angle) * m);
    EXPECT_FLOAT_EQ(p.rotation, u3 * 360.f);
}

// --------------------------------------------------------------- motion

struct FadeCase {
    float fading;
    float age; // seconds since spawn, lifeTime 1
    sf::Uint8 alpha;
};

class ParticleFading : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ParticleFading, AlphaAndColourAtAge) {
    const FadeCase c = GetParam();
    auto ps = manualSystem();
    ps->lifeTime = 1.f;
    ps->fading = c.fading;
    ps->startColor = sf::Color(0, 200, 100, 255);
    ps->endColor = sf::Color(200, 0, 100, 255);
    ASSERT_EQ(ps->spawn(), 1);
    ps->update(secs(c.age));
    const Particle& p = ps->particles.at(0);
    EXPECT_EQ(p.color.a, c.alpha);
    EXPECT_EQ(p.color.r, static_cast<sf::Uint8>(200.f * c.age));
    EXPECT_EQ(p.color.g, static_cast<sf::Uint8>(200.f - 200.f * c.age));
    EXPECT_EQ(p.color.b, 100);
    EXPECT_EQ(ps->vertices.at(0).color, p.color);
}

INSTANTIATE_TEST_SUITE_P(Alpha, ParticleFading,
                         ::testing::Values(FadeCase{0.5f, 0.75f, 127}, // 255 - 0.5 x 255 = 127.5, truncated
                                           FadeCase{0.5f, 0.875f, 63}, // 255 - 0.75 x 255 = 63.75
                                           FadeCase{0.5f, 0.5f, 255},  // not past the fading point yet
                                           FadeCase{0.f, 0.5f, 127},
                                           FadeCase{1.f, 0.875f, 255})); // fading 1: alpha never falls

TEST(ParticleMotion, SpeedForceRotationAndSizeInterpolateOverLife) {
    auto ps = manualSystem();
    ps->lifeTime = 2.f;
    ps->fireAngle = 0.f; // direction (1, 0)
    ps->startSpeed = 10.f;
    ps->endSpeed = 30.f;
    ps->startForce = {0.f, 1.f};
    ps->constantForce = {0.f, 2.f};
    ps->startRotation = 0.f;
    ps->endRotation = -90.f;
    ps->startSize = 1.f;
    ps->endSize = 5.f;
    ASSERT_EQ(ps->spawn(), 1);
    ps->update(secs(1.f)); // t = 0.5
    const Particle& p = ps->particles.at(0);
    EXPECT_FLOAT_EQ(p.force.y, 3.f);                 // 1 + 1 s x 2
    EXPECT_FLOAT_EQ(p.position.x, 20.f * 1.f * 1.f); // speed 20 x 1 s x (0 + 1)
    EXPECT_FLOAT_EQ(p.position.y, 20.f * 1.f * 3.f); // the force is scaled by the speed too
    EXPECT_FLOAT_EQ(p.rotation, 315.f);              // -45 kept in [0, 360)
    EXPECT_FLOAT_EQ(p.size, 3.f);
}

// --------------------------------------------------------------- layouts

class ParticleLayout : public ::testing::TestWithParam<bool> {};

TEST_P(ParticleLayout, CapacityTenAndExpiry) {
    const bool list = GetParam();
    auto ps = manualSystem(list);
    ps->lifeTime = 1.f;
    ps->setMaxParticles(10);
    EXPECT_EQ(ps->particles.size(), list ? 0u : 10u);
    ps->spawnCount = 4;
    EXPECT_EQ(ps->spawn(), 4);
    EXPECT_EQ(ps->spawn(), 4);
    EXPECT_EQ(ps->spawn(), 2); // the 11th and 12th are skipped
    EXPECT_EQ(ps->spawn(), 0);
    EXPECT_EQ(ps->activeCount, 10u);
    EXPECT_EQ(ps->liveParticleCount(), 10u);
    EXPECT_EQ(ps->particles.size(), 10u);

    ps->update(secs(1.f)); // all expire
    EXPECT_EQ(ps->activeCount, 0u);
    EXPECT_EQ(ps->liveParticleCount(), 0u);
    EXPECT_EQ(ps->particles.size(), list ? 0u : 10u);
    EXPECT_EQ(ps->vertices.size(), ps->particles.size() * 3u);
    EXPECT_EQ(ps->spawn(), 4); // room again
}

INSTANTIATE_TEST_SUITE_P(Both, ParticleLayout, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "GrowingList" : "Pool";
                         });

TEST(ParticleLayouts, PoolRevivesFirstDeadSlotAndKeepsDeadVertices) {
    auto ps = manualSystem(false);
    ps->setMaxParticles(4);
    ps->particleType = ParticleSystem::Points;
    ps->resetPool();
    ps->lifeTime = 1.f;
    ps->spawnCount = 2;
    ps->spawn(); // slots 0 and 1, at 0.0 s
    ps->spawnPosition = {10.f, 0.f};
    ps->update(secs(0.5f));
    ps->spawn();            // slots 2 and 3, at 0.5 s
    ps->update(secs(0.6f)); // slots 0 and 1 die
    ASSERT_FALSE(ps->particles[0].alive);
    ASSERT_FALSE(ps->particles[1].alive);
    EXPECT_EQ(ps->activeCount, 2u);
    const sf::Vector2f lastPosition = ps->vertices[0].position;
    EXPECT_NE(lastPosition, sf::Vector2f(0.f, 0.f));
    ps->update(secs(0.1f));
    EXPECT_EQ(ps->vertices[0].position, lastPosition); // a dead slot keeps its last vertex

    ps->spawnPosition = {-7.f, -7.f};
    ps->spawnCount = 1;
    ASSERT_EQ(ps->spawn(), 1);
    EXPECT_TRUE(ps->particles[0].alive);
    EXPECT_FALSE(ps->particles[1].alive);
    EXPECT_EQ(ps->vertices[0].position, sf::Vector2f(-7.f, -7.f));
}

TEST(ParticleLayouts, NeverUsedPoolSlotsHaveDefaultVertices) {
    auto ps = manualSystem(false);
    ps->setMaxParticles(3);
    for (const sf::Vertex& v : ps->vertices) {
        EXPECT_EQ(v.position, sf::Vector2f(0.f, 0.f));
        EXPECT_EQ(v.color, sf::Color::White);
    }
    for (const Particle& p : ps->particles)
        EXPECT_FALSE(p.alive);
}

TEST(ParticleLayouts, GrowingListDropsOnlyTheExpiredRunAtTheFront) {
    auto ps = manualSystem();
    ps->lifeTime = 1.f;
    ps->setParticleType(ParticleSystem::QuadsAsTriangles);
    ps->startSpeed = ps->endSpeed = 0.f; // particles stay where they were spawned
    ps->spawnPosition = {1.f, 0.f};
    ps->spawn(); // expires at 1.0
    ps->update(secs(0.4f));
    ps->spawnPosition = {2.f, 0.f};
    ps->spawn(); // expires at 1.4
    ps->lifeTime = 0.2f;
    ps->spawnPosition = {3.f, 0.f};
    ps->spawn(); // a short one behind a long one
    ps->lifeTime = 1.f;
    ps->update(secs(0.7f)); // 1.1 s: the first has expired, the third too but stays
    ASSERT_EQ(ps->particles.size(), 2u);
    EXPECT_EQ(ps->activeCount, 2u);
    ASSERT_EQ(ps->vertices.size(), 12u);
    EXPECT_EQ(ps->particles[0].position.x, 2.f);
    EXPECT_EQ(ps->particles[1].position.x, 3.f);
    EXPECT_LE(ps->particles[1].remainingLife(), sf::Time::Zero);
    // Vertices follow their particles after the front was dropped.
    for (std::size_t i = 0; i < 2; ++i) {
        sf::Vector2f centre;
        for (int v = 0; v < 4; ++v)
            centre += ps->vertices[i * 6 + v].position;
        EXPECT_NEAR(centre.x / 4.f, ps->particles[i].position.x, 1e-3f);
        EXPECT_NEAR(centre.y / 4.f, ps->particles[i].position.y, 1e-3f);
    }
}

// One spawn per update, each particle marked by its x position, living three
// updates: the list runs round its eight slots several times. After every
// update the particles are in creation order with their vertices in the same
// order, and the ones that survived it are where they were.
TEST(ParticleLayouts, GrowingListKeepsSurvivorsInPlaceAndInOrder) {
    for (ParticleSystem::Type type : {ParticleSystem::Points, ParticleSystem::Lines, ParticleSystem::Triangles,
                                      ParticleSystem::Quads, ParticleSystem::QuadsAsTriangles}) {
        SCOPED_TRACE(type);
        auto ps = manualSystem();
        ps->setParticleType(type);
        ps->maxParticles = 8;
        ps->lifeTime = 1.f;
        ps->startSpeed = ps->endSpeed = 0.f;
        ps->startSize = ps->endSize = 0.5f;
        const int n = ps->verticesPerParticle();
        for (int id = 1; id <= 30; ++id) {
            ps->spawnPosition = {static_cast<float>(id), 0.f};
            ASSERT_EQ(ps->spawn(), 1);
            std::vector<std::pair<float, const Particle*>> before;
            for (const Particle& p : ps->particles)
                before.emplace_back(p.position.x, &p);
            ps->update(secs(0.26f));

            const std::size_t live = ps->particles.size();
            ASSERT_EQ(live, static_cast<std::size_t>(std::min(id, 3))) << "after spawn " << id;
            ASSERT_EQ(ps->vertices.size(), live * static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < live; ++i) {
                const Particle& p = ps->particles[i];
                EXPECT_EQ(p.position.x, static_cast<float>(id - static_cast<int>(live) + 1 + static_cast<int>(i)));
                for (const auto& [x, address] : before) {
                    if (x == p.position.x) {
                        EXPECT_EQ(address, &p) << "particle " << x << " moved";
                    }
                }
                sf::Vector2f centre;
                const int corners = n == 6 ? 4 : n;
                for (int v = 0; v < corners; ++v)
                    centre += ps->vertices[i * n + v].position;
                EXPECT_NEAR(centre.x / static_cast<float>(corners), p.position.x, 1e-3f);
            }
        }
    }
}

TEST(ParticleLayouts, SwitchingDrawNewestOnTopClearsAllParticles) {
    auto ps = manualSystem(true);
    ps->maxParticles = 8;
    ps->spawnCount = 5;
    ps->spawn();
    ps->setDrawNewestOnTop(false);
    EXPECT_EQ(ps->activeCount, 0u);
    ASSERT_EQ(ps->particles.size(), 8u);
    for (const Particle& p : ps->particles)
        EXPECT_FALSE(p.alive);
    ps->spawn();
    ps->setDrawNewestOnTop(true);
    EXPECT_TRUE(ps->particles.empty());
    EXPECT_TRUE(ps->vertices.empty());
    EXPECT_EQ(ps->activeCount, 0u);
}

// --------------------------------------------------------------- vertices

TEST(ParticleVertices, CountsPerTypeAndDrawnPrimitive) {
    const int perParticle[8] = {1, 2, 1, 3, 1, 1, 4, 6};
    const sf::PrimitiveType drawn[8] = {sf::Points,        sf::Lines,       sf::LineStrip, sf::Triangles,
                                        sf::TriangleStrip, sf::TriangleFan, sf::Quads,     sf::Triangles};
    for (const ParticleSystem::Type type : ParticleSystem::AllTypes) {
        SCOPED_TRACE(type);
        for (bool list : {true, false}) {
            auto ps = manualSystem(list);
            ps->setParticleType(type);
            ps->spawnCount = 3;
            ps->spawn();
            ps->update(secs(0.01f));
            const std::size_t slots = list ? 3u : 1000u;
            EXPECT_EQ(ps->vertices.size(), slots * perParticle[type]);
            EXPECT_EQ(ParticleSystem::drawnPrimitiveFor(type), drawn[type]);
        }
    }
}

TEST(ParticleVertices, QuadsAsTrianglesIsADiamondOfTwoTriangles) {
    auto ps = manualSystem();
    ps->setParticleType(ParticleSystem::QuadsAsTriangles);
    ps->spawnPosition = {10.f, 20.f};
    ps->spawn();
    ASSERT_EQ(ps->vertices.size(), 6u);
    const auto& v = ps->vertices;
    // Scale 1 at spawn: top, right, bottom, left, then top and bottom again.
    const sf::Vector2f expected[6] = {{10, 19}, {11, 20}, {10, 21}, {9, 20}, {10, 19}, {10, 21}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].position.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(v[i].position.y, expected[i].y, 1e-5f) << i;
    }
    EXPECT_EQ(v[4].position, v[0].position);
    EXPECT_EQ(v[5].position, v[2].position);
}

TEST(ParticleVertices, LineStripJoinsTheParticlesPositions) {
    auto ps = manualSystem();
    ps->setParticleType(ParticleSystem::LineStrip);
    for (float x : {1.f, 2.f, 3.f}) {
        ps->spawnPosition = {x, -x};
        ps->spawn();
    }
    ps->update(secs(0.05f));
    ASSERT_EQ(ps->vertices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ps->vertices[i].position, ps->particles[i].position);
}

// The vertices equal what an sf::Transformable with the particle's position,
// rotation and scale makes of the unit points, computed per vertex here.
TEST(ParticleVertices, MatchTransformOfUnitPointsForEveryType) {
    const float pi = 0.0174533f;
    for (const ParticleSystem::Type type : ParticleSystem::AllTypes) {
        SCOPED_TRACE(type);
        auto ps = manualSystem();
        ps->setParticleType(type);
        ps->randomStartRotation = (type % 2) == 0;
        ps->startRotation = 10.f;
        ps->endRotation = 400.f;
        ps->startSize = 0.5f;
        ps->endSize = 7.f;
        ps->lifeTime = 3.f;
        ps->spawnCount = 5;
        ps->spawn();
        for (int step = 0; step < 4; ++step) {
            ps->update(secs(0.3f));
            ps->spawn();
        }
        const int n = ParticleSystem::verticesPerParticleFor(type);
        for (std::size_t i = 0; i < ps->particles.size(); ++i) {
            const Particle& p = ps->particles[i];
            sf::Transformable reference;
            reference.setPosition(p.position);
            reference.setRotation(p.rotation);
            reference.setScale(p.size, p.size);
            for (int k = 0; k < n; ++k) {
                const sf::Vertex& v = ps->vertices[i * n + k];
                sf::Vector2f expected = p.position;
                if (n > 1) {
                    float degrees = n == 6 ? (k < 4 ? k * 90.f - 90.f : (k == 4 ? -90.f : 90.f)) : k * 360.f / n - 90.f;
                    expected = reference.getTransform().transformPoint(std::cos(degrees * pi), std::sin(degrees * pi));
                }
                EXPECT_FLOAT_EQ(v.position.x, expected.x) << i << "/" << k;
                EXPECT_FLOAT_EQ(v.position.y, expected.y) << i << "/" << k;
                EXPECT_EQ(v.color, p.color);
            }
        }
    }
}

// --------------------------------------------------------------- Create particle

TEST(ParticleCreateFor, SpawnsNowAndOncePerUpdateForTheGivenTime) {
    auto ps = manualSystem();
    ps->createParticles(2.f);
    EXPECT_EQ(ps->particles.size(), 1u);
    int updates = 0;
    for (; updates < 200; ++updates)
        ps->update(secs(0.016f));
    // 2 s / 16 ms = 125 updates with the timer still at or above 0.
    EXPECT_EQ(ps->particles.size(), 126u);
}

TEST(ParticleCreateFor, IdleTimerSpawnsNothingEvenForUpdatesOfNoTime) {
    // A worker's first pass can come within the clock's resolution of its
    // start; with "Create particles on update" off such a pass creates nothing.
    auto ps = manualSystem();
    ps->createOnUpdate = false;
    ps->update(sf::Time::Zero);
    ps->update(secs(0.016f));
    EXPECT_EQ(ps->liveParticleCount(), 0u);

    // A running timer still spawns on an update of no time.
    ps->createParticles(0.05f);
    ps->update(sf::Time::Zero);
    EXPECT_EQ(ps->liveParticleCount(), 2u);
}

TEST(ParticleCreateFor, SpawnDelayCommitResetsTimersAndRaisesTinyDelays) {
    auto ps = manualSystem();
    ps->createParticles(5.f);
    ps->setSpawnDelay(0.f);
    EXPECT_FLOAT_EQ(ps->spawnDelay, 0.001f);
    EXPECT_EQ(ps->createForTimer, sf::Time::Zero);
    EXPECT_EQ(ps->spawnTimer, sf::Time::Zero);
    ps->setSpawnDelay(0.25f);
    EXPECT_FLOAT_EQ(ps->spawnDelay, 0.25f);
}

TEST(ParticleParameters, MaxParticlesCommitIsAtLeastOne) {
    auto ps = manualSystem(false);
    ps->setMaxParticles(-5);
    EXPECT_EQ(ps->maxParticles, 1u);
    EXPECT_EQ(ps->particles.size(), 1u);
    ps->setMaxParticles(42);
    EXPECT_EQ(ps->particles.size(), 42u);
}

// --------------------------------------------------------------- hostile values

TEST(ParticleHostile, ZeroOrNegativeSpawnDelayWithKeepUpSpawnsOncePerUpdate) {
    for (float delay : {0.f, -1.f, 1e-9f}) {
        SCOPED_TRACE(delay);
        ParticleSystem ps;
        ps.lifeTime = 100.f;
        ps.keepUpWithFrameRate = true;
        ps.spawnDelay = delay; // as a record may carry it; the panel never allows it
        ps.update(secs(0.5f));
        ps.update(secs(0.5f));
        EXPECT_EQ(ps.particles.size(), 2u);
    }
}

TEST(ParticleHostile, KeepUpWhenFullDoesNotSpinThroughEveryMissedSpawn) {
    ParticleSystem ps;
    ps.lifeTime = 5000.f;
    ps.maxParticles = 3;
    ps.keepUpWithFrameRate = true;
    ps.spawnDelay = 1e-6f;   // one microsecond
    ps.update(secs(1000.f)); // a billion missed spawns
    EXPECT_EQ(ps.particles.size(), 3u);
    EXPECT_GT(ps.spawnTimer, sf::Time::Zero);
    EXPECT_LE(ps.spawnTimer, sf::microseconds(1));
}

TEST(ParticleHostile, HugePoolIsServedUpToTheMemoryBound) {
    auto ps = manualSystem(false);
    ps->maxParticles = 4000000000u;
    EXPECT_FALSE(ps->resetPool());
    EXPECT_EQ(ps->maxParticles, 4000000000u); // kept, so the record still says it
    EXPECT_EQ(ps->particles.size(), ps->capacity());
    EXPECT_LT(ps->capacity(), 4000000000u);
    EXPECT_GT(ps->capacity(), 100000u);
    ps->spawnCount = 10;
    EXPECT_EQ(ps->spawn(), 10);
    ps->update(secs(0.016f));
    EXPECT_EQ(ps->activeCount, 10u);
    ps->setMaxParticles(5); // and shrinks back
    EXPECT_EQ(ps->particles.size(), 5u);
}

// Many huge systems (a project file of a few kilobytes can hold dozens) share
// one process-wide budget instead of taking the per-system bound each. (The
// budget is lowered here to keep the test small.)
TEST(ParticleHostile, ManyHugeSystemsShareOneMemoryBudget) {
    const std::size_t budget = ParticleSystem::particleMemoryBudget();
    const std::size_t before = ParticleSystem::totalParticleMemory();
    ParticleSystem::setParticleMemoryBudget(before + (std::size_t(24) << 20));
    {
        std::vector<std::unique_ptr<ParticleSystem>> systems;
        for (int i = 0; i < 12; ++i) {
            auto ps = manualSystem(i % 2 == 1); // pools and growing lists in turn
            ps->maxParticles = 4000000000u;
            ps->spawnCount = 2000000000;
            ps->resetPool();
            ps->spawn();
            EXPECT_LE(ps->particles.size(), ps->capacity());
            systems.push_back(std::move(ps));
            EXPECT_LE(ParticleSystem::totalParticleMemory(), ParticleSystem::particleMemoryBudget());
        }
        std::size_t held = 0;
        for (const auto& ps : systems)
            held += ps->particles.capacity() * sizeof(Particle) + ps->vertices.capacity() * sizeof(sf::Vertex);
        EXPECT_LE(held, std::size_t(24) << 20);
        EXPECT_GT(held, std::size_t(12) << 20);
        // The first systems got what there was; the budget ran out before the last.
        EXPECT_GT(systems[0]->particles.size(), 100000u);
        EXPECT_LT(systems.back()->particles.size(), 1000u);

        // A pool that shrinks gives its share back for the others.
        ASSERT_FALSE(systems[0]->drawNewestOnTop);
        systems[0]->setMaxParticles(10);
        EXPECT_EQ(systems[0]->particles.size(), 10u);
        systems.back()->spawn();
        EXPECT_GT(systems.back()->particles.size(), 1000u);
    }
    EXPECT_EQ(ParticleSystem::totalParticleMemory(), before); // and everything when it ends
    ParticleSystem::setParticleMemoryBudget(budget);
}

// The budget counts what a system holds twice over: its particles and
// vertices, and the copy of the vertices on the graphics card.
TEST(ParticleHostile, TheBudgetCountsTheGraphicsCardsCopyOfTheVertices) {
    const std::size_t before = ParticleSystem::totalParticleMemory();
    for (ParticleSystem::Type type :
         {ParticleSystem::Points, ParticleSystem::Triangles, ParticleSystem::QuadsAsTriangles}) {
        SCOPED_TRACE(type);
        auto ps = manualSystem(false);
        ps->setParticleType(type);
        ps->setMaxParticles(1000);
        const std::size_t perParticle =
            sizeof(Particle) + 2 * static_cast<std::size_t>(ps->verticesPerParticle()) * sizeof(sf::Vertex);
        EXPECT_EQ(ParticleSystem::totalParticleMemory() - before, 1000 * perParticle);
        // No system holds more than one update can go through in a frame.
        ps->setMaxParticles(4000000000);
        EXPECT_LE(ps->particles.size() * perParticle, ParticleSystem::maxParticleMemory);
        EXPECT_GT(ps->particles.size() * perParticle, ParticleSystem::maxParticleMemory - perParticle);
    }
    EXPECT_EQ(ParticleSystem::totalParticleMemory(), before);
}

TEST(ParticleHostile, UnknownTypeIsTreatedAsPoints) {
    // Numbers a damaged record can hold, outside the table.
    for (ParticleSystem::Type type : {static_cast<ParticleSystem::Type>(-1), static_cast<ParticleSystem::Type>(8),
                                      static_cast<ParticleSystem::Type>(42)}) {
        SCOPED_TRACE(type);
        auto ps = manualSystem();
        ps->setParticleType(type);
        ps->spawnCount = 3;
        ps->spawn();
        ps->update(secs(0.1f));
        EXPECT_EQ(ps->vertices.size(), 3u);
        EXPECT_EQ(ParticleSystem::drawnPrimitiveFor(type), sf::Points);
    }
}

TEST(ParticleHostile, TypeAssignedWithoutClearDoesNotWritePastTheVertices) {
    for (bool list : {true, false}) {
        auto ps = manualSystem(list);
        ps->spawnCount = 4;
        ps->spawn();
        ps->particleType = ParticleSystem::QuadsAsTriangles; // 3 -> 6 vertices each
        ps->update(secs(0.1f));
        ps->spawn();
        EXPECT_EQ(ps->vertices.size(), ps->particles.size() * 6u);
    }
}

TEST(ParticleHostile, ZeroLifeTimeExpiresAtOnce) {
    auto ps = manualSystem(false);
    ps->lifeTime = 0.f;
    ps->spawn();
    ps->update(secs(0.016f));
    EXPECT_EQ(ps->activeCount, 0u);
}

// --------------------------------------------------------------- thread

using orntest::eventually;

TEST(ParticleThread, WorkerUpdatesOnItsOwnAndStopsWhenSwitchedOff) {
    ParticleSystem ps;
    ps.lifeTime = 100.f;
    ps.setUseThread(true);
    EXPECT_TRUE(ps.threadRunning());
    // Nobody calls update here: the worker spawns and moves particles.
    EXPECT_TRUE(eventually([&] { return ps.liveParticleCount() >= 2; }));
    EXPECT_TRUE(eventually([&] {
        auto lock = ps.lockParameters();
        return !ps.particles.empty() && ps.particles.front().position != ps.spawnPosition;
    }));

    ps.setUseThread(false);
    EXPECT_TRUE(eventually([&] { return ps.threadStopped.load(); }));
    EXPECT_FALSE(ps.threadRunning());
    ASSERT_TRUE(ps.thread.joinable());
    ps.thread.join(); // returns: the loop has ended
    const std::size_t count = ps.liveParticleCount();

    ps.setUseThread(true); // can be started again
    EXPECT_TRUE(eventually([&] { return ps.liveParticleCount() > count; }));
}

TEST(ParticleThread, PanelWritesAndLayoutSwitchesWhileTheWorkerRuns) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->spawnCount = 20;
    ps->setUseThread(true);
    for (int i = 0; i < 40; ++i) {
        {
            auto lock = ps->lockParameters();
            ps->lifeTime = 0.5f + 0.01f * i;
            ps->startColor = sf::Color(i, 255 - i, 0);
            ps->fireAngle = static_cast<float>(i);
        }
        if (i % 10 == 0)
            ps->setDrawNewestOnTop(i % 20 == 0);
        if (i % 7 == 0)
            ps->setParticleType(static_cast<ParticleSystem::Type>(i % ParticleSystem::TypeCount));
        if (i % 5 == 0)
            ps->createParticles(0.1f);
        ps->updateEnabled = (i % 3) != 0;
        // The worker finishes a pass between two rounds of changes.
        const std::uint64_t passes = ps->threadPasses;
        ASSERT_TRUE(eventually([&] { return ps->threadPasses > passes; }));
    }
    EXPECT_TRUE(ps->threadRunning());
    ps.reset(); // destroys the system with its worker running
}

TEST(ParticleThread, InitRuntimeRestartsAndCopiesShareNothing) {
    ParticleSystem source;
    source.lifeTime = 3.f;
    source.fireAngle = 45.f;
    source.createOnUpdate = false;
    source.setPosition(5.f, 6.f);
    source.setUseThread(true);
    source.spawn();

    ParticleSystem copy;
    copy.copyParametersFrom(source);
    EXPECT_FLOAT_EQ(copy.lifeTime, 3.f);
    EXPECT_FLOAT_EQ(copy.fireAngle, 45.f);
    EXPECT_FALSE(copy.createOnUpdate);
    EXPECT_EQ(copy.getPosition(), sf::Vector2f(5.f, 6.f));
    EXPECT_TRUE(copy.useThread);
    EXPECT_TRUE(copy.threadRunning());
    EXPECT_EQ(copy.liveParticleCount(), 0u); // particles are not copied
    copy.initRuntime();
    EXPECT_TRUE(copy.threadRunning());
}

} // namespace
