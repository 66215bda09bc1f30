// The editor's ImGui <-> SFML binding (see ImGuiSFML.h for the overview).
//
// Sections:
//   1. State            - the platform half's state, kept in the ImGui context
//   2. Pure helpers     - key table, UV conversion, texture ids
//   3. Platform half    - Init, ProcessEvent, Update, clipboard, cursors
//   4. Rendering        - font texture and frames through ImGui's OpenGL 2 backend
//   5. Widgets          - Image / ImageButton overloads
#include "ImGuiSFML.h"

#include <SFML/OpenGL.hpp>
#include <SFML/Window/Clipboard.hpp>
#include <SFML/Window/Cursor.hpp>
#include <SFML/Window/GlResource.hpp>
#include <array>
#include <backends/imgui_impl_opengl2.h>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

namespace {

// ---- 1. State -------------------------------------------------------------

// Everything the platform half keeps, owned by the ImGui context it was
// initialised in (io.BackendPlatformUserData), as ImGui's own backends do.
//
// It is an SFML GL resource because the renderer's font texture lives as long
// as it does: that keeps SFML's shared GL context (and with it the texture)
// alive, and lets the binding borrow a context for GL work when none is active,
// e.g. at shutdown after the window has closed. SFML's contexts share textures,
// so a texture made in any of them shows in the window.
// A press or release of a mouse button, kept until ImGui has seen it.
struct ButtonChange {
    int button;
    bool down;
    ImVec2 pos;
};

struct PlatformData : sf::GlResource {
    using sf::GlResource::TransientContextLock;

    bool mouseDown[5] = {};                 // the buttons as the events left them
    bool reportedDown[5] = {};              // the buttons as ImGui was last told
    std::deque<ButtonChange> buttonChanges; // not yet handed to ImGui, oldest first
    ImVec2 mousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    std::string clipboard; // keeps the text ImGui asked for alive until the next call
    ImGuiMouseCursor lastCursor = ImGuiMouseCursor_COUNT;
};

// The current context's binding state, null before Init or without a context.
PlatformData* platformData() {
    return ImGui::GetCurrentContext() ? static_cast<PlatformData*>(ImGui::GetIO().BackendPlatformUserData) : nullptr;
}

// System cursors outlive every binding state: a window may still show one after
// Shutdown, and X must never be handed a freed cursor. Made once, kept for the
// life of the process.
std::array<std::unique_ptr<sf::Cursor>, ImGuiMouseCursor_COUNT>& systemCursors() {
    static auto* cursors = new std::array<std::unique_ptr<sf::Cursor>, ImGuiMouseCursor_COUNT>();
    return *cursors;
}

const char* getClipboardText(void* userData) {
    auto* data = static_cast<PlatformData*>(userData);
    if (!data)
        return "";
    // ImGui works in UTF-8; the ANSI form would lose every non-ASCII character.
    const std::basic_string<sf::Uint8> utf8 = sf::Clipboard::getString().toUtf8();
    data->clipboard.assign(utf8.begin(), utf8.end());
    return data->clipboard.c_str();
}

void setClipboardText(void*, const char* text) {
    sf::Clipboard::setString(sf::String::fromUtf8(text, text + std::strlen(text)));
}

} // namespace

namespace ImGui {
namespace SFML {

// ---- 2. Pure helpers ------------------------------------------------------

int keyIndex(sf::Keyboard::Key key) {
    if (key < 0 || key >= sf::Keyboard::KeyCount)
        return -1;
    return static_cast<int>(key);
}

ImVec4 textureRectToUV(const sf::FloatRect& rect, const sf::Vector2u& textureSize) {
    if (textureSize.x == 0 || textureSize.y == 0)
        return ImVec4(0.f, 0.f, 0.f, 0.f);
    const float w = static_cast<float>(textureSize.x);
    const float h = static_cast<float>(textureSize.y);
    return ImVec4(rect.left / w, rect.top / h, (rect.left + rect.width) / w, (rect.top + rect.height) / h);
}

ImTextureID textureId(const sf::Texture& texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.getNativeHandle()));
}

ImVec4 toImColor(const sf::Color& color) {
    return ImVec4(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
}

// ---- 3. Platform half -----------------------------------------------------

bool Init(sf::RenderWindow& window, bool loadDefaultFont) {
    // ImGui's backends assert on a second initialisation; refuse it instead.
    if (!ImGui::GetCurrentContext())
        return false;
    ImGuiIO& io = ImGui::GetIO();
    if (io.BackendPlatformUserData || io.BackendRendererUserData)
        return false;

    auto* data = new PlatformData();
    io.BackendPlatformUserData = data;
    io.BackendPlatformName = "orn_imgui_sfml";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    ImGui_ImplOpenGL2_Init();

    // ImGui 1.86 reads keys from io.KeysDown, indexed by our own codes (SFML's).
    io.KeyMap[ImGuiKey_Tab] = sf::Keyboard::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = sf::Keyboard::Left;
    io.KeyMap[ImGuiKey_RightArrow] = sf::Keyboard::Right;
    io.KeyMap[ImGuiKey_UpArrow] = sf::Keyboard::Up;
    io.KeyMap[ImGuiKey_DownArrow] = sf::Keyboard::Down;
    io.KeyMap[ImGuiKey_PageUp] = sf::Keyboard::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = sf::Keyboard::PageDown;
    io.KeyMap[ImGuiKey_Home] = sf::Keyboard::Home;
    io.KeyMap[ImGuiKey_End] = sf::Keyboard::End;
    io.KeyMap[ImGuiKey_Insert] = sf::Keyboard::Insert;
    io.KeyMap[ImGuiKey_Delete] = sf::Keyboard::Delete;
    io.KeyMap[ImGuiKey_Backspace] = sf::Keyboard::BackSpace;
    io.KeyMap[ImGuiKey_Space] = sf::Keyboard::Space;
    io.KeyMap[ImGuiKey_Enter] = sf::Keyboard::Return;
    io.KeyMap[ImGuiKey_Escape] = sf::Keyboard::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = sf::Keyboard::Return;
    io.KeyMap[ImGuiKey_A] = sf::Keyboard::A;
    io.KeyMap[ImGuiKey_C] = sf::Keyboard::C;
    io.KeyMap[ImGuiKey_V] = sf::Keyboard::V;
    io.KeyMap[ImGuiKey_X] = sf::Keyboard::X;
    io.KeyMap[ImGuiKey_Y] = sf::Keyboard::Y;
    io.KeyMap[ImGuiKey_Z] = sf::Keyboard::Z;

    io.SetClipboardTextFn = setClipboardText;
    io.GetClipboardTextFn = getClipboardText;
    io.ClipboardUserData = data;

    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));

    if (loadDefaultFont) {
        io.Fonts->AddFontDefault();
        return UpdateFontTexture();
    }
    return true;
}

namespace {

// Changes beyond this many are stale (frames stopped while events went on):
// the oldest go first.
constexpr std::size_t MaxButtonChanges = 32;

void queueButtonChange(PlatformData& state, int button, bool down, ImVec2 pos) {
    state.buttonChanges.push_back({button, down, pos});
    while (state.buttonChanges.size() > MaxButtonChanges)
        state.buttonChanges.pop_front();
}

} // namespace

void ProcessEvent(const sf::Event& event) {
    PlatformData* state = platformData();
    if (!state)
        return;
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case sf::Event::MouseMoved:
        state->mousePos = ImVec2(static_cast<float>(event.mouseMove.x), static_cast<float>(event.mouseMove.y));
        break;
    case sf::Event::MouseLeft:
        if (!state->mouseDown[0] && !state->mouseDown[1] && !state->mouseDown[2])
            state->mousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        if (event.mouseButton.button >= 0 && event.mouseButton.button < 5) {
            const bool down = event.type == sf::Event::MouseButtonPressed;
            const ImVec2 pos(static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y));
            state->mouseDown[event.mouseButton.button] = down;
            queueButtonChange(*state, event.mouseButton.button, down, pos);
            if (down)
                state->mousePos = pos;
        }
        break;
    case sf::Event::MouseWheelScrolled:
        if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel)
            io.MouseWheel += event.mouseWheelScroll.delta;
        else
            io.MouseWheelH += event.mouseWheelScroll.delta;
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased: {
        const int index = keyIndex(event.key.code);
        if (index >= 0)
            io.KeysDown[index] = event.type == sf::Event::KeyPressed;
        io.KeyCtrl = event.key.control;
        io.KeyShift = event.key.shift;
        io.KeyAlt = event.key.alt;
        io.KeySuper = event.key.system;
        break;
    }
    case sf::Event::TextEntered:
        // Control characters (backspace, enter, tab, delete) arrive as keys.
        if (event.text.unicode >= ' ' && event.text.unicode != 127)
            io.AddInputCharacter(event.text.unicode);
        break;
    case sf::Event::GainedFocus: io.AddFocusEvent(true); break;
    case sf::Event::LostFocus:
        io.AddFocusEvent(false);
        // Releases the window will not see: every button ends up released.
        state->buttonChanges.clear();
        for (int i = 0; i < 5; ++i) {
            state->mouseDown[i] = false;
            if (state->reportedDown[i])
                state->buttonChanges.push_back({i, false, state->mousePos});
        }
        break;
    default: break;
    }
}

namespace {

sf::Cursor::Type cursorType(ImGuiMouseCursor cursor) {
    switch (cursor) {
    case ImGuiMouseCursor_TextInput: return sf::Cursor::Text;
    case ImGuiMouseCursor_ResizeAll: return sf::Cursor::SizeAll;
    case ImGuiMouseCursor_ResizeNS: return sf::Cursor::SizeVertical;
    case ImGuiMouseCursor_ResizeEW: return sf::Cursor::SizeHorizontal;
    case ImGuiMouseCursor_ResizeNESW: return sf::Cursor::SizeBottomLeftTopRight;
    case ImGuiMouseCursor_ResizeNWSE: return sf::Cursor::SizeTopLeftBottomRight;
    case ImGuiMouseCursor_Hand: return sf::Cursor::Hand;
    case ImGuiMouseCursor_NotAllowed: return sf::Cursor::NotAllowed;
    default: return sf::Cursor::Arrow;
    }
}

void updateCursor(sf::RenderWindow& window, PlatformData& state) {
    if (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
        return;
    const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
    if (wanted == state.lastCursor)
        return;
    state.lastCursor = wanted;
    if (wanted == ImGuiMouseCursor_None) {
        window.setMouseCursorVisible(false);
        return;
    }
    window.setMouseCursorVisible(true);
    auto& cursor = systemCursors()[wanted];
    if (!cursor) {
        cursor = std::make_unique<sf::Cursor>();
        if (!cursor->loadFromSystem(cursorType(wanted)))
            cursor->loadFromSystem(sf::Cursor::Arrow);
    }
    window.setMouseCursor(*cursor);
}

} // namespace

void Update(sf::RenderWindow& window, sf::Time dt) {
    PlatformData* state = platformData();
    if (!state)
        return;
    ImGuiIO& io = ImGui::GetIO();
    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    // ImGui requires a positive time step; the first frame has none.
    const float seconds = dt.asSeconds();
    io.DeltaTime = seconds > 0.f ? seconds : 1.f / 60.f;

    // At most one change per button and frame, in the order they happened:
    // ImGui sees a click only as a frame with the button down after one with
    // it up, so presses and releases that arrived within one frame are handed
    // over in the frames that follow instead of merging into one (a fast
    // double-click would become a single click). Each change is seen where it
    // happened.
    bool changed[5] = {};
    bool handedOver = false;
    ImVec2 changePos = state->mousePos;
    while (!state->buttonChanges.empty()) {
        const ButtonChange& next = state->buttonChanges.front();
        if (changed[next.button])
            break;
        if (state->reportedDown[next.button] != next.down) {
            state->reportedDown[next.button] = next.down;
            changed[next.button] = true;
            changePos = next.pos;
            handedOver = true;
        }
        state->buttonChanges.pop_front();
    }
    for (int i = 0; i < 5; ++i)
        io.MouseDown[i] = state->reportedDown[i];
    io.MousePos = handedOver && !state->buttonChanges.empty() ? changePos : state->mousePos;
    io.KeyCtrl = io.KeysDown[sf::Keyboard::LControl] || io.KeysDown[sf::Keyboard::RControl];
    io.KeyShift = io.KeysDown[sf::Keyboard::LShift] || io.KeysDown[sf::Keyboard::RShift];
    io.KeyAlt = io.KeysDown[sf::Keyboard::LAlt] || io.KeysDown[sf::Keyboard::RAlt];
    io.KeySuper = io.KeysDown[sf::Keyboard::LSystem] || io.KeysDown[sf::Keyboard::RSystem];

    updateCursor(window, *state);
    // Like the renderer's own NewFrame: a frame needs the font atlas uploaded
    // (built with ImGui's default font when none was added).
    if (!io.Fonts->TexID)
        UpdateFontTexture();
    ImGui::NewFrame();
}

// ---- 4. Rendering --------------------------------------------------------

bool UpdateFontTexture() {
    if (!platformData())
        return false;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0)
        return false;
    PlatformData::TransientContextLock context;
    ImGui_ImplOpenGL2_DestroyFontsTexture();
    const bool created = ImGui_ImplOpenGL2_CreateFontsTexture();
    // The texture may have been made in another context than the window's;
    // flushing makes its pixels visible there at once.
    glFlush();
    return created;
}

void Render(sf::RenderTarget& target) {
    if (!platformData())
        return;
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0 || !target.setActive(true))
        return;
    // ImGui's renderer restores the GL state it changes, but it leaves alone
    // what SFML may have left set: a texture matrix scaled to the last sprite's
    // texture, a bound vertex buffer or shader. pushGLStates saves SFML's state
    // and resets those; after popping, SFML's cache of what is bound is stale,
    // so the target's states are reset once more.
    target.pushGLStates();
    ImGui_ImplOpenGL2_RenderDrawData(data);
    target.popGLStates();
    target.resetGLStates();
}

void Shutdown() {
    PlatformData* state = platformData();
    if (!state)
        return;
    ImGuiIO& io = ImGui::GetIO();
    {
        // Deleting the font texture needs a GL context, also once the window is closed.
        PlatformData::TransientContextLock context;
        ImGui_ImplOpenGL2_Shutdown();
    }
    io.SetClipboardTextFn = nullptr;
    io.GetClipboardTextFn = nullptr;
    io.ClipboardUserData = nullptr;
    io.BackendFlags &= ~ImGuiBackendFlags_HasMouseCursors;
    io.BackendPlatformName = nullptr;
    io.BackendPlatformUserData = nullptr;
    delete state;
}

} // namespace SFML

// ---- 5. Widgets -----------------------------------------------------------

namespace {

ImVec2 toImVec(const sf::Vector2f& v) { return ImVec2(v.x, v.y); }

} // namespace

void Image(const sf::Texture& texture, const sf::Color& tint, const sf::Color& border) {
    const sf::Vector2u size = texture.getSize();
    Image(texture, sf::Vector2f(static_cast<float>(size.x), static_cast<float>(size.y)), tint, border);
}

void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::Color& tint, const sf::Color& border) {
    ImGui::Image(SFML::textureId(texture), toImVec(size), ImVec2(0, 0), ImVec2(1, 1), SFML::toImColor(tint),
                 SFML::toImColor(border));
}

void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::FloatRect& textureRect,
           const sf::Color& tint, const sf::Color& border) {
    const ImVec4 uv = SFML::textureRectToUV(textureRect, texture.getSize());
    ImGui::Image(SFML::textureId(texture), toImVec(size), ImVec2(uv.x, uv.y), ImVec2(uv.z, uv.w), SFML::toImColor(tint),
                 SFML::toImColor(border));
}

void Image(const sf::Sprite& sprite, const sf::Vector2f& size, const sf::Color& tint, const sf::Color& border) {
    const sf::Texture* texture = sprite.getTexture();
    if (!texture) {
        ImGui::Dummy(toImVec(size)); // keeps the layout of a sprite without a picture
        return;
    }
    Image(*texture, size, sf::FloatRect(sprite.getTextureRect()), tint, border);
}

void Image(const sf::RenderTexture& texture, const sf::Vector2f& size, const sf::Color& tint, const sf::Color& border) {
    ImGui::Image(SFML::textureId(texture.getTexture()), toImVec(size), ImVec2(0, 1), ImVec2(1, 0),
                 SFML::toImColor(tint), SFML::toImColor(border));
}

bool ImageButton(const sf::Texture& texture, const sf::Vector2f& size, int framePadding, const sf::Color& bg,
                 const sf::Color& tint) {
    return ImGui::ImageButton(SFML::textureId(texture), toImVec(size), ImVec2(0, 0), ImVec2(1, 1), framePadding,
                              SFML::toImColor(bg), SFML::toImColor(tint));
}

bool ImageButton(const sf::Texture& texture, const sf::Vector2f& size, const sf::FloatRect& textureRect,
                 int framePadding, const sf::Color& bg, const sf::Color& tint) {
    const ImVec4 uv = SFML::textureRectToUV(textureRect, texture.getSize());
    return ImGui::ImageButton(SFML::textureId(texture), toImVec(size), ImVec2(uv.x, uv.y), ImVec2(uv.z, uv.w),
                              framePadding, SFML::toImColor(bg), SFML::toImColor(tint));
}

bool ImageButton(const sf::Sprite& sprite, const sf::Vector2f& size, int framePadding, const sf::Color& bg,
                 const sf::Color& tint) {
    const sf::Texture* texture = sprite.getTexture();
    if (!texture)
        return false;
    return ImageButton(*texture, size, sf::FloatRect(sprite.getTextureRect()), framePadding, bg, tint);
}

} // namespace ImGui
