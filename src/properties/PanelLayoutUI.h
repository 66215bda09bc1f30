#pragma once
// Small layout and input helpers shared by the editor's panels (ImGui code).
#include <imgui.h>

namespace orn {

// Whether the level's keyboard shortcuts may act this frame: no modal dialog
// is open (`editorState` 0) and no text field takes the keys. Letters typed
// into a name must not also pan the view, hide the item or clear the selection.
inline bool levelKeysActive(int editorState) { return editorState == 0 && !ImGui::GetIO().WantTextInput; }

// Width of a button showing `label`.
inline float buttonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.f;
}

// Width of a checkbox with `label`.
inline float checkboxWidth(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

// Puts the next widget, `nextWidth` pixels wide, on the line of the last one
// when it fits in the window's content width; otherwise it starts a new line.
// Rows of buttons thus wrap instead of running out of a narrow panel (or one
// drawn at a large UI scale).
inline void sameLineIfFits(float nextWidth) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float lastRight = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x;
    const float contentRight = ImGui::GetWindowContentRegionMax().x;
    if (lastRight + spacing + nextWidth <= contentRight)
        ImGui::SameLine();
}

} // namespace orn
