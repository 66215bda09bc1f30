// Starting the editor from the command line: the level given opens at start
// (after an update notice, if any), a level that cannot be opened is explained
// in the Setup dialog, and per-user settings and layouts go to the folder chosen.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Launch.h"
#include "appearance/Layouts.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// Leaves the level "forest" with one particle system saved in the harness's folder.
void saveForest(EditorHarness& h) {
    ASSERT_TRUE(h.start());
    h.openNewLevel("forest");
    ASSERT_TRUE(h.editor->scene.createItem("sparks", KindParticleSystem));
    ASSERT_TRUE(h.editor->saveProject());
}

TEST(Launch, LevelGivenOpensAtStartAlsoAfterAnUpdateNotice) {
    for (bool notice : {false, true}) {
        EditorHarness h;
        saveForest(h);
        ASSERT_TRUE(h.restart());
        ASSERT_EQ(h.editor->state, StateSetup);
        ASSERT_EQ(h.editor->scene.items.find("sparks"), nullptr);
        if (notice)
            h.editor->state = StateUpdate; // as the update check sets it
        orn::StartFolders folders;
        folders.levelPath = "Projects/forest";
        orn::openStartLevel(*h.editor, folders);
        h.frames(2);
        if (notice) {
            EXPECT_EQ(h.editor->state, StateUpdate);
            ASSERT_TRUE(h.clickWidget("New update!", "LATER"));
        }
        EXPECT_EQ(h.editor->state, StateNone) << notice;
        EXPECT_EQ(h.editor->projectPath, "Projects/forest") << notice;
        EXPECT_NE(h.editor->scene.items.find("sparks"), nullptr) << notice;
        EXPECT_EQ(h.editor->files.relativeFolder, "Projects/forest") << notice;
        EXPECT_EQ(bufferText(h.editor->buffers.location), "Projects/forest") << notice;
    }
}

TEST(Launch, RefusedLevelIsExplainedInTheSetupDialog) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    orn::StartFolders folders;
    folders.levelMessage = "The level file \"/tmp/gone.orn\" does not exist.";
    orn::openStartLevel(*h.editor, folders);
    h.frames(3);
    EXPECT_EQ(h.editor->state, StateSetup);
    EXPECT_TRUE(h.editor->projectPath.empty());
    EXPECT_EQ(h.editor->buffers.message, folders.levelMessage);
    // The explanation belongs to this showing of the dialog: creating a level ends it.
    h.openNewLevel("cave");
    h.frames(1);
    EXPECT_TRUE(h.editor->buffers.message.empty());
}

TEST(Launch, PerUserSettingsAndLayoutsLiveInTheConfigurationFolder) {
    struct Reset {
        ~Reset() { orn::setLayoutFolder(""); }
    } reset;
    EditorHarness h;
    const std::filesystem::path config = h.dir.path() / "config";
    std::filesystem::create_directory(config);
    orntest::writeFile((config / "sett.txt").string(), "1 1280 720 0 1 0 0 0 0 0 0 0 ");
    orn::StartFolders folders;
    folders.mode = orn::FolderMode::PerUser;
    folders.configFolder = config.string();
    orn::useStartFolders(*h.editor, folders);
    ASSERT_TRUE(h.start());
    EXPECT_EQ(themeIndex(), 1) << "settings are read from the configuration folder";
    themeIndex() = 2;
    h.frames(2);
    h.editor->close();
    h.editor->shutDown();
    themeIndex() = 0;
    EXPECT_EQ(orntest::readFile((config / "sett.txt").string()), "2 1280 720 0 1 0 0 0 0 0 0 0 ");
    EXPECT_TRUE(std::filesystem::is_regular_file(config / "Level_layout.ini"));
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "sett.txt"));
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "Level_layout.ini"));
}

} // namespace
