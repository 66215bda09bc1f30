// The project file's writer formats numbers without a stream: the text must
// be byte for byte what the stream's default formatting gives (six
// significant digits, exponent forms, "inf", "nan", negative zero), for every
// number and for whole levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>

#include "io/StreamNumbers.h"
#include "model/LevelModel.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "support/LevelFixture.h"
#include "support/StreamProjectText.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

// The reference text. Each value gets a fresh stream, so no precision or flag carries over from an
// earlier one, and the classic locale keeps '.' as the decimal point and leaves out digit grouping
// whatever the global locale is.
template <typename T>
std::string viaStream(T value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// appendStreamNumber adds to the end of a string, so starting from an empty one gives the number's
// text alone.
template <typename T>
std::string viaChars(T value) {
    std::string out;
    textio::appendStreamNumber(out, value);
    return out;
}

// Copying the bytes keeps the exact pattern, where a numeric conversion would give the nearest
// value instead: 0x7f800000 becomes infinity, not 2139095040.
float floatOfBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Floats where six-digit rounding and the choice between fixed and exponent
// form are decided: halfway cases, powers of ten at both ends of the fixed
// form, the largest, smallest and subnormal values, zeros, infinities, NaNs.
std::vector<float> edgeFloats() {
    // 999999.5f is exactly representable and rounds up to seven digits, so it turns into "1e+06",
    // while 999999.4f stays "999999". 16777217 has no float of its own and becomes 16777216.
    std::vector<float> v = {
        0.f,       -0.f,      1.f,       -1.f,       0.5f,       1234.5678f,    1234.565f,       999999.5f,
        999999.4f, 1e6f,      999999.f,  1e-4f,      1e-5f,      0.0001f,       0.00009999995f,  9.999995e-5f,
        123456.5f, 0.1f,      1.f / 3.f, 2.f / 3.f,  1e38f,      3.4028235e38f, 1.17549435e-38f, 1.4e-45f,
        100000.f,  12345.65f, 0.125f,    16777216.f, 16777217.f, -273.15f,      360.f,           45.00001f,
        89.99999f};
    v.push_back(std::numeric_limits<float>::infinity());
    v.push_back(-std::numeric_limits<float>::infinity());
    v.push_back(std::numeric_limits<float>::quiet_NaN());
    // A NaN can carry a sign, and some standard libraries print it as "-nan".
    v.push_back(-std::numeric_limits<float>::quiet_NaN());
    v.push_back(std::numeric_limits<float>::denorm_min());
    v.push_back(std::numeric_limits<float>::max());
    v.push_back(std::numeric_limits<float>::lowest());
    // The range runs from subnormals (1e-40) to the last power of ten a float holds. Each power
    // comes with its two neighbouring floats, a value just below the next power, where rounding
    // may carry into a new digit, and one near the halfway point of the sixth digit. At e = 38 the
    // product with 9.999995 overflows to infinity.
    for (int e = -40; e <= 38; ++e) {
        const float p = std::pow(10.f, static_cast<float>(e));
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.f));
        v.push_back(std::nextafter(p, std::numeric_limits<float>::infinity()));
        v.push_back(p * 9.999995f);
        v.push_back(p * 1.000005f);
    }
    return v;
}

} // namespace

TEST(StreamNumbers, FloatsAndIntegersAreWrittenAsTheStreamWritesThem) {
    for (float f : edgeFloats()) {
        // The bits identify the value in a failure message, since different floats can share the
        // same six digits. The lambda runs only when the check fails.
        EXPECT_EQ(viaChars(f), viaStream(f)) << "bits " << std::hex << [&] {
            std::uint32_t b;
            std::memcpy(&b, &f, sizeof b);
            return b;
        }();
        // Widening to double is exact, so the double overload is tried with the same edge values.
        EXPECT_EQ(viaChars(double(f)), viaStream(double(f)));
    }
    // Every exponent, many mantissas: random bit patterns.
    std::mt19937 random(20261231);
    // The fixed seed repeats the same sequence on each run, so the index printed on failure is
    // enough to find the pattern again. About one pattern in 256 is an infinity or a NaN.
    for (int i = 0; i < 300000; ++i) {
        const float f = floatOfBits(static_cast<std::uint32_t>(random()));
        ASSERT_EQ(viaChars(f), viaStream(f)) << i;
    }
    // Values a level holds: positions on a grid, angles, scales.
    for (int i = -20000; i <= 20000; ++i) {
        const float f = static_cast<float>(i) * 0.05f;
        ASSERT_EQ(viaChars(f), viaStream(f)) << f;
    }
    // The list is long long because 2147483648 does not fit an int before the minus is applied;
    // the cast brings each value back into int range.
    for (long long n : {0LL, 1LL, -1LL, 127LL, -128LL, 65535LL, 2147483647LL, -2147483648LL})
        EXPECT_EQ(viaChars(static_cast<int>(n)), viaStream(static_cast<int>(n)));
    for (std::uint32_t n : {0u, 9u, 10u, 4294967295u})
        EXPECT_EQ(viaChars(n), viaStream(n));
    EXPECT_EQ(viaChars(std::size_t(18446744073709551615ULL)), viaStream(std::size_t(18446744073709551615ULL)));
}

// Whole levels: the writer's text equals the stream-formatted text, for the
// fixture level and for levels whose every float is an edge case.
TEST(ProjectWriter, LevelsAreWrittenAsTheStreamWritesThem) {
    orntest::TempDir dir;
    {
        LevelModel fixture;
        ASSERT_TRUE(fixture.load(orntest::writeFixtureLevel(dir.path()), dir.path().string()));
        EXPECT_EQ(fixture.projectText(), orntest::streamProjectText(fixture));
    }
    const std::vector<float> edges = edgeFloats();
    std::mt19937 random(7);
    auto anyFloat = [&] {
        // About a third of the values are raw bit patterns and the rest come from the edge list.
        return random() % 3 == 0 ? floatOfBits(static_cast<std::uint32_t>(random())) : edges[random() % edges.size()];
    };
    for (int round = 0; round < 20; ++round) {
        LevelModel level;
        // This reference and the next are used until the end of the round, so assets must not move
        // its elements when another is added.
        Asset& shader = level.assets["Projects/l/a shader.frag"];
        shader.kind = KindFragmentShader;
        shader.path =
            round % 2 ? "Projects/l/a.frag" : "Projects/l/a shader.frag"; // a path with a space names no asset
        Asset& texture = level.assets["Projects/l/t.png"];
        texture.kind = KindTexture;
        texture.path = "Projects/l/t.png";
        for (int i = 0; i < 30; ++i) {
            const std::string name = (i % 7 == 0 ? "item with spaces " : "item") + std::to_string(i);
            Object& item = level.items[name];
            // Shifting by the round gives each item name all three kinds over three rounds, and
            // each round has ten of each kind.
            const int kind = (i + round) % 3;
            if (kind == 0) {
                ASSERT_TRUE(item.makeSprite());
                item.kind = KindSprite;
                // The smallest int is written as a subtraction because 2147483648 is no int
                // literal.
                item.sprite->setTextureRect(sf::IntRect(-3, i, 2147483647, -2147483647 - 1));
            } else if (kind == 1) {
                ASSERT_TRUE(item.makeTileMap());
                item.kind = KindTileMap;
                // The map must have its size, 1 to 5 by 1 to 3, before the loop below fills the
                // tiles.
                item.tileMap->resize({static_cast<unsigned>(1 + i % 5), static_cast<unsigned>(1 + i % 3)});
                for (auto& column : item.tileMap->tiles)
                    for (auto& tile : column)
                        tile = static_cast<std::uint16_t>(random());
                item.tileMap->textureGap = static_cast<std::uint32_t>(random());
            } else {
                ASSERT_TRUE(item.makeParticleSystem());
                item.kind = KindParticleSystem;
                ParticleSystem& s = *item.particleSystem;
                // Only the fields listed here receive edge values; a new float field in the record
                // needs its address added.
                for (float* v : {&s.constantForce.x, &s.constantForce.y, &s.endRotation, &s.endSize, &s.endSpeed,
                                 &s.fading, &s.lifeTime, &s.fireAngle, &s.spawnDelay, &s.fireRotation, &s.startForce.x,
                                 &s.startForce.y, &s.startRotation, &s.startSize, &s.startSpeed, &s.spawnPosition.x,
                                 &s.spawnPosition.y, &s.minSpeedMultiplier, &s.maxSpeedMultiplier})
                    *v = anyFloat();
                s.spawnCount = static_cast<std::int32_t>(random());
                s.endColor = sf::Color(static_cast<sf::Uint8>(random()), 0, 255, 7);
            }
            item.color = sf::Color(static_cast<sf::Uint8>(random()), 1, 2, 255);
            // Streamed as it is, an int8_t comes out as a character and not as a number, so a
            // writer that treats it differently shows up here.
            item.layer = static_cast<std::int8_t>(random());
            item.visible = i % 4 != 0;
            if (i % 5 == 0) {
                item.fragmentShader = &shader;
                // Written as characters these would be white space, a terminator or a sign.
                item.fragmentValues = {' ', '\n', 0, 255, '-'};
            }
            if (i % 6 == 0 && kind != 1)
                item.texture = &texture.texture;
            sf::Transformable& t = *item.transformable();
            // The order in which the two arguments are evaluated is open, so x and y may swap
            // between compilers; both texts come from the same level, so the comparison holds.
            t.setPosition(anyFloat(), anyFloat());
            // Hundredths of a degree from 0 to 359.99, for example 35999 gives 359.99.
            t.setRotation(static_cast<float>(random() % 36000) / 100.f);
            t.setScale(anyFloat(), anyFloat());
            t.setOrigin(anyFloat(), anyFloat());
            // The multiplication turns the float into a double for the property's value.
            item.properties = {{"p", anyFloat() * 1.0}};
        }
        const std::string text = level.projectText();
        ASSERT_EQ(text, orntest::streamProjectText(level)) << "round " << round;
    }
}

// The particle record alone (the ".part" export writes it too).
TEST(ProjectWriter, ParticleRecordIsWrittenAsTheStreamWritesIt) {
    ParticleSystem s;
    s.lifeTime = 1234.5678f;
    s.startSize = 1e-7f;
    s.endSpeed = -0.f;
    s.maxSpeedMultiplier = 1e20f;
    std::ostringstream stream;
    // If this setting reached the record, 1234.5678 would come out as "1.2e+03" and the search for
    // " 1234.57 " below would fail.
    stream.precision(2); // whatever the stream was set to
    ASSERT_TRUE(writeRecord(stream, s));
    std::string text;
    appendRecord(text, s);
    EXPECT_EQ(stream.str(), text);
    // The spaces on both sides make the match cover a whole field and not part of a longer number.
    EXPECT_NE(text.find(" 1234.57 "), std::string::npos) << text;
    EXPECT_NE(text.find(" 1e-07 "), std::string::npos) << text;
    EXPECT_NE(text.find(" -0 "), std::string::npos) << text;
    EXPECT_NE(text.find(" 1e+20 "), std::string::npos) << text;
}
