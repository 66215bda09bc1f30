#pragma once
// Every key and mouse gesture of the editor with what it does: README.md's
// table "Keyboard and mouse", built into the program (cmake/KeyTable.cmake)
// for the "Keyboard shortcuts" window. The manual page lists the same rows.
#include <vector>

namespace orn {

struct KeyBinding {
    const char* input;
    const char* effect;
};

const std::vector<KeyBinding>& keyTable();

} // namespace orn
