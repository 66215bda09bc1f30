/*
 * Builds a small level in code and writes it to disk. The images are painted pixel by pixel and
 * the shaders come from string constants; the project file is then put together as one string,
 * asset lines first, then item lines that refer to an asset by its place among them. A fault
 * leaves out or replaces one file, or cuts that string at the end.
 */
#include "support/LevelFixture.h"

#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace orntest {

namespace {

void writeText(const fs::path& path, const std::string& text) {
    // Binary mode keeps the bytes as given: the project text carries raw float values, and a byte
    // equal to a line feed would be translated in text mode on some platforms.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Four 16 x 16 tiles side by side, each its own colour with a lighter border.
void writeTiles(const fs::path& path) {
    sf::Image image;
    image.create(64, 16);
    const sf::Color colours[4] = {{200, 60, 40}, {40, 180, 90}, {50, 90, 220}, {230, 200, 40}};
    for (unsigned x = 0; x < 64; ++x)
        for (unsigned y = 0; y < 16; ++y) {
            sf::Color c = colours[x / 16];
            if (x % 16 == 0 || y == 0)
                c = sf::Color(255, 255, 255, 180);
            image.setPixel(x, y, c);
        }
    image.saveToFile(path.string());
}

// A 32 x 32 gradient whose alpha falls off towards the corners.
void writeHero(const fs::path& path) {
    sf::Image image;
    image.create(32, 32);
    for (unsigned x = 0; x < 32; ++x)
        for (unsigned y = 0; y < 32; ++y) {
            const int dx = int(x) - 16, dy = int(y) - 16;
            // The alpha is 255 at the centre and 223 eight pixels to its side. In the corner (0,
            // 0) it comes to 255 - 256 = -1, which would wrap to an opaque 255 without the clamp.
            const int alpha = std::max(0, 255 - (dx * dx + dy * dy) / 2);
            image.setPixel(x, y, sf::Color(sf::Uint8(x * 8), sf::Uint8(y * 8), 160, sf::Uint8(alpha)));
        }
    image.saveToFile(path.string());
}

// The sampler has no saved value. The other uniforms follow in this order in the hero line, as 4 +
// 1 + 1 floats, so a uniform added here needs its value there.
const char* TintShader = R"(uniform sampler2D texture;
uniform vec4 tint;
uniform float time;
uniform float gain;
void main() {
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    gl_FragColor = vec4(c.rgb * tint.rgb * gain + 0.2 * sin(time), c.a);
}
)";

const char* WaveShader = R"(uniform float amplitude;
uniform float time;
void main() {
    vec4 p = gl_Vertex;
    p.y += amplitude * sin(p.x * 0.2 + time);
    gl_Position = gl_ModelViewProjectionMatrix * p;
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
}
)";

std::string floats(std::initializer_list<float> values) {
    std::string bytes;
    for (float v : values) {
        char raw[4];
        std::memcpy(raw, &v, 4);
        bytes.append(raw, 4);
    }
    return bytes;
}

// A shader block with its raw value bytes.
std::string shaderBlock(int index, const std::string& bytes) {
    // The byte count marks where the values end, as the bytes themselves may look like spaces or
    // digits. Six floats for asset 2 give "2 24 ", the 24 bytes and a space.
    return std::to_string(index) + " " + std::to_string(bytes.size()) + " " + bytes + " ";
}

// The returned pointer belongs to `out` and holds only until the next call with the same string,
// so the caller appends the text at once.
const char* Transform(float x, float y, float rotation, float sx, float sy, float ox, float oy, std::string& out) {
    std::ostringstream s;
    s << x << ' ' << y << ' ' << rotation << ' ' << sx << ' ' << sy << ' ' << ox << ' ' << oy << ' ';
    out = s.str();
    return out.c_str();
}

} // namespace

std::string writeFixtureLevel(const fs::path& root, FixtureFault fault) {
    const fs::path folder = root / "Projects" / "fixture";
    fs::create_directories(folder);
    if (fault == FixtureFault::UnreadableImage)
        writeText(folder / "tiles.png", "this is no image\n");
    else
        writeTiles(folder / "tiles.png");
    // The asset line for hero.png is written either way. An older hero.png is not removed, so this
    // fault needs a fresh folder.
    if (fault != FixtureFault::MissingTexture)
        writeHero(folder / "hero.png");
    writeText(folder / "tint.frag", fault == FixtureFault::BrokenShader
                                        ? std::string("void main() { gl_FragColor = vec4(1.0) }\n")
                                        : std::string(TintShader));
    writeText(folder / "wave.vert", WaveShader);

    // Asset lines: 0 tiles, 1 hero, 2 tint.frag, 3 wave.vert.
    std::string text = "#1.3\n#texture_loc\n4\n"
                       "3 Projects/fixture/tiles.png 0 0\n"
                       "3 Projects/fixture/hero.png 1 0\n"
                       "4 Projects/fixture/tint.frag 0 0\n"
                       "5 Projects/fixture/wave.vert 0 0\n"
                       "#other_objects\n8\n";
    std::string t;
    // name r g b a kind texture <fragment> <vertex> visible layer blend transform data
    std::string ground = "ground 255 255 255 255 1 0 -1 -1 1 -1 2 ";
    ground += Transform(-120, -70, 0, 2, 2, 0, 0, t);
    // Gap 0, tiles of 16 x 16 texels, 8 columns of 5 cells, 16 x 16 units a cell: at scale 2 the
    // map covers 256 x 160 units. The 40 cells follow column by column.
    ground += "0 16 16 8 5 16 16 ";
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 5; ++y)
            ground += std::to_string((x + y) % 4) + " ";
    text += ground + "\n";
    // Fragment values: tint (vec4), time (float, replaced while drawing), gain (float).
    std::string hero =
        "hero 255 255 255 255 2 1 " + shaderBlock(2, floats({1.f, 0.5f, 0.25f, 1.f, 0.f, 1.5f})) + "-1 1 1 2 ";
    hero += Transform(20, 10, 30, 1.5f, 1.5f, 16, 16, t);
    text += hero + "0 0 32 32 \n";
    std::string ghost = "ghost 128 255 128 200 2 1 -1 " + shaderBlock(3, floats({6.f, 0.f})) + "1 1 1 ";
    ghost += Transform(-60, 20, 0, 2, 2, 0, 0, t);
    text += ghost + "0 0 32 32 \n";
    std::string shade = "shade 200 200 255 255 2 1 -1 -1 1 2 3 ";
    shade += Transform(0, -30, -15, 3, 1, 0, 0, t);
    text += shade + "0 0 32 32 \n";
    std::string flat = "flat 255 255 255 120 2 1 -1 -1 1 0 0 ";
    flat += Transform(60, 40, 0, 1, 1, 0, 0, t);
    text += flat + "8 8 16 16 \n";
    std::string hidden = "hidden 255 0 0 255 2 0 -1 -1 0 4 2 ";
    hidden += Transform(0, 0, 0, 4, 4, 0, 0, t);
    text += hidden + "0 0 16 16 \n";
    std::string fire = "fire 255 255 255 255 6 1 -1 -1 1 3 1 ";
    fire += Transform(40, -20, 0, 1, 1, 0, 0, t);
    fire += "0 20 255 64 0 255 90 1 5 0.5 1.5 200 7 0 360 3 0.05 0 255 220 80 255 0 -10 0 6 30 1 0 0 0 0.5 1.5 ";
    text += fire + "\n";
    std::string edge = "edge 255 255 255 255 2 0 -1 -1 1 127 2 ";
    edge += Transform(0, 0, 0, 1, 1, 0, 0, t);
    text += edge + "0 0 16 16 \n";

    // Cuts before the fourth item: the header still announces eight, but only ground, hero and
    // ghost remain. The search needs "shade " to appear nowhere earlier in the text.
    if (fault == FixtureFault::Truncated)
        text.resize(text.find("shade "));
    const std::string project = (root / "Projects" / "fixture.orn").string();
    writeText(project, text);
    return project;
}

} // namespace orntest
