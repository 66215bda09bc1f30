#pragma once
// Where the editor runs. Everything it reads and writes by relative path
// ("Res/", "Projects/", the project files and the level's files) is relative
// to one working folder. Started in a folder that has "Res/" (a source
// checkout's workspace, every test), that folder is it, and "sett.txt" and the
// layout files live there too, as always.
//
// An installed editor is started from the desktop in some folder without
// "Res/". It then works in per-user folders:
//   $XDG_DATA_HOME/orn   (default ~/.local/share/orn)  the working folder:
//                        "Projects/", and "Res" linking to the installed
//                        resources <prefix>/share/orn/Res
//   $XDG_CONFIG_HOME/orn (default ~/.config/orn)      "sett.txt" and the layouts
// The working folder keeps the layout of a source workspace, so no code past
// start-up needs to know which kind of start it was; only the settings and
// layout files are named by an absolute path.
//
// chooseStartFolders decides without touching anything (tests give it their
// own environment); prepareStartFolders then creates what the choice needs.
#include <string>

namespace orn {

// What start-up knows of its surroundings: main() fills it from the process.
struct StartEnvironment {
    std::string workingFolder; // absolute path of the folder the program was started in
    std::string home;          // the user's home folder
    std::string dataHome;      // $XDG_DATA_HOME as set (empty when unset)
    std::string configHome;    // $XDG_CONFIG_HOME as set (empty when unset)
    std::string executable;    // absolute path of the running program
};

// The environment of this process: its working folder, HOME (or the password
// database's home when HOME is unset), the XDG variables and /proc/self/exe.
StartEnvironment currentEnvironment();

// $XDG_DATA_HOME/orn, or $HOME/.local/share/orn when the variable is unset or
// not an absolute path (as the XDG base directory rules say); empty when
// neither gives an absolute folder.
std::string userDataFolder(const StartEnvironment& environment);
// $XDG_CONFIG_HOME/orn, or $HOME/.config/orn; empty as above.
std::string userConfigFolder(const StartEnvironment& environment);
// The resources installed with the program: for <prefix>/bin/orn,
// <prefix>/share/orn/Res (the build's installation folders decide the path
// from the program's folder). Empty for a path that is not absolute.
std::string installedResources(const std::string& executable);

enum class FolderMode {
    WorkingFolder, // a folder with "Res/": settings and layouts in it as well
    PerUser        // the per-user folders above
};

struct StartFolders {
    FolderMode mode = FolderMode::WorkingFolder;
    std::string workingFolder; // absolute; the editor changes into it
    std::string configFolder;  // PerUser: the folder of "sett.txt" and the layouts
    std::string resources;     // PerUser: the installed resources "Res" links to
    std::string levelPath;     // the level to open at start, "Projects/<name>", or empty
    // A level to open at start that lies outside the working folder: its
    // project file (absolute). The editor opens it where it is.
    std::string levelFile;
    // Why the level file given could not be opened; the Setup dialog shows it.
    std::string levelMessage;
    // A note for the terminal (standard error) about the choice, or empty.
    std::string notice;

    // Path of the settings file and of the folder of the layout files as the
    // editor names them once it runs in `workingFolder`.
    std::string settingsFile() const;
    std::string layoutFolder() const;
};

// Chooses the folders for a start in `environment`, opening `levelFile` (as
// given on the command line; may be empty).
//
// A level file is any regular file "<name>.orn" whose name can name a level,
// in a folder below the file system's root. In the per-user "Projects", or in
// a "Projects" beside a "Res/" folder, it is `levelPath` and that folder's
// owner becomes the working folder; anywhere else it is `levelFile` and the
// choice is made as without a file. A file that cannot be a level is not
// opened: `levelMessage` says why, and the choice is made as without a file:
// the per-user folders when the program is started in the per-user data
// folder; else the working folder when it has "Res/"; else the per-user
// folders when installed resources and a home folder are found; else the
// working folder as it is (the editor then stops for want of its resources,
// as always, and `notice` says where resources were looked for).
StartFolders chooseStartFolders(const StartEnvironment& environment, const std::string& levelFile);

// Creates what a per-user choice needs: the data and configuration folders
// (new folders private to the user) and "Res" in the data folder pointing at
// the installed resources. A "Res" link left by another installation is
// pointed at this one; a real "Res" folder put there by the user is kept.
// Where no link can be made, the resources are copied. Nothing is done for a
// working-folder choice. False, with `message`, when the folders cannot be made.
bool prepareStartFolders(const StartFolders& folders, std::string& message);

} // namespace orn
