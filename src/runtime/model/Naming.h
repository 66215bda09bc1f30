#pragma once
// Naming rules for items.
#include <functional>
#include <optional>
#include <string>

namespace naming {

// The final form of a name typed into a fixed-size buffer: the characters up to
// the first zero, every space replaced by '_' (names are single tokens in the
// project file), in its safe form (below).
std::string itemNameFromBuffer(const std::string& buffer);

// Spaces to '_' in place.
void replaceSpaces(std::string& name);

// Item names become parts of file names (an exported "<name>.tmap" is proposed
// in the level's folder), so a name never holds a path separator ('/', '\\')
// or "..": whether `name` is free of both.
bool isSafeItemName(const std::string& name);
// `name` with every separator and every ".." made '_' ("../x" -> "___x");
// a safe name is returned unchanged.
std::string safeItemName(std::string name);

// The name for a duplicate of `name`: split at the first digit at index 1 or
// later into a base and a number (1 when there is no such digit), then the
// first of base + (number + 1), base + (number + 2), ... (at most 65535 tries)
// that `taken` does not report. Empty when the number does not fit an int or no
// free name was found.
std::optional<std::string> duplicateName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// A name for a new entry that `name` would clash with: duplicateName's
// numbered name, or (when the number does not fit) `name` followed by as many
// '_' as it takes to be free.
std::string freeName(const std::string& name, const std::function<bool(const std::string&)>& taken);

} // namespace naming
