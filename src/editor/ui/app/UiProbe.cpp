/*
 * Keeps one table of item rectangles and one tooltip text, filled by the drawing code while
 * recording is on and read back by window name and label. A widget has to be noted right after it
 * is drawn, because its rectangle is taken from ImGui's last item. Entries outlive the frame: a
 * redrawn item overwrites its own, and one no longer drawn keeps its old rectangle until
 * setRecording clears the table.
 */
#include "app/UiProbe.h"

#include <algorithm>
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

std::string& tooltipText() {
    static std::string text;
    return text;
}

// Both switches clear the results, so read them before turning recording off.
void setRecording(bool on) {
    active = on;
    rects().clear();
    tooltipText().clear();
}

void noteTooltip(const char* text) {
    if (active)
        tooltipText() = text ? text : "";
}

const std::string& lastTooltip() { return tooltipText(); }

bool recording() { return active; }

void note(const char* label) {
    if (!active)
        return;
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Popups and child regions carry decorated names; keep the part a person sees.
    std::string name = window ? window->Name : "";
    // An item in a child region is filed under the outermost window: "Door" drawn in a child of
    // "Types" gets the key "Types/Door".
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

std::vector<std::string> labels(const std::string& window) {
    struct Entry {
        std::string label;
        ImRect rect;
    };
    std::vector<Entry> entries;
    // The slash keeps a search for window "Type" from also matching the keys of "Types".
    const std::string prefix = window + "/";
    for (const auto& [key, rect] : rects())
        if (key.compare(0, prefix.size(), prefix) == 0)
            entries.push_back({key.substr(prefix.size()), rect});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Items of one row overlap in height; the row's order is left to right.
        const bool sameRow = a.rect.Min.y < b.rect.Max.y && b.rect.Min.y < a.rect.Max.y;
        if (!sameRow)
            return a.rect.Min.y < b.rect.Min.y;
        if (a.rect.Min.x != b.rect.Min.x)
            return a.rect.Min.x < b.rect.Min.x;
        return a.label < b.label;
    });
    std::vector<std::string> out;
    for (const Entry& entry : entries)
        out.push_back(entry.label);
    return out;
}

std::vector<std::string> windowTitles() {
    std::vector<std::string> titles;
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g)
        return titles;
    for (const ImGuiWindow* window : g->Windows) {
        // ImGui's list also holds windows that are no longer drawn; WasActive picks those drawn in
        // the previous frame.
        if (!window->WasActive || window->Hidden || (window->Flags & ImGuiWindowFlags_ChildWindow) ||
            (window->Flags & ImGuiWindowFlags_Tooltip))
            continue;
        std::string name = window->Name;
        if (name.rfind("##", 0) == 0)
            continue; // the menu bar, menus: no title of their own
        // ImGui does not display a title from "##" on, so "Files##2" is listed as "Files".
        const std::size_t hidden = name.find("##");
        titles.push_back(hidden == std::string::npos ? name : name.substr(0, hidden));
    }
    std::sort(titles.begin(), titles.end());
    return titles;
}

} // namespace uiprobe
