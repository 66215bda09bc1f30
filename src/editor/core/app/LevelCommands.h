#pragma once
// The commands `orn render`, `orn check` and `orn convert`: levels and tile
// maps handled from a script or a game's build, without the editor's window.
// render and check load the level through the runtime (orn::Level), exactly
// as a game does; both need an OpenGL context (a display: under Xvfb with
// xvfb-run on a machine without one).
#include <string>
#include <vector>

namespace orn {

// `orn render LEVEL.orn -o OUT.png [--size WxH] [--center X,Y] [--zoom Z]
// [--time SECONDS] [--root DIR]`: 0 written, 1 level or image failed, 2 usage.
int runRenderCommand(const std::vector<std::string>& arguments);
// `orn check LEVEL.orn [--root DIR]`: one line per problem on standard
// output; 0 clean, 1 problems, 2 usage.
int runCheckCommand(const std::vector<std::string>& arguments);
// `orn convert IN OUT [--layer NAME] [--tile WxH] [--image PNG]`: between
// ".tmap" and ".tmx" by the extensions; 0 written, 1 failed, 2 usage.
int runConvertCommand(const std::vector<std::string>& arguments);

// Options of `orn render`, parsed (window-free, tested on their own).
struct RenderOptions {
    std::string level, output, root;
    unsigned width = 1280, height = 720;
    float centerX = 0.f, centerY = 0.f;
    float zoom = 1.f;
    float time = 0.f;
};
// False with `error` (one line) when the words are not a render command line.
bool parseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options, std::string& error);

} // namespace orn
