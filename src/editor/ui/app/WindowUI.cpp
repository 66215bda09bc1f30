// Re-creating the editor window with a new size or style, keeping the panels'
// arrangement in proportion on screen and in the three layout files.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/Editor.h"
#include "appearance/Layouts.h"
#include "appearance/LayoutsUI.h"

void Editor::recreateWindow() {
    const sf::Vector2u oldSize = getSize();
    const orn::LayoutScale scale =
        orn::layoutScale(oldSize.x, oldSize.y, settings.windowWidth, settings.windowHeight, settings.uiScale);
    close();
    createWindow();
    if (scale.isIdentity())
        return;
    // The panels keep their place and size in proportion to the window, as
    // ImGui last laid them out.
    for (const char* name : {"Main view", "Scene assets", "Files", "Properties"}) {
        const ImGuiWindow* window = ImGui::FindWindowByName(name);
        if (window)
            orn::rescaleWindow(name, sf::FloatRect(window->Pos.x, window->Pos.y, window->Size.x, window->Size.y),
                               scale);
    }
    orn::rewriteLayoutFiles(scale);
}
