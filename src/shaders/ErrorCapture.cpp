#include "shaders/ErrorCapture.h"

#include <SFML/System/Err.hpp>

#include <iostream>

ErrorCapture::ErrorCapture(std::string& target) : target(target) {
    sf::err().rdbuf(captured.rdbuf());
}

ErrorCapture::~ErrorCapture() {
    close();
}

void ErrorCapture::close() {
    if (!open)
        return;
    open = false;
    sf::err().flush();
    sf::err().rdbuf(std::cerr.rdbuf());
    // A failed write while capturing must not keep the stream silent later.
    sf::err().clear();
    target = captured.str();
    // Loading a level opens one capture per item: echo (and flush) only what
    // was reported, not an empty line for every clean build.
    if (!target.empty())
        std::cout << target << std::endl;
}
