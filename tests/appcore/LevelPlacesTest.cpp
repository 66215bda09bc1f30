// Where a level lies and what the editor keeps about levels: the root a
// project file's paths start from, the recent levels' file, the picker's
// listing, and the folder the editor's own resources come from.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/LevelPicker.h"
#include "app/Levels.h"
#include "app/RecentLevels.h"
#include "app/Resources.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A placed file is split in two: the root, and the path from there without its extension. For
// levels/cave.orn in the base folder that is the base and "levels/cave". A refused file is checked
// by its message alone.
TEST(LevelPlace, ARootIsTheFolderAboveTheProjectFilesFolder) {
    orntest::TempDir dir;
    // The temporary folder may itself be reached through a link. Roots are compared as text, so
    // the expected ones must be resolved as well.
    const fs::path base = fs::canonical(dir.path());
    fs::create_directories(base / "game/assets/Projects/meadow");
    orntest::writeFile((base / "game/assets/Projects/meadow.orn").string(), "#1.3\n");
    fs::create_directories(base / "levels");
    orntest::writeFile((base / "levels/cave.orn").string(), "#1.3\n");
    // A level opened through this link must be placed as "Projects/meadow" and not
    // "linked/meadow": links are resolved before the root is split off.
    fs::create_directory_symlink(base / "game/assets/Projects", base / "linked");
    orntest::writeFile((base / "game/assets/Projects/with space.orn").string(), "#1.3\n");
    orntest::writeFile((base / "game/notes.txt").string(), "notes\n");
    // A folder with a project file's ending, so that the extension alone does not get it accepted.
    fs::create_directories(base / "game/folder.orn");
    struct Case {
        const char* what;
        std::string file;
        fs::path root; // empty: refused
        std::string path;
        std::string message; // part of the refusal
    } cases[] = {
        {"a game's assets", (base / "game/assets/Projects/meadow.orn").string(), base / "game/assets",
         "Projects/meadow", ""},
        {"relative to the base, with dots", "game/./assets/Projects/../Projects/meadow.orn", base / "game/assets",
         "Projects/meadow", ""},
        {"a folder of levels of another name", (base / "levels/cave.orn").string(), base, "levels/cave", ""},
        {"through a link to the folder", (base / "linked/meadow.orn").string(), base / "game/assets", "Projects/meadow",
         ""},
        {"missing", (base / "levels/gone.orn").string(), {}, "", "does not exist"},
        {"a folder", (base / "game/folder.orn").string(), {}, "", "not a file"},
        {"not a project file", (base / "game/notes.txt").string(), {}, "", "not a level"},
        {"a name its files cannot be stored under",
         (base / "game/assets/Projects/with space.orn").string(),
         {},
         "",
         "spaces"},
    };
    for (const Case& c : cases) {
        orn::LevelPlace place;
        std::string message;
        // The second argument is the folder a relative file name starts from. Only the case with
        // dots in its path depends on it.
        const bool placed = orn::placeLevelFile(c.file, base.string(), place, message);
        EXPECT_EQ(placed, !c.root.empty()) << c.what << ": " << message;
        if (placed) {
            EXPECT_EQ(place.root, c.root.string()) << c.what;
            EXPECT_EQ(place.path, c.path) << c.what;
            // Root and path put together must lead back to the very file that was given. Joining
            // an absolute c.file to base yields c.file itself, so the expression fits both kinds
            // of case.
            EXPECT_EQ(fs::path(place.root) / (place.path + ".orn"), fs::canonical(base / c.file)) << c.what;
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

// Twelve levels, 0 to 11, are opened in turn. With ten kept, the newest is 11 and the oldest left
// is 2, as 0 and 1 have dropped off the end.
TEST(RecentLevels, NewestFirstWithoutRepeatsAtMostTen) {
    std::vector<std::string> levels;
    for (int i = 0; i < 12; ++i)
        levels = orn::withRecentLevel(levels, "/l/" + std::to_string(i) + ".orn");
    ASSERT_EQ(levels.size(), orn::MaxRecentLevels);
    EXPECT_EQ(levels.front(), "/l/11.orn");
    EXPECT_EQ(levels.back(), "/l/2.orn");
    // Level 5 is already in the full list, so moving it must neither push out level 2 nor leave a
    // second entry behind.
    levels = orn::withRecentLevel(levels, "/l/5.orn"); // opened again: moves to the front
    ASSERT_EQ(levels.size(), orn::MaxRecentLevels);
    EXPECT_EQ(levels[0], "/l/5.orn");
    EXPECT_EQ(std::count(levels.begin(), levels.end(), "/l/5.orn"), 1);

    orntest::TempDir dir;
    // The list lies beside the settings file, whose path is given only for its folder.
    const std::string file = orn::recentLevelsFile((dir.path() / "sett.txt").string());
    EXPECT_EQ(fs::path(file), dir.path() / "recent-levels.txt");
    EXPECT_TRUE(orn::readRecentLevels(file).empty()); // no file yet
    ASSERT_TRUE(orn::writeRecentLevels(file, levels));
    EXPECT_EQ(orn::readRecentLevels(file), levels);
    // A file edited by hand: blank, relative and repeated lines are dropped.
    orntest::writeFile(file, "/a.orn\r\n\nrelative.orn\n/a.orn\n/b c/d.orn\n");
    // The carriage return is stripped before lines are compared. Otherwise the first "/a.orn"
    // would keep it and the later one would not count as a repeat. The space inside "/b c" is part
    // of the path and stays.
    EXPECT_EQ(orn::readRecentLevels(file), (std::vector<std::string>{"/a.orn", "/b c/d.orn"}));
}

// Numbers are compared by value and letters without regard to case. A plain comparison of
// characters would put b10 before b2 and level10 before level9. Names with a leading dot are left
// out, and so is notes.txt.
TEST(LevelPicker, FoldersFirstThenProjectFilesInNaturalOrder) {
    orntest::TempDir dir;
    for (const char* folder : {"b10", "b2", "B1", ".hidden"})
        fs::create_directories(dir.path() / folder);
    for (const char* file : {"level10.orn", "level9.orn", "Level1.orn", "notes.txt", ".old.orn"})
        orntest::writeFile((dir.path() / file).string(), "");
    std::string problem;
    const std::vector<orn::PickerEntry> entries = orn::listPickerFolder(dir.path().string(), problem);
    EXPECT_EQ(problem, "");
    std::vector<std::string> shown;
    // The slash marks folders, so a single list checks the kind of each entry along with the
    // order.
    for (const orn::PickerEntry& entry : entries)
        shown.push_back(entry.name + (entry.folder ? "/" : ""));
    EXPECT_EQ(shown, (std::vector<std::string>{"B1/", "b2/", "b10/", "Level1.orn", "level9.orn", "level10.orn"}));
    // An empty result alone could also be an empty folder. The problem text is what tells the two
    // apart.
    EXPECT_TRUE(orn::listPickerFolder((dir.path() / "none").string(), problem).empty());
    EXPECT_NE(problem.find("cannot be read"), std::string::npos);
    EXPECT_EQ(orn::parentFolder("/a/b"), "/a");
    EXPECT_EQ(orn::parentFolder("/a/b/"), "/a");
    // The top folder is its own parent, so going up repeatedly ends there.
    EXPECT_EQ(orn::parentFolder("/"), "/");
}

TEST(Resources, TheFirstCompleteFolderIsUsedAndTheOthersAreNamed) {
    orntest::TempDir dir;
    // Writes all the resource files into the folder except the named one, or the full set for a
    // null pointer. Each holds just "x", so completeness here is a matter of which files exist.
    auto fill = [&](const fs::path& folder, const char* except) {
        fs::create_directories(folder);
        for (const char* name : orn::ResourceFiles)
            if (!except || std::string(name) != except)
                orntest::writeFile((folder / name).string(), "x");
    };
    const fs::path working = dir.path() / "work/Res", installed = dir.path() / "share/orn/Res",
                   built = dir.path() / "src/Res";
    // One missing file is enough to pass over the working folder, even though it comes first.
    fill(working, "Rotate.png");
    fill(installed, nullptr);
    fill(built, nullptr);

    // The order of the list is the order of preference: the installed and the built folder are
    // both complete, and the earlier one wins.
    orn::ResourceChoice choice = orn::chooseResourceFolder({working.string(), installed.string(), built.string()});
    EXPECT_EQ(choice.folder, installed.string());
    EXPECT_NE(choice.notes.find("\"Rotate.png\" is missing: looked for " + (working / "Rotate.png").string()),
              std::string::npos)
        << choice.notes;
    EXPECT_NE(choice.notes.find("using the resources in " + installed.string()), std::string::npos) << choice.notes;

    // A complete working folder: used, nothing said.
    fill(working, nullptr);
    // The second fill added the missing Rotate.png, so the same folder that was passed over before
    // is now chosen.
    choice = orn::chooseResourceFolder({working.string(), installed.string()});
    EXPECT_EQ(choice.folder, working.string());
    EXPECT_EQ(choice.notes, "");

    // Nothing complete: no folder, and every place looked in is named.
    fs::remove(installed / "Montserrat.ttf");
    fs::remove(working / "bg.jpg");
    // Three ways to fail: two folders lacking a different file each, and one that does not exist.
    // The notes must mention all of them, so that the user can see where to put the files.
    choice = orn::chooseResourceFolder({working.string(), installed.string(), (dir.path() / "none").string()});
    EXPECT_EQ(choice.folder, "");
    for (const std::string& told :
         {(working / "bg.jpg").string(), (installed / "Montserrat.ttf").string(), (dir.path() / "none").string()})
        EXPECT_NE(choice.notes.find(told), std::string::npos) << told << " in " << choice.notes;

    // The working folder comes first, the installed resources next.
    const std::vector<std::string> candidates = orn::resourceCandidates("/w", "/opt/orn/bin/orn");
    // At least two, as more places may follow. It also guards the two index accesses below.
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], "/w/Res");
    // Found from the program's own path: up from bin to /opt/orn, then down into share/orn/Res.
    EXPECT_EQ(candidates[1], "/opt/orn/share/orn/Res");
}

} // namespace

namespace {

TEST(ExampleCopy, CopiedWritableOnceAndMissingExampleSaysWhere) {
    orntest::TempDir dir;
    const fs::path example = dir.path() / "share/orn/examples";
    // A level is a project file and a folder of the same name beside it, and the copy has to bring
    // both.
    fs::create_directories(example / "Projects/example");
    orntest::writeFile((example / "Projects/example.orn").string(), "#1.3\n");
    orntest::writeFile((example / "Projects/example/tree.png").string(), "tree");
    // Installed files are read-only.
    for (const fs::path& p : {example / "Projects/example.orn", example / "Projects/example/tree.png"})
        fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Neither "home" nor "Projects" exists yet, so the copy must create them.
    const fs::path projects = dir.path() / "home/Projects";
    std::string path, message;
    ASSERT_TRUE(orn::copyExampleLevel(example.string(), projects.string(), path, message)) << message;
    // The path comes back without ".orn", the same form in which a placed level is given.
    EXPECT_EQ(path, (projects / "example").string());
    EXPECT_EQ(orntest::readFile((projects / "example/tree.png").string()), "tree");
    // A copy that took over the read-only mode of its source could not be saved by the user, so
    // the write permission is checked for the project file and for the files in its folder.
    EXPECT_TRUE((fs::status(projects / "example.orn").permissions() & fs::perms::owner_write) != fs::perms::none);
    EXPECT_TRUE((fs::status(projects / "example/tree.png").permissions() & fs::perms::owner_write) != fs::perms::none);

    // The user's copy is kept as it is.
    orntest::writeFile((projects / "example.orn").string(), "#1.3\nmine\n");
    // An existing copy counts as success: the call still returns true, but the user's changes
    // stay.
    ASSERT_TRUE(orn::copyExampleLevel(example.string(), projects.string(), path, message)) << message;
    EXPECT_EQ(orntest::readFile((projects / "example.orn").string()), "#1.3\nmine\n");

    EXPECT_FALSE(orn::copyExampleLevel((dir.path() / "none").string(), projects.string(), path, message));
    EXPECT_NE(message.find((dir.path() / "none/Projects").string()), std::string::npos) << message;
}

} // namespace

namespace {

TEST(AddFilesCopy, LevelFilesOfferedAndCopiedKeepingOrReplacing) {
    orntest::TempDir from, to;
    // Each file holds "new " and its own name, which later tells a copied file from the "old" one
    // in the target folder. read.me and level.orn are there to be filtered out of the list.
    for (const char* name : {"b.png", "a.glsl", "map.tmx", "fx.part", "cave.tmap", "read.me", "level.orn"})
        orntest::writeFile((from.path() / name).string(), std::string("new ") + name);
    fs::create_directory(from.path() / "sub");
    std::string problem;
    std::vector<std::string> shown;
    for (const orn::PickerEntry& e : orn::listPickerFolder(from.path().string(), problem, orn::PickerFiles::LevelFiles))
        shown.push_back(e.name);
    EXPECT_EQ(shown, (std::vector<std::string>{"sub", "a.glsl", "b.png", "cave.tmap", "fx.part", "map.tmx"}));

    orntest::writeFile((to.path() / "b.png").string(), "old");
    // One file of each kind: new to the target, already there, and missing at its source.
    const std::vector<std::string> chosen = {(from.path() / "a.glsl").string(), (from.path() / "b.png").string(),
                                             (from.path() / "gone.png").string()};
    // Only names present in the target are reported, without their folder. gone.png is not there
    // and so stands in nobody's way.
    EXPECT_EQ(orn::filesInTheWay(chosen, to.path().string()), (std::vector<std::string>{"b.png"}));
    std::vector<std::string> problems;
    // With false, existing files are kept: only a.glsl is copied and counted. Keeping b.png is no
    // problem to report, but the missing gone.png is.
    EXPECT_EQ(orn::copyFilesInto(chosen, to.path().string(), false, problems), 1u);
    EXPECT_EQ(orntest::readFile((to.path() / "a.glsl").string()), "new a.glsl");
    EXPECT_EQ(orntest::readFile((to.path() / "b.png").string()), "old");
    ASSERT_EQ(problems.size(), 1u); // the missing one
    EXPECT_NE(problems[0].find("gone.png"), std::string::npos);
    problems.clear();
    // With true both existing sources are copied, a.glsl over its earlier copy and b.png over the
    // old one, which gives 2. The missing file still does not count.
    EXPECT_EQ(orn::copyFilesInto(chosen, to.path().string(), true, problems), 2u);
    EXPECT_EQ(orntest::readFile((to.path() / "b.png").string()), "new b.png");
    // A file chosen from the folder itself is not copied onto itself.
    problems.clear();
    // Opening the target for writing would empty the source, as they are the same file. It is
    // skipped even when replacing is allowed, and the count stays 0.
    EXPECT_EQ(orn::copyFilesInto({(to.path() / "b.png").string()}, to.path().string(), true, problems), 0u);
    EXPECT_EQ(orntest::readFile((to.path() / "b.png").string()), "new b.png");
    // For the same reason it is not listed as being in its own way, so there is nothing to ask
    // about.
    EXPECT_TRUE(orn::filesInTheWay({(to.path() / "b.png").string()}, to.path().string()).empty());
}

} // namespace
