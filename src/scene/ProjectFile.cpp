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
#include <SFML/Window/Window.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <unistd.h>

#include "app/core/Names.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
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
    if (item.tileMap) {
        const TileMap& map = *item.tileMap;
        out << map.textureGap << ' ' << map.textureTileWidth << ' ' << map.textureTileHeight << ' ' << map.width << ' '
            << map.height << ' ' << map.tileWidth << ' ' << map.tileHeight << ' ';
        for (std::uint32_t x = 0; x < map.width; ++x)
            for (std::uint32_t y = 0; y < map.height; ++y)
                out << map.tiles[x][y] << ' ';
    } else if (item.sprite) {
        const sf::IntRect rect = item.sprite->getTextureRect();
        out << rect.left << ' ' << rect.top << ' ' << rect.width << ' ' << rect.height << ' ';
    } else if (item.particleSystem) {
        writeRecord(out, *item.particleSystem);
    }
    out << '\n';
    return true;
}

// ---- reading ----------------------------------------------------------------

struct AssetLine {
    int kind = 0;
    std::string path;
    bool smooth = false;
    bool repeated = false;
};

struct ShaderBlock {
    int index = -1;
    std::vector<std::uint8_t> bytes;
};

struct ItemLine {
    std::string name;
    int color[4] = {0, 0, 0, 0};
    int kind = 0;
    int texture = -1;
    ShaderBlock fragment, vertex;
    bool visible = true;
    int layer = 0;
    int blend = 2;
    float transform[7] = {0, 0, 0, 1, 1, 0, 0};
    // Tile map.
    std::uint32_t gap = 0, textureTile[2] = {1, 1}, size[2] = {0, 0}, tile[2] = {1, 1};
    TileGrid tiles;
    // Sprite.
    int rect[4] = {0, 0, 0, 0};
    // Particle system: the record's 33 values, kept as text for the record reader.
    std::string record;
};

struct ProjectData {
    std::vector<AssetLine> assets;
    std::vector<ItemLine> items;
    bool complete = false;
};

class Reader {
public:
    explicit Reader(std::istream& stream, std::streamoff size) : in(stream), fileSize(size) {}

    bool token(std::string& out) { return static_cast<bool>(in >> out); }
    template <typename T>
    bool number(T& out) {
        return static_cast<bool>(in >> out);
    }
    // Bytes the file still holds after the current position.
    std::uint64_t remaining() {
        const std::streamoff at = in.tellg();
        if (at < 0 || at > fileSize)
            return 0;
        return static_cast<std::uint64_t>(fileSize - at);
    }
    // A count read as an unsigned decimal token (no sign, no other characters).
    bool count(std::uint64_t& out) {
        std::string text;
        if (!token(text) || text.empty() || text.size() > 19)
            return false;
        out = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return true;
    }
    bool rawBytes(std::vector<std::uint8_t>& bytes, std::uint64_t n) {
        if (in.get() == std::char_traits<char>::eof()) // the one separating space
            return false;
        if (n > remaining())
            return false;
        bytes.resize(static_cast<std::size_t>(n));
        if (n > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n)))
            return false;
        return true;
    }

private:
    std::istream& in;
    std::streamoff fileSize;
};

bool readShaderBlock(Reader& reader, ShaderBlock& block) {
    if (!reader.number(block.index))
        return false;
    if (block.index == -1)
        return true;
    std::uint64_t n = 0;
    return reader.count(n) && reader.rawBytes(block.bytes, n);
}

bool readItem(Reader& reader, ItemLine& item) {
    if (!reader.token(item.name))
        return false;
    for (int& channel : item.color)
        if (!reader.number(channel))
            return false;
    if (!reader.number(item.kind) || !isItemKind(item.kind))
        return false; // without a known kind the rest of the line cannot be followed
    if (!reader.number(item.texture) || !readShaderBlock(reader, item.fragment) ||
        !readShaderBlock(reader, item.vertex))
        return false;
    int visible = 0;
    if (!reader.number(visible) || !reader.number(item.layer) || !reader.number(item.blend))
        return false;
    item.visible = visible != 0;
    for (float& value : item.transform)
        if (!reader.number(value))
            return false;
    if (item.kind == KindTileMap) {
        double values[7];
        for (double& value : values)
            if (!reader.number(value) || !std::isfinite(value))
                return false;
        auto truncated = [](double v) { return static_cast<std::uint32_t>(static_cast<long long>(v)); };
        item.gap = truncated(values[0]);
        item.textureTile[0] = truncated(values[1]);
        item.textureTile[1] = truncated(values[2]);
        item.tile[0] = truncated(values[5]);
        item.tile[1] = truncated(values[6]);
        if (values[3] < 0 || values[4] < 0)
            return false;
        const std::uint64_t w = static_cast<std::uint64_t>(values[3]);
        const std::uint64_t h = static_cast<std::uint64_t>(values[4]);
        // Every tile takes at least two bytes ("0 "): a grid the file cannot back is refused.
        if (w > 0xffffffffu || h > 0xffffffffu || (w != 0 && h > reader.remaining() / 2 / w))
            return false;
        item.size[0] = static_cast<std::uint32_t>(w);
        item.size[1] = static_cast<std::uint32_t>(h);
        item.tiles.assign(w, std::vector<std::uint16_t>(h, 0));
        for (std::uint64_t x = 0; x < w; ++x) {
            for (std::uint64_t y = 0; y < h; ++y) {
                long long value = 0;
                if (!reader.number(value))
                    return false;
                item.tiles[x][y] = static_cast<std::uint16_t>(value);
            }
        }
    } else if (item.kind == KindSprite) {
        for (int& value : item.rect)
            if (!reader.number(value))
                return false;
    } else {
        std::string value;
        for (int i = 0; i < 33; ++i) {
            if (!reader.token(value))
                return false;
            item.record += value;
            item.record += ' ';
        }
    }
    return true;
}

bool parseProject(std::istream& in, std::streamoff size, ProjectData& data) {
    Reader reader(in, size);
    std::string text;
    if (!reader.token(text) || text != orn::ProjectFileVersion)
        return false;
    std::uint64_t count = 0;
    if (!reader.token(text) || !reader.count(count))
        return false;
    // An asset line takes at least six bytes: a count beyond that is not backed by the file.
    if (count > reader.remaining() / 6 + 1)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        AssetLine line;
        if (!reader.number(line.kind) || !reader.token(line.path))
            return true; // stop reading here; what came before is kept
        if (line.kind == KindNone) {
            int discarded = 0;
            if (!reader.number(discarded))
                return true;
        } else {
            int smooth = 0, repeated = 0;
            if (!reader.number(smooth) || !reader.number(repeated))
                return true;
            line.smooth = smooth != 0;
            line.repeated = repeated != 0;
        }
        data.assets.push_back(std::move(line));
    }
    if (!reader.token(text) || !reader.count(count))
        return true;
    for (std::uint64_t i = 0; i < count; ++i) {
        ItemLine item;
        if (!readItem(reader, item))
            return true;
        data.items.push_back(std::move(item));
    }
    data.complete = true;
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

bool Scene::save(const std::string& projectPath) {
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
    const std::string text = out.str();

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

bool Scene::load(const std::string& fileName, sf::Window* window) {
    std::ifstream in(platformPath(fileName), std::ios::binary);
    if (!in)
        return false;
    in.imbue(std::locale::classic());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    ProjectData data;
    if (!parseProject(in, size, data))
        return false; // not a project file of this version: the scene is unchanged

    // Assets. Slot i is the asset of line i (none for empty and unknown lines).
    std::vector<Asset*> slots(data.assets.size(), nullptr);
    for (std::size_t i = 0; i < data.assets.size(); ++i) {
        const AssetLine& line = data.assets[i];
        if (line.kind == KindNone) {
            assets["None"];
            continue;
        }
        if (line.kind != KindTexture && !isShaderKind(line.kind))
            continue; // not an asset kind: nothing to refer to
        const std::string path = platformPath(line.path);
        Asset& asset = assets[assetKey(path, 65535)];
        asset.kind = line.kind;
        asset.path = path;
        if (line.kind == KindTexture) {
            asset.texture.loadFromFile(path);
            asset.texture.setSmooth(line.smooth);
            asset.texture.setRepeated(line.repeated);
        } else {
            discoverUniforms(asset);
            readSource(path, asset.source);
        }
        asset.selected = false;
        slots[i] = &asset;
    }
    auto slotOfKind = [&](int index, int kind) -> Asset* {
        if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
            return nullptr;
        Asset* asset = slots[static_cast<std::size_t>(index)];
        return asset && asset->kind == kind ? asset : nullptr;
    };

    for (ItemLine& line : data.items) {
        Object& item = items[line.name];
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
        loadItemShader(shaderErrorText, item);
        item.visible = line.visible;
        item.layer = static_cast<std::int8_t>(static_cast<std::uint8_t>(line.layer & 0xff));
        item.blendMode = blendModeAt(line.blend);
        if (sf::Transformable* t = item.transformable()) {
            t->setPosition(line.transform[0], line.transform[1]);
            t->setRotation(line.transform[2]);
            t->setScale(line.transform[3], line.transform[4]);
            t->setOrigin(line.transform[5], line.transform[6]);
        }
        if (item.tileMap && line.kind == KindTileMap) {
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
        } else if (item.sprite && line.kind == KindSprite) {
            item.sprite->setColor(item.color);
            item.sprite->setTextureRect(sf::IntRect(line.rect[0], line.rect[1], line.rect[2], line.rect[3]));
            if (item.texture)
                item.sprite->setTexture(*item.texture, false);
        } else if (item.particleSystem && line.kind == KindParticleSystem) {
            std::istringstream record(line.record);
            record.imbue(std::locale::classic());
            readRecord(record, *item.particleSystem);
            if (item.texture)
                item.particleSystem->setTexture(item.texture);
        }
    }
    if (window)
        window->setTitle(orn::WindowTitle);
    return data.complete;
}
