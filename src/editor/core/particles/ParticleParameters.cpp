/*
 * Copies a particle system's settings into a plain value, compares two such values, and writes one
 * back into a live system. Applying takes a copy of the current settings first; that copy decides
 * both whether there is anything to do and which setters run. The copying, the comparison and the
 * applying each name the fields by hand, so a new parameter has to be added to all three.
 */
#include "particles/ParticleParameters.h"

#include "particles/ParticleSystem.h"

// Starts from the struct's defaults, so a field not copied here would show its default instead of
// the system's value. Takes no lock itself.
ParticleParameters ParticleParameters::of(const ParticleSystem& system) {
    ParticleParameters p;
    p.spawnPosition = system.spawnPosition;
    p.maxParticles = system.maxParticles;
    p.lifeTime = system.lifeTime;
    p.particleType = system.particleType;
    p.startRotation = system.startRotation;
    p.endRotation = system.endRotation;
    p.spawnCount = system.spawnCount;
    p.spawnDelay = system.spawnDelay;
    p.constantForce = system.constantForce;
    p.startForce = system.startForce;
    p.startSize = system.startSize;
    p.endSize = system.endSize;
    p.startSpeed = system.startSpeed;
    p.endSpeed = system.endSpeed;
    p.fireAngle = system.fireAngle;
    p.fireRotation = system.fireRotation;
    p.minSpeedMultiplier = system.minSpeedMultiplier;
    p.maxSpeedMultiplier = system.maxSpeedMultiplier;
    p.startColor = system.startColor;
    p.endColor = system.endColor;
    p.fading = system.fading;
    p.randomStartRotation = system.randomStartRotation;
    p.createOnUpdate = system.createOnUpdate;
    p.keepUpWithFrameRate = system.keepUpWithFrameRate;
    p.drawNewestOnTop = system.drawNewestOnTop;
    p.useThread = system.useThread;
    return p;
}

namespace {

// Floats compare as values, except that NaN equals NaN: a parameter read as
// NaN from a file is not "changed" every time it is looked at.
bool same(float a, float b) { return a == b || (a != a && b != b); }
// Goes component by component through the float version, so (NaN, 3) equals (NaN, 3), which the
// vector's own == would deny.
bool same(sf::Vector2f a, sf::Vector2f b) { return same(a.x, b.x) && same(a.y, b.y); }

} // namespace

// The comparison is exact, with no tolerance, though 0 and -0 count as equal. A field left out
// here would make a change to it alone look like no change, and applyParticleParameters would drop
// it.
bool ParticleParameters::operator==(const ParticleParameters& o) const {
    return same(spawnPosition, o.spawnPosition) && maxParticles == o.maxParticles && same(lifeTime, o.lifeTime) &&
           particleType == o.particleType && same(startRotation, o.startRotation) && same(endRotation, o.endRotation) &&
           spawnCount == o.spawnCount && same(spawnDelay, o.spawnDelay) && same(constantForce, o.constantForce) &&
           same(startForce, o.startForce) && same(startSize, o.startSize) && same(endSize, o.endSize) &&
           same(startSpeed, o.startSpeed) && same(endSpeed, o.endSpeed) && same(fireAngle, o.fireAngle) &&
           same(fireRotation, o.fireRotation) && same(minSpeedMultiplier, o.minSpeedMultiplier) &&
           same(maxSpeedMultiplier, o.maxSpeedMultiplier) && startColor == o.startColor && endColor == o.endColor &&
           same(fading, o.fading) && randomStartRotation == o.randomStartRotation &&
           createOnUpdate == o.createOnUpdate && keepUpWithFrameRate == o.keepUpWithFrameRate &&
           drawNewestOnTop == o.drawNewestOnTop && useThread == o.useThread;
}

// If only spawnDelay goes from 0.1 to 0.2, the plain fields are rewritten with the values they
// had, setSpawnDelay is the one setter called, and the result is true.
bool applyParticleParameters(ParticleSystem& system, const ParticleParameters& p) {
    const ParticleParameters now = ParticleParameters::of(system);
    if (now == p)
        return false;
    {
        // Fields the worker reads during an update and that need no follow-up.
        auto lock = system.lockParameters();
        // These are assigned without comparing them one by one, as rewriting an equal value
        // changes nothing. The lock covers the whole batch and is released before the first setter
        // runs.
        system.spawnPosition = p.spawnPosition;
        system.lifeTime = p.lifeTime;
        system.startRotation = p.startRotation;
        system.endRotation = p.endRotation;
        system.constantForce = p.constantForce;
        system.startForce = p.startForce;
        system.startSize = p.startSize;
        system.endSize = p.endSize;
        system.startSpeed = p.startSpeed;
        system.endSpeed = p.endSpeed;
        system.fireAngle = p.fireAngle;
        system.fireRotation = p.fireRotation;
        system.minSpeedMultiplier = p.minSpeedMultiplier;
        system.maxSpeedMultiplier = p.maxSpeedMultiplier;
        system.startColor = p.startColor;
        system.endColor = p.endColor;
        system.fading = p.fading;
        system.randomStartRotation = p.randomStartRotation;
        system.createOnUpdate = p.createOnUpdate;
    }
    // Each setter is guarded by its own comparison with the earlier copy, so that editing a
    // colour, say, does not set off its follow-up work.
    if (p.spawnCount != now.spawnCount)
        system.setSpawnCount(p.spawnCount);
    // With a plain !=, a NaN delay on both sides would call the setter on every apply that gets
    // this far.
    if (!same(p.spawnDelay, now.spawnDelay))
        system.setSpawnDelay(p.spawnDelay);
    if (p.keepUpWithFrameRate != now.keepUpWithFrameRate)
        system.setKeepUpWithFrameRate(p.keepUpWithFrameRate);
    if (p.drawNewestOnTop != now.drawNewestOnTop)
        system.setDrawNewestOnTop(p.drawNewestOnTop);
    if (p.particleType != now.particleType)
        system.setParticleType(p.particleType);
    if (p.maxParticles != now.maxParticles)
        system.setMaxParticles(p.maxParticles);
    // Last, so that a worker starting now runs with every other parameter in place.
    if (p.useThread != now.useThread)
        system.setUseThread(p.useThread);
    // Says that the values differed on entry; the system is not read back to see what the setters
    // made of them.
    return true;
}
