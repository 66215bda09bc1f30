#pragma once
// ParticleSystem: the particle-system item. It emits particles from a spawn
// point in random directions inside a fan, moves them with a speed and forces,
// interpolates rotation, size and colour over a fixed lifetime and fades them
// out. All particles share one vertex array (and one GPU vertex buffer) drawn
// with one primitive type and one texture.
//
// Index of this file:
//   Particle              one particle (position, rotation, size, colours, life)
//   ParticleList          the particles of a system, in order
//   ParticleSystem        the system: parameters, runtime state, operations
//     - parameters        public fields, guarded by updateMutex (see "Threads")
//     - runtime state     particles, vertices, timers, thread flags
//     - panel operations  lockParameters() and setters that keep the worker safe
//     - update / draw / thread
//
// Threads: a system is updated either by its owner on the main thread (update)
// or by a worker thread of its own (useThread). Every change of particles,
// vertices, timers or parameters happens under updateMutex; uploading to and
// drawing the vertex buffer happens under drawMutex. Where both are needed,
// drawMutex is taken first. Both mutexes are recursive. The worker only ever
// holds one of them at a time.
//
// Parameters may be written from the main thread while the worker runs only
// while holding lockParameters(), or through the setters below (which lock
// for themselves). Reading on the main thread needs no lock, since only the
// main thread writes parameters.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/PrimitiveType.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace sf {
class Texture;
class VertexBuffer;
class RenderTarget;
} // namespace sf

struct ParticleDesign;
struct ParticleDesignTables;

// One particle. Its transform is (position, rotation, scale = size in both
// axes), kept as plain values so that a system of hundreds of thousands of
// particles stays compact; getTransform() gives the same matrix an
// sf::Transformable with these values would.
class Particle {
public:
    sf::Color color{0, 0, 0, 255};      // current colour
    sf::Color startColor{0, 0, 0, 255}; // copied from the system at spawn
    sf::Color endColor{0, 0, 0, 255};   // copied from the system at spawn
    float rotation = 0.f;               // degrees, kept in [0, 360)
    // Remaining life in microseconds: the sf::Time value, kept as its raw
    // count because sf::Time's operators are out-of-line calls and this field
    // is aged for every particle in every update.
    sf::Int64 life = 0;
    sf::Vector2f direction; // unit fan direction times the random speed multiplier
    sf::Vector2f position;  // local position (also the transform's position)
    sf::Vector2f force;     // accumulated force
    float size = 1.f;       // scale in both axes
    bool alive = false;
    // Drawn at birth when the system's design has random ranges: the
    // particle's own variations come from it (particleVariation).
    std::uint16_t seed = 0;

    sf::Time remainingLife() const { return sf::microseconds(life); }
    const sf::Vector2f& getPosition() const { return position; }
    float getRotation() const { return rotation; }
    sf::Vector2f getScale() const { return {size, size}; }
    // Sets the rotation, wrapped into [0, 360) as sf::Transformable does.
    void setRotation(float degrees);
    sf::Transform getTransform() const;
};

// The particles of a system, in order. The growing-list layout keeps its live
// particles here in creation order: new ones join at the back and expired ones
// leave from the front while the others stay where they are (the slots form a
// ring), so an update does not move every survivor. The pool layout keeps its
// fixed slots here, in slot order.
class ParticleList {
public:
    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Particle;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const Particle*, Particle*>;
        using reference = std::conditional_t<Const, const Particle&, Particle&>;
        using List = std::conditional_t<Const, const ParticleList, ParticleList>;
        Iterator(List* list, std::size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_ && list_ == other.list_; }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        List* list_;
        std::size_t index_;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Slots held: the particles the list takes before it must grow.
    std::size_t capacity() const { return slots_.size(); }
    Particle& operator[](std::size_t i) { return slots_[slot(i)]; }
    const Particle& operator[](std::size_t i) const { return slots_[slot(i)]; }
    Particle& at(std::size_t i) {
        check(i);
        return (*this)[i];
    }
    const Particle& at(std::size_t i) const {
        check(i);
        return (*this)[i];
    }
    Particle& front() { return (*this)[0]; }
    const Particle& front() const { return (*this)[0]; }
    Particle& back() { return (*this)[count_ - 1]; }
    const Particle& back() const { return (*this)[count_ - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    // Holds at least `slots` slots; the particles keep their order.
    void reserve(std::size_t slots);
    // Appends a default particle, growing (doubling) when every slot is taken.
    void emplace_back();
    // Removes the first `n` particles; the others do not move.
    void dropFront(std::size_t n);
    // `n` default particles in slots 0 ... n - 1 (the pool).
    void resize(std::size_t n);
    // No particles; the slots stay.
    void clear() { head_ = count_ = 0; }
    // No particles and no slots.
    void release();
    // Calls f(particles, count, index of the first) for the particles from
    // index `from` to the end, as at most two runs of consecutive slots, in order.
    template <typename F>
    void forRuns(std::size_t from, F&& f) {
        if (from >= count_)
            return;
        const std::size_t start = slot(from), left = count_ - from;
        const std::size_t first = std::min(left, slots_.size() - start);
        f(&slots_[start], first, from);
        if (first < left)
            f(&slots_[0], left - first, from + first);
    }

private:
    std::size_t slot(std::size_t i) const {
        const std::size_t s = head_ + i;
        return s < slots_.size() ? s : s - slots_.size();
    }
    void check(std::size_t i) const {
        if (i >= count_)
            throw std::out_of_range("no particle at that index");
    }
    std::vector<Particle> slots_;
    std::size_t head_ = 0; // slot of the first particle
    std::size_t count_ = 0;
};

class ParticleSystem : public sf::Drawable, public sf::Transformable {
public:
    // Primitive type indices of `particleType`; names in PrimitiveTypeNames.
    enum Type : std::int32_t {
        Points = 0,
        Lines = 1,
        LineStrip = 2,
        Triangles = 3,
        TriangleStrip = 4,
        TriangleFan = 5,
        Quads = 6,
        QuadsAsTriangles = 7,
        TypeCount = 8
    };
    // Every type, in table order.
    static constexpr Type AllTypes[TypeCount] = {Points,        Lines,       LineStrip, Triangles,
                                                 TriangleStrip, TriangleFan, Quads,     QuadsAsTriangles};

    ParticleSystem();           // defaults, then initRuntime()
    ~ParticleSystem() override; // stops the worker thread first
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // ---- runtime members ----
    mutable std::recursive_mutex drawMutex;         // guards vertexBuffer (upload and draw)
    mutable std::recursive_mutex updateMutex;       // guards particles, vertices, timers, parameters
    std::thread thread;                             // runs threadLoop while useThread is on
    std::vector<sf::Vertex> vertices;               // verticesPerParticle() per particle, in particle order
    std::unique_ptr<sf::VertexBuffer> vertexBuffer; // Stream usage; created on the first upload
    ParticleList particles;
    std::atomic<sf::Time> updateTime{sf::Time::Zero}; // duration of the last update
    sf::Time spawnTimer;                              // time left until the next automatic spawn
    std::uint32_t activeCount = 0;                    // live particles (meaningful in the pool layout)

    // ---- parameters (saved in the particle-system record unless noted) ----
    sf::Vector2f spawnPosition{0.f, 0.f};
    std::uint32_t maxParticles = 100;
    float lifeTime = 1.f; // seconds
    Type particleType =
        Triangles; // index into PrimitiveTypeNames; a number from a file outside the table draws as Points
    float startRotation = 0.f, endRotation = 0.f; // degrees
    std::int32_t spawnCount = 1;
    float spawnDelay = 0.1f;              // seconds
    sf::Vector2f constantForce{0.f, 0.f}; // added to each particle's force every second
    sf::Vector2f startForce{0.f, 0.f};
    float startSize = 2.f, endSize = 2.f;
    float startSpeed = 10.f, endSpeed = 10.f;
    float fireAngle = 360.f;  // degrees, width of the fan
    float fireRotation = 0.f; // degrees, start of the fan
    float minSpeedMultiplier = 1.f, maxSpeedMultiplier = 1.f;
    sf::Color startColor = sf::Color::White, endColor = sf::Color::White;
    float fading = 1.f; // fraction of life after which alpha falls to 0
    bool randomStartRotation = false;
    bool createOnUpdate = true;           // not saved
    const sf::Texture* texture = nullptr; // not owned; not saved
    bool keepUpWithFrameRate = false;
    std::atomic<bool> drawNewestOnTop{true}; // growing list (true) or fixed pool (false)
    std::atomic<bool> useThread{false};      // not saved
    std::atomic<bool> updateEnabled{true};   // the Main view's "Update particles"
    std::atomic<bool> threadStopped{false};  // threadLoop has returned
    // Passes threadLoop has finished (each after its update, or after leaving
    // it out while updating is off), over all the workers of this system. Of
    // two passes counted after a change, the second began after it: a way to
    // know that the worker has seen the change.
    std::atomic<std::uint64_t> threadPasses{0};
    sf::Time createForTimer; // remaining time of "Create particle" spawning

    // ---- set-up ----
    // initRuntime, copyParametersFrom and the destructor wait for a running
    // worker to finish: never call them while holding lockParameters().
    //
    // Re-creates the runtime state: buffer settings, clear, resetPool, and
    // starts the worker when useThread is on (stopping a running one first).
    void initRuntime();
    // Copies every parameter of `other` (record fields, createOnUpdate,
    // useThread, texture, updateEnabled) and its transform, then initRuntime().
    // This is how a duplicated item gets its own system.
    void copyParametersFrom(const ParticleSystem& other);

    // ---- operations ----
    // Spawns spawnCount particles (fewer when the system is full), under
    // updateMutex. Returns how many were created.
    int spawn();
    void update(sf::Time dt); // one simulation step plus the vertex upload
    void clear();             // removes all particles and vertices
    // Pool layout only: clear, then maxParticles dead particles with default
    // vertices (texture coordinates from `texture` when set). Returns false
    // when the pool holds fewer than maxParticles: limited by capacity(), or
    // left empty when the memory could not be had.
    bool resetPool();
    // Stores `tex` and, when it is not null, gives every particle's vertices
    // their texture coordinates for it.
    void setTexture(const sf::Texture* tex);
    void threadLoop(); // the worker's body; at most 60 updates a second

    // The two halves of update(), for callers that time them separately:
    // the steps that spawn, age and move particles and compute their vertices
    // (under updateMutex), and the upload of the vertices to the GPU buffer
    // (under drawMutex, then updateMutex, since the main thread may change
    // the vertices in between).
    void simulate(sf::Time dt);
    void uploadVertices();

    // ---- for the Properties panel (main thread) ----
    // Holds drawMutex and updateMutex (in that order) while alive: parameter
    // fields may be bound to widgets and written freely meanwhile.
    class ParameterLock {
    public:
        explicit ParameterLock(const ParticleSystem& system);

    private:
        std::unique_lock<std::recursive_mutex> draw_;
        std::unique_lock<std::recursive_mutex> update_;
    };
    ParameterLock lockParameters() const { return ParameterLock(*this); }

    // "Max particles" committed: raised to at least 1 and lowered to what the
    // memory allows (affordableParticles, but at least 1), then resetPool.
    void setMaxParticles(long long count);
    // "Particle type" picked: set the type and buffer primitive, clear, resetPool.
    void setParticleType(Type type);
    // "Spawn count when creating" committed.
    void setSpawnCount(int count);
    // "Spawn delay" committed: raised to at least 0.001 s; both timers reset.
    void setSpawnDelay(float seconds);
    // "Draw newest on top": on a change clears and rebuilds the layout.
    void setDrawNewestOnTop(bool on);
    // "Keep up with frame rate": on a change both timers reset.
    void setKeepUpWithFrameRate(bool on);
    // "Use new, separate thread": on launches the worker, off lets it end.
    void setUseThread(bool on);
    // "Create particle": spawn for `seconds` (one spawn now, one per update).
    void createParticles(float seconds);
    // Live particles: the list length, or activeCount in the pool layout.
    std::size_t liveParticleCount() const;
    bool threadRunning() const; // a worker has been launched and not yet returned

    // ---- effect (ParticleDesign.h; not in the record) ----
    // Stores a copy (sorted); an inactive effect removes it, so the system
    // runs its plain update alone. The effect's clock starts again at 0.
    void setDesign(const ParticleDesign& effect);
    ParticleDesign design() const; // a default effect when there is none
    bool hasDesign() const;
    // Starts the effect's clock (its bursts) again at 0.
    void restartEffectClock();

    // ---- geometry of the primitive types ----
    static int verticesPerParticleFor(Type type);          // 1 for an unknown type
    static sf::PrimitiveType drawnPrimitiveFor(Type type); // sf::Points for an unknown type
    int verticesPerParticle() const { return verticesPerParticleFor(particleType); }

    // Process-wide: whether updates upload to GPU vertex buffers (needs an
    // OpenGL context; on by default). Off, systems draw from `vertices`.
    static void setVertexBuffersEnabled(bool on);
    static bool vertexBuffersEnabled();

    // Upper bound of the memory one system may hold for particles and their
    // vertices (both copies); a larger maxParticles is served up to this
    // bound. It also bounds the work of one update, which goes through every
    // particle once: 48 MiB is about 520,000 points or 170,000 quads, and one
    // update of either took 6 to 7 ms of a core in bench/particles_bench
    // (less than a frame at 60 frames a second).
    static constexpr std::size_t maxParticleMemory = std::size_t(48) << 20;
    // Upper bound of that memory for all systems of the process together (the
    // budget), so that a level (or a file) with many huge systems cannot take
    // more: each system takes its share when it grows and gives it back when
    // its pool shrinks or it ends; a system that finds the budget spent holds
    // what it has. The budget can be lowered (tests do), not below what the
    // systems hold already.
    static constexpr std::size_t defaultParticleMemoryBudget = std::size_t(1) << 30;
    static void setParticleMemoryBudget(std::size_t bytes);
    static std::size_t particleMemoryBudget();
    // Bytes of the budget held by all systems now.
    static std::size_t totalParticleMemory();
    // Particles the system can hold: maxParticles, limited by
    // affordableParticles().
    std::size_t capacity() const;
    // Particles the memory allows this system now, whatever maxParticles says:
    // maxParticleMemory, and what is left of the budget besides what the
    // system holds already, for its particle type.
    std::size_t affordableParticles() const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    bool spawnOne(); // false when there was no room
    // Effect hooks (under updateMutex, only while effect_ is set).
    sf::Vector2f effectSpawnOffset() const;
    void runEffectBursts(sf::Time dt);
    std::unique_ptr<ParticleDesign> effect_;
    std::unique_ptr<ParticleDesignTables> tables_; // made from effect_ (set together)
    sf::Time effectTime_;                          // effect clock: time since it started
    // The item's transform as the main thread last saw it (under
    // updateMutex): where a world-space design's particles are born. The
    // worker never reads the Transformable itself, whose cache is not
    // guarded.
    sf::Transform emitterTransform_;
    void matchVertexCount(); // vertices.size() == particles.size() x verticesPerParticle()
    void computeVertices(std::size_t index);
    void applyTexCoords(std::size_t index);
    void launchThread();
    void stopThread();
    std::size_t bytesPerParticle() const;
    // Sets this system's share of the budget to `bytes`; false
    // (share unchanged) when the budget cannot give that much.
    bool setMemoryShare(std::size_t bytes);
    std::size_t memoryShare_ = 0;   // bytes of the budget held (under updateMutex)
    std::mutex threadMutex_;        // serialises launching and the loop's exit
    std::size_t firstFreeHint_ = 0; // pool: no dead particle below this index
    std::size_t uploadedCount_ = 0; // vertices in vertexBuffer from the last upload (under drawMutex)
};
