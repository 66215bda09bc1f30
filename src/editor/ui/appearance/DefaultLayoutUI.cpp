/*
 * Turns the default rectangle worked out from the display, menu bar and font sizes into the
 * position and size of ImGui's next window.
 */
#include "appearance/DefaultLayoutUI.h"

#include <imgui.h>

#include "appearance/DefaultLayout.h"

namespace orn {

void placePanelOnFirstUse(const char* panel) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float menuBar = ImGui::GetFrameHeight();
    const sf::FloatRect rect = defaultPanelRect(panel, display.x, display.y, menuBar, ImGui::GetFontSize());
    // With an empty rectangle nothing is set, and ImGui places the window itself.
    if (rect.width <= 0.f || rect.height <= 0.f)
        return;
    ImGui::SetNextWindowPos(ImVec2(rect.left, rect.top), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_FirstUseEver);
}

} // namespace orn
