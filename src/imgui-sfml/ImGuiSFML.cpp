#include "imgui-sfml/ImGuiSFML.h"
