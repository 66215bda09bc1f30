// What needs an OpenGL context: textures (texture coordinates), the vertex
// buffer upload and drawing. Skipped when no display is available; run under
// Xvfb.
#include "particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/Eventually.h"

namespace {

// The vertex buffer switch is static and so shared by every system in the process. Each test here
// starts with it on and leaves it off, the state the tests that need no display rely on.
class ParticleGpu : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. GTEST_SKIP returns from SetUp at once, so the switch
        // stays untouched and the test body does not run, though gtest still calls TearDown.
        if (!display || !*display)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        ParticleSystem::setVertexBuffersEnabled(true);
    }
    void TearDown() override { ParticleSystem::setVertexBuffersEnabled(false); }
};

// Texture coordinates by the shape rule for an n-vertex particle on a w x h texture.
std::vector<sf::Vector2f> expectedTexCoords(int n, float w, float h) {
    // Corners are first placed in a square from -1 to 1 around the particle's centre and scaled to
    // texture pixels at the end. A single point sits at 0, 0 and so takes the middle of the
    // texture: 32, 16 on one of 64 x 32.
    std::vector<sf::Vector2f> unit;
    if (n == 1) {
        unit = {{0.f, 0.f}};
    } else if (n == 4 || n == 6) {
        unit = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
        if (n == 6) {
            // Six vertices are two triangles over the four corners: 0, 1, 2 and then 3, 0, 2. The
            // order matters, since the coordinates are compared vertex by vertex.
            unit.push_back(unit[0]);
            unit.push_back(unit[2]);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // Other shapes spread their vertices evenly on the unit circle, starting at -45
            // degrees: a triangle has them at -45, 75 and 195. Its first vertex on a 64 x 32
            // texture lands near 54.6, 4.7.
            const float a = (i * 360.f / n - 45.f) * 0.0174533f;
            unit.push_back({std::cos(a), std::sin(a)});
        }
    }
    std::vector<sf::Vector2f> out;
    for (const sf::Vector2f& u : unit)
        out.push_back({(u.x + 1.f) * 0.5f * w, (u.y + 1.f) * 0.5f * h});
    return out;
}

void expectTexCoords(const ParticleSystem& ps, std::size_t particle, float w, float h) {
    const int n = ps.verticesPerParticle();
    const std::vector<sf::Vector2f> expected = expectedTexCoords(n, w, h);
    for (int k = 0; k < n; ++k) {
        // Each particle owns n vertices in a row, so particle 1 of a six-vertex type starts at
        // index 6. The checked at() throws when the array is too short, which fails the test
        // instead of reading past the end.
        const sf::Vector2f& tc = ps.vertices.at(particle * n + k).texCoords;
        EXPECT_NEAR(tc.x, expected[k].x, 1e-3f) << "particle " << particle << " vertex " << k;
        EXPECT_NEAR(tc.y, expected[k].y, 1e-3f) << "particle " << particle << " vertex " << k;
    }
}

TEST_F(ParticleGpu, TextureCoordinatesFollowTheShapeRuleInBothLayouts) {
    sf::Texture texture;
    ASSERT_TRUE(texture.create(64, 32));
    for (const ParticleSystem::Type type : ParticleSystem::AllTypes) {
        SCOPED_TRACE(type);
        // Growing list: new particles take the coordinates at spawn.
        ParticleSystem list;
        list.createOnUpdate = false;
        list.setParticleType(type);
        list.setTexture(&texture);
        EXPECT_EQ(list.texture, &texture);
        // Two particles, so that looking at index 1 also proves the step from one particle's
        // vertices to the next.
        list.spawnCount = 2;
        list.spawn();
        list.update(sf::seconds(0.05f));
        expectTexCoords(list, 1, 64.f, 32.f);

        // Pool: coordinates come with the texture, and stay when the pool is
        // rebuilt for another size.
        ParticleSystem pool;
        pool.createOnUpdate = false;
        pool.setDrawNewestOnTop(false);
        pool.setParticleType(type);
        pool.setTexture(&texture);
        // A pool has all its slots from the start, so nothing needs to be spawned. The default
        // maximum is 100, which makes 99 the last slot; after the change to 7 it is 6.
        expectTexCoords(pool, 99, 64.f, 32.f);
        pool.setMaxParticles(7);
        expectTexCoords(pool, 6, 64.f, 32.f);
    }
}

TEST_F(ParticleGpu, NullTextureLeavesCoordinatesAndExpiryKeepsThemWithTheirParticles) {
    sf::Texture texture;
    ASSERT_TRUE(texture.create(16, 8));
    ParticleSystem ps;
    ps.createOnUpdate = false;
    ps.setParticleType(ParticleSystem::QuadsAsTriangles);
    ps.setTexture(&texture);
    // With a lifetime of 1 s the first particle is 1.1 s old after the second update and gone,
    // while the other two are at 0.6 s. The third update takes those to 1.2 s and leaves only the
    // last one spawned.
    ps.lifeTime = 1.f;
    ps.spawn(); // textured, expires first
    ps.update(sf::seconds(0.5f));
    ps.setTexture(nullptr);
    ps.spawn(); // spawned without a texture: coordinates stay 0
    ps.spawn();
    ps.update(sf::seconds(0.6f)); // the first expires; the others move to the front
    ASSERT_EQ(ps.particles.size(), 2u);
    // Coordinates that stayed with the slot instead of moving with the particle would show up here
    // as the expired particle's textured ones.
    for (const sf::Vertex& v : ps.vertices)
        EXPECT_EQ(v.texCoords, sf::Vector2f(0.f, 0.f));

    ps.setTexture(&texture);
    ps.spawn();
    ps.update(sf::seconds(0.6f)); // the two untextured ones expire
    ASSERT_EQ(ps.particles.size(), 1u);
    expectTexCoords(ps, 0, 16.f, 8.f);
}

struct DrawCase {
    bool buffers;
    ParticleSystem::Type type;
};

// Takes WithParamInterface rather than TestWithParam, because ParticleGpu already brings in the
// ::testing::Test base.
class ParticleDraw : public ParticleGpu, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ParticleDraw, DrawsTheParticlesWhereTheyAre) {
    ParticleSystem::setVertexBuffersEnabled(GetParam().buffers);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    ParticleSystem ps;
    ps.createOnUpdate = false;
    ps.setParticleType(GetParam().type);
    ps.startSpeed = ps.endSpeed = 0.f;
    ps.startSize = ps.endSize = 4.f;
    ps.startColor = ps.endColor = sf::Color::Red;
    // 5.5 plus the system's position of 10 gives 15.5, the centre of pixel 15, 15. Even a particle
    // one pixel in size covers that pixel, and with no speed it stays there.
    ps.spawnPosition = {5.5f, 5.5f};
    ps.setPosition(10.f, 10.f); // the system's transform applies too
    ps.spawn();
    ps.update(sf::seconds(0.01f));
    if (GetParam().buffers) {
        ASSERT_TRUE(ps.vertexBuffer);
        // The buffer has room to spare beyond the vertices in use, so its own count does not tell
        // how many to draw.
        EXPECT_GT(ps.vertexBuffer->getVertexCount(), ps.vertices.size());
        EXPECT_EQ(ps.vertexBuffer->getPrimitiveType(), ParticleSystem::drawnPrimitiveFor(GetParam().type));
        EXPECT_EQ(ps.vertexBuffer->getUsage(), sf::VertexBuffer::Stream);
    }
    target.clear(sf::Color::Black);
    target.draw(ps);
    // The texture of a RenderTexture only holds the finished picture after display(), so this must
    // come before the pixels are read.
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    EXPECT_EQ(image.getPixel(15, 15), sf::Color::Red);
    EXPECT_EQ(image.getPixel(28, 2), sf::Color::Black);
}

INSTANTIATE_TEST_SUITE_P(Paths, ParticleDraw,
                         ::testing::Values(DrawCase{true, ParticleSystem::Points},
                                           DrawCase{false, ParticleSystem::Points},
                                           DrawCase{true, ParticleSystem::QuadsAsTriangles},
                                           DrawCase{false, ParticleSystem::QuadsAsTriangles}));

// Overlapping particles, one spawned per update in a colour of its own, the
// list running round its slots: the newest is on top, with vertex buffers
// and without, also after particles expired and the list shrank.
TEST_F(ParticleGpu, NewestParticleIsOnTopAsTheListRunsRoundItsSlots) {
    const sf::Color colours[] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Yellow, sf::Color::Cyan};
    for (bool buffers : {true, false}) {
        SCOPED_TRACE(buffers);
        ParticleSystem::setVertexBuffersEnabled(buffers);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(32, 32));
        ParticleSystem ps;
        ps.createOnUpdate = false;
        ps.setParticleType(ParticleSystem::QuadsAsTriangles);
        // At 0.3 s per update a particle is gone at its fourth, aged 1.2 s. Each later spawn
        // therefore fills the fourth slot and the update frees the oldest, and 13 spawns go round
        // the slots three times.
        ps.maxParticles = 4;
        ps.lifeTime = 1.f;
        ps.startSpeed = ps.endSpeed = 0.f;
        ps.startSize = ps.endSize = 12.f;
        ps.spawnPosition = {16.f, 16.f};
        for (int i = 0; i < 13; ++i) {
            // Five colours for at most four live particles: no two alive at once share one, so the
            // pixel tells exactly which is on top.
            const sf::Color colour = colours[i % 5];
            ps.startColor = ps.endColor = colour;
            ps.spawn();
            ps.update(sf::seconds(0.3f));
            target.clear(sf::Color::Black);
            target.draw(ps);
            target.display();
            ASSERT_EQ(target.getTexture().copyToImage().getPixel(16, 16), colour) << "spawn " << i;
        }
        ps.update(sf::seconds(0.3f)); // the oldest of the three expires
        ASSERT_EQ(ps.particles.size(), 2u);
        target.clear(sf::Color::Black);
        target.draw(ps);
        target.display();
        // The last spawn was number 12, and 12 % 5 is 2, blue. It must still cover the one other
        // survivor.
        EXPECT_EQ(target.getTexture().copyToImage().getPixel(16, 16), colours[12 % 5]);
    }
}

TEST_F(ParticleGpu, WorkerThreadUploadsWhileTheMainThreadDraws) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    ParticleSystem ps;
    ps.spawnCount = 50;
    ps.setUseThread(true);
    EXPECT_TRUE(orntest::eventually([&] {
        target.clear();
        target.draw(ps);
        target.display();
        // The worker may be changing the buffer, so it is looked at under the lock. The lock ends
        // with each try, which lets the worker go on in between.
        auto lock = ps.lockParameters();
        return ps.vertexBuffer && ps.vertexBuffer->getVertexCount() > 0;
    }));
}

} // namespace
