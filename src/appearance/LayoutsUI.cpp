/*
 * Moves panel arrangements between ImGui and the numbered layout files, and rescales single
 * windows. An index without a file name makes loading, saving and switching do nothing.
 */
#include "appearance/LayoutsUI.h"

#include <imgui.h>

#include <string>

namespace orn {

bool loadLayout(int index) {
    const std::string file = layoutFileName(index);
    std::string text;
    // An empty file counts as no layout.
    if (file.empty() || !readWholeFile(file, text) || text.empty())
        return false;
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    return true;
}

void saveLayout(int index) {
    const std::string file = layoutFileName(index);
    if (!file.empty())
        ImGui::SaveIniSettingsToDisk(file.c_str());
}

void switchLayout(int& activeIndex, int index) {
    if (layoutFileName(index).empty())
        return;
    // Saved before the index changes, so the current arrangement goes to its own file. If loading
    // then fails, the panels stay put.
    saveLayout(activeIndex);
    activeIndex = index;
    loadLayout(index);
}

void rescaleWindow(const char* name, const sf::FloatRect& recorded, const LayoutScale& scale) {
    // SetWindowPos/SetWindowSize by name act only on windows ImGui already has.
    const sf::FloatRect rect = rescaleRect(recorded, scale);
    ImGui::SetWindowPos(name, ImVec2(rect.left, rect.top));
    ImGui::SetWindowSize(name, ImVec2(rect.width, rect.height));
}

} // namespace orn
