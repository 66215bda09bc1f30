// The editor installed as a desktop application: what `cmake --install` puts
// in place (at any prefix, under DESTDIR), the desktop entry, the file type of
// ".orn" files, the manual page, the installed editor started from another
// folder with a fresh home, and the Debian package made by CPack.
//
// Needs the build folder built (the install rules use its files), and the
// tools the project installs: desktop-file-validate, xmllint,
// update-mime-database, groff, dpkg-deb, and a display for the editor.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Eventually.h"
#include "support/TempDir.h"

// The environment of this test process, "NAME=value" strings ended by a null pointer.
// runInstalledEditor() copies it for the child and leaves it unchanged here.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// findEditorWindow() compares this exactly with the title on the display. If the two differ, the
// editor's window is never found, no close request goes out, and the editor test waits until its
// deadline.
constexpr const char* WindowTitle = "ORN v.1.3.1";
// Compared with the program's --version output, the manual's text, the package's Version field and
// the .deb file's name. The window title above holds its own copy, so both change together.
constexpr const char* Version = "1.3.1";
// Each size stands for two installed files, the program's icon and the icon of its file type, so
// these 7 sizes make 14 entries of installedFiles().
const int IconSizes[] = {16, 22, 24, 32, 48, 64, 128};

// ---- running commands ----

std::string shellWord(const std::string& text) {
    // Inside single quotes the shell takes every character as it is except the quote itself. So a
    // quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    // Empty text gives '', which is still one argument.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What run() gives back. The status is the exit code, or -1 when the shell did not exit normally.
// For a pipeline it is the code of the last command only.
struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs `command` with /bin/sh; its output and errors are kept apart.
Ran run(const std::string& command) {
    orntest::TempDir scratch;
    const std::string out = scratch.file("out"), err = scratch.file("err");
    // The parentheses make the redirections hold for the whole command. Without them, in "zcat ...
    // | groff ..." only groff's errors would be caught, and those of zcat would go to the test's
    // own error stream.
    const int raw = std::system(("( " + command + " ) >" + shellWord(out) + " 2>" + shellWord(err)).c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = orntest::readFile(out);
    ran.err = orntest::readFile(err);
    return ran;
}

// Installs the build folder at `prefix`, under `destdir` when given.
void install(const fs::path& prefix, const fs::path& destdir = {}) {
    // Written in front of the command, the assignment holds for that one command and does not
    // change the environment of the test process.
    const std::string env = destdir.empty() ? "" : "DESTDIR=" + shellWord(destdir.string()) + " ";
    const Ran ran = run(env + shellWord(ORN_CMAKE_COMMAND) + " --install " + shellWord(ORN_BINARY_DIR) + " --prefix " +
                        shellWord(prefix.string()));
    // A failed ASSERT only returns from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
}

// The files of each Debian package, relative to the prefix: the editor, the
// shared runtime library, the files a game is built with.
enum class Part { Editor, Library, Development };
const Part Parts[] = {Part::Editor, Part::Library, Part::Development};
const char* packageName(Part part) {
    return part == Part::Editor ? "orn" : part == Part::Library ? "liborn-runtime1" : "liborn-runtime-dev";
}

std::vector<std::string> installedFiles(Part part) {
    const std::string lib = ORN_INSTALL_LIBDIR;
    if (part == Part::Library)
        return {lib + "/liborn-runtime.so.1", lib + "/liborn-runtime.so." + Version,
                "share/doc/liborn-runtime1/copyright", "share/doc/liborn-runtime1/changelog.gz",
                "share/lintian/overrides/liborn-runtime1"};
    if (part == Part::Development)
        return {"include/orn/Level.hpp",
                lib + "/liborn-runtime.a",
                lib + "/liborn-runtime.so",
                lib + "/pkgconfig/orn-runtime.pc",
                lib + "/cmake/ORN/ORNConfig.cmake",
                lib + "/cmake/ORN/ORNConfigVersion.cmake",
                lib + "/cmake/ORN/ORNTargets.cmake",
                lib + "/cmake/ORN/ORNTargets-" + ORN_BUILD_TYPE_LOWER + ".cmake",
                "share/doc/liborn-runtime-dev/copyright",
                "share/doc/liborn-runtime-dev/changelog.gz"};
    std::vector<std::string> files = {"bin/orn",
                                      "share/applications/orn.desktop",
                                      "share/mime/packages/orn.xml",
                                      "share/thumbnailers/orn.thumbnailer",
                                      "share/man/man1/orn.1.gz",
                                      "share/orn/schema/level.schema.json",
                                      "share/doc/orn/README.md",
                                      "share/doc/orn/Montserrat-OFL.txt",
                                      "share/doc/orn/copyright",
                                      "share/doc/orn/changelog.gz",
                                      "share/metainfo/example.brightmoss.orn.metainfo.xml",
                                      "share/icons/hicolor/scalable/apps/orn.svg",
                                      "share/doc/orn/docs/screenshot.png",
                                      "share/doc/orn/docs/guide.md"};
    for (const char* picture : {"setup", "new-sprite", "sprite", "tiles", "tile-tools", "particles",
                                "particle-designer", "multi-select", "layers", "shader", "shader-editor", "export"})
        files.push_back(std::string("share/doc/orn/docs/guide/") + picture + ".png");
    for (const char* resource :
         {"ORNlogo.png", "bg.jpg", "Montserrat.ttf", "FileIcons.png", "origin.png", "arrows.png", "Rotate.png"})
        files.push_back(std::string("share/orn/Res/") + resource);
    // The example level, with the files the user guide works with.
    files.push_back("share/orn/examples/Projects/example.orn");
    for (const char* file : {"tiles.png", "tiles_strip.png", "tree.png", "glow.glsl", "sparks.part", "LICENSE.txt"})
        files.push_back(std::string("share/orn/examples/Projects/example/") + file);
    for (int size : IconSizes) {
        const std::string folder = "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size);
        files.push_back(folder + "/apps/orn.png");
        files.push_back(folder + "/mimetypes/application-x-orn-project.png");
    }
    return files;
}

// Every file an installation holds.
std::vector<std::string> installedFiles() {
    std::vector<std::string> files;
    for (Part part : Parts)
        for (const std::string& f : installedFiles(part))
            files.push_back(f);
    return files;
}

std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.insert(entry.path().lexically_relative(root).string()); // symlinks by their own names
    return files;
}

// The "key=value" lines of a desktop entry's main group.
std::map<std::string, std::string> desktopKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // The check for '=' comes first, which also makes sure the line has a first character to
        // look at. Comments and group headings are skipped, and a value keeps any further '='
        // because the cut is at the first one.
        if (eq != std::string::npos && line[0] != '#' && line[0] != '[')
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// ---- an installation shared by the checks of one test ----

class Installed : public ::testing::Test {
protected:
    // Declared before the prefix, which is initialised from it: members are built in the order of
    // their declaration.
    orntest::TempDir dir;
    fs::path prefix = dir.path() / "prefix";

    // Runs before each test of this fixture, so each has an installation of its own and may write
    // into it, as the MIME test does when it builds a database there. After a fatal failure here
    // GoogleTest does not run the test's body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(install(prefix)); }
    std::string file(const std::string& relative) const { return (prefix / relative).string(); }
};

TEST(Install, EveryFileAtAnyPrefixAndUnderDestdir) {
    struct Case {
        const char* what;
        bool destdir;
        const char* prefix; // under the test's folder unless DESTDIR is used
    } cases[] = {{"a prefix of its own", false, "usr-local"}, {"staged under DESTDIR", true, "/opt/orn-staged-test"}};
    // Both cases go through the same checks of the file list; only the place where the files are
    // expected differs.
    for (const Case& c : cases) {
        orntest::TempDir dir;
        const fs::path stage = dir.path() / "stage";
        const fs::path prefix = c.destdir ? fs::path(c.prefix) : dir.path() / c.prefix;
        ASSERT_NO_FATAL_FAILURE(install(prefix, c.destdir ? stage : fs::path()));
        // Under DESTDIR everything lands below the stage, at the prefix's place.
        const fs::path root = c.destdir ? stage / fs::path(c.prefix).relative_path() : prefix;
        if (c.destdir) {
            // The first count covers the whole stage, the second only the prefix's place in it.
            // They are equal only when no file lies elsewhere in the stage.
            EXPECT_EQ(filesUnder(stage).size(), filesUnder(root).size()) << "files outside the prefix";
            EXPECT_FALSE(fs::exists(c.prefix)) << "installed at the prefix itself, not under DESTDIR";
        }
        const std::set<std::string> present = filesUnder(root);
        for (const std::string& f : installedFiles())
            EXPECT_TRUE(present.count(f)) << c.what << ": " << f;
        // The loop above shows that no listed file is missing. As the list has no duplicates, an
        // equal count then means that nothing else was installed.
        EXPECT_EQ(present.size(), installedFiles().size()) << c.what << ": files not in the list";
        const fs::perms binary = fs::status(root / "bin/orn").permissions();
        // The program must be executable for users who are neither its owner nor in its group, as
        // in an installation shared by the whole system.
        EXPECT_NE(binary & fs::perms::others_exec, fs::perms::none) << c.what;
        // The list only proves that the file exists; an empty or cut-off font would pass it.
        EXPECT_GT(fs::file_size(root / "share/orn/Res/Montserrat.ttf"), 100000u) << c.what;
    }
}

TEST_F(Installed, IconsHaveTheirSizesAndTheInstalledProgramRunsWhereItIs) {
    for (int size : IconSizes) {
        for (const char* kind : {"apps/orn.png", "mimetypes/application-x-orn-project.png"}) {
            const std::string path =
                file("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/" + kind);
            sf::Image icon;
            ASSERT_TRUE(icon.loadFromFile(path)) << path;
            // Checks the picture's real size against the folder it lies in, since icon themes
            // choose by the folder.
            EXPECT_EQ(icon.getSize(), sf::Vector2u(size, size)) << path;
            // The logo's middle is opaque at every size, its corners clear.
            EXPECT_EQ(icon.getPixel(size / 2, size / 2).a, 255) << path;
            EXPECT_LT(icon.getPixel(0, 0).a, 128) << path;
        }
    }
    const Ran version = run(shellWord(file("bin/orn")) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("orn ") + Version + "\n");
    // An unknown option has to end with status 2 and put the usage on the error stream, leaving
    // the normal output empty for whoever reads it through a pipe.
    const Ran bad = run(shellWord(file("bin/orn")) + " --no-such-option");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("Usage: orn"), std::string::npos) << bad.err;
}

// A game built against the installed library, as the README tells: the
// example with CMake's find_package(ORN), and with pkg-config; the CMake build
// then shows a level for a few frames.
TEST_F(Installed, ExampleGameBuildsAndRunsAgainstTheInstalledLibrary) {
    const fs::path build = dir.path() / "play-build";
    const std::string source = std::string(ORN_SOURCE_DIR) + "/examples/play";
    const Ran configure =
        run(shellWord(ORN_CMAKE_COMMAND) + " -S " + shellWord(source) + " -B " + shellWord(build.string()) +
            " -DCMAKE_PREFIX_PATH=" + shellWord(prefix.string()) + " -DCMAKE_BUILD_TYPE=Release");
    ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
    const Ran built = run(shellWord(ORN_CMAKE_COMMAND) + " --build " + shellWord(build.string()));
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    ASSERT_TRUE(fs::exists(build / "play"));

    const std::string pcPath = file(std::string(ORN_INSTALL_LIBDIR) + "/pkgconfig");
    const Ran flags = run("PKG_CONFIG_PATH=" + shellWord(pcPath) + " pkg-config --cflags --libs orn-runtime");
    ASSERT_EQ(flags.status, 0) << flags.err;
    EXPECT_NE(flags.out.find("-lorn-runtime"), std::string::npos) << flags.out;
    EXPECT_NE(flags.out.find("-lsfml-graphics"), std::string::npos) << flags.out;
    EXPECT_NE(flags.out.find("-I" + file("include")), std::string::npos) << flags.out;
    EXPECT_EQ(flags.out.find("/../"), std::string::npos) << "paths are plain, not through the pkgconfig folder";
    const Ran compiled = run("c++ -std=c++17 -o " + shellWord((dir.path() / "play-pc").string()) + " " +
                             shellWord(source + "/main.cpp") + " " + flags.out);
    EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;

    // A level in a game's folder: play shows it and ends after three frames.
    const fs::path level = dir.path() / "game" / "Projects" / "demo.orn";
    fs::create_directories(level.parent_path() / "demo");
    sf::Image texture;
    texture.create(8, 8, sf::Color::Green);
    ASSERT_TRUE(texture.saveToFile((level.parent_path() / "demo" / "g.png").string()));
    orntest::writeFile(level.string(), "#1.3\n#texture_loc\n1\n3 Projects/demo/g.png 0 0\n#other_objects\n1\n"
                                       "box 255 255 255 255 2 0 -1 -1 1 0 2 0 0 0 4 4 0 0 0 0 8 8 \n");
    const Ran played = run(shellWord((build / "play").string()) + " " + shellWord(level.string()) + " --frames 3");
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    // A clean level reports nothing (the graphics library may still note what
    // the virtual display lacks).
    for (const char* problem : {"missing file", "unreadable image", "shader error", "left out"})
        EXPECT_EQ(played.err.find(problem), std::string::npos) << played.err;
    const Ran missing =
        run(shellWord((build / "play").string()) + " " + shellWord(file("nowhere.orn")) + " --frames 3");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nowhere.orn"), std::string::npos) << missing.err;
}

// The example game linked with the shared library from the prefix: it needs
// liborn-runtime.so.1 (not the static archive's code), finds it there and
// shows a level; pkg-config's flags link the same library.
TEST_F(Installed, GameLinkedWithTheSharedLibraryRunsFromThePrefix) {
    const fs::path build = dir.path() / "play-shared";
    const std::string source = std::string(ORN_SOURCE_DIR) + "/examples/play";
    const Ran configure =
        run(shellWord(ORN_CMAKE_COMMAND) + " -S " + shellWord(source) + " -B " + shellWord(build.string()) +
            " -DCMAKE_PREFIX_PATH=" + shellWord(prefix.string()) + " -DCMAKE_BUILD_TYPE=Release -DPLAY_SHARED_ORN=ON");
    ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
    const Ran built = run(shellWord(ORN_CMAKE_COMMAND) + " --build " + shellWord(build.string()));
    ASSERT_EQ(built.status, 0) << built.out << built.err;

    const std::string lib = file(ORN_INSTALL_LIBDIR);
    EXPECT_NE(run("readelf -d " + shellWord(lib + "/liborn-runtime.so." + Version))
                  .out.find("Library soname: [liborn-runtime.so.1]"),
              std::string::npos);
    const fs::path pcGame = dir.path() / "play-pc";
    const Ran compiled =
        run("c++ -std=c++17 -o " + shellWord(pcGame.string()) + " " + shellWord(source + "/main.cpp") +
            " $(PKG_CONFIG_PATH=" + shellWord(lib + "/pkgconfig") + " pkg-config --cflags --libs orn-runtime)");
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    for (const fs::path& game : {build / "play", pcGame}) {
        const Ran needed = run("readelf -d " + shellWord(game.string()));
        EXPECT_NE(needed.out.find("Shared library: [liborn-runtime.so.1]"), std::string::npos) << game << needed.out;
    }
    // Only the shared library has the level code: the game cannot run without it.
    const Ran symbols =
        run("nm -C --defined-only " + shellWord((build / "play").string()) + " | grep -c 'orn::Level::'");
    EXPECT_EQ(symbols.out, "0\n") << "the level code was linked into the game";

    const fs::path level = dir.path() / "game" / "Projects" / "demo.orn";
    fs::create_directories(level.parent_path() / "demo");
    sf::Image texture;
    texture.create(8, 8, sf::Color::Green);
    ASSERT_TRUE(texture.saveToFile((level.parent_path() / "demo" / "g.png").string()));
    orntest::writeFile(level.string(), "#1.3\n#texture_loc\n1\n3 Projects/demo/g.png 0 0\n#other_objects\n1\n"
                                       "box 255 255 255 255 2 0 -1 -1 1 0 2 0 0 0 4 4 0 0 0 0 8 8 \n");
    const std::string shot = (dir.path() / "shared-shot.png").string();
    const Ran played = run(shellWord((build / "play").string()) + " " + shellWord(level.string()) +
                           " --frames 3 --layer -5 --shot " + shellWord(shot));
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile(shot));
    // The 32 x 32 green box at the level's origin, above the player (drawn
    // below every layer from -5 up), shows at the window's centre.
    EXPECT_EQ(picture.getPixel(640 + 10, 360 + 10), sf::Color::Green);
    // The pkg-config build runs with the library found through the prefix.
    const Ran pcPlayed = run("LD_LIBRARY_PATH=" + shellWord(lib) + " " + shellWord(pcGame.string()) + " " +
                             shellWord(level.string()) + " --frames 2");
    EXPECT_EQ(pcPlayed.status, 0) << pcPlayed.out << pcPlayed.err;
}

// The example game, built against the installed library, does what a game
// does with a level: reads it from memory, draws its player between the
// level's layers, reads the tile under the player and spawns a .part effect.
TEST_F(Installed, ExampleGamePutsItsPlayerBetweenLayersOnATileWithAnEffect) {
    const fs::path build = dir.path() / "play-build";
    const std::string source = std::string(ORN_SOURCE_DIR) + "/examples/play";
    ASSERT_EQ(run(shellWord(ORN_CMAKE_COMMAND) + " -S " + shellWord(source) + " -B " + shellWord(build.string()) +
                  " -DCMAKE_PREFIX_PATH=" + shellWord(prefix.string()) + " -DCMAKE_BUILD_TYPE=Release")
                  .status,
              0);
    const Ran built = run(shellWord(ORN_CMAKE_COMMAND) + " --build " + shellWord(build.string()));
    ASSERT_EQ(built.status, 0) << built.out << built.err;

    // A floor of yellow tiles (layer -1, 10 x 10 cells of 20 units from
    // (-100, -100)) and a green roof (layer 1) over (0, 0) ... (32, 32).
    const fs::path level = dir.path() / "game" / "Projects" / "yard.orn";
    const fs::path folder = level.parent_path() / "yard";
    fs::create_directories(folder);
    sf::Image strip;
    strip.create(16, 8, sf::Color::Blue);
    for (unsigned x = 8; x < 16; ++x)
        for (unsigned y = 0; y < 8; ++y)
            strip.setPixel(x, y, sf::Color::Yellow);
    ASSERT_TRUE(strip.saveToFile((folder / "tiles.png").string()));
    sf::Image green;
    green.create(8, 8, sf::Color::Green);
    ASSERT_TRUE(green.saveToFile((folder / "roof.png").string()));
    std::string floor = "floor 255 255 255 255 1 0 -1 -1 1 -1 2 -100 -100 0 1 1 0 0 0 8 8 10 10 20 20";
    for (int i = 0; i < 100; ++i)
        floor += " 1";
    orntest::writeFile(level.string(), "#1.3\n#texture_loc\n2\n3 Projects/yard/tiles.png 0 0\n"
                                       "3 Projects/yard/roof.png 0 0\n#other_objects\n2\n" +
                                           floor + " \nroof 255 255 255 255 2 1 -1 -1 1 1 2 0 0 0 4 4 0 0 0 0 8 8 \n");
    orntest::writeFile((folder / "spark.part").string(),
                       "0 20 255 64 0 255 90 1 5 0.5 1.5 200 7 0 360 3 0.05 0 255 220 80 255 0 -10 0 6 30 1 0 0 0 "
                       "0.5 1.5 ");
    const std::string play = shellWord((build / "play").string()) + " " + shellWord(level.string());

    const std::string shot = (dir.path() / "shot.png").string();
    const Ran shown = run(play + " --frames 3 --shot " + shellWord(shot));
    ASSERT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("layers: -1 1\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("tile under the player: 1\n"), std::string::npos) << shown.out;
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile(shot));
    ASSERT_EQ(picture.getSize(), sf::Vector2u(1280, 720));
    // The window's centre shows the level point (0, 0), where the player (a
    // 40 x 40 magenta square) stands.
    struct Point {
        int x, y;
        sf::Color color;
        const char* what;
    } points[] = {{-10, -10, sf::Color::Magenta, "the player over the floor"},
                  {10, 10, sf::Color::Green, "the roof over the player"},
                  {25, 25, sf::Color::Green, "the roof"},
                  {-60, 0, sf::Color::Yellow, "the floor"},
                  {-300, 0, sf::Color(16, 16, 16), "nothing"}};
    for (const Point& p : points)
        EXPECT_EQ(picture.getPixel(unsigned(640 + p.x), unsigned(360 + p.y)), p.color) << p.what;

    const Ran sparks = run(play + " --frames 10 --effect " + shellWord((folder / "spark.part").string()));
    ASSERT_EQ(sparks.status, 0) << sparks.out << sparks.err;
    const std::size_t at = sparks.out.find("effect particles: ");
    ASSERT_NE(at, std::string::npos) << sparks.out;
    EXPECT_GT(std::stoi(sparks.out.substr(at + 18)), 0) << sparks.out;
    const Ran noEffect = run(play + " --frames 2 --effect " + shellWord(file("nowhere.part")));
    EXPECT_EQ(noEffect.status, 0);
    EXPECT_NE(noEffect.err.find("nowhere.part: "), std::string::npos) << noEffect.err;
}

// The game reads the level's game data: the player starts at the Spawn
// marker, and the Trigger rectangle it stands in prints its message.
TEST_F(Installed, ExampleGameStartsAtTheSpawnMarkerAndHearsTheTrigger) {
    const fs::path build = dir.path() / "play-build";
    const std::string source = std::string(ORN_SOURCE_DIR) + "/examples/play";
    ASSERT_EQ(run(shellWord(ORN_CMAKE_COMMAND) + " -S " + shellWord(source) + " -B " + shellWord(build.string()) +
                  " -DCMAKE_PREFIX_PATH=" + shellWord(prefix.string()) + " -DCMAKE_BUILD_TYPE=Release")
                  .status,
              0);
    const Ran built = run(shellWord(ORN_CMAKE_COMMAND) + " --build " + shellWord(build.string()));
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const fs::path level = dir.path() / "game" / "Projects" / "quest.orn";
    fs::create_directories(level.parent_path() / "quest");
    orntest::writeFile(level.string(), "#1.3\n#texture_loc\n0\n#other_objects\n0\n#level_data 1\n#block markers 3\n"
                                       "\"start\" 0 1 255 170 0 255 point 300 100 0 1 1 0 0\n"
                                       "\"gate\" 0 1 255 170 0 255 rectangle 280 80 0 1 1 0 0 40 40\n"
                                       "\"far\" 0 1 255 170 0 255 rectangle 0 0 0 1 1 0 0 10 10\n"
                                       "#block entries 5\ntype \"start\" \"Spawn\"\ntype \"gate\" \"Trigger\"\n"
                                       "property \"gate\" \"message\" string \"The gate creaks open.\"\n"
                                       "type \"far\" \"Trigger\"\nproperty \"far\" \"message\" string \"unheard\"\n");
    const Ran played = run(shellWord((build / "play").string()) + " " + shellWord(level.string()) + " --frames 3");
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("player starts at 300,100\n"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("trigger gate: The gate creaks open.\n"), std::string::npos) << played.out;
    EXPECT_EQ(played.out.find("unheard"), std::string::npos) << played.out;
}

// A file manager runs the thumbnailer entry's command with its own file
// names and size: the installed program writes a thumbnail of the whole level.
TEST_F(Installed, ThumbnailerEntryMakesAThumbnailOfALevel) {
    const auto keys = desktopKeys(orntest::readFile(file("share/thumbnailers/orn.thumbnailer")));
    EXPECT_EQ(keys.at("MimeType"), "application/x-orn-project;");
    std::string exec = keys.at("Exec");
    const fs::path level = dir.path() / "thumbs" / "Projects" / "demo.orn";
    fs::create_directories(level.parent_path() / "demo");
    sf::Image texture;
    texture.create(8, 4, sf::Color::Green);
    ASSERT_TRUE(texture.saveToFile((level.parent_path() / "demo" / "g.png").string()));
    // One sprite 8 x 4 texels scaled 10: 80 x 40 units, so a 64 px thumbnail is 64 x 32.
    orntest::writeFile(level.string(), "#1.3\n#texture_loc\n1\n3 Projects/demo/g.png 0 0\n#other_objects\n1\n"
                                       "box 255 255 255 255 2 0 -1 -1 1 0 2 100 50 0 10 10 0 0 0 0 8 4 \n");
    const std::string out = (dir.path() / "thumb.png").string();
    for (const auto& [code, value] : std::vector<std::pair<std::string, std::string>>{
             {"%s", "64"}, {"%i", shellWord(level.string())}, {"%o", shellWord(out)}})
        exec.replace(exec.find(code), code.size(), value);
    exec.replace(0, 3, shellWord(file("bin/orn")));
    const Ran ran = run(exec);
    ASSERT_EQ(ran.status, 0) << exec << "\n" << ran.err;
    sf::Image thumb;
    ASSERT_TRUE(thumb.loadFromFile(out));
    EXPECT_EQ(thumb.getSize(), sf::Vector2u(64, 32));
    EXPECT_EQ(thumb.getPixel(32, 16), sf::Color::Green) << "the level fills the thumbnail";
    EXPECT_EQ(thumb.getPixel(0, 0), sf::Color::Green);
}

TEST_F(Installed, DesktopEntryValidatesAndOpensOrnFiles) {
    const std::string entry = file("share/applications/orn.desktop");
    const Ran validate = run("desktop-file-validate " + shellWord(entry));
    EXPECT_EQ(validate.status, 0) << validate.out << validate.err;
    EXPECT_EQ(validate.out + validate.err, "") << "no warnings or hints either";

    // Not const, because operator[] adds a missing key with an empty value. A key absent from the
    // entry then fails its comparison instead of throwing.
    auto keys = desktopKeys(orntest::readFile(entry));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], "orn %f");
    EXPECT_EQ(keys["MimeType"], "application/x-orn-project;");
    // This is a name and not a path: the desktop looks it up in the icon theme, so it must match
    // the base name of the installed orn.png files.
    EXPECT_EQ(keys["Icon"], "orn");
    EXPECT_TRUE(fs::exists(file("share/icons/hicolor/48x48/apps/orn.png")));
}

TEST_F(Installed, MimeTypeIsValidXmlNamingOrnFiles) {
    const std::string xml = file("share/mime/packages/orn.xml");
    const Ran wellFormed = run("xmllint --noout " + shellWord(xml));
    EXPECT_EQ(wellFormed.status, 0) << wellFormed.err;
    const std::string query = "xmllint --xpath \"string(/*[local-name()='mime-info']/*[local-name()='mime-type']/";
    EXPECT_EQ(run(query + "@type)\" " + shellWord(xml)).out, "application/x-orn-project\n");
    EXPECT_EQ(run(query + "*[local-name()='glob']/@pattern)\" " + shellWord(xml)).out, "*.orn\n");
    EXPECT_EQ(run("xmllint --xpath \"namespace-uri(/*)\" " + shellWord(xml)).out,
              "http://www.freedesktop.org/standards/shared-mime-info\n");

    // shared-mime-info itself accepts it: the database built from the
    // installed folder maps "*.orn" to the type the desktop entry handles.
    // (Run as for a folder of the data path, so it has nothing to warn of but the file.)
    const Ran update =
        run("XDG_DATA_DIRS=" + shellWord(file("share")) + " update-mime-database " + shellWord(file("share/mime")));
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.err, "");
    EXPECT_NE(orntest::readFile(file("share/mime/globs2")).find(":application/x-orn-project:*.orn"), std::string::npos);
    EXPECT_NE(orntest::readFile(file("share/mime/application/x-orn-project.xml")).find("ORN level"), std::string::npos);
    // A level is known by its content too: its version line.
    const std::string magic = orntest::readFile(file("share/mime/magic"));
    EXPECT_NE(magic.find("[50:application/x-orn-project]"), std::string::npos);
    EXPECT_NE(magic.find("#1.3"), std::string::npos);
}

// What software centres read: the AppStream description (valid, naming the
// desktop entry and the file type) and a scalable icon.
TEST_F(Installed, AppStreamDescriptionValidatesAndTheIconScales) {
    const std::string metainfo = file("share/metainfo/example.brightmoss.orn.metainfo.xml");
    const Ran validate = run("appstreamcli validate --no-net " + shellWord(metainfo));
    EXPECT_EQ(validate.status, 0) << validate.out << validate.err;
    const std::string text = orntest::readFile(metainfo);
    for (const char* part : {"<launchable type=\"desktop-id\">orn.desktop</launchable>",
                             "<mediatype>application/x-orn-project</mediatype>", "<release version=\"1.3.1\"",
                             "<screenshot type=\"default\">", "<project_license>MIT</project_license>"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    const std::string svg = file("share/icons/hicolor/scalable/apps/orn.svg");
    EXPECT_EQ(run("xmllint --noout " + shellWord(svg)).status, 0);
    EXPECT_EQ(run("xmllint --xpath \"name(/*)\" " + shellWord(svg)).out, "svg\n");
}

// The inputs of README's key table ("## Keyboard and mouse").
std::vector<std::string> readmeKeys() {
    std::ifstream in(std::string(ORN_SOURCE_DIR) + "/README.md");
    std::vector<std::string> keys;
    std::string line;
    bool inside = false;
    // Counts the table lines of the section. The first two are the heading and the line of dashes
    // below it, so keys start with the third.
    int row = 0;
    while (std::getline(in, line)) {
        // A heading of this level opens or closes the section. A deeper one, "### ", does not
        // match because its third character is not a space.
        if (line.rfind("## ", 0) == 0)
            inside = line == "## Keyboard and mouse";
        else if (inside && line.rfind("|", 0) == 0 && ++row > 2) {
            // The first cell lies between the first two bars. In "| Ctrl+S | Save |" the second
            // bar is at 9, so 8 characters from 1 give " Ctrl+S ", which the next two lines trim
            // to "Ctrl+S". A cell of blanks ends up empty.
            std::string cell = line.substr(1, line.find('|', 1) - 1);
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            keys.push_back(cell);
        }
    }
    return keys;
}

TEST_F(Installed, ManPageFormatsCleanlyAndNamesEveryOptionAndKey) {
    const Ran man =
        run("zcat " + shellWord(file("share/man/man1/orn.1.gz")) + " | groff -k -man -Tutf8 -ww -rLL=250n -P-cbou");
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "") << "formatter warnings";
    // The formatter prints '-' as a hyphen or minus sign glyph.
    std::string text = std::regex_replace(man.out, std::regex("\xE2\x80\x90|\xE2\x88\x92"), "-");
    text = std::regex_replace(text, std::regex(" +"), " ");
    for (const char* part : {"NAME", "SYNOPSIS", "OPTIONS", "FILES", "KEYS", "~/.local/share/orn", "~/.config/orn",
                             "sett.txt", "Level_layout.ini", Version})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    const std::vector<std::string> keys = readmeKeys();
    ASSERT_GT(keys.size(), 10u) << "README's key table was not found";
    for (const std::string& key : keys)
        EXPECT_NE(text.find(key), std::string::npos) << "README key missing from the manual: " << key;

    const std::string help = run(shellWord(file("bin/orn")) + " --help").out;
    const std::regex option("(^|[ ,|])(--?[a-z][a-z-]*)");
    int options = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        ++options;
        EXPECT_NE(text.find((*it)[2].str()), std::string::npos) << "option missing from the manual: " << (*it)[2];
    }
    EXPECT_GE(options, 3) << help;
}

// ---- the installed editor as the desktop starts it ----

// The editor's top-level window on the display, once it is shown.
Window findEditorWindow(Display* display) {
    // Only direct children of the root window are searched. An application's window is one of them
    // as long as no window manager has put it inside a frame.
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name) {
            // The title alone is not enough, since a window can have its name before it is shown.
            // IsViewable means that it and all windows above it are mapped.
            if (std::strcmp(name, WindowTitle) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    // Xlib allocates the list for the caller, and leaves it null when the root window has no
    // children.
    if (children)
        XFree(children);
    return found;
}

// What the window manager sends when the user closes a window.
void sendCloseRequest(Display* display, Window window) {
    XEvent event;
    // Clears the whole event before the fields are set, so that the unused ones are not sent with
    // random content.
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // The data is read as 32-bit values, which Xlib holds in the long array l. The first one names
    // the request, the second is its time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, whichever
    // events that client has asked for.
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the event. The caller makes no further Xlib call while it waits for
    // the editor to end, so nothing else would send it in time.
    XFlush(display);
}

// The defaults describe an editor that had to be killed at the deadline. One ended by a signal
// gives the same values.
struct EditorRun {
    bool exited = false;
    int status = -1;
    std::string err;
};

// Starts `program` in `folder` with the environment of this test except for
// `overrides` (an empty value unsets the variable), closes its window once
// it shows (as the window's close button does in the Setup dialog), and
// waits for the process to end.
EditorRun runInstalledEditor(const std::string& program, const std::vector<std::string>& arguments,
                             const fs::path& folder, const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Drops every variable named in the overrides; those with a value are added again below.
        // So no name appears twice, and an empty value leaves the variable out altogether.
        if (!overrides.count(entry.substr(0, entry.find('='))))
            environment.push_back(entry);
    }
    for (const auto& [name, value] : overrides)
        if (!value.empty())
            environment.push_back(name + "=" + value);
    // Placed beside the start folder and not in it, because the caller checks afterwards that the
    // editor left that folder empty.
    const std::string errors = (folder.parent_path() / "editor-stderr.txt").string();

    // The argument and environment arrays hold pointers into strings owned by others, so those
    // strings must stay unchanged until execve. Both arrays end with a null pointer and are built
    // before the fork, which leaves the child little to do.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Changes folder and error stream in the child alone. Status 99 means this setup failed,
        // 98 that the program could not be started. _exit leaves without running the exit handlers
        // or flushing the buffers copied from the test process.
        if (chdir(folder.c_str()) != 0 || !std::freopen(errors.c_str(), "w", stderr))
            _exit(99);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(98);
    }
    EditorRun result;
    // Opened after the fork, so the child does not inherit this connection to the display.
    Display* display = XOpenDisplay(nullptr);
    int status = 0;
    // A generous deadline: the first start on a loaded machine with a software
    // OpenGL driver can take a while. Only a hang runs into it.
    bool closeSent = false;
    const bool ended = orntest::eventually(
        [&] {
            // Asks without blocking whether the editor has ended, and does so before looking for
            // the window, so an editor that ends by itself also ends the wait.
            if (waitpid(pid, &status, WNOHANG) == pid)
                return true;
            if (display && !closeSent) {
                if (const Window window = findEditorWindow(display)) {
                    sendCloseRequest(display, window);
                    closeSent = true;
                }
            }
            return false;
        },
        std::chrono::seconds(120));
    if (!ended) {
        kill(pid, SIGKILL);
        // Collects the killed process so that it does not stay behind as a zombie. The result
        // keeps its defaults.
        waitpid(pid, &status, 0);
    } else {
        result.exited = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (display)
        XCloseDisplay(display);
    // Read only now that the process is gone, when its error output is complete.
    result.err = orntest::readFile(errors);
    return result;
}

TEST_F(Installed, EditorStartedElsewhereKeepsItsFoldersPerUser) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the editor needs a display";
    const fs::path home = dir.path() / "home";
    const fs::path xdg = dir.path() / "xdg";
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        fs::path data, config;
        const char* error; // part of what the editor tells the terminal, or empty
    } cases[] = {
        {"XDG variables unset",
         {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}},
         {},
         home / ".local/share/orn",
         home / ".config/orn",
         ""},
        {"XDG variables set",
         {{"HOME", home.string()},
          {"XDG_DATA_HOME", (xdg / "data").string()},
          {"XDG_CONFIG_HOME", (xdg / "config").string()}},
         {},
         xdg / "data/orn",
         xdg / "config/orn",
         ""},
        {"a level that is not there",
         {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}},
         {(dir.path() / "Projects/gone.orn").string()},
         home / ".local/share/orn",
         home / ".config/orn",
         "does not exist"},
    };
    for (const Case& c : cases) {
        fs::remove_all(home);
        fs::remove_all(xdg);
        fs::create_directories(home);
        const fs::path start = dir.path() / "start";
        fs::remove_all(start);
        fs::create_directories(start);

        const EditorRun ran = runInstalledEditor(file("bin/orn"), c.arguments, start, c.environment);
        ASSERT_TRUE(ran.exited) << c.what << ": the editor did not end after its window was closed\n" << ran.err;
        EXPECT_EQ(ran.status, 0) << c.what << "\n" << ran.err;
        if (*c.error) {
            EXPECT_NE(ran.err.find(c.error), std::string::npos) << c.what << "\n" << ran.err;
        }

        EXPECT_TRUE(fs::is_directory(c.data / "Projects")) << c.what;
        EXPECT_TRUE(fs::is_symlink(c.data / "Res")) << c.what;
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(c.data / "Res", prefix / "share/orn/Res", ec)) << c.what;
        EXPECT_EQ(orntest::readFile((c.config / "sett.txt").string()), "0 1280 720 0 1 0 0 0 0 0 0 0 ") << c.what;
        EXPECT_TRUE(fs::is_regular_file(c.config / "Level_layout.ini")) << c.what;
        EXPECT_TRUE(fs::is_empty(start)) << c.what << ": the start folder is left alone";
    }
}

// ---- the Debian package ----

TEST(Package, DebHoldsTheInstallationWithItsDependenciesAndRuns) {
    orntest::TempDir dir;
    const Ran cpack = run("cd " + shellWord(dir.path().string()) + " && " + shellWord(ORN_CPACK_COMMAND) +
                          " -G DEB --config " + shellWord(std::string(ORN_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
                          shellWord((dir.path() / "out").string()));
    ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    const std::string printed = run("dpkg --print-architecture").out;
    const std::string arch = printed.substr(0, printed.find('\n'));
    const fs::path deb = dir.path() / "out" / ("orn_" + std::string(Version) + "_" + arch + ".deb");
    ASSERT_TRUE(fs::is_regular_file(deb)) << cpack.out;

    // Control fields.
    auto field = [&](const std::string& name) {
        std::string value = run("dpkg-deb -f " + shellWord(deb.string()) + " " + name).out;
        return value.substr(0, value.find_last_not_of('\n') + 1);
    };
    EXPECT_EQ(field("Package"), "orn");
    EXPECT_EQ(field("Version"), Version);
    EXPECT_EQ(field("Architecture"), arch);
    EXPECT_EQ(field("Section"), "graphics");
    const std::string description = field("Description");
    EXPECT_EQ(description.rfind("editor for 2D game levels", 0), 0u) << description;
    EXPECT_NE(description.find("\n ORN is a desktop editor"), std::string::npos) << description;
    EXPECT_EQ(description.find("\n ;"), std::string::npos) << "a line made a list item: " << description;
    const std::string depends = field("Depends");
    std::set<std::string> dependencies; // the package names, without versions
    for (std::size_t at = 0; at < depends.size();) {
        const std::size_t end = std::min(depends.find(", ", at), depends.size());
        const std::string entry = depends.substr(at, end - at);
        dependencies.insert(entry.substr(0, entry.find(' ')));
        at = end + 2;
    }

    // The contents: the installation under /usr, each file in its own
    // package, nothing else.
    auto debOf = [&](Part part) {
        return dir.path() / "out" / (std::string(packageName(part)) + "_" + Version + "_" + arch + ".deb");
    };
    std::string allDebs;
    for (Part part : Parts) {
        const fs::path file = debOf(part);
        ASSERT_TRUE(fs::is_regular_file(file)) << file << "\n" << cpack.out;
        allDebs += " " + shellWord(file.string());
        std::set<std::string> contents;
        std::istringstream listing(run("dpkg-deb -c " + shellWord(file.string())).out);
        std::string line;
        while (std::getline(listing, line)) {
            const auto at = line.find("./");
            if (at != std::string::npos && line.back() != '/')
                contents.insert(line.substr(at + 2, line.find(" -> ") - at - 2));
        }
        for (const std::string& f : installedFiles(part))
            EXPECT_TRUE(contents.count("usr/" + f)) << packageName(part) << ": " << f;
        EXPECT_EQ(contents.size(), installedFiles(part).size()) << packageName(part);
    }
    // The library package says which library it provides and has dpkg run
    // ldconfig; the development package brings the library and SFML's headers.
    const fs::path libraryDeb = debOf(Part::Library);
    const Ran control =
        run("dpkg-deb --ctrl-tarfile " + shellWord(libraryDeb.string()) + " | tar -xOf - ./shlibs ./triggers");
    EXPECT_NE(control.out.find("liborn-runtime 1 liborn-runtime1 (>= " + std::string(Version) + ")"), std::string::npos)
        << control.out << control.err;
    EXPECT_NE(control.out.find("activate-noawait ldconfig"), std::string::npos) << control.out;
    const std::string develDepends =
        run("dpkg-deb -f " + shellWord(debOf(Part::Development).string()) + " Depends").out;
    for (const std::string& needed : {"liborn-runtime1 (= " + std::string(Version) + ")", std::string("libsfml-dev")})
        EXPECT_NE(develDepends.find(needed), std::string::npos) << develDepends;
    EXPECT_EQ(run("dpkg-deb -f " + shellWord(libraryDeb.string()) + " Section").out, "libs\n");

    // Debian's checker finds nothing to complain of in any package:
    // copyright, changelog, hardening (bindnow included), the library's
    // shlibs and trigger, and the rest.
    if (run("command -v lintian").status == 0) {
        const Ran lintian = run("lintian --fail-on error,warning" + allDebs + " 2>&1");
        EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
        EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
        EXPECT_EQ(lintian.out.find("W: "), std::string::npos) << lintian.out;
    }

    // Installed into a throw-away root, the program runs from there.
    const fs::path root = dir.path() / "root";
    ASSERT_EQ(run("dpkg -x " + shellWord(deb.string()) + " " + shellWord(root.string())).status, 0);
    const Ran version = run(shellWord((root / "usr/bin/orn").string()) + " --version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("orn ") + Version + "\n");
    EXPECT_EQ(run("desktop-file-validate " + shellWord((root / "usr/share/applications/orn.desktop").string())).status,
              0);

    // Every shared library the program needs comes from a package it depends on.
    const Ran needed = run("objdump -p " + shellWord((root / "usr/bin/orn").string()) + " | awk '/NEEDED/ {print $2}'");
    ASSERT_EQ(needed.status, 0);
    // Where the dynamic linker finds each library ("\tlibz.so.1 (libc6,x86-64) => /lib/.../libz.so.1").
    std::map<std::string, std::string> cache;
    std::string line;
    std::istringstream cacheLines(run("ldconfig -p").out);
    while (std::getline(cacheLines, line)) {
        const auto arrow = line.find(" => ");
        std::istringstream words(line);
        std::string soname;
        if (arrow != std::string::npos && (words >> soname) && !cache.count(soname))
            cache[soname] = line.substr(arrow + 4);
    }
    // The files as dpkg knows them: with a merged /usr, a library under
    // /usr/lib may be registered under /lib.
    std::map<std::string, std::string> fileOfLibrary;
    std::string queries;
    std::istringstream libraries(needed.out);
    std::string library;
    while (std::getline(libraries, library)) {
        ASSERT_TRUE(cache.count(library)) << library << " is not known to the dynamic linker";
        const std::string file = fs::canonical(cache[library]).string();
        fileOfLibrary[library] = file;
        queries += " " + shellWord(file) + " " + shellWord(std::regex_replace(file, std::regex("^/usr/lib/"), "/lib/"));
    }
    std::map<std::string, std::string> owners; // file -> package
    std::istringstream owned(run("dpkg -S" + queries).out);
    while (std::getline(owned, line)) {
        const auto colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string package = line.substr(0, line.find_first_of(":,"));
        owners[line.substr(colon + 2)] = package;
    }
    int checked = 0;
    for (const auto& [name, file] : fileOfLibrary) {
        std::string package = owners[file];
        if (package.empty())
            package = owners[std::regex_replace(file, std::regex("^/usr/lib/"), "/lib/")];
        ASSERT_FALSE(package.empty()) << name << " at " << file << " belongs to no package";
        EXPECT_TRUE(dependencies.count(package))
            << name << " comes from " << package << ", which Depends does not name: " << depends;
        ++checked;
    }
    EXPECT_GE(checked, 5) << needed.out;
    // SFML draws; the update check's HTTP client is libcurl's.
    for (const char* library : {"libsfml-graphics2.5", "libsfml-window2.5", "libsfml-system2.5", "libcurl4"})
        EXPECT_TRUE(dependencies.count(library)) << depends;
}

} // namespace
