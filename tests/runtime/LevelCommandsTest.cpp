// `orn render`, `orn check` and `orn convert` as a script runs them: the real
// program as a child process, its output, files and exit status.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <tuple>

#include "support/LevelFixture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Makes one shell word of any text. Nothing is special between single quotes except the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What one run left behind. The status starts at -1, which is no exit code, so a run without a
// normal exit cannot pass for a success.
struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs `orn ARGUMENTS`, or the whole `arguments` as a shell command when `whole`.
Ran runOrn(const orntest::TempDir& dir, const std::string& arguments, bool whole = false) {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    const std::string command = (whole ? std::string() : quoted(std::string(ORN_BINARY_DIR) + "/orn") + " ") +
                                arguments + " >" + quoted(out) + " 2>" + quoted(err);
    const int raw = std::system(command.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = orntest::readFile(out);
    ran.err = orntest::readFile(err);
    return ran;
}

} // namespace

// Scripts tell the outcomes apart by the status: 0 for a level without problems, 1 for problems or
// an unreadable level, 2 for a wrong command line.
TEST(LevelCommands, CheckPrintsOneLinePerProblemAndFailsOnAny) {
    orntest::TempDir dir;
    const std::string project = orntest::writeFixtureLevel(dir.path());
    const Ran clean = runOrn(dir, "check " + quoted(project));
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    // Broken: the texture of three items is gone and the fragment shader has a
    // syntax error.
    orntest::TempDir brokenDir;
    const std::string broken = orntest::writeFixtureLevel(brokenDir.path(), orntest::FixtureFault::BrokenShader);
    // Removed after the fixture is written, so this level has two separate faults and the check
    // must go on past the first.
    fs::remove(brokenDir.path() / "Projects/fixture/hero.png");
    const Ran ran = runOrn(brokenDir, "check " + quoted(broken));
    EXPECT_EQ(ran.status, 1);
    std::vector<std::string> lines;
    std::istringstream in(ran.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Three items use the missing texture, yet it takes one line, and the shader takes the other.
    // This is an ASSERT because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u) << ran.out;
    EXPECT_EQ(lines[0], "missing file: " + (brokenDir.path() / "Projects/fixture/hero.png").string());
    const std::string shaderLine = "shader error: " + (brokenDir.path() / "Projects/fixture/tint.frag").string() + ": ";
    // rfind with position 0 can match only at the start, so this tests for the prefix without
    // searching the rest of the line.
    EXPECT_EQ(lines[1].rfind(shaderLine, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("Failed to compile fragment shader"), std::string::npos) << lines[1];
    // The phrase checked above is 33 characters long, so more than 40 after the prefix means that
    // further text follows it. The log's wording depends on the graphics driver, so only its
    // length is tested.
    EXPECT_GT(lines[1].size(), shaderLine.size() + 40) << "the compiler's log follows";

    // No level at all, and a usage error.
    EXPECT_EQ(runOrn(dir, "check " + quoted(dir.file("absent.orn"))).status, 1);
    // A missing argument and an unknown option both count as usage errors, whether or not the
    // named file exists.
    EXPECT_EQ(runOrn(dir, "check").status, 2);
    EXPECT_EQ(runOrn(dir, "check a.orn --fast 1").status, 2);
}

TEST(LevelCommands, RenderWritesTheRuntimesPictureAtTheSizeAsked) {
    orntest::TempDir dir;
    const std::string project = orntest::writeFixtureLevel(dir.path());
    const std::string image = dir.file("out.png");
    const Ran ran = runOrn(dir, "render " + quoted(project) + " -o " + quoted(image) +
                                    " --size 200x150 --center 10,5 --zoom 0.75 --time 0.5");
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ran.out, "");
    sf::Image written;
    ASSERT_TRUE(written.loadFromFile(image));
    EXPECT_EQ(written.getSize(), sf::Vector2u(200, 150));

    // The same pixels the runtime draws in a game for that camera and time.
    // Particles draw on the C library's generator, which the program starts
    // unseeded (as seed 1): the same sequence here, whatever ran before.
    std::srand(1);
    sf::Context context;
    orn::Level level;
    ASSERT_TRUE(level.loadFromFile(project).clean());
    level.setShaderTime(0.5f);
    for (int i = 0; i < 30; ++i)
        level.update(sf::microseconds(16667));
    const sf::Image expected = level.render({200, 150}, {{10.f, 5.f}, 0.75f});
    std::size_t differing = 0;
    for (unsigned x = 0; x < 200; ++x)
        for (unsigned y = 0; y < 150; ++y)
            differing += written.getPixel(x, y) != expected.getPixel(x, y);
    EXPECT_EQ(differing, 0u);

    // The default size.
    ASSERT_EQ(runOrn(dir, "render " + quoted(project) + " -o " + quoted(image)).status, 0);
    ASSERT_TRUE(written.loadFromFile(image));
    EXPECT_EQ(written.getSize(), sf::Vector2u(1280, 720));
}

// A level that cannot be read gives status 1, and a command line that makes no sense gives 2. In
// both cases the message goes to the error stream and no image may be left behind.
TEST(LevelCommands, RenderRefusesWhatItCannotUse) {
    orntest::TempDir dir;
    const std::string project = orntest::writeFixtureLevel(dir.path());
    orntest::writeFile(dir.file("old.orn"), "#1.2\n");
    // The words in capitals stand for paths that exist only once the temporary folder does; put
    // fills them in for each case.
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"render OLD -o OUT", 1, "cannot read the level"},
        {"render ABSENT -o OUT", 1, "cannot read the level"},
        {"render LEVEL", 2, "no output image"},
        {"render LEVEL -o OUT --size 0x10", 2, "--size"},
        {"render LEVEL -o OUT --size big", 2, "--size"},
        {"render LEVEL -o OUT --zoom -1", 2, "--zoom"},
        {"render LEVEL -o OUT --center 1", 2, "--center"},
        {"render LEVEL -o OUT --time nan", 2, "--time"},
        {"render LEVEL -o OUT --fast", 2, "unknown option"},
        {"render LEVEL -o", 2, "needs a value"},
    };
    for (const Case& c : cases) {
        std::string arguments = c.arguments;
        // Replaces the first place where the word stands with the quoted path and does nothing if
        // it is absent, so the same four calls serve every row.
        const auto put = [&](const std::string& word, const std::string& value) {
            const std::size_t at = arguments.find(word);
            if (at != std::string::npos)
                arguments.replace(at, word.size(), quoted(value));
        };
        put("OLD", dir.file("old.orn"));
        put("ABSENT", dir.file("absent.orn"));
        put("LEVEL", project);
        put("OUT", dir.file("never.png"));
        const Ran ran = runOrn(dir, arguments);
        EXPECT_EQ(ran.status, c.status) << c.arguments << "\n" << ran.err;
        // The message is looked for in the error stream only, so a script reading the normal
        // output does not receive it.
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.arguments << "\n" << ran.err;
        EXPECT_FALSE(fs::exists(dir.file("never.png"))) << c.arguments;
    }
}

// Under a file-size limit (ulimit -f) the write fails: the command says so,
// fails with status 1 and leaves no temporary file, rather than being ended
// by SIGXFSZ.
TEST(LevelCommands, AFileSizeLimitIsReportedAsAFailedWrite) {
    orntest::TempDir dir;
    const std::string project = orntest::writeFixtureLevel(dir.path());
    const std::string tmap = dir.file("big.tmap");
    {
        // A 100 x 100 map: 20 kB, far over the limit below.
        std::vector<std::uint8_t> bytes = {100, 0, 0, 0, 100, 0, 0, 0};
        bytes.resize(8 + 2 * 100 * 100, 1);
        orntest::writeBytes(tmap, bytes);
    }
    const struct {
        const char* what;
        std::string arguments;
        std::string output;
    } cases[] = {
        {"render", "render " + quoted(project) + " -o " + quoted(dir.file("out.png")) + " --size 200x150",
         dir.file("out.png")},
        {"convert", "convert " + quoted(tmap) + " " + quoted(dir.file("out.tmx")) + " --tile 16x16",
         dir.file("out.tmx")},
    };
    for (const auto& c : cases) {
        const Ran ran =
            runOrn(dir, "ulimit -f 2; exec " + quoted(std::string(ORN_BINARY_DIR) + "/orn") + " " + c.arguments,
                   true); // at most 1 kB
        EXPECT_EQ(ran.status, 1) << c.what << "\n" << ran.err;
        EXPECT_NE(ran.err.find("could not write"), std::string::npos) << c.what << "\n" << ran.err;
        EXPECT_NE(ran.err.find("File too large"), std::string::npos) << c.what << "\n" << ran.err;
        EXPECT_FALSE(fs::exists(c.output)) << c.what;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos)
                << c.what << ": " << entry.path();
    }
}

TEST(LevelCommands, ConvertBetweenTileMapFilesAndTmxMaps) {
    orntest::TempDir dir;
    // A 3 x 2 map, columns [1, 2], [3, 0], [2, 1].
    const std::vector<std::uint8_t> tmap = {3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 2, 0, 1, 0};
    orntest::writeBytes(dir.file("small.tmap"), tmap);
    sf::Image strip;
    strip.create(64, 16, sf::Color::Red);
    ASSERT_TRUE(strip.saveToFile(dir.file("tiles.png")));
    const Ran toTmx = runOrn(dir, "convert " + quoted(dir.file("small.tmap")) + " " + quoted(dir.file("small.tmx")) +
                                      " --tile 16x16 --image " + quoted(dir.file("tiles.png")));
    ASSERT_EQ(toTmx.status, 0) << toTmx.err;
    const std::string tmx = orntest::readFile(dir.file("small.tmx"));
    EXPECT_NE(tmx.find("width=\"3\""), std::string::npos) << tmx;
    EXPECT_NE(tmx.find("tilewidth=\"16\""), std::string::npos) << tmx;

    const Ran back = runOrn(dir, "convert " + quoted(dir.file("small.tmx")) + " " + quoted(dir.file("again.tmap")));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(orntest::readBytes(dir.file("again.tmap")), tmap);
    EXPECT_TRUE(fs::exists(dir.file("again.png"))) << "the strip the indices count in";

    EXPECT_FALSE(fs::exists(dir.file("again.tmap.flags"))) << "no cell is turned";

    // Turned cells: the flags' companion goes into the gids and comes back.
    // Cell (0, 1) flipped horizontally, (2, 0) diagonally and vertically.
    const std::vector<std::uint8_t> flags = {3, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 6, 0};
    orntest::writeBytes(dir.file("small.tmap.flags"), flags);
    ASSERT_EQ(runOrn(dir, "convert " + quoted(dir.file("small.tmap")) + " " + quoted(dir.file("turned.tmx")) +
                              " --tile 16x16 --image " + quoted(dir.file("tiles.png")))
                  .status,
              0);
    const std::string turned = orntest::readFile(dir.file("turned.tmx"));
    EXPECT_NE(turned.find(std::to_string(0x80000000u + 3)), std::string::npos) << turned; // tile 2, H
    EXPECT_NE(turned.find(std::to_string(0x60000000u + 3)), std::string::npos) << turned; // tile 2, V + D
    ASSERT_EQ(runOrn(dir, "convert " + quoted(dir.file("turned.tmx")) + " " + quoted(dir.file("turned.tmap"))).status,
              0);
    EXPECT_EQ(orntest::readBytes(dir.file("turned.tmap")), tmap);
    EXPECT_EQ(orntest::readBytes(dir.file("turned.tmap.flags")), flags);

    EXPECT_EQ(runOrn(dir, "convert " + quoted(dir.file("small.tmap")) + " " + quoted(dir.file("x.png"))).status, 2);
    EXPECT_EQ(runOrn(dir, "convert " + quoted(dir.file("absent.tmx")) + " " + quoted(dir.file("x.tmap"))).status, 1);
    EXPECT_EQ(runOrn(dir, "convert only-one.tmx").status, 2);
}

// Tiled's own example with turned tiles: its "Fringe" layer (48 of them)
// through a tile-map file (and its flags' companion), a TMX written from it
// and a tile-map file again keeps every tile and every flag.
TEST(LevelCommands, ConvertKeepsTheFlipsOfTiledsExample) {
    orntest::TempDir dir;
    const std::string examples = "/usr/share/doc/tiled/examples";
    ASSERT_EQ(std::system(
                  ("gzip -dc " + examples + "/orthogonal-outside.tmx.gz > " + quoted(dir.file("outside.tmx"))).c_str()),
              0);
    fs::copy_file(examples + "/buch-outdoor.png", dir.file("buch-outdoor.png"));
    const Ran toTmap = runOrn(dir, "convert " + quoted(dir.file("outside.tmx")) + " " +
                                       quoted(dir.file("fringe.tmap")) + " --layer Fringe");
    ASSERT_EQ(toTmap.status, 0) << toTmap.err;
    const std::vector<std::uint8_t> flags = orntest::readBytes(dir.file("fringe.tmap.flags"));
    ASSERT_GT(flags.size(), 8u);
    EXPECT_EQ(std::count_if(flags.begin() + 8, flags.end(), [](std::uint8_t f) { return f != 0; }), 48);
    const Ran toTmx = runOrn(dir, "convert " + quoted(dir.file("fringe.tmap")) + " " + quoted(dir.file("back.tmx")) +
                                      " --tile 16x16 --image " + quoted(dir.file("fringe.png")));
    ASSERT_EQ(toTmx.status, 0) << toTmx.err;
    const Ran again = runOrn(dir, "convert " + quoted(dir.file("back.tmx")) + " " + quoted(dir.file("again.tmap")));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(orntest::readBytes(dir.file("again.tmap")), orntest::readBytes(dir.file("fringe.tmap")));
    EXPECT_EQ(orntest::readBytes(dir.file("again.tmap.flags")), flags);
}

TEST(LevelCommands, ConvertALevelToJsonAndBack) {
    orntest::TempDir dir;
    const std::string level = orntest::writeFixtureLevel(dir.path());
    const std::string json = dir.file("level.json"), again = dir.file("again.orn");
    const Ran toJson = runOrn(dir, "convert " + quoted(level) + " " + quoted(json));
    ASSERT_EQ(toJson.status, 0) << toJson.err;
    EXPECT_EQ(nlohmann::json::parse(orntest::readFile(json)).at("items").size(), 8u);
    const Ran back = runOrn(dir, "convert " + quoted(json) + " " + quoted(again));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(orntest::readFile(again), orntest::readFile(level));

    orntest::writeFile(dir.file("bad.json"), "{\"format\": \"orn-level\"");
    const Ran bad = runOrn(dir, "convert " + quoted(dir.file("bad.json")) + " " + quoted(dir.file("bad.orn")));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("not JSON"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir.file("bad.orn")));
}

// A Tiled map made a whole level, as a batch conversion runs it: Tiled's own
// example with properties and objects, read back by the runtime as a game
// reads it; then the statuses of what cannot be converted.
TEST(LevelCommands, ConvertATiledMapIntoALevel) {
    orntest::TempDir dir;
    // The map in the game's root, beside its "Projects" folder, and a copy outside it.
    for (const char* folder : {"game/tiled", "maps"}) {
        fs::create_directories(dir.file(folder));
        const std::string unpack = "gzip -dc /usr/share/doc/tiled/examples/orthogonal-outside.tmx.gz > " +
                                   quoted(dir.file(std::string(folder) + "/outside.tmx"));
        ASSERT_EQ(std::system(unpack.c_str()), 0);
        fs::copy_file("/usr/share/doc/tiled/examples/buch-outdoor.png",
                      dir.file(std::string(folder) + "/buch-outdoor.png"));
    }
    const std::string map = dir.file("game/tiled/outside.tmx");
    const std::string level = dir.file("game/Projects/outside.orn");
    fs::create_directories(dir.file("game/Projects"));
    const Ran ran = runOrn(dir, "convert " + quoted(map) + " " + quoted(level));
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("1 ellipse is imported as a rectangle marker"), std::string::npos) << ran.err;
    EXPECT_TRUE(fs::exists(dir.file("game/Projects/outside/outdoor.png"))) << "the tile layers' strip";

    orn::Level game;
    const orn::LoadResult loaded = game.loadFromFile(level);
    ASSERT_TRUE(loaded.clean()) << loaded.text();
    EXPECT_EQ(game.levelProperty("enemyTint", sf::Color::White), sf::Color(0xa3, 0x36, 0x36));
    const std::vector<orn::Entry> maps = game.entries({orn::ItemKind::TileMap, "", std::nullopt, ""});
    EXPECT_EQ(maps.size(), 2u);
    const std::vector<orn::Entry> locations = game.entries({orn::ItemKind::Marker, "location", std::nullopt, ""});
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].name, "maggots");
    EXPECT_EQ(locations[0].property("spawncount", 0), 5);
    EXPECT_EQ(locations[0].property("spawntype", std::string()), "maggot");
    EXPECT_TRUE(locations[0].contains({500.f, 100.f}));
    EXPECT_FALSE(locations[0].contains({400.f, 100.f}));
    const std::vector<orn::Entry> guards = game.entries({orn::ItemKind::Marker, "NPC", std::nullopt, ""});
    EXPECT_EQ(guards.size(), 2u);
    // Objects are on the z layer above the two tile layers; the tile objects are sprites.
    EXPECT_EQ(locations[0].layer, 2);
    EXPECT_GT(game.entries({orn::ItemKind::Sprite, "", 2, ""}).size(), 20u);
    // The chest's script is a file of the map's folder, named from the level folder.
    const std::vector<orn::Entry> chest = game.entries({orn::ItemKind::Marker, "trigger", std::nullopt, ""});
    ASSERT_EQ(chest.size(), 1u);
    EXPECT_EQ(chest[0].property("script", orn::FilePath{}).path, "../../tiled/chest-discovered.lua");

    // From outside the level's root, the tile objects' images cannot be named: no sprites, and the report says so.
    const Ran outside = runOrn(dir, "convert " + quoted(dir.file("maps/outside.tmx")) + " " +
                                        quoted(dir.file("game/Projects/far.orn")));
    ASSERT_EQ(outside.status, 0) << outside.err;
    EXPECT_NE(outside.err.find("tile objects left out: the image"), std::string::npos) << outside.err;
    orn::Level far;
    ASSERT_TRUE(far.loadFromFile(dir.file("game/Projects/far.orn")).clean());
    EXPECT_EQ(far.entries({orn::ItemKind::Sprite, "", std::nullopt, ""}).size(), 0u);
    EXPECT_EQ(far.entries({orn::ItemKind::TileMap, "", std::nullopt, ""}).size(), 2u);

    // Converted again into the same level: the level is written anew on the
    // strip it has (no second copy), and reads the same.
    const std::string first = orntest::readFile(level);
    const Ran again = runOrn(dir, "convert " + quoted(map) + " " + quoted(level));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(dir.file("game/Projects/outside/outdoor_2.png")));
    EXPECT_EQ(orntest::readFile(level), first);

    struct Case {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"convert " + quoted(dir.file("absent.tmx")) + " " + quoted(level), 1, "cannot read"},
        {"convert " + quoted(dir.file("maps/buch-outdoor.png")) + " " + quoted(level), 2, "converts .tmx to"},
    };
    for (const Case& c : cases) {
        const Ran failed = runOrn(dir, c.arguments);
        EXPECT_EQ(failed.status, c.status) << c.arguments << failed.err;
        EXPECT_NE(failed.err.find(c.says), std::string::npos) << failed.err;
    }
    // A map that is no map is a failed conversion that writes nothing.
    orntest::writeFile(dir.file("maps/broken.tmx"), "<map width=");
    const Ran broken = runOrn(dir, "convert " + quoted(dir.file("maps/broken.tmx")) + " " +
                                       quoted(dir.file("game/Projects/broken.orn")));
    EXPECT_EQ(broken.status, 1) << broken.err;
    EXPECT_FALSE(fs::exists(dir.file("game/Projects/broken.orn")));
    // Without a display nothing is made.
    const Ran bare = runOrn(dir, "env -u DISPLAY " + quoted(std::string(ORN_BINARY_DIR) + "/orn") + " convert " +
                                     quoted(map) + " " + quoted(dir.file("game/Projects/bare.orn")),
                            true);
    EXPECT_EQ(bare.status, 3) << bare.err;
    EXPECT_FALSE(fs::exists(dir.file("game/Projects/bare.orn")));
}

namespace {

struct Problem {
    std::string kind, file;
    std::size_t line;
    bool operator<(const Problem& o) const { return std::tie(kind, file, line) < std::tie(o.kind, o.file, o.line); }
    bool operator==(const Problem& o) const { return kind == o.kind && file == o.file && line == o.line; }
};

std::vector<Problem> problemsOf(const nlohmann::json& level) {
    std::vector<Problem> out;
    for (const auto& p : level.at("problems")) {
        EXPECT_FALSE(p.at("message").get<std::string>().empty());
        out.push_back({p.at("kind"), p.at("file"), p.at("line")});
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// `orn check` on a CI runner without a display: the file, its references,
// image headers and shaders (through glslangValidator) are checked, with the
// same findings a check with OpenGL makes.
TEST(LevelCommands, CheckWithoutDisplayFindsWhatTheGraphicsCheckFinds) {
    struct Case {
        orntest::FixtureFault fault;
        bool removeHero;
        std::vector<std::pair<const char*, const char*>> expected; // kind, file under Projects/fixture/ ("" the level)
        int status;
    } cases[] = {
        {orntest::FixtureFault::None, false, {}, 0},
        {orntest::FixtureFault::BrokenShader, true, {{"missing-file", "hero.png"}, {"shader-error", "tint.frag"}}, 1},
        {orntest::FixtureFault::UnreadableImage, false, {{"unreadable-image", "tiles.png"}}, 1},
        {orntest::FixtureFault::Truncated, false, {{"dropped-item", ""}}, 1},
    };
    for (const Case& c : cases) {
        orntest::TempDir dir;
        const std::string project = orntest::writeFixtureLevel(dir.path(), c.fault);
        if (c.removeHero)
            fs::remove(dir.path() / "Projects/fixture/hero.png");
        const Ran bare = runOrn(
            dir, "env -u DISPLAY " + quoted(std::string(ORN_BINARY_DIR) + "/orn") + " check --json " + quoted(project),
            true);
        SCOPED_TRACE(bare.out + bare.err);
        EXPECT_EQ(bare.status, c.status);
        const nlohmann::json report = nlohmann::json::parse(bare.out);
        EXPECT_EQ(report.at("checkedWith"), "validator");
        ASSERT_EQ(report.at("levels").size(), 1u);
        EXPECT_EQ(report["levels"][0].at("file"), project);
        std::vector<Problem> found = problemsOf(report["levels"][0]);
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].kind, c.expected[i].first);
            const std::string file =
                *c.expected[i].second ? (dir.path() / "Projects/fixture" / c.expected[i].second).string() : project;
            EXPECT_EQ(found[i].file, file);
        }
        // The broken shader's error is on its first line; the left-out item names its line.
        for (const Problem& p : found) {
            if (p.kind == "shader-error" || p.kind == "dropped-item") {
                EXPECT_GT(p.line, 0u) << p.kind;
            }
        }

        // With a display the same problems are found (the driver's compiler instead of glslang's).
        const Ran withGl = runOrn(dir, "check --json " + quoted(project));
        EXPECT_EQ(withGl.status, c.status);
        const nlohmann::json glReport = nlohmann::json::parse(withGl.out);
        EXPECT_EQ(glReport.at("checkedWith"), "opengl");
        std::vector<Problem> glFound = problemsOf(glReport["levels"][0]);
        ASSERT_EQ(glFound.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(glFound[i].kind + glFound[i].file, found[i].kind + found[i].file);
    }
}

TEST(LevelCommands, SeveralLevelsGiveOneResultEachAndStatusesTellCausesApart) {
    orntest::TempDir good, bad;
    const std::string clean = orntest::writeFixtureLevel(good.path());
    const std::string broken = orntest::writeFixtureLevel(bad.path(), orntest::FixtureFault::MissingTexture);
    const std::string orn = quoted(std::string(ORN_BINARY_DIR) + "/orn");

    const Ran both = runOrn(good, "check --json " + quoted(clean) + " " + quoted(broken));
    EXPECT_EQ(both.status, 1) << both.err;
    const nlohmann::json report = nlohmann::json::parse(both.out);
    ASSERT_EQ(report.at("levels").size(), 2u);
    EXPECT_EQ(report["levels"][0].at("file"), clean);
    EXPECT_TRUE(report["levels"][0].at("problems").empty());
    EXPECT_EQ(report["levels"][1].at("file"), broken);
    EXPECT_EQ(report["levels"][1].at("problems").size(), 1u);

    // As text, each line names its level.
    const Ran text = runOrn(good, "check " + quoted(clean) + " " + quoted(broken));
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, broken + ": missing file: " + (bad.path() / "Projects/fixture/hero.png").string() + "\n");

    struct Case {
        std::string command;
        int status;
        const char* message; // part of standard error
    } cases[] = {
        // The shaders cannot be validated: the check is incomplete, not clean.
        {"env -u DISPLAY ORN_GLSLANG_VALIDATOR=/nonexistent/validator " + orn + " check " + quoted(clean), 3,
         "not validated"},
        // Problems found outrank what could not be checked.
        {"env -u DISPLAY ORN_GLSLANG_VALIDATOR=/nonexistent/validator " + orn + " check " + quoted(broken), 1, ""},
        {"env -u DISPLAY " + orn + " render " + quoted(clean) + " -o " + quoted(good.file("x.png")), 3, "no display"},
        {"env -u DISPLAY " + orn + " foo", 2, "neither a level"},
        {orn + " render " + quoted(clean) + " " + quoted(broken) + " -o " + quoted(good.file("x.png")), 2,
         "names a folder"},
    };
    for (const Case& c : cases) {
        const Ran ran = runOrn(good, c.command, true);
        EXPECT_EQ(ran.status, c.status) << c.command << "\n" << ran.err;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.command << "\n" << ran.err;
    }
    EXPECT_FALSE(fs::exists(good.file("x.png")));

    // Several levels rendered into a folder, one image each.
    fs::create_directory(good.file("shots"));
    const Ran shots = runOrn(good, "render " + quoted(clean) + " " + quoted(broken) + " -o " +
                                       quoted(good.file("shots")) + " --size 64x48");
    EXPECT_EQ(shots.status, 0) << shots.err;
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(good.file("shots/fixture.png")));
    EXPECT_EQ(image.getSize(), sf::Vector2u(64, 48));
}

// A level naming files outside its root folder: neither check opens them,
// with or without a display, unless the command line allows it.
TEST(LevelCommands, CheckWithAndWithoutDisplayRefusesFilesOutsideTheRoot) {
    orntest::TempDir dir;
    const fs::path root = dir.path() / "game";
    fs::create_directories(root / "Projects/l");
    sf::Image outside;
    outside.create(4, 4, sf::Color::Red);
    ASSERT_TRUE(outside.saveToFile(dir.file("outside.png")));
    const std::string level = (root / "Projects/l.orn").string();
    orntest::writeFile(level, "#1.3\n#texture_loc\n2\n3 ../outside.png 0 0\n4 /etc/hostname 0 0\n#other_objects\n0\n");
    const std::string orn = quoted(std::string(ORN_BINARY_DIR) + "/orn");
    for (const std::string& display : {std::string("env -u DISPLAY "), std::string()}) {
        const Ran refused = runOrn(dir, display + orn + " check --json " + quoted(level), true);
        EXPECT_EQ(refused.status, 1) << display << refused.err;
        const nlohmann::json report = nlohmann::json::parse(refused.out);
        const auto& problems = report["levels"][0]["problems"];
        ASSERT_EQ(problems.size(), 2u) << refused.out;
        for (const auto& p : problems)
            EXPECT_EQ(p.at("kind"), "outside-root") << display << p;

        // Allowed: the image is read (clean), and /etc/hostname is no shader.
        const Ran allowed = runOrn(dir, display + orn + " check --allow-outside-files --json " + quoted(level), true);
        const nlohmann::json opened = nlohmann::json::parse(allowed.out);
        ASSERT_EQ(opened["levels"][0]["problems"].size(), 1u) << display << allowed.out;
        EXPECT_EQ(opened["levels"][0]["problems"][0].at("kind"), "shader-error") << display << allowed.out;
    }
}

namespace {

// A level of one tile map (40 x 40 cells of 16 px from a four-tile strip with
// translucent borders) that `orn render` draws without OpenGL.
std::string writeTileLevel(const orntest::TempDir& dir) {
    fs::create_directories(dir.path() / "Projects" / "tiles");
    sf::Image strip;
    strip.create(64, 16);
    const sf::Color colours[4] = {{200, 60, 40}, {40, 180, 90}, {50, 90, 220}, {230, 200, 40}};
    for (unsigned x = 0; x < 64; ++x)
        for (unsigned y = 0; y < 16; ++y)
            strip.setPixel(x, y, x % 16 == 0 || y == 0 ? sf::Color(255, 255, 255, 180) : colours[x / 16]);
    EXPECT_TRUE(strip.saveToFile(dir.file("Projects/tiles/strip.png")));
    std::string cells;
    for (unsigned x = 0; x < 40; ++x)
        for (unsigned y = 0; y < 40; ++y)
            cells += std::to_string((x * 7 + y * 3 + (x * y) % 5) % 4) + ' ';
    const std::string project = dir.file("Projects/tiles.orn");
    orntest::writeFile(project, "#1.3\n#texture_loc\n1\n3 Projects/tiles/strip.png 0 0\n#other_objects\n1\n"
                                "ground 255 255 255 255 1 0 -1 -1 1 0 2 0 0 0 1 1 0 0 0 16 16 40 40 16 16 " +
                                    cells + "\n");
    return project;
}

} // namespace

// Without a display (a CI runner, a file manager's sandboxed thumbnailer), a
// level of tile maps is still drawn: the very pixels the runtime draws with
// OpenGL, and a thumbnail close to the level's picture at that size. A level
// with shaders still needs the display, and says so; with several levels,
// those that can be drawn are.
TEST(LevelCommands, RenderAndThumbnailWithoutADisplay) {
    orntest::TempDir dir;
    const std::string project = writeTileLevel(dir);
    const std::string orn = "env -u DISPLAY " + quoted(std::string(ORN_BINARY_DIR) + "/orn");
    const Ran ran = runOrn(dir,
                           orn + " render " + quoted(project) + " -o " + quoted(dir.file("out.png")) +
                               " --size 300x200 --center 200.5,150 --zoom 2",
                           true);
    ASSERT_EQ(ran.status, 0) << ran.err;
    sf::Image written;
    ASSERT_TRUE(written.loadFromFile(dir.file("out.png")));
    sf::Context context;
    orn::Level level;
    ASSERT_TRUE(level.loadFromFile(project).clean());
    const sf::Image expected = level.render({300, 200}, {{200.5f, 150.f}, 2.f});
    ASSERT_EQ(written.getSize(), expected.getSize());
    std::size_t differing = 0;
    for (unsigned x = 0; x < 300; ++x)
        for (unsigned y = 0; y < 200; ++y)
            differing += written.getPixel(x, y) != expected.getPixel(x, y);
    EXPECT_EQ(differing, 0u);

    // The thumbnail: the whole level (640 px a side) in 64, each pixel near
    // the average of the level's pixels it covers.
    const Ran thumb = runOrn(
        dir, orn + " render " + quoted(project) + " -o " + quoted(dir.file("thumb.png")) + " --thumbnail 64", true);
    ASSERT_EQ(thumb.status, 0) << thumb.err;
    sf::Image small;
    ASSERT_TRUE(small.loadFromFile(dir.file("thumb.png")));
    ASSERT_EQ(small.getSize(), sf::Vector2u(64, 64));
    const sf::Image whole = level.render({640, 640}, {{320.f, 320.f}, 1.f});
    double difference = 0;
    for (unsigned x = 0; x < 64; ++x)
        for (unsigned y = 0; y < 64; ++y) {
            double average[3] = {0, 0, 0};
            for (unsigned i = 0; i < 10; ++i)
                for (unsigned j = 0; j < 10; ++j) {
                    const sf::Color c = whole.getPixel(x * 10 + i, y * 10 + j);
                    average[0] += c.r / 100.0;
                    average[1] += c.g / 100.0;
                    average[2] += c.b / 100.0;
                }
            const sf::Color t = small.getPixel(x, y);
            difference += std::abs(t.r - average[0]) + std::abs(t.g - average[1]) + std::abs(t.b - average[2]);
        }
    EXPECT_LT(difference / (64 * 64 * 3), 12.0); // of 255: the same colours in the same places

    // A level with shaders needs OpenGL; the tile level beside it is drawn.
    const std::string shaded = orntest::writeFixtureLevel(dir.path());
    fs::create_directory(dir.file("shots"));
    const Ran both = runOrn(dir,
                            orn + " render " + quoted(project) + " " + quoted(shaded) + " -o " +
                                quoted(dir.file("shots")) + " --size 64x48",
                            true);
    EXPECT_EQ(both.status, 3) << both.err;
    EXPECT_NE(both.err.find("fixture.orn: no display"), std::string::npos) << both.err;
    EXPECT_TRUE(fs::exists(dir.file("shots/tiles.png")));
    EXPECT_FALSE(fs::exists(dir.file("shots/fixture.png")));
}
