// Writes the editor's desktop icons from its logo, in the layout of the
// hicolor icon theme: <folder>/<n>x<n>/apps/orn.png and, for project files,
// <folder>/<n>x<n>/mimetypes/application-x-orn-project.png, for every size n
// given. Run by the build; the icons are installed, not committed.
//
// Usage: orn_icongen <logo.png> <output folder> <size>...
//
// Sizes below the logo's are filtered down in linear light with the colours
// weighted by their alpha, so the rounded edges stay clean on any background.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: orn_icongen <logo.png> <output folder> <size>...\n";
        return 2;
    }
    sf::Image logo;
    if (!logo.loadFromFile(argv[1]))
        return 1;
    const sf::Vector2u from = logo.getSize();
    if (from.x != from.y || from.x == 0) {
        std::cerr << "orn_icongen: the logo must be square\n";
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || static_cast<unsigned>(size) > from.x) {
            std::cerr << "orn_icongen: size " << argv[i] << " is not between 1 and " << from.x << "\n";
            return 2;
        }
        std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
        if (static_cast<unsigned>(size) == from.x)
            pixels.assign(logo.getPixelsPtr(), logo.getPixelsPtr() + pixels.size());
        else if (!stbir_resize_uint8_srgb(logo.getPixelsPtr(), static_cast<int>(from.x), static_cast<int>(from.y), 0,
                                          pixels.data(), size, size, 0, 4, 3, 0)) {
            std::cerr << "orn_icongen: resizing to " << size << " failed\n";
            return 1;
        }
        sf::Image icon;
        icon.create(static_cast<unsigned>(size), static_cast<unsigned>(size), pixels.data());
        const fs::path folder = fs::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size));
        for (const char* place : {"apps/orn.png", "mimetypes/application-x-orn-project.png"}) {
            const fs::path file = folder / place;
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
            if (!icon.saveToFile(file.string())) {
                std::cerr << "orn_icongen: cannot write " << file << "\n";
                return 1;
            }
        }
    }
    return 0;
}
