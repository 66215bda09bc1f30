// The particle preview plays its own copy of a system in fixed steps: played
// to a moment or sent there, it shows the same particles; it follows changes
// of the system and never runs the system itself.
#include "particles/ParticlePreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "particles/ParticleDesign.h"

namespace {

const bool buffersOff = [] {
    ParticleSystem::setVertexBuffersEnabled(false);
    return true;
}();

void makeLively(ParticleSystem& ps) {
    ps.maxParticles = 500;
    ps.lifeTime = 0.8f;
    ps.spawnCount = 4;
    ps.startSpeed = ps.endSpeed = 50.f;
    ParticleDesign d = effectPreset(2); // sparks: a repeating burst, gravity, drag
    d.ranges = {0.3f, 0.5f, 0.2f, 30.f, 0.5f};
    ps.setDesign(d);
}

bool sameVertices(const ParticleSystem& a, const ParticleSystem& b) {
    if (a.vertices.size() != b.vertices.size())
        return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        if (a.vertices[i].position != b.vertices[i].position || a.vertices[i].color != b.vertices[i].color)
            return false;
    return true;
}

TEST(ParticlePreview, PlayedOrSentToTheSameMomentShowsTheSameParticles) {
    ParticleSystem source;
    makeLively(source);
    ParticlePreview played, sent;
    played.open(source, "fx", 5);
    sent.open(source, "fx", 5);
    // Played by uneven frames (the rest of a frame waits for the next one),
    // with other random numbers drawn in between.
    const int frames[] = {10000, 25000, 16667, 40000, 3000, 30000};
    for (int i = 0; played.steps() < 90; ++i) {
        std::rand();
        played.advance(sf::microseconds(frames[i % 6]));
    }
    ASSERT_EQ(played.steps(), 90);
    sent.scrub(source, 1.5f);
    EXPECT_EQ(sent.state(), PreviewState::Paused);
    EXPECT_EQ(sent.steps(), 90);
    EXPECT_GT(sent.liveCount(), 20u);
    EXPECT_EQ(sent.liveCount(), played.liveCount());
    EXPECT_TRUE(sameVertices(sent.system(), played.system()));

    // Another seed: other particles.
    ParticlePreview other;
    other.open(source, "fx", 6);
    other.scrub(source, 1.5f);
    EXPECT_FALSE(sameVertices(other.system(), sent.system()));
    EXPECT_EQ(source.liveParticleCount(), 0u) << "the source never ran";
}

TEST(ParticlePreview, PausedHoldsRestartGoesBackAndChangesAreFollowedAtTheSameTime) {
    ParticleSystem source;
    makeLively(source);
    ParticlePreview preview;
    preview.open(source, "fx");
    preview.advance(sf::seconds(0.2f));
    preview.pause();
    const std::int64_t held = preview.steps();
    preview.advance(sf::seconds(0.2f));
    EXPECT_EQ(preview.steps(), held);
    EXPECT_FALSE(preview.follow(source)); // nothing changed

    source.startColor = sf::Color(10, 200, 30);
    source.setDesign(ParticleDesign{}); // plain: the record's colours show
    ASSERT_TRUE(preview.follow(source));
    EXPECT_EQ(preview.steps(), held);
    EXPECT_EQ(preview.state(), PreviewState::Paused);
    EXPECT_FALSE(preview.system().hasDesign());
    EXPECT_EQ(preview.system().startColor, sf::Color(10, 200, 30));

    preview.restart(source);
    EXPECT_EQ(preview.steps(), 0);
    EXPECT_EQ(preview.liveCount(), 0u);
    // Out of range and NaN times are held to the scrubber's range.
    preview.scrub(source, 1e9f);
    EXPECT_NEAR(preview.seconds(), ParticlePreview::LongestSeconds, 1e-3f);
    preview.scrub(source, std::nanf(""));
    EXPECT_EQ(preview.steps(), 0);
}

} // namespace
