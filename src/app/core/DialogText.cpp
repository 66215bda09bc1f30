#include "app/core/DialogText.h"

#include <algorithm>

namespace orn {

sf::Vector2f shaderErrorDialogSize(const std::string& text) {
    std::size_t lineFeeds = 0;
    std::size_t longest = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        ++lineFeeds;
        longest = std::max(longest, i - lineStart);
        lineStart = i + 1;
    }
    return sf::Vector2f(7.f * static_cast<float>(longest) + 40.f, 15.f * static_cast<float>(lineFeeds) + 50.f);
}

std::string updateNoticeText(const std::array<int, 3>& running, const std::array<int, 3>& latest,
                             const std::string& about) {
    auto version = [](const std::array<int, 3>& v) {
        return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
    };
    return "New ORN update available!\nYour version:" + version(running) + "\nLatest version:" + version(latest) +
           "\nAbout:" + about;
}

} // namespace orn
