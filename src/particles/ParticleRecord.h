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
#include <iosfwd>
#include <string>

class ParticleSystem;

// Appends the record of `system` to `out` with default stream formatting
// (floats with 6 significant digits, integers in decimal, booleans as 0/1),
// whatever formatting `out` was set to. Returns whether the stream is still
// usable.
bool writeRecord(std::ostream& out, const ParticleSystem& system);

// Reads one record from `in` into `system`, consuming exactly its 33 values
// (the stream is left right after the last one). Once a value fails to parse,
// the fields after it keep their values. Afterwards, with both mutexes held,
// the buffer primitive is set for the type and the particles are cleared and
// the pool rebuilt. The thread, the texture and the fields outside the record
// are left alone. Returns false when a value could not be read.
bool readRecord(std::istream& in, ParticleSystem& system);

// Writes the record of `system` as the whole content of the ".part" file at
// `path` (replacing it). Returns whether the file was completely written.
bool writeRecordFile(const std::string& path, const ParticleSystem& system);
