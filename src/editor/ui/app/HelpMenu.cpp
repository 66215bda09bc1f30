// The "Help" menu: "Keyboard shortcuts" (every key, from the same table as
// the README and the manual page), "User guide" (the installed guide, opened
// by the desktop) and "About".
#include <filesystem>
#include <imgui.h>

#include "app/Editor.h"
#include "app/KeyTable.h"
#include "app/StartFolders.h"
#include "app/UiProbe.h"
#include "scene/InputState.h"
#include "update/OpenInBrowser.h"

// The source tree's guide (the build sets it), after the installed one.
#ifndef ORN_SOURCE_GUIDE
#define ORN_SOURCE_GUIDE ""
#endif

namespace fs = std::filesystem;

namespace {

// The user guide: installed beside the resources (<prefix>/share/doc/orn),
// else the source tree's.
std::string userGuidePath(const std::string& resourceFolder) {
    const fs::path share = fs::path(resourceFolder).parent_path().parent_path(); // <prefix>/share
    for (const fs::path& guide : {share / "doc/orn/docs/guide.md", fs::path(ORN_SOURCE_GUIDE)}) {
        std::error_code ec;
        if (!guide.empty() && fs::is_regular_file(guide, ec))
            return guide.lexically_normal().string();
    }
    return {};
}

} // namespace

void Editor::drawHelpMenu() {
    // F1 shows the keys wherever a level is open and no dialog is.
    if (state == StateNone && !ImGui::GetIO().WantTextInput && InputState::get().consumeRelease(sf::Keyboard::F1))
        state = StateShortcuts;
    if (!ImGui::BeginMenu("Help")) {
        uiprobe::note("Help");
        return;
    }
    const bool keys = ImGui::MenuItem("Keyboard shortcuts", "F1");
    uiprobe::note("Keyboard shortcuts");
    const std::string guide = userGuidePath(resourceFolder);
    const bool openGuide = ImGui::MenuItem("User guide", nullptr, false, !guide.empty());
    uiprobe::note("User guide");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", guide.empty() ? "The guide is not installed" : guide.c_str());
    const bool about = ImGui::MenuItem("About");
    uiprobe::note("About");
    ImGui::EndMenu();
    uiprobe::note("Help");
    if (keys)
        state = StateShortcuts;
    else if (openGuide)
        openInBrowser(guide);
    else if (about)
        state = StateAbout;
}

void Editor::drawShortcutsDialog() {
    const float buttonRow = ImGui::GetFrameHeightWithSpacing();
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY;
    if (ImGui::BeginTable("Keys", 2, flags, ImVec2(0.f, -buttonRow))) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 0.4f);
        ImGui::TableSetupColumn("Effect", ImGuiTableColumnFlags_WidthStretch, 0.6f);
        ImGui::TableHeadersRow();
        for (const orn::KeyBinding& binding : orn::keyTable()) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextWrapped("%s", binding.input);
            uiprobe::note(binding.input);
            ImGui::TableSetColumnIndex(1);
            ImGui::TextWrapped("%s", binding.effect);
        }
        ImGui::EndTable();
    }
    InputState& input = InputState::get();
    const bool ok = ImGui::Button("OK");
    uiprobe::note("OK");
    if (ok || input.pressed(sf::Keyboard::Return) || input.pressed(sf::Keyboard::Escape))
        state = StateNone;
}
