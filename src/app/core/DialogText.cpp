/*
 * Gives each dialog state its base size and composes the update notice. Sizes are fixed per state
 * number, except that the shader error dialog is measured from its text. The numbers must agree
 * with the states the caller passes.
 */
#include "app/core/DialogText.h"

#include <algorithm>

namespace orn {

sf::Vector2f shaderErrorDialogSize(const std::string& text) {
    std::size_t lineFeeds = 0;
    std::size_t longest = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line is measured when its line feed is reached. "abc\nde\n" has a longest line of 3
        // and 2 line feeds, which gives 7 * 3 + 40 = 61 by 15 * 2 + 50 = 80.
        if (text[i] != '\n')
            continue;
        ++lineFeeds;
        longest = std::max(longest, i - lineStart);
        lineStart = i + 1;
    }
    return sf::Vector2f(7.f * static_cast<float>(longest) + 40.f, 15.f * static_cast<float>(lineFeeds) + 50.f);
}

sf::Vector2f dialogBaseSize(int state, const std::string& shaderErrorText) {
    switch (state) {
    case 1: return {500.f, 200.f};           // Add item
    case 3: return {300.f, 140.f};           // Save
    case 4: return {500.f, 300.f};           // Settings
    case 5: return {500.f, 180.f};           // New object
    case 6: return {300.f, 100.f};           // Unknown file
    case 7: return {500.f, 500.f};           // Set origin
    // Comes to 650 x 390.
    case 8: return {500.f * 1.3f, 300.f * 1.3f}; // Setup
    case 9: return {400.f, 150.f};           // Save shader as image
    case 10: return shaderErrorDialogSize(shaderErrorText);
    case 11: return {430.f, 140.f};          // About
    case 12: return {400.f, 120.f};          // Export
    case 13:
    case 14: return {400.f, 120.f};          // Import
    case 15: return {500.f, 140.f};          // Add ext. item
    case 16: return {430.f, 200.f};          // New update!
    case 17: return {560.f, 380.f};          // Import TMX
    case 18:
    case 19: return {480.f, 120.f};          // Export TMX
    case 20: return {500.f, 220.f};          // Load report
    // A number without a case, such as 2, gives a zero size.
    default: return {0.f, 0.f};
    }
}

std::string updateNoticeText(const std::array<int, 3>& running, const std::array<int, 3>& latest,
                             const std::string& about) {
    // {1, 2, 3} becomes "1.2.3".
    auto version = [](const std::array<int, 3>& v) {
        return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
    };
    return "New ORN update available!\nYour version:" + version(running) + "\nLatest version:" + version(latest) +
           "\nAbout:" + about;
}

} // namespace orn
