/*
 * Keeps the list of recently opened levels as a text file beside the settings file, one absolute
 * path per line, newest first. A caller reads the list, passes it through withRecentLevel and
 * writes the result back; nothing is remembered between calls.
 */
#include "app/RecentLevels.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

namespace orn {

namespace fs = std::filesystem;

namespace {
// Ten paths of up to 4096 bytes each, with room to spare.
constexpr std::size_t MaxRecentFileBytes = 64 * 1024;
} // namespace

std::string recentLevelsFile(const std::string& settingsFile) {
    return (fs::path(settingsFile).parent_path() / RecentLevelsFileName).string();
}

std::vector<std::string> readRecentLevels(const std::string& path) {
    std::string text;
    std::vector<std::string> levels;
    // A missing, unreadable or too large file just means an empty list.
    if (!fileio::readFileBounded(path, MaxRecentFileBytes, text))
        return levels;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && levels.size() < MaxRecentLevels) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || !fs::path(line).is_absolute())
            continue;
        // The first of two equal lines stays, which is the more recent one. Skipped lines do not
        // count towards MaxRecentLevels.
        if (std::find(levels.begin(), levels.end(), line) == levels.end())
            levels.push_back(line);
    }
    return levels;
}

bool writeRecentLevels(const std::string& path, const std::vector<std::string>& levels, std::string* reason) {
    std::string text;
    for (const std::string& level : levels)
        text += level + "\n";
    const fileio::WriteResult result = fileio::writeFileSafely(path, text);
    if (!result && reason)
        *reason = result.reason;
    return result.written;
}

std::vector<std::string> withRecentLevel(std::vector<std::string> levels, const std::string& projectFile) {
    // Removing the old place first turns a repeat into a move: A, B, C with C opened again becomes
    // C, A, B. A new path in a full list pushes out the last one.
    levels.erase(std::remove(levels.begin(), levels.end(), projectFile), levels.end());
    levels.insert(levels.begin(), projectFile);
    if (levels.size() > MaxRecentLevels)
        levels.resize(MaxRecentLevels);
    return levels;
}

} // namespace orn
