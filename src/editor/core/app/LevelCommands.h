#pragma once
// The commands `orn render`, `orn check` and `orn convert`: levels and tile
// maps handled from a script or a game's build, without the editor's window.
// Their command lines are parsed by CommandLine.h; each returns the process's
// exit status (ExitClean, ExitProblems, ExitUsageError, ExitEnvironment).
//
// render and check load levels through the runtime (orn::Level), exactly as
// a game does. render needs an OpenGL context (a display). check uses one
// when there is a display; without, it checks everything that needs none
// (runtime/LevelCheck.h) and validates shaders with glslangValidator
// (ORN_GLSLANG_VALIDATOR names another program of the same interface).
#include "app/CommandLine.h"

namespace orn {

int runRenderCommand(const RenderOptions& options);
int runCheckCommand(const CheckOptions& options);
int runConvertCommand(const ConvertOptions& options);

// Whether an OpenGL context can be made: a display is named and answers.
bool openGlAvailable();

} // namespace orn
