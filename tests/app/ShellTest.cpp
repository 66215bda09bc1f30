// The application shell: the save shortcut, the update notice against a local
// server, settings persistence, F11 and the window re-creation with layouts.
#include <gtest/gtest.h>

#include <SFML/Window/VideoMode.hpp>
#include <cmath>
#include <filesystem>
#include <imgui_internal.h>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"
#include "support/LocalHttpServer.h"
#include "update/UpdateCheck.h"

namespace {

using orntest::EditorHarness;

// Points the editor's update check at `server`. A server that answers is
// waited for as long as a busy machine may need.
void pointAt(Editor& editor, const orntest::LocalServer& server, bool answers = true) {
    editor.updateHostScrambled = scrambleText("127.0.0.1");
    editor.updatePathScrambled = scrambleText("/orn/version.txt");
    editor.updatePort = server.port;
    if (answers)
        editor.updateWait = sf::seconds(60.f);
}

TEST(Shell, ControlSSavesExceptInSetupAndUpdateNotice) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    for (EditorStateValue blocked : {StateSetup, StateUpdate}) {
        h.editor->state = blocked;
        h.tap(sf::Keyboard::S, true);
        EXPECT_FALSE(std::filesystem::exists("Projects/lvl.orn")) << blocked;
    }
    h.editor->state = StateNone;
    h.tap(sf::Keyboard::S, true);
    EXPECT_TRUE(std::filesystem::exists("Projects/lvl.orn"));
    EXPECT_FALSE(h.editor->lastSaveFailed);
}

// The label the menu bar's save item shows in the next pass.
std::string saveLabel(EditorHarness& h) {
    uiprobe::setRecording(true); // forgets what earlier passes drew
    h.frames(1);
    ImVec2 min, max;
    for (const char* label : {"Save", "Saved", "Save failed"})
        if (uiprobe::rect("##MainMenuBar", label, min, max))
            return label;
    return "";
}

// After a save the menu says "Saved" for one second of editor time (the
// frames' durations count, however long they take on the machine); a failed
// save says so until the next save or edit.
TEST(Shell, SaveLabelShowsTheResultForOneSecondOfEditorTime) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    h.frames(1);
    EXPECT_EQ(saveLabel(h), "Save");
    const struct {
        const char* name;
        const char* path;
        const char* label;
    } cases[] = {
        {"written", "Projects/lvl", "Saved"},
        {"not written", "Projects/no/such/folder/lvl", "Save failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.editor->projectPath = c.path;
        h.keyDown(sf::Keyboard::S, true);
        h.frames(1); // saves in this pass
        h.keyUp(sf::Keyboard::S, true);
        EXPECT_EQ(h.editor->lastSaveFailed, std::string(c.label) == "Save failed");
        EXPECT_EQ(saveLabel(h), c.label);
        // The label of the pass 58 frames after the save, then of the one 62 after.
        ASSERT_TRUE(h.frames(56));
        EXPECT_EQ(saveLabel(h), c.label);
        ASSERT_TRUE(h.frames(3));
        EXPECT_EQ(saveLabel(h), std::string(c.label) == "Saved" ? "Save" : c.label);
    }
}

// Every pass takes the harness's step of editor time: the frame duration and
// ImGui's clock (which times double clicks) follow it, not the machine, and a
// stall shows as one long frame.
TEST(Shell, FrameDurationIsEditorTime) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    h.frames(2);
    const double before = ImGui::GetTime();
    ASSERT_TRUE(h.frames(30));
    EXPECT_NEAR(ImGui::GetTime() - before, 30 * h.frameStep.asSeconds(), 1e-5);
    EXPECT_EQ(h.editor->frameTime, h.frameStep);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DeltaTime, h.frameStep.asSeconds());

    // The user moves the mouse as the machine stalls: the frames after the
    // stall are drawn (an idle editor would draw none).
    h.stall(sf::seconds(2.f));
    h.mouseMove(5, 5);
    ASSERT_TRUE(h.frames(1));
    EXPECT_EQ(h.editor->frameTime, sf::seconds(2.f) + h.frameStep);
    ASSERT_TRUE(h.frames(1)); // ImGui gets the previous frame's duration
    EXPECT_FLOAT_EQ(ImGui::GetIO().DeltaTime, (sf::seconds(2.f) + h.frameStep).asSeconds());
}

TEST(Shell, UpdateNoticeAtStartLeadsToSetupOnceThenBackToTheLevel) {
    EditorHarness h;
    orntest::LocalServer first(orntest::httpReply("HTTP/1.1 200 OK", "1\n3\n2\n0\n0\n0\n0\nFaster tiles\n"));
    ASSERT_TRUE(first.ok());
    pointAt(*h.editor, first);
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.editor->state, StateUpdate);
    EXPECT_EQ(h.editor->updateInfo.latestVersion, (std::array<int, 3>{1, 3, 2}));
    EXPECT_EQ(h.editor->updateInfo.updateAbout, "Faster tiles\n");
    EXPECT_NE(first.request().find("GET /orn/version.txt HTTP/1.1"), std::string::npos);
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("New update!", "LATER"));
    EXPECT_EQ(h.editor->state, StateSetup);
    EXPECT_FALSE(h.editor->returnToSetup);

    h.openNewLevel("lvl");
    orntest::LocalServer second(orntest::httpReply("HTTP/1.1 200 OK", "2\n0\n0\n0\n0\n0\n0\n"));
    pointAt(*h.editor, second);
    ASSERT_TRUE(h.editor->checkForUpdate());
    h.editor->state = StateUpdate;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("New update!", "LATER"));
    EXPECT_EQ(h.editor->state, StateNone);
}

// With no notice at start-up, the first one comes from the Settings dialog
// while a level is open: LATER leads back to that level, never to the Setup
// dialog (where Escape would quit without asking and "Create new" would carry
// the items into another level).
TEST(Shell, UpdateNoticeOverAnOpenLevelReturnsToIt) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    ASSERT_EQ(h.editor->state, StateSetup);
    h.openNewLevel("lvl");
    ASSERT_TRUE(h.editor->scene.createItem("keep", KindSprite));
    orntest::LocalServer server(orntest::httpReply("HTTP/1.1 200 OK", "1\n4\n0\n0\n0\n0\n0\nFaster tiles\n"));
    ASSERT_TRUE(server.ok());
    pointAt(*h.editor, server);
    h.editor->state = StateSettings;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Settings", "Check for updates"));
    ASSERT_EQ(h.editor->state, StateUpdate);
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("New update!", "LATER"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_TRUE(h.editor->scene.items.contains("keep"));
    h.tap(sf::Keyboard::Escape); // at the level Escape asks to save
    EXPECT_EQ(h.editor->state, StateSave);
    EXPECT_TRUE(h.editor->isOpen());
}

// However long the server's About text, DOWNLOAD and LATER stay in the
// window: the text scrolls in a region of its own above them.
TEST(Shell, ALongAboutTextScrollsAndKeepsTheButtonsInTheWindow) {
    EditorHarness h;
    std::string body = "1\n4\n0\n0\n0\n0\n0\n";
    for (int i = 0; i < 300; ++i)
        body += "Line " + std::to_string(i) + " of the release notes\n";
    orntest::LocalServer server(orntest::httpReply("HTTP/1.1 200 OK", body));
    ASSERT_TRUE(server.ok());
    pointAt(*h.editor, server);
    ASSERT_TRUE(h.start());
    ASSERT_EQ(h.editor->state, StateUpdate);
    h.frames(3);
    const sf::Vector2u window = h.editor->getSize();
    for (const char* button : {"DOWNLOAD", "LATER"}) {
        ImVec2 min, max;
        ASSERT_TRUE(uiprobe::rect("New update!", button, min, max)) << button;
        EXPECT_GE(min.y, 0.f) << button;
        EXPECT_LE(max.y, static_cast<float>(window.y)) << button;
        EXPECT_LE(max.x, static_cast<float>(window.x)) << button;
    }
    ASSERT_TRUE(h.clickWidget("New update!", "LATER"));
    EXPECT_EQ(h.editor->state, StateSetup);
}

// "Check for updates" without a newer version says so in the Settings
// dialog: that this is the latest version, or that the server could not be
// asked.
TEST(Shell, CheckForUpdatesSaysWhenThereIsNone) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    struct Case {
        const char* what;
        std::string reply; // empty: no server
        const char* says;
    } cases[] = {
        {"already current", "1\n3\n1\n0\n0\n0\n0\n", "1.3.1"},
        {"older version served", "1\n2\n9\n0\n0\n0\n0\n", "1.3.1"},
        {"no server", "", "could not"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<orntest::LocalServer> server;
        if (!c.reply.empty()) {
            server = std::make_unique<orntest::LocalServer>(orntest::httpReply("HTTP/1.1 200 OK", c.reply));
            ASSERT_TRUE(server->ok());
            pointAt(*h.editor, *server);
        } else {
            h.editor->updateHostScrambled.clear();
        }
        h.editor->state = StateSettings;
        h.frames(2);
        ASSERT_TRUE(h.clickWidget("Settings", "Check for updates")) << c.what;
        EXPECT_EQ(h.editor->state, StateSettings) << c.what;
        EXPECT_NE(h.editor->buffers.message.find(c.says), std::string::npos)
            << c.what << ": " << h.editor->buffers.message;
        h.editor->state = StateNone;
        h.frames(1);
    }
}

TEST(Shell, NoServerOrASilentOneGivesNoNoticeAndNoHang) {
    {
        EditorHarness h;
        ASSERT_TRUE(h.start());
        EXPECT_EQ(h.editor->state, StateSetup);
    }
    // A server that keeps the connection silent for a minute: start-up goes
    // on after the check's second, while the server still holds on.
    EditorHarness h;
    orntest::LocalServer silent("", true);
    pointAt(*h.editor, silent, false);
    ASSERT_TRUE(h.start());
    EXPECT_FALSE(silent.finished());
    EXPECT_EQ(h.editor->state, StateSetup);
}

TEST(Shell, SettingsSurviveARestartCameraAndLayoutOnlyWhenAsked) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    h.editor->camera.centreOn(sf::Vector2f(-35.5f, 120.f));
    h.editor->camera.zoom = 0.5f;
    h.editor->settings.layoutIndex = 2;
    h.editor->state = StateSettings;
    h.frames(2);
    h.keyDown(sf::Keyboard::Return); // "OK"
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(orntest::readFile("sett.txt"), "0 1280 720 0 1 0 0 0 0 0 0 0 ");

    ASSERT_TRUE(h.restart());
    EXPECT_EQ(h.editor->camera.center(), sf::Vector2f(0.f, 0.f)); // not kept: the switch was off at exit
    EXPECT_EQ(h.editor->settings.layoutIndex, 0);
    h.editor->settings.saveCamera = true;
    h.editor->settings.saveActiveLayout = true;
    h.editor->camera.centreOn(sf::Vector2f(-35.5f, 120.f));
    h.editor->camera.zoom = 0.5f;
    h.editor->settings.layoutIndex = 2;
    ASSERT_TRUE(h.restart());
    EXPECT_EQ(orntest::readFile("sett.txt"), "0 1280 720 0 1 0 0 1 -35.5 120 0.5 1 2 0 0 0 ");
    EXPECT_EQ(h.editor->camera.center(), sf::Vector2f(-35.5f, 120.f));
    EXPECT_FLOAT_EQ(h.editor->camera.zoom, 0.5f);
    EXPECT_EQ(h.editor->settings.layoutIndex, 2);
}

TEST(Shell, F11TogglesDesktopSizedBorderlessAndBack) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    h.frames(1);
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    h.tap(sf::Keyboard::F11);
    EXPECT_TRUE(h.editor->settings.borderless);
    EXPECT_EQ(h.editor->getSize(), sf::Vector2u(desktop.width, desktop.height));
    h.tap(sf::Keyboard::F11);
    EXPECT_FALSE(h.editor->settings.borderless);
    EXPECT_EQ(h.editor->getSize(), sf::Vector2u(1280, 720));
}

TEST(Shell, RecreatingTheWindowRescalesPanelsAndLayoutFiles) {
    EditorHarness h;
    orntest::writeFile("Custom_layout1.ini", "[Window][Main view]\nPos=100,24\nSize=400,300\nCollapsed=0\n\n");
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    h.frames(2);
    ImGui::SetWindowPos("Main view", ImVec2(100, 24));
    ImGui::SetWindowSize("Main view", ImVec2(400, 300));
    h.frames(2);
    const ImGuiWindow* before = ImGui::FindWindowByName("Main view");
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(sf::Vector2f(before->Pos.x, before->Pos.y), sf::Vector2f(100, 24));
    h.editor->settings.windowWidth = 1920;
    h.editor->settings.windowHeight = 1080;
    h.editor->recreateWindow();
    const ImGuiWindow* view = ImGui::FindWindowByName("Main view");
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->Pos.x, 150.f);
    EXPECT_FLOAT_EQ(view->Pos.y, 24.f);
    EXPECT_FLOAT_EQ(view->SizeFull.x, 600.f);
    // ImGui keeps whole-pixel sizes: about 442.76 becomes 442.
    EXPECT_FLOAT_EQ(view->SizeFull.y, std::floor((300.f - 24.f) * 1056.f / 696.f + 24.f));
    EXPECT_EQ(orntest::readFile("Custom_layout1.ini"),
              "[Window][Main view]\nPos=150,24\nSize=600,442\nCollapsed=0\n\n");
    h.frames(2);
    EXPECT_EQ(h.editor->getSize(), sf::Vector2u(1920, 1080));
}

} // namespace
