// play: opens a window, shows the level given on the command line as the ORN
// editor's Main view shows it, and lets the arrow keys move the camera.
//   play LEVEL.orn [--frames N]   (--frames: quit after N frames, for tests)
#include <orn/Level.hpp>

#include <SFML/Graphics.hpp>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: play LEVEL.orn [--frames N]\n";
        return 2;
    }
    long frameLimit = -1; // run until the window is closed
    if (argc >= 4 && std::string(argv[2]) == "--frames")
        frameLimit = std::strtol(argv[3], nullptr, 10);

    sf::RenderWindow window(sf::VideoMode(1280, 720), "play");
    window.setFramerateLimit(60);

    // Files the level names are found relative to the folder holding its
    // "Projects" folder (loadFromFile takes another root as its second argument).
    orn::Level level;
    const orn::LoadResult result = level.loadFromFile(argv[1]);
    if (!result) {
        std::cerr << result.text();
        return 1;
    }
    std::cerr << result.text(); // anything missing is drawn without it

    sf::View camera(sf::Vector2f(0.f, 0.f), sf::Vector2f(window.getSize()));
    const float speed = 400.f; // level units per second
    sf::Clock clock;
    for (long frame = 0; window.isOpen() && frame != frameLimit; ++frame) {
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed)
                window.close();
            if (event.type == sf::Event::Resized)
                camera.setSize(static_cast<float>(event.size.width), static_cast<float>(event.size.height));
        }
        const sf::Time elapsed = clock.restart();
        sf::Vector2f move;
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Left))
            move.x -= 1.f;
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Right))
            move.x += 1.f;
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Up))
            move.y -= 1.f;
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Down))
            move.y += 1.f;
        camera.move(move * speed * elapsed.asSeconds());

        level.update(elapsed); // particle systems

        window.clear(orn::EditorBackground);
        window.setView(camera);
        window.draw(level);
        window.display();
    }
    return 0;
}
