#pragma once
// Levels on disk: a level named N is the folder "Projects/N" (the level's
// files) and the project file "Projects/N.orn" beside it.
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace orn {

constexpr const char* ProjectsFolder = "Projects";

// "d/m/yyyy hh:mm": day and month without a leading zero, hour and minute
// always with two digits (3 February 2025, 07:05 -> "3/2/2025 07:05").
std::string formatLevelTime(const std::tm& local);

struct LevelEntry {
    std::string path;  // "Projects/<folder>"
    std::string label; // the path, then a tab and the project file's time when it exists
};

// Every folder of `projects` in the order the file system lists them. A folder
// that cannot be read gives an empty list.
std::vector<LevelEntry> listLevels(const std::string& projects = ProjectsFolder);

// Whether `name` (not empty) can name a level: no path separator, no white
// space, not "." or "..". `message` says why not.
bool checkLevelName(const std::string& name, std::string& message);

// Longest level name (in bytes) "Create new" accepts where file names may
// have 255 bytes: the project file "<name>.orn" and the files written beside
// it must fit, the longest being the temporary file of a save,
// "<name>.orn.saving-<pid>-<16 hex digits>" (36 bytes more than the name
// with a 7-digit process id), with room to spare.
constexpr std::size_t MaxLevelNameLength = 215;
// The longest level name for the file system holding `projects`: at most
// MaxLevelNameLength, less where that file system allows shorter file names.
std::size_t maxLevelNameLength(const std::string& projects = ProjectsFolder);

// Where a project file puts its level. The files a level names are paths
// from its root, the folder holding the project file's folder ("Projects" as
// a rule, as games load levels), so the editor works in that root while the
// level is open.
struct LevelPlace {
    std::string file; // the project file, absolute and normalised
    std::string root; // the folder the level's paths start from (absolute)
    std::string path; // the level from the root without ".orn": "Projects/meadow"
};

// Places the project file `file` (relative paths start at `base`): a regular
// file "<name>.orn" whose name can name a level, in a folder below the file
// system's root. False, with `message` saying why, otherwise.
bool placeLevelFile(const std::string& file, const std::string& base, LevelPlace& place, std::string& message);

// The example level that ships with the editor: "Projects/example.orn" and its
// folder under `exampleRoot`. "Open example level" copies it into `projects`
// (so the original stays clean) unless a copy is there already, which is kept
// with whatever the user changed in it. On success `path` is the copy's
// "<projects>/example"; false, with `message`, when the example is missing or
// cannot be copied.
constexpr const char* ExampleLevelName = "example";
bool copyExampleLevel(const std::string& exampleRoot, const std::string& projects, std::string& path,
                      std::string& message);

enum class LevelCreation { Created, Empty, Exists, BadName, Failed };

// "Create new": checks the typed name and creates the level folder. An empty
// name does nothing; a level whose project file exists is never overwritten;
// names with a path separator, names too long for the project file's name and
// names that the file system refuses create nothing.
// On success `path` is "Projects/<name>". `message` explains a refusal.
LevelCreation createLevel(const std::string& name, std::string& path, std::string& message,
                          const std::string& projects = ProjectsFolder);

} // namespace orn
