// `orn render`, `orn check` and `orn convert` as a script runs them: the real
// program as a child process, its output, files and exit status.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <cstdlib>
#include <sys/wait.h>

#include "support/LevelFixture.h"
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

// `blocks`: the file-size limit (ulimit -f, 512-byte blocks) it runs under; 0 for none.
Ran runOrn(const orntest::TempDir& dir, const std::string& arguments, int blocks = 0) {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    const std::string limit = blocks > 0 ? "ulimit -f " + std::to_string(blocks) + "; exec " : std::string();
    const std::string command = limit + quoted(std::string(ORN_BINARY_DIR) + "/orn") + " " + arguments + " >" +
                                quoted(out) + " 2>" + quoted(err);
    const int raw = std::system(command.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = orntest::readFile(out);
    ran.err = orntest::readFile(err);
    return ran;
}

} // namespace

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
    fs::remove(brokenDir.path() / "Projects/fixture/hero.png");
    const Ran ran = runOrn(brokenDir, "check " + quoted(broken));
    EXPECT_EQ(ran.status, 1);
    std::vector<std::string> lines;
    std::istringstream in(ran.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << ran.out;
    EXPECT_EQ(lines[0], "missing file: " + (brokenDir.path() / "Projects/fixture/hero.png").string());
    const std::string shaderLine = "shader error: " + (brokenDir.path() / "Projects/fixture/tint.frag").string() + ": ";
    EXPECT_EQ(lines[1].rfind(shaderLine, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("Failed to compile fragment shader"), std::string::npos) << lines[1];
    EXPECT_GT(lines[1].size(), shaderLine.size() + 40) << "the compiler's log follows";

    // No level at all, and a usage error.
    EXPECT_EQ(runOrn(dir, "check " + quoted(dir.file("absent.orn"))).status, 1);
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

TEST(LevelCommands, RenderRefusesWhatItCannotUse) {
    orntest::TempDir dir;
    const std::string project = orntest::writeFixtureLevel(dir.path());
    orntest::writeFile(dir.file("old.orn"), "#1.2\n");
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
        const Ran ran = runOrn(dir, c.arguments, 2); // 1 kB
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

    EXPECT_EQ(runOrn(dir, "convert " + quoted(dir.file("small.tmap")) + " " + quoted(dir.file("x.png"))).status, 2);
    EXPECT_EQ(runOrn(dir, "convert " + quoted(dir.file("absent.tmx")) + " " + quoted(dir.file("x.tmap"))).status, 1);
    EXPECT_EQ(runOrn(dir, "convert only-one.tmx").status, 2);
}
