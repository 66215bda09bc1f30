#pragma once
// The levels opened last, newest first, kept beside "sett.txt" in
// "recent-levels.txt": one absolute project file path per line. The Level
// menu's "Recent levels" and the Setup dialog list them.
#include <string>
#include <vector>

namespace orn {

constexpr std::size_t MaxRecentLevels = 10;
inline constexpr const char* RecentLevelsFileName = "recent-levels.txt";

// The file beside the settings file `settingsFile`.
std::string recentLevelsFile(const std::string& settingsFile);

// Reads the list; a missing or unreadable file (or a pipe, or a huge file)
// gives an empty one. Blank and relative lines and repeats are dropped; at
// most MaxRecentLevels are kept.
std::vector<std::string> readRecentLevels(const std::string& path);
// Writes the list (safely: an old file stays whole when the write fails).
bool writeRecentLevels(const std::string& path, const std::vector<std::string>& levels, std::string* reason = nullptr);

// `levels` with `projectFile` moved (or added) to the front, at most
// MaxRecentLevels long.
std::vector<std::string> withRecentLevel(std::vector<std::string> levels, const std::string& projectFile);

} // namespace orn
