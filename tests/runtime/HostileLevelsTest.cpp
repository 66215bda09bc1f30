// Levels and maps from someone else, tried as an attacker would write them,
// through the runtime (as a game loads them) and the `orn` commands: nothing
// outside the level's root folder is read or written, and every refusal says
// what was refused and why.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include "model/LevelModel.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Ran {
    int status = -1;
    std::string out, err;
};

// `orn ARGUMENTS` run in `dir`, with `environment` ("NAME=value ...") before it.
Ran runOrn(const orntest::TempDir& dir, const std::string& arguments, const std::string& environment = "") {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    const std::string command = "cd " + quoted(dir.path().string()) + " && env " + environment + " " +
                                quoted(std::string(ORN_BINARY_DIR) + "/orn") + " " + arguments + " >" + quoted(out) +
                                " 2>" + quoted(err);
    const int raw = std::system(command.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = orntest::readFile(out);
    ran.err = orntest::readFile(err);
    return ran;
}

const std::string Secret = "secret_words_of_another_file";

// A level "Projects/lvl.orn" under `root` with one 32 x 32 sprite drawn with
// the texture of asset line 0 and the fragment shader of line 1.
void writeLevel(const orntest::TempDir& root, const std::string& texture, const std::string& shader,
                const std::string& itemName = "s") {
    fs::create_directories(root.path() / "Projects/lvl");
    orntest::writeFile(root.file("Projects/lvl.orn"),
                       "#1.3\n#texture_loc\n2\n3 " + texture + " 0 0\n4 " + shader + " 0 0\n#other_objects\n1\n" +
                           itemName + " 255 255 255 255 2 0 1 0 -1 1 0 2 0 0 0 1 1 0 0 0 0 32 32 \n");
}

const char* const PlainShader = "uniform sampler2D texture;\nvoid main() { gl_FragColor = "
                                "texture2D(texture, gl_TexCoord[0].xy); }\n";

} // namespace

// Each fixture names files the way a hostile level would; `orn check` must
// name what it refused and exit 1, `orn render` must not draw an outside
// image, and the runtime must report the same problem.
TEST(HostileLevels, FilesOutsideTheRootAreNeitherReadNorDrawn) {
    orntest::TempDir elsewhere; // beside the level's root: someone's private files
    sf::Image green;
    green.create(32, 32, sf::Color::Green);
    ASSERT_TRUE(green.saveToFile(elsewhere.file("private.png")));
    orntest::writeFile(elsewhere.file("private.frag"),
                       "// " + Secret + "\nvoid main() { gl_FragColor = vec4(1.0); }\n");

    struct Case {
        const char* what;
        // The texture and shader paths, given the level root and the outside folder.
        std::function<std::pair<std::string, std::string>(const orntest::TempDir&, const orntest::TempDir&)> paths;
        const char* problem; // what check says, before the path
        bool outsideImage;   // the texture is the outside (green) image
    };
    const Case cases[] = {
        {"an absolute path to an image elsewhere",
         [](const orntest::TempDir&, const orntest::TempDir& out) {
             return std::make_pair(out.file("private.png"), std::string("Projects/lvl/plain.frag"));
         },
         "outside the level's root folder: ", true},
        {"a path climbing out with ..",
         [](const orntest::TempDir&, const orntest::TempDir& out) {
             return std::make_pair("Projects/../../" + out.path().filename().string() + "/private.png",
                                   std::string("Projects/lvl/plain.frag"));
         },
         "outside the level's root folder: ", true},
        {"a link in the level folder leading out",
         [](const orntest::TempDir& root, const orntest::TempDir& out) {
             fs::create_directory_symlink(out.path(), root.path() / "Projects/lvl/shared");
             return std::make_pair(std::string("Projects/lvl/shared/private.png"),
                                   std::string("Projects/lvl/plain.frag"));
         },
         "outside the level's root folder: ", true},
        {"a system file as the fragment shader",
         [](const orntest::TempDir&, const orntest::TempDir&) {
             return std::make_pair(std::string("Projects/lvl/tiles.png"), std::string("/etc/shadow"));
         },
         "outside the level's root folder: /etc/shadow", false},
        {"another user's shader by absolute path",
         [](const orntest::TempDir&, const orntest::TempDir& out) {
             return std::make_pair(std::string("Projects/lvl/tiles.png"), out.file("private.frag"));
         },
         "outside the level's root folder: ", false},
        {"a pipe as the fragment shader",
         [](const orntest::TempDir& root, const orntest::TempDir&) {
             ::mkfifo(root.file("Projects/lvl/pipe.frag").c_str(), 0600);
             return std::make_pair(std::string("Projects/lvl/tiles.png"), std::string("Projects/lvl/pipe.frag"));
         },
         "not a regular file: ", false},
        {"a device as the fragment shader",
         [](const orntest::TempDir&, const orntest::TempDir&) {
             return std::make_pair(std::string("Projects/lvl/tiles.png"), std::string("Projects/../../../dev/zero"));
         },
         "outside the level's root folder: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orntest::TempDir root;
        fs::create_directories(root.path() / "Projects/lvl");
        sf::Image red;
        red.create(32, 32, sf::Color::Red);
        ASSERT_TRUE(red.saveToFile(root.file("Projects/lvl/tiles.png")));
        orntest::writeFile(root.file("Projects/lvl/plain.frag"), PlainShader);
        const auto [texture, shader] = c.paths(root, elsewhere);
        writeLevel(root, texture, shader);

        const Ran check = runOrn(root, "check Projects/lvl.orn");
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        EXPECT_NE(check.out.find(c.problem), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find(Secret), std::string::npos) << check.out;
        EXPECT_EQ(check.err.find(Secret), std::string::npos) << check.err;

        const Ran render = runOrn(root, "render Projects/lvl.orn -o shot.png --size 32x32 --center 16,16");
        ASSERT_EQ(render.status, 0) << render.err;
        sf::Image shot;
        ASSERT_TRUE(shot.loadFromFile(root.file("shot.png")));
        EXPECT_NE(shot.getPixel(16, 16), sf::Color::Green) << "the outside image was drawn";

        // A game loading the level gets the same problem, of its own kind.
        {
            sf::Context context;
            orn::Level level;
            const orn::LoadResult result = level.loadFromFile(root.file("Projects/lvl.orn"));
            ASSERT_TRUE(result);
            bool named = false;
            for (const orn::LoadProblem& problem : result.problems)
                named = named || ((problem.kind == orn::LoadProblem::Kind::OutsideRoot ||
                                   problem.kind == orn::LoadProblem::Kind::NotRegularFile) &&
                                  problem.message.find(c.problem) != std::string::npos);
            EXPECT_TRUE(named) << result.text();
        }

        // Asked for explicitly, outside files are read.
        if (c.outsideImage) {
            const Ran allowed = runOrn(root, "render Projects/lvl.orn -o allowed.png --size 32x32 --center 16,16",
                                       "ORN_ALLOW_OUTSIDE_FILES=1");
            ASSERT_EQ(allowed.status, 0) << allowed.err;
            ASSERT_TRUE(shot.loadFromFile(root.file("allowed.png")));
            EXPECT_EQ(shot.getPixel(16, 16), sf::Color::Green);
            EXPECT_EQ(runOrn(root, "check Projects/lvl.orn", "ORN_ALLOW_OUTSIDE_FILES=1").status, 0);
        }
    }
}

// An item name that would lead a file name out of the level is renamed as it
// is read, and the rename is reported.
TEST(HostileLevels, ItemNamesWithSeparatorsAreRenamedAndReported) {
    for (const char* name : {"../../../ESCAPED", "..\\..\\ESCAPED", "a/b", "x..y"}) {
        SCOPED_TRACE(name);
        orntest::TempDir root;
        fs::create_directories(root.path() / "Projects/lvl");
        sf::Image red;
        red.create(32, 32, sf::Color::Red);
        ASSERT_TRUE(red.saveToFile(root.file("Projects/lvl/tiles.png")));
        orntest::writeFile(root.file("Projects/lvl/plain.frag"), PlainShader);
        writeLevel(root, "Projects/lvl/tiles.png", "Projects/lvl/plain.frag", name);
        const Ran check = runOrn(root, "check Projects/lvl.orn");
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find("holds a path separator or \"..\""), std::string::npos) << check.out;
        sf::Context context;
        orn::Level level;
        ASSERT_TRUE(level.loadFromFile(root.file("Projects/lvl.orn")));
        ASSERT_EQ(level.itemNames().size(), 1u);
        const std::string renamed = level.itemNames().front();
        EXPECT_EQ(renamed.find_first_of("/\\"), std::string::npos) << renamed;
        EXPECT_EQ(renamed.find(".."), std::string::npos) << renamed;
    }
}

// Outputs of the commands that are not regular files are refused with the
// reason and left as they are; nothing is written through them.
TEST(HostileLevels, OutputsThatAreDevicesOrPipesAreRefused) {
    orntest::TempDir dir;
    const std::vector<std::uint8_t> tmap = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    orntest::writeBytes(dir.file("ok.tmap"), tmap);
    fs::create_directories(dir.path() / "Projects/lvl");
    sf::Image red;
    red.create(32, 32, sf::Color::Red);
    ASSERT_TRUE(red.saveToFile(dir.file("Projects/lvl/tiles.png")));
    orntest::writeFile(dir.file("Projects/lvl/plain.frag"), PlainShader);
    writeLevel(dir, "Projects/lvl/tiles.png", "Projects/lvl/plain.frag");
    ASSERT_EQ(::mkfifo(dir.file("pipe.tmx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    const bool device = ::mknod(dir.file("nulldev.tmx").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct Case {
        std::string arguments, target, reason;
    };
    std::vector<Case> cases = {
        {"convert ok.tmap pipe.tmx", "pipe.tmx", "not a regular file: a pipe has that name"},
        {"render Projects/lvl.orn -o pipe.png --size 8x8", "pipe.png", "not a regular file: a pipe has that name"},
    };
    if (device) // making a device needs the right to
        cases.push_back({"convert ok.tmap nulldev.tmx", "nulldev.tmx", "not a regular file: a device has that name"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        struct stat before {};
        ASSERT_EQ(::lstat(dir.file(c.target).c_str(), &before), 0);
        const Ran ran = runOrn(dir, c.arguments);
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.err.find(c.reason), std::string::npos) << ran.err;
        struct stat after {};
        ASSERT_EQ(::lstat(dir.file(c.target).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
}

// Tiled keeps tilesets beside the maps' folder ("maps/desert.tmx" naming
// "../tilesets/desert.tsx"; the sewer rule maps name "../sewer_tileset.png"):
// anything inside the level's root is read, anything outside is refused, and
// a map left with no layer says why for each.
TEST(HostileLevels, TmxTilesetsAreReadAnywhereInsideTheRootOnly) {
    const fs::path examples = "/usr/share/doc/tiled/examples";
    if (!fs::exists(examples / "desert.tmx"))
        GTEST_SKIP() << "Tiled's example maps are not installed (apt-get install tiled)";
    orntest::TempDir root;
    const fs::path level = root.path() / "Projects/lvl";
    fs::create_directories(level / "maps");
    fs::create_directories(level / "tilesets");
    std::string desert = orntest::readFile((examples / "desert.tmx").string());
    const std::string reference = "source=\"desert.tsx\"";
    ASSERT_NE(desert.find(reference), std::string::npos);
    std::string sibling = desert;
    sibling.replace(sibling.find(reference), reference.size(), "source=\"../tilesets/desert.tsx\"");
    orntest::writeFile((level / "maps/desert.tmx").string(), sibling);
    fs::copy_file(examples / "desert.tsx", level / "tilesets/desert.tsx");
    fs::copy_file(examples / "tmw_desert_spacing.png", level / "tilesets/tmw_desert_spacing.png");
    fs::copy(examples / "sewer_automap", level / "sewer_automap");
    fs::copy_file(examples / "sewer_tileset.png", level / "sewer_tileset.png");
    // The same desert naming a tileset outside the root.
    orntest::TempDir outside;
    fs::copy_file(examples / "desert.tsx", outside.path() / "desert.tsx");
    fs::copy_file(examples / "tmw_desert_spacing.png", outside.path() / "tmw_desert_spacing.png");
    std::string escaping = desert;
    escaping.replace(escaping.find(reference), reference.size(),
                     "source=\"../../../../" + outside.path().filename().string() + "/desert.tsx\"");
    orntest::writeFile((level / "maps/escaping.tmx").string(), escaping);

    std::vector<std::string> accepted = {"Projects/lvl/maps/desert.tmx"};
    for (const auto& entry : fs::directory_iterator(level / "sewer_automap"))
        if (entry.path().filename().string().rfind("rule_", 0) == 0)
            accepted.push_back("Projects/lvl/sewer_automap/" + entry.path().filename().string());
    ASSERT_EQ(accepted.size(), 10u);
    for (const std::string& map : accepted) {
        SCOPED_TRACE(map);
        const Ran ran = runOrn(root, "convert " + map + " out.tmap");
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err.find("outside"), std::string::npos) << ran.err;
    }
    const Ran refused = runOrn(root, "convert Projects/lvl/maps/escaping.tmx out.tmap");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("lies outside the level's root folder"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("Ground"), std::string::npos) << "each layer's reason: " << refused.err;
}

// Images beyond the texture memory budget are not loaded, and a game (and
// `orn check`, which prints the same lines) is told which and why.
TEST(HostileLevels, TexturesBeyondTheBudgetAreNamedWithTheReason) {
    orntest::TempDir root;
    fs::create_directories(root.path() / "Projects/lvl");
    sf::Image image;
    image.create(32, 32, sf::Color::Red);
    ASSERT_TRUE(image.saveToFile(root.file("Projects/lvl/a.png")));
    ASSERT_TRUE(image.saveToFile(root.file("Projects/lvl/b.png")));
    orntest::writeFile(root.file("Projects/lvl.orn"), "#1.3\n#texture_loc\n2\n3 Projects/lvl/a.png 0 0\n"
                                                      "3 Projects/lvl/b.png 0 0\n#other_objects\n0\n");
    const std::uint64_t budget = LevelModel::textureMemoryBudget();
    LevelModel::setTextureMemoryBudget(32 * 32 * 4); // room for one
    sf::Context context;
    orn::Level level;
    const orn::LoadResult result = level.loadFromFile(root.file("Projects/lvl.orn"));
    LevelModel::setTextureMemoryBudget(budget);
    ASSERT_EQ(result.problems.size(), 1u) << result.text();
    EXPECT_EQ(result.problems[0].kind, orn::LoadProblem::Kind::UnreadableImage);
    EXPECT_NE(result.text().find("Projects/lvl/b.png"), std::string::npos) << result.text();
    EXPECT_NE(result.text().find("more than the texture memory budget of 4096 bytes"), std::string::npos)
        << result.text();
}

// A damaged tile-map file says what is wrong with it, not only that it
// cannot be read.
TEST(HostileLevels, DamagedTileMapFilesSayWhatIsWrong) {
    orntest::TempDir dir;
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{1, 0, 0}, "the file holds 3 bytes, shorter than the 8-byte header"},
        {{100, 0, 0, 0, 100, 0, 0, 0, 1, 0},
         "the header states 100 x 100 tiles (20000 bytes of tiles) but 2 bytes follow it"},
        {{0, 0, 1, 0, 0, 0, 1, 0}, "the header states 65536 x 65536 tiles"},
    };
    for (const auto& c : cases) {
        orntest::writeBytes(dir.file("bad.tmap"), c.bytes);
        const Ran ran = runOrn(dir, "convert bad.tmap out.tmx");
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.err.find(c.reason), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(dir.file("out.tmx")));
    }
    // A pipe named as the tile map is not read.
    ASSERT_EQ(::mkfifo(dir.file("pipe.tmap").c_str(), 0600), 0);
    const Ran pipe = runOrn(dir, "convert pipe.tmap out.tmx");
    EXPECT_EQ(pipe.status, 1);
    EXPECT_NE(pipe.err.find("not a regular file"), std::string::npos) << pipe.err;
}
