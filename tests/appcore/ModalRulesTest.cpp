// Which dialog follows which, and which keys may open one: decided from the
// editor's state alone, before any frame is drawn.
#include "app/core/ModalRules.h"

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
