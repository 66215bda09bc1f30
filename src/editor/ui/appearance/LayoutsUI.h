#pragma once
// Window layouts inside ImGui: loading and saving the layout files of the
// working folder, and moving the open panels after a window re-creation.
// The arithmetic lives in Layouts.h.
#include "appearance/Layouts.h"

#include <SFML/Graphics/Rect.hpp>

#include <string>

namespace orn {

// Hands the file of layout `index` to ImGui's settings. A missing, unreadable
// or empty file (or an index outside the table) changes nothing; returns
// whether settings were loaded.
bool loadLayout(int index);

// Writes ImGui's current settings to the file of layout `index` with the safe
// writer; false, with the reason (also told on the error stream), when the
// file could not be written.
bool saveLayout(int index, std::string* reason = nullptr);

// The "Layout" menu's switch: saves the active layout, makes `index` active
// and loads it. Choosing the active layout saves it and loads it again. An
// index outside the table changes nothing.
void switchLayout(int& activeIndex, int index);

// Moves and sizes the ImGui window `name` to its recorded rectangle rescaled
// by `scale`; a window ImGui does not know is left alone.
void rescaleWindow(const char* name, const sf::FloatRect& recorded, const LayoutScale& scale);

} // namespace orn
