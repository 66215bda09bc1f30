// Built as a file of orn_editor_core by the CoreGuard.CoreToUi test, which
// passes only when this include is not found: the editing core cannot depend
// on the widgets.
#include "app/Editor.h"
#include "scene/LevelEdits.h"

int coreGuardProbe() { return 0; }
