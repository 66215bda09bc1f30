// Levels anywhere on disk and several levels in one run: a level outside the
// working folder opened by its path (the "Open level" picker, the command
// line) and saved where it lies; the Level menu's Close level and Recent
// levels asking to save first; the editor's own resources when the working
// folder's "Res" is incomplete.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "app/Launch.h"
#include "app/RecentLevels.h"
#include "app/UiProbe.h"
#include "model/Object.h"
#include "support/EditorHarnessUI.h"
#include "support/LevelFixture.h"

namespace {

namespace fs = std::filesystem;
using orntest::EditorHarness;

// Opens a menu of the menu bar and clicks one of its entries.
bool chooseMenuEntry(EditorHarness& h, const std::string& menu, const std::string& entry) {
    if (!h.clickWidget("##MainMenuBar", menu))
        return false;
    h.frames(1);
    return h.clickWidget("##Menu_00", entry);
}

// The level's texture files were found from its own root.
bool texturesLoaded(Editor& editor) {
    Object* hero = editor.scene.findItem("hero");
    return hero && hero->texture && hero->texture->getSize().x == 32;
}

// A game's repository elsewhere on disk, with a level in its assets and no
// "Res" anywhere near it.
struct GameRepository {
    orntest::TempDir dir;
    fs::path assets = fs::canonical(dir.path()) / "game/assets";
    std::string projectFile;
    GameRepository() { projectFile = orntest::writeFixtureLevel(assets); }
};

TEST(LevelsAnywhere, OpenedByPathOutsideTheWorkingFolderAndSavedWhereItLies) {
    enum class Way { Picker, CommandLine };
    for (Way way : {Way::Picker, Way::CommandLine}) {
        SCOPED_TRACE(way == Way::Picker ? "typed into Open level" : "given on the command line");
        GameRepository game;
        EditorHarness h;
        const fs::path working = fs::canonical(h.dir.path());
        ASSERT_TRUE(h.start());
        h.frames(2);
        if (way == Way::Picker) {
            h.tap(sf::Keyboard::O, true);
            ASSERT_EQ(h.editor->state, StateOpenLevel);
            ASSERT_TRUE(h.clickWidget("Open level", "Path"));
            h.text(game.projectFile);
            h.tap(sf::Keyboard::Return);
        } else {
            orn::StartFolders folders = orn::chooseStartFolders(
                [&] {
                    orn::StartEnvironment e = orn::currentEnvironment();
                    e.workingFolder = working.string();
                    return e;
                }(),
                game.projectFile);
            ASSERT_EQ(folders.levelFile, game.projectFile) << folders.levelMessage;
            orn::openStartLevel(*h.editor, folders);
        }
        h.frames(2);
        ASSERT_EQ(h.editor->state, StateNone) << h.editor->buffers.message;
        EXPECT_EQ(h.editor->projectPath, "Projects/fixture");
        EXPECT_EQ(h.editor->openLevelFileName(), game.projectFile);
        EXPECT_TRUE(texturesLoaded(*h.editor));
        EXPECT_EQ(fs::path(h.editor->files.currentFolder).lexically_normal(), game.assets / "Projects/fixture");

        // An edit, then Ctrl+S: the level is written where it came from, its
        // files still named from its own root.
        ASSERT_TRUE(h.editor->scene.edits.moveItem("hero", sf::Vector2f(5.f, 0.f)));
        h.frames(1);
        h.tap(sf::Keyboard::S, true);
        const std::string saved = orntest::readFile(game.projectFile);
        EXPECT_NE(saved.find("hero "), std::string::npos);
        EXPECT_NE(saved.find(" 25 10 30 "), std::string::npos) << saved; // x 20 + 5
        EXPECT_NE(saved.find("3 Projects/fixture/hero.png"), std::string::npos) << saved;
        EXPECT_EQ(saved.find(game.assets.string()), std::string::npos) << "no absolute paths in the level";
        EXPECT_FALSE(fs::exists(working / "Projects/fixture.orn"));
        EXPECT_TRUE(h.editor->scene.edits.history.isClean());
        // The settings stay in the folder the editor started in.
        h.restart();
        EXPECT_TRUE(fs::exists(working / "sett.txt"));
        EXPECT_EQ(orn::readRecentLevels(orn::recentLevelsFile((working / "sett.txt").string())).front(),
                  game.projectFile);
    }
}

TEST(LevelsAnywhere, CloseAndRecentLevelsAskToSaveFirst) {
    GameRepository game;
    EditorHarness h;
    const fs::path working = fs::canonical(h.dir.path());
    ASSERT_TRUE(h.start());
    h.frames(2);
    h.openNewLevel("forest");
    h.frames(2);
    const std::string forest = (working / "Projects/forest.orn").string();
    ASSERT_TRUE(h.editor->scene.edits.addItem("p", KindParticleSystem, "", TileMapShape()));
    h.frames(1);

    // Close level with unsaved changes: the save prompt; Cancel keeps the level.
    ASSERT_TRUE(chooseMenuEntry(h, "Level", "Close level"));
    ASSERT_EQ(h.editor->state, StateSave);
    ASSERT_TRUE(h.clickWidget("Save", "Cancel"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(h.editor->projectPath, "Projects/forest");
    EXPECT_NE(h.editor->scene.findItem("p"), nullptr);

    // "Save" writes it, then the Setup dialog lists it under the recent levels.
    ASSERT_TRUE(chooseMenuEntry(h, "Level", "Close level"));
    ASSERT_TRUE(h.clickWidget("Save", "Save"));
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateSetup);
    EXPECT_TRUE(h.editor->projectPath.empty());
    EXPECT_EQ(h.editor->scene.findItem("p"), nullptr);
    EXPECT_NE(orntest::readFile(forest).find("p "), std::string::npos);
    ASSERT_TRUE(h.editor->isOpen());

    // The game's level through the picker, from the Setup dialog: folders are
    // entered by clicking them, the file chosen and opened.
    ASSERT_TRUE(h.clickWidget("Setup", "Open level..."));
    ASSERT_EQ(h.editor->state, StateOpenLevel);
    h.editor->picker.folder = game.assets.string();
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Open level", "Projects/"));
    ASSERT_TRUE(h.clickWidget("Open level", "fixture.orn"));
    ASSERT_TRUE(h.clickWidget("Open level", "Open"));
    h.frames(2);
    ASSERT_EQ(h.editor->state, StateNone) << h.editor->buffers.message;
    EXPECT_TRUE(texturesLoaded(*h.editor));
    ASSERT_TRUE(h.editor->scene.edits.moveItem("hero", sf::Vector2f(0.f, 7.f)));
    h.frames(1);

    // Back to the first level from Recent levels: "Don't save" leaves the
    // game's level as it was on disk.
    const std::string before = orntest::readFile(game.projectFile);
    ASSERT_TRUE(h.clickWidget("##MainMenuBar", "Level"));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("##Menu_00", "Recent levels"));
    ASSERT_TRUE(h.clickWidget("##Menu_00", forest)); // a sub-menu is recorded under its menu
    ASSERT_EQ(h.editor->state, StateSave);
    ASSERT_TRUE(h.clickWidget("Save", "Don't save"));
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(h.editor->openLevelFileName(), forest);
    EXPECT_NE(h.editor->scene.findItem("p"), nullptr);
    EXPECT_EQ(h.editor->scene.findItem("hero"), nullptr);
    EXPECT_EQ(orntest::readFile(game.projectFile), before);
    EXPECT_EQ(fs::canonical(fs::current_path()), working);
}

TEST(LevelsAnywhere, NewLevelInAFolderOfLevelsElsewhere) {
    orntest::TempDir game;
    const fs::path levels = fs::canonical(game.path()) / "assets/Levels";
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    h.tap(sf::Keyboard::N, true); // from the Setup dialog
    ASSERT_EQ(h.editor->state, StateNewLevel);
    ASSERT_TRUE(h.clickWidget("New level", "Level name"));
    h.text("cave");
    setBuffer(h.editor->newLevelFolder, levels.string());
    h.editor->newLevelFolder.resize(1024, '\0');
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("New level", "Create"));
    h.frames(1);
    ASSERT_EQ(h.editor->state, StateNone) << h.editor->buffers.message;
    EXPECT_EQ(h.editor->projectPath, "Levels/cave");
    EXPECT_TRUE(fs::is_directory(levels / "cave"));
    ASSERT_TRUE(h.editor->scene.edits.addItem("p", KindParticleSystem, "", TileMapShape()));
    h.tap(sf::Keyboard::S, true);
    EXPECT_NE(orntest::readFile((levels / "cave.orn").string()).find("p "), std::string::npos);

    // A second "cave" there is refused, and nothing is replaced.
    const std::string saved = orntest::readFile((levels / "cave.orn").string());
    h.tap(sf::Keyboard::N, true);
    ASSERT_EQ(h.editor->state, StateNewLevel);
    setBuffer(h.editor->buffers.levelName, "cave");
    setBuffer(h.editor->newLevelFolder, levels.string());
    h.editor->newLevelFolder.resize(1024, '\0');
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("New level", "Create"));
    EXPECT_EQ(h.editor->state, StateNewLevel);
    EXPECT_NE(h.editor->buffers.message.find("exists already"), std::string::npos) << h.editor->buffers.message;
    EXPECT_EQ(orntest::readFile((levels / "cave.orn").string()), saved);
}

TEST(LevelsAnywhere, IncompleteResInTheWorkingFolderIsPassedOverAndNamed) {
    EditorHarness h;
    fs::remove(h.dir.path() / "Res/origin.png");
    testing::internal::CaptureStderr();
    const bool started = h.start();
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << told;
    EXPECT_NE(told.find("\"origin.png\" is missing"), std::string::npos) << told;
    EXPECT_NE(told.find((fs::canonical(h.dir.path()) / "Res/origin.png").string()), std::string::npos) << told;
    EXPECT_NE(h.editor->resourceFolder, (fs::canonical(h.dir.path()) / "Res").string());
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateSetup);
}

} // namespace
