// Shader programs built from assets, with real GL (run under Xvfb): the error
// text of a build, the test compile, and values that actually reach the
// program, checked by rendering a small quad and reading a pixel back.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>

#include <cstring>
#include <string>

#include "model/Asset.h"
#include "model/Object.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "support/TempDir.h"

namespace {

const char* const ColourFromUniforms = R"(
uniform bool on;
uniform vec3 tint;
uniform ivec2 code;
void main()
{
    if (on)
        gl_FragColor = vec4(tint.r, float(code.x) / 255.0, float(code.y) / 255.0, 1.0);
    else
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

const char* const Broken = "void main() { gl_FragColor = vec4(1.0) }\n";

const char* const ShadeVertex = R"(
uniform vec4 shade;
varying vec4 passed;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    passed = shade;
}
)";

const char* const GainFragment = R"(
uniform float gain;
varying vec4 passed;
void main()
{
    gl_FragColor = vec4(passed.rgb * gain, 1.0);
}
)";

const char* const TimeFragment = R"(
uniform float time;
void main()
{
    gl_FragColor = vec4(time, 0.0, 0.0, 1.0);
}
)";

class ItemShaderGl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sf::Shader::isAvailable()); }

    Asset& shaderAsset(Asset& asset, const std::string& file, const std::string& text, EntryKind kind) {
        asset.path = dir.file(file);
        orntest::writeFile(asset.path, text);
        asset.kind = kind;
        EXPECT_TRUE(discoverUniforms(asset));
        return asset;
    }

    // Draws a white 8 x 8 quad through the item's program and returns the
    // colour of its centre.
    static sf::Color renderProbe(Object& item) {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(8, 8));
        target.clear(sf::Color(7, 7, 7));
        sf::RectangleShape quad(sf::Vector2f(8.f, 8.f));
        quad.setFillColor(sf::Color::White);
        target.draw(quad, sf::RenderStates(&item.shader));
        target.display();
        return target.getTexture().copyToImage().getPixel(4, 4);
    }

    static void expectColour(sf::Color actual, int r, int g, int b) {
        EXPECT_NEAR(actual.r, r, 1);
        EXPECT_NEAR(actual.g, g, 1);
        EXPECT_NEAR(actual.b, b, 1);
    }

    static void putFloat(std::vector<std::uint8_t>& values, int offset, float v) {
        std::memcpy(values.data() + offset, &v, 4);
    }
    static void putInt(std::vector<std::uint8_t>& values, int offset, std::int32_t v) {
        std::memcpy(values.data() + offset, &v, 4);
    }

    orntest::TempDir dir;
};

TEST_F(ItemShaderGl, LoadEmptiesErrorTextOnSuccessAndFillsItOnFailure) {
    Asset fragment;
    shaderAsset(fragment, "good.frag", ColourFromUniforms, KindFragmentShader);
    Object item;
    item.fragmentShader = &fragment;

    std::string errorText = "left over from an earlier build";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadItemShader(errorText, item));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(errorText, "");
    EXPECT_EQ(fragment.source, ColourFromUniforms); // sources are re-read

    orntest::writeFile(fragment.path, Broken);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadItemShader(errorText, item));
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_NE(errorText.find("Failed to compile fragment shader"), std::string::npos) << errorText;
    EXPECT_EQ(echoed, errorText + "\n");
    EXPECT_EQ(fragment.source, Broken);

    // An asset whose path (from a project file) names a folder: the build
    // fails as for a missing file, with the same message.
    fragment.path = dir.path().string();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadItemShader(errorText, item));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(errorText.find("Failed to open shader file"), std::string::npos) << errorText;
    EXPECT_EQ(fragment.source, "");

    // An item without shaders builds nothing and clears the text.
    Object plain;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadItemShader(errorText, plain));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(errorText, "");
}

TEST_F(ItemShaderGl, TestCompileAndReloadOfAnAsset) {
    Asset asset;
    shaderAsset(asset, "s.frag", "uniform float gain;\nvoid main() { gl_FragColor = vec4(gain); }\n",
                KindFragmentShader);
    EXPECT_TRUE(testCompile(asset.path, KindFragmentShader));
    EXPECT_FALSE(testCompile(asset.path, KindTexture));
    EXPECT_FALSE(testCompile(dir.file("missing.frag"), KindFragmentShader));
    // A folder (which the graphics library would size as the largest file
    // there is) fails like a missing file.
    EXPECT_FALSE(testCompile(dir.path().string(), KindFragmentShader));

    // A broken file keeps the asset's uniforms and reports the error.
    orntest::writeFile(asset.path, Broken);
    std::string errorText;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reloadShaderAsset(errorText, asset));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(errorText.empty());
    EXPECT_EQ(asset.uniformNames, std::vector<std::string>{"gain"});

    // A fixed file is scanned again and clears the error.
    orntest::writeFile(asset.path, ColourFromUniforms);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reloadShaderAsset(errorText, asset));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(errorText, "");
    EXPECT_EQ(asset.uniformNames, (std::vector<std::string>{"on", "tint", "code"}));
    EXPECT_EQ(asset.uniformBytes, 21u);
}

TEST_F(ItemShaderGl, ItemValuesReachTheProgram) {
    Asset fragment;
    shaderAsset(fragment, "colour.frag", ColourFromUniforms, KindFragmentShader);
    ASSERT_EQ(fragment.uniformBytes, 21u); // bool 0, vec3 1..12, ivec2 13..20

    Object item;
    item.fragmentShader = &fragment;
    std::string errorText;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadItemShader(errorText, item)) << errorText;
    testing::internal::GetCapturedStdout();

    resizeValues(item.fragmentValues, fragment.uniformBytes);
    item.fragmentValues[0] = 1;
    putFloat(item.fragmentValues, 1, 0.5f);
    // 32 and 10 put the bytes 0x20 and 0x0A into the buffer.
    putInt(item.fragmentValues, 13, 32);
    putInt(item.fragmentValues, 17, 10);
    applyItemUniforms(item);
    expectColour(renderProbe(item), 128, 32, 10);

    // A buffer too short for the last uniform sends the others and skips it.
    item.fragmentValues[0] = 1;
    putFloat(item.fragmentValues, 1, 1.0f);
    putInt(item.fragmentValues, 13, 200);
    resizeValues(item.fragmentValues, 13);
    applyItemUniforms(item);
    expectColour(renderProbe(item), 255, 32, 10);

    // A false bool switches the colour off.
    item.fragmentValues[0] = 0;
    applyItemUniforms(item);
    expectColour(renderProbe(item), 0, 0, 0);
}

TEST_F(ItemShaderGl, BothStagesTakeValuesFromTheirOwnBuffers) {
    Asset vertex;
    Asset fragment;
    shaderAsset(vertex, "shade.vert", ShadeVertex, KindVertexShader);
    shaderAsset(fragment, "gain.frag", GainFragment, KindFragmentShader);

    Object item;
    item.vertexShader = &vertex;
    item.fragmentShader = &fragment;
    std::string errorText;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadItemShader(errorText, item)) << errorText;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(vertex.source, ShadeVertex);
    EXPECT_EQ(fragment.source, GainFragment);

    resizeValues(item.vertexValues, vertex.uniformBytes);
    resizeValues(item.fragmentValues, fragment.uniformBytes);
    putFloat(item.vertexValues, 0, 0.25f);
    putFloat(item.vertexValues, 4, 0.5f);
    putFloat(item.vertexValues, 8, 1.0f);
    putFloat(item.vertexValues, 12, 1.0f);
    putFloat(item.fragmentValues, 0, 0.75f);
    applyItemUniforms(item);
    expectColour(renderProbe(item), 48, 96, 191);
}

// A freshly built program starts with every uniform at zero: the item's
// stored values must reach it with the build, whichever way it is built
// (level opened, stage chosen, shader reloaded).
TEST_F(ItemShaderGl, BuildingAProgramSendsTheStoredValues) {
    Asset vertex;
    Asset fragment;
    Asset colour;
    shaderAsset(vertex, "shade.vert", ShadeVertex, KindVertexShader);
    shaderAsset(fragment, "gain.frag", GainFragment, KindFragmentShader);
    shaderAsset(colour, "colour.frag", ColourFromUniforms, KindFragmentShader);
    struct Case {
        const char* what;
        bool withVertex;
        bool captured; // loadItemShader (inside a capture) or buildItemShader
        int r, g, b;
    } cases[] = {
        {"fragment stage, captured build", false, true, 128, 32, 10},
        {"fragment stage, plain build", false, false, 128, 32, 10},
        {"both stages, captured build", true, true, 48, 96, 191},
        {"both stages, plain build", true, false, 48, 96, 191},
    };
    for (const Case& c : cases) {
        Object item;
        if (c.withVertex) {
            item.vertexShader = &vertex;
            item.fragmentShader = &fragment;
            resizeValues(item.vertexValues, vertex.uniformBytes);
            resizeValues(item.fragmentValues, fragment.uniformBytes);
            putFloat(item.vertexValues, 0, 0.25f);
            putFloat(item.vertexValues, 4, 0.5f);
            putFloat(item.vertexValues, 8, 1.0f);
            putFloat(item.vertexValues, 12, 1.0f);
            putFloat(item.fragmentValues, 0, 0.75f);
        } else {
            item.fragmentShader = &colour;
            resizeValues(item.fragmentValues, colour.uniformBytes);
            item.fragmentValues[0] = 1;
            putFloat(item.fragmentValues, 1, 0.5f);
            putInt(item.fragmentValues, 13, 32);
            putInt(item.fragmentValues, 17, 10);
        }
        std::string errorText;
        testing::internal::CaptureStdout();
        const bool built = c.captured ? loadItemShader(errorText, item) : buildItemShader(item);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(built) << c.what << ": " << errorText;
        SCOPED_TRACE(c.what);
        expectColour(renderProbe(item), c.r, c.g, c.b);
    }

    // A declared uniform the compiler dropped (the code never reads it) is
    // no build error: sending its value does not reach the error text.
    Asset unused;
    shaderAsset(unused, "unused.frag", "uniform float unused;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
                KindFragmentShader);
    Object item;
    item.fragmentShader = &unused;
    resizeValues(item.fragmentValues, unused.uniformBytes);
    std::string errorText = "left over";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadItemShader(errorText, item));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errorText, "");
}

TEST_F(ItemShaderGl, TimeReachesOnlyProgramsThatDeclareIt) {
    Asset fragment;
    shaderAsset(fragment, "time.frag", TimeFragment, KindFragmentShader);
    Object item;
    item.fragmentShader = &fragment;
    std::string errorText;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadItemShader(errorText, item)) << errorText;
    testing::internal::GetCapturedStdout();

    applyTimeUniform(item, 0.5f);
    expectColour(renderProbe(item), 128, 0, 0);
    EXPECT_TRUE(item.fragmentValues.empty()); // time is not kept in the buffer

    // Without a "time" declaration the call sends nothing: the value set
    // before stays.
    fragment.uniformNames = {"notTime"};
    applyTimeUniform(item, 1.0f);
    expectColour(renderProbe(item), 128, 0, 0);
}

} // namespace
