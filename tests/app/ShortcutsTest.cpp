// Keys that open dialogs act only where they make sense: Ctrl+A over an open
// level with no dialog showing, Escape only when nothing in the UI took it.
#include <gtest/gtest.h>

#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

TEST(Shortcuts, ControlAOpensAddItemOnlyAtAnOpenLevelWithoutADialog) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    ASSERT_EQ(h.editor->state, StateSetup);
    h.tap(sf::Keyboard::A, true);
    EXPECT_EQ(h.editor->state, StateSetup) << "no level open yet";

    h.openNewLevel("lvl");
    for (EditorStateValue dialog : {StateShaderImage, StateSettings, StateAddExternal, StateAbout}) {
        h.editor->state = dialog;
        h.frames(2);
        h.tap(sf::Keyboard::A, true);
        EXPECT_EQ(h.editor->state, dialog) << "a dialog is showing";
    }
    h.editor->state = StateNone;
    h.frames(1);
    h.tap(sf::Keyboard::A, true);
    EXPECT_EQ(h.editor->state, StateAddItem);
}

} // namespace
