// The ImGui-SFML binding: key table, texture rectangles, event translation, its
// life in an ImGui context the caller owns, the renderer's font texture, and
// real frames rendered into a window whose pixels show the widgets.
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/Window/Context.hpp>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>
#include <string>
#include <vector>

#include "ImGuiSFML.h"

namespace {

TEST(BindingKeys, SfmlCodesAreImGuiIndicesAndUnknownKeysAreRejected) {
    struct Case {
        sf::Keyboard::Key key;
        int expected;
    } cases[] = {{sf::Keyboard::A, 0},
                 {sf::Keyboard::Escape, 36},
                 {sf::Keyboard::Pause, 100},
                 {sf::Keyboard::Unknown, -1},
                 {static_cast<sf::Keyboard::Key>(sf::Keyboard::KeyCount), -1}};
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

// A window and an ImGui context of the test's own, with the binding on it.
class BindingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.create(sf::VideoMode(320, 240), "binding test", sf::Style::Close);
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
        ASSERT_TRUE(ImGui::SFML::Init(window, true));
    }
    void TearDown() override {
        ImGui::SetCurrentContext(context);
        ImGui::SFML::Shutdown();
        ImGui::DestroyContext(context);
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
    static sf::Event mouseMove(int x, int y) {
        sf::Event event;
        event.type = sf::Event::MouseMoved;
        event.mouseMove.x = x;
        event.mouseMove.y = y;
        return event;
    }
    // The pixels of the GL texture `id` as RGBA rows, read back through GL.
    std::vector<unsigned char> texturePixels(ImTextureID id, int& width, int& height) {
        EXPECT_TRUE(window.setActive(true));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id)));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        window.resetGLStates(); // SFML's idea of the bound texture is stale now
        return pixels;
    }
    ImGuiContext* context = nullptr;
    sf::RenderWindow window;
};

TEST_F(BindingWindow, EventsReachImGuiInput) {
    ImGui::SFML::ProcessEvent(mouseMove(40, 50));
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
    const char* text = "gr\xC3\xBCn \xE2\x86\x92 tr\xC3\xA9"
                       "e"; // "grün → trée" in UTF-8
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

TEST_F(BindingWindow, InitTakesOnePerContextAndShutdownLeavesTheContextToItsOwner) {
    ImGuiIO& io = ImGui::GetIO();
    void* platform = io.BackendPlatformUserData;
    void* renderer = io.BackendRendererUserData;
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(io.Fonts->TexID, nullptr);

    // A second Init is refused and leaves the first one's state in place.
    EXPECT_FALSE(ImGui::SFML::Init(window, true));
    EXPECT_EQ(io.BackendPlatformUserData, platform);
    EXPECT_EQ(io.BackendRendererUserData, renderer);
    ImGui::SFML::ProcessEvent(mouseMove(12, 34));
    ImGui::SFML::Update(window, sf::milliseconds(16));
    EXPECT_FLOAT_EQ(io.MousePos.x, 12.f);
    ImGui::EndFrame();

    // Without a current context there is nothing to initialise.
    ImGui::SetCurrentContext(nullptr);
    EXPECT_FALSE(ImGui::SFML::Init(window, true));
    ImGui::SFML::ProcessEvent(mouseMove(1, 1)); // no context: nothing to feed, no crash
    ImGui::SetCurrentContext(context);

    ImGui::SFML::Shutdown();
    EXPECT_EQ(ImGui::GetCurrentContext(), context);
    EXPECT_EQ(io.BackendPlatformUserData, nullptr);
    EXPECT_EQ(io.BackendRendererUserData, nullptr);
    EXPECT_EQ(io.Fonts->TexID, nullptr);
    EXPECT_EQ(io.GetClipboardTextFn, nullptr);
    ImGui::SFML::ProcessEvent(mouseMove(56, 78)); // ignored once shut down
    ImGui::SFML::Shutdown();                      // a second Shutdown does nothing

    // The context can take the binding again.
    ASSERT_TRUE(ImGui::SFML::Init(window, true));
    ImGui::SFML::Update(window, sf::milliseconds(16));
    EXPECT_FLOAT_EQ(io.MousePos.x, -FLT_MAX);
    ImGui::EndFrame();
}

TEST_F(BindingWindow, EachContextKeepsItsOwnInput) {
    ImGuiContext* other = ImGui::CreateContext();
    ImGui::SetCurrentContext(other);
    ImGui::GetIO().IniFilename = nullptr;
    ASSERT_TRUE(ImGui::SFML::Init(window, true));

    sf::Event press;
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton = {sf::Mouse::Left, 30, 40};
    ImGui::SFML::ProcessEvent(press); // reaches `other` only

    struct Case {
        ImGuiContext* context;
        bool down;
        float x;
    } cases[] = {{context, false, -FLT_MAX}, {other, true, 30.f}};
    for (const Case& c : cases) {
        ImGui::SetCurrentContext(c.context);
        ImGui::SFML::Update(window, sf::milliseconds(16));
        EXPECT_EQ(ImGui::GetIO().MouseDown[0], c.down) << (c.context == other ? "other" : "first");
        EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.x, c.x);
        ImGui::EndFrame();
    }

    ImGui::SetCurrentContext(other);
    ImGui::SFML::Shutdown();
    ImGui::DestroyContext(other);
}

TEST_F(BindingWindow, FontTextureHoldsTheAtlasAfterEveryRebuild) {
    ImGuiIO& io = ImGui::GetIO();
    // Init's default font, then a larger one (a taller atlas) as a font change makes.
    const float sizes[] = {0.f, 40.f};
    GLuint previous = 0;
    for (float size : sizes) {
        if (size > 0.f) {
            io.Fonts->Clear();
            ImFontConfig config;
            config.SizePixels = size;
            io.Fonts->AddFontDefault(&config);
            ASSERT_TRUE(ImGui::SFML::UpdateFontTexture());
        }
        const GLuint name = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID));
        ASSERT_NE(name, 0u) << "font size " << size;
        // The old texture is released, unless GL handed its name to the new one.
        if (previous != 0 && previous != name) {
            ASSERT_TRUE(window.setActive(true));
            EXPECT_EQ(glIsTexture(previous), GL_FALSE) << "font size " << size;
        }
        previous = name;
        unsigned char* atlas = nullptr;
        int atlasWidth = 0;
        int atlasHeight = 0;
        io.Fonts->GetTexDataAsRGBA32(&atlas, &atlasWidth, &atlasHeight);
        int width = 0;
        int height = 0;
        const std::vector<unsigned char> pixels = texturePixels(io.Fonts->TexID, width, height);
        ASSERT_EQ(width, atlasWidth) << "font size " << size;
        ASSERT_EQ(height, atlasHeight) << "font size " << size;
        EXPECT_EQ(std::memcmp(pixels.data(), atlas, pixels.size()), 0) << "font size " << size;
    }
}

TEST_F(BindingWindow, ShutdownAfterTheWindowClosedStillFreesTheFontTexture) {
    const GLuint font = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(ImGui::GetIO().Fonts->TexID));
    ASSERT_NE(font, 0u);
    window.close(); // as the editor's does before it shuts down
    ImGui::SFML::Shutdown();
    sf::Context gl; // SFML's contexts share textures: this one sees the font's name
    EXPECT_EQ(glIsTexture(font), GL_FALSE);
}

// Four 8 x 8 quadrants: red, blue on top; green, yellow below.
sf::Image quadrants() {
    sf::Image image;
    image.create(8, 8);
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned y = 0; y < 8; ++y)
            image.setPixel(x, y,
                           y < 4 ? (x < 4 ? sf::Color::Red : sf::Color::Blue)
                                 : (x < 4 ? sf::Color::Green : sf::Color::Yellow));
    return image;
}

TEST_F(BindingWindow, RenderedFrameShowsImagesRightSideUpBetweenSfmlDrawing) {
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(quadrants()));
    sf::Sprite bottomHalf(texture, sf::IntRect(0, 4, 8, 4));
    // A render texture holding the same picture, drawn by SFML (stored upside down).
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(8, 8));
    target.clear();
    target.draw(sf::Sprite(texture));
    target.display();

    struct Case {
        const char* what;
        ImVec2 pos;
        std::function<void()> draw;
        sf::Color topLeft, bottomRight; // the picture's colours near the widget's corners
    } cases[] = {
        {"texture", {10, 10}, [&] { ImGui::Image(texture, sf::Vector2f(64, 64)); }, sf::Color::Red, sf::Color::Yellow},
        {"texture rectangle (right half)",
         {90, 10},
         [&] { ImGui::Image(texture, sf::Vector2f(64, 64), sf::FloatRect(4, 0, 4, 8)); },
         sf::Color::Blue,
         sf::Color::Yellow},
        {"sprite (bottom half)",
         {170, 10},
         [&] { ImGui::Image(bottomHalf, sf::Vector2f(64, 64)); },
         sf::Color::Green,
         sf::Color::Yellow},
        {"render texture",
         {10, 90},
         [&] { ImGui::Image(target, sf::Vector2f(64, 64)); },
         sf::Color::Red,
         sf::Color::Yellow},
        {"image button",
         {90, 90},
         [&] { ImGui::ImageButton(texture, sf::Vector2f(64, 64), 0); },
         sf::Color::Red,
         sf::Color::Yellow},
    };

    ImGui::SFML::Update(window, sf::milliseconds(16));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(320, 240));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    for (const Case& c : cases) {
        ImGui::SetCursorScreenPos(c.pos);
        c.draw();
    }
    ImGui::End();
    window.clear(sf::Color::Black);
    // SFML drawing before ImGui's leaves its texture matrix scaled to this
    // sprite's texture; ImGui's coordinates must not go through it.
    sf::Sprite before(texture);
    before.setPosition(250, 100);
    before.setScale(4, 4);
    window.draw(before);
    ImGui::SFML::Render(window);
    // SFML drawing after ImGui's must still work with SFML's own states.
    sf::RectangleShape marker(sf::Vector2f(10, 10));
    marker.setPosition(300, 220);
    marker.setFillColor(sf::Color::Cyan);
    window.draw(marker);

    sf::Texture grab;
    ASSERT_TRUE(grab.create(320, 240));
    grab.update(window);
    const sf::Image shot = grab.copyToImage();
    for (const Case& c : cases) {
        const unsigned x = static_cast<unsigned>(c.pos.x);
        const unsigned y = static_cast<unsigned>(c.pos.y);
        EXPECT_EQ(shot.getPixel(x + 8, y + 8), c.topLeft) << c.what;
        EXPECT_EQ(shot.getPixel(x + 56, y + 56), c.bottomRight) << c.what;
    }
    EXPECT_EQ(shot.getPixel(254, 104), sf::Color::Red) << "SFML sprite drawn before ImGui";
    EXPECT_EQ(shot.getPixel(278, 128), sf::Color::Yellow) << "SFML sprite drawn before ImGui";
    EXPECT_EQ(shot.getPixel(305, 225), sf::Color::Cyan) << "SFML shape drawn after ImGui";
    EXPECT_EQ(shot.getPixel(5, 5), sf::Color::Black) << "outside every image";
}

} // namespace
