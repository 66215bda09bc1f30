// The "Settings" dialog: graphics, look and editor switches. Every change is
// live at once; "OK" writes "sett.txt".
#include <SFML/Window/VideoMode.hpp>
#include <algorithm>
#include <imgui.h>

#include "app/DialogLayout.h"
#include "app/DialogText.h"
#include "app/Editor.h"
#include "app/Names.h"
#include "app/UiProbe.h"
#include "appearance/Themes.h"
#include "scene/InputState.h"

// Draws a scrolling region with three groups of settings and, below it, a row of buttons that
// stays in view. The controls write straight into settings, and those that need more than a new
// value also call what applies it. OK or Return writes the file and closes the dialog only if that
// succeeds; a failure leaves it open with a message. Because changes are made in place, leaving by
// another button does not take them back.
void Editor::drawSettingsDialog() {
    const float s = settings.uiScale;
    // The row of buttons below keeps 30 pixels (at the UI scale), or the
    // height of a button where the font makes that larger.
    float buttonRow = std::max(30.f * s, ImGui::GetFrameHeightWithSpacing());
    // A message below the buttons (the answer of "Check for updates") takes
    // room from the scrolling region, not from the buttons.
    if (!buffers.message.empty() && buffers.messageState == state)
        buttonRow += ImGui::CalcTextSize(buffers.message.c_str(), nullptr, false, ImGui::GetContentRegionAvail().x).y +
                     ImGui::GetStyle().ItemSpacing.y;
    // The region gets the height left over: with 400 pixels available and a row of 30 it is 370.
    // EndChild has to be called whatever BeginChild returns.
    ImGui::BeginChild("Scrolling",
                      ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetContentRegionAvail().y - buttonRow), false);
    if (ImGui::TreeNode("Graphics")) {
        ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "Resoultion"));
        const std::string preview = std::to_string(settings.windowWidth) + "x" + std::to_string(settings.windowHeight);
        if (ImGui::BeginCombo("Resoultion", preview.c_str())) {
            const std::vector<sf::VideoMode>& modes = sf::VideoMode::getFullscreenModes();
            for (std::size_t i = 0; i < modes.size(); ++i) {
                const std::string label = std::to_string(modes[i].width) + "x" + std::to_string(modes[i].height);
                // Modes can share a size and differ only in colour depth, which gives them equal
                // labels; the index keeps their ImGui IDs apart.
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::Selectable(label.c_str(), false)) {
                    settings.windowWidth = modes[i].width;
                    settings.windowHeight = modes[i].height;
                    // Called after both width and height are set, so the window is never recreated
                    // with one old and one new value.
                    recreateWindow();
                }
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        // SFML fixes a window's style when it is created, so this switch needs a new window, while
        // vertical sync can change on the existing one.
        if (ImGui::Checkbox("Borderless window", &settings.borderless))
            recreateWindow();
        if (ImGui::Checkbox("Vertical sync", &settings.verticalSync))
            applyVerticalSync();
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Visual")) {
        const dialoglayout::FieldWidth fields({"Theme", "Font size"});
        // A reference, so the assignment in the list below changes the stored index itself.
        int& theme = themeIndex();
        // An index outside 0 to 2 shows an empty preview instead of reading past the names.
        const char* themeName = theme >= 0 && theme < 3 ? orn::ThemeNames[theme] : "";
        if (ImGui::BeginCombo("Theme", themeName)) {
            for (int i = 0; i < 3; ++i) {
                if (ImGui::Selectable(orn::ThemeNames[i], theme == i)) {
                    theme = i;
                    orn::applyTheme(i);
                    files.loadIcons();
                    files.requestRefresh();
                }
            }
            ImGui::EndCombo();
        }
        // The UI scale is derived from the font size at each change, so the two stay in step. The
        // rebuild is only requested, since ImGui's font atlas must not be changed in the middle of
        // a frame.
        if (ImGui::SliderInt("Font size", &settings.fontPixelSize, orn::MinFontPixelSize, orn::MaxFontPixelSize)) {
            settings.uiScale = orn::uiScaleForFontPixelSize(settings.fontPixelSize);
            fontRebuildRequested = true;
        }
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Editor")) {
        ImGui::Checkbox("Show file images on start", &settings.showFileImages);
        ImGui::Checkbox("Auto update shaders", &settings.autoUpdateShaders);
        // Greyed while auto update is off, but the value is kept and applies again once it is
        // switched on.
        ImGui::BeginDisabled(!settings.autoUpdateShaders);
        ImGui::Checkbox("Don't print errors when auto updating", &settings.quietAutoUpdate);
        ImGui::EndDisabled();
        ImGui::Checkbox("Save camera settings", &settings.saveCamera);
        ImGui::Checkbox("Save active layout", &settings.saveActiveLayout);
        ImGui::Checkbox("Allow multiple properties tabs open", &settings.allowMultipleTabs);
        ImGui::TreePop();
    }
    ImGui::EndChild();
    const bool ok = ImGui::Button("OK");
    uiprobe::note("OK");
    if (ok || InputState::get().pressed(sf::Keyboard::Return)) {
        std::string reason;
        if (saveSettings(&reason))
            state = StateNone;
        else
            setDialogMessage(orn::writeFailureMessage("sett.txt", reason));
    }
    ImGui::SameLine();
    if (ImGui::Button("About app"))
        state = StateAbout;
    ImGui::SameLine();
    const bool check = ImGui::Button("Check for updates");
    uiprobe::note("Check for updates");
    // Drawn after the last button to appear below the row. A message set by the update check
    // underneath therefore shows from the next pass on.
    showDialogMessage();
    if (check) {
        // A false result has two meanings, told apart by updateInfo.answered: the server replied
        // with nothing newer, or there was no reply.
        if (checkForUpdate())
            state = StateUpdate;
        else if (updateInfo.answered)
            setDialogMessage("ORN " + orn::VersionText + " is the latest version.");
        else
            setDialogMessage("The update server could not be reached.");
    }
}
