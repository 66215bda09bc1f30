// Particle-system update cost at a steady number of live particles.
//
// Each system spawns at 60 updates per second with a lifetime of 1 s, so
// about N particles live and N/60 are born and expire per update, as in a
// running effect. Rotation, size, colour and fading all interpolate, so no
// per-particle work is skipped. Counters: particles = live particles, and
// items/s = particle updates per second on one core.
//
//   BM_Simulate   moving the particles and computing their vertices
//   BM_Upload     copying the vertices into the GPU vertex buffer
//   BM_Update     both, as the editor runs them each frame
//   BM_Design     the same system with a design (four colour stops, size and
//                 speed curves, rotation speed, gravity, drag) against its
//                 plain twin, alternating in one loop: counter "ratio" is
//                 the designed update's time per live particle over the
//                 plain one's
//   BM_DesignRanged the same with random ranges of life, size, speed,
//                 rotation speed and gravity (each particle its own values)
//   BM_CopyBound  the peer: memcpy of as many bytes as the system's vertices
//                 take, in the same run (one core's copy bound)
//
// The upload needs an OpenGL context: run under xvfb-run -a. Arguments:
// primitive type (0 "Points", 7 "Quads(triangles)"), live particles, layout
// (1 growing list, 0 pool).
#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/Window/Context.hpp>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const sf::Time FrameTime = sf::microseconds(16666);

// One OpenGL context for the whole run, active on the benchmark thread.
void ensureContext() {
    static sf::Context context;
    context.setActive(true);
}

std::unique_ptr<ParticleSystem> steadySystem(ParticleSystem::Type type, int live, bool list) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->setParticleType(type);
    ps->lifeTime = 1.f;
    ps->spawnDelay = FrameTime.asSeconds();
    ps->spawnCount = live / 60;
    ps->maxParticles = static_cast<std::uint32_t>(live + live / 20);
    ps->fireAngle = 360.f;
    ps->minSpeedMultiplier = 0.5f;
    ps->maxSpeedMultiplier = 1.5f;
    ps->constantForce = {0.f, 9.8f};
    ps->startRotation = 0.f;
    ps->endRotation = 270.f;
    ps->startSize = 1.f;
    ps->endSize = 6.f;
    ps->startColor = sf::Color(255, 200, 40, 255);
    ps->endColor = sf::Color(90, 10, 160, 255);
    ps->fading = 0.6f;
    ps->setDrawNewestOnTop(list);
    ps->resetPool();
    for (int i = 0; i < 70; ++i) // past one lifetime: births and deaths balance
        ps->simulate(FrameTime);
    return ps;
}

void report(benchmark::State& state, const ParticleSystem& ps) {
    const auto live = static_cast<double>(ps.liveParticleCount());
    state.counters["particles"] = live;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * live));
}

void BM_Simulate(benchmark::State& state) {
    ParticleSystem::setVertexBuffersEnabled(false);
    auto ps = steadySystem(static_cast<ParticleSystem::Type>(state.range(0)), static_cast<int>(state.range(1)),
                           state.range(2) != 0);
    for (auto _ : state) {
        ps->simulate(FrameTime);
        benchmark::DoNotOptimize(ps->vertices.data());
    }
    report(state, *ps);
}

void BM_Upload(benchmark::State& state) {
    ParticleSystem::setVertexBuffersEnabled(true);
    ensureContext();
    if (!sf::VertexBuffer::isAvailable()) {
        state.SkipWithError("vertex buffers are not available");
        return;
    }
    auto ps = steadySystem(static_cast<ParticleSystem::Type>(state.range(0)), static_cast<int>(state.range(1)),
                           state.range(2) != 0);
    ps->uploadVertices();
    for (auto _ : state)
        ps->uploadVertices();
    report(state, *ps);
    state.counters["MB/upload"] = static_cast<double>(ps->vertices.size() * sizeof(sf::Vertex)) / 1e6;
}

void BM_Update(benchmark::State& state) {
    ParticleSystem::setVertexBuffersEnabled(true);
    ensureContext();
    auto ps = steadySystem(static_cast<ParticleSystem::Type>(state.range(0)), static_cast<int>(state.range(1)),
                           state.range(2) != 0);
    for (auto _ : state)
        ps->update(FrameTime);
    report(state, *ps);
}

void designAgainstPlain(benchmark::State& state, bool ranged) {
    ParticleSystem::setVertexBuffersEnabled(false);
    const auto type = static_cast<ParticleSystem::Type>(state.range(0));
    const int live = static_cast<int>(state.range(1));
    const bool list = state.range(2) != 0;
    auto plain = steadySystem(type, live, list);
    auto designed = steadySystem(type, live, list);
    ParticleDesign d;
    d.gradient = {
        {0.f, {255, 230, 120, 255}}, {0.35f, {255, 120, 20, 230}}, {0.8f, {180, 30, 10, 120}}, {1.f, {60, 10, 5, 0}}};
    d.sizeCurve = {{0.f, 1.f}, {0.3f, 1.4f}, {1.f, 0.2f}};
    d.speedCurve = {{0.f, 1.f}, {1.f, 0.5f}};
    d.rotationSpeed = 90.f;
    d.gravity = {0.f, -40.f};
    d.drag = 0.5f;
    if (ranged)
        d.ranges = {0.3f, 0.5f, 0.5f, 45.f, 0.5f};
    designed->setDesign(d);
    for (int i = 0; i < 70; ++i)
        designed->simulate(FrameTime);
    using Clock = std::chrono::steady_clock;
    Clock::duration plainTime{}, designedTime{};
    double plainParticles = 0.0, designedParticles = 0.0; // summed over the iterations
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain->simulate(FrameTime);
        const auto t1 = Clock::now();
        designed->simulate(FrameTime);
        const auto t2 = Clock::now();
        plainTime += t1 - t0;
        designedTime += t2 - t1;
        plainParticles += static_cast<double>(plain->liveParticleCount());
        designedParticles += static_cast<double>(designed->liveParticleCount());
        benchmark::DoNotOptimize(plain->vertices.data());
        benchmark::DoNotOptimize(designed->vertices.data());
    }
    report(state, *designed);
    // Per particle: random lives change how many live at a time.
    const double plainEach = plainParticles > 0.0 ? static_cast<double>(plainTime.count()) / plainParticles : 0.0;
    const double designedEach =
        designedParticles > 0.0 ? static_cast<double>(designedTime.count()) / designedParticles : 0.0;
    state.counters["ratio"] = plainEach > 0.0 ? designedEach / plainEach : 0.0;
}

void BM_Design(benchmark::State& state) { designAgainstPlain(state, false); }
void BM_DesignRanged(benchmark::State& state) { designAgainstPlain(state, true); }

void BM_CopyBound(benchmark::State& state) {
    auto ps = steadySystem(static_cast<ParticleSystem::Type>(state.range(0)), static_cast<int>(state.range(1)),
                           state.range(2) != 0);
    const std::size_t bytes = ps->vertices.size() * sizeof(sf::Vertex);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    report(state, *ps);
    state.counters["MB/upload"] = static_cast<double>(bytes) / 1e6;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int list : {1, 0}) {
        b->Args({ParticleSystem::QuadsAsTriangles, 10000, list});
        b->Args({ParticleSystem::QuadsAsTriangles, 100000, list});
        b->Args({ParticleSystem::Points, 10000, list});
        b->Args({ParticleSystem::Points, 100000, list});
        b->Args({ParticleSystem::Points, 500000, list});
    }
    // The largest pools one system may hold (ParticleSystem::maxParticleMemory).
    b->Args({ParticleSystem::QuadsAsTriangles, 160000, 0});
    b->Args({ParticleSystem::Points, 490000, 0});
    b->ArgNames({"type", "live", "list"});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Simulate)->Apply(Sizes);
BENCHMARK(BM_Upload)->Apply(Sizes);
BENCHMARK(BM_Update)->Apply(Sizes);
BENCHMARK(BM_Design)->Apply(Sizes);
BENCHMARK(BM_DesignRanged)->Apply(Sizes);
BENCHMARK(BM_CopyBound)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
