#include "app/core/ModalRules.h"

namespace orn {

int stateAfterUpdateNotice(bool levelOpen) {
    // Setup chooses the level for the whole run: it is only shown while none is open.
    return levelOpen ? NoDialogState : SetupState;
}

} // namespace orn
