// orn::Level: the public face of the level model for games (include/orn/Level.hpp).
// Loading and drawing are LevelModel's, the same code the editor uses; this
// file adds the root folder, the report of what went wrong, lookup by name
// and the off-screen picture.
#include <orn/Level.hpp>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "io/BoundedReader.h"
#include "io/ImageLoading.h"
#include "io/Paths.h"
#include "model/Bounds.h"
#include "model/LevelCheck.h"
#include "model/LevelModel.h"
#include "model/LoadReport.h"
#include "particles/ParticleSystem.h"
#include "shaders/ErrorCapture.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

namespace fs = std::filesystem;

namespace orn {

// Keeps LevelModel out of the public header. Each load makes a new Impl, so nothing of an earlier
// level survives into the next.
struct Level::Impl {
    LevelModel model;
};

namespace {

// Runs after the load and works out from each asset's state what went wrong with it. Shaders found
// broken go into `brokenShaders`, so that reportItemShaders does not blame the items using them a
// second time.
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
            // A texture with a size did load. Only one without is looked into, from the plainest
            // cause to the least: no file, not a regular file, then a file that could not be read
            // as an image.
            if (asset.texture.getSize().x > 0 && asset.texture.getSize().y > 0)
                continue;
            if (!fileio::exists(asset.path)) {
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
            // One test covers both a missing path and a folder; exists then tells which of the two
            // to report.
            if (!fileio::isRegularFile(asset.path)) {
                brokenShaders.insert(&asset);
                if (fileio::exists(asset.path))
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
                // The capture ends with this block, before `log` is read below.
                ErrorCapture capture(log);
                compiled = testCompile(asset.path, asset.kind);
            }
            if (!compiled) {
                brokenShaders.insert(&asset);
                // The last field is the line in the shader source, or 0 when the log names none.
                result.problems.push_back({LoadProblem::Kind::ShaderError, asset.path,
                                           "shader error: " + asset.path + ": " + firstLogLines(log),
                                           firstLogLine(log)});
            }
        }
    }
}

// Items whose program did not build although each of their shaders compiles
// alone (a vertex and a fragment shader that do not link).
void reportItemShaders(LevelModel& model, LoadResult& result, const std::set<const Asset*>& brokenShaders) {
    for (auto& [name, item] : model.items) {
        // An item may have just one of the two shaders. The other pointer is then null, which the
        // set never holds, so count gives 0 for it.
        if (!item.hasShader() || brokenShaders.count(item.fragmentShader) || brokenShaders.count(item.vertexShader))
            continue;
        std::string log;
        bool built = false;
        {
            ErrorCapture capture(log);
            built = buildItemShader(item);
        }
        // The path stays empty because the fault lies in the pairing of two shaders, not in one
        // file; the message names the item instead.
        if (!built)
            result.problems.push_back({LoadProblem::Kind::ShaderError, std::string(),
                                       "shader error: item \"" + name + "\": " + firstLogLines(log)});
    }
}

} // namespace

// One message a line, each ending in a newline; an empty string when there are no problems.
std::string LoadResult::text() const {
    std::string out;
    for (const LoadProblem& problem : problems)
        out += problem.message + "\n";
    return out;
}

Level::Level() : impl(std::make_unique<Impl>()) {}
Level::~Level() = default;
// A moved-from Level has no impl, and the accessors below use it without a test. Load into it or
// assign to it before asking it anything.
Level::Level(Level&&) noexcept = default;
Level& Level::operator=(Level&&) noexcept = default;

LoadResult Level::loadFromFile(const std::string& projectFile, const std::string& rootFolder) {
    // An empty root folder means the default one, worked out from the project file's path by
    // defaultLevelRoot.
    return load(projectFile, rootFolder.empty() ? defaultLevelRoot(projectFile) : rootFolder, nullptr);
}

LoadResult Level::loadThrough(const FileOpener& open, const std::string& projectFile, const std::string& rootFolder) {
    // Every file the load reads (the project file, images, shader sources)
    // comes from the game's opener; paths stay as the level names them.
    const fileio::ScopedOpener through(open ? &open : nullptr);
    return load(projectFile, rootFolder.empty() ? defaultLevelRoot(projectFile) : rootFolder, nullptr);
}

LoadResult Level::loadFromMemory(const std::string& projectText, const std::string& rootFolder,
                                 const std::string& name) {
    // The non-null text makes load parse it instead of opening a file, and `name` only labels the
    // messages. The root is used as given, with no default for an empty one.
    return load(name, rootFolder, &projectText);
}

// The common path of the three public loads: build the model, decide whether there is a level at
// all, then list what was left out and which assets and programs failed.
LoadResult Level::load(const std::string& projectFile, const std::string& root, const std::string* text) {
    LoadResult result;
    // The previous level ends here, even if this load fails. Pointers from transformOf and tile
    // map references into it must not be used afterwards.
    impl = std::make_unique<Impl>();
    const ErrorCapture::Silence quiet; // the problems are the result, not text on the game's streams
    LevelModel& model = impl->model;
    std::string buildLog;
    LoadReport report;
    bool complete = false;
    {
        // The graphics library's complaints become the problems listed below,
        // not text on the game's error stream.
        ErrorCapture capture(buildLog);
        complete = text ? model.loadText(*text, root, &report) : model.load(projectFile, root, &report);
    }
    // Ending early is not enough to count as unreadable. If even one item, asset or note came out
    // of the file, the level counts as opened and its losses are listed below.
    if (report.refused || (!complete && model.items.empty() && model.assets.empty() && report.notes.empty())) {
        // Nothing was read: the reader refused the file, or there is none.
        const std::string why = report.refused                ? report.refusal
                                : text                        ? "no level"
                                : fileio::exists(projectFile) ? "not a readable file"
                                                              : "no such file";
        // A refused file may have left parts in the model; a fresh Impl makes the level empty
        // again.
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
        // Remembered so that the general message about a short file is added only when no single
        // line has explained the loss.
        leftOut = true;
        result.problems.push_back({LoadProblem::Kind::DroppedItem, projectFile,
                                   projectFile + ":" + std::to_string(note.line) + ": left out: " + note.text,
                                   note.line});
    }
    // Covers a file that simply stops, with no dropped line to point at. One problem then stands
    // for the whole missing rest.
    if (!complete && !leftOut)
        result.problems.push_back(
            {LoadProblem::Kind::DroppedItem, projectFile,
             projectFile + ": the file ends before every line it announces; the rest was left out"});
    std::set<const Asset*> brokenShaders;
    // Must come before reportItemShaders, which reads the set filled here. The set holds addresses
    // of the model's assets, so the assets must stay where they are between the two calls.
    reportAssets(model, result, brokenShaders);
    reportItemShaders(model, result, brokenShaders);
    model.shaderErrorText.clear();
    return result;
}

// The reference points into impl, so it ends with the next load or when the level is destroyed.
const LevelModel& LevelModelAccess::of(const Level& level) { return level.impl->model; }

// The setting belongs to the file layer and not to one level, so it has to be made before the
// loads it is meant for.
void Level::allowOutsideFiles(bool allowed) { fileio::setOutsideFilesAllowed(allowed); }

std::vector<std::string> Level::itemNames() const {
    std::vector<std::string> names;
    for (const auto& [name, item] : impl->model.items)
        names.push_back(name);
    return names;
}

bool Level::hasItem(const std::string& name) const { return impl->model.items.contains(name); }

// Null for an unknown name and for an item that has nothing to transform. The pointer belongs to
// the level.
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
    // An unknown name reads as not visible; hasItem tells the two cases apart.
    return item && item->visible;
}

void Level::update(sf::Time elapsed) { impl->model.stepParticleSystems(elapsed); }

void Level::runParticleThreads(bool run) {
    for (auto& [name, item] : impl->model.items)
        if (item.particleSystem)
            item.particleSystem->setUseThread(run);
}

// The given time stays in place until useShaderClock empties it, so a game that drives time itself
// calls this before each draw.
void Level::setShaderTime(float seconds) { impl->model.fixedShaderTime = seconds; }

void Level::useShaderClock() { impl->model.fixedShaderTime.reset(); }

// Draws the level into a picture of `size` pixels, over EditorBackground. The image is empty when
// a side is 0 or the render target cannot be created.
sf::Image Level::render(sf::Vector2u size, const ViewPoint& camera) const {
    sf::RenderTexture target;
    sf::ContextSettings context;
    context.antialiasingLevel = 4;
    if (size.x == 0 || size.y == 0 || !target.create(size.x, size.y, context))
        return sf::Image();
    sf::View view;
    view.setCenter(camera.center);
    // The zoom multiplies the world area shown, so a larger value shows more: 800x600 pixels at
    // zoom 2 cover 1600x1200 world units.
    view.setSize(static_cast<float>(size.x) * camera.zoom, static_cast<float>(size.y) * camera.zoom);
    target.clear(EditorBackground);
    target.setView(view);
    target.draw(*this);
    // SFML brings the target's texture up to date only here; copying it earlier could give an
    // unfinished picture.
    target.display();
    return target.getTexture().copyToImage();
}

void Level::draw(sf::RenderTarget& target, sf::RenderStates states) const { target.draw(impl->model, states); }

} // namespace orn

// ==== for games: parts of the level, tile maps, items' looks, uniforms ====

namespace orn {

void LayerRange::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    level->drawLayers(target, first, last, states);
}

std::vector<int> Level::layersInUse() const {
    // One slot for each signed 8-bit layer, shifted by 128 so that -128 lands at 0 and 127 at 255.
    // Walking the slots gives the layers in rising order without duplicates. Hidden items count
    // too.
    bool used[256] = {};
    for (const auto& [name, item] : impl->model.items)
        if (!item.marker) // markers draw nothing
            used[item.layer + 128] = true;
    std::vector<int> layers;
    for (int i = 0; i < 256; ++i)
        if (used[i])
            layers.push_back(i - 128);
    return layers;
}

void Level::drawLayers(sf::RenderTarget& target, int first, int last, sf::RenderStates states) const {
    // A reversed range draws nothing and is not swapped.
    if (first > last)
        return;
    impl->model.drawItems(target, states, first, last);
}

TileMapRef Level::tileMap(const std::string& name) {
    Object* item = impl->model.items.find(name);
    // An unknown name and an item of another kind both give an empty reference, which its methods
    // answer with empty values, -1 or false.
    return TileMapRef(item && item->tileMap ? item->tileMap.get() : nullptr);
}

sf::Vector2u TileMapRef::size() const { return map ? sf::Vector2u(map->width, map->height) : sf::Vector2u(); }

// The size in the map's own units, before its scale; cellBounds gives a cell's size in the world.
sf::Vector2f TileMapRef::tileSize() const {
    return map ? sf::Vector2f(static_cast<float>(map->tileWidth), static_cast<float>(map->tileHeight)) : sf::Vector2f();
}

// Takes the point back into the map's own space, where the cells form a plain grid from (0, 0), so
// a moved, rotated or scaled map needs no special case.
std::optional<sf::Vector2u> TileMapRef::cellAt(sf::Vector2f worldPoint) const {
    if (!map || map->tileWidth == 0 || map->tileHeight == 0)
        return std::nullopt;
    const sf::Vector2f local = map->getInverseTransform().transformPoint(worldPoint);
    // With tiles 32 wide, a local x of 70 gives 2.19 and so column 2. A local x of -5 must give -1
    // and be turned down; cutting off the fraction instead would make it column 0.
    const float column = std::floor(local.x / static_cast<float>(map->tileWidth));
    const float row = std::floor(local.y / static_cast<float>(map->tileHeight));
    // Written as a negated "inside" test so that NaN, which fails each comparison, is turned down
    // as well. It must come before the casts, since converting a negative or too large float to
    // unsigned is undefined.
    if (!(column >= 0.f && row >= 0.f && column < static_cast<float>(map->width) &&
          row < static_cast<float>(map->height)))
        return std::nullopt;
    return sf::Vector2u(static_cast<unsigned>(column), static_cast<unsigned>(row));
}

// With 32x16 tiles, cell (2, 1) is the local rectangle at (64, 16), 32 by 16, which then goes
// through the map's transform. For a rotated map the result is the upright box around the cell,
// larger than the cell itself.
sf::FloatRect TileMapRef::cellBounds(sf::Vector2u cell) const {
    if (!map || cell.x >= map->width || cell.y >= map->height)
        return sf::FloatRect();
    const float w = static_cast<float>(map->tileWidth), h = static_cast<float>(map->tileHeight);
    return map->getTransform().transformRect(
        sf::FloatRect(static_cast<float>(cell.x) * w, static_cast<float>(cell.y) * h, w, h));
}

// Gives -1 for no map, a cell outside it, or a grid that does not match the map's stated size.
// Without that last test the indexing below could run past the stored columns.
int TileMapRef::tile(sf::Vector2u cell) const {
    if (!map || cell.x >= map->width || cell.y >= map->height || !map->hasConsistentGrid())
        return -1;
    // Columns come first: x picks the column and y the entry in it.
    return map->tiles[cell.x][cell.y];
}

bool TileMapRef::setTile(sf::Vector2u cell, std::uint16_t index) {
    // The range of the cell is left to the map's own setTile, whose answer is passed on.
    return map && map->hasConsistentGrid() && map->setTile(cell.x, cell.y, index);
}

sf::Transformable* TileMapRef::transform() { return map; }

// The box in world coordinates, after the item's transform. Unknown names, particle systems
// without vertices and the remaining kinds give an empty rectangle.
sf::FloatRect Level::boundsOf(const std::string& name) const {
    const Object* item = impl->model.items.find(name);
    if (!item)
        return sf::FloatRect();
    if (item->sprite)
        return item->sprite->getGlobalBounds();
    if (item->tileMap) {
        // Both factors become floats before they are multiplied, so the size of a very large map
        // cannot wrap around as an integer.
        const TileMap& map = *item->tileMap;
        return map.getTransform().transformRect(
            sf::FloatRect(0.f, 0.f, static_cast<float>(map.width) * static_cast<float>(map.tileWidth),
                          static_cast<float>(map.height) * static_cast<float>(map.tileHeight)));
    }
    if (item->particleSystem) {
        const ParticleSystem& system = *item->particleSystem;
        // The system may be updated on a thread of its own (see runParticleThreads). The lock is
        // held until the box is done, so the vertices cannot change during the walk.
        std::lock_guard<std::recursive_mutex> lock(system.updateMutex);
        if (system.vertices.empty())
            return sf::FloatRect();
        // Starts from a real vertex and not from (0, 0), which would stretch the box to the
        // origin. Vertices (5, 5) and (9, 7) give a box at (5, 5), 4 by 2.
        sf::Vector2f low = system.vertices.front().position, high = low;
        for (const sf::Vertex& v : system.vertices) {
            low = sf::Vector2f(std::min(low.x, v.position.x), std::min(low.y, v.position.y));
            high = sf::Vector2f(std::max(high.x, v.position.x), std::max(high.y, v.position.y));
        }
        return system.getTransform().transformRect(sf::FloatRect(low, high - low));
    }
    return sf::FloatRect();
}

sf::FloatRect Level::bounds() const {
    sf::FloatRect all;
    bool any = false;
    for (const auto& [name, item] : impl->model.items) {
        // Hidden items, markers and layer 127, the highest an item can have, do not count towards
        // the level's extent.
        if (!item.visible || item.layer >= 127 || item.marker)
            continue;
        const sf::FloatRect b = boundsOf(name);
        orn::growBounds(all, any, b);
    }
    return all;
}

// Transparent is also a colour an item can have, so use hasItem to find out whether the name
// exists.
sf::Color Level::colorOf(const std::string& name) const {
    const Object* item = impl->model.items.find(name);
    return item ? item->color : sf::Color::Transparent;
}

bool Level::setColor(const std::string& name, sf::Color color) {
    Object* item = impl->model.items.find(name);
    if (!item)
        return false;
    // The item's own colour is what colorOf and valuesOf read, while the sprite and the tile map
    // hold copies. They must change together, or the picture and the stored value drift apart.
    item->color = color;
    if (item->sprite)
        item->sprite->setColor(color);
    if (item->tileMap) {
        item->tileMap->color = color;
        // As after a load, a field written directly needs this flag before the map's geometry
        // follows.
        item->tileMap->needsRebuild = true;
    }
    return true;
}

sf::IntRect Level::textureRectOf(const std::string& name) const {
    const Object* item = impl->model.items.find(name);
    return item && item->sprite ? item->sprite->getTextureRect() : sf::IntRect();
}

namespace {

// Sets `uniform` of item `itemName` from `bytes` when the item's shaders
// declare it with `type`.
UniformResult setUniformBytes(LevelModel& model, const std::string& itemName, const std::string& uniform,
                              UniformType type, const void* bytes) {
    // `bytes` must hold at least uniformTypeSize(type) bytes; nothing here can check that.
    Object* item = model.items.find(itemName);
    if (!item)
        return UniformResult::NoSuchItem;
    // The answers have a rank: Set beats WrongType, which beats NoSuchUniform. If the fragment
    // shader declares the uniform as a float and the vertex shader as an int, setting a float
    // gives Set, because one stage took it.
    UniformResult result = UniformResult::NoSuchUniform;
    // A uniform both stages declare gets the value in both, as the editor's tabs keep one per stage.
    const std::pair<Asset*, std::vector<std::uint8_t>*> stages[] = {{item->fragmentShader, &item->fragmentValues},
                                                                    {item->vertexShader, &item->vertexValues}};
    for (const auto& [asset, values] : stages) {
        if (!asset)
            continue;
        for (std::size_t i = 0; i < asset->uniformNames.size(); ++i) {
            if (asset->uniformNames[i] != uniform)
                continue;
            if (asset->uniformTypes[i] != type) {
                if (result != UniformResult::Set)
                    result = UniformResult::WrongType;
                continue;
            }
            // Must come before uniformSlot: the slot points into this vector, and resizing it
            // afterwards could move the storage.
            resizeValues(*values, asset->uniformBytes);
            std::uint8_t* slot = uniformSlot(*values, *asset, static_cast<int>(i));
            if (!slot)
                continue;
            // The types were found equal above, so the declared size is also the size of what the
            // caller passed.
            std::memcpy(slot, bytes, uniformTypeSize(asset->uniformTypes[i]));
            // The value is kept in the item's bytes and also handed to its shader; writing only
            // one would leave the stored and the drawn value apart.
            applyUniform(*asset, static_cast<int>(i), slot, item->shader);
            result = UniformResult::Set;
        }
    }
    return result;
}

} // namespace

// The C++ type of the argument picks the uniform type and nothing is converted: passing 1 for a
// float uniform gives WrongType, so write 1.f.
UniformResult Level::setUniform(const std::string& item, const std::string& uniform, float value) {
    return setUniformBytes(impl->model, item, uniform, UniformType::Float, &value);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, int value) {
    // Copied into exactly 32 bits, so the stored form does not depend on the size of int.
    const std::int32_t stored = value;
    return setUniformBytes(impl->model, item, uniform, UniformType::Int, &stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, bool value) {
    // Stored as one byte, 0 or 1, since the size of a C++ bool is up to the platform.
    const std::uint8_t stored = value ? 1 : 0;
    return setUniformBytes(impl->model, item, uniform, UniformType::Bool, &stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Vec2 value) {
    // The components go into a plain array, so they lie side by side in a known order whatever the
    // layout of the SFML type. The overloads below do the same.
    const float stored[2] = {value.x, value.y};
    return setUniformBytes(impl->model, item, uniform, UniformType::Vec2, stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Vec3 value) {
    const float stored[3] = {value.x, value.y, value.z};
    return setUniformBytes(impl->model, item, uniform, UniformType::Vec3, stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Vec4 value) {
    const float stored[4] = {value.x, value.y, value.z, value.w};
    return setUniformBytes(impl->model, item, uniform, UniformType::Vec4, stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Ivec2 value) {
    // Whole-number vectors are stored as 32-bit components, like the single int above.
    const std::int32_t stored[2] = {value.x, value.y};
    return setUniformBytes(impl->model, item, uniform, UniformType::Ivec2, stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Ivec3 value) {
    const std::int32_t stored[3] = {value.x, value.y, value.z};
    return setUniformBytes(impl->model, item, uniform, UniformType::Ivec3, stored);
}

UniformResult Level::setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Ivec4 value) {
    const std::int32_t stored[4] = {value.x, value.y, value.z, value.w};
    return setUniformBytes(impl->model, item, uniform, UniformType::Ivec4, stored);
}

} // namespace orn
