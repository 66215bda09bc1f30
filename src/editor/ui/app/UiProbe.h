#pragma once
// Where widgets were drawn in the last frame, so that tests can click them.
// Recording is off unless a test switches it on; calls then cost one branch.
#include <imgui.h>
#include <string>
#include <vector>

namespace uiprobe {

// Switches recording on or off and forgets what was recorded.
void setRecording(bool on);
bool recording();
// Records the last drawn item's rectangle under "<window name>/<label>".
void note(const char* label);
// The rectangle recorded for `window` and `label`; false when none was.
bool rect(const std::string& window, const std::string& label, ImVec2& min, ImVec2& max);
// The labels recorded for `window` since recording started, in reading
// order (rows top to bottom, each left to right).
std::vector<std::string> labels(const std::string& window);
// The text of the last tooltip shown since recording started ("" for none).
void noteTooltip(const char* text);
const std::string& lastTooltip();
// The titles of the windows ImGui shows now (top-level windows, menus and
// tooltips left out), in alphabetical order.
std::vector<std::string> windowTitles();

} // namespace uiprobe
