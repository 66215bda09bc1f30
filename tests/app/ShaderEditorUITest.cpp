// The "Shader editor" window driven as a user does: opened from the Scene
// assets tree, typed into, saved with Ctrl+S (the shader, not the level),
// rebuilt with the uniform values kept, and errors shown at their lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <SFML/Graphics/Image.hpp>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

const char* GainShader = "uniform float gain;\nvoid main()\n{\n    gl_FragColor = vec4(gain, 0.0, 0.0, 1.0);\n}\n";

class ShaderEditorUI : public ::testing::Test {
protected:
    EditorHarness h;
    Editor& e() { return *h.editor; }
    Scene& scene() { return h.editor->scene; }
    const std::string asset = "lab/glow.frag";
    const std::string file = "Projects/lab/glow.frag";

    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.openNewLevel("lab");
        orntest::writeFile(file, GainShader);
        ASSERT_TRUE(scene().edits.addAsset(file, KindFragmentShader));
        ASSERT_TRUE(scene().edits.addItem("s", KindSprite, "", TileMapShape{}));
        ASSERT_TRUE(scene().edits.setShader("s", ShaderStage::Fragment, asset));
        h.frames(2);
    }

    // Double-clicks the shader in the Scene assets tree.
    void openFromTree() {
        ASSERT_TRUE(h.clickWidget("Scene assets", "Fragment Shaders"));
        h.frames(1);
        ASSERT_TRUE(h.doubleClickWidget("Scene assets", asset));
        h.frames(2);
        ASSERT_TRUE(e().shaderEditor.visible);
        ASSERT_EQ(e().shaderEditor.document.assetName, asset);
    }

    // Clicks into the code, moves to its end and types `line` and Enter.
    void typeLineAtEnd(const std::string& line) {
        ASSERT_TRUE(h.clickWidget("Shader editor", "Code"));
        h.frames(1);
        h.tap(sf::Keyboard::End, true);
        h.text(line);
        h.frames(1);
        h.tap(sf::Keyboard::Enter);
        h.frames(1);
    }
};

TEST_F(ShaderEditorUI, TypedTextIsSavedByControlSAndTheItemRebuildsWithItsValues) {
    // The item's value for "gain", which the rebuild must keep.
    Object& item = scene().items["s"];
    ASSERT_EQ(item.fragmentValues.size(), 4u);
    const float gain = 0.75f;
    std::memcpy(item.fragmentValues.data(), &gain, 4);
    const bool levelExisted = std::filesystem::exists("Projects/lab.orn");
    const std::string levelBefore = levelExisted ? orntest::readFile("Projects/lab.orn") : "";

    openFromTree();
    typeLineAtEnd("uniform vec2 offset;");
    ASSERT_TRUE(e().shaderEditor.document.dirty());
    EXPECT_EQ(orntest::readFile(file), GainShader) << "nothing is written before a save";

    h.tap(sf::Keyboard::S, true);
    EXPECT_FALSE(e().shaderEditor.document.dirty());
    EXPECT_EQ(orntest::readFile(file), std::string(GainShader) + "uniform vec2 offset;\n");
    // Ctrl+S in the shader editor saved the shader only.
    EXPECT_EQ(std::filesystem::exists("Projects/lab.orn"), levelExisted);
    if (levelExisted) {
        EXPECT_EQ(orntest::readFile("Projects/lab.orn"), levelBefore);
    }
    // The asset was scanned again and the item rebuilt, its value kept.
    const Asset* shader = scene().assets.find(asset);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->uniformNames, (std::vector<std::string>{"gain", "offset"}));
    ASSERT_EQ(item.fragmentValues.size(), 12u);
    float kept = 0.f;
    std::memcpy(&kept, item.fragmentValues.data(), 4);
    EXPECT_EQ(kept, gain);
    EXPECT_TRUE(scene().shaderErrorText.empty()) << scene().shaderErrorText;
}

TEST_F(ShaderEditorUI, AnErrorShowsAtItsLineAndTheErrorDialogNamesTheFile) {
    openFromTree();
    // Line 6 of the file (after the five lines of GainShader).
    typeLineAtEnd("vec4 broken = ;");
    h.tap(sf::Keyboard::S, true);
    h.frames(2);
    const ShaderDocument& doc = e().shaderEditor.document;
    ASSERT_TRUE(shaderlog::hasError(doc.diagnostics)) << doc.log;
    EXPECT_FALSE(shaderlog::messagesAt(doc.diagnostics, 6).empty()) << doc.log;
    ImVec2 min, max;
    EXPECT_TRUE(uiprobe::rect("Shader editor", "error line 6", min, max)) << "a marker in the gutter";
    // The reload failed: the dialog tells which file, and the asset keeps its uniforms.
    EXPECT_EQ(e().state, StateShaderError);
    EXPECT_EQ(scene().shaderErrorText.rfind(file, 0), 0u) << scene().shaderErrorText;
    EXPECT_EQ(scene().assets.find(asset)->uniformNames, (std::vector<std::string>{"gain"}));
}

TEST_F(ShaderEditorUI, AutoApplyChecksAfterAPauseWithoutSaving) {
    openFromTree();
    ASSERT_TRUE(h.clickWidget("Shader editor", "Auto apply"));
    h.frames(1);
    ASSERT_TRUE(e().shaderEditor.autoApply);
    typeLineAtEnd("float x = ;");
    EXPECT_TRUE(e().shaderEditor.document.diagnostics.empty()) << "no check while typing";
    ASSERT_TRUE(h.runFor(sf::seconds(0.6f)));
    EXPECT_FALSE(shaderlog::messagesAt(e().shaderEditor.document.diagnostics, 6).empty())
        << e().shaderEditor.document.log;
    EXPECT_EQ(orntest::readFile(file), GainShader) << "checking writes nothing";

    // The editor's own undo takes the typing back: the new line, then the word.
    ASSERT_TRUE(h.clickWidget("Shader editor", "Undo"));
    h.frames(2);
    EXPECT_EQ(e().shaderEditor.document.text(), std::string(GainShader) + "float x = ;");
    ASSERT_TRUE(h.clickWidget("Shader editor", "Undo"));
    h.frames(2);
    EXPECT_FALSE(e().shaderEditor.document.dirty());
}

// Beside the code: the widgets of the uniforms of the item using the shader,
// bound to its values (a drag is one step of the level's history and the
// item gets the value), and the preview on a quad filling it, drawn with
// those values.
TEST_F(ShaderEditorUI, UniformWidgetsEditTheItemsValuesAndThePreviewShowsThem) {
    openFromTree();
    ASSERT_TRUE(h.clickWidget("Shader editor", "Preview on"));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("##Combo_00", "Full-screen quad"));
    h.frames(2);
    ASSERT_EQ(e().shaderEditor.previewSource, PreviewSource::FullQuad);
    auto previewRed = [&] {
        const sf::Image picture = e().shaderEditor.previewTarget.getTexture().copyToImage();
        return static_cast<int>(picture.getPixel(picture.getSize().x / 2, picture.getSize().y / 2).r);
    };
    EXPECT_EQ(previewRed(), 0) << "gain starts at 0";

    Object& item = scene().items["s"];
    History& history = scene().edits.history;
    const std::size_t before = history.size();
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("Shader editor", "gain", min, max)) << "the widget of the item's uniform";
    const sf::Vector2i from(static_cast<int>((min.x + max.x) / 2.f), static_cast<int>((min.y + max.y) / 2.f));
    h.drag(from, from + sf::Vector2i(50, 0));
    h.frames(2);
    ASSERT_EQ(item.fragmentValues.size(), 4u);
    float gain = 0.f;
    std::memcpy(&gain, item.fragmentValues.data(), 4);
    EXPECT_GT(gain, 0.2f);
    EXPECT_LE(gain, 1.f);
    EXPECT_EQ(history.size(), before + 1);
    EXPECT_NEAR(previewRed(), static_cast<int>(gain * 255.f), 2) << gain;

    h.tap(sf::Keyboard::Z, true); // the level's undo takes the value back
    h.frames(2);
    std::memcpy(&gain, item.fragmentValues.data(), 4);
    EXPECT_EQ(gain, 0.f);
    EXPECT_EQ(previewRed(), 0);
}

// The preview on a texture of the level picked in its combo: a shader that
// samples its texture shows the texture's colour; "Selected item" of an item
// that does not use the shader shows none.
TEST_F(ShaderEditorUI, PreviewOnAChosenTextureShowsTheTexture) {
    sf::Image teal;
    teal.create(8, 8, sf::Color(0, 128, 128));
    ASSERT_TRUE(teal.saveToFile("Projects/lab/teal.png"));
    ASSERT_TRUE(scene().edits.addAsset("Projects/lab/teal.png", KindTexture));
    orntest::writeFile("Projects/lab/sample.frag", "uniform sampler2D texture;\nvoid main()\n{\n"
                                                   "    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy);\n}\n");
    ASSERT_TRUE(scene().edits.addAsset("Projects/lab/sample.frag", KindFragmentShader));
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Scene assets", "Fragment Shaders"));
    h.frames(1);
    ASSERT_TRUE(h.doubleClickWidget("Scene assets", "lab/sample.frag"));
    h.frames(2);
    ASSERT_EQ(e().shaderEditor.document.assetName, "lab/sample.frag");
    auto centre = [&] {
        const sf::Image picture = e().shaderEditor.previewTarget.getTexture().copyToImage();
        return picture.getPixel(picture.getSize().x / 2, picture.getSize().y / 2);
    };
    EXPECT_NE(centre(), sf::Color(0, 128, 128)) << "no item uses it: nothing textured";

    ASSERT_TRUE(h.clickWidget("Shader editor", "Preview on"));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("##Combo_00", "Texture"));
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Shader editor", "Preview texture"));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("##Combo_00", "lab/teal.png"));
    h.frames(2);
    EXPECT_EQ(e().shaderEditor.previewTexture, "lab/teal.png");
    EXPECT_EQ(centre(), sf::Color(0, 128, 128));
}

} // namespace
