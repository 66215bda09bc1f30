// Built as a file of a core library by the CoreGuard.NoWindow test, which
// passes only when this include is stopped.
#include <SFML/Graphics/RenderWindow.hpp>

void coreGuardProbe(sf::RenderWindow& window) { window.setTitle("core"); }
