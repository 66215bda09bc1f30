// The "Setup" dialog: create a new level or open one from the list under
// "Projects". It is the first thing the user sees and cannot be dismissed
// otherwise (Escape and the close button end the program).
#include <filesystem>
#include <imgui.h>

#include "ImGuiSFML.h"
#include "app/DialogLayout.h"
#include "app/Editor.h"
#include "app/Levels.h"
#include "app/Names.h"
#include "app/Tooltip.h"
#include "app/UiProbe.h"

// Where the example level is: installed beside the resources
// (<prefix>/share/orn/examples), else the source tree's.
#ifndef ORN_SOURCE_EXAMPLE
#define ORN_SOURCE_EXAMPLE ""
#endif

// Tries two candidate roots in order and returns the first that holds the example's ".orn" file in
// its projects folder, or an empty string when neither does. Every call looks at the disk again.
std::string Editor::exampleLevelRoot() const {
    namespace fs = std::filesystem;
    // parent_path() drops the last component: "/usr/share/orn/resources" gives
    // "/usr/share/orn/examples".
    const fs::path installed = fs::path(resourceFolder).parent_path() / "examples";
    for (const fs::path& root : {installed, fs::path(ORN_SOURCE_EXAMPLE)}) {
        std::error_code ec;
        // An empty root is skipped because joining onto it gives a relative path, which would be
        // looked up in the working folder. The error_code overload makes an unreadable folder
        // count as "not here" instead of throwing.
        if (!root.empty() &&
            fs::is_regular_file(root / orn::ProjectsFolder / (std::string(orn::ExampleLevelName) + ".orn"), ec))
            return root.string();
    }
    return {};
}

void Editor::drawSetupDialog() {
    ImGui::SetWindowFocus();
    // The list is of the levels where the editor started, whichever level was open before.
    if (levelRoot != homeFolder) {
        // Runs on each frame while the two folders differ, and before listLevels(), which is given
        // no folder.
        std::string message;
        if (!useLevelRoot(homeFolder, message))
            setDialogMessage(message);
    }

    // Position and room are taken before the image is drawn, since drawing moves the cursor.
    // Putting it back afterwards lays the widgets over the picture, which the 128 tint darkens to
    // half.
    const ImVec2 cursor = ImGui::GetCursorPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    if (background)
        ImGui::Image(*background, sf::Vector2f(region.x, region.y), sf::Color(128, 128, 128, 255),
                     sf::Color::Transparent);
    ImGui::SetCursorPos(cursor);

    ImGui::Text("CREATE NEW LEVEL: \t%s", orn::WindowTitle.c_str());
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "Level name"));
    ImGui::InputText("Level name", buffers.levelName.data(), 256);
    uiprobe::note("Level name");
    const bool create = ImGui::Button("Create new");
    uiprobe::note("Create new");
    ImGui::SameLine();
    const bool example = ImGui::Button("Open example level");
    uiprobe::note("Open example level");
    orn::tooltip("A small level with sprites, a tile map, particles and a shader,\n"
                 "copied into your Projects first (the original stays as it is)");
    if (example && state == StateSetup) {
        std::string path, message;
        if (orn::copyExampleLevel(exampleLevelRoot(), orn::ProjectsFolder, path, message))
            openLevel(path, true);
        else
            setDialogMessage(message);
    }
    // With an empty name the button does nothing, and no message appears.
    if (create && buffers.levelName[0] != '\0') {
        std::string path, message;
        const orn::LevelCreation result = orn::createLevel(bufferText(buffers.levelName), path, message);
        if (result == orn::LevelCreation::Created) {
            // Refilled to 256 characters rather than cleared, because InputText is told it may
            // write 256 bytes here. After a failure the typed name stays for correction.
            buffers.levelName.assign(256, '\0');
            openLevel(path, false);
        } else {
            setDialogMessage(message);
        }
    }
    showDialogMessage();

    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Text("---- OR ----");
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Text("OPEN EXISTING FILE:");
    ImGui::SameLine();
    const bool browse = ImGui::SmallButton("Open level...");
    uiprobe::note("Open level...");
    orn::tooltip("A level anywhere on disk (Ctrl+O)");

    ImGui::BeginChild("Scrolling", ImVec2(0.f, 0.f), false);
    // The click is only remembered here; the level opens after EndChild(), when the list is no
    // longer being walked and the child region is closed.
    std::string chosen;
    for (const orn::LevelEntry& level : orn::listLevels()) {
        const bool clicked = ImGui::Selectable(level.label.c_str(), false);
        uiprobe::note(level.path.c_str());
        if (clicked && chosen.empty())
            chosen = level.path;
    }
    // Levels opened before, from anywhere.
    if (!recentLevels.empty()) {
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Text("RECENT LEVELS:");
        uiprobe::note("RECENT LEVELS:");
        drawRecentLevels(false);
    }
    ImGui::EndChild();
    // The state is tested again because a button above may already have opened a level in this
    // frame. A list entry goes before "Open level...".
    if (!chosen.empty() && state == StateSetup)
        openLevel(chosen, true);
    else if (browse && state == StateSetup)
        showOpenLevelPicker();
}
