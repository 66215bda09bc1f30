#pragma once
namespace orn {
// Gives an ImGui panel its default place and size the first time it appears
// (no stored layout); call right before ImGui::Begin.
void placePanelOnFirstUse(const char* panel);
} // namespace orn
