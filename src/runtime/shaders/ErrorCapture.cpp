#include "shaders/ErrorCapture.h"

#include <SFML/System/Err.hpp>

#include <iostream>

namespace {
bool echoing = true;  // main thread only, as every capture
int openCaptures = 0; // captures open now, the enclosing ones included
} // namespace

ErrorCapture::Silence::Silence() : wasEchoing(echoing) { echoing = false; }

ErrorCapture::Silence::~Silence() { echoing = wasEchoing; }

ErrorCapture::ErrorCapture(std::string& target) : target(target) {
    // Inside another capture, that one gets the stream back when this closes.
    std::streambuf* current = sf::err().rdbuf(captured.rdbuf());
    previous = openCaptures > 0 ? current : nullptr;
    ++openCaptures;
}

ErrorCapture::~ErrorCapture() { close(); }

void ErrorCapture::close() {
    if (!open)
        return;
    open = false;
    --openCaptures;
    sf::err().flush();
    sf::err().rdbuf(previous ? previous : std::cerr.rdbuf());
    // A failed write while capturing must not keep the stream silent later.
    sf::err().clear();
    target = captured.str();
    // Loading a level opens one capture per item: echo (and flush) only what
    // was reported, not an empty line for every clean build.
    if (!target.empty() && echoing)
        std::cout << target << std::endl;
}
