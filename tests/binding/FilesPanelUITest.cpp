// The "Files" window drawn through the binding with stepped frames (16 ms
// each): double-clicks while the file-name tooltip shows, and the thumbnail
// grid against the window's visible width.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImGuiSFML.h"
#include "app/UiProbe.h"
#include "files/FilesPanelUI.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

namespace {

class FilesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.create(sf::VideoMode(1280, 720), "files panel test", sf::Style::Close);
        context = ImGui::CreateContext();
        ASSERT_TRUE(ImGui::SFML::Init(window, true));
        ImGui::GetIO().IniFilename = nullptr;
        uiprobe::setRecording(true);
        ASSERT_TRUE(fonts["default"].loadFromFile(std::string(ORN_SOURCE_DIR) + "/Res/Montserrat.ttf"));
        ASSERT_TRUE(files.loadIcons(std::string(ORN_SOURCE_DIR) + "/Res/FileIcons.png"));
    }
    void TearDown() override {
        files.stop();
        uiprobe::setRecording(false);
        ImGui::SFML::Shutdown();
        ImGui::DestroyContext(context);
        window.close();
    }

    ImGuiContext* context = nullptr;

    // Lists `names` (as empty files) in the panel and waits for the thumbnails.
    void list(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            orntest::writeFile(level.file(name), "x");
        files.currentFolder = level.path().string();
        files.relativeFolder = "Projects/lvl";
        ASSERT_TRUE(files.refresh());
        ASSERT_TRUE(orntest::eventually([&] {
            frame();
            return !files.busy();
        }));
        frame();
    }

    void frame() {
        ImGui::SFML::Update(window, sf::milliseconds(16));
        files.draw(1.f, editorState);
        window.clear();
        ImGui::SFML::Render(window);
    }

    void send(sf::Event::EventType type, sf::Vector2i at) {
        sf::Event event;
        event.type = type;
        if (type == sf::Event::MouseMoved)
            event.mouseMove = {at.x, at.y};
        else
            event.mouseButton = {sf::Mouse::Left, at.x, at.y};
        ImGui::SFML::ProcessEvent(event);
    }

    sf::Vector2i centreOf(const std::string& name) {
        ImVec2 min, max;
        EXPECT_TRUE(uiprobe::rect("Files", name, min, max)) << name;
        return sf::Vector2i(static_cast<int>((min.x + max.x) / 2.f), static_cast<int>((min.y + max.y) / 2.f));
    }

    static bool tooltipShown() {
        const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        return tooltip && tooltip->Active;
    }

    sf::RenderWindow window;
    orntest::TempDir level;
    Files::TextureRegistry textures;
    Files::TextRegistry texts;
    Files::FontRegistry fonts;
    FilesPanel files{textures, texts, fonts};
    EditorStateValue editorState = StateNone;
};

// The mouse rests on a file until its name shows in a tooltip; a double-click
// then opens "New object" however its presses and releases fall into frames
// (a double-click sent by a tool arrives within one or two frames).
TEST_F(FilesWindow, DoubleClickWhileTheNameTooltipShows) {
    const std::string name = "a_rather_long_name_for_a_sprite.png";
    list({name});
    const struct Case {
        const char* what;
        std::vector<std::string> frames; // per frame: 'p' press, 'r' release
    } cases[] = {
        {"one click per frame", {"pr", "pr"}},
        {"both clicks in one frame", {"prpr"}},
        {"a frame apart", {"pr", "", "pr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editorState = StateNone;
        files.selectedFile.clear();
        const sf::Vector2i at = centreOf(name);
        send(sf::Event::MouseMoved, at);
        for (int i = 0; i < 200 && !tooltipShown(); ++i)
            frame();
        ASSERT_TRUE(tooltipShown());
        for (const std::string& events : c.frames) {
            for (char e : events)
                send(e == 'p' ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased, at);
            frame();
        }
        for (int i = 0; i < 4; ++i)
            frame();
        EXPECT_EQ(editorState, StateNewObject);
        EXPECT_EQ(files.selectedFile, name);
        // Away from the file, long enough that the next case's first click
        // does not pair with this case's last.
        send(sf::Event::MouseMoved, sf::Vector2i(1, 1));
        for (int i = 0; i < 25; ++i)
            frame();
    }
}

// Every thumbnail lies inside the visible part of the grid (left of the
// scrollbar when there is one), and no row leaves room for one more.
TEST_F(FilesWindow, GridRowsFitTheVisibleWidth) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("f" + std::to_string(i) + ".txt");
    list(names);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    int withScrollbar = 0;
    for (const float height : {600.f, 180.f}) { // wide ones fit without a scrollbar, low ones need it
        for (float width = 150.f; width <= 1000.f; width += 29.f) {
            ImGui::SetWindowSize("Files", ImVec2(width, height));
            for (int i = 0; i < 3; ++i) // the scrollbar follows the content a frame late
                frame();
            const ImGuiWindow* panel = ImGui::FindWindowByName("Files");
            ASSERT_NE(panel, nullptr);
            ASSERT_FALSE(panel->DC.ChildWindows.empty());
            const ImGuiWindow* grid = panel->DC.ChildWindows[0];
            const bool scrollbar = grid->ScrollbarY;
            withScrollbar += scrollbar ? 1 : 0;
            const float visibleRight = grid->InnerClipRect.Max.x;
            ImVec2 first, firstMax;
            ASSERT_TRUE(uiprobe::rect("Files", names[0], first, firstMax));
            float rowRight = 0.f; // right edge of the row holding names[0]
            for (std::size_t n = 0; n < names.size(); ++n) {
                ImVec2 min, max;
                ASSERT_TRUE(uiprobe::rect("Files", names[n], min, max));
                if (min.y == first.y)
                    rowRight = std::max(rowRight, max.x);
                if (min.y > grid->InnerClipRect.Max.y)
                    continue; // scrolled out of sight
                EXPECT_LE(max.x, visibleRight + 0.5f)
                    << names[n] << " cut at width " << width << (scrollbar ? " with" : " without") << " a scrollbar";
            }
            // A row holds as many as fit: one more would have run past the
            // grid's content width.
            EXPECT_GT(rowRight + spacing + (firstMax.x - first.x), grid->WorkRect.Max.x + 0.5f) << "width " << width;
        }
    }
    EXPECT_GT(withScrollbar, 10);
}

} // namespace
