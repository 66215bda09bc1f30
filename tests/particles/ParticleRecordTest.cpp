// The particle-system record: exact text, round trips, embedding in a longer
// stream, and records carrying values the editor itself would never write.
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

namespace {

// The lambda runs while the program's globals are set up, before the first test, so the systems
// built here need no OpenGL context. The constant only exists to make that call happen.
const bool buffersOff = [] {
    ParticleSystem::setVertexBuffersEnabled(false);
    return true;
}();

// 33 values, each followed by a space, the last one too. Vectors take two values, colours four,
// flags are 0 or 1 and the particle type is its number. The order is that of the assignments in
// setDistinctValues.
const char* const DefaultRecord =
    "0 0 255 255 255 255 0 2 10 1 1 100 3 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 1 0 0 0 1 1 ";

std::string recordOf(const ParticleSystem& ps) {
    // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function that
    // returns a value.
    std::ostringstream out;
    EXPECT_TRUE(writeRecord(out, ps));
    return out.str();
}

// A system whose 33 record fields all differ from the defaults.
void setDistinctValues(ParticleSystem& ps) {
    // The fields are assigned in the order of the record, so the text expected in the round trip
    // test can be read alongside this list. Keep the two in step.
    ps.constantForce = {1.5f, -2.25f};
    ps.endColor = sf::Color(1, 2, 3, 4);
    ps.endRotation = 720.f;
    ps.endSize = 0.25f;
    ps.endSpeed = -3.f;
    ps.fading = 0.4f;
    ps.lifeTime = 7.5f;
    ps.maxParticles = 4321;
    ps.particleType = ParticleSystem::Quads;
    ps.randomStartRotation = true;
    ps.fireAngle = 45.f;
    ps.spawnCount = 9;
    // Small enough to be written with an exponent, so the round trip also covers reading that
    // form.
    ps.spawnDelay = 1e-05f;
    ps.fireRotation = -30.f;
    ps.startColor = sf::Color(250, 128, 0, 17);
    ps.startForce = {3.f, 4.f};
    ps.startRotation = 12.f;
    ps.startSize = 8.f;
    ps.startSpeed = 55.f;
    ps.drawNewestOnTop = false;
    ps.keepUpWithFrameRate = true;
    ps.spawnPosition = {-100.f, 200.5f};
    ps.minSpeedMultiplier = 0.5f;
    ps.maxSpeedMultiplier = 2.75f;
}

TEST(ParticleRecord, DefaultSystemWritesTheDefaultRecord) {
    ParticleSystem ps;
    EXPECT_EQ(recordOf(ps), DefaultRecord);
}

TEST(ParticleRecord, WriterIgnoresTheStreamsFormattingAndRestoresIt) {
    ParticleSystem ps;
    std::ostringstream out;
    // Each of these would change the text if the writer let it through: 0.1 would become +0.10 and
    // 255 would become ff.
    out << std::fixed << std::setprecision(2) << std::boolalpha << std::hex << std::showpos;
    ASSERT_TRUE(writeRecord(out, ps));
    EXPECT_EQ(out.str(), DefaultRecord);
    // Emptying the text leaves the stream's flags as they are, so the next output shows what the
    // writer left behind.
    out.str("");
    out << 1.5 << ' ' << 255;
    EXPECT_EQ(out.str(), "+1.50 ff"); // the caller's hex and showpos are back
}

TEST(ParticleRecord, RoundTripReproducesAllFieldsAndLeavesTheOthers) {
    ParticleSystem source;
    setDistinctValues(source);
    const std::string text = recordOf(source);
    EXPECT_EQ(text, "1.5 -2.25 1 2 3 4 720 0.25 -3 0.4 7.5 4321 6 1 45 9 1e-05 -30 250 128 0 17 "
                    "3 4 12 8 55 0 1 -100 200.5 0.5 2.75 ");

    ParticleSystem target;
    // Set before reading because it is not in the record: it must still be false afterwards.
    target.createOnUpdate = false;
    std::istringstream in(text);
    ASSERT_TRUE(readRecord(in, target));
    // Writing the target again compares all 33 values at once; the checks below name the field
    // when a single one goes wrong.
    EXPECT_EQ(recordOf(target), text);
    EXPECT_EQ(target.constantForce, source.constantForce);
    EXPECT_EQ(target.endColor, source.endColor);
    EXPECT_EQ(target.startColor, source.startColor);
    EXPECT_EQ(target.maxParticles, 4321u);
    EXPECT_EQ(target.particleType, 6);
    EXPECT_EQ(target.spawnCount, 9);
    EXPECT_FLOAT_EQ(target.spawnDelay, 1e-05f);
    EXPECT_TRUE(target.randomStartRotation);
    EXPECT_FALSE(target.drawNewestOnTop);
    EXPECT_TRUE(target.keepUpWithFrameRate);
    EXPECT_EQ(target.spawnPosition, source.spawnPosition);
    EXPECT_FLOAT_EQ(target.maxSpeedMultiplier, 2.75f);
    // Not part of the record.
    EXPECT_FALSE(target.createOnUpdate);
    EXPECT_FALSE(target.useThread);
    EXPECT_EQ(target.texture, nullptr);
}

TEST(ParticleRecord, FloatsKeepSixSignificantDigits) {
    ParticleSystem ps;
    ps.lifeTime = 0.123456789f;
    const std::string text = recordOf(ps);
    // The spaces on both sides pin the whole number, so a longer one such as 0.1234567 would not
    // match.
    EXPECT_NE(text.find(" 0.123457 "), std::string::npos) << text;
    ParticleSystem back;
    std::istringstream in(text);
    ASSERT_TRUE(readRecord(in, back));
    EXPECT_EQ(back.lifeTime, 0.123457f);
}

TEST(ParticleRecord, PoolRecordMakesAPoolOfDeadParticles) {
    ParticleSystem ps;
    // Differs from the default record in three places: 25 particles at most, type 7, which has six
    // vertices, and 0 for drawNewestOnTop, which makes it a pool.
    std::istringstream in("0 0 255 255 255 255 0 2 10 1 1 25 7 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 0 0 0 0 1 1 ");
    ASSERT_TRUE(readRecord(in, ps));
    EXPECT_FALSE(ps.drawNewestOnTop);
    ASSERT_EQ(ps.particles.size(), 25u);
    EXPECT_EQ(ps.vertices.size(), 25u * 6u);
    // A pool's particles and vertices are all there at once, so the size of the array says nothing
    // about how many are alive; activeCount does.
    EXPECT_EQ(ps.activeCount, 0u);
    for (const Particle& p : ps.particles)
        EXPECT_FALSE(p.alive);
}

TEST(ParticleRecord, ReadingClearsTheParticlesOfTheSystem) {
    ParticleSystem ps;
    ps.spawnCount = 5;
    ps.spawn();
    ASSERT_EQ(ps.particles.size(), 5u);
    // The default record describes a growing list, which is empty after reading. A pool record
    // would leave dead particles here instead.
    std::istringstream in(DefaultRecord);
    ASSERT_TRUE(readRecord(in, ps));
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.vertices.empty());
}

TEST(ParticleRecord, EmbeddedRecordConsumesExactlyItsValues) {
    std::istringstream in(std::string("kind 6 ") + DefaultRecord + "42 next_item");
    std::string word;
    int kind = 0;
    in >> word >> kind;
    ParticleSystem ps;
    ASSERT_TRUE(readRecord(in, ps));
    // The reader stops at the space and leaves it in the stream. Whatever follows is untouched,
    // and the next >> skips the space by itself.
    EXPECT_EQ(in.peek(), ' '); // right after the 33rd value
    int after = 0;
    in >> after >> word;
    EXPECT_EQ(after, 42);
    EXPECT_EQ(word, "next_item");
}

TEST(ParticleRecord, TruncatedRecordKeepsTheFieldsAfterTheBreak) {
    ParticleSystem ps;
    // Values unlike the defaults, to tell a field left alone from one that was reset.
    ps.spawnCount = 77;
    ps.startSpeed = 99.f;
    // Twelve values: through maxParticles.
    std::istringstream in("1 2 10 20 30 40 5 6 7 0.5 3 50");
    // A failed read is not undone: the values before the break are already in the system. The
    // twelfth, 50, ends with the stream and still counts.
    EXPECT_FALSE(readRecord(in, ps));
    EXPECT_EQ(ps.constantForce, sf::Vector2f(1.f, 2.f));
    EXPECT_EQ(ps.endColor, sf::Color(10, 20, 30, 40));
    EXPECT_EQ(ps.maxParticles, 50u);
    EXPECT_EQ(ps.spawnCount, 77);
    EXPECT_FLOAT_EQ(ps.startSpeed, 99.f);
    EXPECT_EQ(ps.particleType, 3);
}

// Records the editor never writes but a file may hold.
struct HostileCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* record;
};

class ParticleHostileRecord : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ParticleHostileRecord, ReadsAndRunsWithoutHangOrCrash) {
    ParticleSystem ps;
    std::istringstream in(GetParam().record);
    // The result is left unchecked on purpose: whether the record is accepted or refused, the
    // system must get through the updates that follow.
    readRecord(in, ps);
    ps.update(sf::seconds(0.5f));
    ps.update(sf::seconds(0.5f));
    // The bound is capacity() rather than the number in the record, which may be 4000000000.
    EXPECT_LE(ps.liveParticleCount(), ps.capacity());
    EXPECT_LE(ps.particles.size(), ps.capacity());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ParticleHostileRecord,
    ::testing::Values(
        HostileCase{"ZeroDelayKeepUp",
                    "0 0 255 255 255 255 0 2 10 1 1 100 3 0 360 1 0 0 255 255 255 255 0 0 0 2 10 1 1 0 0 1 1 "},
        HostileCase{"NegativeDelayKeepUp",
                    "0 0 255 255 255 255 0 2 10 1 1 100 3 0 360 1 -5 0 255 255 255 255 0 0 0 2 10 1 1 0 0 1 1 "},
        HostileCase{
            "HugePool",
            "0 0 255 255 255 255 0 2 10 1 1 4000000000 7 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 0 0 0 0 1 1 "},
        HostileCase{"HugeListAndSpawnCount", "0 0 255 255 255 255 0 2 10 1 1 4000000000 0 0 360 2000000000 0.1 0 255 "
                                             "255 255 255 0 0 0 2 10 1 0 0 0 1 1 "},
        HostileCase{"UnknownTypeAndWildColours",
                    "0 0 999 -1 3e9 255 0 2 10 1 0 100 42 0 360 1 0.1 0 1e30 255 255 255 0 0 0 2 10 1 0 0 0 1 1 "},
        HostileCase{"HugeTimes",
                    "0 0 255 255 255 255 0 2 10 -3 1e30 100 3 0 360 1 1e30 0 255 255 255 255 0 0 0 2 10 1 1 0 0 1 1 "}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// A record asking for more particles than the memory allows (4,294,967,295)
// is bounded when it is read: the system holds as many as it says, so the
// panel and the next save show the real number. Systems already holding
// memory leave less for the next one.
TEST(ParticleRecord, HugeRecordIsBoundedAtReadingByTheMemoryBudget) {
    // Only the type and the drawNewestOnTop flag vary: 0 makes a pool, 1 a growing list. The
    // maximum is the largest 32-bit unsigned value, so it is read as a valid number and has to be
    // cut down afterwards.
    auto record = [](int type, int list) {
        return "0 0 255 255 255 255 0 2 10 1 1 4294967295 " + std::to_string(type) +
               " 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 " + std::to_string(list) + " 0 0 0 1 1 ";
    };
    // One vertex per particle against six, so the memory each particle needs differs and so may
    // the bound.
    for (int type : {int(ParticleSystem::Points), int(ParticleSystem::QuadsAsTriangles)}) {
        for (int list : {0, 1}) {
            SCOPED_TRACE("type " + std::to_string(type) + (list ? ", growing list" : ", pool"));
            ParticleSystem ps;
            std::istringstream in(record(type, list));
            ASSERT_TRUE(readRecord(in, ps));
            EXPECT_LT(ps.maxParticles, 4294967295u);
            EXPECT_GT(ps.maxParticles, 1000u);
            EXPECT_EQ(ps.capacity(), ps.maxParticles);
            // Only a pool fills its slots on reading; a growing list is still empty here, whatever
            // its maximum.
            if (!list) {
                EXPECT_EQ(ps.particles.size(), ps.maxParticles);
            }
            EXPECT_NE(recordOf(ps).find(" " + std::to_string(ps.maxParticles) + " "), std::string::npos);
        }
    }

    // The budget is static and counts for all systems, so the old value is kept and put back at
    // the end for later tests.
    const std::size_t budget = ParticleSystem::particleMemoryBudget();
    const std::size_t before = ParticleSystem::totalParticleMemory();
    // Allows 8 MiB (8 << 20 bytes) on top of what is already in use, so the result does not depend
    // on what other systems hold.
    ParticleSystem::setParticleMemoryBudget(before + (std::size_t(8) << 20));
    {
        ParticleSystem first, second;
        // Two records back to back in one stream: the first read stops where the second begins.
        std::istringstream in(record(ParticleSystem::Points, 0) + record(ParticleSystem::Points, 0));
        ASSERT_TRUE(readRecord(in, first));
        ASSERT_TRUE(readRecord(in, second));
        EXPECT_GT(first.maxParticles, 0u);
        // Nothing left is not an error: the read succeeds and the system simply holds no
        // particles. Both systems are destroyed at the end of this block, before the budget is put
        // back.
        EXPECT_EQ(second.maxParticles, 0u); // the first took all there was
        EXPECT_LE(ParticleSystem::totalParticleMemory(), ParticleSystem::particleMemoryBudget());
    }
    ParticleSystem::setParticleMemoryBudget(budget);
}

} // namespace
