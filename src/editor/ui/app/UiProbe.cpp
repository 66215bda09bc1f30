#include "app/UiProbe.h"

#include <imgui_internal.h>
#include <unordered_map>

namespace uiprobe {

namespace {

bool active = false;
std::unordered_map<std::string, ImRect>& rects() {
    static std::unordered_map<std::string, ImRect> table;
    return table;
}

} // namespace

void setRecording(bool on) {
    active = on;
    rects().clear();
}

bool recording() { return active; }

void note(const char* label) {
    if (!active)
        return;
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Popups and child regions carry decorated names; keep the part a person sees.
    std::string name = window ? window->Name : "";
    if (window && window->RootWindow)
        name = window->RootWindow->Name;
    rects()[name + "/" + label] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

bool rect(const std::string& window, const std::string& label, ImVec2& min, ImVec2& max) {
    auto found = rects().find(window + "/" + label);
    if (found == rects().end())
        return false;
    min = found->second.Min;
    max = found->second.Max;
    return true;
}

} // namespace uiprobe
