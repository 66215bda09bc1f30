// Placeholder until the shader sections are written.
#include "properties/PropertiesPanel.h"
void PropertiesPanel::showShaderTab(int&, int) {}
