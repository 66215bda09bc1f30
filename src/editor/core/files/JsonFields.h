#pragma once
// Reading the fields of a JSON level (LevelJson.cpp, LevelJsonBlocks.cpp):
// each read checks the value's type and range and, when it is wrong, throws
// Invalid with the place ("items[0].color[2]: is out of range"); the
// converters catch it at their edge and hand the reason to the caller.
#include <cmath>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace levelfile::jsonfield {

using json = nlohmann::ordered_json; // members in the order written

struct Invalid {
    std::string reason;
};

[[noreturn]] inline void fail(const std::string& where, const std::string& what) { throw Invalid{where + ": " + what}; }

inline const json& member(const json& object, const char* name, const std::string& where) {
    if (!object.is_object())
        fail(where, "is not an object");
    const auto it = object.find(name);
    if (it == object.end())
        fail(where, std::string("has no \"") + name + "\"");
    return *it;
}

inline long long integer(const json& value, const std::string& where, long long low, long long high) {
    if (!value.is_number_integer())
        fail(where, "is not an integer");
    long long n = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(high))
            fail(where, "is out of range");
        n = static_cast<long long>(u);
    } else {
        n = value.get<long long>();
    }
    if (n < low || n > high)
        fail(where, "is out of range");
    return n;
}

// A number a float holds.
inline float number(const json& value, const std::string& where) {
    if (!value.is_number())
        fail(where, "is not a number");
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38)
        fail(where, "is out of range");
    return static_cast<float>(d);
}

// A finite number a double holds.
inline double wideNumber(const json& value, const std::string& where) {
    if (!value.is_number())
        fail(where, "is not a number");
    const double d = value.get<double>();
    if (!std::isfinite(d))
        fail(where, "is out of range");
    return d;
}

inline bool boolean(const json& value, const std::string& where) {
    if (!value.is_boolean())
        fail(where, "is not true or false");
    return value.get<bool>();
}

inline std::string text(const json& value, const std::string& where) {
    if (!value.is_string())
        fail(where, "is not a string");
    return value.get<std::string>();
}

inline const json& array(const json& value, const std::string& where, std::size_t size = std::size_t(-1)) {
    if (!value.is_array())
        fail(where, "is not an array");
    if (size != std::size_t(-1) && value.size() != size)
        fail(where, "does not hold " + std::to_string(size) + " values");
    return value;
}

inline std::string at(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

} // namespace levelfile::jsonfield
