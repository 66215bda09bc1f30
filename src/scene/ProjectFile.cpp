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
//
// Asset indices count every asset line. Writing goes to a temporary file that
// replaces the old one only once it is completely on disk. Reading first parses
// the whole file into plain records (nothing in the scene changes meanwhile),
// refusing counts and sizes the file cannot back, then applies what was read.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <unistd.h>

#include "app/core/Names.h"
#include "files/Files.h"
#include "files/RegularFile.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/ProjectData.h"
#include "scene/Scene.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

namespace {

// ---- writing ----------------------------------------------------------------

// Floats in the stream's default form; a value that could not be read back
// ("nan", "inf") is written as 0 so the file stays loadable.
float storable(float value) { return std::isfinite(value) ? value : 0.f; }

int assetIndex(const Registry<Asset>& assets, int kind, const void* target, bool byTexture) {
    if (!target)
        return -1;
    int index = 0;
    for (const auto& [name, asset] : assets) {
        if (asset.kind == kind && (byTexture ? static_cast<const void*>(&asset.texture) : &asset) == target)
            return index;
        ++index;
    }
    return -1;
}

void writeShaderBlock(std::ostream& out, const Registry<Asset>& assets, int kind, const Asset* asset,
                      const std::vector<std::uint8_t>& values) {
    const int index = assetIndex(assets, kind, asset, false);
    if (index < 0) {
        out << -1 << ' ';
        return;
    }
    out << index << ' ' << values.size() << ' ';
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size()));
    out << ' ';
}

// The data of each kind after the common fields; the reader's apply
// functions below take them back in the same order.
void writeTileMapData(std::ostream& out, const TileMap& map) {
    out << map.textureGap << ' ' << map.textureTileWidth << ' ' << map.textureTileHeight << ' ' << map.width << ' '
        << map.height << ' ' << map.tileWidth << ' ' << map.tileHeight << ' ';
    for (std::uint32_t x = 0; x < map.width; ++x)
        for (std::uint32_t y = 0; y < map.height; ++y)
            out << map.tiles[x][y] << ' ';
}

void writeSpriteData(std::ostream& out, const sf::Sprite& sprite) {
    const sf::IntRect rect = sprite.getTextureRect();
    out << rect.left << ' ' << rect.top << ' ' << rect.width << ' ' << rect.height << ' ';
}

bool writeItem(std::ostream& out, const Registry<Asset>& assets, const std::string& name, const Object& item) {
    const sf::Transformable* t = item.transformable();
    if (!t || !isItemKind(item.kind))
        return false; // an entry without a drawable holds nothing to store
    out << name << ' ' << int(item.color.r) << ' ' << int(item.color.g) << ' ' << int(item.color.b) << ' '
        << int(item.color.a) << ' ' << item.kind << ' ';
    out << assetIndex(assets, KindTexture, item.texture, true) << ' ';
    writeShaderBlock(out, assets, KindFragmentShader, item.fragmentShader, item.fragmentValues);
    writeShaderBlock(out, assets, KindVertexShader, item.vertexShader, item.vertexValues);
    const int blend = blendModeIndex(item.blendMode);
    out << (item.visible ? 1 : 0) << ' ' << int(item.layer) << ' ' << (blend < 0 ? 2 : blend) << ' ';
    out << storable(t->getPosition().x) << ' ' << storable(t->getPosition().y) << ' ' << storable(t->getRotation())
        << ' ' << storable(t->getScale().x) << ' ' << storable(t->getScale().y) << ' ' << storable(t->getOrigin().x)
        << ' ' << storable(t->getOrigin().y) << ' ';
    if (item.tileMap)
        writeTileMapData(out, *item.tileMap);
    else if (item.sprite)
        writeSpriteData(out, *item.sprite);
    else if (item.particleSystem)
        writeRecord(out, *item.particleSystem);
    out << '\n';
    return true;
}

// Paths written on Windows use backslashes; this platform opens them with '/'.
std::string platformPath(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace

std::string Scene::projectText() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << orn::ProjectFileVersion << "\n#texture_loc\n" << assets.size() << "\n";
    for (const auto& [name, asset] : assets) {
        const bool texture = asset.kind == KindTexture;
        out << asset.kind << ' ' << asset.path << ' ' << (texture && asset.texture.isSmooth() ? 1 : 0) << ' '
            << (texture && asset.texture.isRepeated() ? 1 : 0) << "\n";
    }
    std::ostringstream lines;
    lines.imbue(std::locale::classic());
    std::size_t written = 0;
    for (const auto& [name, item] : items)
        if (writeItem(lines, assets, name, item))
            ++written;
    out << "#other_objects\n" << written << "\n" << lines.str();
    return out.str();
}

bool Scene::save(const std::string& projectPath) {
    const std::string text = projectText();

    // Write beside the old file, flush it to disk, then replace the old one.
    const std::string target = projectPath + ".orn";
    const std::string temporary = target + ".saving";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

// ---- reading: one apply per line kind, mirroring the writer ------------------

// The asset lines into the registry. Slot i is the asset of line i (none for
// empty and unknown lines): item lines refer to assets by that position.
std::vector<Asset*> applyAssetLines(Scene& scene, const std::vector<projectfile::AssetLine>& lines) {
    std::vector<Asset*> slots(lines.size(), nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const projectfile::AssetLine& line = lines[i];
        if (line.kind == KindNone) {
            scene.assets["None"];
            continue;
        }
        if (line.kind != KindTexture && !isShaderKind(line.kind))
            continue; // not an asset kind: nothing to refer to
        const std::string path = platformPath(line.path);
        Asset& asset = scene.assets[Scene::assetKey(path, 65535)];
        asset.kind = line.kind;
        asset.path = path;
        if (line.kind == KindTexture) {
            fileentries::loadTextureChecked(path, asset.texture);
            asset.texture.setSmooth(line.smooth);
            asset.texture.setRepeated(line.repeated);
        } else {
            discoverUniforms(asset);
            readSource(path, asset.source);
        }
        asset.selected = false;
        slots[i] = &asset;
    }
    return slots;
}

void applyTileMapData(Object& item, projectfile::ItemLine& line) {
    TileMap& map = *item.tileMap;
    map.textureGap = line.gap;
    map.textureTileWidth = line.textureTile[0];
    map.textureTileHeight = line.textureTile[1];
    map.tileWidth = line.tile[0];
    map.tileHeight = line.tile[1];
    map.width = line.size[0];
    map.height = line.size[1];
    map.tiles = std::move(line.tiles);
    map.color = item.color;
    map.needsRebuild = true;
    if (item.texture)
        map.texture = item.texture;
}

void applySpriteData(Object& item, const projectfile::ItemLine& line) {
    item.sprite->setColor(item.color);
    item.sprite->setTextureRect(sf::IntRect(line.rect[0], line.rect[1], line.rect[2], line.rect[3]));
    if (item.texture)
        item.sprite->setTexture(*item.texture, false);
}

void applyParticleData(Object& item, const projectfile::ItemLine& line) {
    std::istringstream record(line.record);
    record.imbue(std::locale::classic());
    readRecord(record, *item.particleSystem);
    if (item.texture)
        item.particleSystem->setTexture(item.texture);
}

// One item line: the entry of its name (created or updated), its drawable,
// asset references with their uniform values, the common fields and the
// transform, then the data of its kind.
void applyItemLine(Scene& scene, projectfile::ItemLine& line, const std::vector<Asset*>& slots) {
    auto slotOfKind = [&](int index, int kind) -> Asset* {
        if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
            return nullptr;
        Asset* asset = slots[static_cast<std::size_t>(index)];
        return asset && asset->kind == kind ? asset : nullptr;
    };
    Object& item = scene.items[line.name];
    item.color = sf::Color(static_cast<sf::Uint8>(line.color[0]), static_cast<sf::Uint8>(line.color[1]),
                           static_cast<sf::Uint8>(line.color[2]), static_cast<sf::Uint8>(line.color[3]));
    item.kind = line.kind;
    if (line.kind == KindTileMap)
        item.makeTileMap();
    else if (line.kind == KindSprite)
        item.makeSprite();
    else
        item.makeParticleSystem();
    if (line.texture != -1) {
        const Asset* texture = slotOfKind(line.texture, KindTexture);
        item.texture = texture ? &texture->texture : nullptr;
    }
    if (line.fragment.index != -1) {
        item.fragmentShader = slotOfKind(line.fragment.index, KindFragmentShader);
        item.fragmentValues = std::move(line.fragment.bytes);
        if (!item.fragmentShader)
            item.fragmentValues.clear();
    }
    if (line.vertex.index != -1) {
        item.vertexShader = slotOfKind(line.vertex.index, KindVertexShader);
        item.vertexValues = std::move(line.vertex.bytes);
        if (!item.vertexShader)
            item.vertexValues.clear();
    }
    loadItemShader(scene.shaderErrorText, item);
    item.visible = line.visible;
    item.layer = static_cast<std::int8_t>(static_cast<std::uint8_t>(line.layer & 0xff));
    item.blendMode = blendModeAt(line.blend);
    if (sf::Transformable* t = item.transformable()) {
        t->setPosition(line.transform[0], line.transform[1]);
        t->setRotation(line.transform[2]);
        t->setScale(line.transform[3], line.transform[4]);
        t->setOrigin(line.transform[5], line.transform[6]);
    }
    if (item.tileMap && line.kind == KindTileMap)
        applyTileMapData(item, line);
    else if (item.sprite && line.kind == KindSprite)
        applySpriteData(item, line);
    else if (item.particleSystem && line.kind == KindParticleSystem)
        applyParticleData(item, line);
}

} // namespace

bool Scene::load(const std::string& fileName) {
    std::ifstream in;
    if (!fileentries::openRegularFile(in, platformPath(fileName), std::ios::binary))
        return false;
    in.imbue(std::locale::classic());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    projectfile::ProjectData data;
    if (!projectfile::parse(in, size, data))
        return false; // not a project file of this version: the scene is unchanged

    const std::vector<Asset*> slots = applyAssetLines(*this, data.assets);
    for (projectfile::ItemLine& line : data.items)
        applyItemLine(*this, line, slots);
    return data.complete;
}
