#pragma once
// `orn convert MAP.tmx LEVEL.orn`: a whole level from a Tiled map. Its tile
// layers become tile maps (their tiles in strips written into the level
// folder, LEVEL without ".orn"), its objects markers and sprites, its
// properties the level's, as the editor's TMX import makes them
// (scene/TmxScene.h). The level's root is the folder holding the level
// file's folder ("Projects"): the project file names its images relative to
// it. Needs an OpenGL context (textures are made); the caller checks for one.
#include <string>

namespace orn {

// Returns the process's exit status: ExitClean, ExitProblems (the map cannot
// be read, holds nothing to convert, or a file cannot be written) or
// ExitUsageError (LEVEL has no folder above it). What the map holds that is
// left out or changed is listed on standard error. `mapRoot` is the folder
// no file the map names may leave.
int convertTmxToLevel(const std::string& in, const std::string& out, const std::string& mapRoot);

} // namespace orn
