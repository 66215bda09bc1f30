#pragma once
// The texts at the right end of the menu bar: the frame rate and, while the
// mouse is over the Main view, the grid position under the mouse and the zoom.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

namespace orn {

// `value` with exactly `decimals` fractional digits: an optional minus sign,
// the integer part, "." and the digits cut off (not rounded), zero-padded.
// The cut is made on the value scaled in single precision, so a float that
// stands for 2.3 (binary 2.2999999) prints "2.3", while one held just below
// 1.05 prints "1.04" at two decimals. Negative values keep their sign even
// when the integer part is 0 ("-0.4").
std::string formatTruncated(float value, int decimals);

// World point under the window pixel `mouse`, for a view of centre `centre`
// and size `size` shown in the on-screen image rectangle `imageRect`:
// centre - size / 2 + (mouse - imageRect.position) / imageRect.size * size.
sf::Vector2f worldUnderMouse(sf::Vector2f mouse, const sf::FloatRect& imageRect, sf::Vector2f centre,
                             sf::Vector2f size);

// Grid position of a world coordinate: floor(world) / gridStep, not rounded to
// a whole cell (world 25.7, step 10 -> 2.5; world -3.2 -> -0.4).
float gridPosition(float world, int gridStep);

// The zoom as the status line shows it: two decimals, and for a zoom below
// 0.1 as many more (up to six) as show its first two digits (0.05 -> "0.050",
// 0.005 -> "0.0050").
std::string zoomText(float zoom);

// "Tile X: <x> Tile Y: <y> Scale: <zoom>" with one decimal for the positions
// and the zoom as zoomText writes it; empty when the Main view is not hovered (or its image
// has no area).
std::string positionText(bool viewHovered, sf::Vector2f mouse, const sf::FloatRect& imageRect, const sf::View& view,
                         sf::Vector2i gridSize, float zoom);

// Frames per second for a frame of `seconds`: the integer part of 1 / seconds
// (0 for a frame of no measurable length).
int framesPerSecond(float seconds);
// " FPS: " followed by framesPerSecond(seconds).
std::string fpsText(float seconds);

// The menu bar's warning while the user's work is not safe on disk: the
// last save failed (`saveFailure`, its reason), the last autosave failed
// (`autosaveFailure`), or the level is open read-only. Empty when none holds.
// For example "Save failed: No space left on device".
std::string protectionWarning(const std::string& saveFailure, const std::string& autosaveFailure, bool readOnly);

} // namespace orn
