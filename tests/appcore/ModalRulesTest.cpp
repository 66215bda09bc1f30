// Which dialog follows which, and which keys may open one: decided from the
// editor's state alone, before any frame is drawn.
#include "app/ModalRules.h"

#include <gtest/gtest.h>

// Closing the update notice (LATER or DOWNLOAD) goes back to the level when
// one is open, and to the Setup dialog only when none is: Setup over an open
// level would quit on Escape without the save prompt.
TEST(ModalRules, UpdateNoticeClosesToTheLevelWheneverOneIsOpen) {
    struct Case {
        bool levelOpen;
        EditorStateValue expected;
    } cases[] = {{false, StateSetup}, {true, StateNone}};
    for (const Case& c : cases)
        EXPECT_EQ(orn::stateAfterUpdateNotice(c.levelOpen), c.expected) << c.levelOpen;
}

// Ctrl+A opens "Add item" only over an open level with no dialog showing: it
// replaced the Setup dialog (whose Cancel left no level and no way back) and
// threw away whatever dialog was open.
TEST(ModalRules, ControlAOpensAddItemOnlyAtAnOpenLevelWithoutADialog) {
    struct Case {
        EditorStateValue state;
        bool levelOpen;
        bool opens;
    } cases[] = {
        {StateNone, true, true},      {StateNone, false, false},       {StateSetup, false, false},
        {StateSetup, true, false},    {StateShaderImage, true, false}, {StateAddItem, true, false},
        {StateSettings, true, false}, {StateUpdate, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orn::addItemShortcutOpens(c.state, c.levelOpen), c.opens) << c.state << " " << c.levelOpen;
}

// Escape asks to save and quit only at the level, and only when nothing else
// used it (a combo it closes, a text field it leaves, the tile palette).
TEST(ModalRules, EscapeAsksToSaveOnlyWhenNothingElseTookIt) {
    struct Case {
        EditorStateValue state;
        bool takenElsewhere;
        bool asks;
    } cases[] = {
        {StateNone, false, true},
        {StateNone, true, false},
        {StateSettings, false, false} /* the dialog decides */,
        {StateAddItem, false, false} /* Cancel */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(orn::escapeOpensSavePrompt(c.state, c.takenElsewhere), c.asks) << c.state << " " << c.takenElsewhere;
}
