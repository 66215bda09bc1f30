#pragma once
// The editor's ImGui <-> SFML binding: the SFML platform half, paired with
// ImGui's own OpenGL 2 renderer (imgui_impl_opengl2, from the ImGui library).
//
// Platform half: turns SFML window events into ImGui 1.86 input (keys through
// io.KeysDown indexed by sf::Keyboard::Key, modifiers, mouse buttons handed
// over one change per frame so that no click is lost or merged with another,
// wheel, text, focus), the clipboard in UTF-8 and the system cursors, and sets
// the display size and delta time each frame. The mouse position comes from
// the events only, so a test can drive the UI with synthetic events.
//
// Renderer: ImGui's OpenGL 2 backend uploads the font atlas and draws the draw
// lists; Render wraps it so that SFML's GL states are saved before and restored
// after, and SFML drawing goes on working.
//
// Like ImGui's own backends, the binding keeps its state in the current ImGui
// context (io.BackendPlatformUserData; the renderer's in
// io.BackendRendererUserData) and does not create or destroy the context: the
// application does, around Init and Shutdown. A context takes one Init.
//
// Texture ids handed to ImGui are OpenGL texture names (sf::Texture::getNativeHandle).
//
// Index:
//   Init / ProcessEvent / Update / Render / Shutdown / UpdateFontTexture
//   Image / ImageButton overloads for sf::Texture, sf::Sprite, sf::RenderTexture
//   Pure helpers: textureRectToUV, keyIndex tables (tested without a window)
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <imgui.h>

namespace ImGui {
namespace SFML {

// Sets up the platform half and the renderer for `window` in the current ImGui
// context. False, changing nothing, when there is no current context or the
// context already has a platform or renderer backend. With loadDefaultFont,
// ImGui's built-in font is added and uploaded.
bool Init(sf::RenderWindow& window, bool loadDefaultFont = true);
// Feeds one window event to ImGui's IO (nothing before Init).
void ProcessEvent(const sf::Event& event);
// Starts an ImGui frame: display size from the window, delta time `dt`.
void Update(sf::RenderWindow& window, sf::Time dt);
// Ends the frame and draws it into `target`.
void Render(sf::RenderTarget& target);
// Releases the font texture and the binding's state; the ImGui context stays
// (its owner destroys it). Does nothing when the context has no binding.
void Shutdown();
// Uploads ImGui's font atlas as the renderer's font texture again (after the
// fonts changed). False, keeping the old texture, when the atlas has no pixels.
bool UpdateFontTexture();

// Pure helpers, usable without a window or an ImGui frame.
// UV corners of a pixel rectangle inside a texture of `textureSize`.
ImVec4 textureRectToUV(const sf::FloatRect& rect, const sf::Vector2u& textureSize);
// ImGui's own key index for an SFML key code, -1 for unknown keys.
int keyIndex(sf::Keyboard::Key key);
ImTextureID textureId(const sf::Texture& texture);
ImVec4 toImColor(const sf::Color& color);

} // namespace SFML

// Images and image buttons over SFML textures. Sizes are in pixels; tints and
// borders are SFML colours. A sprite draws its texture rectangle; a render
// texture is shown flipped vertically, as its texture is stored upside down.
void Image(const sf::Texture& texture, const sf::Color& tint = sf::Color::White,
           const sf::Color& border = sf::Color::Transparent);
void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::Color& tint = sf::Color::White,
           const sf::Color& border = sf::Color::Transparent);
void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::FloatRect& textureRect,
           const sf::Color& tint = sf::Color::White, const sf::Color& border = sf::Color::Transparent);
void Image(const sf::Sprite& sprite, const sf::Vector2f& size, const sf::Color& tint = sf::Color::White,
           const sf::Color& border = sf::Color::Transparent);
void Image(const sf::RenderTexture& texture, const sf::Vector2f& size, const sf::Color& tint = sf::Color::White,
           const sf::Color& border = sf::Color::Transparent);

bool ImageButton(const sf::Texture& texture, const sf::Vector2f& size, int framePadding = -1,
                 const sf::Color& bg = sf::Color::Transparent, const sf::Color& tint = sf::Color::White);
bool ImageButton(const sf::Texture& texture, const sf::Vector2f& size, const sf::FloatRect& textureRect,
                 int framePadding = -1, const sf::Color& bg = sf::Color::Transparent,
                 const sf::Color& tint = sf::Color::White);
bool ImageButton(const sf::Sprite& sprite, const sf::Vector2f& size, int framePadding = -1,
                 const sf::Color& bg = sf::Color::Transparent, const sf::Color& tint = sf::Color::White);

} // namespace ImGui
