// Placeholder until the Tiles section is written.
#include "properties/PropertiesPanel.h"
void PropertiesPanel::showTiles(int&, float) {}
