#include "shaders/ItemShader.h"

#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Err.hpp>

#include <filesystem>
#include <ostream>

#include "files/RegularFile.h"
#include "scene/Asset.h"
#include "scene/EntryKind.h"
#include "scene/Object.h"
#include "shaders/ErrorCapture.h"
#include "shaders/Uniforms.h"

namespace {

bool shaderTypeOf(int kind, sf::Shader::Type& type) {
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

// SFML sizes a shader file by seeking to its end: a folder "ends" at the
// largest offset there is (a buffer that size cannot be had), a device may
// never end, and opening a named pipe waits for a writer. Only regular files
// reach the loader; anything else fails as a missing file does.
bool isShaderFile(const std::string& path) {
    if (fileentries::isRegularFile(path))
        return true;
    sf::err() << "Failed to open shader file \"" << path << "\"" << std::endl;
    return false;
}

} // namespace

bool testCompile(const std::string& path, int kind) {
    sf::Shader::Type type;
    if (!shaderTypeOf(kind, type))
        return false;
    if (!isShaderFile(path))
        return false;
    sf::Shader probe;
    return probe.loadFromFile(path, type);
}

namespace {

bool compileItemShader(Object& item) {
    Asset* vertex = item.vertexShader;
    Asset* fragment = item.fragmentShader;
    bool loaded = true;
    if (vertex && fragment) {
        loaded = isShaderFile(vertex->path) && isShaderFile(fragment->path) &&
                 item.shader.loadFromFile(vertex->path, fragment->path);
        readSource(vertex->path, vertex->source);
        readSource(fragment->path, fragment->source);
    } else if (fragment) {
        loaded = isShaderFile(fragment->path) && item.shader.loadFromFile(fragment->path, sf::Shader::Fragment);
        readSource(fragment->path, fragment->source);
    } else if (vertex) {
        loaded = isShaderFile(vertex->path) && item.shader.loadFromFile(vertex->path, sf::Shader::Vertex);
        readSource(vertex->path, vertex->source);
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
    ErrorCapture capture(shaderErrorText);
    if (!testCompile(asset.path, asset.kind))
        return false;
    discoverUniforms(asset);
    return true;
}
