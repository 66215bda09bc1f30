/*
 * Turns GLSL text into a list of uniforms and carries their values from packed byte buffers to an
 * sf::Shader. A scan gives the asset parallel type and name lists, and from them the start of each
 * value. uniformSlot uses those starts to find a value's bytes in an item's buffer, and
 * applyUniform decodes them by type and sends them by name. A new scan changes the layout but not
 * the items' buffers, so these have to be resized afterwards; until then the bounds check in
 * uniformSlot keeps reads inside a short buffer.
 */
#include "shaders/Uniforms.h"

#include <SFML/Graphics/Glsl.hpp>
#include <SFML/Graphics/Shader.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "model/EntryKind.h"
#include "model/Object.h"

namespace {

// Word and size share a row, so a type added here is known to both the scan and the layout; its
// row must sit at its enum value.
struct TypeWord {
    const char* word;
    UniformType type;
    unsigned bytes;
};

// Indexed by the UniformType value.
const TypeWord TypeTable[] = {
    {"bool", UniformType::Bool, 1},   {"float", UniformType::Float, 4},  {"int", UniformType::Int, 4},
    {"vec2", UniformType::Vec2, 8},   {"vec3", UniformType::Vec3, 12},   {"vec4", UniformType::Vec4, 16},
    {"ivec2", UniformType::Ivec2, 8}, {"ivec3", UniformType::Ivec3, 12}, {"ivec4", UniformType::Ivec4, 16},
};
// Nine rows, so Unsupported (9) falls just past the end and uniformTypeSize gives it 0 bytes.
constexpr int TypeCount = static_cast<int>(sizeof(TypeTable) / sizeof(TypeTable[0]));

// Values are copied out byte by byte: slots are packed, so a float may start
// at an odd address.
float floatAt(const std::uint8_t* p, int component) {
    float v;
    // With a bool before a vec2, the vec2's slot starts at byte 1 and its component 1 is read from
    // bytes 5 to 8.
    std::memcpy(&v, p + component * 4, 4);
    return v;
}

std::int32_t intAt(const std::uint8_t* p, int component) {
    std::int32_t v;
    std::memcpy(&v, p + component * 4, 4);
    return v;
}

void applyStage(const Asset* asset, const std::vector<std::uint8_t>& values, sf::Shader& shader) {
    if (!asset)
        return;
    const int count = static_cast<int>(asset->uniformTypes.size());
    for (int i = 0; i < count; ++i) {
        // A null slot skips just this entry, so an Unsupported uniform in the middle does not stop
        // those after it.
        if (const std::uint8_t* slot = uniformSlot(values, *asset, i))
            applyUniform(*asset, i, slot, shader);
    }
}

} // namespace

UniformType uniformTypeFromWord(const std::string& word) {
    for (const TypeWord& entry : TypeTable) {
        if (word == entry.word)
            return entry.type;
    }
    return UniformType::Unsupported;
}

unsigned uniformTypeSize(UniformType type) {
    const int index = static_cast<int>(type);
    // The enum is backed by an int and can hold any number, so both ends are checked before
    // indexing.
    if (index < 0 || index >= TypeCount)
        return 0;
    return TypeTable[index].bytes;
}

UniformScan scanUniforms(std::istream& in) {
    UniformScan scan;
    std::string token;
    // Stream extraction leaves the string untouched when nothing is left to
    // read, so every read starts from an empty token: empty means "no more".
    auto next = [&in, &token]() -> bool {
        token.clear();
        in >> token;
        return !token.empty();
    };
    // The limit counts turns, not tokens: "uniform vec2 size;" uses three tokens in one turn.
    for (int iteration = 0; iteration < MaxScanIterations; ++iteration) {
        if (!next())
            break;
        if (token != "uniform")
            continue;
        if (!next())
            break; // "uniform" was the last word: nothing to record
        if (token == "sampler2D")
            continue; // the sampler's name is read as an ordinary token next time
        // Other words missing from the table, such as "samplerCube", are still recorded as
        // Unsupported: they take an index but no bytes.
        const UniformType type = uniformTypeFromWord(token);
        if (!next())
            break; // the declaration ends without a name: not recorded
        // next() returned true, so the token has a last character. A lone ";" leaves an empty
        // name.
        if (token.back() == ';')
            token.pop_back();
        // Both lists grow together, and only once type and name were read, which keeps them
        // parallel. A name declared twice gets two entries, each with its own slot.
        scan.types.push_back(type);
        scan.names.push_back(token);
        scan.bytes += uniformTypeSize(type);
    }
    return scan;
}

UniformScan scanUniforms(const std::string& text) {
    std::istringstream in(text);
    return scanUniforms(in);
}

bool discoverUniforms(Asset& asset) {
    std::string text;
    // The order matters: kind and outsideRoot are tested before the file is opened, and the asset
    // is touched only after a successful read.
    if (!isShaderKind(asset.kind) || asset.outsideRoot || !readShaderFile(asset.path, text))
        return false;
    return discoverUniforms(asset, text);
}

bool discoverUniforms(Asset& asset, const std::string& source) {
    if (!isShaderKind(asset.kind))
        return false;
    UniformScan scan = scanUniforms(source);
    asset.uniformTypes = std::move(scan.types);
    asset.uniformNames = std::move(scan.names);
    asset.uniformBytes = scan.bytes;
    // Every slot's start, once per scan: finding one by adding up the sizes
    // before it made drawing and sending a long list quadratic.
    asset.uniformOffsets.resize(asset.uniformTypes.size());
    unsigned offset = 0;
    // For bool, vec3, float the starts are 0, 1 and 13, and uniformBytes is 17.
    for (std::size_t i = 0; i < asset.uniformTypes.size(); ++i) {
        asset.uniformOffsets[i] = offset;
        offset += uniformTypeSize(asset.uniformTypes[i]);
    }
    return true;
}

int uniformOffset(const std::vector<UniformType>& types, int i) {
    if (i < 0)
        return -1;
    // The negative test has to come first: as a size_t, -1 would be huge and clamp to the end of
    // the list.
    const std::size_t end = std::min(static_cast<std::size_t>(i), types.size());
    int offset = 0;
    for (std::size_t k = 0; k < end; ++k)
        offset += static_cast<int>(uniformTypeSize(types[k]));
    return offset;
}

const std::uint8_t* uniformSlot(const std::vector<std::uint8_t>& values, const Asset& asset, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= asset.uniformTypes.size())
        return nullptr;
    const unsigned size = uniformTypeSize(asset.uniformTypes[i]);
    if (size == 0)
        return nullptr;
    // The offsets of the last scan, unless the list was set some other way.
    const std::size_t offset = asset.uniformOffsets.size() == asset.uniformTypes.size()
                                   ? asset.uniformOffsets[static_cast<std::size_t>(i)]
                                   : static_cast<std::size_t>(uniformOffset(asset.uniformTypes, i));
    // A float at offset 13 needs 17 bytes: a buffer of 17 holds it, one of 16 gives null.
    if (offset + size > values.size())
        return nullptr;
    return values.data() + offset;
}

std::uint8_t* uniformSlot(std::vector<std::uint8_t>& values, const Asset& asset, int i) {
    // The cast to a const reference picks the other overload; without it this would call itself
    // forever. Casting const away is allowed because `values` is not const here.
    return const_cast<std::uint8_t*>(uniformSlot(static_cast<const std::vector<std::uint8_t>&>(values), asset, i));
}

// Growing may move the storage, so slot pointers taken before must be fetched again.
void resizeValues(std::vector<std::uint8_t>& values, std::size_t bytes) { values.resize(bytes, 0); }

void applyUniform(const Asset& asset, int i, const std::uint8_t* slot, sf::Shader& shader) {
    // The names are checked apart from the types, since nothing here forces the two lists of an
    // asset to be equally long. `slot` itself is not checked: it must be non-null, as applyStage
    // ensures.
    if (i < 0 || static_cast<std::size_t>(i) >= asset.uniformTypes.size() ||
        i >= static_cast<int>(asset.uniformNames.size()))
        return;
    const std::string& name = asset.uniformNames[i];
    switch (static_cast<UniformType>(asset.uniformTypes[i])) {
    case UniformType::Bool: shader.setUniform(name, slot[0] != 0); break;
    case UniformType::Float: shader.setUniform(name, floatAt(slot, 0)); break;
    case UniformType::Int: shader.setUniform(name, static_cast<int>(intAt(slot, 0))); break;
    case UniformType::Vec2: shader.setUniform(name, sf::Glsl::Vec2(floatAt(slot, 0), floatAt(slot, 1))); break;
    case UniformType::Vec3:
        shader.setUniform(name, sf::Glsl::Vec3(floatAt(slot, 0), floatAt(slot, 1), floatAt(slot, 2)));
        break;
    case UniformType::Vec4:
        shader.setUniform(name, sf::Glsl::Vec4(floatAt(slot, 0), floatAt(slot, 1), floatAt(slot, 2), floatAt(slot, 3)));
        break;
    case UniformType::Ivec2: shader.setUniform(name, sf::Glsl::Ivec2(intAt(slot, 0), intAt(slot, 1))); break;
    case UniformType::Ivec3:
        shader.setUniform(name, sf::Glsl::Ivec3(intAt(slot, 0), intAt(slot, 1), intAt(slot, 2)));
        break;
    case UniformType::Ivec4:
        shader.setUniform(name, sf::Glsl::Ivec4(intAt(slot, 0), intAt(slot, 1), intAt(slot, 2), intAt(slot, 3)));
        break;
    default: break; // Unsupported: nothing to send
    }
}

// Both stages share one program, so when both declare the same name, the vertex value is sent last
// and stays.
void applyItemUniforms(Object& item) {
    applyStage(item.fragmentShader, item.fragmentValues, item.shader);
    applyStage(item.vertexShader, item.vertexValues, item.shader);
}

bool declaresUniform(const Asset& asset, const std::string& name) {
    for (const std::string& declared : asset.uniformNames) {
        // Names are compared as scanned: "time[2]" or "time=0.0" does not count as "time".
        if (declared == name)
            return true;
    }
    return false;
}

// applyItemUniforms also sends the stored value of a listed "time", so this has to run after it
// for `seconds` to hold.
void applyTimeUniform(Object& item, float seconds) {
    if (item.fragmentShader && declaresUniform(*item.fragmentShader, "time"))
        item.shader.setUniform("time", seconds);
    if (item.vertexShader && declaresUniform(*item.vertexShader, "time"))
        item.shader.setUniform("time", seconds);
}

fileio::ReadResult readShaderFile(const std::string& path, std::string& text) {
    return fileio::readFileBounded(path, MaxShaderSourceBytes, text);
}

bool readSource(const std::string& path, std::string& text) {
    // A refused read leaves `text` alone, so without this the caller would get the previous
    // contents back.
    text.clear();
    return static_cast<bool>(readShaderFile(path, text));
}
