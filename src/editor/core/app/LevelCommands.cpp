#include "app/LevelCommands.h"

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "io/Paths.h"
#include "io/ImageWriter.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxExport.h"
#include "tilemap/TmxImport.h"

namespace orn {

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// Particles are aged in steps of a 60 Hz frame, at most this many seconds.
constexpr float MaxRenderTime = 3600.f;

bool parseFloat(const std::string& text, float& out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float value = 0.f;
    if (!(in >> value) || !in.eof() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool parseUnsigned(const std::string& text, unsigned& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = static_cast<unsigned>(std::stoul(text));
    return true;
}

// "WxH" (pixels, each 1 ... 16384) or "X,Y".
bool parseSize(const std::string& text, unsigned& w, unsigned& h) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseUnsigned(text.substr(0, x), w) && parseUnsigned(text.substr(x + 1), h) &&
           w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
}

bool parsePair(const std::string& text, float& a, float& b) {
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && parseFloat(text.substr(0, comma), a) && parseFloat(text.substr(comma + 1), b);
}

std::string extensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Loading textures and compiling shaders needs an OpenGL context, which the
// graphics library makes on the X display: without one it cannot start.
bool displayAvailable(const char* command) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    std::cerr << "orn " << command
              << ": no display: this command needs an OpenGL context (run it under a display, or with xvfb-run -a)\n";
    return false;
}

int usage(const char* command, const std::string& error) {
    std::cerr << "orn " << command << ": " << error << "\n(see orn --help)\n";
    return ExitUsage;
}

// Reads "--name value" pairs and the positional words; false with `error`.
struct Words {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
};

bool split(const std::vector<std::string>& arguments, const std::vector<std::string>& known, Words& words,
           std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            bool isKnown = false;
            for (const std::string& k : known)
                isKnown = isKnown || k == word;
            if (!isKnown) {
                error = "unknown option '" + word + "'";
                return false;
            }
            if (i + 1 >= arguments.size()) {
                error = "'" + word + "' needs a value";
                return false;
            }
            words.options.emplace_back(word, arguments[++i]);
            continue;
        }
        if (word.empty()) {
            error = "an empty argument is not a file name";
            return false;
        }
        words.positional.push_back(word);
    }
    return true;
}

} // namespace

bool parseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options, std::string& error) {
    Words words;
    if (!split(arguments, {"-o", "--output", "--size", "--center", "--zoom", "--time", "--root"}, words, error))
        return false;
    for (const auto& [name, value] : words.options) {
        if (name == "-o" || name == "--output") {
            options.output = value;
        } else if (name == "--size") {
            if (!parseSize(value, options.width, options.height)) {
                error = "--size takes WxH in pixels (1 ... 16384 each), not '" + value + "'";
                return false;
            }
        } else if (name == "--center") {
            if (!parsePair(value, options.centerX, options.centerY)) {
                error = "--center takes X,Y in level units, not '" + value + "'";
                return false;
            }
        } else if (name == "--zoom") {
            if (!parseFloat(value, options.zoom) || options.zoom <= 0.f) {
                error = "--zoom takes a positive number (level units per pixel), not '" + value + "'";
                return false;
            }
        } else if (name == "--time") {
            if (!parseFloat(value, options.time) || options.time < 0.f || options.time > MaxRenderTime) {
                error = "--time takes seconds from 0 to 3600, not '" + value + "'";
                return false;
            }
        } else if (name == "--root") {
            options.root = value;
        }
    }
    if (words.positional.size() != 1) {
        error = words.positional.empty() ? "no level given" : "one level at a time";
        return false;
    }
    options.level = words.positional.front();
    if (options.output.empty()) {
        error = "no output image given (-o OUT.png)";
        return false;
    }
    return true;
}

int runRenderCommand(const std::vector<std::string>& arguments) {
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(arguments, options, error))
        return usage("render", error);
    if (!displayAvailable("render"))
        return ExitFailed;
    Level level;
    const LoadResult result = level.loadFromFile(options.level, options.root);
    if (!result) {
        std::cerr << "orn render: cannot read the level: " << result.text();
        return ExitFailed;
    }
    std::cerr << result.text(); // what is missing is drawn without it, as in the editor
    // The picture at --time: shaders see that time, particle systems have
    // run that long in 60 Hz steps.
    level.setShaderTime(options.time);
    const sf::Time step = sf::microseconds(16667);
    for (float t = 0.f; t + step.asSeconds() * 0.5f < options.time; t += step.asSeconds())
        level.update(step);
    const sf::Image image = level.render({options.width, options.height},
                                         ViewPoint{{options.centerX, options.centerY}, options.zoom});
    if (image.getSize().x == 0) {
        std::cerr << "orn render: could not make an off-screen image of " << options.width << "x" << options.height
                  << "\n";
        return ExitFailed;
    }
    // Written safely: a failed write leaves no cut-off image and keeps an older one.
    if (const fileio::WriteResult written = fileio::saveImage(image, options.output); !written) {
        std::cerr << "orn render: could not write " << options.output << ": " << written.reason << "\n";
        return ExitFailed;
    }
    return 0;
}

int runCheckCommand(const std::vector<std::string>& arguments) {
    Words words;
    std::string error;
    if (!split(arguments, {"--root"}, words, error))
        return usage("check", error);
    if (words.positional.size() != 1)
        return usage("check", words.positional.empty() ? "no level given" : "one level at a time");
    std::string root;
    for (const auto& [name, value] : words.options)
        root = value;
    if (!displayAvailable("check"))
        return ExitFailed;
    Level level;
    const LoadResult result = level.loadFromFile(words.positional.front(), root);
    std::cout << result.text();
    return result.clean() ? 0 : ExitFailed;
}

namespace {

// The folder no file a map names may leave: the level's root when the map
// lies in a level ("Projects" above it), else the working folder when the map
// lies in it, else the map's own folder; the whole disk when outside files are
// allowed.
std::string mapRootFolder(const std::string& map) {
    if (fileio::outsideFilesAllowed())
        return "/";
    const std::string root = fileio::levelRootOf(map);
    if (!root.empty())
        return root;
    if (fileio::liesInside(map, std::string()))
        return ".";
    return std::string(); // the map's own folder
}

int tmxToTmap(const std::string& in, const std::string& out, const std::string& layerName) {
    TmxImport plan;
    std::string reason;
    // Tilesets may lie anywhere inside the map's level root (Tiled keeps them
    // in a sibling folder: "../tilesets/desert.tsx"), never outside it.
    if (!loadTmxImport(in, plan, reason, MaxStripWidth, mapRootFolder(in))) {
        std::cerr << "orn convert: cannot read " << in << ": " << reason << "\n";
        return ExitFailed;
    }
    const TmxLayerImport* chosen = nullptr;
    for (const TmxLayerImport& layer : plan.layers)
        if (!chosen && (layerName.empty() || layer.name == layerName))
            chosen = &layer;
    if (!chosen) {
        std::cerr << "orn convert: " << in << " has no tile layer"
                  << (layerName.empty() ? std::string() : " named \"" + layerName + "\"")
                  << (plan.layers.empty() && !plan.leftOut.empty() ? " that can be converted:" : "") << "\n";
        // Why each layer (or the tileset it needs) was left out.
        for (const std::string& note : plan.leftOut)
            std::cerr << "orn convert: " << note << "\n";
        return ExitFailed;
    }
    for (const std::string& note : plan.leftOut)
        std::cerr << "orn convert: " << note << "\n";
    if (plan.layers.size() > 1)
        std::cerr << "orn convert: " << plan.layers.size() << " layers; the layer \"" << chosen->name
                  << "\" was written (choose another with --layer NAME)\n";
    TileMap map;
    map.resize(sf::Vector2u(chosen->width, chosen->height));
    map.tiles = chosen->tiles;
    std::string why;
    if (!map.exportFile(out, &why)) {
        std::cerr << "orn convert: could not write " << out << ": " << why << "\n";
        return ExitFailed;
    }
    // The indices count tiles of the layer's packed strip: it goes beside the
    // map, unless a file of that name is there already.
    const std::string stripFile = std::filesystem::path(out).replace_extension(".png").string();
    std::error_code ec;
    if (chosen->strip < plan.strips.size()) {
        if (std::filesystem::exists(stripFile, ec))
            std::cerr << "orn convert: " << stripFile << " exists and was kept; the indices refer to the strip of \""
                      << plan.strips[chosen->strip].tilesetName << "\"\n";
        else if (const fileio::WriteResult written = fileio::saveImage(plan.strips[chosen->strip].image, stripFile);
                 !written)
            std::cerr << "orn convert: could not write the tile strip " << stripFile << ": " << written.reason << "\n";
    }
    return 0;
}

int tmapToTmx(const std::string& in, const std::string& out, unsigned tileW, unsigned tileH, const std::string& image) {
    TileMap map;
    std::string why;
    if (!map.importFile(in, &why)) {
        std::cerr << "orn convert: cannot read " << in << " as a tile map: " << why << "\n";
        return ExitFailed;
    }
    map.tileWidth = map.textureTileWidth = tileW;
    map.tileHeight = map.textureTileHeight = tileH;
    TmxExportLayer layer;
    layer.name = std::filesystem::path(in).stem().string();
    layer.map = &map;
    if (!image.empty()) {
        sf::Image picture;
        if (!picture.loadFromFile(image)) {
            std::cerr << "orn convert: cannot read the tileset image " << image << "\n";
            return ExitFailed;
        }
        layer.texturePath = image;
        layer.textureSize = picture.getSize();
    }
    std::vector<std::string> notes;
    std::string reason;
    if (!exportTmx({layer}, out, notes, reason)) {
        std::cerr << "orn convert: could not write " << out << ": " << reason << "\n";
        return ExitFailed;
    }
    for (const std::string& note : notes)
        std::cerr << "orn convert: " << note << "\n";
    return 0;
}

} // namespace

int runConvertCommand(const std::vector<std::string>& arguments) {
    Words words;
    std::string error;
    if (!split(arguments, {"--layer", "--tile", "--image"}, words, error))
        return usage("convert", error);
    if (words.positional.size() != 2)
        return usage("convert", "give the file to read and the file to write");
    std::string layer, image;
    unsigned tileW = 16, tileH = 16;
    for (const auto& [name, value] : words.options) {
        if (name == "--layer")
            layer = value;
        else if (name == "--image")
            image = value;
        else if (!parseSize(value, tileW, tileH))
            return usage("convert", "--tile takes WxH in pixels, not '" + value + "'");
    }
    const std::string& in = words.positional[0];
    const std::string& out = words.positional[1];
    const std::string from = extensionOf(in), to = extensionOf(out);
    if (from == ".tmx" && to == ".tmap")
        return tmxToTmap(in, out, layer);
    if (from == ".tmap" && to == ".tmx")
        return tmapToTmx(in, out, tileW, tileH, image);
    return usage("convert", "converts .tmx to .tmap or .tmap to .tmx (got '" + from + "' to '" + to + "')");
}

} // namespace orn
