// The ImGui-SFML binding: key table, texture rectangles, event translation, and
// a real frame rendered into a window whose pixels show the widget.
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <imgui.h>

#include "imgui-sfml/ImGuiSFML.h"

namespace {

TEST(BindingKeys, SfmlCodesAreImGuiIndicesAndUnknownKeysAreRejected) {
    struct Case {
        sf::Keyboard::Key key;
        int expected;
    } cases[] = {{sf::Keyboard::A, 0}, {sf::Keyboard::Escape, 36}, {sf::Keyboard::Pause, 100},
                 {sf::Keyboard::Unknown, -1}, {static_cast<sf::Keyboard::Key>(sf::Keyboard::KeyCount), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ImGui::SFML::keyIndex(c.key), c.expected) << c.key;
}

TEST(BindingTextureRects, PixelRectangleBecomesNormalisedCorners) {
    struct Case {
        sf::FloatRect rect;
        sf::Vector2u size;
        ImVec4 uv;
    } cases[] = {
        {{0, 0, 64, 32}, {64, 32}, {0, 0, 1, 1}},
        {{16, 8, 16, 8}, {64, 32}, {0.25f, 0.25f, 0.5f, 0.5f}},
        {{300, 0, 100, 100}, {900, 100}, {1.f / 3.f, 0, 4.f / 9.f, 1}},
        {{10, 10, 5, 5}, {0, 0}, {0, 0, 0, 0}}, // an empty texture maps to nothing, no division by zero
    };
    for (const Case& c : cases) {
        const ImVec4 uv = ImGui::SFML::textureRectToUV(c.rect, c.size);
        EXPECT_FLOAT_EQ(uv.x, c.uv.x);
        EXPECT_FLOAT_EQ(uv.y, c.uv.y);
        EXPECT_FLOAT_EQ(uv.z, c.uv.z);
        EXPECT_FLOAT_EQ(uv.w, c.uv.w);
    }
}

class BindingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.create(sf::VideoMode(320, 240), "binding test", sf::Style::Close);
        ASSERT_TRUE(ImGui::SFML::Init(window, true));
        ImGui::GetIO().IniFilename = nullptr;
    }
    void TearDown() override {
        ImGui::SFML::Shutdown();
        window.close();
    }
    void frame(const std::function<void()>& content) {
        ImGui::SFML::Update(window, sf::milliseconds(16));
        content();
        window.clear(sf::Color::Black);
        ImGui::SFML::Render(window);
    }
    static sf::Event key(sf::Event::EventType type, sf::Keyboard::Key code, bool control) {
        sf::Event event;
        event.type = type;
        event.key.code = code;
        event.key.control = control;
        event.key.alt = event.key.shift = event.key.system = false;
        return event;
    }
    sf::RenderWindow window;
};

TEST_F(BindingWindow, EventsReachImGuiInput) {
    sf::Event move;
    move.type = sf::Event::MouseMoved;
    move.mouseMove.x = 40;
    move.mouseMove.y = 50;
    ImGui::SFML::ProcessEvent(move);
    ImGui::SFML::ProcessEvent(key(sf::Event::KeyPressed, sf::Keyboard::LControl, true));
    ImGui::SFML::ProcessEvent(key(sf::Event::KeyPressed, sf::Keyboard::Z, true));
    sf::Event text;
    text.type = sf::Event::TextEntered;
    text.text.unicode = 'q';
    ImGui::SFML::ProcessEvent(text);
    sf::Event wheel;
    wheel.type = sf::Event::MouseWheelScrolled;
    wheel.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
    wheel.mouseWheelScroll.delta = -2.f;
    ImGui::SFML::ProcessEvent(wheel);

    ImGui::SFML::Update(window, sf::milliseconds(16));
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_FLOAT_EQ(io.MousePos.x, 40.f);
    EXPECT_FLOAT_EQ(io.MousePos.y, 50.f);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeysDown[sf::Keyboard::Z]);
    EXPECT_TRUE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Z)));
    EXPECT_FLOAT_EQ(io.MouseWheel, -2.f);
    EXPECT_FLOAT_EQ(io.DisplaySize.x, 320.f);
    EXPECT_NEAR(io.DeltaTime, 0.016f, 1e-6);
    ImGui::EndFrame();
}

TEST_F(BindingWindow, ClipboardKeepsNonAsciiText) {
    const ImGuiIO& io = ImGui::GetIO();
    ASSERT_NE(io.SetClipboardTextFn, nullptr);
    ASSERT_NE(io.GetClipboardTextFn, nullptr);
    const char* text = "gr\xC3\xBCn \xE2\x86\x92 tr\xC3\xA9" "e"; // "grün → trée" in UTF-8
    io.SetClipboardTextFn(io.ClipboardUserData, text);
    EXPECT_STREQ(io.GetClipboardTextFn(io.ClipboardUserData), text);
}

TEST_F(BindingWindow, ClickShorterThanAFrameIsStillSeen) {
    sf::Event press;
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton = {sf::Mouse::Left, 10, 10};
    sf::Event release = press;
    release.type = sf::Event::MouseButtonReleased;
    ImGui::SFML::ProcessEvent(press);
    ImGui::SFML::ProcessEvent(release);
    ImGui::SFML::Update(window, sf::milliseconds(16));
    EXPECT_TRUE(ImGui::GetIO().MouseDown[0]);
    ImGui::EndFrame();
    ImGui::SFML::Update(window, sf::milliseconds(16));
    EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
    ImGui::EndFrame();
}

// Fast clicks (a double-click sent by a tool, or a slow frame) put several
// presses and releases into one frame's events. ImGui sees one change of a
// button per frame, so none of the clicks is lost and a double-click stays one.
TEST_F(BindingWindow, EveryClickReachesImGuiWhateverFramesTheEventsFallIn) {
    struct Case {
        const char* what;
        std::vector<std::string> frames; // per frame: 'p' press, 'r' release of the left button
        std::string downPerFrame;        // io.MouseDown[0] in each frame, '1' or '0'
    } cases[] = {
        {"one click per frame", {"pr", "pr", "", "", ""}, "10100"},
        {"both clicks in one frame", {"prpr", "", "", "", ""}, "10100"},
        {"click, then press and hold", {"pr", "p", "", "", "r", ""}, "101100"},
        {"release and press again in one frame", {"p", "rp", "", "", "r", ""}, "101100"},
    };
    sf::Event move;
    move.type = sf::Event::MouseMoved;
    move.mouseMove = {30, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImGui::SFML::ProcessEvent(move);
        // Long enough apart (0.4 s) that no click pairs with one of the case before.
        for (int i = 0; i < 25; ++i)
            frame([] {});
        std::string down;
        int doubleClicks = 0;
        int clicks = 0;
        for (const std::string& events : c.frames) {
            for (char e : events) {
                sf::Event button;
                button.type = e == 'p' ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
                button.mouseButton = {sf::Mouse::Left, 30, 40};
                ImGui::SFML::ProcessEvent(button);
            }
            frame([&] {
                down += ImGui::GetIO().MouseDown[0] ? '1' : '0';
                clicks += ImGui::IsMouseClicked(ImGuiMouseButton_Left) ? 1 : 0;
                doubleClicks += ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) ? 1 : 0;
            });
        }
        EXPECT_EQ(down, c.downPerFrame);
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(doubleClicks, 1);
    }
}

TEST_F(BindingWindow, RenderedFrameShowsAnImageWidgetAndLeavesSfmlDrawingIntact) {
    sf::Image pixels;
    pixels.create(8, 8, sf::Color(255, 0, 0));
    for (unsigned x = 4; x < 8; ++x)
        for (unsigned y = 0; y < 8; ++y)
            pixels.setPixel(x, y, sf::Color(0, 0, 255));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(pixels));

    frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(320, 240));
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        // Only the right (blue) half of the texture, stretched to 64 x 64.
        ImGui::Image(texture, sf::Vector2f(64, 64), sf::FloatRect(4, 0, 4, 8));
        ImGui::End();
    });
    // SFML drawing after ImGui's must still work with SFML's own states.
    sf::RectangleShape marker(sf::Vector2f(10, 10));
    marker.setPosition(300, 220);
    marker.setFillColor(sf::Color::Green);
    window.draw(marker);
    sf::Texture grab;
    grab.create(320, 240);
    grab.update(window);
    const sf::Image shot = grab.copyToImage();
    EXPECT_EQ(shot.getPixel(130, 130), sf::Color(0, 0, 255));
    EXPECT_EQ(shot.getPixel(305, 225), sf::Color::Green);
    EXPECT_NE(shot.getPixel(90, 90), sf::Color(0, 0, 255));
}

} // namespace
