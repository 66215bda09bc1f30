#pragma once
// Levels on disk: a level named N is the folder "Projects/N" (the level's
// files) and the project file "Projects/N.orn" beside it.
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

enum class LevelCreation { Created, Empty, Exists, BadName, Failed };

// "Create new": checks the typed name and creates the level folder. An empty
// name does nothing; a level whose project file exists is never overwritten;
// names with a path separator or that the file system refuses create nothing.
// On success `path` is "Projects/<name>". `message` explains a refusal.
LevelCreation createLevel(const std::string& name, std::string& path, std::string& message,
                          const std::string& projects = ProjectsFolder);

} // namespace orn
