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
        int expected;
    } cases[] = {{false, orn::SetupState}, {true, orn::NoDialogState}};
    for (const Case& c : cases)
        EXPECT_EQ(orn::stateAfterUpdateNotice(c.levelOpen), c.expected) << c.levelOpen;
}

// Ctrl+A opens "Add item" only over an open level with no dialog showing: it
// replaced the Setup dialog (whose Cancel left no level and no way back) and
// threw away whatever dialog was open.
TEST(ModalRules, ControlAOpensAddItemOnlyAtAnOpenLevelWithoutADialog) {
    struct Case {
        int state;
        bool levelOpen;
        bool opens;
    } cases[] = {
        {orn::NoDialogState, true, true},  {orn::NoDialogState, false, false}, {orn::SetupState, false, false},
        {orn::SetupState, true, false},    {9, true, false} /* Save shader as image */,
        {1, true, false} /* Add item */,   {4, true, false} /* Settings */,     {16, true, false} /* update */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(orn::addItemShortcutOpens(c.state, c.levelOpen), c.opens) << c.state << " " << c.levelOpen;
}

// Escape asks to save and quit only at the level, and only when nothing else
// used it (a combo it closes, a text field it leaves, the tile palette).
TEST(ModalRules, EscapeAsksToSaveOnlyWhenNothingElseTookIt) {
    struct Case {
        int state;
        bool takenElsewhere;
        bool asks;
    } cases[] = {
        {orn::NoDialogState, false, true},
        {orn::NoDialogState, true, false},
        {4, false, false} /* Settings: the dialog decides */,
        {1, false, false} /* Add item: Cancel */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(orn::escapeOpensSavePrompt(c.state, c.takenElsewhere), c.asks) << c.state << " " << c.takenElsewhere;
}
