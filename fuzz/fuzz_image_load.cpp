// Image loading as the editor does it for textures and thumbnails
// (fileio::loadTextureChecked: the checked decode, then the upload).
// Needs a display for its OpenGL context.
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Context.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "io/ImageDecoder.h"
#include "io/ImageLoading.h"

namespace {

ornfuzz::ScratchFile scratch("image");
std::unique_ptr<sf::Context> context; // one context for the whole run
std::unique_ptr<sf::Texture> texture;
constexpr std::uint64_t MaxFuzzedPixels = 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    context = std::make_unique<sf::Context>();
    texture = std::make_unique<sf::Texture>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A few bytes of run-length data can state an accepted size of tens of
    // millions of pixels, which takes seconds to decode and upload under the
    // sanitizers and adds no new paths: such inputs are left out so the run
    // spends its time on the parsers. Sizes beyond the editor's limits still
    // go through (they are refused before decoding).
    // (Reading the size takes a sound structure, as in the editor.)
    int statedWidth = 0, statedHeight = 0;
    if (imagedecoder::structureIsSound(data, size, nullptr) &&
        imagedecoder::statedSize(data, size, statedWidth, statedHeight)) {
        const std::uint64_t pixels = std::uint64_t(statedWidth) * std::uint64_t(statedHeight);
        const bool accepted = unsigned(statedWidth) <= fileio::MaxImageSide &&
                              unsigned(statedHeight) <= fileio::MaxImageSide && pixels <= fileio::MaxImagePixels;
        if (accepted && pixels > MaxFuzzedPixels)
            return 0;
    }
    ornfuzz::writeInput(scratch.path, data, size);
    if (texture->getSize() != sf::Vector2u(2, 2))
        ORN_FUZZ_CHECK(texture->create(2, 2));

    if (!fileio::loadTextureChecked(scratch.path, *texture)) {
        ORN_FUZZ_CHECK(texture->getSize() == sf::Vector2u(2, 2)); // left as it was
        return 0;
    }
    const sf::Vector2u loaded = texture->getSize();
    ORN_FUZZ_CHECK(loaded.x > 0 && loaded.y > 0);
    ORN_FUZZ_CHECK(loaded.x <= fileio::MaxImageSide && loaded.y <= fileio::MaxImageSide);
    ORN_FUZZ_CHECK(std::uint64_t(loaded.x) * loaded.y <= fileio::MaxImagePixels);
    return 0;
}
