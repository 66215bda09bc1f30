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

// Reads a stage's text: `override` when it is given for that stage (a
// shader being edited, not yet saved), the asset's file otherwise.
bool stageText(const Asset& asset, const std::string* override, std::string& text) {
    if (override) {
        text = *override;
        return true;
    }
    return readShaderText(asset.path, text);
}

// Builds the item's program; `overrideKind` names the stage whose text is
// `override` instead of its file (KindNone: every stage from its file). The
// assets' `source` is only refreshed from files.
bool compileItemShader(Object& item, EntryKind overrideKind = KindNone, const std::string* override = nullptr) {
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
    const std::string* vertexOverride = overrideKind == KindVertexShader ? override : nullptr;
    const std::string* fragmentOverride = overrideKind == KindFragmentShader ? override : nullptr;
    // Each file is read once: the text compiled is the text the "Source code"
    // section shows.
    bool loaded = true;
    if (vertex && fragment) {
        std::string vertexText, fragmentText;
        const bool vertexRead = stageText(*vertex, vertexOverride, vertexText);
        const bool fragmentRead = stageText(*fragment, fragmentOverride, fragmentText);
        loaded = vertexRead && fragmentRead && item.shader.loadFromMemory(vertexText, fragmentText);
        if (!vertexOverride)
            vertex->source = std::move(vertexText);
        if (!fragmentOverride)
            fragment->source = std::move(fragmentText);
    } else if (fragment) {
        std::string text;
        loaded = stageText(*fragment, fragmentOverride, text) && item.shader.loadFromMemory(text, sf::Shader::Fragment);
        if (!fragmentOverride)
            fragment->source = std::move(text);
    } else if (vertex) {
        std::string text;
        loaded = stageText(*vertex, vertexOverride, text) && item.shader.loadFromMemory(text, sf::Shader::Vertex);
        if (!vertexOverride)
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

bool testCompileSource(const std::string& text, EntryKind kind) {
    sf::Shader::Type type;
    if (!shaderTypeOf(kind, type))
        return false;
    sf::Shader probe;
    return probe.loadFromMemory(text, type);
}

bool loadItemShaderWithSource(std::string& shaderErrorText, Object& item, EntryKind stage, const std::string& text) {
    bool built = false;
    {
        ErrorCapture capture(shaderErrorText);
        built = compileItemShader(item, stage, &text);
    }
    if (built)
        applyItemUniforms(item);
    return built;
}
