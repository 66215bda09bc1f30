#include "appearance/LayoutsUI.h"

#include <imgui.h>

#include <iostream>
#include <string>

namespace orn {

bool loadLayout(int index) {
    const std::string file = layoutFileName(index);
    std::string text;
    if (file.empty() || !readLayoutFile(file, text) || text.empty())
        return false;
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    return true;
}

bool saveLayout(int index, std::string* reason) {
    const std::string file = layoutFileName(index);
    if (file.empty())
        return false;
    // ImGui's text goes through the safe writer: ImGui's own file writing
    // would truncate the file first and follow a link put in its place.
    std::size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    const fileio::WriteResult result = writeLayoutFile(file, std::string(text ? text : "", text ? size : 0));
    if (!result) {
        if (reason)
            *reason = result.reason;
        std::cerr << "\"" << file << "\" could not be written: " << result.reason << std::endl;
    }
    return result.written;
}

void switchLayout(int& activeIndex, int index) {
    if (layoutFileName(index).empty())
        return;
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
