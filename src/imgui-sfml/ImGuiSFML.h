#pragma once
// The editor's own ImGui <-> SFML binding.
//
// Platform half: turns SFML window events into ImGui 1.86 input (keys through
// io.KeysDown indexed by sf::Keyboard::Key, modifiers, mouse buttons handed
// over one change per frame so that no click is lost or merged with another,
// wheel, text, focus) and sets the display size and delta time each frame.
// The mouse position comes from the events only, so a test can drive the UI
// with synthetic events.
//
// Renderer half: keeps ImGui's font atlas in an sf::Texture and draws ImGui's
// draw lists into the render window with fixed-function OpenGL, saving and
// restoring SFML's GL state around it.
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

// Creates the ImGui context's platform and renderer state for `window`.
// With loadDefaultFont, ImGui's built-in font is added and uploaded.
bool Init(sf::RenderWindow& window, bool loadDefaultFont = true);
// Feeds one window event to ImGui's IO.
void ProcessEvent(const sf::Event& event);
// Starts an ImGui frame: display size from the window, delta time `dt`.
void Update(sf::RenderWindow& window, sf::Time dt);
// Ends the frame and draws it into `target`.
void Render(sf::RenderTarget& target);
// Releases the font texture and the binding's state (the ImGui context stays).
void Shutdown();
// Uploads ImGui's font atlas into the binding's font texture (after fonts changed).
bool UpdateFontTexture();
// The texture holding ImGui's font atlas (for tests).
const sf::Texture* GetFontTexture();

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
