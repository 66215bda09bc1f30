#pragma once
// Rules of the modal state that need no window: which state follows a
// dialog, and when a key may open one.
#include "app/EditorState.h"

namespace orn {

// The state after the update notice closes (LATER or DOWNLOAD).
EditorStateValue stateAfterUpdateNotice(bool levelOpen);

// Whether Ctrl+A may open "Add item" in modal state `state`.
bool addItemShortcutOpens(EditorStateValue state, bool levelOpen);

// Whether Escape pressed in modal state `state` opens the save prompt;
// `takenElsewhere` when the UI used it (closing a combo or popup, leaving a
// text field) or it chooses a tile of the palette.
bool escapeOpensSavePrompt(EditorStateValue state, bool takenElsewhere);

} // namespace orn
