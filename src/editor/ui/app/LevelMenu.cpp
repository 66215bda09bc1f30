// Levels in one run: the "Level" menu (New level…, Open level…, Recent
// levels, Close level), the "Open level" picker over the whole disk, the
// "New level" dialog, and switching the editor from one level to another.
//
// A level's files are named from its root (the folder holding the project
// file's folder), so the editor makes that root its working folder while the
// level is open; its own resources, settings and layouts are named by
// absolute paths and stay where they are. The Setup dialog lists the
// "Projects" of the folder the editor started in, and goes back there.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <imgui.h>
#include <unistd.h>

#include "app/DialogLayout.h"
#include "app/Editor.h"
#include "app/LevelPicker.h"
#include "app/Levels.h"
#include "app/Names.h"
#include "app/RecentLevels.h"
#include "app/Tooltip.h"
#include "app/UiProbe.h"
#include "scene/InputState.h"

namespace fs = std::filesystem;

// ---- switching levels ---------------------------------------------------------

void Editor::requestLevelAction(LevelAction action, const std::string& file, const std::string& name) {
    // The request is stored, not passed on, because the answer to the save question comes in a
    // later frame; carryOutLevelAction reads it from here. With no level open or no unsaved edits
    // it runs within this call.
    pendingLevel.action = action;
    pendingLevel.file = file;
    pendingLevel.name = name;
    if (!projectPath.empty() && !scene.edits.history.isClean()) {
        state = StateSave; // "Save" or "Don't save" carries the action out, "Cancel" drops it
        return;
    }
    carryOutLevelAction();
}

bool Editor::useLevelRoot(const std::string& root, std::string& message) {
    // The roots are compared as text. An equal root returns before autosave and the file list are
    // disturbed.
    if (root == levelRoot)
        return true;
    // Nothing may be reading or writing by a relative path while it changes meaning.
    autosave.wait();
    files.stop();
    if (::chdir(root.c_str()) != 0) {
        message = "ORN cannot work in \"" + root + "\": " + std::strerror(errno) + ".";
        return false;
    }
    // Set only after chdir has succeeded, so levelRoot keeps naming the folder the process really
    // works in. `message` is written only on failure.
    levelRoot = root;
    return true;
}

// Drops the level without asking about unsaved edits, so requestLevelAction has to put that
// question first. It ends in StateSetup even when the way back to the home folder fails; the
// dialog then shows the reason.
void Editor::closeLevel() {
    autosave.wait();
    // No level is open from here on: nothing to autosave, and its lock goes.
    autosave.stop();
    leaveLevel();
    questionPending = false;
    readOnly = false;
    recoveredFrom.clear();
    particlePreview.close();
    scene.clearLevel();
    // An empty projectPath is what "no level open" means to requestLevelAction, openLevelFileName
    // and the "Close level" item.
    projectPath.clear();
    levelBackup.clear();
    loadReportLines.clear();
    loadReportPending = false;
    loadReportDropsData = false;
    recoveryFailed = false;
    files.close();
    std::string message;
    if (!useLevelRoot(homeFolder, message))
        setDialogMessage(message);
    setTitle(orn::WindowTitle);
    state = StateSetup;
}

void Editor::carryOutLevelAction() {
    // Copied and reset before anything runs, so one request is carried out once and does not
    // linger for a later save question.
    const PendingLevelAction pending = pendingLevel;
    pendingLevel = PendingLevelAction();
    switch (pending.action) {
    case LevelAction::None: return;
    case LevelAction::Close: closeLevel(); return;
    case LevelAction::Open:
        // The old level goes first. If the new one is then refused, the user is left in the Setup
        // dialog with the message, not back in the old level; openLevelFile reports its own
        // failure, so its result is not needed here.
        closeLevel();
        openLevelFile(pending.file);
        return;
    case LevelAction::Create: {
        closeLevel();
        std::string path, message;
        // For Create, pending.file holds the folder the level goes in, not a project file.
        if (orn::createLevel(pending.name, path, message, pending.file) != orn::LevelCreation::Created) {
            setDialogMessage(message);
            return;
        }
        // The new folder's own folder ("Projects") is what its paths start with.
        std::error_code ec;
        // canonical gives an absolute path without links or a trailing slash, so filename() is the
        // last folder's name. For "/work/Projects/" and the level "Cave", the root becomes "/work"
        // and the level opens as "Projects/Cave".
        const fs::path folder = fs::canonical(pending.file, ec);
        if (ec || !useLevelRoot(folder.parent_path().string(), message)) {
            // useLevelRoot explains its failure in `message`, but canonical reports only through
            // `ec`, hence the sentence made here for an empty message.
            setDialogMessage(message.empty() ? "\"" + pending.file + "\" cannot be used." : message);
            return;
        }
        openLevel(folder.filename().string() + "/" + pending.name, false);
        return;
    }
    }
}

bool Editor::openLevelFile(const std::string& file) {
    orn::LevelPlace place;
    std::string message;
    // The order matters: placeLevelFile fills in place.root, which useLevelRoot then enters.
    // Whichever of the two fails leaves its reason in `message`.
    if (!orn::placeLevelFile(file, levelRoot, place, message) || !useLevelRoot(place.root, message)) {
        state = StateSetup;
        setDialogMessage(message);
        return false;
    }
    openLevel(place.path, true);
    if (state == StateSetup) { // refused by the reader: the Setup dialog says why
        // Taken before the working folder goes back home. The reader's reason is what the dialog
        // shows, even if that return fails too.
        const std::string why = buffers.message;
        useLevelRoot(homeFolder, message);
        setDialogMessage(why);
        return false;
    }
    return true;
}

std::string Editor::openLevelFileName() const {
    if (projectPath.empty())
        return {};
    // With levelRoot "/work" and projectPath "Projects/Cave" this gives "/work/Projects/Cave.orn".
    // The path is tidied as text only, without looking at the disk.
    return (fs::path(levelRoot) / (projectPath + ".orn")).lexically_normal().string();
}

// ---- the Level menu --------------------------------------------------------------

void Editor::showOpenLevelPicker() {
    picker.returnState = state == StateSetup ? StateSetup : StateNone;
    // The folder last visited is kept while it still exists. Otherwise the picker starts beside
    // the open level, or in the home folder's "Projects" when none is open, and in the home folder
    // itself if that choice is missing.
    if (picker.folder.empty() || !fs::is_directory(picker.folder)) {
        const std::string open = openLevelFileName();
        picker.folder = open.empty() ? (fs::path(homeFolder) / orn::ProjectsFolder).string()
                                     : fs::path(open).parent_path().string();
        if (!fs::is_directory(picker.folder))
            picker.folder = homeFolder;
    }
    picker.chosen.clear();
    setBuffer(picker.typed, std::string());
    // InputText edits these bytes in place and does not grow the string, so its size is the limit:
    // 1023 characters and the closing zero.
    picker.typed.resize(1024, '\0');
    state = StateOpenLevel;
}

void Editor::levelKeys() {
    // Ctrl+O, Ctrl+N over the level or the Setup dialog; not while a text field has the keys.
    if (state != StateNone && state != StateSetup)
        return;
    // In the Setup dialog the shortcuts work even while one of its text fields has the keyboard.
    if (ImGui::GetIO().WantTextInput && state != StateSetup)
        return;
    InputState& input = InputState::get();
    if (!input.controlDown())
        return;
    if (input.pressed(sf::Keyboard::O)) {
        showOpenLevelPicker();
    } else if (input.pressed(sf::Keyboard::N)) {
        picker.returnState = state;
        setBuffer(buffers.levelName, std::string());
        setBuffer(newLevelFolder, (fs::path(homeFolder) / orn::ProjectsFolder).string());
        newLevelFolder.resize(1024, '\0');
        state = StateNewLevel;
    }
}

void Editor::drawRecentLevels(bool inMenu) {
    std::string chosen;
    for (const std::string& file : recentLevels) {
        std::error_code ec;
        // The overload with `ec` does not throw, so an unreachable path simply counts as missing
        // and is drawn greyed out.
        const bool there = fs::is_regular_file(file, ec);
        const bool clicked = inMenu ? ImGui::MenuItem(file.c_str(), nullptr, false, there)
                                    : (there ? ImGui::Selectable(file.c_str(), false) : false);
        if (!inMenu && !there)
            ImGui::TextDisabled("%s", file.c_str());
        uiprobe::note(file.c_str());
        if (ImGui::IsItemHovered() && !there)
            ImGui::SetTooltip("The file is not there any more.");
        if (clicked && chosen.empty())
            chosen = file;
    }
    // Asked for after the loop, since the request may open the level at once and recentLevels must
    // not change while it is being walked.
    if (!chosen.empty())
        requestLevelAction(LevelAction::Open, chosen);
}

void Editor::drawLevelMenu() {
    if (!ImGui::BeginMenu("Level")) {
        uiprobe::note("Level");
        return;
    }
    // The "Ctrl+N" and "Ctrl+O" here are only text beside the items; levelKeys acts on the keys.
    // The clicks are noted now and acted on after EndMenu.
    const bool newLevel = ImGui::MenuItem("New level...", "Ctrl+N");
    uiprobe::note("New level...");
    const bool openLevel = ImGui::MenuItem("Open level...", "Ctrl+O");
    uiprobe::note("Open level...");
    if (ImGui::BeginMenu("Recent levels", !recentLevels.empty())) {
        drawRecentLevels(true);
        ImGui::EndMenu();
    }
    uiprobe::note("Recent levels");
    ImGui::Separator();
    const bool close = ImGui::MenuItem("Close level", nullptr, false, !projectPath.empty());
    uiprobe::note("Close level");
    ImGui::EndMenu();
    uiprobe::note("Level");
    if (newLevel) {
        picker.returnState = state;
        setBuffer(buffers.levelName, std::string());
        setBuffer(newLevelFolder, (fs::path(homeFolder) / orn::ProjectsFolder).string());
        newLevelFolder.resize(1024, '\0');
        state = StateNewLevel;
    } else if (openLevel) {
        showOpenLevelPicker();
    } else if (close) {
        requestLevelAction(LevelAction::Close);
    }
}

// ---- "Open level" ----------------------------------------------------------------

Editor::FolderButtons Editor::drawFolderButtons() {
    // Only reports the presses; the dialog acts on them once everything is drawn.
    FolderButtons pressed;
    pressed.up = ImGui::Button("Up");
    uiprobe::note("Up");
    orn::tooltip("The folder above this one");
    ImGui::SameLine();
    pressed.home = ImGui::Button("Start folder");
    uiprobe::note("Start folder");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The folder ORN was started in: %s", homeFolder.c_str());
    return pressed;
}

void Editor::drawOpenLevelDialog() {
    InputState& input = InputState::get();
    ImGui::TextWrapped("Folder: %s", picker.folder.c_str());
    const auto [up, home] = drawFolderButtons();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::GetContentRegionAvail().x, "Path"));
    const bool typedEnter =
        ImGui::InputText("Path", picker.typed.data(), picker.typed.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    uiprobe::note("Path");
    orn::tooltip("Type a folder or a project file and press Enter");

    std::string problem;
    const std::vector<orn::PickerEntry> entries = orn::listPickerFolder(picker.folder, problem);
    const float buttonsHeight = ImGui::GetFrameHeightWithSpacing() * 2.f;
    // A negative height leaves that much room below the list, here two rows for the buttons and
    // the message.
    ImGui::BeginChild("Entries", ImVec2(0.f, -buttonsHeight), true);
    std::string enter, openNow;
    if (!problem.empty())
        ImGui::TextDisabled("%s", problem.c_str());
    for (const orn::PickerEntry& entry : entries) {
        const std::string label = entry.folder ? entry.name + "/" : entry.name;
        const bool chosen = !entry.folder && picker.chosen == entry.name;
        // AllowDoubleClick makes Selectable report the second click as well: the first click marks
        // a file, the second opens it. A folder is entered on a single click.
        if (ImGui::Selectable(label.c_str(), chosen, ImGuiSelectableFlags_AllowDoubleClick)) {
            if (entry.folder)
                enter = entry.name;
            else if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                openNow = entry.name;
            else
                picker.chosen = entry.name;
        }
        uiprobe::note(label.c_str());
    }
    ImGui::EndChild();

    ImGui::BeginDisabled(picker.chosen.empty());
    const bool open = ImGui::Button("Open");
    uiprobe::note("Open");
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel") || input.pressed(sf::Keyboard::Escape);
    uiprobe::note("Cancel");
    showDialogMessage();

    auto goTo = [&](const std::string& folder) {
        picker.folder = fs::path(folder).lexically_normal().string();
        // `chosen` is a bare name within the old folder and would point at a different file in the
        // new one.
        picker.chosen.clear();
    };
    // At most one of these moves is carried out per frame, buttons before a clicked folder, and
    // that before typed text.
    if (up) {
        goTo(orn::parentFolder(picker.folder));
    } else if (home) {
        goTo(homeFolder);
    } else if (!enter.empty()) {
        goTo((fs::path(picker.folder) / enter).string());
    } else if (typedEnter && picker.typed[0] != '\0') {
        fs::path typed(bufferText(picker.typed));
        // Typed names count from the folder shown, not the working folder: "../maps" typed in
        // "/work/a" leads to "/work/maps".
        if (typed.is_relative())
            typed = fs::path(picker.folder) / typed;
        std::error_code ec;
        if (fs::is_directory(typed, ec))
            goTo(typed.string());
        else
            openNow = typed.string();
        setBuffer(picker.typed, std::string());
        picker.typed.resize(1024, '\0');
    }
    if (open && !picker.chosen.empty())
        openNow = picker.chosen;
    if (!openNow.empty()) {
        const fs::path file = fs::path(openNow).is_absolute() ? fs::path(openNow) : fs::path(picker.folder) / openNow;
        orn::LevelPlace place;
        std::string message;
        // Checked while the picker is still up, so a file that cannot be placed leaves the dialog
        // open with the reason.
        if (!orn::placeLevelFile(file.string(), picker.folder, place, message)) {
            setDialogMessage(message);
            return;
        }
        // Set before the request, which may itself switch to StateSave or StateSetup; the other
        // order would overwrite that.
        state = picker.returnState;
        requestLevelAction(LevelAction::Open, place.file);
        return;
    }
    if (cancel)
        state = picker.returnState;
}

// ---- "New level" -------------------------------------------------------------------

void Editor::drawNewLevelDialog() {
    InputState& input = InputState::get();
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "Level name"));
    ImGui::InputText("Level name", buffers.levelName.data(), 256);
    uiprobe::note("Level name");
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "Folder"));
    ImGui::InputText("Folder", newLevelFolder.data(), newLevelFolder.size());
    uiprobe::note("Folder");
    orn::tooltip("The folder of levels the new one goes in; its files are named from the folder above it");
    const bool create = ImGui::Button("Create") || input.pressed(sf::Keyboard::Return);
    uiprobe::note("Create");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel") || input.pressed(sf::Keyboard::Escape);
    uiprobe::note("Cancel");
    showDialogMessage();
    if (create) {
        const std::string name = bufferText(buffers.levelName);
        fs::path folder(bufferText(newLevelFolder));
        // Counted from the home folder because the working folder moves with the open level.
        if (folder.is_relative())
            folder = fs::path(homeFolder) / folder;
        std::string message;
        std::error_code ec;
        if (name.empty())
            return; // as "Create new": nothing without a name
        if (!orn::checkLevelName(name, message)) {
            setDialogMessage(message);
            return;
        }
        // create_directories returns false for a folder that exists already, so that case is
        // tested first. Missing parent folders are made too.
        if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
            setDialogMessage("The folder \"" + folder.string() + "\" cannot be made.");
            return;
        }
        // Refused here, before the request, because carrying it out closes the open level before
        // createLevel runs.
        if (fs::exists(folder / (name + ".orn"), ec)) {
            setDialogMessage("The level \"" + name + "\" exists already there: open it with \"Open level...\".");
            return;
        }
        state = picker.returnState;
        setBuffer(buffers.levelName, std::string());
        requestLevelAction(LevelAction::Create, folder.lexically_normal().string(), name);
        return;
    }
    if (cancel)
        state = picker.returnState;
}
