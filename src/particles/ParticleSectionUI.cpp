// Placeholder until the Particle system section is written.
#include "properties/PropertiesPanel.h"
void PropertiesPanel::showParticleSystem(int&) {}
