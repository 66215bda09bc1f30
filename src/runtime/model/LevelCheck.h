#pragma once
// A level checked without an OpenGL context, for `orn check` on a machine
// without a display (a CI runner): the project file, the files it names,
// each image's header (format, stated size, structure) and the texture
// memory budget, all read without decoding a picture or making a texture.
// Shaders are handed to a validator the caller gives (a GLSL front end run
// outside the process); the checks that need a driver (a vertex and a
// fragment shader linking together) are left to a check with a display.
#include <orn/Level.hpp>

#include <functional>
#include <string>

namespace orn {

// What a validator says about one shader file.
struct ShaderVerdict {
    bool validated = false; // false: the validator could not run (not installed, ...)
    bool compiles = false;
    std::string log; // the validator's messages when it does not compile
};
// Validates the shader at `path` (its text is `source`) as a fragment shader
// (`fragment`) or a vertex shader.
using ShaderValidator = std::function<ShaderVerdict(const std::string& path, const std::string& source, bool fragment)>;

struct WindowFreeCheck {
    LoadResult result;                  // as Level::loadFromFile describes a level, for what was checked
    std::size_t unvalidatedShaders = 0; // shaders the validator could not look at
};

// Checks `projectFile` with the files it names under `rootFolder` (empty: the
// folder above the project file's, as Level::loadFromFile).
WindowFreeCheck checkLevelWithoutGraphics(const std::string& projectFile, const std::string& rootFolder,
                                          const ShaderValidator& validator);

// The folder a level's paths are relative to when none is given: the one
// holding its "Projects" folder, i.e. the folder above the project file's.
std::string defaultLevelRoot(const std::string& projectFile);

// The first line number a compiler's log names ("0:3(1): error", "ERROR: 0:3:
// ..."), 0 when it names none.
std::size_t firstLogLine(const std::string& log);

// The first lines of a compiler's log, joined by " | " so one problem stays one entry.
std::string firstLogLines(const std::string& log, std::size_t count = 4);

} // namespace orn
