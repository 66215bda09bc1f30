#include "app/DialogLayout.h"

#include <algorithm>
#include <cmath>
#include <imgui_internal.h>

namespace dialoglayout {

float widthBesideLabels(float preferred, std::initializer_list<const char*> labels) {
    float widest = 0.f;
    for (const char* label : labels)
        widest = std::max(widest, ImGui::CalcTextSize(label, nullptr, true).x);
    const float room = ImGui::GetContentRegionAvail().x - widest - ImGui::GetStyle().ItemInnerSpacing.x;
    return std::max(1.f, std::min(preferred, room));
}

float widthBeforeLabel(float preferred, const char* label) { return widthBesideLabels(preferred, {label}); }

FieldWidth::FieldWidth(std::initializer_list<const char*> labels) {
    ImGui::PushItemWidth(widthBesideLabels(ImGui::CalcItemWidth(), labels));
}

FieldWidth::~FieldWidth() { ImGui::PopItemWidth(); }

ImVec2 buttonSizeAtLeast(const char* label, ImVec2 minimum) {
    const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    return ImVec2(std::max(minimum.x, text.x + 2.f * padding.x), std::max(minimum.y, text.y + 2.f * padding.y));
}

ImVec2 grownToContent(const char* name, ImVec2 ruleSize, bool shownLastFrame, ImVec2 limit) {
    ImVec2 size = ruleSize;
    const ImGuiWindow* window = shownLastFrame ? ImGui::FindWindowByName(name) : nullptr;
    if (window && window->WasActive) {
        // Where the content reached last frame, from the dialog's corner.
        const float right = std::max(window->DC.CursorMaxPos.x, window->DC.IdealMaxPos.x) - window->Pos.x;
        const float bottom = std::max(window->DC.CursorMaxPos.y, window->DC.IdealMaxPos.y) - window->Pos.y;
        // ImGui clips a window's content half its padding inside its edge. Only
        // content that would be cut there grows the dialog, then by the whole
        // padding; content that fills the dialog (a child region, a picture)
        // ends at the padding and leaves the size alone.
        const ImVec2 padding = window->WindowPadding;
        if (right + std::floor(padding.x * 0.5f) > size.x + 0.5f)
            size.x = std::ceil(right + padding.x);
        if (bottom + std::floor(padding.y * 0.5f) > size.y + 0.5f)
            size.y = std::ceil(bottom + padding.y);
    }
    return ImVec2(std::min(size.x, limit.x), std::min(size.y, limit.y));
}

} // namespace dialoglayout
