// Image loading as the editor does it for textures and thumbnails
// (fileentries::loadTextureChecked: the checked decode, then the upload).
// Needs a display for its OpenGL context.
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Context.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "files/Files.h"

namespace {

ornfuzz::ScratchFile scratch("image");
std::unique_ptr<sf::Context> context; // one context for the whole run
std::unique_ptr<sf::Texture> texture;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    context = std::make_unique<sf::Context>();
    texture = std::make_unique<sf::Texture>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ornfuzz::writeInput(scratch.path, data, size);
    if (texture->getSize() != sf::Vector2u(2, 2))
        ORN_FUZZ_CHECK(texture->create(2, 2));

    if (!fileentries::loadTextureChecked(scratch.path, *texture)) {
        ORN_FUZZ_CHECK(texture->getSize() == sf::Vector2u(2, 2)); // left as it was
        return 0;
    }
    const sf::Vector2u loaded = texture->getSize();
    ORN_FUZZ_CHECK(loaded.x > 0 && loaded.y > 0);
    ORN_FUZZ_CHECK(loaded.x <= fileentries::MaxImageSide && loaded.y <= fileentries::MaxImageSide);
    ORN_FUZZ_CHECK(std::uint64_t(loaded.x) * loaded.y <= fileentries::MaxImagePixels);
    return 0;
}
