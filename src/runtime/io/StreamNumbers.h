#pragma once
// Numbers appended to text exactly as a standard stream in the classic
// locale with default formatting writes them, without the stream: integers
// in decimal, floats in the default float form (printf's "%g": six
// significant digits, exponent form for very large and small values, "inf"
// and "nan" as printf spells them). std::to_chars with chars_format::general
// and precision 6 is specified as that "%g". The writers of the files whose
// formats say "the stream's default formatting" (the project file's item
// lines, the particle-system record) format through these, a few times
// faster than through a stream and with the same bytes.
#include <charconv>
#include <string>
#include <type_traits>

namespace textio {

template <typename T>
void appendStreamNumber(std::string& out, T value) {
    static_assert(!std::is_same_v<T, bool>, "booleans are written as the integers 0 and 1");
    char buffer[64];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    else if constexpr (std::is_enum_v<T>)
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::underlying_type_t<T>>(value));
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The number followed by one space: the separator of the token formats.
template <typename T>
void appendStreamField(std::string& out, T value) {
    appendStreamNumber(out, value);
    out += ' ';
}

} // namespace textio
