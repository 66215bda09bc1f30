#pragma once
// Small TMX maps and tileset images made by the tests (and the benchmark):
// layer data in each encoding, and grid images whose tiles can be told apart
// pixel by pixel.
#include <SFML/Graphics/Image.hpp>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tilemap/Base64.h"

namespace tmxfixture {

enum class Encoding { Csv, XmlTiles, Base64, Base64Zlib, Base64Gzip };

inline const char* encodingName(Encoding e) {
    switch (e) {
    case Encoding::Csv: return "Csv";
    case Encoding::XmlTiles: return "XmlTiles";
    case Encoding::Base64: return "Base64";
    case Encoding::Base64Zlib: return "Base64Zlib";
    case Encoding::Base64Gzip: return "Base64Gzip";
    }
    return "?";
}

inline std::vector<std::uint8_t> littleEndian(const std::vector<std::uint32_t>& gids) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(gids.size() * 4);
    for (std::uint32_t gid : gids)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(gid >> (8 * i)));
    return bytes;
}

// Deflates with a zlib (windowBits 15) or gzip (15 + 16) wrapper.
inline std::vector<std::uint8_t> deflateBytes(const std::vector<std::uint8_t>& raw, bool gzip) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(raw.size())) + 32);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// A <data> element holding `gids` (row by row) in encoding `e`.
inline std::string dataElement(const std::vector<std::uint32_t>& gids, Encoding e) {
    std::string text;
    switch (e) {
    case Encoding::Csv:
        text = "<data encoding=\"csv\">\n";
        for (std::size_t i = 0; i < gids.size(); ++i)
            text += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "") + ((i % 7 == 6) ? "\n" : "");
        return text + "\n</data>";
    case Encoding::XmlTiles:
        text = "<data>\n";
        for (std::uint32_t gid : gids)
            text += gid == 0 ? "  <tile/>\n" : "  <tile gid=\"" + std::to_string(gid) + "\"/>\n";
        return text + "</data>";
    case Encoding::Base64: {
        const auto bytes = littleEndian(gids);
        return "<data encoding=\"base64\">\n   " + orn::encodeBase64(bytes.data(), bytes.size()) + "\n  </data>";
    }
    case Encoding::Base64Zlib:
    case Encoding::Base64Gzip: {
        const bool gzip = e == Encoding::Base64Gzip;
        const auto packed = deflateBytes(littleEndian(gids), gzip);
        return std::string("<data encoding=\"base64\" compression=\"") + (gzip ? "gzip" : "zlib") + "\">\n   " +
               orn::encodeBase64(packed.data(), packed.size()) + "\n  </data>";
    }
    }
    return text;
}

// Colours that tell tiles apart: the body of tile k, and two corner markers
// (top-left and bottom-right pixels) that show a shifted cut at once.
inline sf::Color bodyColour(unsigned k) { return sf::Color(static_cast<sf::Uint8>(20 + 9 * k), 90, 160, 255); }
inline sf::Color topLeftColour(unsigned k) { return sf::Color(250, static_cast<sf::Uint8>(k), 1, 255); }
inline sf::Color bottomRightColour(unsigned k) { return sf::Color(2, static_cast<sf::Uint8>(k), 250, 255); }
inline const sf::Color GapColour(255, 0, 255, 255);

// A grid image of columns x rows tiles with margin and spacing in GapColour.
inline sf::Image gridImage(unsigned columns, unsigned rows, unsigned tileWidth, unsigned tileHeight, unsigned margin,
                           unsigned spacing) {
    sf::Image image;
    image.create(2 * margin + columns * tileWidth + (columns - 1) * spacing,
                 2 * margin + rows * tileHeight + (rows - 1) * spacing, GapColour);
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < columns; ++column) {
            const unsigned k = row * columns + column;
            const unsigned left = margin + column * (tileWidth + spacing);
            const unsigned top = margin + row * (tileHeight + spacing);
            for (unsigned y = 0; y < tileHeight; ++y)
                for (unsigned x = 0; x < tileWidth; ++x)
                    image.setPixel(left + x, top + y, bodyColour(k));
            image.setPixel(left, top, topLeftColour(k));
            image.setPixel(left + tileWidth - 1, top + tileHeight - 1, bottomRightColour(k));
        }
    return image;
}

} // namespace tmxfixture
