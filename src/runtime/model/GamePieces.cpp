// orn::ParticleEffect and orn::TileMapFile (include/orn/Level.hpp): a particle
// system from a ".part" file and a tile map from a ".tmap" file, each on its
// own, for games that spawn effects and draw maps outside a level.
#include <orn/Level.hpp>

#include <SFML/Graphics/RenderTarget.hpp>
#include <locale>
#include <sstream>

#include "io/BoundedReader.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "tilemap/TileMap.h"

namespace orn {

ParticleEffect::ParticleEffect() : system(std::make_unique<ParticleSystem>()) {}
// Defaulted in this file because a unique_ptr deletes its object only where ParticleSystem is a
// complete type.
ParticleEffect::~ParticleEffect() = default;
// Moving leaves the source without a system, so the members below test `system` or make a new one
// before using it.
ParticleEffect::ParticleEffect(ParticleEffect&&) noexcept = default;
ParticleEffect& ParticleEffect::operator=(ParticleEffect&&) noexcept = default;

// Copying a moved-from effect gives a working one with a fresh system, not another empty one.
ParticleEffect::ParticleEffect(const ParticleEffect& other) : system(std::make_unique<ParticleSystem>()) {
    if (other.system)
        system->copyParametersFrom(*other.system);
}

ParticleEffect& ParticleEffect::operator=(const ParticleEffect& other) {
    if (this != &other) {
        // The copy is finished before it replaces `system`, so an exception on the way leaves this
        // effect as it was.
        auto copy = std::make_unique<ParticleSystem>();
        if (other.system)
            copy->copyParametersFrom(*other.system);
        system = std::move(copy);
    }
    return *this;
}

// Reads the record, then the design beside it, and touches the effect only once both have
// succeeded. `reason` may be null and is written only on failure.
bool ParticleEffect::loadFromFile(const std::string& path, std::string* reason) {
    std::string text;
    const fileio::ReadResult read = fileio::readFileBounded(path, MaxParticleFileBytes, text);
    if (!read) {
        if (reason)
            *reason = read.reason;
        return false;
    }
    // Read into a system of its own: a record that fails halfway changes nothing.
    ParticleSystem loaded;
    std::istringstream in(text);
    // The classic locale fixes the decimal point as '.', so a game that sets a global locale with
    // a decimal comma still reads the same numbers.
    in.imbue(std::locale::classic());
    if (!readRecord(in, loaded)) {
        if (reason)
            *reason = "not a particle-system record (33 numbers)";
        return false;
    }
    // The effect's design, when an editor exported one beside the record.
    ParticleDesign design;
    bool found = false;
    const fileio::ReadResult fx = importEffectFile(effectCompanionPath(path), design, found);
    // A companion that fails to import fails the whole load, even though the record itself was
    // good.
    if (!fx) {
        if (reason)
            *reason = "the effect file beside it: " + fx.reason;
        return false;
    }
    loaded.setDesign(design);
    if (!system)
        system = std::make_unique<ParticleSystem>();
    // The file holds parameters only: the effect keeps its texture and place.
    const sf::Texture* texture = system->texture;
    // Taken before copyParametersFrom and put back after it, so the result does not depend on what
    // that call does to either.
    const sf::Vector2f position = system->getPosition();
    system->copyParametersFrom(loaded);
    system->setTexture(texture);
    system->setPosition(position);
    return true;
}

void ParticleEffect::setTexture(const sf::Texture* texture) {
    if (system)
        system->setTexture(texture);
}

void ParticleEffect::spawnAt(sf::Vector2f position) {
    if (!system)
        system = std::make_unique<ParticleSystem>();
    // Particles of the last burst go first; otherwise they would jump along with the system to the
    // new position.
    system->clear();
    system->setPosition(position);
    system->spawnTimer = sf::Time::Zero; // the first particles come with the next update
}

void ParticleEffect::update(sf::Time elapsed) {
    if (system)
        system->update(elapsed);
}

std::size_t ParticleEffect::particleCount() const { return system ? system->liveParticleCount() : 0; }

// The reference points into the held system. loadFromFile keeps that object, but assigning another
// effect replaces it, so ask for the transform again after that.
sf::Transformable& ParticleEffect::transform() {
    if (!system)
        system = std::make_unique<ParticleSystem>();
    return *system;
}

void ParticleEffect::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (system)
        target.draw(*system, states);
}

TileMapFile::TileMapFile() = default;
TileMapFile::~TileMapFile() = default;
TileMapFile::TileMapFile(TileMapFile&&) noexcept = default;
TileMapFile& TileMapFile::operator=(TileMapFile&&) noexcept = default;

bool TileMapFile::loadFromFile(const std::string& path, const sf::Texture* texture, sf::Vector2u textureTile,
                               sf::Vector2u tile, std::string* reason) {
    if (textureTile.x == 0 || textureTile.y == 0 || tile.x == 0 || tile.y == 0) {
        if (reason)
            *reason = "a tile size of 0";
        return false;
    }
    // The map is filled apart from `grid`, so a failed import leaves the old map in place and
    // drawable.
    auto loaded = std::make_unique<TileMap>();
    if (!loaded->importFile(path, reason))
        return false;
    loaded->texture = texture;
    loaded->textureTileWidth = textureTile.x;
    loaded->textureTileHeight = textureTile.y;
    loaded->tileWidth = tile.x;
    loaded->tileHeight = tile.y;
    // The sizes above were written straight into the fields, so the map has to be told that its
    // geometry is out of date.
    loaded->needsRebuild = true;
    // A reload keeps the place, rotation and scale the game gave the old map; only the
    // sf::Transformable part is assigned.
    if (grid)
        static_cast<sf::Transformable&>(*loaded) = static_cast<const sf::Transformable&>(*grid);
    // The old map is destroyed here. A TileMapRef taken earlier holds a plain pointer to it, so
    // call map() again after a successful load.
    grid = std::move(loaded);
    return true;
}

TileMapRef TileMapFile::map() { return TileMapRef(grid.get()); }

void TileMapFile::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (grid)
        target.draw(*grid, states);
}

} // namespace orn
