#pragma once
// Small layout and input helpers shared by the editor's panels (ImGui code).
#include <imgui.h>

#include <algorithm>
#include <initializer_list>

#include "app/DialogLayout.h"
#include "app/EditorState.h"

namespace orn {

// Whether the level's keyboard shortcuts may act this frame: no modal dialog
// is open (StateNone) and no text field takes the keys. Letters typed
// into a name must not also pan the view, hide the item or clear the selection.
inline bool levelKeysActive(EditorStateValue editorState) {
    return editorState == StateNone && !ImGui::GetIO().WantTextInput;
}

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

// Item width for a run of labelled widgets: `fraction` of the available width
// as the panel asks for, narrowed when the widest of `labels` would otherwise
// run out of the panel (large text in a narrow panel), but never below 60 %
// of that width so the fields stay usable.
inline float labelFittingWidth(float fraction, std::initializer_list<const char*> labels) {
    const float wanted = ImGui::GetContentRegionAvail().x * fraction;
    return std::max(wanted * 0.6f, dialoglayout::widthBesideLabels(wanted, labels));
}

// While alive, narrows the padding around and between the fields of the next
// widgets when the item width cannot hold `fields` fields showing `sample`
// with the usual padding (plus `extra` pixels, e.g. a colour square), so that
// their numbers stay readable in a narrow panel or at a large text size.
class CompactFields {
public:
    CompactFields(int fields, const char* sample, float extra = 0.f) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float needed =
            fields * (ImGui::CalcTextSize(sample).x + style.FramePadding.x * 2.f + style.ItemInnerSpacing.x) + extra;
        tight_ = ImGui::CalcItemWidth() < needed;
        if (tight_) {
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(1.f, style.FramePadding.y));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(2.f, style.ItemInnerSpacing.y));
        }
    }
    ~CompactFields() {
        if (tight_)
            ImGui::PopStyleVar(2);
    }
    CompactFields(const CompactFields&) = delete;
    CompactFields& operator=(const CompactFields&) = delete;

private:
    bool tight_ = false;
};

// Colour edit of `components` 0-255 fields that stay readable when narrow.
inline bool compactColorEdit(const char* label, float* color, int components, ImGuiColorEditFlags flags = 0) {
    CompactFields compact(components, "255", ImGui::GetFrameHeight());
    return components == 4 ? ImGui::ColorEdit4(label, color, flags) : ImGui::ColorEdit3(label, color, flags);
}

} // namespace orn
