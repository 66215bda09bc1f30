#pragma once
// Uniforms of a shader asset and the packed value buffers that hold an item's
// values for them.
//
// A shader asset lists the uniforms found in its GLSL file (name and type, in
// source order). Every item that uses the asset keeps one byte buffer per
// stage in which uniform i occupies uniformTypeSize(type i) bytes starting at
// uniformOffset(types, i): the buffer is packed, without alignment or padding,
// and each value is stored in the host's byte order (little-endian on every
// platform the editor is built for). Buffers are stored in project files, so
// this layout never changes.
//
// Index of this header:
//   UniformType and its byte sizes
//   the uniform scan (pure, over a stream or a string) and discoverUniforms
//   offsets, slots and the buffer resize helper
//   sending values to an sf::Shader
//   readSource
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "io/BoundedReader.h"
#include "model/Asset.h"
#include "shaders/UniformType.h"

namespace sf {
class Shader;
}
class Object;

// Maps a GLSL type word (exact, case-sensitive) to its UniformType;
// any word outside the table gives Unsupported.
UniformType uniformTypeFromWord(const std::string& word);
// Bytes one value of `type` takes in a buffer; 0 for Unsupported and for
// any stored number outside 0..8.
unsigned uniformTypeSize(UniformType type);

// ---- the uniform scan ----

// What one scan of a shader source found.
struct UniformScan {
    std::vector<UniformType> types; // in source order
    std::vector<std::string> names; // parallel to `types`
    unsigned bytes = 0;             // sum of the sizes of all entries
};

// The most tokens-reading iterations one scan performs; longer sources are
// scanned no further.
constexpr int MaxScanIterations = 65535;

// Scans whitespace-separated tokens for "uniform <type> <name>" triples. The
// scan knows no GLSL beyond that: comments and preprocessor lines are read
// like code, a declaration of several names yields its first name (with the
// comma), array brackets and initialisers stay part of the name, and a
// qualifier written between "uniform" and the type is taken as the type word.
// "sampler2D" declarations are skipped (the name after it is read as an
// ordinary token). One final ';' is removed from a name. A declaration cut off
// by the end of the text (no type word or no name) is not recorded.
UniformScan scanUniforms(std::istream& in);
UniformScan scanUniforms(const std::string& text);

// Re-scans the asset's file and replaces its uniform lists and uniformBytes.
// Does nothing (returns false) unless the asset is a shader (kind 4 or 5) and
// its file is a regular file that can be opened; the asset is then left unchanged.
bool discoverUniforms(Asset& asset);
// The same scan over a source already read.
bool discoverUniforms(Asset& asset, const std::string& source);

// ---- offsets, slots, buffers ----

// Start of uniform i in a value buffer laid out by `types`: -1 for a negative
// i, otherwise the sum of the sizes of entries 0 .. i-1 (an i past the end
// gives the size of the whole list).
int uniformOffset(const std::vector<UniformType>& types, int i);

// The bytes of uniform i of `asset` inside `values`, or null when i is out of
// range, the uniform is Unsupported or the buffer is too short to hold it
// (a buffer that no longer matches its asset). The shader tabs bind their
// widgets to this pointer.
std::uint8_t* uniformSlot(std::vector<std::uint8_t>& values, const Asset& asset, int i);
const std::uint8_t* uniformSlot(const std::vector<std::uint8_t>& values, const Asset& asset, int i);

// Gives a value buffer a new size: the existing prefix is kept byte for byte,
// an added tail is zero, a shorter size cuts the tail.
void resizeValues(std::vector<std::uint8_t>& values, std::size_t bytes);

// ---- sending values ----

// Reads uniform i's value from `slot` (which must hold uniformTypeSize bytes)
// and sends it with the matching sf::Shader::setUniform overload under the
// uniform's name. Unsupported entries and indices out of range send nothing.
void applyUniform(const Asset& asset, int i, const std::uint8_t* slot, sf::Shader& shader);

// Sends every value of the item to its program: the fragment asset's uniforms
// from fragmentValues first, then the vertex asset's from vertexValues.
// Uniforms that the buffer is too short to hold are skipped.
void applyItemUniforms(Object& item);

// Whether the asset lists a uniform of exactly this name.
bool declaresUniform(const Asset& asset, const std::string& name);

// Sends `seconds` to the uniform "time" of the item's program, as a float
// whatever its declared type, once for each of the item's assets (fragment,
// then vertex) that declares it. The value is not written into a buffer.
void applyTimeUniform(Object& item, float seconds);

// ---- source text ----

// The largest shader source read (a few hundred kilobytes is a big one).
constexpr std::size_t MaxShaderSourceBytes = 4 * 1024 * 1024;

// Reads a GLSL file whole into `text` when it is a regular file of at most
// MaxShaderSourceBytes; otherwise `text` is left as it was. A pipe, a device
// or a folder is refused without waiting.
fileio::ReadResult readShaderFile(const std::string& path, std::string& text);

// readShaderFile into `text`, replacing it; a file that cannot be read gives
// an empty text (and false).
bool readSource(const std::string& path, std::string& text);
