#include "app/TmxLevel.h"

#include <SFML/Graphics/Texture.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "scene/Scene.h"
#include "scene/TmxScene.h"
#include "scene/TransformType.h"
#include "tilemap/TmxImport.h"

namespace fs = std::filesystem;

namespace orn {

namespace {

// Restores the working folder when it goes.
struct WorkingFolder {
    std::filesystem::path before = std::filesystem::current_path();
    ~WorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(before, ec);
    }
};

} // namespace

int convertTmxToLevel(const std::string& in, const std::string& out, const std::string& mapRoot) {
    std::error_code ec;
    const fs::path levelFile = fs::absolute(out, ec).lexically_normal();
    const fs::path levelFolder = levelFile.parent_path() / levelFile.stem();
    const fs::path root = levelFile.parent_path().parent_path();
    if (ec || levelFile.stem().empty() || levelFile.parent_path() == root) {
        std::cerr << "orn convert: " << out << " cannot be a level: it needs a folder (\"Projects\") above it\n";
        return ExitUsageError;
    }
    TmxImport plan;
    std::string reason;
    if (!loadTmxImport(in, plan, reason, std::min<std::uint32_t>(sf::Texture::getMaximumSize(), MaxStripWidth),
                       mapRoot)) {
        std::cerr << "orn convert: cannot read " << in << ": " << reason << "\n";
        return ExitProblems;
    }
    for (const std::string& note : plan.leftOut)
        std::cerr << "orn convert: " << note << "\n";
    if (plan.layers.empty() && plan.objects.empty() && plan.properties.list.empty()) {
        std::cerr << "orn convert: " << in << " has no layer, object or property that can be converted\n";
        return ExitProblems;
    }
    // The scene names files relative to the working folder: work in the root.
    WorkingFolder keep;
    fs::current_path(root, ec);
    const std::string folder = levelFolder.lexically_relative(root).generic_string();
    if (ec || (!fs::create_directories(folder, ec) && !fs::is_directory(folder, ec))) {
        std::cerr << "orn convert: cannot make the level folder " << levelFolder.string() << "\n";
        return ExitProblems;
    }
    TransformType gizmo;
    bool autoUpdate = false, quiet = true, multiple = false;
    Scene scene(&gizmo, &autoUpdate, &quiet, &multiple);
    TmxImportResult imported;
    std::vector<std::string> notes;
    const bool done = importTmx(scene, plan, folder, sf::Vector2f(), imported, reason, notes);
    for (const std::string& note : notes)
        std::cerr << "orn convert: " << note << "\n";
    if (!done) {
        std::cerr << "orn convert: " << in << " was not converted: " << reason << "\n";
        return ExitProblems;
    }
    if (!scene.save(folder, &reason)) {
        std::cerr << "orn convert: could not write " << out << ": " << reason << "\n";
        return ExitProblems;
    }
    return ExitClean;
}


} // namespace orn
