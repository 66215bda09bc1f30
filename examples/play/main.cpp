// play: a small game on a level made with the ORN editor. It reads the level
// (as a game reads it from its packed assets: the text first, then
// loadFromMemory), shows it as the editor's Main view does, and puts a
// player (a square the arrow keys move) between the level's z layers: the
// layers up to --layer are drawn below it, the others above. It reports the
// tile of the first tile map under the player whenever it changes, and the
// space key (and the first frame) spawns a particle effect from a ".part"
// file at the player. Game data made in the editor drives it: the player
// starts at the marker of type "Spawn", and walking into a marker of type
// "Trigger" prints that marker's "message" property.
//
//   play LEVEL.orn [--layer Z] [--effect FILE.part] [--frames N] [--shot OUT.png]
//     --layer   the highest z layer drawn below the player (default 0)
//     --effect  the particle effect to spawn
//     --frames  quit after N frames; --shot writes the last frame (for tests)
#include <orn/Level.hpp>

#include <SFML/Graphics.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: play LEVEL.orn [--layer Z] [--effect FILE.part] [--frames N] [--shot OUT.png]\n";
        return 2;
    }
    const std::string levelFile = argv[1];
    long frameLimit = -1; // run until the window is closed
    int playerLayer = 0;
    std::string effectFile, shotFile;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--frames")
            frameLimit = std::strtol(value.c_str(), nullptr, 10);
        else if (option == "--layer")
            playerLayer = std::atoi(value.c_str());
        else if (option == "--effect")
            effectFile = value;
        else if (option == "--shot")
            shotFile = value;
    }

    sf::RenderWindow window(sf::VideoMode(1280, 720), "play");
    window.setFramerateLimit(60);

    // The level's text, read as the game reads any of its assets; the files
    // it names are found under the folder that holds "Projects" (here the
    // one above the project file's).
    std::ifstream in(levelFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string root = levelFile.find("/Projects/") != std::string::npos
                                 ? levelFile.substr(0, levelFile.rfind("/Projects/"))
                                 : std::string("..");
    orn::Level level;
    const orn::LoadResult result = in ? level.loadFromMemory(text.str(), root, levelFile) : orn::LoadResult();
    if (!result) {
        std::cerr << (in ? result.text() : levelFile + ": cannot be read\n");
        return 1;
    }
    std::cerr << result.text(); // anything missing is drawn without it

    std::cout << "layers:";
    for (int layer : level.layersInUse())
        std::cout << ' ' << layer;
    std::cout << '\n';
    // The first tile map of the level is the ground the player walks on.
    orn::TileMapRef ground;
    for (const std::string& name : level.itemNames())
        if (!ground)
            ground = level.tileMap(name);

    orn::ParticleEffect effect;
    std::string why;
    const bool haveEffect = !effectFile.empty() && effect.loadFromFile(effectFile, &why);
    if (!effectFile.empty() && !haveEffect)
        std::cerr << effectFile << ": " << why << '\n';

    sf::RectangleShape player(sf::Vector2f(40.f, 40.f));
    player.setOrigin(20.f, 20.f);
    player.setFillColor(sf::Color::Magenta);
    // The level's game data: where the player starts, and the areas that speak.
    const std::vector<orn::Entry> spawns = level.entries({orn::ItemKind::Marker, "Spawn", std::nullopt, ""});
    if (!spawns.empty()) {
        player.setPosition(spawns.front().position);
        std::cout << "player starts at " << spawns.front().position.x << ',' << spawns.front().position.y << '\n';
    }
    const std::vector<orn::Entry> triggers = level.entries({orn::ItemKind::Marker, "Trigger", std::nullopt, ""});
    std::vector<bool> insideTrigger(triggers.size(), false);
    sf::View camera(sf::Vector2f(0.f, 0.f), sf::Vector2f(window.getSize()));
    const float speed = 300.f; // level units per second
    int tileUnderPlayer = -2;  // none reported yet
    sf::Clock clock;
    for (long frame = 0; window.isOpen() && frame != frameLimit; ++frame) {
        // ---- input ----
        bool spawn = frame == 0;
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed)
                window.close();
            if (event.type == sf::Event::Resized)
                camera.setSize(static_cast<float>(event.size.width), static_cast<float>(event.size.height));
            if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space)
                spawn = true;
        }
        sf::Vector2f move;
        if (window.hasFocus()) {
            move.x = float(sf::Keyboard::isKeyPressed(sf::Keyboard::Right)) -
                     float(sf::Keyboard::isKeyPressed(sf::Keyboard::Left));
            move.y = float(sf::Keyboard::isKeyPressed(sf::Keyboard::Down)) -
                     float(sf::Keyboard::isKeyPressed(sf::Keyboard::Up));
        }

        // ---- update ----
        const sf::Time elapsed = clock.restart();
        player.move(move * speed * elapsed.asSeconds());
        camera.setCenter(player.getPosition());
        if (ground) {
            const std::optional<sf::Vector2u> cell = ground.cellAt(player.getPosition());
            const int tile = cell ? ground.tile(*cell) : -1;
            if (tile != tileUnderPlayer) {
                tileUnderPlayer = tile;
                std::cout << "tile under the player: " << tile << '\n';
            }
        }
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            const bool inside = triggers[i].contains(player.getPosition());
            if (inside && !insideTrigger[i])
                std::cout << "trigger " << triggers[i].name << ": "
                          << triggers[i].property("message", std::string("(no message)")) << '\n';
            insideTrigger[i] = inside;
        }
        if (spawn && haveEffect)
            effect.spawnAt(player.getPosition());
        // A fixed step in tests, so the effect has run the same whatever the machine.
        const sf::Time step = frameLimit >= 0 ? sf::seconds(1.f / 60.f) : elapsed;
        level.update(step); // the level's particle systems
        effect.update(step);

        // ---- draw ----
        window.clear(orn::EditorBackground);
        window.setView(camera);
        window.draw(level.layers(-128, playerLayer));
        window.draw(player);
        window.draw(level.layers(playerLayer + 1, 126));
        window.draw(effect);
        if (frame + 1 == frameLimit && !shotFile.empty()) {
            sf::Texture shot;
            shot.create(window.getSize().x, window.getSize().y);
            shot.update(window);
            if (!shot.copyToImage().saveToFile(shotFile))
                std::cerr << shotFile << ": cannot be written\n";
        }
        window.display();
    }
    if (haveEffect)
        std::cout << "effect particles: " << effect.particleCount() << '\n';
    return 0;
}
