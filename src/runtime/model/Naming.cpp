/*
 * Turns typed text into item names and finds unused names for copies and clashes.
 * itemNameFromBuffer cuts the buffer, then runs replaceSpaces and safeItemName; freeName asks
 * duplicateName first and appends underscores only when that gives nothing. The caller's `taken`
 * decides what is in use, and nothing is reserved here.
 */
#include "model/Naming.h"

#include <cctype>
#include <charconv>
#include <climits>

namespace naming {

void replaceSpaces(std::string& name) {
    for (char& c : name)
        if (c == ' ')
            c = '_';
}

bool isSafeItemName(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

std::string safeItemName(std::string name) {
    // Replaces one character by one, so the length stays: "a..b" becomes "a__b", and "..." becomes
    // "__." because the last dot then stands alone.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\')
            name[i] = '_';
        else if (name[i] == '.' && i + 1 < name.size() && name[i + 1] == '.')
            name[i] = name[i + 1] = '_';
    }
    return name;
}

std::string itemNameFromBuffer(const std::string& buffer) {
    std::string name = buffer.substr(0, buffer.find('\0'));
    replaceSpaces(name);
    return safeItemName(std::move(name));
}

std::optional<std::string> duplicateName(const std::string& name,
                                         const std::function<bool(const std::string&)>& taken) {
    std::size_t split = std::string::npos;
    // Starting at 1 keeps the base from being empty: "3" has no split and gives "32".
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(name[i]))) {
            split = i;
            break;
        }
    }
    std::string base = name;
    long long number = 1;
    if (split != std::string::npos) {
        base = name.substr(0, split);
        int parsed = 0;
        const char* first = name.data() + split;
        // Parsing stops at the first non-digit and the rest is dropped: "a1b2" gives base "a" and
        // number 1, so "a2" is tried first.
        const auto result = std::from_chars(first, name.data() + name.size(), parsed);
        if (result.ec != std::errc())
            return std::nullopt; // a number too large for an int
        number = parsed;
    }
    for (long long i = 1; i <= 65535; ++i) {
        // Summed as long long, so a number equal to INT_MAX reaches the check below instead of
        // overflowing.
        const long long candidateNumber = number + i;
        if (candidateNumber > INT_MAX)
            return std::nullopt;
        std::string candidate = base + std::to_string(candidateNumber);
        if (!taken(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::string freeName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    if (const auto numbered = duplicateName(name, taken))
        return *numbered;
    std::string candidate = name + "_";
    while (taken(candidate))
        candidate += '_';
    return candidate;
}

} // namespace naming
