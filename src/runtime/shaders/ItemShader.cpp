#include "shaders/ItemShader.h"

#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Err.hpp>

#include <ostream>

#include "model/Asset.h"
#include "model/EntryKind.h"
#include "model/Object.h"
#include "shaders/ErrorCapture.h"
#include "shaders/Uniforms.h"

namespace {

bool shaderTypeOf(EntryKind kind, sf::Shader::Type& type) {
    if (kind == KindFragmentShader) {
        type = sf::Shader::Fragment;
        return true;
    }
    if (kind == KindVertexShader) {
        type = sf::Shader::Vertex;
        return true;
    }
    return false;
}

// A shader's file, read with the bounded reader: SFML's own file loading
// would open a named pipe (and wait for a writer) and read a device or a file
// without end until memory runs out. What cannot be read fails as a missing
// file does in SFML, with a message on its error stream.
bool readShaderText(const std::string& path, std::string& text) {
    const fileio::ReadResult read = readShaderFile(path, text);
    if (!read)
        sf::err() << "Failed to open shader file \"" << path << "\" (" << read.reason << ")" << std::endl;
    return static_cast<bool>(read);
}

} // namespace

bool testCompile(const std::string& path, EntryKind kind) {
    sf::Shader::Type type;
    if (!shaderTypeOf(kind, type))
        return false;
    std::string text;
    if (!readShaderText(path, text))
        return false;
    sf::Shader probe;
    return probe.loadFromMemory(text, type);
}

namespace {

bool compileItemShader(Object& item) {
    Asset* vertex = item.vertexShader;
    Asset* fragment = item.fragmentShader;
    // A file outside the level's root folder is never read (nor compiled):
    // only its name reaches the error stream, never its text.
    bool outside = false;
    for (const Asset* asset : {vertex, fragment})
        if (asset && asset->outsideRoot) {
            sf::err() << "Failed to open shader file \"" << asset->path << "\" (outside the level's root folder)"
                      << std::endl;
            outside = true;
        }
    if (outside)
        return false;
    // Each file is read once: the text compiled is the text the "Source code"
    // section shows.
    bool loaded = true;
    if (vertex && fragment) {
        std::string vertexText, fragmentText;
        const bool vertexRead = readShaderText(vertex->path, vertexText);
        const bool fragmentRead = readShaderText(fragment->path, fragmentText);
        loaded = vertexRead && fragmentRead && item.shader.loadFromMemory(vertexText, fragmentText);
        vertex->source = std::move(vertexText);
        fragment->source = std::move(fragmentText);
    } else if (fragment) {
        std::string text;
        loaded = readShaderText(fragment->path, text) && item.shader.loadFromMemory(text, sf::Shader::Fragment);
        fragment->source = std::move(text);
    } else if (vertex) {
        std::string text;
        loaded = readShaderText(vertex->path, text) && item.shader.loadFromMemory(text, sf::Shader::Vertex);
        vertex->source = std::move(text);
    }
    return loaded;
}

} // namespace

bool buildItemShader(Object& item) {
    const bool built = compileItemShader(item);
    // A new program starts with every uniform at zero; the item's values are
    // what the user set and saw, so they go in with the build.
    if (built)
        applyItemUniforms(item);
    return built;
}

bool loadItemShader(std::string& shaderErrorText, Object& item) {
    bool built = false;
    {
        ErrorCapture capture(shaderErrorText);
        built = compileItemShader(item);
    }
    // Sent after the capture: the graphics library notes each value whose
    // uniform the compiler dropped, which is no build error to show the user.
    if (built)
        applyItemUniforms(item);
    return built;
}

bool reloadShaderAsset(std::string& shaderErrorText, Asset& asset) {
    if (asset.outsideRoot)
        return false;
    ErrorCapture capture(shaderErrorText);
    if (!testCompile(asset.path, asset.kind))
        return false;
    discoverUniforms(asset);
    return true;
}
