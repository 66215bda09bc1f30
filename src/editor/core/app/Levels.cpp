/*
 * Finds, checks, creates and copies levels on disk, where a level is a folder with a project file
 * beside it. Opening a file by path and creating a level by name both go through checkLevelName,
 * so they accept the same characters; only createLevel also limits the length. The project file is
 * what marks a level as existing: createLevel makes just the folder, and copyExampleLevel copies
 * the project file last. Functions that can refuse return a result and put the reason in
 * `message`.
 */
#include "app/Levels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "io/FileTime.h"

namespace orn {

namespace fs = std::filesystem;

// std::tm counts months from 0 and years from 1900, so 3 February 2025 arrives as day 3, month 1,
// year 125 and prints as "3/2/2025". Five 32-bit numbers of at most 11 characters, four separators
// and the final zero need 60 bytes, so even odd field values fit into `text`.
std::string formatLevelTime(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    return text;
}

namespace {

bool fileTime(const fs::path& file, std::tm& local) {
    long long written = 0;
    if (!fileio::lastWriteSeconds(file.string(), written))
        return false;
    const std::time_t seconds = static_cast<std::time_t>(written);
    // localtime_r fills the caller's struct, not a shared static one, and gives null for a time
    // whose year it cannot represent.
    return localtime_r(&seconds, &local) != nullptr;
}

} // namespace

// The room for companion files is 255 - 215 = 40 bytes. A limit of 255 therefore gives 215 and one
// of 143 gives 103. A limit of 40 or less gives 1, because the unsigned subtraction would wrap
// round to a huge number.
std::size_t maxLevelNameLength(const std::string& projects) {
    // Room kept for ".orn" and the longer names of the files written beside
    // the project file while it is saved.
    constexpr std::size_t companionRoom = 255 - MaxLevelNameLength;
    const long nameMax = ::pathconf(projects.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) // no limit known (or the folder is not there yet): the common one
        return MaxLevelNameLength;
    const std::size_t fits =
        static_cast<std::size_t>(nameMax) > companionRoom ? static_cast<std::size_t>(nameMax) - companionRoom : 1;
    return std::min(fits, MaxLevelNameLength);
}

// With `base` "/game" and `given` "Projects/meadow.orn", the file is "/game/Projects/meadow.orn",
// the root "/game" and the path "Projects/meadow". `place` is filled only after every check has
// passed, so a refusal leaves it unchanged.
bool placeLevelFile(const std::string& given, const std::string& base, LevelPlace& place, std::string& message) {
    fs::path file(given);
    if (file.is_relative())
        file = fs::path(base) / file;
    file = file.lexically_normal();
    const std::string shown = "\"" + file.string() + "\"";
    const std::string fileName = file.filename().string();
    const std::string extension = ".orn";
    // The size test refuses a bare ".orn" here because checkLevelName would accept the empty name
    // left after cutting the extension.
    if (fileName.size() <= extension.size() ||
        fileName.compare(fileName.size() - extension.size(), extension.size(), extension) != 0) {
        message = shown + " is not a level: ORN opens project files whose names end in \".orn\".";
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) {
        message = "The level file " + shown + " does not exist.";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        message = shown + " is not a file.";
        return false;
    }
    const std::string name = fileName.substr(0, fileName.size() - extension.size());
    std::string nameProblem;
    if (!checkLevelName(name, nameProblem)) {
        message = shown + " cannot be opened. " + nameProblem;
        return false;
    }
    // The folder is resolved (a link to a "Projects" folder counts as it);
    // the file keeps its own name, which names the level.
    const fs::path folder = fs::canonical(file.parent_path(), ec);
    // A file directly in "/" is refused: its folder has no name to start `place.path` with, and no
    // folder above it to be the root.
    if (ec || folder == folder.root_path() || folder.filename().empty()) {
        message = shown + " cannot be opened: a level's project file lies in a folder (such as \"Projects\") "
                          "below the folder its files are named from.";
        return false;
    }
    place.file = (folder / fileName).string();
    place.root = folder.parent_path().string();
    place.path = folder.filename().string() + "/" + name;
    return true;
}

bool copyExampleLevel(const std::string& exampleRoot, const std::string& projects, std::string& path,
                      std::string& message) {
    const fs::path source = fs::path(exampleRoot) / ProjectsFolder;
    const fs::path target(projects);
    const std::string name = ExampleLevelName;
    std::error_code ec;
    if (exampleRoot.empty() || !fs::is_regular_file(source / (name + ".orn"), ec)) {
        message = "The example level is not installed" +
                  (exampleRoot.empty() ? std::string(".") : " (looked in " + source.string() + ").");
        return false;
    }
    // `path` is set before the check for an existing copy, so that early return delivers it too.
    // It is also set when the copying later fails, so it counts only when the result is true.
    path = (target / name).string();
    if (fs::exists(target / (name + ".orn"), ec))
        return true; // the user's copy, as they left it
    // Each step runs only if the one before it succeeded. Since a failed try leaves no project
    // file behind, the next call comes here again, and skip_existing lets it continue in a folder
    // that is already partly filled.
    fs::create_directories(target / name, ec);
    // The folder first: the project file appears only once its files are there.
    if (!ec)
        fs::copy(source / name, target / name, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (!ec)
        fs::copy_file(source / (name + ".orn"), target / (name + ".orn"), ec);
    if (ec) {
        message = "The example level could not be copied into " + target.string() + ": " + ec.message() + ".";
        return false;
    }
    // Installed files may be read-only; the copy is the user's to change.
    for (const fs::path& copied : {target / (name + ".orn"), target / name})
        fs::permissions(copied, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(target / name, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    // Trouble with the permissions does not change the result, because all files are copied by
    // now.
    return true;
}

std::vector<LevelEntry> listLevels(const std::string& projects) {
    std::vector<LevelEntry> levels;
    std::error_code ec;
    fs::directory_iterator it(projects, ec);
    if (ec)
        return levels;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeError;
        // Folders decide what is listed: a project file without its folder gives no entry, while a
        // folder without a project file is listed with its path alone as label.
        if (!it->is_directory(typeError))
            continue;
        LevelEntry entry;
        entry.path = projects + "/" + it->path().filename().string();
        entry.label = entry.path;
        const fs::path projectFile = entry.path + ".orn";
        std::tm local{};
        std::error_code existsError;
        if (fs::is_regular_file(projectFile, existsError) && fileTime(projectFile, local))
            entry.label += "\t" + formatLevelTime(local);
        levels.push_back(std::move(entry));
    }
    return levels;
}

// An empty name passes, so callers must deal with it first: createLevel returns early, and
// placeLevelFile checks the length of the file name.
bool checkLevelName(const std::string& name, std::string& message) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        message = "A level name cannot contain '/' or '\\'.";
        return false;
    }
    // The project file stores the paths of the level's files as single words:
    // a level whose folder name holds white space could use none of its files.
    for (char c : name) {
        // The cast matters for bytes above 127, as in UTF-8 names: where char is signed they are
        // negative, and isspace is undefined for such values.
        if (std::isspace(static_cast<unsigned char>(c))) {
            message = "A level name cannot contain spaces: use '_' or '-' instead.";
            return false;
        }
    }
    // These would stand for the folder of levels itself or the one above it, not for a new folder
    // inside it.
    if (name == "." || name == "..") {
        message = "\"" + name + "\" cannot be a level name.";
        return false;
    }
    return true;
}

LevelCreation createLevel(const std::string& name, std::string& path, std::string& message,
                          const std::string& projects) {
    message.clear();
    if (name.empty())
        return LevelCreation::Empty;
    if (!checkLevelName(name, message))
        return LevelCreation::BadName;
    const std::string candidate = projects + "/" + name;
    std::error_code ec;
    // This must come before the length check, since maxLevelNameLength can ask the file system for
    // its limit only when the folder is there. An error here is dropped: if the folder is really
    // missing, creating the level's own folder below fails and reports it.
    fs::create_directory(projects, ec); // the folder of levels may have gone since start-up
    ec.clear();
    // A name the project file cannot carry would make every save fail.
    const std::size_t longest = maxLevelNameLength(projects);
    if (name.size() > longest) {
        message = "The level name is too long for the project file's name: use at most " + std::to_string(longest) +
                  " characters.";
        return LevelCreation::BadName;
    }
    if (fs::exists(candidate + ".orn", ec)) {
        message = "The level \"" + name + "\" exists already: open it from the list below.";
        return LevelCreation::Exists;
    }
    // A folder that already exists is no error, so one left without a project file becomes the new
    // level's folder. The is_directory test refuses a name taken by something other than a folder.
    fs::create_directory(candidate, ec);
    if (ec || !fs::is_directory(candidate, ec)) {
        message = "The folder \"" + candidate + "\" could not be created.";
        return LevelCreation::Failed;
    }
    path = candidate;
    return LevelCreation::Created;
}

} // namespace orn
