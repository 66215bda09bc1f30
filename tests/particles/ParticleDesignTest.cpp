// A particle system's design: gradients and curves over life, emitter
// shapes, bursts, gravity and drag on a running system, its text form, and
// its companion beside an exported ".part" (which stays the plain record).
#include "particles/ParticleDesign.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

// Checks ParticleDesign first on its own, through its colour, curve and burst lookups, and then
// installed in a ParticleSystem with setDesign, where spawn and update apply it. The last tests
// carry a design through text, through a .part file with its .fx companion and through
// copyParametersFrom. All of them run after the initialiser here has turned vertex buffers off.
// They also share the C library's random sequence, so a test that compares two runs has to seed it
// before each.
const bool buffersOff = [] {
    ParticleSystem::setVertexBuffersEnabled(false);
    return true;
}();

// With createOnUpdate off, particles appear only when a test calls spawn or a burst fires. A life
// of 2 s makes one second of updates the life fraction 0.5. The pool is reset last, once its limit
// and drawing order are set; list chooses between the two layouts the tests call list and pool.
std::unique_ptr<ParticleSystem> manualSystem(bool list = true) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->createOnUpdate = false;
    ps->lifeTime = 2.f;
    ps->maxParticles = 1000;
    ps->setDrawNewestOnTop(list);
    ps->resetPool();
    return ps;
}

std::vector<sf::Vertex> verticesOf(const ParticleSystem& ps) { return ps.vertices; }

// Compares floats exactly on purpose: the systems must do the same arithmetic, not merely end up
// close.
bool sameVertices(const std::vector<sf::Vertex>& a, const std::vector<sf::Vertex>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].color != b[i].color || a[i].texCoords != b[i].texCoords)
            return false;
    return true;
}

// ------------------------------------------------------ gradients and curves

struct ColourCase {
    // Fraction of the life that has passed, 0 at birth and 1 at the end.
    float t;
    sf::Color expected;
};
class DesignGradient : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DesignGradient, ColourAtLifeFraction) {
    ParticleDesign d;
    // Halfway between two stops each channel is the mean: at t = 0.4 red is 200 / 2 = 100 and
    // alpha is (255 + 55) / 2 = 155. At t = 0.8 alpha comes to 27.5 and 28 is expected, so
    // channels are rounded, not cut off.
    d.gradient = {{0.2f, {0, 0, 0, 255}}, {0.6f, {200, 100, 50, 55}}, {1.f, {200, 100, 50, 0}}};
    const sf::Color c = d.colorAt(GetParam().t);
    EXPECT_EQ(c, GetParam().expected) << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' ' << int(c.a);
}

// The last case passes NaN, which has to give the first stop's colour.
INSTANTIATE_TEST_SUITE_P(Stops, DesignGradient,
                         ::testing::Values(ColourCase{0.f, {0, 0, 0, 255}}, // before the first stop: held
                                           ColourCase{0.2f, {0, 0, 0, 255}},
                                           ColourCase{0.4f, {100, 50, 25, 155}}, // halfway between, alpha too
                                           ColourCase{0.6f, {200, 100, 50, 55}}, ColourCase{0.8f, {200, 100, 50, 28}},
                                           ColourCase{1.f, {200, 100, 50, 0}},
                                           ColourCase{std::nanf(""), {0, 0, 0, 255}}));

TEST(DesignCurve, LinearBetweenPointsHeldBeyondAndOneWhenEmpty) {
    // 0.625 lies halfway between the points at 0.5 and 0.75, so the value is halfway from 3 to 0,
    // which is 1.5. The last point is at 0.75, and its 0 holds to the end of life.
    const std::vector<CurvePoint> curve = {{0.f, 1.f}, {0.5f, 3.f}, {0.75f, 0.f}};
    const struct {
        float t, expected;
    } cases[] = {{-1.f, 1.f}, {0.f, 1.f}, {0.25f, 2.f}, {0.5f, 3.f}, {0.625f, 1.5f}, {0.75f, 0.f}, {1.f, 0.f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParticleDesign::curveAt(curve, c.t), c.expected) << c.t;
    // Curves multiply a base value, so 1 for an empty curve leaves that value as it is.
    EXPECT_FLOAT_EQ(ParticleDesign::curveAt({}, 0.3f), 1.f);
}

// -------------------------------------------------------- emitter shapes

struct ShapeCase {
    const char* name;
    EmitterShape shape;
    // True when particles are born on the outline alone, false for the whole area.
    bool edge;
    // Whether an offset lies on the shape (40 wide / radius 40, inner 30, 80 x 20 rectangle).
    bool (*onShape)(sf::Vector2f);
};

// Offsets come from subtracting the spawn position from a float position, which loses some digits,
// so testing an edge for equality could fail.
bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
float length(sf::Vector2f v) { return std::sqrt(v.x * v.x + v.y * v.y); }

class DesignEmitter : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DesignEmitter, SpawnedParticlesLieOnTheShapeAndSpreadOverIt) {
    auto ps = manualSystem();
    ps->spawnPosition = {100.f, 50.f};
    ps->spawnCount = 400;
    ParticleDesign d;
    d.shape = GetParam().shape;
    // size is read by shape: full width and height for the rectangle (80 gives offsets up to 40),
    // full length for the line (40 gives up to 20 each way), radius for circle and ring.
    d.size = d.shape == EmitterShape::Rectangle ? sf::Vector2f(80.f, 20.f) : sf::Vector2f(40.f, 0.f);
    d.inner = 30.f;
    d.fromEdge = GetParam().edge;
    d.gravity = {0.f, 1.f}; // active even for the point
    ps->setDesign(d);
    ASSERT_EQ(ps->spawn(), 400);
    float spread = 0.f;
    // There is no alive check, so every entry must be a spawned particle; the tests that also run
    // the pool layout skip entries that are not alive.
    for (const Particle& p : ps->particles) {
        const sf::Vector2f offset = p.position - ps->spawnPosition;
        ASSERT_TRUE(GetParam().onShape(offset)) << offset.x << ", " << offset.y;
        spread = std::max(spread, length(offset));
    }
    if (GetParam().shape != EmitterShape::Point) {
        // The line sets the bound, as it reaches only 20 from its middle. Among 400 evenly spread
        // particles it is next to impossible that none lies in the outer tenth.
        EXPECT_GT(spread, 18.f); // reaches out to the shape's far parts
    }
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in ShapeCase.
// The names become part of the gtest test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DesignEmitter,
    ::testing::Values(
        ShapeCase{"point", EmitterShape::Point, false, [](sf::Vector2f o) { return o == sf::Vector2f(0.f, 0.f); }},
        ShapeCase{"line", EmitterShape::Line, false,
                  [](sf::Vector2f o) { return o.y == 0.f && std::fabs(o.x) <= 20.f; }},
        ShapeCase{"circleArea", EmitterShape::Circle, false, [](sf::Vector2f o) { return length(o) <= 40.001f; }},
        ShapeCase{"circleEdge", EmitterShape::Circle, true, [](sf::Vector2f o) { return near(length(o), 40.f); }},
        ShapeCase{"ringArea", EmitterShape::Ring, false,
                  [](sf::Vector2f o) { return length(o) >= 29.999f && length(o) <= 40.001f; }},
        ShapeCase{"rectangleArea", EmitterShape::Rectangle, false,
                  [](sf::Vector2f o) { return std::fabs(o.x) <= 40.f && std::fabs(o.y) <= 10.f; }},
        ShapeCase{"rectangleEdge", EmitterShape::Rectangle, true,
                  [](sf::Vector2f o) {
                      // A point on the outline sits on a vertical side, |x| = 40, or on a
                      // horizontal one, |y| = 10.
                      return (near(std::fabs(o.x), 40.f) && std::fabs(o.y) <= 10.001f) ||
                             (near(std::fabs(o.y), 10.f) && std::fabs(o.x) <= 40.001f);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ bursts

TEST(DesignBursts, CountsForTimeWindows) {
    ParticleDesign d;
    // A burst is its time, its count and its repeat interval, where 0 means it fires once. A
    // window includes its start and leaves out its end, so windows laid end to end neither skip a
    // burst nor fire it twice. From 0.6 to 3.6 the second burst repeats three times, 3 x 3 = 9.
    d.bursts = {{0.f, 5, 0.f}, {0.5f, 3, 1.f}};
    const struct {
        float from, to;
        int expected;
    } cases[] = {
        {0.f, 0.1f, 5},                   // the burst at 0 fires in the first window
        {0.1f, 0.5f, 0},                  // the window ends before 0.5
        {0.5f, 0.6f, 3}, {0.6f, 3.6f, 9}, // repeats at 1.5, 2.5, 3.5
        {0.f, 0.f, 0},                    // no time, nothing
        {2.f, 1.f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.burstCountBetween(c.from, c.to), c.expected) << c.from << " .. " << c.to;
}

TEST(DesignBursts, SystemEmitsBurstsOnItsClockBesideTheRate) {
    auto ps = manualSystem();
    // Longer than the whole run, so nothing dies and the live count equals the number born.
    ps->lifeTime = 100.f;
    ParticleDesign d;
    // Fires at 0.25 and 0.75. After the steps below the clock stands at 0.2, 0.3, 0.6 and 0.8,
    // which gives 0, 7, 7 and 14 particles.
    d.bursts = {{0.25f, 7, 0.5f}};
    ps->setDesign(d);
    const struct {
        float step;
        std::size_t live;
    } steps[] = {{0.2f, 0}, {0.1f, 7}, {0.3f, 7}, {0.2f, 14}};
    for (const auto& s : steps) {
        ps->update(sf::seconds(s.step));
        EXPECT_EQ(ps->liveParticleCount(), s.live);
    }
    // Restarting sets the clock back to 0 but keeps the 14 live particles. The next 0.3 s pass
    // 0.25 again, so 14 + 7 = 21.
    ps->restartEffectClock();
    ps->update(sf::seconds(0.3f));
    EXPECT_EQ(ps->liveParticleCount(), 21u);
}

// ------------------------------------------------------ running with a design

TEST(DesignUpdate, DefaultDesignLeavesThePlainUpdateAlone) {
    // Both systems get the same parameters; one is also given a default design, which has to count
    // as having none.
    auto plain = manualSystem(), designed = manualSystem();
    for (auto* ps : {plain.get(), designed.get()}) {
        ps->startSize = 3.f;
        ps->endSize = 1.f;
        ps->startColor = sf::Color(10, 20, 30, 255);
        ps->endColor = sf::Color(200, 100, 0, 255);
        ps->fading = 0.5f;
        ps->constantForce = {0.f, 5.f};
    }
    designed->setDesign(ParticleDesign{});
    EXPECT_FALSE(designed->hasDesign());
    for (int i = 0; i < 30; ++i) {
        for (auto* ps : {plain.get(), designed.get()}) {
            // Each system is seeded just before its turn so that both draw the same random
            // numbers. Without this the second would go on where the first stopped, and the two
            // would differ even with correct code.
            std::srand(static_cast<unsigned>(i));
            if (i % 3 == 0)
                ps->spawn();
            ps->update(sf::seconds(0.05f));
        }
        // Compared after every step, so the printed i is the first step at which they part.
        ASSERT_TRUE(sameVertices(verticesOf(*plain), verticesOf(*designed))) << i;
    }
}

class DesignUpdateLayouts : public ::testing::TestWithParam<bool> {};

TEST_P(DesignUpdateLayouts, ColourSizeRotationSpeedGravityAndDragFollowTheAge) {
    auto ps = manualSystem(GetParam());
    ps->fireAngle = 0.f; // direction (1, 0)
    // Start and end values are equal, so the plain parameters stay constant over life and any
    // change seen comes from the design.
    ps->startSpeed = ps->endSpeed = 10.f;
    ps->startSize = ps->endSize = 2.f;
    ParticleDesign d;
    d.gradient = {{0.f, {255, 0, 0, 255}}, {1.f, {0, 0, 255, 0}}};
    d.sizeCurve = {{0.f, 1.f}, {1.f, 3.f}};
    d.speedCurve = {{0.f, 2.f}, {1.f, 2.f}};
    d.rotationSpeed = 90.f;
    d.gravity = {0.f, 10.f};
    ps->setDesign(d);
    ASSERT_EQ(ps->spawn(), 1);
    // Positions are summed step by step, so the step must be small. With 100 steps the gravity sum
    // is 4.95 or 5.05, depending on whether the age advances before or after the move, and both
    // lie within the tolerance of 0.1.
    const float dt = 0.01f;
    for (int i = 0; i < 100; ++i)
        ps->update(sf::seconds(dt)); // one second: t = 0.5
    const Particle* p = nullptr;
    // Only one particle was spawned, but it need not be the first entry or the only one, so the
    // live one is looked up.
    for (const Particle& q : ps->particles)
        if (q.alive)
            p = &q;
    ASSERT_NE(p, nullptr);
    // Halfway from opaque red to transparent blue, red, blue and alpha are each 127.5, rounded to
    // 128.
    EXPECT_EQ(p->color, sf::Color(128, 0, 128, 128));
    EXPECT_NEAR(p->size, 4.f, 1e-3f);        // 2 x curve 2 at t = 0.5
    EXPECT_NEAR(p->rotation, 90.f, 1e-2f);   // 90 degrees a second for one second
    EXPECT_NEAR(p->position.x, 20.f, 1e-2f); // speed 10 doubled by the curve
    // Gravity: the sum of 10 x age x dt over the steps, about 10 / 2.
    EXPECT_NEAR(p->position.y, 5.f, 0.1f);

    // Drag slows it: the same particle with drag 1 travels 1 - e^-1 of the way.
    auto dragged = manualSystem(GetParam());
    dragged->fireAngle = 0.f;
    dragged->startSpeed = dragged->endSpeed = 10.f;
    ParticleDesign slow;
    // With drag 1 the speed falls as e^-t, so after one second the distance is 10 x (1 - 0.368),
    // about 6.32, instead of 10.
    slow.drag = 1.f;
    dragged->setDesign(slow);
    ASSERT_EQ(dragged->spawn(), 1);
    for (int i = 0; i < 100; ++i)
        dragged->update(sf::seconds(dt));
    // Without this check the loop below would pass without testing anything if the particle had
    // died.
    ASSERT_EQ(dragged->liveParticleCount(), 1u);
    for (const Particle& q : dragged->particles) {
        if (q.alive) {
            EXPECT_NEAR(q.position.x, 10.f * (1.f - std::exp(-1.f)), 0.1f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, DesignUpdateLayouts, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "list" : "pool"); });

// ------------------------------------------------ random ranges and space

// Every particle's size, life and rotation speed vary within their ranges,
// spread over them, and the same std::srand seed plays the same again.
TEST(DesignRanges, EachParticleItsOwnValuesWithinTheRangesAndRepeatableBySeed) {
    ParticleDesign d;
    // The first three are fractions of the base value. With 0.5, a size of 4 varies from 2 to 6
    // and a life of 2 s from 1 to 3 s.
    d.ranges = {0.5f, 0.5f, 0.5f, 60.f, 0.f};
    d.rotationSpeed = 120.f;
    auto run = [&](unsigned seed) {
        auto ps = manualSystem(false);
        ps->lifeTime = 2.f;
        ps->startSize = ps->endSize = 4.f;
        ps->randomStartRotation = true; // rotation then only turns by the rotation speed
        ps->spawnCount = 300;
        ps->setDesign(d);
        // Seeded directly before spawn, so the draws start from the same point in each run.
        std::srand(seed);
        // EXPECT rather than ASSERT: a failed ASSERT leaves with a plain return, which does not
        // compile in a lambda returning a pointer.
        EXPECT_EQ(ps->spawn(), 300);
        ps->update(sf::seconds(0.5f));
        return ps;
    };
    auto ps = run(7);
    float smallest = 1e9f, largest = 0.f;
    for (const Particle& p : ps->particles) {
        if (!p.alive)
            continue;
        ASSERT_GE(p.size, 2.f - 1e-4f);
        ASSERT_LE(p.size, 6.f + 1e-4f);
        smallest = std::min(smallest, p.size);
        largest = std::max(largest, p.size);
    }
    // Staying within the range would also hold if all sizes were equal, so some must come close to
    // each end.
    EXPECT_LT(smallest, 2.5f);
    EXPECT_GT(largest, 5.5f);
    // Lives of 1 to 3 s: after 1.5 s about a quarter have gone, not all, not none.
    ps->update(sf::seconds(1.f));
    // About 225 of the 300 should be left; the bounds are wide to allow for chance.
    const std::size_t live = ps->liveParticleCount();
    EXPECT_GT(live, 150u);
    EXPECT_LT(live, 290u);
    // The age is now 3.1 s, past the longest possible life of 3 s.
    ps->update(sf::seconds(1.6f));
    EXPECT_EQ(ps->liveParticleCount(), 0u);

    // Seed 12 is the counter-check: if the seed had no effect, the first comparison would pass for
    // the wrong reason.
    auto a = run(11), b = run(11), c = run(12);
    EXPECT_TRUE(sameVertices(a->vertices, b->vertices));
    EXPECT_FALSE(sameVertices(a->vertices, c->vertices));
}

// In local space the particles follow the item; in world space they stay
// where they were born, and the next ones are born where the item is now,
// on the layout and in the picture.
class DesignSpace : public ::testing::TestWithParam<bool> {};

TEST_P(DesignSpace, LocalParticlesFollowTheItemWorldParticlesStayWhereTheyWereBorn) {
    const bool world = GetParam();
    auto ps = manualSystem();
    ps->particleType = ParticleSystem::Points;
    ps->setParticleType(ParticleSystem::Points);
    // With no speed of their own, particles can only appear to move through the item.
    ps->startSpeed = ps->endSpeed = 0.f;
    ps->setPosition(10.f, 12.f);
    ps->setRotation(90.f);
    ParticleDesign d;
    d.gradient = {{0.f, sf::Color::Red}, {1.f, sf::Color::Red}};
    d.space = world ? ParticleSpace::World : ParticleSpace::Local;
    ps->spawnPosition = {4.f, 0.f}; // local: rotated to (0, 4) from the item
    ps->setDesign(d);
    ASSERT_EQ(ps->spawn(), 1);
    ps->update(sf::seconds(0.1f));
    // In world space the birthplace is the spawn position put through the item's transform: (4, 0)
    // turned by 90 degrees is (0, 4), plus (10, 12) gives (10, 16). In local space it stays (4,
    // 0).
    const sf::Vector2f born = world ? sf::Vector2f(10.f, 16.f) : sf::Vector2f(4.f, 0.f);
    EXPECT_NEAR(ps->particles[0].position.x, born.x, 1e-4f);
    EXPECT_NEAR(ps->particles[0].position.y, born.y, 1e-4f);

    // The item moves between the two births; the first particle must ignore this and the second
    // must use it.
    ps->setPosition(30.f, 22.f);
    ps->update(sf::seconds(0.1f));
    ASSERT_EQ(ps->spawn(), 1);
    ps->update(sf::seconds(0.1f));
    EXPECT_NEAR(ps->particles[0].position.x, born.x, 1e-4f); // the first did not move
    EXPECT_NEAR(ps->particles[0].position.y, born.y, 1e-4f);
    // The same offset (0, 4) from the item's new place (30, 22) gives (30, 26).
    const sf::Vector2f second = world ? sf::Vector2f(30.f, 26.f) : sf::Vector2f(4.f, 0.f);
    // Index 1 relies on the particles being kept in order of birth.
    EXPECT_NEAR(ps->particles[1].position.x, second.x, 1e-4f);
    EXPECT_NEAR(ps->particles[1].position.y, second.y, 1e-4f);

    // Drawn: the first particle at (10, 16) in world space, at the moved
    // item's (30, 26) in local space.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(48, 48));
    target.clear(sf::Color::Black);
    target.draw(*ps);
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();
    auto redNear = [&](int x, int y) { // a point at a pixel corner lights one of the four around it
        for (int dx = -1; dx <= 0; ++dx)
            for (int dy = -1; dy <= 0; ++dy)
                if (shot.getPixel(unsigned(x + dx), unsigned(y + dy)) == sf::Color::Red)
                    return true;
        return false;
    };
    // In local space both particles are drawn through the moved item at (30, 26) and nothing is
    // left at (10, 16). In world space there is one at each place.
    EXPECT_EQ(redNear(10, 16), world);
    EXPECT_TRUE(redNear(30, 26));
}

INSTANTIATE_TEST_SUITE_P(Both, DesignSpace, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "world" : "local"); });

// -------------------------------------------------------------- text form

TEST(DesignText, EveryPresetAndAFullDesignRoundTripExactly) {
    ParticleDesign full;
    // Values such as 0.333333343 and 123456.789 need up to nine significant digits to come back as
    // the same float, and the comparison below is exact.
    full.gradient = {{0.f, {1, 2, 3, 4}}, {0.333333343f, {250, 251, 252, 253}}};
    full.sizeCurve = {{0.1f, 1e-7f}};
    full.speedCurve = {{0.f, -2.5f}, {1.f, 123456.789f}};
    full.rotationSpeed = -720.f;
    full.shape = EmitterShape::Rectangle;
    full.size = {3.f, 4.f};
    full.inner = 1.f;
    full.fromEdge = true;
    full.bursts = {{0.f, 1, 0.f}, {2.5f, 100, 0.125f}};
    full.gravity = {-1.f, 9.81f};
    full.drag = 0.01f;
    ParticleDesign ranged = full;
    ranged.ranges = {0.25f, 0.5f, 1.f, 33.5f, 0.125f};
    ParticleDesign world;
    world.space = ParticleSpace::World;
    std::vector<ParticleDesign> designs = {full, ranged, world};
    for (int i = 0; i < EffectPresetCount; ++i) {
        designs.push_back(effectPreset(i));
        // A preset that did not count as active would be treated as no design at all.
        EXPECT_TRUE(designs.back().active()) << EffectPresetNames[i];
    }
    for (const ParticleDesign& d : designs) {
        ParticleDesign back;
        ASSERT_TRUE(readEffectText(effectText(d), back)) << effectText(d);
        EXPECT_EQ(back, d) << effectText(d);
        EXPECT_EQ(effectText(back), effectText(d));
    }
    // Ranges and space are written only when they differ from their
    // defaults, so a design without them keeps the text it always had.
    EXPECT_EQ(effectText(full).find("ranges"), std::string::npos);
    EXPECT_EQ(effectText(full).find("space"), std::string::npos);
    EXPECT_NE(effectText(ranged).find(" ranges 0.25 0.5 1 33.5 0.125"), std::string::npos);
    // " space world" is 12 characters long, so this also requires the space to be the last item,
    // with nothing after it.
    EXPECT_EQ(effectText(world).substr(effectText(world).size() - 12), " space world");
}

TEST(DesignText, UnreadableTextLeavesTheDesignUnchanged) {
    // A complete, readable text; the entries that append to it fail because of what they append.
    const std::string good = effectText(effectPreset(0));
    const std::string texts[] = {
        "",
        good.substr(0, good.size() / 2),
        good + " more",
        "gradient 1 0 256 0 0 0 size 0 speed 0 rotation 0 emitter point 0 0 0 area bursts 0 gravity 0 0 drag 0",
        "gradient 0 size 0 speed 0 rotation nan emitter point 0 0 0 area bursts 0 gravity 0 0 drag 0",
        "gradient 0 size 0 speed 0 rotation 0 emitter star 0 0 0 area bursts 0 gravity 0 0 drag 0",
        "gradient 0 size 0 speed 0 rotation 0 emitter point 0 0 0 inside bursts 0 gravity 0 0 drag 0",
        "gradient 999999999999 size 0 speed 0 rotation 0 emitter point 0 0 0 area bursts 0 gravity 0 0 drag 0",
        "gradient 0 size 0 speed 0 rotation 0 emitter point 0 0 0 area bursts 1 0 -x 0 gravity 0 0 drag 0",
        good + " ranges 0.1 0.2",
        good + " ranges 0.1 0.2 0.3 0.4 inf",
        good + " space sideways",
        good + " space",
        good + " space world ranges 0 0 0 0 0.1", // out of order
        good + " spin 3",
    };
    for (const std::string& text : texts) {
        // Starts from preset 5, while the texts built on good describe preset 0, so a read that
        // stopped halfway would leave a visible difference.
        ParticleDesign d = effectPreset(5);
        EXPECT_FALSE(readEffectText(text, d)) << text;
        EXPECT_EQ(d, effectPreset(5)) << text;
    }
    // Stops out of order are put in order, t kept in [0, 1].
    ParticleDesign d;
    ASSERT_TRUE(readEffectText("gradient 2 1.5 0 0 0 0 -1 9 9 9 9 size 0 speed 0 rotation 0 emitter point 0 0 0 "
                               "area bursts 0 gravity 0 0 drag 0",
                               d));
    ASSERT_EQ(d.gradient.size(), 2u);
    // Listed second with t = -1, this stop is raised to 0 and moves to the front; the one at 1.5
    // is lowered to 1.
    EXPECT_EQ(d.gradient[0], (GradientStop{0.f, {9, 9, 9, 9}}));
    EXPECT_EQ(d.gradient[1], (GradientStop{1.f, {0, 0, 0, 0}}));
    // Ranges beyond their bounds are brought within them.
    ASSERT_TRUE(readEffectText(good + " ranges 5 -1 2 -30 0.5", d));
    // 5 becomes 0.9, -1 becomes 0 and 2 becomes 1, while -30 loses its sign and becomes 30. A
    // colour channel of 256, by contrast, makes the whole text unreadable.
    EXPECT_EQ(d.ranges, (DesignRanges{0.9f, 0.f, 1.f, 30.f, 0.5f}));
}

// -------------------------------------------------- ".part" and its companion

TEST(DesignFile, PartStaysThePlainRecordAndTheCompanionBringsTheDesignBack) {
    orntest::TempDir dir;
    const std::string part = dir.file("fire.part"), fx = part + ".fx";
    ParticleSystem source;
    source.startColor = sf::Color(250, 128, 0, 17);
    source.lifeTime = 3.5f;
    std::ostringstream record;
    // Taken before the design is set, so the comparison below shows that the design adds nothing
    // to the .part file.
    writeRecord(record, source);

    source.setDesign(effectPreset(0));
    ASSERT_TRUE(exportParticleFile(part, source));
    EXPECT_EQ(orntest::readFile(part), record.str()); // byte for byte the specified file
    ASSERT_TRUE(std::filesystem::exists(fx));

    ParticleSystem loaded;
    ASSERT_TRUE(importParticleFile(part, loaded));
    EXPECT_FLOAT_EQ(loaded.lifeTime, 3.5f);
    EXPECT_EQ(loaded.design(), effectPreset(0));
    // A second export from the imported system has to produce both files byte for byte, so nothing
    // is lost on the way through them.
    ASSERT_TRUE(exportParticleFile(dir.file("again.part"), loaded));
    EXPECT_EQ(orntest::readFile(dir.file("again.part")), record.str());
    EXPECT_EQ(orntest::readFile(dir.file("again.part.fx")), orntest::readFile(fx));

    // A plain system exported over it takes the old companion away, so the
    // design does not come back with the next import.
    ParticleSystem plain;
    ASSERT_TRUE(exportParticleFile(part, plain));
    EXPECT_FALSE(std::filesystem::exists(fx));
    // loaded still carries preset 0 from the first import, so reading a .part without a companion
    // must also clear a design already there.
    ASSERT_TRUE(importParticleFile(part, loaded));
    EXPECT_FALSE(loaded.hasDesign());
}

TEST(DesignFile, SpecifiedPartReadsAndWritesByteExactAndABrokenCompanionIsReported) {
    orntest::TempDir dir;
    const std::string part = dir.file("given.part");
    // Number forms such as 1e-05 and the space at the end belong to the record: the export is
    // compared with this string as a whole.
    const std::string specified = "1.5 -2.25 1 2 3 4 720 0.25 -3 0.4 7.5 4321 6 1 45 9 1e-05 -30 250 128 0 17 3 4 12 8 "
                                  "55 0 1 -100 200.5 0.5 2.75 ";
    orntest::writeFile(part, specified);
    ParticleSystem ps;
    ASSERT_TRUE(importParticleFile(part, ps));
    EXPECT_FALSE(ps.hasDesign());
    ASSERT_TRUE(exportParticleFile(dir.file("out.part"), ps));
    EXPECT_EQ(orntest::readFile(dir.file("out.part")), specified);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.part.fx")));

    // The gradient promises one stop, but the line ends after its position and two of the four
    // channels.
    orntest::writeFile(part + ".fx", "#orn_particle_effect 1\ngradient 1 0 1 2\n");
    // Given a design beforehand, so the check below shows that a failed companion also removes the
    // old one.
    ps.setDesign(effectPreset(1));
    const fileio::ReadResult result = importParticleFile(part, ps);
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find("effect"), std::string::npos) << result.reason;
    EXPECT_FALSE(ps.hasDesign()); // the record read; no half-read design
    EXPECT_FLOAT_EQ(ps.lifeTime, 7.5f);
}

TEST(DesignCopy, ADuplicatedSystemCarriesTheDesign) {
    ParticleSystem source, copy;
    source.setDesign(effectPreset(5));
    copy.copyParametersFrom(source);
    EXPECT_EQ(copy.design(), effectPreset(5));
    // Copying from a system without a design must take away the one the copy already has.
    source.setDesign(ParticleDesign{});
    copy.copyParametersFrom(source);
    EXPECT_FALSE(copy.hasDesign());
}

} // namespace
