#pragma once
// Base64 (the standard alphabet with '=' padding) as TMX layer data uses it.
// Whitespace between characters is skipped, since map files wrap and indent
// their data; anything else outside the alphabet makes the text invalid.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orn {

// Decodes `text` into `out` (replacing its contents). False, with `out`
// empty, when the text holds a character outside the alphabet, padding in
// the middle, or a final group of one character (no whole byte). Padding may
// be left out at the end. `out` grows with the text, never beyond
// `maxBytes`: longer data is refused.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out,
                  std::size_t maxBytes = static_cast<std::size_t>(-1));

// Encodes bytes with padding, without line breaks.
std::string encodeBase64(const std::uint8_t* bytes, std::size_t size);

} // namespace orn
