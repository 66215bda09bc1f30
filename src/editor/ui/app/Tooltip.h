#pragma once
// Tooltips of the editor's controls: shown once the mouse has rested on the
// control for a moment, so that moving across the panels does not flash them.
namespace orn {

// How long the mouse rests on a control before its tooltip shows.
inline constexpr float TooltipRestSeconds = 0.5f;

// After a control: shows `text` while it is hovered (also when disabled).
void tooltip(const char* text);
// After a control labelled `label`: its tooltip from app/Tooltips.h, if any.
void labelTooltip(const char* label);

} // namespace orn
