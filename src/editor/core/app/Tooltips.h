#pragma once
// What a control does, for the controls whose label does not say it: the
// Main view's switches and grid fields, the blend modes, the particle
// parameters, the tile tools. Keyed by the control's label; the UI shows the
// text when the mouse rests on the control.
#include <string_view>

namespace orn {

// The tooltip of the control labelled `label`, or nullptr when it has none.
const char* tooltipFor(std::string_view label);

} // namespace orn
