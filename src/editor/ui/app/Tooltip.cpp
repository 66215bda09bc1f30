#include "app/Tooltip.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/Tooltips.h"
#include "app/UiProbe.h"

namespace orn {

void tooltip(const char* text) {
    if (!text || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        return;
    const ImGuiContext* g = ImGui::GetCurrentContext();
    // The rest is timed on the hovered control (on a disabled one, which takes no id, at once).
    if (g->HoveredId != 0 && g->HoveredIdTimer < TooltipRestSeconds)
        return;
    ImGui::SetTooltip("%s", text);
    uiprobe::noteTooltip(text);
}

void labelTooltip(const char* label) { tooltip(tooltipFor(label)); }

} // namespace orn
