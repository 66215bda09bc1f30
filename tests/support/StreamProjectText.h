/*
 * Turns a level into the full text of its project file without changing the level. The assets are
 * listed first, in the order of level.assets, and each item line refers to its texture and shaders
 * by their place in that list. Item lines gather in a second stream, because their number has to
 * stand before them and is known only after the loop.
 */
#pragma once
// The item lines of a project file as std::ostream writes them: integers in
// decimal, floats in the stream's default form (six significant digits).
// What the project file's writer must give byte for byte without a stream;
// the writer's tests compare against it and its benchmark times it as the
// peer. The section after the item lines is not formatted by a stream and
// is appended as the level makes it.
// Header-only: for test programs and benchmarks that link orn-runtime.
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "model/BlendChoice.h"
#include "model/LevelModel.h"
#include "model/ProjectSection.h"
#include "particles/ParticleSystem.h"
#include "tilemap/TileMap.h"

namespace orntest {

inline std::string streamProjectText(const LevelModel& level) {
    // Infinity and not-a-number become 0, as they have no decimal digits to write. The position,
    // rotation, scale and origin of an item pass through here.
    auto storable = [](float v) { return std::isfinite(v) ? v : 0.f; };
    std::vector<const Asset*> assets;
    for (const auto& entry : level.assets)
        assets.push_back(&entry.second);
    auto names = [](const Asset& a) { return a.kind != KindNone && LevelModel::pathIsStorable(a.path); };
    // Gives an asset's place in the list, or -1 for a null target, one not in the list under that
    // kind, or one that cannot be named. With `byTexture` the target is the texture inside the
    // asset, otherwise the asset itself.
    auto index = [&](EntryKind kind, const void* target, bool byTexture) {
        if (!target)
            return -1;
        int i = 0;
        for (const Asset* a : assets) {
            if (a->kind == kind && (byTexture ? static_cast<const void*>(&a->texture) : a) == target)
                return names(*a) ? i : -1;
            ++i;
        }
        return -1;
    };
    std::ostringstream out, lines;
    // Under another global locale the numbers could get a decimal comma or grouped digits.
    out.imbue(std::locale::classic());
    lines.imbue(std::locale::classic());
    out << "#1.3\n#texture_loc\n" << assets.size() << "\n";
    for (const Asset* a : assets) {
        if (!names(*a)) {
            // An asset that cannot be named still takes up a line, or the later indexes would no
            // longer fit: with the second of three unnamed, the third keeps index 2.
            out << KindNone << "  0 0\n";
            continue;
        }
        const bool texture = a->kind == KindTexture;
        out << a->kind << ' ' << a->path << ' ' << (texture && a->texture.isSmooth() ? 1 : 0) << ' '
            << (texture && a->texture.isRepeated() ? 1 : 0) << "\n";
    }
    auto shader = [&](EntryKind kind, const Asset* asset, const std::vector<std::uint8_t>& values) {
        const int i = index(kind, asset, false);
        if (i < 0) {
            lines << -1 << ' ';
            return;
        }
        lines << i << ' ' << values.size() << ' ';
        // Written unformatted, since the bytes may include spaces, line feeds and zeros; the count
        // before them tells where they end. An empty list gives a count of 0 and two spaces.
        lines.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size()));
        lines << ' ';
    };
    std::size_t written = 0;
    for (const auto& [name, item] : level.items) {
        const sf::Transformable* t = item.transformable();
        // A skipped item is not counted either, so the number in the header equals the lines that
        // follow.
        if (!t || !item.hasDrawable())
            continue;
        ++written;
        // The colour channels are 8-bit integers, which a stream prints as characters: without the
        // cast, 65 would come out as "A".
        lines << LevelModel::storableItemName(name) << ' ' << int(item.color.r) << ' ' << int(item.color.g) << ' '
              << int(item.color.b) << ' ' << int(item.color.a) << ' ' << item.drawableKind() << ' ';
        lines << index(KindTexture, item.texture, true) << ' ';
        shader(KindFragmentShader, item.fragmentShader, item.fragmentValues);
        shader(KindVertexShader, item.vertexShader, item.vertexValues);
        lines << (item.visible ? 1 : 0) << ' ' << int(item.layer) << ' ' << int(blendChoiceOf(item.blendMode)) << ' ';
        lines << storable(t->getPosition().x) << ' ' << storable(t->getPosition().y) << ' '
              << storable(t->getRotation()) << ' ' << storable(t->getScale().x) << ' ' << storable(t->getScale().y)
              << ' ' << storable(t->getOrigin().x) << ' ' << storable(t->getOrigin().y) << ' ';
        if (item.tileMap) {
            const TileMap& m = *item.tileMap;
            lines << m.textureGap << ' ' << m.textureTileWidth << ' ' << m.textureTileHeight << ' ' << m.width << ' '
                  << m.height << ' ' << m.tileWidth << ' ' << m.tileHeight << ' ';
            // Column by column, the same order as the fixture's ground line: a map 2 wide and 3
            // high gives (0,0) (0,1) (0,2) (1,0) (1,1) (1,2). `tiles` must hold at least width x
            // height cells.
            for (std::uint32_t x = 0; x < m.width; ++x)
                for (std::uint32_t y = 0; y < m.height; ++y)
                    lines << m.tiles[x][y] << ' ';
        } else if (item.sprite) {
            const sf::IntRect r = item.sprite->getTextureRect();
            lines << r.left << ' ' << r.top << ' ' << r.width << ' ' << r.height << ' ';
        } else if (item.particleSystem) {
            const ParticleSystem& s = *item.particleSystem;
            auto color = [&](const sf::Color& c) {
                lines << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' ' << int(c.a) << ' ';
            };
            lines << s.constantForce.x << ' ' << s.constantForce.y << ' ';
            color(s.endColor);
            lines << s.endRotation << ' ' << s.endSize << ' ' << s.endSpeed << ' ' << s.fading << ' ' << s.lifeTime
                  << ' ' << s.maxParticles << ' ' << s.particleType << ' ' << int(s.randomStartRotation) << ' '
                  << s.fireAngle << ' ' << s.spawnCount << ' ' << s.spawnDelay << ' ' << s.fireRotation << ' ';
            color(s.startColor);
            lines << s.startForce.x << ' ' << s.startForce.y << ' ' << s.startRotation << ' ' << s.startSize << ' '
                  << s.startSpeed << ' ' << int(s.drawNewestOnTop.load()) << ' ' << int(s.keepUpWithFrameRate) << ' '
                  << s.spawnPosition.x << ' ' << s.spawnPosition.y << ' ' << s.minSpeedMultiplier << ' '
                  << s.maxSpeedMultiplier << ' ';
        }
        lines << '\n';
    }
    // A level with nothing to write still gets its heading and a count of 0. The section starts on
    // a new line, as each item line ends with one.
    out << "#other_objects\n" << written << "\n" << lines.str() << projectfile::sectionText(level);
    return out.str();
}

} // namespace orntest
