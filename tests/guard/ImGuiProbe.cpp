// Built as a file of a core library by the CoreGuard.NoImGui test, which
// passes only when this include is stopped.
#include <imgui.h>

int coreGuardProbe() { return IMGUI_VERSION_NUM; }
