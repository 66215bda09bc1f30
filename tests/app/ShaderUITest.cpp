// Live shaders in the running editor: choosing a fragment shader in the
// Properties panel, editing uniforms with and without "Auto apply", "time",
// "Remove shader" and "Reload shader", the automatic shader-file check, the
// "Shader error" dialog and "Save shader as image". Results are read from
// rendered pixels.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <imgui_internal.h>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// Red shows "gain", green "useGreen", blue whether "time" was ever sent.
const char* ProbeShader = R"(uniform sampler2D texture;
uniform bool useGreen;
uniform float gain;
uniform float time;
void main()
{
    gl_FragColor = vec4(clamp(gain, 0.0, 1.0), useGreen ? 1.0 : 0.0, time > 0.0 ? 1.0 : 0.0, 1.0);
}
)";

// The same with a uniform added at the end, which the blue channel shows.
const char* GrownProbeShader = R"(uniform sampler2D texture;
uniform bool useGreen;
uniform float gain;
uniform float time;
uniform vec2 offset;
void main()
{
    gl_FragColor = vec4(clamp(gain, 0.0, 1.0), useGreen ? 1.0 : 0.0, offset.x, 1.0);
}
)";

// Red shows "time" / 8: an eighth of full red per second.
const char* ClockShader = R"(uniform float time;
void main()
{
    gl_FragColor = vec4(time / 8.0, 0.0, 0.0, 1.0);
}
)";

const char* BrokenShader = "void main()\n{\n    gl_FragColor = undeclaredThing;\n}\n";

const char* PassShader = R"(uniform sampler2D texture;
void main()
{
    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy);
}
)";

const sf::Color Quadrants[4] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::White};

// A level "lab" with a 64 x 64 texture of four coloured quadrants (red, green
// / blue, white), the shader assets "lab/probe.glsl" and "lab/pass.glsl", and a
// sprite "box" at (0, 0) on the texture, selected with only its "Fragment
// shader" section open.
class ShaderUI : public ::testing::Test {
protected:
    EditorHarness h;

    Scene& scene() { return h.editor->scene; }
    PropertiesPanel& panel() { return h.editor->scene.properties; }
    Object& box() { return scene().items["box"]; }
    Asset& probe() { return scene().assets["lab/probe.glsl"]; }

    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        std::filesystem::create_directories("Projects/lab");
        sf::Image quad;
        quad.create(64, 64);
        for (unsigned x = 0; x < 64; ++x)
            for (unsigned y = 0; y < 64; ++y)
                quad.setPixel(x, y, Quadrants[(x / 32) + 2 * (y / 32)]);
        ASSERT_TRUE(quad.saveToFile("Projects/lab/quad.png"));
        orntest::writeFile("Projects/lab/probe.glsl", ProbeShader);
        orntest::writeFile("Projects/lab/pass.glsl", PassShader);
        h.openNewLevel("lab");

        ASSERT_TRUE(scene().createFromFile("", "Projects/lab/quad.png", KindTexture));
        ASSERT_TRUE(scene().createFromFile("", "Projects/lab/probe.glsl", KindFragmentShader));
        ASSERT_TRUE(scene().createFromFile("", "Projects/lab/pass.glsl", KindFragmentShader));
        box().texture = &scene().assets["lab/quad.png"].texture;
        ASSERT_TRUE(scene().createItem("box", KindSprite));
        box().selected = true;
        scene().select("box", KindSprite);
        panel().openSections = 1u << PropertiesPanel::FragmentShader;
        h.frames(2);
    }

    // Picks a shader asset from the "Frag. shader" drop-down.
    void chooseShader(const std::string& name) {
        ASSERT_TRUE(h.clickWidget("Properties", "Frag. shader"));
        ASSERT_TRUE(h.clickWidget("##Combo_00", name)) << "no entry " << name;
        h.frames(1);
        ASSERT_EQ(box().fragmentShader, scene().assets.find(name));
    }

    // The centre pixel of the scene drawn into a 64 x 64 target.
    sf::Color rendered(unsigned x = 32, unsigned y = 32) {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(64, 64));
        target.clear(sf::Color::Black);
        target.draw(scene());
        target.display();
        return target.getTexture().copyToImage().getPixel(x, y);
    }

    // Drags widget `label` of the Properties window `pixels` to the right.
    void drag(const std::string& label, int pixels) {
        ImVec2 min, max;
        ASSERT_TRUE(uiprobe::rect("Properties", label, min, max)) << label;
        const int x = static_cast<int>((min.x + max.x) / 2.f), y = static_cast<int>((min.y + max.y) / 2.f);
        h.mouseMove(x, y);
        h.frames(1);
        h.mouseDown(x, y);
        h.frames(1);
        h.mouseMove(x + pixels / 2, y);
        h.frames(1);
        h.mouseMove(x + pixels, y);
        h.frames(1);
        h.mouseUp(x + pixels, y);
        h.frames(2);
    }

    float gainValue() {
        float gain = 0.f;
        std::memcpy(&gain, box().fragmentValues.data() + 1, 4); // after the one-byte bool
        return gain;
    }

    // Writes the file as a user saving it just after a second of the
    // editor's calendar begins, lets a second go by and runs the pass whose
    // check (the first for over a second) sees the write, a second old. Then
    // one more pass.
    void writeAndCheck(const std::string& path, const std::string& text) {
        ASSERT_TRUE(h.runToNextSecond());
        orntest::writeFile(path, text);
        ASSERT_TRUE(h.setFileTime(path));
        h.stall(sf::seconds(1.f));
        ASSERT_TRUE(h.frames(2));
    }
};

TEST_F(ShaderUI, FloatWaitsForApplyWhileBoolAppliesAtOnce) {
    chooseShader("lab/probe.glsl");
    ASSERT_EQ(box().fragmentValues, std::vector<std::uint8_t>(9, 0));
    EXPECT_EQ(panel().fragmentShaderName, "lab/probe.glsl");
    EXPECT_EQ(rendered().r, 0);

    // "Auto apply" off: the buffer changes, the rendering waits for "Apply".
    drag("gain", 40);
    const float gain = gainValue();
    ASSERT_GT(gain, 0.1f);
    EXPECT_EQ(rendered().r, 0);
    ASSERT_TRUE(h.clickWidget("Properties", "Apply"));
    EXPECT_NEAR(rendered().r, std::min(gain, 1.f) * 255.f, 2.f);

    // A bool is sent at once.
    EXPECT_EQ(rendered().g, 0);
    ASSERT_TRUE(h.clickWidget("Properties", "useGreen"));
    EXPECT_EQ(box().fragmentValues[0], 1);
    EXPECT_EQ(rendered().g, 255);

    // "Auto apply" on: "Apply" cannot be pressed and drags are sent at once.
    ASSERT_TRUE(h.clickWidget("Properties", "Auto apply"));
    const float sent = std::min(gain, 1.f);
    const float unsent = sent > 0.5f ? 0.2f : 0.9f;
    std::memcpy(box().fragmentValues.data() + 1, &unsent, 4);
    ASSERT_TRUE(h.clickWidget("Properties", "Apply"));
    EXPECT_NEAR(rendered().r, sent * 255.f, 2.f);
    drag("gain", -10);
    EXPECT_LT(gainValue(), unsent);
    EXPECT_NEAR(rendered().r, std::clamp(gainValue(), 0.f, 1.f) * 255.f, 2.f);
    ASSERT_TRUE(h.clickWidget("Properties", "Auto apply"));

    // "Remove shader" acts on the press, before the button is released.
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("Properties", "Remove shader", min, max));
    const int x = static_cast<int>((min.x + max.x) / 2.f), y = static_cast<int>((min.y + max.y) / 2.f);
    h.mouseMove(x, y);
    h.frames(1);
    h.mouseDown(x, y);
    h.frames(1);
    EXPECT_EQ(box().fragmentShader, nullptr);
    EXPECT_TRUE(box().fragmentValues.empty());
    EXPECT_EQ(panel().fragmentShaderName, "None");
    EXPECT_EQ(rendered(16, 16), sf::Color::Red); // drawn without a shader again
    h.mouseUp(x, y);
    h.frames(1);

    // Choosing it again starts from zeros.
    chooseShader("lab/probe.glsl");
    EXPECT_EQ(box().fragmentValues, std::vector<std::uint8_t>(9, 0));
}

// A shader declaring thousands of uniforms: the tab draws the rows in sight
// and the others are reached by scrolling, each with its own slot.
TEST_F(ShaderUI, ALongUniformListDrawsOnlyTheRowsInSight) {
    std::string source;
    for (int i = 0; i < 3000; ++i)
        source += "uniform float u" + std::to_string(i) + ";\n";
    source += PassShader;
    orntest::writeFile("Projects/lab/many.glsl", source);
    ASSERT_TRUE(scene().createFromFile("", "Projects/lab/many.glsl", KindFragmentShader));
    chooseShader("lab/many.glsl");
    h.frames(2);
    ImVec2 min, max;
    EXPECT_TRUE(uiprobe::rect("Properties", "u0", min, max));
    EXPECT_FALSE(uiprobe::rect("Properties", "u2999", min, max));
    EXPECT_LT(ImGui::GetIO().MetricsRenderVertices, 40000);

    ImGuiWindow* window = ImGui::FindWindowByName("Properties");
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 3 && !uiprobe::rect("Properties", "u2999", min, max); ++i) {
        ImGui::SetScrollY(window, window->ScrollMax.y);
        h.frames(2);
    }
    ASSERT_TRUE(uiprobe::rect("Properties", "u2999", min, max));
    drag("u2999", 40);
    float last = 0.f;
    std::memcpy(&last, box().fragmentValues.data() + 4 * 2999, 4);
    EXPECT_GT(last, 0.f);
    float first = 1.f;
    std::memcpy(&first, box().fragmentValues.data(), 4);
    EXPECT_EQ(first, 0.f);
}

// Choosing the second stage rebuilds the item's program: the values of the
// stage already in use stay on screen.
TEST_F(ShaderUI, ChoosingAVertexShaderKeepsTheFragmentValuesOnScreen) {
    orntest::writeFile("Projects/lab/plain.vert", R"(void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
}
)");
    ASSERT_TRUE(scene().createFromFile("", "Projects/lab/plain.vert", KindVertexShader));
    chooseShader("lab/probe.glsl");
    ASSERT_TRUE(h.clickWidget("Properties", "useGreen"));
    ASSERT_EQ(rendered().g, 255);

    panel().openSections = 1u << PropertiesPanel::VertexShader;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Properties", "Vert. shader"));
    ASSERT_TRUE(h.clickWidget("##Combo_00", "lab/plain.vert"));
    h.frames(1);
    ASSERT_EQ(box().vertexShader, scene().assets.find("lab/plain.vert"));
    EXPECT_TRUE(scene().shaderErrorText.empty()) << scene().shaderErrorText;
    EXPECT_EQ(box().fragmentValues[0], 1);
    EXPECT_EQ(rendered().g, 255);
}

// GLSL files named for their stage are shader files, and "New object"
// offers the stage their name tells, whatever was chosen for the last file.
TEST_F(ShaderUI, NewObjectPreselectsTheStageTheFileNameTells) {
    const char* plainVertex = R"(void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_FrontColor = gl_Color;
}
)";
    orntest::writeFile("Projects/lab/glow.frag", PassShader);
    orntest::writeFile("Projects/lab/wave.vert", plainVertex);
    orntest::writeFile("Projects/lab/blur.glsl", PassShader);
    Editor& editor = *h.editor;
    ASSERT_TRUE(h.refreshFiles());

    struct Case {
        const char* file;
        int previousChoice; // "Shader Type" left by the last file
        int offered;        // 0 "Fragment", 1 "Vertex"
        int kind;           // the asset registered with OK
    } cases[] = {
        {"glow.frag", 1, 0, KindFragmentShader},
        {"wave.vert", 0, 1, KindVertexShader},
        {"blur.glsl", 1, 0, KindFragmentShader}, // the name does not tell: the first entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto found = std::find(editor.files.names.begin(), editor.files.names.end(), c.file);
        ASSERT_NE(found, editor.files.names.end());
        editor.buffers.shaderTypeIndex = c.previousChoice;
        editor.state = editor.files.activate(static_cast<std::size_t>(found - editor.files.names.begin()));
        ASSERT_EQ(editor.state, StateNewObject);
        h.frames(2);
        EXPECT_EQ(editor.buffers.shaderTypeIndex, c.offered);
        ASSERT_TRUE(h.clickWidget("New object", "OK"));
        EXPECT_EQ(editor.state, StateNone);
        const Asset* asset = scene().assets.find(std::string("lab/") + c.file);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->kind, c.kind);
    }
}

TEST_F(ShaderUI, TimeIsTheEditorClockAndFreezesWhileNotAnimating) {
    orntest::writeFile("Projects/lab/clock.glsl", ClockShader);
    ASSERT_TRUE(scene().createFromFile("", "Projects/lab/clock.glsl", KindFragmentShader));
    scene().animateShaders = false;
    chooseShader("lab/clock.glsl");
    h.frames(2);
    EXPECT_EQ(rendered().r, 0); // never sent

    // Animating: the seconds on the scene's clock, which runs on editor time.
    const auto clockRed = [&] { return scene().shaderClock.getElapsedTime().asSeconds() / 8.f * 255.f; };
    scene().animateShaders = true;
    h.stall(sf::seconds(2.f));
    ASSERT_TRUE(h.frames(2));
    const float sent = clockRed();
    ASSERT_GT(sent, 2.f / 8.f * 255.f - 1.f);
    EXPECT_NEAR(rendered().r, sent, 1.5f);

    // Switched off, the shader keeps the last value while the clock runs on;
    // switched on again, it gets the clock's time.
    scene().animateShaders = false;
    h.stall(sf::seconds(3.f));
    ASSERT_TRUE(h.frames(2));
    EXPECT_NEAR(rendered().r, sent, 1.5f);
    scene().animateShaders = true;
    EXPECT_NEAR(rendered().r, clockRed(), 1.5f);
    EXPECT_GT(clockRed(), sent + 3.f / 8.f * 255.f - 1.f);
}

TEST_F(ShaderUI, AutoUpdateRebuildsItemsAndErrorsOpenTheDialogOverAnother) {
    chooseShader("lab/probe.glsl");
    box().fragmentValues[0] = 1;
    const float half = 0.5f;
    std::memcpy(box().fragmentValues.data() + 1, &half, 4);
    h.editor->settings.autoUpdateShaders = true;

    // A uniform added at the end: the buffer grows, keeping its values.
    writeAndCheck("Projects/lab/probe.glsl", GrownProbeShader);
    ASSERT_EQ(box().fragmentValues.size(), 17u);
    EXPECT_EQ(probe().uniformNames.back(), "offset");
    EXPECT_EQ(box().fragmentValues[0], 1);
    EXPECT_EQ(gainValue(), 0.5f);
    EXPECT_EQ(std::vector<std::uint8_t>(box().fragmentValues.begin() + 9, box().fragmentValues.end()),
              std::vector<std::uint8_t>(8, 0));
    h.frames(1);
    const sf::Color rebuilt = rendered(); // the rebuilt program got the values again
    EXPECT_NEAR(rebuilt.r, 127, 2);
    EXPECT_EQ(rebuilt.g, 255);
    EXPECT_TRUE(scene().shaderErrorText.empty());

    // A broken file opens "Shader error" over an open dialog; the item keeps
    // its program and values.
    h.editor->state = StateSettings;
    h.frames(1);
    writeAndCheck("Projects/lab/probe.glsl", BrokenShader);
    ASSERT_EQ(h.editor->state, StateShaderError);
    EXPECT_NE(scene().shaderErrorText.find("undeclaredThing"), std::string::npos) << scene().shaderErrorText;
    EXPECT_EQ(box().fragmentValues.size(), 17u);
    EXPECT_EQ(probe().uniformNames.size(), 4u);

    // A file that compiles again empties the text, which closes the dialog.
    writeAndCheck("Projects/lab/probe.glsl", ProbeShader);
    EXPECT_TRUE(scene().shaderErrorText.empty());
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(box().fragmentValues.size(), 9u);
}

// Which checks see a broken file, by the time it is dated: a check reads the
// file times at most once a second and takes a file dated in its own second
// or the one before (or later) as just written; each check that sees it puts
// the compiler's message into the error text.
TEST_F(ShaderUI, FileCheckSeesFilesOfTheLastSecond) {
    h.editor->settings.autoUpdateShaders = true;
    const struct {
        const char* name;
        sf::Time offset;  // the file's date from just after the start of a second
        const char* seen; // by each of the next four checks, one every 1 s + 2 frames
    } cases[] = {
        {"written three seconds before", sf::seconds(-3.f), "nnnn"},
        {"written half a second before", sf::seconds(-0.5f), "nnnn"},
        {"written now", sf::Time::Zero, "ynnn"},
        {"dated ten seconds ahead", sf::seconds(10.f), "yyyy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.runToNextSecond());
        orntest::writeFile("Projects/lab/pass.glsl", BrokenShader);
        ASSERT_TRUE(h.setFileTime("Projects/lab/pass.glsl", c.offset));
        for (int check = 0; c.seen[check]; ++check) {
            scene().shaderErrorText.clear();
            // Over a second since the last check: this pass checks.
            h.stall(sf::seconds(1.f) + h.frameStep);
            ASSERT_TRUE(h.frames(1));
            EXPECT_EQ(!scene().shaderErrorText.empty(), c.seen[check] == 'y') << "check " << check;
        }
        scene().shaderErrorText.clear();
        h.frames(1);
        ASSERT_EQ(h.editor->state, StateNone);
    }
}

TEST_F(ShaderUI, ReloadReportsBrokenAndMissingFilesAndKeepsTheAsset) {
    chooseShader("lab/probe.glsl");
    box().fragmentValues[0] = 1;

    orntest::writeFile("Projects/lab/probe.glsl", BrokenShader);
    ASSERT_TRUE(h.clickWidget("Properties", "Reload shader"));
    EXPECT_EQ(h.editor->state, StateShaderError);
    EXPECT_FALSE(scene().shaderErrorText.empty());
    EXPECT_EQ(probe().uniformNames.size(), 3u);
    // The dialog shows the compiler's lines and its buttons whole.
    h.frames(1);
    const ImGuiWindow* dialog = ImGui::FindWindowByName("Shader error");
    ASSERT_NE(dialog, nullptr);
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("Shader error", "Copy message", min, max));
    EXPECT_LE(max.x, dialog->Pos.x + dialog->Size.x);
    EXPECT_LE(max.y, dialog->Pos.y + dialog->Size.y);
    ASSERT_EQ(dialog->DC.ChildWindows.Size, 1);
    EXPECT_EQ(dialog->DC.ChildWindows[0]->ScrollMax.x, 0.f); // nothing hidden beside or below
    EXPECT_EQ(dialog->DC.ChildWindows[0]->ScrollMax.y, 0.f);
    ASSERT_TRUE(h.clickWidget("Shader error", "OK"));
    EXPECT_TRUE(scene().shaderErrorText.empty());
    ASSERT_EQ(h.editor->state, StateNone);

    // The file is gone: reloading reports it; the automatic check skips it.
    std::filesystem::remove("Projects/lab/probe.glsl");
    ASSERT_TRUE(h.clickWidget("Properties", "Reload shader"));
    EXPECT_EQ(h.editor->state, StateShaderError);
    EXPECT_EQ(probe().uniformNames.size(), 3u);
    EXPECT_EQ(box().fragmentValues.size(), 9u);
    EXPECT_EQ(box().fragmentValues[0], 1);
    scene().shaderErrorText.clear();
    h.editor->settings.autoUpdateShaders = true;
    h.stall(sf::seconds(1.f) + h.frameStep); // the next pass checks
    ASSERT_TRUE(h.frames(1));
    EXPECT_TRUE(scene().shaderErrorText.empty());
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(box().fragmentShader, &probe());

    // A valid file reloads: new uniforms, the buffer resized with its prefix.
    orntest::writeFile("Projects/lab/probe.glsl", GrownProbeShader);
    h.editor->settings.autoUpdateShaders = false;
    ASSERT_TRUE(h.clickWidget("Properties", "Reload shader"));
    EXPECT_TRUE(scene().shaderErrorText.empty());
    EXPECT_EQ(probe().uniformNames.size(), 4u);
    EXPECT_EQ(box().fragmentValues.size(), 17u);
    EXPECT_EQ(box().fragmentValues[0], 1);
}

TEST_F(ShaderUI, SaveShaderAsImageMapsTheTextureOnceAndSizeZeroWritesNothing) {
    chooseShader("lab/pass.glsl");
    ASSERT_TRUE(h.clickWidget("Properties", "Save frag. shader as image"));
    EXPECT_EQ(h.editor->state, StateShaderImage);
    h.editor->buffers.imageSizeInput = {512, 256};
    setBuffer(h.editor->buffers.location, "Projects/lab/out.png");
    h.editor->buffers.textureSizeIsImageSize = true;
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Save shader as image", "Save"));
    EXPECT_EQ(h.editor->state, StateNone);

    sf::Image out;
    ASSERT_TRUE(out.loadFromFile("Projects/lab/out.png"));
    ASSERT_EQ(out.getSize(), sf::Vector2u(512, 256));
    const struct {
        unsigned x, y;
        sf::Color colour;
    } probes[] = {{128, 64, sf::Color::Red},    {384, 64, sf::Color::Green}, {128, 192, sf::Color::Blue},
                  {384, 192, sf::Color::White}, {2, 2, sf::Color::Red},      {509, 253, sf::Color::White}};
    for (const auto& p : probes)
        EXPECT_EQ(out.getPixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    h.editor->state = StateShaderImage;
    h.editor->buffers.imageSizeInput = {0, 256};
    setBuffer(h.editor->buffers.location, "Projects/lab/zero.png");
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Save shader as image", "Save"));
    // Nothing to draw: the dialog stays and says why.
    EXPECT_EQ(h.editor->state, StateShaderImage);
    EXPECT_FALSE(h.editor->buffers.message.empty());
    EXPECT_FALSE(std::filesystem::exists("Projects/lab/zero.png"));
    EXPECT_TRUE(h.frames(2));

    // An image beyond the texture memory budget is refused before anything
    // is drawn or allocated, with the reason.
    const std::uint64_t budget = Scene::textureMemoryBudget();
    Scene::setTextureMemoryBudget(1u << 20);
    h.editor->buffers.imageSizeInput = {1024, 512}; // 2 MB
    setBuffer(h.editor->buffers.location, "Projects/lab/huge.png");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Save shader as image", "Save"));
    Scene::setTextureMemoryBudget(budget);
    EXPECT_EQ(h.editor->state, StateShaderImage);
    EXPECT_NE(h.editor->buffers.message.find("more than the texture memory budget of 1 MB"), std::string::npos)
        << h.editor->buffers.message;
    EXPECT_FALSE(std::filesystem::exists("Projects/lab/huge.png"));
}

} // namespace
