// The idle editor: a pass draws a frame only while something can change the
// picture. Left alone, the editor draws nothing at all; each cause that
// changes what the window shows (input, animation, a worker finishing, a
// watched file changing) has it draw again. Everything runs on the harness's
// stepped clock.
#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "app/UiProbe.h"
#include "files/Files.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

const char* TimeShader = "uniform float time;\nvoid main() { gl_FragColor = vec4(fract(time), 0.0, 0.0, 1.0); }\n";
const char* RedShader = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char* GreenShader = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

class IdleFrames : public ::testing::Test {
protected:
    EditorHarness h;
    Editor& editor() { return *h.editor; }
    Scene& scene() { return h.editor->scene; }
    std::uint64_t drawn() const { return h.editor->pacer.framesDrawn(); }

    void SetUp() override {
        ASSERT_TRUE(h.start());
        std::filesystem::create_directories("Projects/calm");
        sf::Image image;
        image.create(8, 8, sf::Color::Blue);
        ASSERT_TRUE(image.saveToFile("Projects/calm/box.png"));
        orntest::writeFile("Projects/calm/time.glsl", TimeShader);
        orntest::writeFile("Projects/calm/red.glsl", RedShader);
        h.openNewLevel("calm");
        h.frames(2);
    }

    // Runs passes until the last wake has settled: `quiet` passes in a row
    // that draw nothing. False when the editor still draws after a minute of
    // editor time.
    bool settle(int quiet = 30) {
        int calm = 0;
        for (int pass = 0; pass < 3600 && calm < quiet; ++pass) {
            const std::uint64_t before = drawn();
            if (!h.frames(1))
                return false;
            calm = drawn() == before ? calm + 1 : 0;
        }
        return calm >= quiet;
    }

    // Frames drawn over `passes` passes.
    std::uint64_t drawnOver(int passes) {
        const std::uint64_t before = drawn();
        h.frames(passes);
        return drawn() - before;
    }
};

TEST_F(IdleFrames, LeftAloneTheEditorDrawsNothing) {
    // A level with content that does not move: a sprite and a map.
    ASSERT_TRUE(scene().createFromFile("box", "Projects/calm/box.png", KindSprite));
    ASSERT_TRUE(scene().createFromFile("ground", "Projects/calm/box.png", KindTileMap));
    ASSERT_TRUE(settle());
    // Ten seconds of editor time, not one frame.
    EXPECT_EQ(drawnOver(600), 0u);
    EXPECT_GE(editor().pacer.idlePasses(), 600u);
    // The Setup dialog shows nothing moving either.
    h.editor->state = StateSetup;
    h.frames(1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(drawnOver(120), 0u);
}

TEST_F(IdleFrames, EachWakingCauseDrawsAgain) {
    ASSERT_TRUE(scene().createFromFile("box", "Projects/calm/box.png", KindSprite));
    h.editor->settings.autoUpdateShaders = true;
    h.editor->files.showImages = true;
    const struct {
        const char* name;
        std::function<void()> cause; // done once the editor is idle
        orn::WakeCause woken;        // what the pacer says woke it
        int passes;                  // run after the cause
        bool everyFrame;             // it keeps drawing every pass (animation)
        std::function<void()> calm;  // stops an animation again
    } cases[] = {
        {"a mouse move", [&] { h.mouseMove(400, 300); }, orn::WakeCause::Input, 1, false, nullptr},
        {"a key released", [&] { h.keyUp(sf::Keyboard::Q); }, orn::WakeCause::Input, 1, false, nullptr},
        {"a dialog opened without an event", [&] { h.editor->state = StateAbout; }, orn::WakeCause::Change, 1, false,
         nullptr},
        {"a particle system being updated",
         [&] {
             h.editor->state = StateNone;
             ASSERT_TRUE(scene().createItem("fire", KindParticleSystem));
         },
         orn::WakeCause::Animation, 120, true, [&] { scene().updateParticles = false; }},
        {"a shader getting the time",
         [&] {
             ASSERT_TRUE(scene().createFromFile("", "Projects/calm/time.glsl", KindFragmentShader));
             scene().items["box"].fragmentShader = scene().assets.find("calm/time.glsl");
         },
         orn::WakeCause::Animation, 120, true, [&] { scene().animateShaders = false; }},
        {"a thumbnail arriving",
         [&] {
             // Not a step of the frame: the worker makes the pictures while
             // the loop idles.
             ASSERT_TRUE(h.editor->files.refresh());
         },
         orn::WakeCause::Worker, 0, false, nullptr},
        {"a shader file changed on disk",
         [&] {
             ASSERT_TRUE(scene().createFromFile("", "Projects/calm/red.glsl", KindFragmentShader));
             scene().items["box"].fragmentShader = scene().assets.find("calm/red.glsl");
             ASSERT_TRUE(settle());
             orntest::writeFile("Projects/calm/red.glsl", GreenShader);
             ASSERT_TRUE(h.setFileTime("Projects/calm/red.glsl"));
         },
         orn::WakeCause::FileChange, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settle());
        ASSERT_EQ(drawnOver(30), 0u);
        const std::uint64_t before = drawn();
        c.cause();
        if (c.woken == orn::WakeCause::Worker) {
            ASSERT_TRUE(h.framesUntil([&] { return !h.editor->files.busy(); }));
            EXPECT_GT(h.editor->files.thumbnails.at(0).getSize().x, 0u);
        } else if (c.woken == orn::WakeCause::FileChange) {
            // The check looks once a second of editor time.
            h.runFor(sf::seconds(1.1f));
        } else {
            h.frames(c.passes);
        }
        EXPECT_EQ(h.editor->pacer.lastCause(), c.woken) << orn::wakeCauseName(h.editor->pacer.lastCause());
        const std::uint64_t after = drawn() - before;
        EXPECT_GT(after, 0u);
        if (c.everyFrame) {
            EXPECT_EQ(after, static_cast<std::uint64_t>(c.passes));
            // Stopped, it settles and draws nothing again.
            c.calm();
            ASSERT_TRUE(settle());
        }
    }
    // The reloaded shader was drawn: the box is green now.
    EXPECT_NE(scene().items["box"].fragmentShader->source.find("0.0, 1.0, 0.0"), std::string::npos);
}

TEST_F(IdleFrames, AMenuBarNoticeGoesAfterThreeSecondsWithoutInput) {
    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y);
    h.frames(1);
    uiprobe::setRecording(true);
    h.tap(sf::Keyboard::C, true); // nothing selected: the menu bar says so
    sf::Vector2i at;
    ASSERT_TRUE(h.widgetCentre("##MainMenuBar", "notice", at));
    // Left alone the editor stops drawing, and draws again when the notice's
    // time is up, without it.
    h.runFor(sf::seconds(2.5f));
    ASSERT_EQ(drawnOver(20), 0u);
    uiprobe::setRecording(true);
    const std::uint64_t before = drawn();
    h.runFor(sf::seconds(1.f));
    EXPECT_GT(drawn(), before) << "the end of the notice woke the frame loop";
    EXPECT_FALSE(h.widgetCentre("##MainMenuBar", "notice", at));
    EXPECT_TRUE(h.widgetCentre("##MainMenuBar", "Edit", at)) << "the menu bar was drawn";
    uiprobe::setRecording(false);
    EXPECT_TRUE(settle());
}

} // namespace
