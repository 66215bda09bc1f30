#pragma once
// The widget of one uniform on its slot of an item's value buffer: a
// checkbox for a bool, a drag of one to four numbers otherwise. The shader
// tabs of the Properties panel and the shader editor draw the same widgets.
#include <cstdint>

#include "shaders/UniformType.h"

// Returns 0 when nothing changed, 1 when a checkbox changed (to be sent at
// once) and 2 when a drag changed. Unsupported types get no widget.
int uniformWidget(const char* label, UniformType type, std::uint8_t* slot);
