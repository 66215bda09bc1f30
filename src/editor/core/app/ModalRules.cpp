#include "app/ModalRules.h"

namespace orn {

EditorStateValue stateAfterUpdateNotice(bool levelOpen) {
    // Setup chooses the level for the whole run: it is only shown while none is open.
    return levelOpen ? StateNone : StateSetup;
}

bool addItemShortcutOpens(EditorStateValue state, bool levelOpen) {
    // Items go into a level; and a dialog that is showing keeps what the user
    // typed into it rather than being replaced.
    return levelOpen && state == StateNone;
}

bool escapeOpensSavePrompt(EditorStateValue state, bool takenElsewhere) {
    // In a dialog Escape is the dialog's (Cancel, or nothing).
    return state == StateNone && !takenElsewhere;
}

} // namespace orn
