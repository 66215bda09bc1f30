#pragma once
// PNG encoding with libpng, tuned for speed (zlib's fastest level and the Sub
// filter: a few times faster than the default settings for pictures of
// levels, at files a little larger), fed row by row so a picture larger than
// memory would hold whole can be encoded as it is drawn.
//
//     fileio::PngEncoder png(width, height);
//     png.addRows(rgba, rows);     // top to bottom, 4 bytes a pixel, any number at a time
//     std::string bytes;
//     if (png.finish(bytes)) ...   // all `height` rows given, encoded without error
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fileio {

class PngEncoder {
public:
    PngEncoder(std::uint32_t width, std::uint32_t height);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Encodes `rows` rows of `width` RGBA pixels; rows beyond `height` are
    // refused (false), as is everything after an error.
    bool addRows(const std::uint8_t* rgba, std::uint32_t rows);
    // The whole file: false, with `reason`, unless every row was given and encoded.
    bool finish(std::string& bytes, std::string* reason = nullptr);
    // The bytes encoded so far (what the encoder holds besides a row).
    std::size_t encodedBytes() const;

    struct State; // libpng's structures and the output, in the source file

private:
    std::unique_ptr<State> state;
};

} // namespace fileio
