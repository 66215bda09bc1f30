#include "files/NaturalOrder.h"

#include <cctype>

namespace fileentries {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1, 0, 1 as `a` sorts before, with, after `b`, ignoring case and leading zeros.
int naturalCompare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the digit runs by value: without leading zeros, the
            // longer run is the larger number, else the first differing digit decides.
            std::size_t startA = i, startB = j;
            while (startA < a.size() && a[startA] == '0')
                ++startA;
            while (startB < b.size() && b[startB] == '0')
                ++startB;
            std::size_t endA = startA, endB = startB;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            const std::size_t lengthA = endA - startA, lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (std::size_t k = 0; k < lengthA; ++k)
                if (a[startA + k] != b[startB + k])
                    return a[startA + k] < b[startB + k] ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

bool naturalLess(const std::string& a, const std::string& b) {
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace fileentries
