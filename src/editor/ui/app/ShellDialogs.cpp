// Small dialogs of the application shell: the save prompt, About, the update
// notice, "Unknown file" and the report of a level not read completely.
#include <algorithm>
#include <imgui.h>

#include "app/DialogLayout.h"
#include "app/Editor.h"
#include "app/UiProbe.h"
#include "app/DialogText.h"
#include "app/ModalRules.h"
#include "app/Names.h"
#include "scene/InputState.h"
#include "update/OpenInBrowser.h"

void Editor::drawSaveDialog() {
    ImGui::Text("Do you want to save the project?");
    ImGui::Text(" ");
    const bool save = ImGui::Button("Save");
    uiprobe::note("Save");
    if (save) {
        // The window closes (or the next level opens) only when the level is safely on disk.
        if (!saveProject())
            setDialogMessage("The level could not be saved: " + lastSaveReason + ".");
        else if (pendingLevel.action != LevelAction::None)
            carryOutLevelAction();
        else
            close();
    }
    ImGui::SameLine();
    const bool discard = ImGui::Button("Don't save");
    uiprobe::note("Don't save");
    if (discard) {
        // Leaving without saving: the recovery file would offer the dropped work again.
        autosave.removeRecovery();
        if (pendingLevel.action != LevelAction::None)
            carryOutLevelAction();
        else
            close();
    }
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    uiprobe::note("Cancel");
    if (cancel) {
        state = StateNone;
        pendingLevel = PendingLevelAction();
    }
    showDialogMessage();
}

// A level being opened has a recovery file newer than its project file (the
// editor ended without saving). "Recover" (Enter) opens the recovered level,
// unsaved, leaving the project file as it is; "Discard" deletes the recovery
// file and opens the saved level. A recovery file that cannot be read is
// reported and kept; the saved level opens.
void Editor::drawRecoverDialog() {
    if (recoveryFailed) {
        showDialogMessage();
        const bool ok = ImGui::Button("OK") || InputState::get().pressed(sf::Keyboard::Return);
        uiprobe::note("OK");
        if (ok) {
            recoveryFailed = false;
            state = loadReportPending ? StateLoadReport : StateNone;
        }
        return;
    }
    const std::string when = orn::recoveryTimeText(projectPath);
    ImGui::TextWrapped("This level has unsaved work from %s, newer than its saved file.",
                       when.empty() ? "an earlier run" : when.c_str());
    ImGui::Text(" ");
    const bool recover = ImGui::Button("Recover") || InputState::get().pressed(sf::Keyboard::Return);
    uiprobe::note("Recover");
    ImGui::SameLine();
    const bool discard = ImGui::Button("Discard");
    uiprobe::note("Discard");
    if (recover) {
        const std::string recovery = orn::recoveryPath(projectPath);
        std::string reason;
        if (orn::recoveryIsReadable(recovery, reason)) {
            loadLevel(recovery, projectPath, true);
        } else if (loadLevel(projectPath + ".orn", projectPath, false)) {
            // Kept for the user to look at; the saved level opens instead, and
            // this dialog stays to say so (its report, if any, comes next).
            state = StateRecover;
            recoveryFailed = true;
            setDialogMessage("The recovery file \"" + recovery + "\" cannot be read (" + reason +
                             "); it was kept. The saved level is open.");
        }
    } else if (discard) {
        autosave.removeRecovery();
        loadLevel(projectPath + ".orn", projectPath, false);
    }
}

void Editor::drawAboutDialog() {
    const std::string text = "ORN is a 2D level editor built with SFML and Dear ImGui.\n"
                             "Made for easier level editing, easier shader coding or\n"
                             "for designing particle effects.\n"
                             "Made by Brightmoss, " +
                             orn::VersionText;
    ImGui::TextUnformatted(text.c_str());
    if (ImGui::Button("OK") || InputState::get().pressed(sf::Keyboard::Return))
        state = StateNone;
}

void Editor::closeUpdateNotice() {
    state = orn::stateAfterUpdateNotice(!projectPath.empty());
    returnToSetup = false;
}

void Editor::drawUpdateDialog() {
    const float s = settings.uiScale;
    const std::string text = orn::updateNoticeText(RunningVersion, updateInfo.latestVersion, updateInfo.updateAbout);
    // The buttons sit on one row at 150 pixels (two buttons of half the
    // dialog's width fit no other way). The text above them comes from the
    // server and may be any length: it wraps at the dialog's edge and scrolls
    // in a region that ends above the buttons, so they always stay in view.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttonTop = 150.f * s;
    const ImVec2 buttonSize(ImGui::GetWindowWidth() / 2.2f, 40.f * s);
    float textHeight = buttonTop - ImGui::GetCursorPosY() - style.ItemSpacing.y;
    // A large font makes the dialog grow to keep a few lines readable, but
    // never so far that the buttons would leave the window.
    textHeight = std::max(textHeight, 3.f * ImGui::GetTextLineHeightWithSpacing());
    const float windowRoom = static_cast<float>(getSize().y) - ImGui::GetFrameHeight() - 2.f * style.WindowPadding.y -
                             ImGui::GetCursorPosY() - buttonSize.y - 2.f * style.ItemSpacing.y;
    textHeight = std::max(std::min(textHeight, windowRoom), ImGui::GetTextLineHeight());
    ImGui::BeginChild("##about", ImVec2(0.f, textHeight), false);
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), buttonTop));
    const bool download = ImGui::Button("DOWNLOAD", buttonSize);
    uiprobe::note("DOWNLOAD");
    if (download) {
        openInBrowser(downloadPageUrl());
        closeUpdateNotice();
    }
    ImGui::SameLine();
    const bool later = ImGui::Button("LATER", buttonSize);
    uiprobe::note("LATER");
    if (later)
        closeUpdateNotice();
}

void Editor::drawUnknownFileDialog() {
    ImGui::TextUnformatted(orn::unknownFileText().c_str());
    // 50 x 30 pixels whatever the UI scale, unless the font needs more room.
    const bool ok = ImGui::Button("OK", dialoglayout::buttonSizeAtLeast("OK", ImVec2(50.f, 30.f)));
    uiprobe::note("OK");
    if (ok || InputState::get().pressed(sf::Keyboard::Return))
        state = StateNone;
}

void Editor::drawLoadReportDialog() {
    const std::string file = projectPath + ".orn";
    const std::string heading = loadReportDropsData ? "Not everything in \"" + file + "\" was read:"
                                                    : "Notes on \"" + file + "\":";
    ImGui::TextWrapped("%s", heading.c_str());
    const bool keepsCopy = loadReportDropsData && !levelBackup.empty();
    const float below = ImGui::GetFrameHeightWithSpacing() + (keepsCopy ? 2.f * ImGui::GetTextLineHeightWithSpacing() : 0.f);
    ImGui::BeginChild("##lines", ImVec2(0.f, -below), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const std::string& line : loadReportLines)
        ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
    ImGui::EndChild();
    if (keepsCopy) {
        const std::string copy = "The file as it is now is kept as \"" + file + ".bak\" when you first save.";
        ImGui::TextWrapped("%s", copy.c_str());
    }
    const bool ok = ImGui::Button("OK");
    uiprobe::note("OK");
    InputState& input = InputState::get();
    if (ok || input.pressed(sf::Keyboard::Return) || input.pressed(sf::Keyboard::Escape)) {
        loadReportPending = false;
        state = StateNone;
    }
}
