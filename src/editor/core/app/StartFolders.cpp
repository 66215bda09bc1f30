#include "app/StartFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "app/Levels.h"

// The installed resources seen from the folder of the installed program (the
// build sets it from its installation folders).
#ifndef ORN_RESOURCES_FROM_BIN
#define ORN_RESOURCES_FROM_BIN "../share/orn/Res"
#endif

namespace orn {

namespace fs = std::filesystem;

namespace {

// Marks a "Res" folder as a copy of the installed resources made at start-up.
constexpr const char* CopiedResourcesMark = ".copied-by-orn";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isAbsoluteFolderName(const std::string& path) { return !path.empty() && fs::path(path).is_absolute(); }

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Creates `folder` and its missing parents; the folders made here are the
// user's alone, as the XDG base directory rules ask of new folders.
bool makePrivateFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        fs::create_directory(*it, ec);
        if (ec)
            return false;
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return isDirectory(folder);
}

} // namespace

StartEnvironment currentEnvironment() {
    StartEnvironment environment;
    std::error_code ec;
    environment.workingFolder = fs::current_path(ec).string();
    environment.home = variable("HOME");
    if (environment.home.empty()) {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> text(16384);
        if (getpwuid_r(getuid(), &entry, text.data(), text.size(), &found) == 0 && found && found->pw_dir)
            environment.home = found->pw_dir;
    }
    environment.dataHome = variable("XDG_DATA_HOME");
    environment.configHome = variable("XDG_CONFIG_HOME");
    environment.executable = fs::read_symlink("/proc/self/exe", ec).string();
    return environment;
}

std::string userDataFolder(const StartEnvironment& environment) {
    if (isAbsoluteFolderName(environment.dataHome))
        return (fs::path(environment.dataHome) / "orn").lexically_normal().string();
    if (isAbsoluteFolderName(environment.home))
        return (fs::path(environment.home) / ".local/share/orn").lexically_normal().string();
    return {};
}

std::string userConfigFolder(const StartEnvironment& environment) {
    if (isAbsoluteFolderName(environment.configHome))
        return (fs::path(environment.configHome) / "orn").lexically_normal().string();
    if (isAbsoluteFolderName(environment.home))
        return (fs::path(environment.home) / ".config/orn").lexically_normal().string();
    return {};
}

std::string installedResources(const std::string& executable) {
    if (!isAbsoluteFolderName(executable))
        return {};
    return (fs::path(executable).parent_path() / ORN_RESOURCES_FROM_BIN).lexically_normal().string();
}

std::string StartFolders::settingsFile() const {
    return configFolder.empty() ? "sett.txt" : (fs::path(configFolder) / "sett.txt").string();
}

std::string StartFolders::layoutFolder() const { return configFolder; }

StartFolders chooseStartFolders(const StartEnvironment& environment, const std::string& levelFile) {
    StartFolders folders;
    const fs::path working(environment.workingFolder);
    const std::string data = userDataFolder(environment);
    const std::string config = userConfigFolder(environment);
    const std::string resources = installedResources(environment.executable);
    const bool perUserPossible = !data.empty() && !config.empty() && !resources.empty() && isDirectory(resources);

    auto usePerUser = [&] {
        folders.mode = FolderMode::PerUser;
        folders.workingFolder = data;
        folders.configFolder = config;
        folders.resources = resources;
    };
    auto useWorkingFolder = [&](const fs::path& folder) {
        folders.mode = FolderMode::WorkingFolder;
        folders.workingFolder = folder.string();
        folders.configFolder.clear();
        folders.resources.clear();
    };

    if (!levelFile.empty()) {
        LevelPlace place;
        if (placeLevelFile(levelFile, working.string(), place, folders.levelMessage)) {
            const fs::path projects = fs::path(place.file).parent_path();
            const fs::path base(place.root);
            const std::string name = fs::path(place.file).stem().string();
            if (projects.filename() == ProjectsFolder) {
                const std::string levelPath = std::string(ProjectsFolder) + "/" + name;
                // The per-user data folder has "Res" as well: it is checked first,
                // so its levels always come with the per-user settings.
                if (perUserPossible && sameFolder(base, data)) {
                    usePerUser();
                    folders.levelPath = levelPath;
                    return folders;
                }
                if (isDirectory(base / "Res")) {
                    useWorkingFolder(base);
                    folders.levelPath = levelPath;
                    return folders;
                }
            }
            // Anywhere else (a game's assets, a folder of its own): the folders
            // are chosen as without a level, and the editor works in the level's
            // root while it is open.
            folders.levelFile = place.file;
        }
    }

    if (perUserPossible && sameFolder(working, data))
        usePerUser();
    else if (isDirectory(working / "Res"))
        useWorkingFolder(working);
    else if (perUserPossible)
        usePerUser();
    else {
        useWorkingFolder(working);
        folders.notice = "ORN: no \"Res\" folder in " + working.string();
        if (!resources.empty())
            folders.notice += " and no installed resources in " + resources;
        if (data.empty() || config.empty())
            folders.notice += "; no home folder is known for per-user folders";
        folders.notice += ".";
    }
    return folders;
}

bool prepareStartFolders(const StartFolders& folders, std::string& message) {
    if (folders.mode != FolderMode::PerUser)
        return true;
    for (const std::string& folder : {folders.workingFolder, folders.configFolder}) {
        if (!makePrivateFolders(folder)) {
            message = "ORN cannot create its folder " + folder + ".";
            return false;
        }
    }
    const fs::path link = fs::path(folders.workingFolder) / "Res";
    const fs::path target(folders.resources);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(link, ec);
    if (fs::is_symlink(status)) {
        if (fs::read_symlink(link, ec) == target && !ec)
            return true;
        fs::remove(link, ec); // left by an installation elsewhere, or dangling
    } else if (fs::is_directory(status)) {
        // A copy made here (see below) is refreshed; any other folder holds
        // the user's own resources and is kept.
        if (!fs::exists(link / CopiedResourcesMark, ec))
            return true;
        fs::copy(target, link, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        return !ec;
    } else if (fs::exists(status)) {
        message = "ORN cannot use " + link.string() + ": it is not a folder.";
        return false;
    }
    ec.clear();
    fs::create_directory_symlink(target, link, ec);
    if (ec) {
        // A file system without links: a copy of the resources serves as well.
        ec.clear();
        fs::copy(target, link, fs::copy_options::recursive, ec);
        if (!ec) {
            std::FILE* mark = std::fopen((link / CopiedResourcesMark).c_str(), "w");
            if (mark)
                std::fclose(mark);
        }
    }
    if (ec || !isDirectory(link)) {
        message = "ORN cannot make its resources available in " + link.string() + ".";
        return false;
    }
    return true;
}

} // namespace orn
