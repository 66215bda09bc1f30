/*
 * Converts between bytes and Base64 text, four characters of 6 bits for three bytes of 8. Both
 * directions gather 24 bits in an integer and take them out again from the top, then treat the
 * incomplete last group on its own. The decoder classifies each character through valueOf() and
 * empties its output on every failure, so a caller never sees half a result.
 */
#include "tilemap/Base64.h"

namespace orn {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of one character: 0..63, -1 for whitespace, -2 for padding, -3 otherwise.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return -1;
    if (c == '=')
        return -2;
    return -3;
}

} // namespace

bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
    out.clear();
    auto fail = [&out] {
        out.clear();
        return false;
    };
    std::uint32_t group = 0; // up to four 6-bit values
    int held = 0;            // values in `group`
    bool padded = false;     // padding seen: only padding and whitespace may follow
    int padding = 0;
    for (char c : text) {
        const int v = valueOf(c);
        if (v == -1)
            continue;
        if (v == -3)
            return fail();
        // "QQ==" passes with held 2 and padding 0, then 1; a third "=" finds 2 + 2 and fails, as
        // does padding with no group begun.
        if (v == -2) {
            // Padding completes a group of two or three characters.
            if (held < 2 || held + padding >= 4)
                return fail();
            padded = true;
            ++padding;
            continue;
        }
        if (padded)
            return fail();
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++held == 4) {
            // Compares the room left, since out.size() + 3 could wrap around when maxBytes is near
            // the largest size_t.
            if (maxBytes - out.size() < 3 || out.size() > maxBytes)
                return fail();
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            held = 0;
        }
    }
    // One character carries 6 bits, too few for a byte.
    if (held == 1)
        return fail();
    // Padding may be missing altogether but not in part: "QQ" is accepted, "QQ=" is not.
    if (padded && held + padding != 4)
        return fail();
    if (held > 0) {
        const std::size_t bytes = static_cast<std::size_t>(held - 1);
        if (out.size() > maxBytes || maxBytes - out.size() < bytes)
            return fail();
        // Moves the bits to where a full group would have them. "QQ" gives 16 * 64 + 16 = 1040,
        // shifted by 12 it is 4259840, and the top byte is 65. Bits left over below the last whole
        // byte are dropped unchecked.
        group <<= 6 * (4 - held);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (held == 3)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
    }
    return true;
}

std::string encodeBase64(const std::uint8_t* bytes, std::size_t size) {
    std::string text;
    // Four characters for every group of three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text.push_back(Alphabet[(group >> 18) & 63]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(Alphabet[(group >> 6) & 63]);
        text.push_back(Alphabet[group & 63]);
    }
    const std::size_t rest = size - i;
    if (rest > 0) {
        // One or two bytes remain; the missing ones count as zero bits and their characters are
        // written as "=".
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        text.push_back(Alphabet[(group >> 18) & 63]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? Alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

} // namespace orn
