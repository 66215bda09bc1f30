// Autosave and recovery through the running editor: the recovery file is
// written on the editor's time while changes are unsaved, never over the
// project file, removed by a save and by "Don't save"; after the editor was
// killed, opening the level offers the recovered work.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Names.h"
#include "app/UiProbe.h"
#include "scene/Autosave.h"
#include "support/EditorHarnessUI.h"

namespace {

namespace fs = std::filesystem;
using orntest::EditorHarness;

const std::string Project = "Projects/lvl.orn";
const std::string Recovery = "Projects/lvl.orn.recovery";

// Runs frames until `done` holds, at most `limit` frames.
template <typename Done>
bool framesUntil(EditorHarness& h, Done done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        h.frames(1);
    }
    return done();
}

// A level "lvl" saved with one sprite "tree", then moved on by an edit the
// save does not hold (a second sprite "bush").
void editUnsavedLevel(EditorHarness& h) {
    h.frames(1);
    h.openNewLevel("lvl");
    h.frames(1);
    sf::Image image;
    image.create(20, 20, sf::Color::White);
    ASSERT_TRUE(image.saveToFile("Projects/lvl/tree.png"));
    ASSERT_TRUE(
        h.editor->scene.edits.createFromFile("tree", "Projects/lvl/tree.png", KindSprite, TileMapShape{}, {1.f, 2.f}));
    ASSERT_TRUE(h.editor->saveProject());
    ASSERT_TRUE(h.editor->scene.edits.createFromFile("bush", "Projects/lvl/tree.png", KindSprite, TileMapShape{},
                                                     {30.f, 40.f}));
    h.frames(1);
}

// Moves the editor's time on past the autosave interval.
void stepPastAutosave(EditorHarness& h) { h.stall(sf::seconds(orn::Autosave::IntervalSeconds + 1.f)); }

TEST(Recovery, AutosaveWritesTheLevelBesideTheProjectFileAndASaveRemovesIt) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    editUnsavedLevel(h);
    const std::string saved = orntest::readFile(Project);
    h.frames(3);
    EXPECT_FALSE(fs::exists(Recovery)); // not before 30 seconds of editor time

    stepPastAutosave(h);
    h.frames(1);
    h.editor->autosave.wait();
    ASSERT_TRUE(fs::exists(Recovery));
    EXPECT_EQ(orntest::readFile(Recovery), h.editor->scene.projectText());
    EXPECT_EQ(orntest::readFile(Project), saved); // the project file is untouched
    EXPECT_TRUE(orn::recoveryDiffers(Recovery, Project));

    // Nothing changed since: no second write, however long the wait.
    const unsigned writes = h.editor->autosave.writesDone();
    stepPastAutosave(h);
    h.frames(2);
    EXPECT_EQ(h.editor->autosave.writesDone(), writes);

    ASSERT_TRUE(h.editor->saveProject());
    EXPECT_FALSE(fs::exists(Recovery));
    // A saved level has nothing to recover: no write while it stays clean.
    stepPastAutosave(h);
    h.frames(2);
    h.editor->autosave.wait();
    EXPECT_FALSE(fs::exists(Recovery));
}

TEST(Recovery, DontSaveRemovesTheRecoveryFile) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    editUnsavedLevel(h);
    stepPastAutosave(h);
    h.frames(1);
    h.editor->autosave.wait();
    ASSERT_TRUE(fs::exists(Recovery));
    h.editor->state = StateSave;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Save", "Don't save"));
    EXPECT_FALSE(fs::exists(Recovery));
}

// Opens the existing level "lvl" from the Setup dialog of a fresh editor.
void openFromSetup(EditorHarness& h) {
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", "Projects/lvl"));
    h.frames(1);
}

TEST(Recovery, AfterSIGKILLTheNextOpenRecoversTheWorkAndKeepsTheProjectFile) {
    // The working folder both editors use. The child is forked before any
    // editor exists in this process (an editor runs worker threads, which a
    // forked child would not have).
    orntest::TempDir shared;
    orntest::copyResources(shared.path());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The editor to be killed: edit, let autosave write, report, go on.
        close(ready[0]);
        EditorHarness h;
        if (chdir(shared.path().c_str()) != 0)
            _exit(2);
        std::error_code ignored;
        fs::remove_all(h.dir.path(), ignored); // the kill leaves no clean-up to do it
        if (!h.start())
            _exit(2);
        editUnsavedLevel(h);
        stepPastAutosave(h);
        const bool written = framesUntil(h, [&] { return h.editor->autosave.writesDone() > 0; });
        const char report = written && !h.editor->autosave.writing() ? 'w' : 'f';
        if (write(ready[1], &report, 1) != 1)
            _exit(3);
        for (;;)
            h.frames(1); // still running, with unsaved work, when the kill comes
    }
    close(ready[1]);
    ASSERT_GT(child, 0);
    pollfd wait{ready[0], POLLIN, 0};
    char report = 0;
    const bool heard = poll(&wait, 1, 240000) == 1 && read(ready[0], &report, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(heard) << "the child editor never reported";
    ASSERT_EQ(report, 'w') << "autosave did not write in the child";
    ASSERT_TRUE(WIFSIGNALED(status));

    EditorHarness h;
    orntest::ScopedCwd inShared(shared.path());
    const std::string saved = orntest::readFile(Project);
    ASSERT_TRUE(fs::exists(Recovery));

    // The next start opens the level: the recovery file is offered.
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    ASSERT_EQ(h.editor->state, StateRecover);
    EXPECT_FALSE(h.editor->scene.items.contains("tree")); // nothing opened yet
    h.keyDown(sf::Keyboard::Return);
    h.frames(1);
    h.keyUp(sf::Keyboard::Return);
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_TRUE(h.editor->scene.items.contains("tree"));
    ASSERT_TRUE(h.editor->scene.items.contains("bush")); // the unsaved edit is back
    EXPECT_EQ(h.editor->scene.items["bush"].sprite->getPosition(), sf::Vector2f(30.f, 40.f));
    EXPECT_FALSE(h.editor->scene.edits.history.isClean()); // shown as unsaved
    uiprobe::setRecording(true);
    h.frames(1);
    ImVec2 min, max;
    EXPECT_TRUE(uiprobe::rect("##MainMenuBar", orn::UnsavedMark, min, max));
    EXPECT_EQ(orntest::readFile(Project), saved); // the project file is still the old one

    // Saving makes it the level's file and the recovery file goes.
    ASSERT_TRUE(h.editor->saveProject());
    EXPECT_FALSE(fs::exists(Recovery));
    EXPECT_NE(orntest::readFile(Project), saved);
}

// A saved level and a recovery file written after it.
void plantRecovery(const std::string& content) {
    fs::create_directories("Projects/lvl");
    orntest::writeFile(Project, "#1.3\n#texture_loc\n0\n#other_objects\n0\n");
    orntest::writeFile(Recovery, content);
    fs::last_write_time(Project, fs::last_write_time(Recovery) - std::chrono::hours(1));
}

TEST(Recovery, DiscardDeletesTheRecoveryFileAndOpensTheSavedLevel) {
    EditorHarness h;
    plantRecovery("#1.3\n#texture_loc\n0\n#other_objects\n1\n"
                  "bush 255 255 255 255 2 -1 -1 -1 1 0 2 30 40 0 1 1 0 0 0 0 10 10 \n");
    ASSERT_TRUE(h.start());
    openFromSetup(h);
    ASSERT_EQ(h.editor->state, StateRecover);
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Recover level", "Discard"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_FALSE(fs::exists(Recovery));
    EXPECT_TRUE(h.editor->scene.edits.history.isClean());
}

TEST(Recovery, ADamagedRecoveryFileIsReportedAndKept) {
    const struct {
        const char* what;
        const char* content;
    } cases[] = {
        {"not a level", "garbage\n"},
        {"cut short", "#1.3\n#texture_loc\n0\n#other_objects\n2\n"},
    };
    for (const auto& c : cases) {
        EditorHarness h;
        plantRecovery(c.content);
        ASSERT_TRUE(h.start());
        openFromSetup(h);
        ASSERT_EQ(h.editor->state, StateRecover) << c.what;
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("Recover level", "Recover")) << c.what;
        EXPECT_EQ(h.editor->state, StateRecover) << c.what; // the dialog stays to say why
        EXPECT_NE(h.editor->buffers.message.find("cannot be read"), std::string::npos) << c.what;
        EXPECT_EQ(orntest::readFile(Recovery), c.content) << c.what;
        EXPECT_TRUE(h.editor->scene.edits.history.isClean()) << c.what; // the saved level is open
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("Recover level", "OK")) << c.what;
        EXPECT_EQ(h.editor->state, StateNone) << c.what;
        EXPECT_TRUE(fs::exists(Recovery)) << c.what;
    }
}

} // namespace
