#pragma once
// A reader of one line of the project file's section after the item lines:
// words, quoted text and numbers separated by blanks (spaces or tabs).
// Numbers are read with std::from_chars, so "+1", "1e" or "1x" are refused.
#include <SFML/System/Vector2.hpp>

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

#include "model/GameData.h"

namespace projectfile {

class LineReader {
public:
    explicit LineReader(const std::string& line) : s(line) {}

    // The next run of non-blank characters; false when none is left.
    bool word(std::string& out) {
        skipBlanks();
        const std::size_t start = at;
        while (at < s.size() && s[at] != ' ' && s[at] != '\t')
            ++at;
        out.assign(s, start, at - start);
        return !out.empty();
    }
    // A quoted text (orn::readQuoted) starting here.
    bool text(std::string& out) { return orn::readQuoted(s, at, out); }
    // A number ending at a blank or at the end of the line.
    template <typename T>
    bool number(T& out) {
        skipBlanks();
        const char* first = s.data() + at;
        const char* last = s.data() + s.size();
        const auto result = std::from_chars(first, last, out);
        if (result.ec != std::errc() || (result.ptr != last && *result.ptr != ' ' && *result.ptr != '\t'))
            return false;
        at = static_cast<std::size_t>(result.ptr - s.data());
        return true;
    }
    bool point(sf::Vector2f& p) { return number(p.x) && number(p.y); }
    // Whether only blanks are left.
    bool atEnd() {
        skipBlanks();
        return at == s.size();
    }
    std::size_t position() const { return at; }

private:
    void skipBlanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
            ++at;
    }
    const std::string& s;
    std::size_t at = 0;
};

} // namespace projectfile
