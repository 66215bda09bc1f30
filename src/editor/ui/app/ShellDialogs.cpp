// Small dialogs of the application shell: the save prompt, About, the update
// notice, "Unknown file" and the report of a level not read completely.
#include <algorithm>
#include <filesystem>
#include <imgui.h>

#include "app/DialogLayout.h"
#include "app/DialogText.h"
#include "app/Editor.h"
#include "app/ModalRules.h"
#include "app/Names.h"
#include "app/UiProbe.h"
#include "scene/InputState.h"
#include "update/OpenInBrowser.h"

void Editor::drawSaveDialog() {
    ImGui::Text("Do you want to save the project?");
    ImGui::Text(" ");
    const bool save = ImGui::Button("Save");
    uiprobe::note("Save");
    if (save) {
        // The window closes (or the next level opens) only when the level is safely on disk.
        if (saveProject()) {
            if (pendingLevel.action != LevelAction::None)
                carryOutLevelAction();
            else
                close();
        } else if (state == StateDiskChanged) {
            closeAfterSave = true; // asked whether to replace a file changed on disk; goes on after "Overwrite"
        } else {
            setDialogMessage("The level could not be saved: " + lastSaveReason + ".");
        }
    }
    ImGui::SameLine();
    const bool discard = ImGui::Button("Don't save");
    uiprobe::note("Don't save");
    if (discard) {
        // Leaving without saving: the recovery file would offer the dropped work again.
        autosave.removeRecovery();
        if (!recoveredFrom.empty()) {
            std::error_code ignored;
            std::filesystem::remove(recoveredFrom, ignored);
        }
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

// A level being opened has a recovery file whose content is not its project
// file's (the editor ended without saving). "Recover" (Enter) opens the
// recovered level, unsaved, leaving the project file as it is; "Discard"
// deletes the recovery file and opens the saved level. A recovery file that
// cannot be read is reported and kept; the saved level opens. Until the user
// answers no level is open: nothing saves, and closing the window leaves both
// files as they are.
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
    const std::string projectFile = projectPath + ".orn";
    ImGui::TextWrapped(
        "%s", orn::recoveryOfferText(orn::fileTimeText(recoveryOffered), orn::fileTimeText(projectFile)).c_str());
    ImGui::Text(" ");
    const bool recover = ImGui::Button("Recover") || InputState::get().pressed(sf::Keyboard::Return);
    uiprobe::note("Recover");
    ImGui::SameLine();
    const bool discard = ImGui::Button("Discard");
    uiprobe::note("Discard");
    if (recover) {
        const std::string recovery = recoveryOffered;
        std::string reason;
        if (orn::recoveryIsReadable(recovery, reason)) {
            loadLevel(recovery, projectPath, true);
        } else {
            // Kept for the user to look at; the saved level opens instead, and
            // this dialog says so once it is open.
            recoveryNote = "The recovery file \"" + recovery + "\" cannot be read (" + reason +
                           "); it was kept. The saved level is open.";
            loadLevel(projectFile, projectPath, false);
        }
    } else if (discard) {
        std::error_code ignored;
        std::filesystem::remove(recoveryOffered, ignored);
        loadLevel(projectFile, projectPath, false);
    }
}

// The level being opened is open in another editor (its lock file names a
// running process). "Open read-only" opens it without saving; "Open anyway"
// opens it for editing (each editor keeps its own recovery file, and a save
// asks before replacing a file the other one wrote); "Cancel" goes back to the
// Setup dialog.
void Editor::drawLevelInUseDialog() {
    ImGui::TextWrapped("\"%s.orn\" is open in another editor (%s). Edits saved by both would replace each other.",
                       levelInUse.c_str(), orn::ownerText(lockOwner).c_str());
    ImGui::Text(" ");
    const bool readOnlyOpen = ImGui::Button("Open read-only");
    uiprobe::note("Open read-only");
    ImGui::SameLine();
    const bool anyway = ImGui::Button("Open anyway");
    uiprobe::note("Open anyway");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    uiprobe::note("Cancel");
    if (readOnlyOpen || anyway) {
        const std::string path = levelInUse;
        levelInUse.clear();
        holdsLock = false;
        readOnly = readOnlyOpen;
        continueOpening(path);
    } else if (cancel) {
        levelInUse.clear();
        state = StateSetup;
    }
}

// A save found the project file changed on disk since the editor read or
// last saved it. "Overwrite" saves over it; "Reload" drops the editor's
// changes and reads the file as it is now; "Cancel" leaves both.
void Editor::drawDiskChangedDialog() {
    ImGui::TextWrapped("\"%s.orn\" was changed on disk since this editor opened or last saved it (by another editor "
                       "or program). Saving replaces those changes.",
                       projectPath.c_str());
    ImGui::Text(" ");
    const bool overwrite = ImGui::Button("Overwrite");
    uiprobe::note("Overwrite");
    ImGui::SameLine();
    const bool reload = ImGui::Button("Reload");
    uiprobe::note("Reload");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    uiprobe::note("Cancel");
    if (overwrite) {
        state = StateNone;
        const bool close = closeAfterSave;
        closeAfterSave = false;
        if (saveProject(true) && close) {
            if (pendingLevel.action != LevelAction::None)
                carryOutLevelAction();
            else
                this->close();
        }
    } else if (reload) {
        closeAfterSave = false;
        autosave.removeRecovery();
        scene.clearLevel();
        loadLevel(projectPath + ".orn", projectPath, false);
    } else if (cancel) {
        closeAfterSave = false;
        state = StateNone;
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
    const std::string heading =
        loadReportDropsData ? "Not everything in \"" + file + "\" was read:" : "Notes on \"" + file + "\":";
    ImGui::TextWrapped("%s", heading.c_str());
    const bool keepsCopy = loadReportDropsData && !levelBackup.empty();
    const float below =
        ImGui::GetFrameHeightWithSpacing() + (keepsCopy ? 2.f * ImGui::GetTextLineHeightWithSpacing() : 0.f);
    // Each line wraps at the region's edge: a long reason is read whole, not cut off.
    ImGui::BeginChild("##lines", ImVec2(0.f, -below), true);
    ImGui::PushTextWrapPos(0.f);
    for (const std::string& line : loadReportLines) {
        ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
        uiprobe::note(line.c_str());
    }
    ImGui::PopTextWrapPos();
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
