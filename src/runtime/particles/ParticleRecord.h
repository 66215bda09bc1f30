#pragma once
// The particle-system record: a system's parameters as one line of 33
// whitespace-separated values, each followed by one space. It is the whole
// content of a ".part" file and is embedded unchanged in the project file.
//
// Order: constantForce x y, endColor r g b a, endRotation, endSize, endSpeed,
// fading, lifeTime, maxParticles, particleType, randomStartRotation,
// fireAngle, spawnCount, spawnDelay, fireRotation, startColor r g b a,
// startForce x y, startRotation, startSize, startSpeed, drawNewestOnTop,
// keepUpWithFrameRate, spawnPosition x y, minSpeedMultiplier,
// maxSpeedMultiplier.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

class ParticleSystem;

// Appends the record of `system` to `out` with default stream formatting
// (floats with 6 significant digits, integers in decimal, booleans as 0/1),
// whatever formatting `out` was set to. Returns whether the stream is still
// usable.
bool writeRecord(std::ostream& out, const ParticleSystem& system);
// The same text appended to `out` (io/StreamNumbers.h: no stream involved).
void appendRecord(std::string& out, const ParticleSystem& system);

// Reads one record from `in` into `system`, consuming exactly its 33 values
// (the stream is left right after the last one). Once a value fails to parse,
// the fields after it keep their values. Afterwards, with both mutexes held,
// the buffer primitive is set for the type, maxParticles is lowered to what
// the memory allows (ParticleSystem::affordableParticles; the value the
// record asked for goes to `requestedMaxParticles`), and the particles are
// cleared and the pool rebuilt. The thread, the texture and the fields outside
// the record are left alone. Returns false when a value could not be read.
bool readRecord(std::istream& in, ParticleSystem& system, std::uint32_t* requestedMaxParticles = nullptr);

// The largest ".part" file that is read: a record is one line of 33 numbers.
constexpr std::size_t MaxParticleFileBytes = 64 * 1024;

// Writes the record of `system` as the whole ".part" file at `path`, with
// the safe writer.
fileio::WriteResult exportParticleFile(const std::string& path, const ParticleSystem& system);

// Reads the record of the ".part" file at `path` into `system` (readRecord)
// when it is a regular file of at most MaxParticleFileBytes; otherwise the
// system is left as it was. A pipe, a device or a folder is refused without
// waiting.
fileio::ReadResult importParticleFile(const std::string& path, ParticleSystem& system);
