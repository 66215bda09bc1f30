#include "model/LoadReport.h"

#include <algorithm>

std::vector<std::string> LoadReport::lines() const {
    std::vector<LoadNote> sorted = notes;
    // Stable, so notes on the same line stay in the order they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LoadNote& a, const LoadNote& b) { return a.line < b.line; });
    std::vector<std::string> out;
    out.reserve(sorted.size());
    for (const LoadNote& n : sorted)
        out.push_back(n.line ? "line " + std::to_string(n.line) + ": " + n.text : n.text);
    return out;
}
