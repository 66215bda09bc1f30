#include "app/Resources.h"

#include <filesystem>

#include "app/StartFolders.h"

// The source tree's resources and the build folder (the build sets them): a
// program run from its build folder falls back on the resources it was built with.
#ifndef ORN_BUILT_RESOURCES
#define ORN_BUILT_RESOURCES ""
#endif
#ifndef ORN_BUILD_FOLDER
#define ORN_BUILD_FOLDER ""
#endif

namespace orn {

namespace fs = std::filesystem;

std::vector<std::string> resourceCandidates(const std::string& workingFolder, const std::string& executable) {
    std::vector<std::string> candidates;
    auto add = [&](const std::string& folder) {
        if (folder.empty() || !fs::path(folder).is_absolute())
            return;
        const std::string normal = fs::path(folder).lexically_normal().string();
        for (const std::string& known : candidates)
            if (known == normal)
                return;
        candidates.push_back(normal);
    };
    if (!workingFolder.empty())
        add((fs::path(workingFolder) / "Res").string());
    add(installedResources(executable));
    // Only for a program inside the build folder: a copy elsewhere, or an
    // installed one, is not tied to the tree it was built from.
    const fs::path build = fs::path(ORN_BUILD_FOLDER).lexically_normal();
    const fs::path program = fs::path(executable).lexically_normal();
    if (!build.empty() && !program.empty()) {
        const fs::path inside = program.lexically_relative(build);
        if (!inside.empty() && *inside.begin() != "..")
            add(ORN_BUILT_RESOURCES);
    }
    return candidates;
}

std::vector<std::string> missingResources(const std::string& folder) {
    std::vector<std::string> missing;
    for (const char* name : ResourceFiles) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(folder) / name, ec))
            missing.push_back(name);
    }
    return missing;
}

ResourceChoice chooseResourceFolder(const std::vector<std::string>& candidates) {
    ResourceChoice choice;
    bool passedOver = false;
    for (const std::string& folder : candidates) {
        std::error_code ec;
        if (!fs::exists(folder, ec))
            continue; // not there at all: nothing to tell
        const std::vector<std::string> missing = missingResources(folder);
        if (missing.empty()) {
            choice.folder = folder;
            if (passedOver)
                choice.notes += "ORN: using the resources in " + folder + "\n";
            return choice;
        }
        passedOver = true;
        for (const std::string& name : missing)
            choice.notes +=
                "ORN: resource \"" + name + "\" is missing: looked for " + (fs::path(folder) / name).string() + "\n";
    }
    choice.notes += "ORN: no folder holds all of the editor's resources (looked in";
    for (std::size_t i = 0; i < candidates.size(); ++i)
        choice.notes += (i ? ", " : " ") + candidates[i];
    choice.notes += candidates.empty() ? " no folder)\n" : ")\n";
    return choice;
}

} // namespace orn
