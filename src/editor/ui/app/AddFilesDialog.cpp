// "Add files": the Files panel's button opens a picker over the whole disk;
// the images, shaders, tile-map, particle and TMX files chosen are copied
// into the folder the panel shows, asking before any file there is replaced.
#include <algorithm>
#include <filesystem>
#include <imgui.h>

#include "app/Editor.h"
#include "app/LevelPicker.h"
#include "app/Tooltip.h"
#include "app/UiProbe.h"
#include "scene/InputState.h"

namespace fs = std::filesystem;

// Runs once per frame while the dialog is open. The widgets only record clicks in locals (enter,
// copy, replace, add, cancel), and the steps after showDialogMessage act on them, so the folder
// and its listing stay fixed while they are drawn.
void Editor::drawAddFilesDialog() {
    InputState& input = InputState::get();
    // Checked every frame, since the folder can disappear from the disk while the dialog is open.
    if (addFiles.folder.empty() || !fs::is_directory(addFiles.folder))
        addFiles.folder = homeFolder;
    ImGui::TextWrapped("Into: %s", files.currentFolder.c_str());
    ImGui::TextWrapped("From: %s", addFiles.folder.c_str());
    const auto [up, home] = drawFolderButtons();

    std::string problem;
    const std::vector<orn::PickerEntry> entries =
        orn::listPickerFolder(addFiles.folder, problem, orn::PickerFiles::LevelFiles);
    // A negative child height leaves that much room below the list: two rows for the buttons, four
    // while the replace question is shown.
    const float buttonsHeight = ImGui::GetFrameHeightWithSpacing() * (addFiles.inTheWay.empty() ? 2.f : 4.f);
    ImGui::BeginChild("Entries", ImVec2(0.f, -buttonsHeight), true);
    std::string enter;
    if (!problem.empty())
        ImGui::TextDisabled("%s", problem.c_str());
    for (const orn::PickerEntry& entry : entries) {
        const std::string label = entry.folder ? entry.name + "/" : entry.name;
        // Choices are kept as full paths, so they survive a change of folder, and files of the
        // same name in two folders stay distinct.
        const std::string path = (fs::path(addFiles.folder) / entry.name).string();
        auto chosen = std::find(addFiles.chosen.begin(), addFiles.chosen.end(), path);
        // A click chooses a file or leaves it out again; several may be chosen.
        if (ImGui::Selectable(label.c_str(), chosen != addFiles.chosen.end())) {
            if (entry.folder)
                enter = entry.name;
            else if (chosen != addFiles.chosen.end())
                addFiles.chosen.erase(chosen);
            else
                addFiles.chosen.push_back(path);
            // The names in the way were worked out for the earlier choice, so any click in the
            // list, even on a folder, withdraws the question.
            addFiles.inTheWay.clear();
        }
        uiprobe::note(label.c_str());
    }
    ImGui::EndChild();

    bool copy = false, replace = false;
    if (!addFiles.inTheWay.empty()) {
        std::string names;
        for (const std::string& name : addFiles.inTheWay)
            names += (names.empty() ? "" : ", ") + name;
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.f, 0.75f, 0.35f, 1.f));
        ImGui::TextWrapped("Already in the folder: %s. Replace?", names.c_str());
        ImGui::PopStyleColor();
        replace = ImGui::Button("Replace");
        uiprobe::note("Replace");
        ImGui::SameLine();
        const bool keep = ImGui::Button("Keep them");
        uiprobe::note("Keep them");
        orn::tooltip("Copy only the files that are not there yet");
        copy = replace || keep;
    }
    ImGui::BeginDisabled(addFiles.chosen.empty());
    // ImGui takes the button's ID from "###Add" alone, so it stays the same button while the label
    // goes from "Add 1 file" to "Add 2 files".
    const std::string addLabel =
        "Add " + std::to_string(addFiles.chosen.size()) + " file" + (addFiles.chosen.size() == 1 ? "" : "s") + "###Add";
    const bool add = ImGui::Button(addLabel.c_str());
    uiprobe::note("Add");
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel") || input.pressed(sf::Keyboard::Escape);
    uiprobe::note("Cancel");
    showDialogMessage();

    if (up) {
        addFiles.folder = orn::parentFolder(addFiles.folder);
    } else if (home) {
        addFiles.folder = homeFolder;
    } else if (!enter.empty()) {
        addFiles.folder = (fs::path(addFiles.folder) / enter).lexically_normal().string();
    }
    // Add copies at once only when no name is taken. Otherwise inTheWay is filled, copy stays
    // false, and the next frame asks whether to replace.
    if (add && !addFiles.chosen.empty()) {
        addFiles.inTheWay = orn::filesInTheWay(addFiles.chosen, files.currentFolder);
        copy = addFiles.inTheWay.empty();
    }
    if (copy) {
        std::vector<std::string> problems;
        // replace is true only after a click on "Replace"; a plain Add and "Keep them" both pass
        // false.
        orn::copyFilesInto(addFiles.chosen, files.currentFolder, replace, problems);
        addFiles.inTheWay.clear();
        files.requestRefresh();
        if (!problems.empty()) {
            std::string text;
            for (const std::string& line : problems)
                text += (text.empty() ? "" : "\n") + line;
            setDialogMessage(text);
            // The choice is dropped even though the dialog stays open, so Add is disabled until
            // files are chosen again.
            addFiles.chosen.clear();
            return; // stays open to say what was not copied
        }
        addFiles.chosen.clear();
        state = StateNone;
        return;
    }
    // Reached only when nothing was copied in this frame, as both copy paths return first.
    if (cancel) {
        addFiles.chosen.clear();
        addFiles.inTheWay.clear();
        state = StateNone;
    }
}
