/*
 * Makes the demo artwork in memory, without reading a file: a shader's source text, the tile and
 * tree images, and the bytes of the glow's uniforms. tiles takes its pixels from tilePixel, so a
 * tile looks the same in a wide sheet and in a strip. Nothing here is random, so repeated calls
 * give equal pixels. glowValues finds its uniforms by name, so those names must match the ones
 * declared in GlowShader.
 */
#include "DemoLevel.h"

#include <cstring>

#include "model/Asset.h"
#include "shaders/Uniforms.h"

namespace demolevel {

const char* const GlowShader = "// A soft glow: the texture's colour plus `tint`, pulsing with time.\n"
                               "uniform sampler2D texture;\n"
                               "uniform float time;\n"
                               "uniform float strength;\n"
                               "uniform vec3 tint;\n"
                               "void main() {\n"
                               "    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;\n"
                               "    gl_FragColor = vec4(c.rgb + tint * strength * (0.5 + 0.5 * sin(time)), c.a);\n"
                               "}\n";

sf::Color tilePixel(unsigned tile, unsigned x, unsigned y) {
    static const sf::Color Base[8] = {sf::Color(70, 160, 60),   sf::Color(140, 100, 60), sf::Color(50, 110, 200),
                                      sf::Color(130, 130, 140), sf::Color(80, 170, 70),  sf::Color(220, 200, 130),
                                      sf::Color(170, 140, 100), sf::Color(40, 110, 45)};
    sf::Color c = Base[tile % 8];
    // A diagonal speckle at 80 % brightness: (70, 160, 60) becomes (56, 128, 48). The products are
    // computed as int, so 160 * 4 does not wrap.
    if ((x + y) % 7 == 0)
        c = sf::Color(c.r * 4 / 5, c.g * 4 / 5, c.b * 4 / 5);
    // Comes after the speckle and replaces it, so pixel (0, 0) of tile 4 is yellow, not dark
    // green.
    if (tile == 4 && (x * 3 + y * 5) % 11 == 0)
        c = sf::Color(240, 220, 80); // flowers
    return c;
}

sf::Image tiles(unsigned count, unsigned columns) {
    sf::Image image;
    // Rounds the row count up: 8 tiles in 4 columns need 2 rows, 9 need 3. `columns` must not be
    // 0.
    image.create(columns * 16, (count + columns - 1) / columns * 16);
    for (unsigned t = 0; t < count; ++t)
        for (unsigned x = 0; x < 16; ++x)
            for (unsigned y = 0; y < 16; ++y)
                image.setPixel((t % columns) * 16 + x, (t / columns) * 16 + y, tilePixel(t, x, y));
    return image;
}

sf::Image tree() {
    sf::Image image;
    image.create(48, 64, sf::Color::Transparent);
    for (unsigned x = 0; x < 48; ++x)
        for (unsigned y = 0; y < 64; ++y) {
            const int dx = static_cast<int>(x) - 24, dy = static_cast<int>(y) - 24;
            // The crown wins where it meets the trunk, which therefore shows only below the disc.
            if (dx * dx + dy * dy < 22 * 22)
                image.setPixel(x, y, sf::Color(40, static_cast<sf::Uint8>(140 + (x * 2) % 40), 60));
            else if (y >= 40 && x > 19 && x < 29)
                image.setPixel(x, y, sf::Color(110, 70, 40));
        }
    return image;
}

std::vector<std::uint8_t> glowValues(const Asset& glow, std::vector<std::uint8_t> values) {
    const float strength = 0.6f, tint[3] = {1.f, 0.5f, 0.1f};
    for (int i = 0; i < static_cast<int>(glow.uniformNames.size()); ++i) {
        std::uint8_t* slot = uniformSlot(values, glow, i);
        // Uniforms without a slot are skipped, and others, such as `time`, keep the bytes they
        // came with.
        if (slot && glow.uniformNames[i] == "strength")
            std::memcpy(slot, &strength, sizeof strength);
        else if (slot && glow.uniformNames[i] == "tint")
            std::memcpy(slot, tint, sizeof tint);
    }
    return values;
}

} // namespace demolevel
