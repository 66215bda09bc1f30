#pragma once
// A level with one of each kind of item, written into a working folder for the
// tests of the runtime, the command line and the editor's Main view:
//   <root>/Projects/fixture.orn and <root>/Projects/fixture/ (two images, a
//   fragment shader with uniforms and "time", a vertex shader).
// Items: a tile map (layer -1), sprites with alpha, add, multiply and no
// blending, one with the fragment shader's saved values, one moved by the
// vertex shader, a hidden one, and a particle system (layer 3, add).
#include <filesystem>
#include <string>

namespace orntest {

enum class FixtureFault {
    None,
    MissingTexture,  // hero.png is not written
    BrokenShader,    // tint.frag does not compile
    UnreadableImage, // tiles.png holds text
    Truncated        // the project file ends inside its item lines
};

// Writes the level; returns the project file's path ("<root>/Projects/fixture.orn").
std::string writeFixtureLevel(const std::filesystem::path& root, FixtureFault fault = FixtureFault::None);

// A camera that shows every item of the fixture.
constexpr float FixtureCenterX = 10.f, FixtureCenterY = 5.f, FixtureZoom = 0.75f;

} // namespace orntest
