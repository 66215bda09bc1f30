// Uniform discovery, offsets, value buffers, source reading and the error
// capture: everything of the shader core that needs no GL context.
#include <gtest/gtest.h>

#include <SFML/System/Err.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "model/Asset.h"
#include "model/EntryKind.h"
#include "shaders/ErrorCapture.h"
#include "shaders/Uniforms.h"
#include "support/TempDir.h"

namespace {

using U = UniformType;

// One uniform the scan should report, in source order.
struct Entry {
    U type;
    std::string name;
};

struct ScanCase {
    const char* label;
    std::string source;
    std::vector<Entry> expected;
};

// Makes count words that are no keyword. Each costs the scan one iteration, while a whole
// declaration costs one for its keyword, type and name together; this is how the last two rows
// reach the limit exactly.
std::string fillerTokens(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "x ";
    return text;
}

// The rows pin down a scan that splits at white space and knows no GLSL grammar. The word after
// "uniform" is the type and the one after that the name, less one final semicolon. Hence "a, b;"
// gives the name "a,", a comment counts as code, and a declaration cut off before its name gives
// no entry.
const std::vector<ScanCase>& scanCases() {
    static const std::vector<ScanCase> cases = {
        {"plain float", "uniform float time;", {{U::Float, "time"}}},
        {"semicolon as its own token", "uniform vec2 resolution ;", {{U::Vec2, "resolution"}}},
        {"several names keep only the first", "uniform float a, b;", {{U::Float, "a,"}}},
        {"array brackets stay in the name", "uniform float weights[4];", {{U::Float, "weights[4]"}}},
        {"initialiser stays in the name", "uniform float gain=1.0;", {{U::Float, "gain=1.0"}}},
        {"only one final semicolon is removed", "uniform float x;;", {{U::Float, "x;"}}},
        {"qualifier is taken as the type word", "uniform highp float x;", {{U::Unsupported, "float"}}},
        {"sampler2D is skipped", "uniform sampler2D tex;\nuniform vec4 tint;", {{U::Vec4, "tint"}}},
        {"sampler name is read as an ordinary token", "uniform sampler2D uniform ivec3 v;", {{U::Ivec3, "v"}}},
        {"commented declaration counts", "// uniform float old;\nvoid main() {}", {{U::Float, "old"}}},
        {"type words are case-sensitive",
         "uniform Float f; uniform mat4 m;",
         {{U::Unsupported, "f"}, {U::Unsupported, "m"}}},
        {"mixed list in source order",
         "uniform bool on; uniform vec3 tint; uniform int n;",
         {{U::Bool, "on"}, {U::Vec3, "tint"}, {U::Int, "n"}}},
        {"every supported type",
         "uniform ivec2 a; uniform ivec4 b; uniform vec2 c; uniform float d;",
         {{U::Ivec2, "a"}, {U::Ivec4, "b"}, {U::Vec2, "c"}, {U::Float, "d"}}},
        {"lone semicolon as the name leaves an empty name", "uniform float ;", {{U::Float, ""}}},
        {"empty text", "", {}},
        {"only white space", " \n\t\r\n", {}},
        {"keyword as the last word", "uniform float a;\nuniform", {{U::Float, "a"}}},
        {"keyword and type as the last words", "uniform float a; uniform vec2", {{U::Float, "a"}}},
        {"keyword and type with trailing blanks", "uniform int\n\n  ", {}},
        {"sampler2D as the last words", "uniform sampler2D", {}},
        // 65535 iterations at most: the 65535th iteration still reads a whole
        // declaration, a 65536th never runs.
        {"declaration in the last iteration", fillerTokens(65534) + "uniform float late;", {{U::Float, "late"}}},
        {"declaration after the last iteration", fillerTokens(65535) + "uniform float late;", {}},
    };
    return cases;
}

TEST(UniformScan, TableOfSources) {
    for (const ScanCase& c : scanCases()) {
        SCOPED_TRACE(c.label);
        const UniformScan scan = scanUniforms(c.source);
        // Types and names are parallel lists, so both lengths must match before the loop indexes
        // them.
        ASSERT_EQ(scan.types.size(), c.expected.size());
        ASSERT_EQ(scan.names.size(), c.expected.size());
        unsigned bytes = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(scan.types[i], c.expected[i].type) << "entry " << i;
            EXPECT_EQ(scan.names[i], c.expected[i].name) << "entry " << i;
            // Adds up the sizes of the expected types, so the scan's total is checked against the
            // table and not against its own list. An unsupported type adds 0.
            bytes += uniformTypeSize(c.expected[i].type);
        }
        // For "bool on, vec3 tint, int n" this is 1 + 12 + 4 = 17.
        EXPECT_EQ(scan.bytes, bytes);
    }
}

TEST(UniformScan, TypeSizes) {
    // Indexed by the number of the enumerator, so a change to the order of UniformType breaks this
    // test. A bool takes one byte, and the other types take four for each component.
    const unsigned expected[] = {1, 4, 4, 8, 12, 16, 8, 12, 16};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(uniformTypeSize(static_cast<UniformType>(t)), expected[t]) << "type " << t;
    EXPECT_EQ(uniformTypeSize(UniformType::Unsupported), 0u);
    // Numbers outside the table (a damaged list) take no bytes either.
    EXPECT_EQ(uniformTypeSize(static_cast<UniformType>(42)), 0u);
    // The other side of the range: a negative number must not be used as an index.
    EXPECT_EQ(uniformTypeSize(static_cast<UniformType>(-1)), 0u);
}

// The bool is at 0, the vec3 right after it at 1, and the int at 1 + 12 = 13. Nothing is aligned
// to four bytes, so code that reads a value must not assume that it is.
TEST(UniformOffsets, PackedWithoutPadding) {
    const UniformScan scan = scanUniforms("uniform bool on; uniform vec3 tint; uniform int n;");
    // An index below the list gives -1, which a caller has to tell apart from the valid offset 0.
    EXPECT_EQ(uniformOffset(scan.types, -1), -1);
    EXPECT_EQ(uniformOffset(scan.types, 0), 0);
    EXPECT_EQ(uniformOffset(scan.types, 1), 1);
    EXPECT_EQ(uniformOffset(scan.types, 2), 13);
    EXPECT_EQ(uniformOffset(scan.types, 3), 17);
    // An index at or past the end of the list gives the total size, not an error.
    EXPECT_EQ(uniformOffset(scan.types, 99), 17);
    EXPECT_EQ(scan.bytes, 17u);

    // An Unsupported entry takes no bytes.
    const std::vector<UniformType> withUnsupported = {U::Float, U::Unsupported, static_cast<U>(1234), U::Ivec2};
    // The float takes 4 bytes and the next two entries none, so the ivec2 starts at 4 and the list
    // ends at 4 + 8 = 12.
    EXPECT_EQ(uniformOffset(withUnsupported, 3), 4);
    EXPECT_EQ(uniformOffset(withUnsupported, 4), 12);
}

// A slot is a pointer into the value buffer, and null when the entry has no bytes or the buffer
// doesn't hold all of them. Callers have to check for null before they read or write.
TEST(UniformSlots, ShortBufferHasNoSlotForTheTail) {
    Asset asset;
    const UniformScan scan = scanUniforms("uniform bool on; uniform vec3 tint; uniform mat4 m; uniform int n;");
    // Filled by hand and not through discoverUniforms, so the slots must be right for lists set
    // this way too.
    asset.uniformTypes = scan.types;
    asset.uniformNames = scan.names;
    asset.uniformBytes = scan.bytes;

    std::vector<std::uint8_t> full(asset.uniformBytes, 0);
    EXPECT_EQ(uniformSlot(full, asset, 0), full.data());
    EXPECT_EQ(uniformSlot(full, asset, 1), full.data() + 1);
    EXPECT_EQ(uniformSlot(full, asset, 2), nullptr); // Unsupported
    // The mat4 before it takes no bytes, so the int follows the vec3 directly: 1 + 12 = 13.
    EXPECT_EQ(uniformSlot(full, asset, 3), full.data() + 13);
    // One past the last entry there is no slot, whereas uniformOffset gives the total for the same
    // index.
    EXPECT_EQ(uniformSlot(full, asset, 4), nullptr);
    EXPECT_EQ(uniformSlot(full, asset, -1), nullptr);

    // 16 bytes hold the bool and the vec3 but not the int at 13..16.
    std::vector<std::uint8_t> shorter(16, 0);
    // The vec3 fills bytes 1 to 12 and still fits; a short buffer loses just the entries that
    // reach past its end.
    EXPECT_EQ(uniformSlot(shorter, asset, 1), shorter.data() + 1);
    EXPECT_EQ(uniformSlot(shorter, asset, 3), nullptr);
    std::vector<std::uint8_t> empty;
    EXPECT_EQ(uniformSlot(empty, asset, 0), nullptr);
}

// The slots of a scanned asset come from offsets computed with the scan; a
// long list of every type (and unsupported ones) keeps them all right.
TEST(UniformSlots, ScannedSlotsFollowTheRunningTotal) {
    const char* words[] = {"bool", "float", "int", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "mat4"};
    std::string source;
    // Ten words repeat, so every tenth entry is an unsupported mat4. Ten declarations take 81
    // bytes, which makes 6000 * 81 = 486000 in all. At one iteration for each declaration, 60000
    // stay below the scan's limit of 65535.
    for (int i = 0; i < 60000; ++i)
        source += std::string("uniform ") + words[i % 10] + " u" + std::to_string(i) + ";\n";
    Asset asset;
    // Must be set before the call, since discoverUniforms refuses an asset that is no shader.
    asset.kind = KindFragmentShader;
    ASSERT_TRUE(discoverUniforms(asset, source));
    ASSERT_EQ(asset.uniformTypes.size(), 60000u);
    std::vector<std::uint8_t> values(asset.uniformBytes, 0);
    std::size_t total = 0;
    for (int i = 0; i < 60000; ++i) {
        const unsigned size = uniformTypeSize(asset.uniformTypes[i]);
        // The expected address comes from a sum kept by the test itself, independent of the
        // offsets under test.
        const std::uint8_t* expected = size ? values.data() + total : nullptr;
        ASSERT_EQ(uniformSlot(values, asset, i), expected) << i;
        total += size;
    }
    EXPECT_EQ(total, asset.uniformBytes);
}

TEST(ValueBuffers, ResizeKeepsPrefixAndZeroFillsTail) {
    // Bytes that look like white space in a text file must stay untouched.
    std::vector<std::uint8_t> values = {0x20, 0x0A, 0xFF, 0x00, 0x0D, 0x09};
    const std::vector<std::uint8_t> original = values;

    // Grows from 6 to 10 bytes: bytes 0 to 5 stay and bytes 6 to 9 become 0.
    resizeValues(values, 10);
    ASSERT_EQ(values.size(), 10u);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), values.begin()));
    for (std::size_t i = original.size(); i < values.size(); ++i)
        EXPECT_EQ(values[i], 0) << "byte " << i;

    // Shrinking cuts at the end, so the first two bytes remain.
    resizeValues(values, 2);
    EXPECT_EQ(values, (std::vector<std::uint8_t>{0x20, 0x0A}));

    resizeValues(values, 0);
    EXPECT_TRUE(values.empty());
}

// Gives each test a temporary folder for its shader files.
class ShaderFiles : public ::testing::Test {
protected:
    orntest::TempDir dir;
};

TEST_F(ShaderFiles, DiscoverReplacesListsOfShaderAssets) {
    const std::string path = dir.file("tint.glsl");
    orntest::writeFile(path, "uniform vec4 tint;\nuniform sampler2D texture;\nuniform float time;\n");

    Asset asset;
    asset.kind = KindFragmentShader;
    asset.path = path;
    // Three old entries, more than the two the file yields, so lists that were appended to or
    // overwritten in part would show.
    asset.uniformTypes = {U::Int, U::Int, U::Int};
    asset.uniformNames = {"stale1", "stale2", "stale3"};
    asset.uniformBytes = 12;
    EXPECT_TRUE(discoverUniforms(asset));
    EXPECT_EQ(asset.uniformTypes, (std::vector<UniformType>{U::Vec4, U::Float}));
    EXPECT_EQ(asset.uniformNames, (std::vector<std::string>{"tint", "time"}));
    // The vec4 takes 16 bytes and the float 4; the sampler between them has no entry.
    EXPECT_EQ(asset.uniformBytes, 20u);

    // The vertex stage scans the same way.
    asset.kind = KindVertexShader;
    // An empty file is a successful scan with no uniforms, so the lists are cleared. A file that
    // can't be read leaves them alone, as the next test shows.
    orntest::writeFile(path, "");
    EXPECT_TRUE(discoverUniforms(asset));
    EXPECT_TRUE(asset.uniformTypes.empty());
    EXPECT_TRUE(asset.uniformNames.empty());
    EXPECT_EQ(asset.uniformBytes, 0u);
}

TEST_F(ShaderFiles, DiscoverLeavesAssetUnchangedWhenItCannotScan) {
    const std::string path = dir.file("a.glsl");
    orntest::writeFile(path, "uniform float gain;");

    struct Case {
        const char* label;
        // The texture and the empty entry point at a readable shader, so nothing but the kind can
        // be the reason for refusing them.
        EntryKind kind;
        std::string path;
    };
    // Opening a named pipe to read blocks until something opens it to write. If the check for a
    // regular file were lost, this test would hang instead of failing.
    ASSERT_EQ(mkfifo(dir.file("pipe.glsl").c_str(), 0600), 0);
    const Case cases[] = {
        {"missing file", KindFragmentShader, dir.file("missing.glsl")},
        {"texture asset", KindTexture, path},
        {"empty asset entry", KindNone, path},
        // Paths from a project file that name no regular file are not read:
        // a folder, a pipe that would wait for a writer, a device that never ends.
        {"folder", KindFragmentShader, dir.path().string()},
        {"named pipe", KindFragmentShader, dir.file("pipe.glsl")},
        {"endless device", KindVertexShader, "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Asset asset;
        asset.kind = c.kind;
        asset.path = c.path;
        // Values that no scan of these paths would give, so a list that was cleared or replaced
        // before the failure is noticed.
        asset.uniformTypes = {U::Bool};
        asset.uniformNames = {"kept"};
        asset.uniformBytes = 1;
        EXPECT_FALSE(discoverUniforms(asset));
        EXPECT_EQ(asset.uniformTypes, std::vector<UniformType>{U::Bool});
        EXPECT_EQ(asset.uniformNames, std::vector<std::string>{"kept"});
        EXPECT_EQ(asset.uniformBytes, 1u);
    }
}

TEST_F(ShaderFiles, ReadSourceReplacesTextOrEmptiesIt) {
    const std::string path = dir.file("s.glsl");
    // Mixed line ends and no final one: the text must come back byte for byte, without conversion.
    const std::string content = "uniform float t;\r\nvoid main()\n{\n}\n// no line end at the end";
    orntest::writeFile(path, content);

    std::string text = "previous";
    EXPECT_TRUE(readSource(path, text));
    EXPECT_EQ(text, content);

    EXPECT_FALSE(readSource(dir.file("missing.glsl"), text));
    // On failure the text is emptied and not left as it was, unlike the asset lists in
    // discoverUniforms.
    EXPECT_TRUE(text.empty());

    // Neither a folder (whose read fails), a named pipe nor an endless device.
    ASSERT_EQ(mkfifo(dir.file("pipe.glsl").c_str(), 0600), 0);
    for (const std::string& other : {dir.path().string(), dir.file("pipe.glsl"), std::string("/dev/zero")}) {
        // Filled again on each pass, or the emptiness checked below could be left over from the
        // pass before.
        text = "previous";
        EXPECT_FALSE(readSource(other, text)) << other;
        EXPECT_TRUE(text.empty()) << other;
    }
}

TEST(ErrorCaptureTest, CapturesReplacesEchoesAndRestores) {
    std::string target = "an earlier error";
    // Standard output is held back until GetCapturedStdout, which must be called before the next
    // capture starts. The capture under test closes at the inner brace, so its echo is already in
    // the text when it is fetched.
    testing::internal::CaptureStdout();
    {
        ErrorCapture capture(target);
        sf::err() << "Failed to compile fragment shader:" << std::endl << "0:1(1): error" << std::endl;
        EXPECT_EQ(target, "an earlier error"); // replaced only when the capture closes
    }
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(target, "Failed to compile fragment shader:\n0:1(1): error\n");
    // The echo is the captured text and one more line feed.
    EXPECT_EQ(echoed, target + "\n");
    // With no capture left open, sf::err() must write through the buffer of std::cerr. Left on a
    // closed capture's buffer, the next SFML error would write to an object that is gone.
    EXPECT_EQ(sf::err().rdbuf(), std::cerr.rdbuf());

    // A capture in which nothing is reported clears the text and writes
    // nothing: a level load opens one capture per item.
    testing::internal::CaptureStdout();
    {
        ErrorCapture capture(target);
        // Ends the capture before its scope does, so the line written next must reach neither the
        // target nor standard output.
        capture.close();
        sf::err() << "(written after the capture closed)" << std::endl; // to standard error
        capture.close();                                                // closing twice changes nothing
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(sf::err().rdbuf(), std::cerr.rdbuf());
}

// Each capture takes over sf::err() and hands it back to the one around it, so they must close in
// reverse order, which the nested scopes ensure.
TEST(ErrorCaptureTest, CapturesNestAndASilenceKeepsStandardOutputQuiet) {
    std::string outer, inner;
    testing::internal::CaptureStdout();
    {
        // Declared before the captures, so it is destroyed after them and still holds when the
        // enclosing one closes and would echo.
        const ErrorCapture::Silence quiet;
        ErrorCapture enclosing(outer);
        sf::err() << "before" << std::endl;
        {
            ErrorCapture nested(inner);
            sf::err() << "inside" << std::endl;
        }
        sf::err() << "after" << std::endl; // back to the enclosing capture, not to standard error
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(inner, "inside\n");
    // Text taken by the nested capture is not passed on to the enclosing one.
    EXPECT_EQ(outer, "before\nafter\n");
    EXPECT_EQ(sf::err().rdbuf(), std::cerr.rdbuf());

    // Without a silence the echo is back.
    testing::internal::CaptureStdout();
    {
        // The target still holds "inside" from above; closing replaces it.
        ErrorCapture capture(inner);
        sf::err() << "again" << std::endl;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "again\n\n");
}

} // namespace
