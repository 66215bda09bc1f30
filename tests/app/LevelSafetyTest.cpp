// What stands between the user's work and the disk, driven through the
// running editor: the "Recover level" question opens no level until it is
// answered; recovery is offered by content, not by file times; a level open
// in another editor is said to be so, and a save does not silently replace a
// file another program wrote; autosave keeps going without focus, retries
// after a failure and says so; SIGTERM and SIGHUP keep the work.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "app/LevelLock.h"
#include "app/Names.h"
#include "app/UiProbe.h"
#include "scene/Autosave.h"
#include "scene/InputState.h"
#include "support/EditorHarnessUI.h"

namespace {

namespace fs = std::filesystem;
using orntest::EditorHarness;

const std::string Level = "Projects/lvl";
const std::string Project = "Projects/lvl.orn";
const std::string Recovery = "Projects/lvl.orn.recovery";

// A saved level with one sprite, and (when given) a recovery file with other
// content. `recoveryOlder`: the project file is the newer of the two.
const std::string SavedLevel =
    "#1.3\n#texture_loc\n0\n#other_objects\n1\ntree 255 255 255 255 2 -1 -1 -1 1 0 2 5 6 0 1 1 0 0 0 0 10 10 \n";
const std::string RecoveredLevel =
    "#1.3\n#texture_loc\n0\n#other_objects\n2\ntree 255 255 255 255 2 -1 -1 -1 1 0 2 5 6 0 1 1 0 0 0 0 10 10 \n"
    "bush 255 255 255 255 2 -1 -1 -1 1 0 2 30 40 0 1 1 0 0 0 0 10 10 \n";

void plantLevel(const std::string& recovery, bool projectNewer = false) {
    fs::create_directories(Level);
    orntest::writeFile(Project, SavedLevel);
    if (recovery.empty())
        return;
    orntest::writeFile(Recovery, recovery);
    const auto now = fs::last_write_time(Recovery);
    fs::last_write_time(Project, projectNewer ? now + std::chrono::hours(1) : now - std::chrono::hours(1));
}

void openFromSetup(EditorHarness& h) {
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", Level));
    h.frames(1);
}

void stepPastAutosave(EditorHarness& h) { h.stall(sf::seconds(orn::Autosave::IntervalSeconds + 1.f)); }

// An edit the saved file does not hold.
void addSprite(EditorHarness& h, const std::string& name) {
    ASSERT_TRUE(h.editor->scene.edits.addItem(name, KindSprite, "", TileMapShape{}));
    h.frames(1);
}

// Whether the next frame's menu bar shows the warning that work is not safe.
bool warningShown(EditorHarness& h) {
    uiprobe::setRecording(true); // forget what earlier frames drew
    // An idle editor skips drawing frames: a mouse move makes the next one drawn.
    static int nudge = 0;
    h.mouseMove(300 + (++nudge % 2), 300);
    h.frames(1);
    ImVec2 min, max;
    return uiprobe::rect("##MainMenuBar", "##warning", min, max);
}

TEST(LevelSafety, WhileRecoverLevelAsksNothingSavesOrClosesOverTheFiles) {
    enum class Act { CtrlS, CloseWindow, AutosavePeriod };
    const struct {
        const char* what;
        Act act;
    } cases[] = {{"Ctrl+S", Act::CtrlS}, {"close button", Act::CloseWindow}, {"autosave period", Act::AutosavePeriod}};
    for (const auto& c : cases) {
        EditorHarness h;
        plantLevel(RecoveredLevel);
        ASSERT_TRUE(h.start());
        openFromSetup(h);
        ASSERT_EQ(h.editor->state, StateRecover) << c.what;
        switch (c.act) {
        case Act::CtrlS: h.tap(sf::Keyboard::S, true); break;
        case Act::CloseWindow:
            h.closeRequest();
            EXPECT_FALSE(h.frames(2)) << c.what; // closes at once, asking nothing
            break;
        case Act::AutosavePeriod:
            stepPastAutosave(h);
            h.frames(2);
            h.editor->autosave.wait();
            break;
        }
        EXPECT_EQ(orntest::readFile(Project), SavedLevel) << c.what;
        EXPECT_EQ(orntest::readFile(Recovery), RecoveredLevel) << c.what;
        EXPECT_FALSE(fs::exists(Project + ".bak")) << c.what;
    }
}

TEST(LevelSafety, RecoveryIsOfferedByContentNotByFileTimes) {
    const struct {
        const char* what;
        std::string recovery;
        bool projectNewer;
        bool link;
        bool offered;
        bool kept;
    } cases[] = {
        {"project file newer, content differs", RecoveredLevel, true, false, true, true},
        {"recovery newer, content differs", RecoveredLevel, false, false, true, true},
        {"same content as the project file", SavedLevel, false, false, false, false},
        {"a symbolic link", "", false, true, false, true},
    };
    for (const auto& c : cases) {
        EditorHarness h;
        plantLevel(c.recovery, c.projectNewer);
        if (c.link) {
            orntest::writeFile("elsewhere.orn", RecoveredLevel);
            fs::create_symlink(fs::absolute("elsewhere.orn"), Recovery);
        }
        ASSERT_TRUE(h.start());
        openFromSetup(h);
        EXPECT_EQ(h.editor->state == StateRecover, c.offered) << c.what;
        EXPECT_EQ(fs::exists(fs::symlink_status(Recovery)), c.kept) << c.what;
        if (!c.offered) {
            EXPECT_TRUE(h.editor->scene.items.contains("tree")) << c.what; // the saved level opened
        }
        EXPECT_EQ(orntest::readFile(Project), SavedLevel) << c.what;
    }
}

TEST(LevelSafety, RecoverThenSaveReplacesTheProjectFileAndRemovesTheRecoveryFile) {
    EditorHarness h;
    plantLevel(RecoveredLevel, true);
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    ASSERT_EQ(h.editor->state, StateRecover);
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Recover level", "Recover"));
    ASSERT_TRUE(h.editor->scene.items.contains("bush"));
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(orntest::readFile(Project), RecoveredLevel);
    EXPECT_FALSE(fs::exists(Recovery));
}

// A lock file naming a process that runs (the test's parent) on this host.
void plantLiveLock() {
    orntest::writeFile(orn::lockPath(Level), std::to_string(getppid()) + " " + orn::thisHost() + "\n");
}

TEST(LevelSafety, ALevelOpenInAnotherEditorIsSaidToBeAndOpensReadOnlyOrAnyway) {
    const struct {
        const char* button;
        bool saves;
    } cases[] = {{"Open read-only", false}, {"Open anyway", true}};
    for (const auto& c : cases) {
        EditorHarness h;
        plantLevel("");
        plantLiveLock();
        const std::string lock = orntest::readFile(orn::lockPath(Level));
        ASSERT_TRUE(h.start());
        openFromSetup(h);
        ASSERT_EQ(h.editor->state, StateLevelInUse) << c.button;
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("Level in use", c.button)) << c.button;
        EXPECT_EQ(h.editor->state, StateNone) << c.button;
        ASSERT_TRUE(h.editor->scene.items.contains("tree")) << c.button;
        addSprite(h, "bush");

        // Unsaved work goes to this editor's own recovery file, never the other one's.
        stepPastAutosave(h);
        h.frames(2);
        h.editor->autosave.wait();
        EXPECT_FALSE(fs::exists(Recovery)) << c.button;
        EXPECT_TRUE(fs::exists(Recovery + "-" + std::to_string(getpid()))) << c.button;

        h.tap(sf::Keyboard::S, true);
        EXPECT_EQ(orntest::readFile(Project) != SavedLevel, c.saves) << c.button;
        EXPECT_EQ(warningShown(h), !c.saves) << c.button;                     // "Read-only", "Save failed: ..."
        EXPECT_EQ(orntest::readFile(orn::lockPath(Level)), lock) << c.button; // the other editor's lock stays
        h.editor->shutDown();
        EXPECT_EQ(orntest::readFile(orn::lockPath(Level)), lock) << c.button;
    }
}

// Temporaries of recovery writes killed on their way (this editor's and
// another one's) go when the level is opened again.
TEST(LevelSafety, TemporariesOfKilledRecoveryWritesGoWhenTheLevelOpens) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    EditorHarness h;
    plantLevel("");
    const std::string own = Recovery + ".saving-" + std::to_string(gone) + "-00ab";
    const std::string others = Recovery + "-" + std::to_string(gone) + ".saving-" + std::to_string(gone) + "-00cd";
    const std::string running = Recovery + ".saving-" + std::to_string(getppid()) + "-00ef";
    orntest::writeFile(Recovery + "-" + std::to_string(gone), SavedLevel); // same as the saved level: removed too
    for (const std::string& file : {own, others, running})
        orntest::writeFile(file, "half a level");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(others));
    EXPECT_TRUE(fs::exists(running)); // a write still under way elsewhere
    EXPECT_FALSE(fs::exists(Recovery + "-" + std::to_string(gone)));
}

TEST(LevelSafety, TheLockOfAKilledEditorIsTakenOverAndReleasedOnExit) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    EditorHarness h;
    plantLevel("");
    orntest::writeFile(orn::lockPath(Level), std::to_string(gone) + " " + orn::thisHost() + "\n");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(orntest::readFile(orn::lockPath(Level)), std::to_string(getpid()) + " " + orn::thisHost() + "\n");
    h.editor->close();
    h.editor->shutDown();
    EXPECT_FALSE(fs::exists(orn::lockPath(Level)));
}

TEST(LevelSafety, ASaveOverAFileChangedOnDiskAsks) {
    const std::string elsewhere =
        "#1.3\n#texture_loc\n0\n#other_objects\n1\nrock 1 2 3 4 2 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n";
    const struct {
        const char* button;
        std::string fileAfter; // empty: this editor's level
        bool rockOpen;
    } cases[] = {{"Cancel", elsewhere, false}, {"Overwrite", "", false}, {"Reload", elsewhere, true}};
    for (const auto& c : cases) {
        EditorHarness h;
        plantLevel("");
        ASSERT_TRUE(h.start());
        openFromSetup(h);
        ASSERT_EQ(h.editor->state, StateNone);
        addSprite(h, "bush");
        orntest::writeFile(Project, elsewhere); // another editor saved meanwhile
        h.tap(sf::Keyboard::S, true);
        ASSERT_EQ(h.editor->state, StateDiskChanged) << c.button;
        EXPECT_EQ(orntest::readFile(Project), elsewhere) << c.button;
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("Level changed on disk", c.button)) << c.button;
        h.frames(1);
        EXPECT_EQ(orntest::readFile(Project), c.fileAfter.empty() ? h.editor->scene.projectText() : c.fileAfter)
            << c.button;
        EXPECT_EQ(h.editor->scene.items.contains("rock"), c.rockOpen) << c.button;
        EXPECT_NE(h.editor->scene.items.contains("bush"), c.rockOpen) << c.button;
    }
}

TEST(LevelSafety, AutosaveRunsWhileTheWindowHasNoFocus) {
    EditorHarness h;
    plantLevel("");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    addSprite(h, "bush");
    sf::Event lost;
    lost.type = sf::Event::LostFocus;
    h.editor->injectEvent(lost);
    h.frames(1);
    ASSERT_FALSE(InputState::get().hasFocus);
    h.stall(sf::seconds(40.f));
    h.frames(1);
    h.editor->autosave.wait();
    ASSERT_TRUE(fs::exists(Recovery));
    EXPECT_EQ(orntest::readFile(Recovery), h.editor->scene.projectText());
}

TEST(LevelSafety, AFailedAutosaveIsShownAndRetriedWithoutAnotherEdit) {
    EditorHarness h;
    plantLevel("");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    addSprite(h, "bush");
    fs::create_directory(Recovery); // the recovery file cannot be written
    stepPastAutosave(h);
    h.frames(1);
    h.editor->autosave.wait();
    h.frames(1);
    EXPECT_FALSE(h.editor->autosave.lastFailure().empty());
    EXPECT_TRUE(warningShown(h));
    h.runFor(sf::seconds(5.f));
    EXPECT_TRUE(warningShown(h)); // stays until a write succeeds

    fs::remove(Recovery); // room again
    stepPastAutosave(h);
    h.frames(1);
    h.editor->autosave.wait();
    h.frames(1);
    ASSERT_TRUE(fs::is_regular_file(Recovery));
    EXPECT_EQ(orntest::readFile(Recovery), h.editor->scene.projectText());
    EXPECT_FALSE(warningShown(h));
}

TEST(LevelSafety, AFailedSaveSaysWhyUntilTheNextSaveOrEdit) {
    EditorHarness h;
    plantLevel("");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    addSprite(h, "bush");
    fs::remove(Project);
    fs::create_directory(Project); // where the file should go, a folder
    h.tap(sf::Keyboard::S, true);
    EXPECT_TRUE(h.editor->lastSaveFailed);
    h.runFor(sf::seconds(3.f));
    EXPECT_TRUE(warningShown(h)); // not only for a second
    addSprite(h, "rock");
    h.frames(1);
    EXPECT_FALSE(warningShown(h));
}

TEST(LevelSafety, TerminationSignalsKeepTheWorkAndTheSettings) {
    for (int signal : {SIGTERM, SIGHUP}) {
        EditorHarness h;
        plantLevel("");
        ASSERT_TRUE(h.start());
        openFromSetup(h);
        addSprite(h, "bush");
        ASSERT_FALSE(fs::exists("sett.txt"));
        std::raise(signal);
        EXPECT_FALSE(h.frames(1)) << signal; // the editor ends
        h.editor->shutDown();
        ASSERT_TRUE(fs::exists(Recovery)) << signal;
        EXPECT_EQ(orntest::readFile(Recovery), h.editor->scene.projectText()) << signal;
        EXPECT_TRUE(fs::exists("sett.txt")) << signal;
        EXPECT_EQ(orntest::readFile(Project), SavedLevel) << signal; // the saved file is left as it was
    }
}

} // namespace

namespace {

TEST(LevelSafety, TheLevelReportWrapsLongLinesInsideTheDialog) {
    EditorHarness h;
    fs::create_directories(Level);
    // One damaged line with a long name: its note is wider than the dialog.
    const std::string name(120, 'n');
    orntest::writeFile(Project, "#1.3\n#texture_loc\n0\n#other_objects\n2\n" + name +
                                    " 255 255 255 255 2 -1 -1 -1 1 0 2 1x0 0 0 1 1 0 0 0 0 1 1 \n"
                                    "tree 255 255 255 255 2 -1 -1 -1 1 0 2 5 6 0 1 1 0 0 0 0 10 10 \n");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    ASSERT_EQ(h.editor->state, StateLoadReport);
    EXPECT_TRUE(h.editor->scene.items.contains("tree")); // the line after the damaged one is read
    ASSERT_EQ(h.editor->loadReportLines.size(), 1u);
    h.frames(2);
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("Level report", h.editor->loadReportLines[0], min, max));
    const ImGuiWindow* dialog = ImGui::FindWindowByName("Level report");
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(max.x, dialog->Pos.x + dialog->Size.x);
    EXPECT_GT(max.y - min.y, 1.5f * ImGui::GetTextLineHeight()); // on more than one line
}

} // namespace
