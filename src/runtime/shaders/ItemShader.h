#pragma once
// Building an item's shader program from its shader assets, and the test
// compile that decides whether a GLSL file may become (or stay) an asset.
#include <string>

#include "model/EntryKind.h"

struct Asset;
class Object;

// Compiles the file alone in a temporary program, as a fragment shader for
// kind 4 and a vertex shader for kind 5 (any other kind fails). SFML's
// messages go to its error stream, wherever that points at the moment.
bool testCompile(const std::string& path, EntryKind kind);

// The same for GLSL text in memory (a shader being edited).
bool testCompileSource(const std::string& text, EntryKind kind);

// Rebuilds the item's `shader` from its assets without capturing errors:
// both files as a vertex/fragment pair when the item has both, otherwise the
// one it has as a single stage; then re-reads the used assets' sources
// (vertex first). A program that built gets the item's stored values
// (applyItemUniforms). Returns SFML's load result; with no asset nothing is
// loaded and the result is true. On failure the program keeps whatever SFML
// left.
bool buildItemShader(Object& item);

// buildItemShader with the build inside an ErrorCapture on `shaderErrorText`:
// a clean build empties the text, a failed one leaves SFML's messages in it.
// The stored values are sent after the capture has closed.
bool loadItemShader(std::string& shaderErrorText, Object& item);

// "Reload shader": inside an ErrorCapture on `shaderErrorText`, test-compiles
// the asset's file for its stage and, when that succeeds, scans its uniforms
// again. A failure leaves the asset unchanged and the compiler's message in
// the text. The caller then resizes and rebuilds the items that use it.
bool reloadShaderAsset(std::string& shaderErrorText, Asset& asset);

// loadItemShader with the text of stage `stage` (KindFragmentShader or
// KindVertexShader) given in memory instead of read from its file: the
// program a shader being edited makes before it is saved. The asset's
// `source` keeps the file's text.
bool loadItemShaderWithSource(std::string& shaderErrorText, Object& item, EntryKind stage, const std::string& text);
