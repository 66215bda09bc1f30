/*
 * Converts a particle system's settings to and from a flat text record of 33 numbers, and keeps
 * that record paired with a companion file for the system's effect. Saving collects the numbers in
 * a string under the update lock and then writes the string out. Loading parses into a private
 * copy, then takes the draw and update locks to install it, clamp the particle limit and restart
 * the pool. Fields have no names in the text, so the write order and the read order must stay
 * identical. File import and export handle the record first and the companion second.
 */
#include "particles/ParticleRecord.h"

#include "io/StreamNumbers.h"

#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"

#include <SFML/Graphics/VertexBuffer.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <locale>
#include <mutex>
#include <ostream>
#include <sstream>

namespace {

// The fields of the record, read into a copy first so the live system is
// changed in one step under its locks.
struct Record {
    sf::Vector2f constantForce;
    // Colour parts and the type index are floats so that text such as "255.0" reads as one number;
    // an integer read would stop at the point and leave ".0" to be taken as the next field.
    float endColor[4];
    float endRotation, endSize, endSpeed, fading, lifeTime;
    std::uint32_t maxParticles;
    float particleType;
    bool randomStartRotation;
    float fireAngle;
    std::int32_t spawnCount;
    float spawnDelay, fireRotation;
    float startColor[4];
    sf::Vector2f startForce;
    float startRotation, startSize, startSpeed;
    bool drawNewestOnTop, keepUpWithFrameRate;
    sf::Vector2f spawnPosition;
    float minSpeedMultiplier, maxSpeedMultiplier;
};

// A number read from the file as a colour component or type index: truncated
// to an integer; what no integer can hold gives 0.
std::int32_t toInteger(float value) {
    // The upper bound is exclusive because 2147483648 is 2^31, one past the largest int32. NaN
    // fails both comparisons and so gives 0. Without the test the cast would be undefined for such
    // values.
    if (value >= -2147483648.f && value < 2147483648.f)
        return static_cast<std::int32_t>(value);
    return 0;
}

// Components wrap modulo 256 instead of saturating: 255.9 gives 255, 300 gives 44 and -1 gives
// 255.
sf::Color toColor(const float c[4]) {
    return sf::Color(static_cast<sf::Uint8>(toInteger(c[0])), static_cast<sf::Uint8>(toInteger(c[1])),
                     static_cast<sf::Uint8>(toInteger(c[2])), static_cast<sf::Uint8>(toInteger(c[3])));
}

// Restores a stream's formatting when the writer is done with it.
class FormatGuard {
public:
    explicit FormatGuard(std::ios_base& s)
        : stream_(s),
          flags_(s.flags()),
          precision_(s.precision()),
          locale_(s.getloc()) {
        s.flags(std::ios_base::dec | std::ios_base::skipws);
        s.precision(6);
        s.imbue(std::locale::classic());
    }
    ~FormatGuard() {
        stream_.imbue(locale_);
        stream_.precision(precision_);
        stream_.flags(flags_);
    }
    FormatGuard(const FormatGuard&) = delete;
    FormatGuard& operator=(const FormatGuard&) = delete;

private:
    std::ios_base& stream_;
    std::ios_base::fmtflags flags_;
    std::streamsize precision_;
    std::locale locale_;
};

} // namespace

// The sequence of calls is the file format. A field added, dropped or moved here needs the same
// change in readRecord's extraction chain, or each later number lands in the wrong setting. The
// lock spans the whole record so that it shows one consistent state, and being recursive it may
// already be held by the calling thread.
void appendRecord(std::string& out, const ParticleSystem& s) {
    using textio::appendStreamField;
    std::lock_guard<std::recursive_mutex> lock(s.updateMutex);
    // The components are 8-bit character types; int() makes them go out as numbers, 65 and not
    // "A".
    auto color = [&out](const sf::Color& c) {
        appendStreamField(out, int(c.r));
        appendStreamField(out, int(c.g));
        appendStreamField(out, int(c.b));
        appendStreamField(out, int(c.a));
    };
    appendStreamField(out, s.constantForce.x);
    appendStreamField(out, s.constantForce.y);
    color(s.endColor);
    for (float v : {s.endRotation, s.endSize, s.endSpeed, s.fading, s.lifeTime})
        appendStreamField(out, v);
    appendStreamField(out, s.maxParticles);
    appendStreamField(out, int(s.particleType));
    appendStreamField(out, int(s.randomStartRotation));
    appendStreamField(out, s.fireAngle);
    appendStreamField(out, s.spawnCount);
    appendStreamField(out, s.spawnDelay);
    appendStreamField(out, s.fireRotation);
    color(s.startColor);
    for (float v : {s.startForce.x, s.startForce.y, s.startRotation, s.startSize, s.startSpeed})
        appendStreamField(out, v);
    appendStreamField(out, int(s.drawNewestOnTop.load()));
    appendStreamField(out, int(s.keepUpWithFrameRate));
    for (float v : {s.spawnPosition.x, s.spawnPosition.y, s.minSpeedMultiplier, s.maxSpeedMultiplier})
        appendStreamField(out, v);
}

bool writeRecord(std::ostream& out, const ParticleSystem& s) {
    std::string text;
    appendRecord(text, s);
    // An unformatted write, so the stream's own locale, width and flags cannot alter the numbers.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return !out.fail();
}

// A false return does not mean the system is unchanged: fields read before the failure are applied
// and the live particles are cleared either way. Numbers are parsed in the stream's own locale, so
// the caller must imbue one with a decimal point, as importParticleFile does.
bool readRecord(std::istream& in, ParticleSystem& s, std::uint32_t* requestedMaxParticles) {
    Record r;
    {
        // Start from the current values: whatever is not read keeps them.
        std::lock_guard<std::recursive_mutex> lock(s.updateMutex);
        // Record has no default values, so each field has to be filled here. Once an extraction
        // fails, the later ones do nothing, and a field missed here would copy an indeterminate
        // value into the system.
        r.constantForce = s.constantForce;
        r.endColor[0] = s.endColor.r;
        r.endColor[1] = s.endColor.g;
        r.endColor[2] = s.endColor.b;
        r.endColor[3] = s.endColor.a;
        r.endRotation = s.endRotation;
        r.endSize = s.endSize;
        r.endSpeed = s.endSpeed;
        r.fading = s.fading;
        r.lifeTime = s.lifeTime;
        r.maxParticles = s.maxParticles;
        r.particleType = static_cast<float>(s.particleType);
        r.randomStartRotation = s.randomStartRotation;
        r.fireAngle = s.fireAngle;
        r.spawnCount = s.spawnCount;
        r.spawnDelay = s.spawnDelay;
        r.fireRotation = s.fireRotation;
        r.startColor[0] = s.startColor.r;
        r.startColor[1] = s.startColor.g;
        r.startColor[2] = s.startColor.b;
        r.startColor[3] = s.startColor.a;
        r.startForce = s.startForce;
        r.startRotation = s.startRotation;
        r.startSize = s.startSize;
        r.startSpeed = s.startSpeed;
        r.drawNewestOnTop = s.drawNewestOnTop;
        r.keepUpWithFrameRate = s.keepUpWithFrameRate;
        r.spawnPosition = s.spawnPosition;
        r.minSpeedMultiplier = s.minSpeedMultiplier;
        r.maxSpeedMultiplier = s.maxSpeedMultiplier;
    }

    const std::ios_base::fmtflags flags = in.flags();
    // Clears hex and boolalpha settings the caller may have left, so that flags read as 0 or 1,
    // and makes sure the whitespace between fields is skipped.
    in.flags(std::ios_base::dec | std::ios_base::skipws);
    in >> r.constantForce.x >> r.constantForce.y >> r.endColor[0] >> r.endColor[1] >> r.endColor[2] >> r.endColor[3] >>
        r.endRotation >> r.endSize >> r.endSpeed >> r.fading >> r.lifeTime >> r.maxParticles >> r.particleType >>
        r.randomStartRotation >> r.fireAngle >> r.spawnCount >> r.spawnDelay >> r.fireRotation >> r.startColor[0] >>
        r.startColor[1] >> r.startColor[2] >> r.startColor[3] >> r.startForce.x >> r.startForce.y >> r.startRotation >>
        r.startSize >> r.startSpeed >> r.drawNewestOnTop >> r.keepUpWithFrameRate >> r.spawnPosition.x >>
        r.spawnPosition.y >> r.minSpeedMultiplier >> r.maxSpeedMultiplier;
    in.flags(flags);

    // Draw lock first, then update lock: code that takes both must keep this order, or two threads
    // can deadlock. Parsing is already finished, so neither lock is held while the stream is read.
    std::lock_guard<std::recursive_mutex> drawLock(s.drawMutex);
    std::lock_guard<std::recursive_mutex> updateLock(s.updateMutex);
    s.constantForce = r.constantForce;
    s.endColor = toColor(r.endColor);
    s.endRotation = r.endRotation;
    s.endSize = r.endSize;
    s.endSpeed = r.endSpeed;
    s.fading = r.fading;
    s.lifeTime = r.lifeTime;
    s.maxParticles = r.maxParticles;
    s.particleType = static_cast<ParticleSystem::Type>(toInteger(r.particleType));
    s.randomStartRotation = r.randomStartRotation;
    s.fireAngle = r.fireAngle;
    s.spawnCount = r.spawnCount;
    s.spawnDelay = r.spawnDelay;
    s.fireRotation = r.fireRotation;
    s.startColor = toColor(r.startColor);
    s.startForce = r.startForce;
    s.startRotation = r.startRotation;
    s.startSize = r.startSize;
    s.startSpeed = r.startSpeed;
    s.drawNewestOnTop = r.drawNewestOnTop;
    s.keepUpWithFrameRate = r.keepUpWithFrameRate;
    s.spawnPosition = r.spawnPosition;
    s.minSpeedMultiplier = r.minSpeedMultiplier;
    s.maxSpeedMultiplier = r.maxSpeedMultiplier;
    // The vertex buffer holds its own primitive type, so it must follow the type just loaded. It
    // may not exist yet, hence the test.
    if (s.vertexBuffer)
        s.vertexBuffer->setPrimitiveType(ParticleSystem::drawnPrimitiveFor(s.particleType));
    // A file may ask for more particles than the memory allows (up to four
    // billion): the system takes what it can hold, so that is what it shows
    // and what the next save writes.
    if (requestedMaxParticles)
        *requestedMaxParticles = r.maxParticles;
    // With 4000000000 requested and room for 100000, the caller's variable gets 4000000000 and the
    // system 100000. The limit has to be final before the pool is reset.
    s.maxParticles = static_cast<std::uint32_t>(std::min<std::size_t>(s.maxParticles, s.affordableParticles()));
    s.clear();
    s.resetPool();
    // Reading the last number up to the end of the text sets eofbit alone, which fail() does not
    // count, so a record without a trailing newline still succeeds.
    return !in.fail();
}

// A failed record write returns before the companion is touched. A failure reported after that
// point concerns the companion, with the record already written.
fileio::WriteResult exportParticleFile(const std::string& path, const ParticleSystem& system) {
    std::ostringstream out;
    writeRecord(out, system);
    fileio::WriteResult result = fileio::writeFileSafely(path, out.str());
    if (!result)
        return result;
    // The effect goes beside the record; a plain system leaves no companion,
    // so an older one at that name cannot come back on import.
    const std::string companion = effectCompanionPath(path);
    // For "a.part" the companion is "a.part.fx", and its write result stands for the whole export.
    if (system.hasDesign())
        return exportEffectFile(companion, system.design());
    if (fileio::isRegularFile(companion) && std::remove(companion.c_str()) != 0) {
        result.written = false;
        result.reason = "the old effect file \"" + companion + "\" could not be removed";
    }
    return result;
}

// If the record file cannot be read, the system keeps both its settings and its design.
fileio::ReadResult importParticleFile(const std::string& path, ParticleSystem& system) {
    std::string text;
    const fileio::ReadResult result = fileio::readFileBounded(path, MaxParticleFileBytes, text);
    if (result) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        // The return value is not used: a record that ends early leaves the remaining settings as
        // they were, and the import goes on to the effect.
        readRecord(in, system);
        // The effect beside it, if any; without one the system is plain.
        ParticleDesign effect;
        // No branch on this is needed: a missing companion counts as success and leaves the
        // default effect, which setDesign below installs in place of the previous one.
        bool found = false;
        const fileio::ReadResult fx = importEffectFile(effectCompanionPath(path), effect, found);
        if (!fx) {
            // An unreadable companion leaves the new record loaded with a default effect, so the
            // previous system's effect is not mixed with it, and the import reports failure.
            effect = ParticleDesign{};
            fileio::ReadResult failed = fx;
            failed.reason = "the effect file beside it: " + fx.reason;
            system.setDesign(effect);
            return failed;
        }
        system.setDesign(effect);
    }
    return result;
}
