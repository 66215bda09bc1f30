// Where the editor runs: the per-user folders of an installed editor, the
// working folder of a start beside "Res/", and the level file given to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "app/StartFolders.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using orn::FolderMode;
using orn::StartEnvironment;
using orn::StartFolders;

// Follows links and removes dots, so that two spellings of one folder compare equal, for instance
// when the temporary folder is itself reached through a link. The weak form also accepts paths
// whose last parts do not exist.
std::string resolved(const fs::path& p) { return fs::weakly_canonical(p).string(); }

// These functions only build strings from the values they are given, so the made-up paths need not
// exist. An empty result means that there is no such folder.
TEST(StartFolders, PerUserFolderNamesFollowTheXdgRules) {
    struct Case {
        const char* home;
        const char* dataHome;
        const char* configHome;
        const char* data;
        const char* config;
    } cases[] = {
        {"/home/ann", "", "", "/home/ann/.local/share/orn", "/home/ann/.config/orn"},
        {"/home/ann/", "", "", "/home/ann/.local/share/orn", "/home/ann/.config/orn"},
        {"/home/ann", "/data/ann", "/conf/ann/", "/data/ann/orn", "/conf/ann/orn"},
        // Relative values are not valid base folders and are ignored.
        {"/home/ann", "share", "./conf", "/home/ann/.local/share/orn", "/home/ann/.config/orn"},
        {"", "/data/ann", "", "/data/ann/orn", ""},
        {"", "", "", "", ""},
        {"relative/home", "", "", "", ""},
    };
    // The two folders are worked out independently: with no home but a data home of "/data/ann",
    // the data folder is found while the config folder stays empty. A relative home counts as
    // none.
    for (const Case& c : cases) {
        StartEnvironment environment;
        environment.home = c.home;
        environment.dataHome = c.dataHome;
        environment.configHome = c.configHome;
        EXPECT_EQ(orn::userDataFolder(environment), c.data) << c.home << " " << c.dataHome;
        EXPECT_EQ(orn::userConfigFolder(environment), c.config) << c.home << " " << c.configHome;
    }
    // Drops the program's name and its "bin" folder, then adds "share/orn/Res", so an installation
    // works under whatever prefix it has.
    EXPECT_EQ(orn::installedResources("/usr/bin/orn"), "/usr/share/orn/Res");
    EXPECT_EQ(orn::installedResources("/opt/orn/bin/orn"), "/opt/orn/share/orn/Res");
    EXPECT_EQ(orn::installedResources(""), "");
}

// A machine in a temporary folder: an installed editor (prefix/bin/orn with
// prefix/share/orn/Res), a home folder, a source workspace with "Res/", and
// a folder without one.
struct Machine {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // paths below are built from it. For the same reason home has to come before data and config.
    orntest::TempDir dir;
    fs::path prefix = dir.path() / "prefix";
    fs::path home = dir.path() / "home";
    fs::path workspace = dir.path() / "workspace";
    fs::path elsewhere = dir.path() / "elsewhere";
    // Where the per-user folders belong when no data or config home is set. The constructor does
    // not create them, so a test can tell whether the code under test did.
    fs::path data = home / ".local/share/orn";
    fs::path config = home / ".config/orn";

    Machine() {
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/orn/Res");
        // The text marks the installed copy; the tests read it back to see which logo the per-user
        // "Res" leads to.
        orntest::writeFile((prefix / "share/orn/Res/ORNlogo.png").string(), "installed");
        fs::create_directories(home);
        fs::create_directories(workspace / "Res");
        // A level is a folder with a project file of the same name beside it: "Projects/cave" and
        // "Projects/cave.orn".
        fs::create_directories(workspace / "Projects/cave");
        orntest::writeFile((workspace / "Projects/cave.orn").string(), "#1.3\n");
        fs::create_directories(elsewhere);
    }

    // Describes a start without changing the process's own working folder. The data and config
    // homes are left unset, so the folders below home apply. With installed false the program's
    // path is "build/orn", which has no "share/orn/Res" belonging to it.
    StartEnvironment environment(const fs::path& working, bool installed = true) const {
        StartEnvironment e;
        e.workingFolder = working.string();
        e.home = home.string();
        e.executable = installed ? (prefix / "bin/orn").string() : (dir.path() / "build/orn").string();
        return e;
    }

    // The per-user folders as a first start leaves them, with one level.
    void preparePerUser(const std::string& level) const {
        // Started away from any "Res/" by an installed editor, which is what selects the per-user
        // folders.
        StartFolders folders = orn::chooseStartFolders(environment(elsewhere), "");
        std::string message;
        // A failed ASSERT leaves only this function; the calling test goes on and will likely fail
        // again further down.
        ASSERT_TRUE(orn::prepareStartFolders(folders, message)) << message;
        fs::create_directories(data / "Projects" / level);
        orntest::writeFile((data / "Projects" / (level + ".orn")).string(), "#1.3\n");
    }
};

TEST(StartFolders, WithoutLevelTheStartFolderDecides) {
    Machine m;
    // Also puts a "Res" link into the data folder. The case started in that folder needs it: the
    // folder then has a "Res" like a workspace does, and must still be recognised as per-user.
    m.preparePerUser("forest");
    struct Case {
        const char* what;
        fs::path working;
        bool installed;
        FolderMode mode;
        fs::path expectedWorking;
        bool notice;
    } cases[] = {
        {"a folder with Res/ is used as always", m.workspace, true, FolderMode::WorkingFolder, m.workspace, false},
        {"also by a build that is not installed", m.workspace, false, FolderMode::WorkingFolder, m.workspace, false},
        {"an installed editor elsewhere uses per-user folders", m.elsewhere, true, FolderMode::PerUser, m.data, false},
        {"started in the per-user folder itself", m.data, true, FolderMode::PerUser, m.data, false},
        {"no resources anywhere: as always, with a note", m.elsewhere, false, FolderMode::WorkingFolder, m.elsewhere,
         true},
    };
    for (const Case& c : cases) {
        const StartFolders f = orn::chooseStartFolders(m.environment(c.working, c.installed), "");
        EXPECT_EQ(f.mode, c.mode) << c.what;
        // Both sides are resolved, as only the folder matters here and not how its path is
        // spelled.
        EXPECT_EQ(resolved(f.workingFolder), resolved(c.expectedWorking)) << c.what;
        EXPECT_EQ(f.notice.empty(), !c.notice) << c.what << ": " << f.notice;
        EXPECT_TRUE(f.levelPath.empty()) << c.what;
        EXPECT_TRUE(f.levelMessage.empty()) << c.what;
        // The settings file and layouts go to the config folder, apart from the levels, which lie
        // under the data folder that becomes the working folder.
        if (c.mode == FolderMode::PerUser) {
            EXPECT_EQ(f.configFolder, m.config.string()) << c.what;
            EXPECT_EQ(f.resources, (m.prefix / "share/orn/Res").string()) << c.what;
            EXPECT_EQ(f.settingsFile(), (m.config / "sett.txt").string()) << c.what;
            EXPECT_EQ(f.layoutFolder(), m.config.string()) << c.what;
        } else {
            // A bare name and an empty folder are relative, so both end up in the working folder.
            EXPECT_EQ(f.settingsFile(), "sett.txt") << c.what;
            EXPECT_EQ(f.layoutFolder(), "") << c.what;
        }
    }

    // Without a home folder an installed editor has no per-user folders either.
    StartEnvironment homeless = m.environment(m.elsewhere);
    // With the data and config homes unset too, nothing is left to build per-user folders from.
    // The editor falls back to the working folder even though it has no "Res/", and the notice
    // gives the reason.
    homeless.home.clear();
    const StartFolders f = orn::chooseStartFolders(homeless, "");
    EXPECT_EQ(f.mode, FolderMode::WorkingFolder);
    EXPECT_NE(f.notice.find("no home folder"), std::string::npos) << f.notice;
}

// Three outcomes are told apart: levelPath is set when the level belongs to a Projects folder with
// "Res" beside it, levelFile when it opens where it lies, and levelMessage when it is refused. A
// refused file does not influence the folders.
TEST(StartFolders, LevelFileOpensInTheFolderItsProjectsBelongTo) {
    Machine m;
    m.preparePerUser("forest");
    // A second way to the same levels whose path contains no "Projects", so the folder can be
    // recognised only after the link is followed.
    fs::create_directory_symlink(m.workspace / "Projects", m.dir.path() / "linked");
    // Named like a real Projects folder but without "Res" beside it, so the name alone must not be
    // enough.
    fs::create_directories(m.dir.path() / "stray/Projects");
    orntest::writeFile((m.dir.path() / "stray/Projects/lost.orn").string(), "#1.3\n");
    fs::create_directories(m.workspace / "levels");
    orntest::writeFile((m.workspace / "levels/a.orn").string(), "#1.3\n");
    orntest::writeFile((m.workspace / "Projects/with space.orn").string(), "#1.3\n");
    // Only the extension, with no level name in front of it.
    orntest::writeFile((m.workspace / "Projects/.orn").string(), "#1.3\n");
    orntest::writeFile((m.workspace / "Projects/notes.txt").string(), "notes\n");
    // Has the right extension but is a folder, so checking the name alone would accept it.
    fs::create_directories(m.workspace / "Projects/folder.orn");

    struct Case {
        const char* what;
        fs::path working;
        // May be relative; it then counts from the working folder of the case, not from that of
        // the test process.
        std::string file;
        FolderMode mode;
        fs::path expectedWorking;
        // Relative to the chosen working folder and without ".orn": "Projects/cave.orn" gives
        // "Projects/cave".
        std::string levelPath;   // empty: refused, or opened where it lies
        std::string message;     // part of the refusal
        // The default lets the rows that do not use it leave it out.
        fs::path levelFile = {}; // opened where it lies, outside the working folder
    } cases[] = {
        {"per-user level from anywhere", m.elsewhere, (m.data / "Projects/forest.orn").string(), FolderMode::PerUser,
         m.data, "Projects/forest", ""},
        {"per-user level from a workspace", m.workspace, (m.data / "Projects/forest.orn").string(), FolderMode::PerUser,
         m.data, "Projects/forest", ""},
        {"workspace level from elsewhere", m.elsewhere, (m.workspace / "Projects/cave.orn").string(),
         FolderMode::WorkingFolder, m.workspace, "Projects/cave", ""},
        {"relative path", m.workspace, "Projects/cave.orn", FolderMode::WorkingFolder, m.workspace, "Projects/cave",
         ""},
        {"relative path with dots", m.workspace / "Res", "../Projects/./cave.orn", FolderMode::WorkingFolder,
         m.workspace, "Projects/cave", ""},
        {"through a link to the Projects folder", m.elsewhere, (m.dir.path() / "linked/cave.orn").string(),
         FolderMode::WorkingFolder, m.workspace, "Projects/cave", ""},
        // Levels anywhere else open where they lie; the folders are chosen as
        // without a level.
        {"Projects without Res beside it", m.elsewhere, (m.dir.path() / "stray/Projects/lost.orn").string(),
         FolderMode::PerUser, m.data, "", "", m.dir.path() / "stray/Projects/lost.orn"},
        {"not in a Projects folder", m.workspace, "levels/a.orn", FolderMode::WorkingFolder, m.workspace, "", "",
         m.workspace / "levels/a.orn"},
        {"missing file", m.elsewhere, (m.workspace / "Projects/gone.orn").string(), FolderMode::PerUser, m.data, "",
         "does not exist"},
        {"a folder", m.workspace, "Projects/folder.orn", FolderMode::WorkingFolder, m.workspace, "", "not a file"},
        {"not a project file", m.workspace, "Projects/notes.txt", FolderMode::WorkingFolder, m.workspace, "",
         "not a level"},
        {"no name", m.workspace, "Projects/.orn", FolderMode::WorkingFolder, m.workspace, "", "not a level"},
        {"a name its files cannot be stored under", m.workspace, "Projects/with space.orn", FolderMode::WorkingFolder,
         m.workspace, "", "spaces"},
    };
    for (const Case& c : cases) {
        // The starts in this table are by an installed editor, which is why a missing level named
        // from elsewhere still ends in the per-user folders.
        const StartFolders f = orn::chooseStartFolders(m.environment(c.working), c.file);
        EXPECT_EQ(f.mode, c.mode) << c.what;
        EXPECT_EQ(resolved(f.workingFolder), resolved(c.expectedWorking)) << c.what;
        EXPECT_EQ(f.levelPath, c.levelPath) << c.what;
        EXPECT_EQ(f.levelFile.empty(), c.levelFile.empty()) << c.what;
        if (!c.levelFile.empty()) {
            // Only the expected side is resolved, so levelFile must already be a full path with
            // links followed, even when "levels/a.orn" was given. A relative path would lose its
            // meaning once the working folder changes.
            EXPECT_EQ(f.levelFile, resolved(c.levelFile)) << c.what;
        }
        if (c.message.empty())
            EXPECT_EQ(f.levelMessage, "") << c.what;
        else
            EXPECT_NE(f.levelMessage.find(c.message), std::string::npos) << c.what << ": " << f.levelMessage;
    }

    // Not installed, a stray level opens where it lies from a workspace as well.
    const StartFolders f =
        orn::chooseStartFolders(m.environment(m.workspace, false), (m.dir.path() / "stray/Projects/lost.orn").string());
    EXPECT_EQ(f.mode, FolderMode::WorkingFolder);
    EXPECT_EQ(f.levelFile, resolved(m.dir.path() / "stray/Projects/lost.orn"));
    EXPECT_EQ(f.levelMessage, "");
}

// One Machine goes through a series of starts. Each step replaces what stands at "Res" and
// prepares again, so the steps depend on their order.
TEST(StartFolders, PreparingMakesPrivateFoldersAndLinksTheInstalledResources) {
    Machine m;
    const StartFolders folders = orn::chooseStartFolders(m.environment(m.elsewhere), "");
    ASSERT_EQ(folders.mode, FolderMode::PerUser);
    std::string message;
    ASSERT_TRUE(orn::prepareStartFolders(folders, message)) << message;
    const fs::path res = m.data / "Res";
    // Asks about the link itself; most other file checks would follow it and describe the
    // installed folder.
    EXPECT_TRUE(fs::is_symlink(res));
    EXPECT_EQ(fs::read_symlink(res), m.prefix / "share/orn/Res");
    EXPECT_EQ(orntest::readFile((res / "ORNlogo.png").string()), "installed");
    EXPECT_TRUE(fs::is_directory(m.config));
    // The parents ".local" and ".config" are included because they had to be created too, and must
    // be as private as the folders inside them.
    for (const fs::path& made : {m.home / ".local", m.data, m.home / ".config", m.config}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        // The mask keeps just the permission bits, as st_mode also holds the file type. 0700 gives
        // access to the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // A second start finds everything in place.
    EXPECT_TRUE(orn::prepareStartFolders(folders, message)) << message;
    EXPECT_EQ(fs::read_symlink(res), m.prefix / "share/orn/Res");

    // A link left by an installation elsewhere (or one that leads nowhere)
    // is pointed at this installation.
    for (const fs::path& old : {m.workspace / "Res", m.dir.path() / "uninstalled/share/orn/Res"}) {
        // Removes the link, not the folder it points to, so the workspace's "Res" survives.
        fs::remove(res);
        // The second target does not exist. Such a link looks absent to a plain existence check,
        // yet its name is taken and a new link cannot be made over it.
        fs::create_directory_symlink(old, res);
        EXPECT_TRUE(orn::prepareStartFolders(folders, message)) << message;
        EXPECT_EQ(fs::read_symlink(res), m.prefix / "share/orn/Res") << old;
    }

    // A copy made where links cannot be is refreshed; the user's own folder is kept.
    fs::remove(res);
    fs::create_directory(res);
    // This marker file separates the editor's own copy, which may be replaced, from a folder the
    // user made.
    orntest::writeFile((res / ".copied-by-orn").string(), "");
    orntest::writeFile((res / "ORNlogo.png").string(), "older");
    EXPECT_TRUE(orn::prepareStartFolders(folders, message)) << message;
    EXPECT_EQ(orntest::readFile((res / "ORNlogo.png").string()), "installed");
    fs::remove(res / ".copied-by-orn");
    // The marker is gone now, so the differing logo has to survive the next call.
    orntest::writeFile((res / "ORNlogo.png").string(), "mine");
    EXPECT_TRUE(orn::prepareStartFolders(folders, message)) << message;
    EXPECT_EQ(orntest::readFile((res / "ORNlogo.png").string()), "mine");

    // A file in the way is reported, not removed.
    fs::remove_all(res);
    orntest::writeFile(res.string(), "in the way");
    // The string is shared by the calls above; emptying it makes sure that the text checked below
    // comes from this one.
    message.clear();
    EXPECT_FALSE(orn::prepareStartFolders(folders, message));
    EXPECT_NE(message.find(res.string()), std::string::npos) << message;
    EXPECT_EQ(orntest::readFile(res.string()), "in the way");
}

// Relies on a fresh Machine whose home is still empty, since the checks at the end look for
// folders created there.
TEST(StartFolders, PreparingReportsFoldersThatCannotBeMadeAndLeavesWorkingFoldersAlone) {
    Machine m;
    // The data home is a file: no folder can be made below it.
    orntest::writeFile((m.dir.path() / "blocked").string(), "");
    StartEnvironment environment = m.environment(m.elsewhere);
    // An absolute path, so it is accepted and takes the place of ".local/share" below the home
    // folder.
    environment.dataHome = (m.dir.path() / "blocked").string();
    const StartFolders blocked = orn::chooseStartFolders(environment, "");
    // Choosing does not notice the obstacle; the failure appears only when the folders are made.
    ASSERT_EQ(blocked.mode, FolderMode::PerUser);
    std::string message;
    EXPECT_FALSE(orn::prepareStartFolders(blocked, message));
    // The message has to name the folder that could not be made.
    EXPECT_NE(message.find("blocked/orn"), std::string::npos) << message;

    // A start beside "Res/" creates nothing.
    const StartFolders working = orn::chooseStartFolders(m.environment(m.workspace), "");
    ASSERT_EQ(working.mode, FolderMode::WorkingFolder);
    EXPECT_TRUE(orn::prepareStartFolders(working, message));
    // Covers the failed call above as well: it must have stopped before making the config folder,
    // which would have been ".config/orn" in this home.
    EXPECT_FALSE(fs::exists(m.home / ".local"));
    EXPECT_FALSE(fs::exists(m.home / ".config"));
}

} // namespace
