#include "app/LevelCommands.h"

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/TmxLevel.h"
#include "files/LevelJson.h"
#include "io/BoundedReader.h"
#include "io/ImageWriter.h"
#include "io/Paths.h"
#include "io/SafeWriter.h"
#include "model/LevelCheck.h"
#include "model/ProjectData.h"
#include "model/SoftwarePicture.h"
#include "model/TiledPicture.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxExport.h"
#include "tilemap/TmxImport.h"

extern char** environ;

namespace orn {

namespace {

constexpr int ExitFailed = ExitProblems;

std::string extensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

const char* kindName(LoadProblem::Kind kind) {
    switch (kind) {
    case LoadProblem::Kind::Unreadable: return "unreadable";
    case LoadProblem::Kind::MissingFile: return "missing-file";
    case LoadProblem::Kind::UnreadableImage: return "unreadable-image";
    case LoadProblem::Kind::ShaderError: return "shader-error";
    case LoadProblem::Kind::DroppedItem: return "dropped-item";
    case LoadProblem::Kind::OutsideRoot: return "outside-root";
    case LoadProblem::Kind::NotRegularFile: return "not-regular-file";
    }
    return "unknown";
}

// Runs `program` with `arguments`, its standard output and error into
// `output`; false when it cannot be started. `status` gets its exit status.
bool runProgram(const std::vector<std::string>& arguments, std::string& output, int& status) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            if (output.size() < (1u << 20)) // a log this long says all it will say
                output.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    close(pipeEnds[0]);
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// glslang's reference validator (Debian's glslang-tools), with desktop GLSL
// 1.10 for shaders without a #version, as the graphics library compiles
// them. Exit status 0 compiles, 1 and 2 are errors in the source; 127 (or no
// start at all) means it is not installed.
ShaderVerdict validateWithGlslang(const std::string& path, const std::string&, bool fragment) {
    const char* program = std::getenv("ORN_GLSLANG_VALIDATOR");
    std::string output;
    int status = -1;
    ShaderVerdict verdict;
    if (!runProgram({program && *program ? program : "glslangValidator", "-d", "-S", fragment ? "frag" : "vert", path},
                    output, status) ||
        status == 127 || status < 0)
        return verdict;
    verdict.validated = true;
    verdict.compiles = status == 0;
    // The first line names the file; the messages follow.
    const std::size_t firstBreak = output.find('\n');
    verdict.log = firstBreak == std::string::npos ? output : output.substr(firstBreak + 1);
    return verdict;
}

nlohmann::json problemsJson(const LoadResult& result) {
    nlohmann::json problems = nlohmann::json::array();
    for (const LoadProblem& problem : result.problems)
        problems.push_back({{"kind", kindName(problem.kind)},
                            {"file", problem.file},
                            {"line", problem.line},
                            {"message", problem.message}});
    return problems;
}

} // namespace

bool openGlAvailable() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // The graphics library stops the process when it cannot open the display:
    // ask the X server first.
    Display* opened = XOpenDisplay(nullptr);
    if (!opened)
        return false;
    XCloseDisplay(opened);
    return true;
}

namespace {

// The camera and size of a thumbnail of `bounds` at most `side` pixels a side
// (the level's aspect kept); an empty square for a level that shows nothing.
void thumbnailOf(const sf::FloatRect& bounds, unsigned side, sf::Vector2u& size, ViewPoint& camera) {
    if (!(bounds.width > 0.f && bounds.height > 0.f)) {
        size = sf::Vector2u(side, side);
        camera = ViewPoint{};
        return;
    }
    camera.zoom = std::max(bounds.width, bounds.height) / static_cast<float>(side);
    camera.center = sf::Vector2f(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f);
    const auto pixels = [&](float extent) {
        return std::clamp(static_cast<unsigned>(std::ceil(extent / camera.zoom - 0.001f)), 1u, side);
    };
    size = sf::Vector2u(pixels(bounds.width), pixels(bounds.height));
}

void thumbnailView(const Level& level, unsigned side, sf::Vector2u& size, ViewPoint& camera) {
    thumbnailOf(level.bounds(), side, size, camera);
}

// What drawing one level came to.
enum class RenderOutcome { Written, Failed, NeedsDisplay };

// The picture drawn on the CPU when that gives the OpenGL picture exactly
// (SoftwarePicture.h), which needs no display and a fraction of the time and
// memory; `drawn` false when the level needs OpenGL.
RenderOutcome renderWithoutGraphics(const RenderOptions& options, const std::string& levelFile,
                                    const std::string& output, bool& drawn) {
    drawn = false;
    SoftwareLevel level;
    std::string why;
    if (!level.load(levelFile, options.root, &why) || !level.drawable())
        return RenderOutcome::NeedsDisplay;
    sf::Vector2u size(options.width, options.height);
    ViewPoint camera{{options.centerX, options.centerY}, options.zoom};
    if (options.thumbnail > 0) {
        thumbnailOf(level.bounds(), options.thumbnail, size, camera);
        if (!softwarePictureExact(level, size, camera, output, DefaultPictureTile)) {
            // A file manager's thumbnail need not be the OpenGL picture at
            // that zoom: the level drawn exactly at whole-pixel tiles and
            // averaged down is a truer small picture of it.
            const bool written = writeSoftwareThumbnail(level, options.thumbnail, output, why, drawn);
            if (!drawn)
                return RenderOutcome::NeedsDisplay;
            if (!written) {
                std::cerr << "orn render: could not write " << output << ": " << why << "\n";
                return RenderOutcome::Failed;
            }
            return RenderOutcome::Written;
        }
    } else if (!softwarePictureExact(level, size, camera, output, DefaultPictureTile)) {
        return RenderOutcome::NeedsDisplay;
    }
    drawn = true;
    if (const fileio::WriteResult written = writeSoftwarePicture(level, size, camera, output, DefaultPictureTile);
        !written) {
        std::cerr << "orn render: could not write " << output << ": " << written.reason << "\n";
        return RenderOutcome::Failed;
    }
    return RenderOutcome::Written;
}

RenderOutcome renderWithOpenGl(const RenderOptions& options, const std::string& levelFile, const std::string& output) {
    Level level;
    const LoadResult result = level.loadFromFile(levelFile, options.root);
    if (!result) {
        std::cerr << "orn render: cannot read the level: " << result.text();
        return RenderOutcome::Failed;
    }
    std::cerr << result.text(); // what is missing is drawn without it, as in the editor
    // The picture at --time: shaders see that time, particle systems have
    // run that long in 60 Hz steps.
    level.setShaderTime(options.time);
    const sf::Time step = sf::microseconds(16667);
    for (float t = 0.f; t + step.asSeconds() * 0.5f < options.time; t += step.asSeconds())
        level.update(step);
    sf::Vector2u size(options.width, options.height);
    ViewPoint camera{{options.centerX, options.centerY}, options.zoom};
    if (options.thumbnail > 0)
        thumbnailView(level, options.thumbnail, size, camera);
    // Written safely (a failed write leaves no cut-off image and keeps an
    // older one), large pictures drawn and encoded in tiles.
    if (const fileio::WriteResult written = writeLevelPicture(level, size, camera, output); !written) {
        std::cerr << "orn render: could not write " << output << ": " << written.reason << "\n";
        return RenderOutcome::Failed;
    }
    return RenderOutcome::Written;
}

} // namespace

int runRenderCommand(const RenderOptions& options) {
    const bool several = options.levels.size() > 1;
    if (several) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.output, ec)) {
            std::cerr << "orn render: with several levels, -o names a folder for their images; " << options.output
                      << " is none\n";
            return ExitUsageError;
        }
    }
    int status = ExitClean;
    bool needsDisplay = false;
    std::optional<bool> openGl;
    for (const std::string& levelFile : options.levels) {
        const std::string output =
            several
                ? (std::filesystem::path(options.output) / std::filesystem::path(levelFile).stem()).string() + ".png"
                : options.output;
        bool drawn = false;
        RenderOutcome outcome = renderWithoutGraphics(options, levelFile, output, drawn);
        if (!drawn) {
            if (!openGl)
                openGl = openGlAvailable();
            outcome = *openGl ? renderWithOpenGl(options, levelFile, output) : RenderOutcome::NeedsDisplay;
        }
        if (outcome == RenderOutcome::Failed)
            status = ExitFailed;
        if (outcome == RenderOutcome::NeedsDisplay) {
            std::cerr << "orn render: " << levelFile
                      << ": no display: this level's drawing needs an OpenGL context (run it under a display, or "
                         "with xvfb-run -a)\n";
            needsDisplay = true;
        }
    }
    if (status == ExitClean && needsDisplay)
        return ExitEnvironment;
    return status;
}

int runCheckCommand(const CheckOptions& options) {
    const bool withOpenGl = openGlAvailable();
    nlohmann::json levels = nlohmann::json::array();
    bool problems = false;
    std::size_t unvalidated = 0;
    for (const std::string& levelFile : options.levels) {
        LoadResult result;
        if (withOpenGl) {
            Level level;
            result = level.loadFromFile(levelFile, options.root);
        } else {
            WindowFreeCheck check = checkLevelWithoutGraphics(levelFile, options.root, validateWithGlslang);
            result = std::move(check.result);
            unvalidated += check.unvalidatedShaders;
        }
        problems = problems || !result.clean();
        if (options.json) {
            levels.push_back({{"file", levelFile}, {"opened", result.opened}, {"problems", problemsJson(result)}});
        } else {
            // One result per level: its problems, each line naming the level when several are checked.
            for (const LoadProblem& problem : result.problems)
                std::cout << (options.levels.size() > 1 ? levelFile + ": " : std::string()) << problem.message << "\n";
        }
    }
    if (options.json)
        std::cout << nlohmann::json{{"checkedWith", withOpenGl ? "opengl" : "validator"},
                                    {"unvalidatedShaders", unvalidated},
                                    {"levels", levels}}
                         .dump(2)
                  << "\n";
    if (unvalidated > 0)
        std::cerr << "orn check: " << unvalidated
                  << " shader(s) not validated: no display, and glslangValidator (package glslang-tools) could not be "
                     "run\n";
    if (problems)
        return ExitFailed;
    return unvalidated > 0 ? ExitEnvironment : ExitClean;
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
    map.flips = chosen->flips; // written to the tile-map file's companion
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

int tmxToLevel(const std::string& in, const std::string& out) {
    if (!openGlAvailable()) {
        std::cerr << "orn convert: no display: a level's tile maps and sprites are made with OpenGL textures (run it "
                     "under a display, or with xvfb-run -a)\n";
        return ExitEnvironment;
    }
    return convertTmxToLevel(in, out, mapRootFolder(in));
}

// A level to JSON and back (files/LevelJson.h): the text is converted whole,
// so .orn -> .json -> .orn gives the same bytes.
int convertLevelText(const std::string& in, const std::string& out, bool toJson) {
    std::string source;
    const std::size_t limit = toJson ? projectfile::MaxProjectFileBytes : levelfile::MaxLevelJsonBytes;
    if (const fileio::ReadResult read = fileio::readFileBounded(in, limit, source); !read) {
        std::cerr << "orn convert: cannot read " << in << ": " << read.reason << "\n";
        return ExitFailed;
    }
    std::string converted, why;
    if (!(toJson ? levelfile::projectToJson(source, converted, why)
                 : levelfile::jsonToProject(source, converted, why))) {
        std::cerr << "orn convert: " << in << " cannot be converted: " << why << "\n";
        return ExitFailed;
    }
    if (const fileio::WriteResult written = fileio::writeFileSafely(out, converted); !written) {
        std::cerr << "orn convert: could not write " << out << ": " << written.reason << "\n";
        return ExitFailed;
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

int runConvertCommand(const ConvertOptions& options) {
    const std::string& in = options.input;
    const std::string& out = options.output;
    const std::string from = extensionOf(in), to = extensionOf(out);
    if (from == ".tmx" && to == ".tmap")
        return tmxToTmap(in, out, options.layer);
    if (from == ".tmap" && to == ".tmx")
        return tmapToTmx(in, out, options.tileWidth, options.tileHeight, options.image);
    if (from == ".tmx" && to == ".orn")
        return tmxToLevel(in, out);
    if ((from == ".orn" && to == ".json") || (from == ".json" && to == ".orn"))
        return convertLevelText(in, out, to == ".json");
    std::cerr << "orn convert: converts .tmx to .tmap or .orn, .tmap to .tmx, .orn to .json or .json to .orn (got '" << from
              << "' to '" << to << "')\n(see orn convert --help)\n";
    return ExitUsageError;
}

} // namespace orn
