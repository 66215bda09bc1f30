#include "particles/ParticleSystem.h"
#include "particles/ParticleDesign.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace {

constexpr float DegreesToRadians = 0.0174533f;
// The worker's period: at most 60 updates per second.
const sf::Time ThreadPeriod = sf::microseconds(16667);

struct TypeInfo {
    int verticesPerParticle;
    sf::PrimitiveType drawnAs;
};
constexpr std::array<TypeInfo, ParticleSystem::TypeCount> Types = {{
    {1, sf::Points},
    {2, sf::Lines},
    {1, sf::LineStrip},
    {3, sf::Triangles},
    {1, sf::TriangleStrip},
    {1, sf::TriangleFan},
    {4, sf::Quads},
    {6, sf::Triangles},
}};

bool knownType(ParticleSystem::Type type) { return type >= 0 && type < ParticleSystem::TypeCount; }

// Unit-space points of one particle with n vertices (n = 1, 2, 3, 4 or 6):
// `shape` is where the vertices sit before the particle's transform, `tex`
// where its texture coordinates come from (mapped onto the texture later).
// Computed once, so no trigonometry runs per vertex.
struct UnitShape {
    std::array<sf::Vector2f, 6> shape{};
    std::array<sf::Vector2f, 6> tex{};
};

sf::Vector2f unitPoint(float degrees) {
    const float radians = degrees * DegreesToRadians;
    return {std::cos(radians), std::sin(radians)};
}

UnitShape makeUnitShape(int n) {
    UnitShape u;
    if (n == 1)
        return u; // the centre, both for position and texture
    if (n == 6) {
        const float angles[6] = {-90.f, 0.f, 90.f, 180.f, -90.f, 90.f};
        for (int i = 0; i < 6; ++i)
            u.shape[i] = unitPoint(angles[i]);
    } else {
        for (int i = 0; i < n; ++i)
            u.shape[i] = unitPoint(static_cast<float>(i) * 360.f / static_cast<float>(n) - 90.f);
    }
    if (n == 4 || n == 6) {
        u.tex[0] = {-1.f, -1.f};
        u.tex[1] = {1.f, -1.f};
        u.tex[2] = {1.f, 1.f};
        u.tex[3] = {-1.f, 1.f};
        if (n == 6) {
            u.tex[4] = u.tex[0];
            u.tex[5] = u.tex[2];
        }
    } else {
        for (int i = 0; i < n; ++i)
            u.tex[i] = unitPoint(static_cast<float>(i) * 360.f / static_cast<float>(n) - 45.f);
    }
    return u;
}

const UnitShape& unitShape(int n) {
    static const std::array<UnitShape, 7> table = {UnitShape{},      makeUnitShape(1), makeUnitShape(2),
                                                   makeUnitShape(3), makeUnitShape(4), UnitShape{},
                                                   makeUnitShape(6)};
    return table[static_cast<std::size_t>(n)];
}

// A uniform value in [0, 1] from the C library generator (never seeded, so
// every run draws the same sequence).
float randomUnit() { return static_cast<float>(std::rand() % 32768) / 32767.f; }

// Truncates to an integer and keeps the low 8 bits; values no integer can
// hold (NaN, infinities, huge numbers) give 0 instead of undefined behaviour.
#if defined(__SSE__) || defined(_M_X64)
inline sf::Uint8 toByte(float value) {
    // The truncating conversion instruction gives 0x80000000 for what it
    // cannot represent, whose low byte is 0; no branch needed.
    return static_cast<sf::Uint8>(_mm_cvtt_ss2si(_mm_set_ss(value)));
}
#else
inline sf::Uint8 toByte(float value) {
    if (value >= -2147483648.f && value < 2147483648.f)
        return static_cast<sf::Uint8>(static_cast<std::int32_t>(value));
    return 0;
}
#endif

// sf::seconds, with values beyond the microsecond range clamped (NaN is 0)
// rather than overflowing the integer conversion.
sf::Time secondsToTime(float seconds) {
    const float us = seconds * 1000000.f;
    constexpr float limit = 4.6e18f; // about half the Int64 range, leaves room for sums
    if (us >= -limit && us <= limit)
        return sf::microseconds(static_cast<sf::Int64>(us));
    if (us > limit)
        return sf::microseconds(static_cast<sf::Int64>(limit));
    if (us < -limit)
        return sf::microseconds(-static_cast<sf::Int64>(limit));
    return sf::Time::Zero;
}

// Places a live particle's n vertices (vertex rule) and gives them its colour.
// The matrix is the one sf::Transformable builds for (position, rotation,
// scale = size) with origin (0, 0), evaluated in the same order, so the
// results are those of getTransform().transformPoint().
// Writes whole vertices: position, colour and the texture coordinates found
// in `texSource` (which may be `out` itself).
template <int N>
inline void placeVertices(const Particle& p, const UnitShape& unit, const sf::Vertex* texSource, sf::Vertex* out) {
    if (N == 1) {
        out[0].texCoords = texSource[0].texCoords;
        out[0].position = p.position;
        out[0].color = p.color;
        return;
    }
    float cosine = 1.f, sine = -0.f; // cos and sin of -0
    if (p.rotation != 0.f) {
        const float angle = -p.rotation * 3.141592654f / 180.f;
        cosine = std::cos(angle);
        sine = std::sin(angle);
    }
    const float sxc = p.size * cosine;
    const float syc = p.size * cosine;
    const float sxs = p.size * sine;
    const float sys = p.size * sine;
    const float a10 = -sxs;
    for (int i = 0; i < N; ++i) {
        const sf::Vector2f& u = unit.shape[i];
        // (sf::Vertex's constructors are out-of-line calls: fields are set one by one.)
        out[i].texCoords = texSource[i].texCoords;
        out[i].position.x = sxc * u.x + sys * u.y + p.position.x;
        out[i].position.y = a10 * u.x + syc * u.y + p.position.y;
        out[i].color = p.color;
    }
}

template <int N>
inline void placeVertices(const Particle& p, const UnitShape& unit, sf::Vertex* out) {
    placeVertices<N>(p, unit, out, out);
}

void placeVertices(int n, const Particle& p, sf::Vertex* out) {
    const UnitShape& unit = unitShape(n);
    switch (n) {
    case 1: placeVertices<1>(p, unit, out); break;
    case 2: placeVertices<2>(p, unit, out); break;
    case 3: placeVertices<3>(p, unit, out); break;
    case 4: placeVertices<4>(p, unit, out); break;
    default: placeVertices<6>(p, unit, out); break;
    }
}

// The per-update constants of step 6, copied out of the system so the loop
// works on locals.
struct Motion {
    float lifeTime;
    float seconds;
    sf::Vector2f forceStep;
    float startSpeed, speedRange;
    float startRotation, rotationRange;
    float startSize, sizeRange;
    float fading;
    bool interpolateRotation;
    bool fades;
    const ParticleDesignTables* design; // set when the system has a design
    // The design's values, copied here so that the walk keeps them in
    // registers (stores to particles could alias the tables' fields).
    bool colours, sizes, speeds, ageDrag, falls, turns, ranged;
    float rotationSpeed, ageScale;
    sf::Vector2f gravity;
    DesignRanges ranges;
};

inline float clampSteps(float x) {
    // maxss / minss: NaN gives 0.
    return std::min(std::max(0.f, x), float(ParticleDesignTables::Steps));
}

// The plain colour: start to end colour over the life, alpha fading out
// after `fading`.
inline void plainColour(Particle& p, const Motion& m, float t) {
    if (m.fades && t > m.fading)
        p.color.a = toByte(255.f - (t - m.fading) / (1.f - m.fading) * 255.f);
    p.color.r = toByte(p.startColor.r + (p.endColor.r - p.startColor.r) * t);
    p.color.g = toByte(p.startColor.g + (p.endColor.g - p.startColor.g) * t);
    p.color.b = toByte(p.startColor.b + (p.endColor.b - p.startColor.b) * t);
}

__attribute__((always_inline)) inline void advancePlain(Particle& p, const Motion& m) {
    const float remaining = static_cast<float>(p.life) / 1000000.f; // sf::Time::asSeconds
    const float t = (m.lifeTime - remaining) / m.lifeTime;
    p.force.x += m.forceStep.x;
    p.force.y += m.forceStep.y;
    const float speed = m.startSpeed + m.speedRange * t;
    const float step = speed * m.seconds;
    p.position.x += step * (p.force.x + p.direction.x);
    p.position.y += step * (p.force.y + p.direction.y);
    if (m.interpolateRotation)
        p.setRotation(m.startRotation + m.rotationRange * t);
    p.size = m.startSize + m.sizeRange * t;
    plainColour(p, m, t);
}

// The plain update with the design folded in (ParticleDesign.h): the step
// scaled by the speed curve and drag, the gravity velocity added, rotation
// speed, the size curve and the gradient, each from the tables; with random
// ranges, the particle's own life, size, rotation speed and gravity.
// Degrees one turn beyond [0, 360) brought into it, exactly as
// Particle::setRotation's fmod would (the difference is exact there), so the
// common case needs no fmod; others are left to setRotation.
inline float wrapOnce(float degrees) {
    // Selections rather than branches: with random rotation speeds, which
    // particles pass 360 is itself random.
    const float down = degrees >= 360.f && degrees < 720.f ? degrees - 360.f : degrees;
    return down < 0.f && down >= -360.f ? down + 360.f : down;
}

__attribute__((always_inline)) inline void advanceDesigned(Particle& p, const Motion& m) {
    const ParticleDesignTables& d = *m.design;
    const float remaining = static_cast<float>(p.life) / 1000000.f;
    float life = m.lifeTime, sizeFactor = 1.f, gravityFactor = 1.f, turn = m.rotationSpeed;
    if (m.ranged) {
        const std::uint32_t bits = particleVariationBits(p.seed, 0);
        life *= 1.f + m.ranges.life * particleVariation(bits, 0);
        sizeFactor = 1.f + m.ranges.size * particleVariation(bits, 1);
        turn += m.ranges.rotation * particleVariation(bits, 2);
        gravityFactor = 1.f + m.ranges.gravity * particleVariation(bits, 3);
    }
    const float age = life - remaining;
    const float t = age / life;
    // The two table entries around t and the fraction between them.
    const float x = clampSteps(t * float(ParticleDesignTables::Steps));
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    const ParticleDesignTables::Entry& a = d.byLife[i];
    const ParticleDesignTables::Entry& b = d.byLife[i + 1];
    p.force.x += m.forceStep.x;
    p.force.y += m.forceStep.y;
    float step = (m.startSpeed + m.speedRange * t) * m.seconds;
    if (m.speeds)
        step *= a.speed + (b.speed - a.speed) * f; // with drag folded in when every life is the same
    // A life of its own: drag and gravity from the age entries around the age.
    float fallFactor = a.fall + (b.fall - a.fall) * f;
    if (m.ranged && (m.ageDrag || m.falls)) {
        const float ageX = clampSteps(age * m.ageScale);
        const int k = static_cast<int>(ageX);
        const float g = ageX - static_cast<float>(k);
        const ParticleDesignTables::AgeEntry& u = d.byAge[k];
        const ParticleDesignTables::AgeEntry& v = d.byAge[k + 1];
        if (m.ageDrag)
            step *= u.drag + (v.drag - u.drag) * g;
        fallFactor = u.fall + (v.fall - u.fall) * g;
    }
    p.position.x += step * (p.force.x + p.direction.x);
    p.position.y += step * (p.force.y + p.direction.y);
    if (m.falls) {
        const float factor = fallFactor;
        const float fall = factor * gravityFactor * m.seconds;
        p.position.x += m.gravity.x * fall;
        p.position.y += m.gravity.y * fall;
    }
    if (m.interpolateRotation || m.turns) {
        const float r = wrapOnce(m.interpolateRotation ? m.startRotation + m.rotationRange * t + turn * age
                                                       : p.rotation + turn * m.seconds);
        if (r >= 0.f && r < 360.f)
            p.rotation = r; // what setRotation keeps, without the call
        else
            p.setRotation(r);
    }
    float size = (m.startSize + m.sizeRange * t) * sizeFactor;
    if (m.sizes)
        size *= a.size + (b.size - a.size) * f;
    p.size = size;
    if (m.colours)
        p.color = d.byLife[i + (f >= 0.5f ? 1 : 0)].colour; // the nearest entry
    else
        plainColour(p, m, t);
    // A particle of a shorter life that has run out behind one still living
    // (the growing list drops from the front only) is not seen.
    if (m.ranged && remaining <= 0.f)
        p.color.a = 0;
}

template <bool Designed>
__attribute__((always_inline)) inline void advance(Particle& p, const Motion& m) {
    if (Designed)
        advanceDesigned(p, m);
    else
        advancePlain(p, m);
}

// Growing list: one pass that ages every particle, drops the expired run at
// the front, moves the others and places their vertices. The particles stay
// in their slots; their vertices, all rewritten anyway, are written that run's
// length further forward, so the vertex array always begins with the first
// live particle. Returns how many were dropped.
template <int N, bool Designed>
std::size_t advanceList(ParticleList& particles, std::vector<sf::Vertex>& vertices, sf::Int64 dt,
                        const Motion& motion) {
    const Motion m = motion; // a local copy: nothing the loop stores can alias it
    const UnitShape& unit = unitShape(N);
    const std::size_t count = particles.size();
    sf::Vertex* verts = vertices.data();

    // The expired run at the front: aged, counted, dropped.
    std::size_t dropped = 0;
    for (; dropped < count; ++dropped) {
        particles[dropped].life -= dt;
        if (particles[dropped].life > 0)
            break;
    }
    // Everything after it stays, even a particle whose life has run out
    // behind one that still lives. The first of them is aged already.
    const std::size_t first = dropped;
    particles.forRuns(first, [&](Particle* run, std::size_t length, std::size_t index) {
        for (std::size_t k = 0; k < length; ++k, ++index) {
            Particle& p = run[k];
            if (index != first)
                p.life -= dt;
            advance<Designed>(p, m);
            // Read before written: the target lies `dropped` particles back.
            placeVertices<N>(p, unit, verts + index * N, verts + (index - dropped) * N);
        }
    });
    particles.dropFront(dropped);
    return dropped;
}

// Pool: ages live particles, marks the expired ones dead (their vertices keep
// their last state), moves the others and places their vertices. Returns the
// number that died and the lowest index among them.
template <int N, bool Designed>
std::size_t advancePool(ParticleList& particles, std::vector<sf::Vertex>& vertices, sf::Int64 dt, const Motion& motion,
                        std::size_t& lowestDead) {
    const Motion m = motion; // a local copy: nothing the loop stores can alias it
    const UnitShape& unit = unitShape(N);
    sf::Vertex* verts = vertices.data();
    std::size_t died = 0;
    particles.forRuns(0, [&](Particle* run, std::size_t length, std::size_t index) {
        for (std::size_t k = 0; k < length; ++k, ++index) {
            Particle& p = run[k];
            if (!p.alive)
                continue;
            p.life -= dt;
            if (p.life <= 0) {
                p.alive = false;
                if (died++ == 0)
                    lowestDead = index;
                continue;
            }
            advance<Designed>(p, m);
            placeVertices<N>(p, unit, verts + index * N);
        }
    });
    return died;
}

template <template <int> class Fn, typename... Args>
std::size_t dispatchByVertexCount(int n, Args&&... args) {
    switch (n) {
    case 1: return Fn<1>::run(std::forward<Args>(args)...);
    case 2: return Fn<2>::run(std::forward<Args>(args)...);
    case 3: return Fn<3>::run(std::forward<Args>(args)...);
    case 4: return Fn<4>::run(std::forward<Args>(args)...);
    default: return Fn<6>::run(std::forward<Args>(args)...);
    }
}

template <int N>
struct ListPass {
    template <typename... A>
    static std::size_t run(const Motion& m, A&&... a) {
        return m.design ? advanceList<N, true>(std::forward<A>(a)..., m)
                        : advanceList<N, false>(std::forward<A>(a)..., m);
    }
};
template <int N>
struct PoolPass {
    template <typename... A>
    static std::size_t run(const Motion& m, std::size_t& lowestDead, A&&... a) {
        return m.design ? advancePool<N, true>(std::forward<A>(a)..., m, lowestDead)
                        : advancePool<N, false>(std::forward<A>(a)..., m, lowestDead);
    }
};

// The process-wide budget of particle memory and the bytes of it held by all systems.
std::atomic<std::size_t> memoryBudget{ParticleSystem::defaultParticleMemoryBudget};
std::atomic<std::size_t> totalShares{0};

// Whether vertex buffers are used: the process-wide switch, and once known,
// whether the OpenGL driver offers them.
std::atomic<bool> buffersEnabled{true};

// Whether this thread is a system's worker (which must not read the
// Transformable: the main thread may be changing it).
thread_local bool inParticleWorker = false;
std::mutex availabilityMutex;
int availability = -1; // -1 unknown, 0 no, 1 yes

bool buffersUsable() {
    if (!buffersEnabled.load())
        return false;
    std::lock_guard<std::mutex> lock(availabilityMutex);
    if (availability < 0)
        availability = sf::VertexBuffer::isAvailable() ? 1 : 0;
    return availability == 1;
}

} // namespace

// ---------------------------------------------------------------- Particle

void Particle::setRotation(float degrees) {
    if (degrees >= 0.f && degrees < 360.f) { // already wrapped: fmod would return it unchanged
        rotation = degrees;
        return;
    }
    rotation = static_cast<float>(std::fmod(degrees, 360));
    if (rotation < 0)
        rotation += 360.f;
}

sf::Transform Particle::getTransform() const {
    sf::Transformable t;
    t.setPosition(position);
    t.setRotation(rotation);
    t.setScale(size, size);
    return t.getTransform();
}

// ------------------------------------------------------------ ParticleList

void ParticleList::reserve(std::size_t slots) {
    if (slots <= slots_.size())
        return;
    std::vector<Particle> grown(slots);
    for (std::size_t i = 0; i < count_; ++i)
        grown[i] = (*this)[i];
    slots_.swap(grown);
    head_ = 0;
}

void ParticleList::emplace_back() {
    if (count_ == slots_.size())
        reserve(std::max<std::size_t>(1, count_ * 2));
    (*this)[count_++] = Particle();
}

void ParticleList::dropFront(std::size_t n) {
    n = std::min(n, count_);
    head_ = n == count_ ? 0 : slot(n);
    count_ -= n;
}

void ParticleList::resize(std::size_t n) {
    slots_.assign(n, Particle());
    head_ = 0;
    count_ = n;
}

void ParticleList::release() {
    std::vector<Particle>().swap(slots_);
    head_ = count_ = 0;
}

// ---------------------------------------------------------- ParticleSystem

ParticleSystem::ParameterLock::ParameterLock(const ParticleSystem& system)
    : draw_(system.drawMutex),
      update_(system.updateMutex) {}

ParticleSystem::ParticleSystem() { initRuntime(); }

ParticleSystem::~ParticleSystem() {
    stopThread();
    std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
    vertexBuffer.reset();
    std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
    particles.release();
    std::vector<sf::Vertex>().swap(vertices);
    setMemoryShare(0);
}

int ParticleSystem::verticesPerParticleFor(Type type) {
    return knownType(type) ? Types[static_cast<std::size_t>(type)].verticesPerParticle : 1;
}

sf::PrimitiveType ParticleSystem::drawnPrimitiveFor(Type type) {
    return knownType(type) ? Types[static_cast<std::size_t>(type)].drawnAs : sf::Points;
}

void ParticleSystem::setVertexBuffersEnabled(bool on) { buffersEnabled = on; }

bool ParticleSystem::vertexBuffersEnabled() { return buffersEnabled.load(); }

std::size_t ParticleSystem::bytesPerParticle() const {
    // The vertices count twice: the array here and its copy in the graphics
    // card's vertex buffer (in the same memory with a software renderer).
    return sizeof(Particle) + 2 * static_cast<std::size_t>(verticesPerParticle()) * sizeof(sf::Vertex);
}

std::size_t ParticleSystem::affordableParticles() const {
    const std::size_t used = totalShares.load();
    const std::size_t budget = memoryBudget.load();
    const std::size_t left = used < budget ? budget - used : 0;
    return std::min(maxParticleMemory, memoryShare_ + left) / bytesPerParticle();
}

std::size_t ParticleSystem::capacity() const { return std::min<std::size_t>(maxParticles, affordableParticles()); }

std::size_t ParticleSystem::totalParticleMemory() { return totalShares.load(); }

void ParticleSystem::setParticleMemoryBudget(std::size_t bytes) { memoryBudget = bytes; }

std::size_t ParticleSystem::particleMemoryBudget() { return memoryBudget.load(); }

bool ParticleSystem::setMemoryShare(std::size_t bytes) {
    if (bytes <= memoryShare_) {
        totalShares -= memoryShare_ - bytes;
        memoryShare_ = bytes;
        return true;
    }
    const std::size_t more = bytes - memoryShare_;
    const std::size_t budget = memoryBudget.load();
    std::size_t used = totalShares.load();
    do {
        if (used > budget || more > budget - used)
            return false;
    } while (!totalShares.compare_exchange_weak(used, used + more));
    memoryShare_ = bytes;
    return true;
}

void ParticleSystem::initRuntime() {
    const bool wanted = useThread.load();
    stopThread();
    {
        std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
        std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
        if (vertexBuffer)
            vertexBuffer->setPrimitiveType(drawnPrimitiveFor(particleType));
        clear();
        resetPool();
    }
    if (wanted)
        setUseThread(true);
}

void ParticleSystem::copyParametersFrom(const ParticleSystem& other) {
    if (&other == this)
        return;
    stopThread();
    {
        std::lock_guard<std::recursive_mutex> otherLock(other.updateMutex);
        std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
        setPosition(other.getPosition());
        setRotation(other.getRotation());
        setScale(other.getScale());
        setOrigin(other.getOrigin());
        spawnPosition = other.spawnPosition;
        maxParticles = other.maxParticles;
        lifeTime = other.lifeTime;
        particleType = other.particleType;
        startRotation = other.startRotation;
        endRotation = other.endRotation;
        spawnCount = other.spawnCount;
        spawnDelay = other.spawnDelay;
        constantForce = other.constantForce;
        startForce = other.startForce;
        startSize = other.startSize;
        endSize = other.endSize;
        startSpeed = other.startSpeed;
        endSpeed = other.endSpeed;
        fireAngle = other.fireAngle;
        fireRotation = other.fireRotation;
        minSpeedMultiplier = other.minSpeedMultiplier;
        maxSpeedMultiplier = other.maxSpeedMultiplier;
        startColor = other.startColor;
        endColor = other.endColor;
        fading = other.fading;
        randomStartRotation = other.randomStartRotation;
        createOnUpdate = other.createOnUpdate;
        texture = other.texture;
        keepUpWithFrameRate = other.keepUpWithFrameRate;
        drawNewestOnTop = other.drawNewestOnTop.load();
        useThread = other.useThread.load();
        updateEnabled = other.updateEnabled.load();
        effect_ = other.effect_ ? std::make_unique<ParticleDesign>(*other.effect_) : nullptr;
        tables_ = other.tables_ ? std::make_unique<ParticleDesignTables>(*other.tables_) : nullptr;
        effectTime_ = sf::Time::Zero;
        spawnTimer = sf::Time::Zero;
        createForTimer = sf::Time::Zero;
    }
    initRuntime();
}

// ---------------------------------------------------------------- spawning

void ParticleSystem::matchVertexCount() {
    // The type is meant to change only together with clear (setParticleType,
    // readRecord); should it have been assigned alone, the vertex array is
    // resized so no particle writes past it.
    const std::size_t wanted = particles.size() * static_cast<std::size_t>(verticesPerParticle());
    if (vertices.size() != wanted)
        vertices.resize(wanted);
}

bool ParticleSystem::spawnOne() {
    const int n = verticesPerParticle();
    const bool list = drawNewestOnTop.load();
    std::size_t index;
    if (list) {
        index = particles.size();
        if (index >= capacity())
            return false;
        if (index >= particles.capacity() || (index + 1) * static_cast<std::size_t>(n) > vertices.capacity()) {
            // Room for more: twice the particles (at least 64), as far as the
            // system's bounds and the process-wide budget allow, reserved
            // before it is allocated.
            // (Memory held from an earlier layout stays counted.)
            const std::size_t heldShare = memoryShare_;
            std::size_t wanted = std::min(capacity(), std::max<std::size_t>(index * 2, 64));
            while (wanted > index && !setMemoryShare(std::max(memoryShare_, wanted * bytesPerParticle())))
                wanted = std::min(wanted - 1, capacity()); // another system's worker took from the budget
            if (wanted <= index)
                return false;
            try {
                particles.reserve(wanted);
                vertices.reserve(wanted * static_cast<std::size_t>(n));
            } catch (const std::bad_alloc&) {
                setMemoryShare(heldShare);
                return false;
            }
        }
        particles.emplace_back();
        vertices.resize(vertices.size() + static_cast<std::size_t>(n));
    } else {
        index = firstFreeHint_;
        while (index < particles.size() && particles[index].alive)
            ++index;
        if (index >= particles.size()) {
            firstFreeHint_ = particles.size();
            return false;
        }
        firstFreeHint_ = index + 1;
    }

    Particle& p = particles[index];
    p.life = secondsToTime(lifeTime).asMicroseconds();
    p.force = startForce;
    p.color = p.startColor = startColor;
    p.endColor = endColor;
    p.alive = true;

    const float angle = (randomUnit() * fireAngle + fireRotation) * DegreesToRadians;
    const float multiplier = (maxSpeedMultiplier - minSpeedMultiplier) * randomUnit() + minSpeedMultiplier;
    p.direction = {std::cos(angle) * multiplier, std::sin(angle) * multiplier};
    p.setRotation(randomStartRotation ? randomUnit() * 360.f : 0.f);
    p.size = 1.f;

    if (list && texture)
        applyTexCoords(index);
    if (effect_) {
        p.position = spawnPosition + effectSpawnOffset();
        const ParticleDesignTables& d = *tables_;
        if (d.ranged) {
            p.seed = static_cast<std::uint16_t>(std::rand() & 0xFFFF);
            const std::uint32_t bits = particleVariationBits(p.seed, 0);
            p.life = secondsToTime(lifeTime * (1.f + d.ranges.life * particleVariation(bits, 0))).asMicroseconds();
            p.direction *= 1.f + d.ranges.speed * particleVariation(particleVariationBits(p.seed, 1), 0);
        }
        if (d.world) {
            // Born where the emitter is now, moving in its direction; from
            // then on in the coordinates of what the item is drawn in.
            const float* a = emitterTransform_.getMatrix();
            p.position = emitterTransform_.transformPoint(p.position);
            p.direction = {a[0] * p.direction.x + a[4] * p.direction.y, a[1] * p.direction.x + a[5] * p.direction.y};
        }
    } else {
        p.position = spawnPosition;
    }
    ++activeCount;
    computeVertices(index);
    return true;
}

int ParticleSystem::spawn() {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    if (!inParticleWorker)
        emitterTransform_ = getTransform();
    matchVertexCount();
    int created = 0;
    for (std::int32_t i = 0; i < spawnCount; ++i) {
        if (!spawnOne())
            break;
        ++created;
    }
    return created;
}

void ParticleSystem::computeVertices(std::size_t index) {
    const int n = verticesPerParticle();
    placeVertices(n, particles[index], &vertices[index * static_cast<std::size_t>(n)]);
}

void ParticleSystem::applyTexCoords(std::size_t index) {
    const int n = verticesPerParticle();
    const UnitShape& unit = unitShape(n);
    const sf::Vector2u size = texture->getSize();
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    sf::Vertex* out = &vertices[index * static_cast<std::size_t>(n)];
    for (int i = 0; i < n; ++i)
        out[i].texCoords = {(unit.tex[i].x + 1.f) * 0.5f * w, (unit.tex[i].y + 1.f) * 0.5f * h};
}

// ---------------------------------------------------------------- update

void ParticleSystem::update(sf::Time dt) {
    sf::Clock clock;
    simulate(dt);
    uploadVertices();
    updateTime = clock.getElapsedTime();
}

void ParticleSystem::simulate(sf::Time dt) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    if (!inParticleWorker)
        emitterTransform_ = getTransform();

    if (createOnUpdate) {
        spawnTimer -= dt;
        const sf::Time delay = secondsToTime(spawnDelay);
        while (spawnTimer <= sf::Time::Zero) {
            const int created = spawn();
            spawnTimer += delay;
            // A delay of zero (or less) would never bring the timer above 0:
            // such a system spawns once per update instead of hanging here.
            if (!keepUpWithFrameRate || delay <= sf::Time::Zero)
                break;
            // Nothing was created (full, or a spawn count of 0), and nothing
            // frees room before the loop ends: the remaining passes would only
            // add the delay, so add it all at once.
            if (created == 0 && spawnTimer <= sf::Time::Zero) {
                const sf::Int64 passes = -spawnTimer.asMicroseconds() / delay.asMicroseconds() + 1;
                spawnTimer += sf::microseconds(passes * delay.asMicroseconds());
            }
        }
    }

    // "Create for" spawning runs while the timer has time left. A timer at
    // zero is idle: an update covering no time (a worker's first pass comes
    // microseconds after it starts) must not spawn from it.
    const bool creating = createForTimer > sf::Time::Zero;
    createForTimer -= dt;
    if (creating && createForTimer >= sf::Time::Zero)
        spawn();

    if (effect_)
        runEffectBursts(dt);

    const sf::Int64 dtUs = dt.asMicroseconds();
    Motion m{};
    m.lifeTime = lifeTime;
    m.seconds = dt.asSeconds();
    m.forceStep = m.seconds * constantForce;
    m.startSpeed = startSpeed;
    m.speedRange = endSpeed - startSpeed;
    m.startRotation = startRotation;
    m.rotationRange = endRotation - startRotation;
    m.startSize = startSize;
    m.sizeRange = endSize - startSize;
    m.fading = fading;
    m.interpolateRotation = !randomStartRotation;
    m.fades = fading < 1.f;
    m.design = nullptr;
    if (effect_) {
        if (tables_->lifeTime != lifeTime)
            tables_->build(*effect_, lifeTime);
        const ParticleDesignTables& d = *tables_;
        m.design = &d;
        m.colours = d.colours;
        m.sizes = d.sizes;
        m.speeds = d.speeds;
        m.ageDrag = d.drags && d.ranged;
        m.falls = d.falls;
        m.turns = d.turns;
        m.ranged = d.ranged;
        m.rotationSpeed = d.rotationSpeed;
        m.ageScale = d.ageScale;
        m.gravity = d.gravity;
        m.ranges = d.ranges;
    }

    const int n = verticesPerParticle();
    matchVertexCount();
    if (drawNewestOnTop) {
        const std::size_t dropped = dispatchByVertexCount<ListPass>(n, m, particles, vertices, dtUs);
        if (dropped != 0) {
            vertices.resize(particles.size() * static_cast<std::size_t>(n));
            activeCount -= static_cast<std::uint32_t>(std::min<std::size_t>(dropped, activeCount));
        }
    } else {
        std::size_t lowestDead = 0;
        const std::size_t died = dispatchByVertexCount<PoolPass>(n, m, lowestDead, particles, vertices, dtUs);
        if (died != 0) {
            activeCount -= static_cast<std::uint32_t>(std::min<std::size_t>(died, activeCount));
            firstFreeHint_ = std::min(firstFreeHint_, lowestDead);
        }
    }
}

void ParticleSystem::uploadVertices() {
    if (!buffersUsable())
        return;
    // The main thread may change the vertices (spawn, clear) between the
    // simulation and this upload, so they are read under updateMutex too.
    std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
    std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
    if (vertices.empty())
        return;
    if (!vertexBuffer) {
        vertexBuffer = std::make_unique<sf::VertexBuffer>(drawnPrimitiveFor(particleType), sf::VertexBuffer::Stream);
    }
    vertexBuffer->setPrimitiveType(drawnPrimitiveFor(particleType));
    // The buffer keeps its storage while the vertices fit: room for as many
    // as the vertex array holds, and one more, since SFML gives a buffer new
    // storage (which the driver allocates and clears) whenever an update from
    // its start covers all of it. Only the vertices in use are drawn.
    // A buffer more than twice that size (the array was given back) shrinks.
    const std::size_t count = vertices.size();
    const std::size_t room = std::max(count, vertices.capacity()) + 1;
    if (vertexBuffer->getVertexCount() <= count || vertexBuffer->getVertexCount() / 2 > room) {
        uploadedCount_ = 0;
        if (!vertexBuffer->create(room))
            return;
    }
    uploadedCount_ = vertexBuffer->update(vertices.data(), count, 0) ? count : 0;
}

// ------------------------------------------------------- clear, pool, texture

void ParticleSystem::clear() {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    particles.clear();
    vertices.clear();
    activeCount = 0;
    firstFreeHint_ = 0;
}

bool ParticleSystem::resetPool() {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    if (drawNewestOnTop)
        return true;
    clear();
    const std::size_t perParticle = static_cast<std::size_t>(verticesPerParticle());
    // The memory of another size (or type) is given back first, so that what
    // the system holds is exactly its share of the process-wide budget.
    std::size_t count = capacity();
    if (particles.capacity() != count || vertices.capacity() != count * perParticle) {
        particles.release();
        std::vector<sf::Vertex>().swap(vertices);
        setMemoryShare(0);
        count = capacity();
        // Another system's worker may take from the budget meanwhile.
        while (count > 0 && !setMemoryShare(count * bytesPerParticle()))
            count = std::min(count - 1, capacity());
    }
    try {
        particles.resize(count);
        vertices.resize(count * perParticle);
    } catch (const std::bad_alloc&) {
        particles.release();
        std::vector<sf::Vertex>().swap(vertices);
        setMemoryShare(0);
        return false;
    }
    // Slots get the texture's coordinates now, so a pool rebuilt for a new
    // size or type keeps showing the texture.
    if (texture)
        for (std::size_t i = 0; i < count; ++i)
            applyTexCoords(i);
    return count == maxParticles;
}

void ParticleSystem::setTexture(const sf::Texture* tex) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    texture = tex;
    if (!tex)
        return;
    for (std::size_t i = 0; i < particles.size(); ++i)
        applyTexCoords(i);
}

// ---------------------------------------------------------------- drawing

void ParticleSystem::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
    std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
    // World-space particles carry the item's transform from their birth.
    if (!tables_ || !tables_->world)
        states.transform *= getTransform();
    states.texture = texture;
    if (vertices.empty())
        return;
    if (buffersUsable()) {
        if (vertexBuffer && uploadedCount_ > 0)
            target.draw(*vertexBuffer, 0, uploadedCount_, states);
    } else {
        target.draw(vertices.data(), vertices.size(), drawnPrimitiveFor(particleType), states);
    }
}

// ---------------------------------------------------------------- thread

void ParticleSystem::threadLoop() {
    inParticleWorker = true;
    threadStopped = false;
    sf::Clock sinceLast;
    for (;;) {
        sf::Clock pass;
        const sf::Time dt = sinceLast.restart();
        if (updateEnabled)
            update(dt);
        ++threadPasses;
        {
            std::lock_guard<std::mutex> lock(threadMutex_);
            if (!useThread) {
                threadStopped = true;
                return;
            }
        }
        const sf::Time spent = pass.getElapsedTime();
        if (spent < ThreadPeriod)
            sf::sleep(ThreadPeriod - spent);
    }
}

void ParticleSystem::launchThread() {
    // Called with threadMutex_ held. A worker that has not yet returned will
    // see useThread on and keep going; one that has returned is joined first.
    if (thread.joinable() && !threadStopped)
        return;
    if (thread.joinable())
        thread.join();
    threadStopped = false;
    thread = std::thread(&ParticleSystem::threadLoop, this);
}

void ParticleSystem::setUseThread(bool on) {
    std::lock_guard<std::mutex> lock(threadMutex_);
    useThread = on;
    if (on)
        launchThread();
}

bool ParticleSystem::threadRunning() const { return thread.joinable() && !threadStopped; }

void ParticleSystem::stopThread() {
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        useThread = false;
    }
    if (!thread.joinable())
        return;
    // Give the loop about a second to notice, then wait for it regardless:
    // it must never outlive the system it updates.
    for (int waited = 0; waited < 1000 && !threadStopped; ++waited)
        sf::sleep(sf::milliseconds(1));
    thread.join();
}

// ------------------------------------------------------- panel operations

void ParticleSystem::setMaxParticles(long long count) {
    const long long limited = std::clamp<long long>(count, 1, std::numeric_limits<std::uint32_t>::max());
    std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
    std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
    // The panel shows what the system can really hold.
    maxParticles = static_cast<std::uint32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(limited), std::max<std::size_t>(affordableParticles(), 1)));
    resetPool();
}

void ParticleSystem::setParticleType(Type type) {
    std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
    std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
    particleType = type;
    if (vertexBuffer)
        vertexBuffer->setPrimitiveType(drawnPrimitiveFor(type));
    clear();
    resetPool();
}

void ParticleSystem::setSpawnCount(int count) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    spawnCount = count;
}

void ParticleSystem::setSpawnDelay(float seconds) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    spawnDelay = seconds >= 0.001f ? seconds : 0.001f; // NaN too becomes 0.001
    spawnTimer = sf::Time::Zero;
    createForTimer = sf::Time::Zero;
}

void ParticleSystem::setDrawNewestOnTop(bool on) {
    std::lock_guard<std::recursive_mutex> drawLock(drawMutex);
    std::lock_guard<std::recursive_mutex> updateLock(updateMutex);
    if (drawNewestOnTop == on)
        return;
    drawNewestOnTop = on;
    clear();
    resetPool();
    setTexture(texture);
}

void ParticleSystem::setKeepUpWithFrameRate(bool on) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    if (keepUpWithFrameRate == on)
        return;
    keepUpWithFrameRate = on;
    spawnTimer = sf::Time::Zero;
    createForTimer = sf::Time::Zero;
}

void ParticleSystem::createParticles(float seconds) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    createForTimer = secondsToTime(seconds);
    spawn();
}

std::size_t ParticleSystem::liveParticleCount() const {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    return drawNewestOnTop ? particles.size() : activeCount;
}
