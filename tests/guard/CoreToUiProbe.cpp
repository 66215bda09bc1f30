// Built as a file of orn_editor_core by the CoreGuard.CoreToUi test, which
// passes only when this include is not found: the editing core cannot depend
// on the widgets.
#include "scene/LevelEdits.h"
#include "app/Editor.h"

int coreGuardProbe() { return 0; }
