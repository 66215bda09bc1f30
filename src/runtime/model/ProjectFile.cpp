// The project file (".orn"): a stream of whitespace-separated tokens.
//
//   "#1.3" "\n#texture_loc\n" A "\n"
//   A asset lines:  kind path smooth repeated "\n"
//   "#other_objects\n" N "\n"
//   N item lines:   name r g b a kind textureIndex <fragment block> <vertex block>
//                   visible layer blend px py rotation sx sy ox oy <kind data> "\n"
//   shader block:   -1, or assetIndex byteCount <byteCount raw bytes> " "
//   kind data:      tile map: gap ttw tth W H tw th, then W*H tiles column by column
//                   sprite:   left top width height
//                   particle system: the 33-value particle record
//   then, when the level has any, the section of game data (runtime/ProjectSection.h)
//
// Asset indices count every asset line. Writing goes through the safe writer
// (io/SafeWriter.h): the old file is replaced only by a complete new one. Reading first parses
// the whole file into plain records (nothing in the scene changes meanwhile),
// refusing counts and sizes the file cannot back, then applies what was read.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <unordered_set>

#include "io/BoundedReader.h"
#include "io/ImageLoading.h"
#include "io/Paths.h"
#include "io/SafeWriter.h"
#include "io/StreamNumbers.h"
#include "model/LevelModel.h"
#include "model/Naming.h"
#include "model/ProjectData.h"
#include "model/ProjectSnapshot.h"
#include "model/Version.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

namespace {

// ---- writing ----------------------------------------------------------------

// Floats in the stream's default form; a value that could not be read back
// ("nan", "inf") is written as 0 so the file stays loadable.
float storable(float value) { return std::isfinite(value) ? value : 0.f; }

// Whether an asset's line names it: an asset whose path is not one token
// (or that has none) is written as an empty line, which the reader takes as
// no asset, so nothing refers to it.
bool lineNamesAsset(const Asset& asset) { return asset.kind != KindNone && LevelModel::pathIsStorable(asset.path); }

// The asset lines of a text, in order: every asset of the level, or those
// of a fragment.
using AssetLines = std::vector<const Asset*>;

int assetIndex(const AssetLines& assets, EntryKind kind, const void* target, bool byTexture) {
    if (!target)
        return -1;
    int index = 0;
    for (const Asset* asset : assets) {
        if (asset->kind == kind && (byTexture ? static_cast<const void*>(&asset->texture) : asset) == target)
            return lineNamesAsset(*asset) ? index : -1;
        ++index;
    }
    return -1;
}

using textio::appendStreamField;
using textio::appendStreamNumber;

void appendText(std::string& out, const std::string& text) {
    out += text;
    out += ' ';
}

// ---- the snapshot: what the text is made of, copied out of the level ---------

ProjectSnapshot::ShaderRef shaderRef(const AssetLines& assets, EntryKind kind, const Asset* asset,
                                     const std::vector<std::uint8_t>& values) {
    ProjectSnapshot::ShaderRef ref;
    ref.index = assetIndex(assets, kind, asset, false);
    if (ref.index >= 0)
        ref.values = values;
    return ref;
}

// Whether the entry has an item line: a marker (no drawable) lives in the section.
bool hasItemLine(const Object& item) { return item.transformable() && item.hasDrawable(); }

ProjectSnapshot::ItemLine itemLine(const AssetLines& assets, const std::string& name, const Object& item) {
    const ItemValues values = valuesOf(item);
    ProjectSnapshot::ItemLine line;
    line.name = LevelModel::pathIsStorable(name) ? name : LevelModel::storableItemName(name);
    line.color[0] = values.color.r;
    line.color[1] = values.color.g;
    line.color[2] = values.color.b;
    line.color[3] = values.color.a;
    // The kind written is the one whose data follows: what the drawable is.
    line.kind = item.drawableKind();
    line.texture = assetIndex(assets, KindTexture, item.texture, true);
    line.fragment = shaderRef(assets, KindFragmentShader, item.fragmentShader, item.fragmentValues);
    line.vertex = shaderRef(assets, KindVertexShader, item.vertexShader, item.vertexValues);
    line.visible = values.visible ? 1 : 0;
    line.layer = values.layer;
    line.blend = int(values.blend);
    const float transform[7] = {values.position.x, values.position.y, values.rotation, values.scale.x,
                                values.scale.y,    values.origin.x,   values.origin.y};
    for (int i = 0; i < 7; ++i)
        line.transform[i] = storable(transform[i]);
    if (item.tileMap) {
        const std::uint32_t fields[7] = {values.gap,       values.textureTileSize.x, values.textureTileSize.y,
                                         values.mapSize.x, values.mapSize.y,         values.tileSize.x,
                                         values.tileSize.y};
        std::copy(std::begin(fields), std::end(fields), std::begin(line.map));
        line.tiles = item.tileMap->tiles;
    } else if (item.sprite) {
        line.rect[0] = values.textureRect.left;
        line.rect[1] = values.textureRect.top;
        line.rect[2] = values.textureRect.width;
        line.rect[3] = values.textureRect.height;
    } else if (item.particleSystem) {
        appendRecord(line.record, *item.particleSystem); // under the system's lock: its worker may be running
    }
    return line;
}

ProjectSnapshot snapshotOf(const AssetLines& assets, const std::vector<const Registry<Object>::Entry*>& items,
                           const LevelModel* sectionOf) {
    ProjectSnapshot snapshot;
    snapshot.assets.reserve(assets.size());
    for (const Asset* asset : assets) {
        ProjectSnapshot::AssetLine line;
        line.named = lineNamesAsset(*asset);
        if (line.named) {
            const bool texture = asset->kind == KindTexture;
            line.kind = asset->kind;
            line.path = asset->path;
            line.smooth = texture && asset->texture.isSmooth();
            line.repeated = texture && asset->texture.isRepeated();
        }
        snapshot.assets.push_back(std::move(line));
    }
    snapshot.items.reserve(items.size());
    for (const auto* entry : items)
        if (hasItemLine(entry->second))
            snapshot.items.push_back(itemLine(assets, entry->first, entry->second));
    if (sectionOf)
        snapshot.section = projectfile::sectionText(*sectionOf);
    return snapshot;
}

// ---- the text of a snapshot ------------------------------------------------------

void writeShaderBlock(std::string& out, const ProjectSnapshot::ShaderRef& shader) {
    if (shader.index < 0) {
        out += "-1 ";
        return;
    }
    appendStreamField(out, shader.index);
    appendStreamField(out, shader.values.size());
    out.append(reinterpret_cast<const char*>(shader.values.data()), shader.values.size());
    out += ' ';
}

// The data of each kind after the common fields; the reader's apply
// functions below take them back in the same order.
void writeTileMapData(std::string& out, const ProjectSnapshot::ItemLine& line) {
    for (std::uint32_t v : line.map)
        appendStreamField(out, v);
    const std::uint32_t width = line.map[3], height = line.map[4];
    // The grid is most of a big level's text: room for a column's numbers
    // (at most five digits and a space each) is made once, then filled.
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::size_t start = out.size();
        out.resize(start + std::size_t(height) * 6);
        char* at = out.data() + start;
        char* const end = out.data() + out.size();
        for (std::uint32_t y = 0; y < height; ++y) {
            at = std::to_chars(at, end, line.tiles[x][y]).ptr;
            *at++ = ' ';
        }
        out.resize(static_cast<std::size_t>(at - out.data()));
    }
}

void writeItem(std::string& out, const ProjectSnapshot::ItemLine& line) {
    appendText(out, line.name);
    for (int channel : line.color)
        appendStreamField(out, channel);
    appendStreamField(out, line.kind);
    appendStreamField(out, line.texture);
    writeShaderBlock(out, line.fragment);
    writeShaderBlock(out, line.vertex);
    appendStreamField(out, line.visible);
    appendStreamField(out, line.layer);
    appendStreamField(out, line.blend);
    for (float v : line.transform)
        appendStreamField(out, v);
    if (line.kind == KindTileMap)
        writeTileMapData(out, line);
    else if (line.kind == KindSprite)
        for (int v : line.rect)
            appendStreamField(out, v);
    else
        out += line.record;
    out += '\n';
}

// Paths written on Windows use backslashes; this platform opens them with '/'.
std::string platformPath(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace

namespace {

// The text of a project file, made in one buffer: numbers are formatted
// without a stream (io/StreamNumbers.h, the same bytes as the stream's
// default form) and the buffer is sized once for what the text takes.
std::string writeProject(const ProjectSnapshot& snapshot) {
    std::size_t estimate = 64 + snapshot.assets.size() * 64 + snapshot.section.size();
    for (const auto& line : snapshot.items) {
        estimate +=
            160 + line.name.size() + line.fragment.values.size() + line.vertex.values.size() + line.record.size();
        if (line.kind == KindTileMap)
            estimate += std::size_t(line.map[3]) * line.map[4] * 6;
    }
    std::string out;
    out.reserve(estimate);
    out += orn::ProjectFileVersion;
    out += "\n#texture_loc\n";
    appendStreamNumber(out, snapshot.assets.size());
    out += '\n';
    for (const auto& asset : snapshot.assets) {
        if (!asset.named) {
            out += "0  0 0\n"; // read back as no asset; the positions of the others stay
            continue;
        }
        appendStreamField(out, asset.kind);
        appendText(out, asset.path);
        out += asset.smooth ? '1' : '0';
        out += ' ';
        out += asset.repeated ? '1' : '0';
        out += '\n';
    }
    out += "#other_objects\n";
    appendStreamNumber(out, snapshot.items.size());
    out += '\n';
    for (const auto& line : snapshot.items)
        writeItem(out, line);
    // Custom properties, types and markers follow the announced items, where a
    // reader of the item lines alone has stopped.
    out += snapshot.section;
    return out;
}

} // namespace

std::string LevelModel::projectText() const { return projectText(projectSnapshot()); }

std::string LevelModel::projectText(const ProjectSnapshot& snapshot) { return writeProject(snapshot); }

ProjectSnapshot LevelModel::projectSnapshot() const {
    AssetLines lines;
    lines.reserve(assets.size());
    for (const auto& entry : assets)
        lines.push_back(&entry.second);
    std::vector<const Registry<Object>::Entry*> all;
    all.reserve(items.size());
    for (const auto& entry : items)
        all.push_back(&entry);
    return snapshotOf(lines, all, this);
}

std::string LevelModel::projectText(const std::vector<std::string>& itemNames) const {
    const std::unordered_set<std::string> wanted(itemNames.begin(), itemNames.end());
    std::vector<const Registry<Object>::Entry*> chosen;
    for (const auto& entry : items)
        if (wanted.count(entry.first))
            chosen.push_back(&entry);
    AssetLines used;
    for (const auto& named : assets) {
        const Asset& asset = named.second; // a plain reference: C++17 lambdas cannot capture a structured binding
        const bool usedByOne = std::any_of(chosen.begin(), chosen.end(), [&](const auto* entry) {
            const Object& item = entry->second;
            return (asset.kind == KindTexture && item.texture == &asset.texture) || item.fragmentShader == &asset ||
                   item.vertexShader == &asset;
        });
        if (usedByOne)
            used.push_back(&asset);
    }
    ProjectSnapshot snapshot = snapshotOf(used, chosen, nullptr);
    // Markers, types, custom properties and designs of the chosen entries follow, as in a level.
    snapshot.section = projectfile::sectionText(*this, itemNames);
    return writeProject(snapshot);
}

bool LevelModel::save(const std::string& projectPath, std::string* reason) {
    const std::string text = projectText();

    // A killed earlier save may have left its temporary file beside the level.
    const std::string target = projectPath + ".orn";
    fileio::removeStaleTemporaries(target);
    const fileio::WriteResult result = fileio::writeFileSafely(target, text);
    if (!result && reason)
        *reason = result.reason;
    return result.written;
}

namespace {

// ---- reading: one apply per line kind, mirroring the writer ------------------

// What the asset lines became. Slot i is the asset of line i (none for empty
// and unknown lines): item lines refer to assets by that position. texture[i]
// is the texture items naming slot i draw with: one image named under several
// spellings of its path (or through links) is loaded once, and every item
// naming any of them shares that texture.
struct AppliedAssets {
    std::vector<Asset*> slots;
    std::vector<const sf::Texture*> textures;
};

std::string budgetText(std::uint64_t budget) {
    return budget >= (1u << 20) ? std::to_string(budget >> 20) + " MB" : std::to_string(budget) + " bytes";
}

// The texture of a texture asset line: shared with an already loaded asset of
// the same file, or loaded within what is left of the texture memory budget.
const sf::Texture* applyTexture(LevelModel& scene, Asset& asset, const projectfile::AssetLine& line,
                                std::map<fileio::FileIdentity, std::pair<const sf::Texture*, std::string>>& loaded,
                                LoadReport& notes) {
    fileio::FileIdentity identity;
    const bool identified = fileio::fileIdentity(asset.path, identity);
    const auto same = identified ? loaded.find(identity) : loaded.end();
    if (same != loaded.end()) {
        notes.note(line.line,
                   "\"" + line.path + "\" is the same file as \"" + same->second.second +
                       "\"; its items use that texture",
                   false);
        return same->second.first;
    }
    std::string why;
    asset.loadFailure.clear();
    const std::uint64_t used =
        scene.textureMemory() - std::uint64_t(asset.texture.getSize().x) * asset.texture.getSize().y * 4;
    const std::uint64_t budget = LevelModel::textureMemoryBudget();
    const std::uint64_t allowed = used < budget ? budget - used : 0;
    if (!fileio::loadTextureChecked(asset.path, asset.texture, &why, allowed)) {
        if (why == "over the texture memory budget")
            why = "the textures would take more than the texture memory budget of " + budgetText(budget);
        asset.loadFailure = why.empty() ? std::string("unreadable image") : why;
        notes.note(line.line, "the texture \"" + line.path + "\" could not be loaded: " + why, false);
    } else if (identified) {
        loaded.emplace(identity, std::make_pair(&asset.texture, line.path));
    }
    return &asset.texture;
}

// A path of the file as the platform opens it, under `root` unless it is absolute.
std::string underRoot(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty() || path.front() == '/')
        return path;
    return root.back() == '/' ? root + path : root + "/" + path;
}

// The asset lines into the registry. Files are opened under `root`; keys come
// from the stored paths, so names do not depend on where the level is kept.
AppliedAssets applyAssetLines(LevelModel& scene, const std::vector<projectfile::AssetLine>& lines,
                              const std::string& root, LoadReport& notes) {
    AppliedAssets applied;
    applied.slots.assign(lines.size(), nullptr);
    applied.textures.assign(lines.size(), nullptr);
    std::map<fileio::FileIdentity, std::pair<const sf::Texture*, std::string>> loaded;
    for (const auto& [name, asset] : scene.assets) {
        fileio::FileIdentity identity;
        if (asset.kind == KindTexture && asset.texture.getSize().x > 0 && fileio::fileIdentity(asset.path, identity))
            loaded.emplace(identity, std::make_pair(&asset.texture, asset.path));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const projectfile::AssetLine& line = lines[i];
        if (line.kind == KindNone) {
            scene.assets["None"];
            continue;
        }
        if (!isAssetKindNumber(line.kind)) {
            notes.note(line.line, "the asset kind " + std::to_string(line.kind) + " is unknown; the asset \"" +
                                      line.path + "\" was left out");
            continue; // not an asset kind: nothing to refer to
        }
        const std::string stored = platformPath(line.path);
        const std::string path = underRoot(root, stored);
        Asset& asset = scene.assets[LevelModel::assetKey(stored, 65535)];
        asset.kind = static_cast<EntryKind>(line.kind);
        asset.path = path;
        // A level opens files only inside its root folder (the one holding
        // "Projects", links resolved): a shared level naming "/etc/shadow" as
        // a shader or an image elsewhere on the disk reads nothing. The asset
        // stays named, so a save writes the line back unchanged.
        asset.outsideRoot = false;
        if (!fileio::liesInside(path, root)) {
            if (!fileio::outsideFilesAllowed()) {
                asset.outsideRoot = true;
                asset.texture = sf::Texture();
                asset.source.clear();
                notes.note(line.line, "\"" + line.path + "\" is outside the level's root folder: not loaded", false);
                applied.textures[i] = &asset.texture;
                asset.selected = false;
                applied.slots[i] = &asset;
                continue;
            }
            notes.note(line.line,
                       "\"" + line.path + "\" is outside the level's root folder (outside files are allowed)", false);
        }
        if (line.kind == KindTexture) {
            applied.textures[i] = applyTexture(scene, asset, line, loaded, notes);
            asset.texture.setSmooth(line.smooth);
            asset.texture.setRepeated(line.repeated);
        } else {
            std::string source;
            const fileio::ReadResult shader = readShaderFile(path, source);
            if (shader)
                discoverUniforms(asset, source);
            else
                notes.note(line.line, "the shader \"" + line.path + "\" could not be read: " + shader.reason, false);
            asset.source = std::move(source);
        }
        asset.selected = false;
        applied.slots[i] = &asset;
    }
    return applied;
}

void applyTileMapData(Object& item, projectfile::ItemLine& line) {
    TileMap& map = *item.tileMap;
    const ItemValues& values = line.values;
    map.textureGap = values.gap;
    map.textureTileWidth = values.textureTileSize.x;
    map.textureTileHeight = values.textureTileSize.y;
    map.tileWidth = values.tileSize.x;
    map.tileHeight = values.tileSize.y;
    map.width = values.mapSize.x;
    map.height = values.mapSize.y;
    map.tiles = std::move(line.tiles);
    map.color = item.color;
    map.needsRebuild = true;
    if (item.texture)
        map.texture = item.texture;
}

void applySpriteData(Object& item, const projectfile::ItemLine& line) {
    item.sprite->setColor(item.color);
    item.sprite->setTextureRect(line.values.textureRect);
    if (item.texture)
        item.sprite->setTexture(*item.texture, false);
}

// The record, with "max particles" lowered to what the particle memory allows
// (and the report saying so).
void applyParticleData(Object& item, const projectfile::ItemLine& line, LoadReport& notes) {
    std::istringstream record(line.record);
    record.imbue(std::locale::classic());
    std::uint32_t requested = 0;
    readRecord(record, *item.particleSystem, &requested);
    if (item.particleSystem->maxParticles < requested)
        notes.note(line.line, "item \"" + line.name + "\": max particles " + std::to_string(requested) +
                                  " is more than the particle memory allows; " +
                                  std::to_string(item.particleSystem->maxParticles) + " are kept");
    if (item.texture)
        item.particleSystem->setTexture(item.texture);
}

// How a report names an item's kind.
const char* kindName(EntryKind kind) {
    return kind == KindTileMap ? "tile map" : kind == KindSprite ? "sprite" : "particle system";
}

// A name that is already taken (twice in the file, or by an item of the
// scene) gets the next name free in both, so no line is merged into another
// item. Each rename is a note of the report: the next save writes the new name.
// Returns the renames whose old name no line keeps: the section's data for
// that name goes to the renamed item.
std::map<std::string, std::string> renameRepeatedItems(const LevelModel& scene,
                                                       std::vector<projectfile::ItemLine>& lines, LoadReport& notes) {
    std::map<std::string, std::string> renames;
    std::unordered_set<std::string> namesInFile;
    for (const projectfile::ItemLine& line : lines)
        namesInFile.insert(line.name);
    std::unordered_set<std::string> used; // names of the lines before this one
    auto taken = [&](const std::string& name) {
        return scene.items.contains(name) || namesInFile.count(name) != 0 || used.count(name) != 0;
    };
    for (projectfile::ItemLine& line : lines) {
        if (!naming::isSafeItemName(line.name)) {
            // A name becomes part of file names (an export proposes
            // "<name>.tmap" in the level's folder): "../x" would lead out.
            const std::string safe = naming::safeItemName(line.name);
            const std::string renamed = taken(safe) ? naming::freeName(safe, taken) : safe;
            notes.note(line.line, "The name \"" + line.name + "\" holds a path separator or \"..\": the " +
                                      kindName(line.kind) + " is now \"" + renamed + "\".");
            renames.emplace(line.name, renamed);
            line.name = renamed;
        } else if (scene.items.contains(line.name) || used.count(line.name) != 0) {
            const std::string renamed = naming::freeName(line.name, taken);
            notes.note(line.line, "The name \"" + line.name + "\" is used by more than one item: the " +
                                      kindName(line.kind) + " is now \"" + renamed + "\".");
            renames.emplace(line.name, renamed);
            line.name = renamed;
        }
        used.insert(line.name);
    }
    for (auto it = renames.begin(); it != renames.end();)
        it = used.count(it->first) != 0 ? renames.erase(it) : std::next(it);
    return renames;
}

// One item line: the entry of its name (created or updated), its drawable,
// asset references with their uniform values, the common fields and the
// transform, then the data of its kind. What the line names but cannot be
// used is noted in the report.
void applyItemLine(LevelModel& scene, projectfile::ItemLine& line, const AppliedAssets& applied, LoadReport& notes,
                   std::string& shaderMessages) {
    const std::vector<Asset*>& slots = applied.slots;
    auto slotOfKind = [&](int index, EntryKind kind) -> Asset* {
        if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
            return nullptr;
        Asset* asset = slots[static_cast<std::size_t>(index)];
        return asset && asset->kind == kind ? asset : nullptr;
    };
    const std::string itemName = "item \"" + line.name + "\": ";
    Object& item = scene.items[line.name];
    const ItemValues& values = line.values;
    item.color = values.color;
    item.kind = line.kind;
    if (line.kind == KindTileMap)
        item.makeTileMap();
    else if (line.kind == KindSprite)
        item.makeSprite();
    else
        item.makeParticleSystem();
    if (line.texture != -1) {
        const Asset* texture = slotOfKind(line.texture, KindTexture);
        item.texture = texture ? applied.textures[static_cast<std::size_t>(line.texture)] : nullptr;
        if (!texture)
            notes.note(line.line, itemName + "the texture index " + std::to_string(line.texture) +
                                      " names no texture; the item has none");
    }
    if (line.fragment.index != -1) {
        item.fragmentShader = slotOfKind(line.fragment.index, KindFragmentShader);
        item.fragmentValues = std::move(line.fragment.bytes);
        if (!item.fragmentShader) {
            item.fragmentValues.clear();
            notes.note(line.line, itemName + "the fragment shader index " + std::to_string(line.fragment.index) +
                                      " names no fragment shader; the item has none");
        }
    }
    if (line.vertex.index != -1) {
        item.vertexShader = slotOfKind(line.vertex.index, KindVertexShader);
        item.vertexValues = std::move(line.vertex.bytes);
        if (!item.vertexShader) {
            item.vertexValues.clear();
            notes.note(line.line, itemName + "the vertex shader index " + std::to_string(line.vertex.index) +
                                      " names no vertex shader; the item has none");
        }
    }
    // Every item's build messages are kept: a clean item read later does not
    // hide the error of one before it.
    std::string messages;
    loadItemShader(messages, item);
    shaderMessages += messages;
    item.visible = values.visible;
    item.layer = static_cast<std::int8_t>(static_cast<std::uint8_t>(values.layer & 0xff));
    if (values.layer < -128 || values.layer > 127)
        notes.note(line.line, itemName + "the layer " + std::to_string(values.layer) + " is outside -128 ... 127; " +
                                  std::to_string(item.layer) + " is used");
    item.blendMode = blendModeAt(values.blend);
    if (!isBlendChoice(values.blend))
        notes.note(line.line, itemName + "the blend mode " + std::to_string(int(values.blend)) +
                                  " is unknown; alpha blending is used");
    if (sf::Transformable* t = item.transformable()) {
        t->setPosition(values.position);
        t->setRotation(values.rotation);
        t->setScale(values.scale);
        t->setOrigin(values.origin);
    }
    if (item.tileMap && line.kind == KindTileMap)
        applyTileMapData(item, line);
    else if (item.sprite && line.kind == KindSprite)
        applySpriteData(item, line);
    else if (item.particleSystem && line.kind == KindParticleSystem)
        applyParticleData(item, line, notes);
}

} // namespace

bool LevelModel::load(const std::string& fileName, LoadReport* report) { return load(fileName, std::string(), report); }

bool LevelModel::load(const std::string& fileName, const std::string& rootFolder, LoadReport* report) {
    ReadFile read;
    readFile(fileName, read);
    return applyRead(std::move(read), rootFolder, report);
}

void LevelModel::readFile(const std::string& fileName, ReadFile& read, projectfile::ParseProgress* progress) {
    read = ReadFile();
    const std::string path = platformPath(fileName);
    // A killed save may have left its temporary file beside the level.
    fileio::removeStaleTemporaries(path);
    const fileio::ReadResult result = fileio::readFileBounded(path, projectfile::MaxProjectFileBytes, read.text);
    if (!result) {
        // A missing file is a level never saved; anything else is refused.
        if (result.status != fileio::ReadStatus::Missing) {
            read.report.refused = true;
            read.report.refusal = result.reason;
        }
        return;
    }
    read.parsed = projectfile::parse(read.text, read.data, &read.report, progress);
}

bool LevelModel::loadText(std::string text, const std::string& rootFolder, LoadReport* report) {
    ReadFile read;
    if (text.size() > projectfile::MaxProjectFileBytes) {
        read.report.refused = true;
        read.report.refusal = "the text is larger than a project file may be";
    } else {
        read.parsed = projectfile::parse(text, read.data, &read.report);
        read.text = std::move(text);
    }
    return applyRead(std::move(read), rootFolder, report);
}

bool LevelModel::applyRead(ReadFile read, const std::string& rootFolder, LoadReport* report) {
    LoadReport discarded;
    LoadReport& notes = report ? *report : discarded;
    if (read.report.refused) {
        notes.refused = true;
        notes.refusal = read.report.refusal;
    }
    notes.notes.insert(notes.notes.end(), read.report.notes.begin(), read.report.notes.end());
    if (!read.parsed)
        return false; // missing, or not a project file of this version: the scene is unchanged
    projectfile::ProjectData& data = read.data;

    const AppliedAssets applied = applyAssetLines(*this, data.assets, rootFolder, notes);
    const std::map<std::string, std::string> renamed = renameRepeatedItems(*this, data.items, notes);
    std::string shaderMessages;
    for (projectfile::ItemLine& line : data.items)
        applyItemLine(*this, line, applied, notes, shaderMessages);
    if (!data.items.empty())
        shaderErrorText = shaderMessages;
    bool sectionRead = true;
    if (!data.section.empty()) {
        std::vector<projectfile::SectionBlock> blocks;
        sectionRead = projectfile::splitSection(data.section, data.sectionLine, blocks, notes);
        projectfile::applySection(*this, blocks, notes, renamed);
    }
    // The file as it was, for a copy beside it before the first save over it.
    if (notes.dropsData())
        notes.original = std::move(read.text);
    return data.complete && sectionRead;
}
