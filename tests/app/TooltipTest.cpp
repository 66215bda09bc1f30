// Tooltips: a control whose label does not say what it does explains itself
// once the mouse rests on it, and not while the mouse only passes over it.
#include <gtest/gtest.h>

#include "app/Tooltips.h"
#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

TEST(Tooltips, ShownAfterTheMouseRestsOnAControl) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    h.openNewLevel("tips");
    h.frames(3);
    struct Case {
        const char* window;
        const char* label;
        const char* expected; // nullptr: the table's text for the label
    } cases[] = {
        {"Main view", "Grid size", nullptr},
        {"Files", "Add files...",
         "Copy images, shaders, tile-map, particle and TMX files from anywhere into this folder"},
        {"Files", "Filter", "Show only the entries whose names contain this text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string expected = c.expected ? c.expected : orn::tooltipFor(c.label);
        ASSERT_FALSE(expected.empty());
        sf::Vector2i centre;
        ASSERT_TRUE(h.widgetCentre(c.window, c.label, centre));
        h.mouseMove(centre.x, centre.y);
        uiprobe::setRecording(true);
        h.frames(3); // passing over it: 0.05 s
        EXPECT_EQ(uiprobe::lastTooltip(), "");
        h.runFor(sf::seconds(0.6f)); // resting on it
        EXPECT_EQ(uiprobe::lastTooltip(), expected);
        h.mouseMove(5, 700);
        h.frames(2);
    }
}

} // namespace
