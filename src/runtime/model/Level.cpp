// orn::Level: the public face of the level model for games (include/orn/Level.hpp).
// Loading and drawing are LevelModel's, the same code the editor uses; this
// file adds the root folder, the report of what went wrong, lookup by name
// and the off-screen picture.
#include <orn/Level.hpp>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Err.hpp>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "io/BoundedReader.h"
#include "io/ImageLoading.h"
#include "io/Paths.h"
#include "particles/ParticleSystem.h"
#include "model/LevelModel.h"
#include "model/LoadReport.h"
#include "shaders/ErrorCapture.h"
#include "shaders/ItemShader.h"
#include "tilemap/TileMap.h"

namespace fs = std::filesystem;

namespace orn {

struct Level::Impl {
    LevelModel model;
};

namespace {

// The first lines of a compiler's log, joined by " | " so one problem stays one entry.
std::string firstLines(const std::string& log, std::size_t count = 4) {
    std::istringstream in(log);
    std::string line, out;
    std::size_t taken = 0;
    while (taken < count && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        out += (out.empty() ? "" : " | ") + line;
        ++taken;
    }
    return out.empty() ? std::string("the graphics driver gave no message") : out;
}

// The root a level's paths are relative to when the game names none: the
// folder holding its "Projects" folder, i.e. the one above the project file's.
std::string defaultRoot(const std::string& projectFile) {
    const fs::path folder = fs::path(projectFile).parent_path();
    if (folder.empty())
        return "..";
    return folder.has_parent_path() ? folder.parent_path().string() : std::string(".");
}

void reportAssets(LevelModel& model, LoadResult& result, std::set<const Asset*>& brokenShaders) {
    for (auto& [name, asset] : model.assets) {
        if (asset.outsideRoot) {
            // Never opened, so nothing else is said about it.
            if (isShaderKind(asset.kind))
                brokenShaders.insert(&asset);
            result.problems.push_back(
                {LoadProblem::Kind::OutsideRoot, asset.path, "outside the level's root folder: " + asset.path});
            continue;
        }
        if (asset.kind == KindTexture) {
            if (asset.texture.getSize().x > 0 && asset.texture.getSize().y > 0)
                continue;
            std::error_code ec;
            if (!fs::exists(asset.path, ec)) {
                result.problems.push_back({LoadProblem::Kind::MissingFile, asset.path, "missing file: " + asset.path});
                continue;
            }
            if (!fileio::isRegularFile(asset.path)) {
                result.problems.push_back(
                    {LoadProblem::Kind::NotRegularFile, asset.path, "not a regular file: " + asset.path});
                continue;
            }
            // The reader's reason (a broken file, or the texture memory
            // budget): the image is not decoded a second time to find it.
            const std::string& why = asset.loadFailure;
            result.problems.push_back({LoadProblem::Kind::UnreadableImage, asset.path,
                                       "unreadable image: " + asset.path + (why.empty() ? "" : " (" + why + ")")});
        } else if (isShaderKind(asset.kind)) {
            if (!fileio::isRegularFile(asset.path)) {
                brokenShaders.insert(&asset);
                std::error_code ec;
                if (fs::exists(asset.path, ec))
                    result.problems.push_back(
                        {LoadProblem::Kind::NotRegularFile, asset.path, "not a regular file: " + asset.path});
                else
                    result.problems.push_back(
                        {LoadProblem::Kind::MissingFile, asset.path, "missing file: " + asset.path});
                continue;
            }
            std::string log;
            bool compiled = false;
            {
                ErrorCapture capture(log);
                compiled = testCompile(asset.path, asset.kind);
            }
            if (!compiled) {
                brokenShaders.insert(&asset);
                result.problems.push_back(
                    {LoadProblem::Kind::ShaderError, asset.path, "shader error: " + asset.path + ": " + firstLines(log)});
            }
        }
    }
}

// Items whose program did not build although each of their shaders compiles
// alone (a vertex and a fragment shader that do not link).
void reportItemShaders(LevelModel& model, LoadResult& result, const std::set<const Asset*>& brokenShaders) {
    for (auto& [name, item] : model.items) {
        if (!item.hasShader() || brokenShaders.count(item.fragmentShader) || brokenShaders.count(item.vertexShader))
            continue;
        std::string log;
        bool built = false;
        {
            ErrorCapture capture(log);
            built = buildItemShader(item);
        }
        if (!built)
            result.problems.push_back({LoadProblem::Kind::ShaderError, std::string(),
                                       "shader error: item \"" + name + "\": " + firstLines(log)});
    }
}

} // namespace

std::string LoadResult::text() const {
    std::string out;
    for (const LoadProblem& problem : problems)
        out += problem.message + "\n";
    return out;
}

Level::Level() : impl(std::make_unique<Impl>()) {}
Level::~Level() = default;
Level::Level(Level&&) noexcept = default;
Level& Level::operator=(Level&&) noexcept = default;

LoadResult Level::loadFromFile(const std::string& projectFile, const std::string& rootFolder) {
    LoadResult result;
    impl = std::make_unique<Impl>();
    const ErrorCapture::Silence quiet; // the problems are the result, not text on the game's streams
    LevelModel& model = impl->model;
    const std::string root = rootFolder.empty() ? defaultRoot(projectFile) : rootFolder;
    std::string buildLog;
    LoadReport report;
    bool complete = false;
    {
        // The graphics library's complaints become the problems listed below,
        // not text on the game's error stream.
        ErrorCapture capture(buildLog);
        complete = model.load(projectFile, root, &report);
    }
    if (report.refused || (!complete && model.items.empty() && model.assets.empty() && report.notes.empty())) {
        // Nothing was read: the reader refused the file, or there is none.
        std::error_code ec;
        const std::string why = report.refused ? report.refusal : fs::exists(projectFile, ec) ? "not a readable file"
                                                                                                : "no such file";
        impl = std::make_unique<Impl>();
        result.problems.push_back({LoadProblem::Kind::Unreadable, projectFile, projectFile + ": " + why});
        return result;
    }
    result.opened = true;
    // What the reader left out, line by line. Its other notes (textures and
    // shaders that could not be read, files outside the root) are reported
    // below by kind, or are not problems for a game.
    bool leftOut = false;
    for (const LoadNote& note : report.notes) {
        if (!note.dropped)
            continue;
        leftOut = true;
        result.problems.push_back({LoadProblem::Kind::DroppedItem, projectFile,
                                   projectFile + ":" + std::to_string(note.line) + ": left out: " + note.text});
    }
    if (!complete && !leftOut)
        result.problems.push_back({LoadProblem::Kind::DroppedItem, projectFile,
                                   projectFile + ": the file ends before every line it announces; the rest was left out"});
    std::set<const Asset*> brokenShaders;
    reportAssets(model, result, brokenShaders);
    reportItemShaders(model, result, brokenShaders);
    model.shaderErrorText.clear();
    return result;
}

void Level::allowOutsideFiles(bool allowed) { fileio::setOutsideFilesAllowed(allowed); }

std::vector<std::string> Level::itemNames() const {
    std::vector<std::string> names;
    for (const auto& [name, item] : impl->model.items)
        names.push_back(name);
    return names;
}

bool Level::hasItem(const std::string& name) const {
    return impl->model.items.contains(name);
}

sf::Transformable* Level::transformOf(const std::string& name) {
    Object* item = impl->model.items.find(name);
    return item ? item->transformable() : nullptr;
}

const sf::Transformable* Level::transformOf(const std::string& name) const {
    const Object* item = impl->model.items.find(name);
    return item ? item->transformable() : nullptr;
}

bool Level::setVisible(const std::string& name, bool visible) {
    Object* item = impl->model.items.find(name);
    if (!item)
        return false;
    item->visible = visible;
    return true;
}

bool Level::isVisible(const std::string& name) const {
    const Object* item = impl->model.items.find(name);
    return item && item->visible;
}

void Level::update(sf::Time elapsed) {
    impl->model.stepParticleSystems(elapsed);
}

void Level::runParticleThreads(bool run) {
    for (auto& [name, item] : impl->model.items)
        if (item.particleSystem)
            item.particleSystem->setUseThread(run);
}

void Level::setShaderTime(float seconds) {
    impl->model.fixedShaderTime = seconds;
}

void Level::useShaderClock() {
    impl->model.fixedShaderTime.reset();
}

sf::Image Level::render(sf::Vector2u size, const ViewPoint& camera) const {
    sf::RenderTexture target;
    sf::ContextSettings context;
    context.antialiasingLevel = 4;
    if (size.x == 0 || size.y == 0 || !target.create(size.x, size.y, context))
        return sf::Image();
    sf::View view;
    view.setCenter(camera.center);
    view.setSize(static_cast<float>(size.x) * camera.zoom, static_cast<float>(size.y) * camera.zoom);
    target.clear(EditorBackground);
    target.setView(view);
    target.draw(*this);
    target.display();
    return target.getTexture().copyToImage();
}

void Level::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    target.draw(impl->model, states);
}

} // namespace orn
