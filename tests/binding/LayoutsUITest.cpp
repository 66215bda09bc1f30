// Layout files handed to and taken from ImGui, and panels moved after a window
// re-creation, on an ImGui context without a window.
#include "appearance/LayoutsUI.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>

using namespace orn;

namespace {

class LayoutsUITest : public testing::Test {
protected:
    LayoutsUITest() : cwd(dir.path()), context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1920.f, 1080.f);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~LayoutsUITest() override { ImGui::DestroyContext(context); }

    // One frame drawing the given windows with no placement of their own.
    static void frame(std::initializer_list<const char*> windows) {
        ImGui::GetIO().DeltaTime = 1.f / 60.f;
        ImGui::NewFrame();
        for (const char* name : windows) {
            ImGui::Begin(name);
            ImGui::End();
        }
        ImGui::EndFrame();
    }

    static std::string settingsText() { return ImGui::SaveIniSettingsToMemory(); }

    orntest::TempDir dir;
    orntest::ScopedCwd cwd;
    ImGuiContext* context;
};

const char* const LevelLayout = "[Window][Main view]\nPos=100,24\nSize=400,300\nCollapsed=0\n\n";

} // namespace

TEST_F(LayoutsUITest, LoadSaveAndSwitch) {
    EXPECT_FALSE(loadLayout(0)) << "no file yet";
    orntest::writeFile("Custom_layout2.ini", "");
    EXPECT_FALSE(loadLayout(2)) << "an empty file changes nothing";
    EXPECT_FALSE(loadLayout(3));

    orntest::writeFile("Level_layout.ini", LevelLayout);
    ASSERT_TRUE(loadLayout(0));
    EXPECT_NE(settingsText().find("[Window][Main view]\nPos=100,24\nSize=400,300\n"), std::string::npos);

    // Switching to a layout without a file saves the active one, keeps the
    // arrangement and makes the new one active; its file appears when saved.
    std::filesystem::remove("Level_layout.ini");
    int active = 0;
    switchLayout(active, 1);
    EXPECT_EQ(active, 1);
    EXPECT_NE(orntest::readFile("Level_layout.ini").find("Pos=100,24"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("Custom_layout1.ini"));
    saveLayout(active);
    EXPECT_NE(orntest::readFile("Custom_layout1.ini").find("Size=400,300"), std::string::npos);

    switchLayout(active, 7);
    EXPECT_EQ(active, 1) << "an index outside the table changes nothing";
}

TEST_F(LayoutsUITest, RescaleMovesOnlyWindowsImGuiKnows) {
    orntest::writeFile("Level_layout.ini", LevelLayout);
    ASSERT_TRUE(loadLayout(0));
    frame({"Main view"});

    const LayoutScale scale = layoutScale(1280, 720, 1920, 1080, 1.f);
    rescaleWindow("Main view", sf::FloatRect(100.f, 24.f, 400.f, 300.f), scale);
    rescaleWindow("Files", sf::FloatRect(0.f, 400.f, 1280.f, 320.f), scale);
    frame({"Main view"});

    const std::string text = settingsText();
    EXPECT_NE(text.find("[Window][Main view]\nPos=150,24\nSize=600,442\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[Window][Files]"), std::string::npos) << "an unknown window is not created";
}
