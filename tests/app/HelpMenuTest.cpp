// The Help menu: the "Keyboard shortcuts" window lists the same keys as the
// manual page (both come from README.md's table), and its entries open what
// they name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/KeyTable.h"
#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// The KEYS section of the built manual page: each ".TP", ".B input", effect
// line, with troff's escapes taken back.
std::vector<std::pair<std::string, std::string>> manPageKeys() {
    std::ifstream in(std::string(ORN_BINARY_DIR) + "/man/orn.1");
    std::vector<std::pair<std::string, std::string>> keys;
    std::string line;
    bool inside = false;
    auto plain = [](std::string text) {
        if (text.rfind("\\&", 0) == 0)
            text.erase(0, 2);
        for (std::size_t at = text.find("\\e"); at != std::string::npos; at = text.find("\\e", at + 1))
            text.replace(at, 2, "\\");
        return text;
    };
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            inside = line == ".SH KEYS";
            continue;
        }
        if (!inside || line != ".TP")
            continue;
        std::string input, effect;
        if (!std::getline(in, input) || !std::getline(in, effect) || input.rfind(".B ", 0) != 0)
            break;
        keys.emplace_back(plain(input.substr(3)), plain(effect));
    }
    return keys;
}

TEST(HelpMenu, TheShortcutWindowListsTheManPagesKeys) {
    const auto manKeys = manPageKeys();
    ASSERT_GT(manKeys.size(), 10u) << "no KEYS section in the built manual page";
    std::vector<std::pair<std::string, std::string>> windowKeys;
    for (const orn::KeyBinding& binding : orn::keyTable())
        windowKeys.emplace_back(binding.input, binding.effect);
    EXPECT_EQ(windowKeys, manKeys);

    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    h.openNewLevel("keys");
    h.frames(2);
    // F1 opens the window, which draws a row for every key of the man page
    // (the keys this window brings among them).
    h.tap(sf::Keyboard::F1);
    ASSERT_EQ(h.editor->state, StateShortcuts);
    h.frames(1);
    ImVec2 min, max;
    for (const auto& [input, effect] : manKeys)
        EXPECT_TRUE(uiprobe::rect("Keyboard shortcuts", input, min, max)) << input;
    for (const char* added : {"Ctrl+O", "Ctrl+N", "F1"})
        EXPECT_TRUE(uiprobe::rect("Keyboard shortcuts", added, min, max)) << added;
    h.tap(sf::Keyboard::Escape);
    EXPECT_EQ(h.editor->state, StateNone);

    // The menu's entries.
    struct Case {
        const char* entry;
        int state;
    } cases[] = {{"Keyboard shortcuts", StateShortcuts}, {"About", StateAbout}};
    for (const Case& c : cases) {
        ASSERT_TRUE(h.clickWidget("##MainMenuBar", "Help"));
        h.frames(1);
        ASSERT_TRUE(h.clickWidget("##Menu_00", c.entry)) << c.entry;
        EXPECT_EQ(h.editor->state, c.state) << c.entry;
        h.editor->state = StateNone;
        h.frames(1);
    }
}

} // namespace
