// Built as a file of orn-runtime by the CoreGuard.RuntimeToEditor test, which
// passes only when this include is not found: what games link cannot depend
// on the editor.
#include "model/Object.h"
#include "scene/LevelEdits.h"

int coreGuardProbe() { return 0; }
