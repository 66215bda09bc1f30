// Re-creating the editor window with a new size or style, keeping the panels'
// arrangement in proportion on screen and in the three layout files.
#include <imgui.h>

#include "app/Editor.h"
#include "appearance/Layouts.h"
#include "appearance/LayoutsUI.h"

void Editor::recreateWindow() {
    const sf::Vector2u oldSize = getSize();
    const orn::LayoutScale scale = orn::layoutScale(oldSize.x, oldSize.y, settings.windowWidth,
                                                    settings.windowHeight, settings.uiScale);
    close();
    createWindow();
    if (scale.isIdentity())
        return;
    const struct {
        const char* name;
        sf::Vector2f pos, size;
    } windows[] = {
        {"Main view", mainViewPos, mainViewSize},
        {"Scene assets", scene.assetsPanelPos, scene.assetsPanelSize},
        {"Files", files.windowPos, files.windowSize},
        {"Properties", sf::Vector2f(scene.properties.windowPos[0], scene.properties.windowPos[1]),
         sf::Vector2f(scene.properties.windowSize[0], scene.properties.windowSize[1])},
    };
    for (const auto& window : windows)
        orn::rescaleWindow(window.name, sf::FloatRect(window.pos, window.size), scale);
    orn::rewriteLayoutFiles(scale);
}
