// orn::Level: loading a level (and what it reports), lookup by name, time,
// and that a damaged level never brings the game down.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Window/Context.hpp>
#include <chrono>
#include <thread>

#include "support/LevelFixture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using orn::LoadProblem;

namespace {

// One camera for the tests that compare pictures, so that a difference between two of them comes
// from the level and not from the view.
const orn::ViewPoint FixtureView{{orntest::FixtureCenterX, orntest::FixtureCenterY}, orntest::FixtureZoom};

// How many pixels of two same-sized images differ.
std::size_t differingPixels(const sf::Image& a, const sf::Image& b) {
    // Pictures of different sizes have no common pixels to count, and getPixel does not check its
    // coordinates. The largest size_t is returned, which no comparison with 0 can take for equal.
    if (a.getSize() != b.getSize())
        return static_cast<std::size_t>(-1);
    std::size_t n = 0;
    for (unsigned x = 0; x < a.getSize().x; ++x)
        for (unsigned y = 0; y < a.getSize().y; ++y)
            n += a.getPixel(x, y) != b.getPixel(x, y);
    return n;
}

// Tells whether nothing was drawn. It stops at the first pixel of another colour, and an image
// without pixels counts as background.
bool allBackground(const sf::Image& image) {
    for (unsigned x = 0; x < image.getSize().x; ++x)
        for (unsigned y = 0; y < image.getSize().y; ++y)
            if (image.getPixel(x, y) != orn::EditorBackground)
                return false;
    return true;
}

// GoogleTest builds this anew for each test, so no test sees another's files. The levels are
// locals of the test bodies and are gone before the context they need is destroyed.
class RuntimeLevel : public ::testing::Test {
protected:
    sf::Context context; // textures and shaders need one, as in a game with its window
    orntest::TempDir dir;
};

} // namespace

TEST_F(RuntimeLevel, CleanLevelLoadsEveryItemInItsOrderAndReportsNothing) {
    const std::string project = orntest::writeFixtureLevel(dir.path());
    orn::Level level;
    const orn::LoadResult result = level.loadFromFile(project);
    // The result is true when a level was loaded, even with problems; clean() asks for no problems
    // as well. The tests below rely on this difference.
    EXPECT_TRUE(result);
    EXPECT_TRUE(result.clean()) << result.text();
    EXPECT_EQ(result.text(), "");
    // The names come in the level's own order, and the invisible item is listed too.
    EXPECT_EQ(level.itemNames(),
              (std::vector<std::string>{"ground", "hero", "ghost", "shade", "flat", "hidden", "fire", "edge"}));
    // An ASSERT, because the next lines use the pointer.
    ASSERT_NE(level.transformOf("hero"), nullptr);
    EXPECT_EQ(level.transformOf("hero")->getPosition(), sf::Vector2f(20.f, 10.f));
    EXPECT_FLOAT_EQ(level.transformOf("hero")->getRotation(), 30.f);
    EXPECT_FALSE(level.isVisible("hidden"));
    EXPECT_TRUE(level.isVisible("ground"));
    // An unknown name is an ordinary answer, not an error: the lookup gives a null pointer and
    // setVisible returns false. A caller has to test the pointer before using it.
    EXPECT_EQ(level.transformOf("nobody"), nullptr);
    EXPECT_FALSE(level.setVisible("nobody", true));
    EXPECT_FALSE(allBackground(level.render({160, 120}, FixtureView)));
}

// Each fault is written into a fresh level and must give exactly one problem of the right kind,
// while the remaining items still load and draw.
TEST_F(RuntimeLevel, ProblemsAreReportedOneLineEachAndTheRestIsShown) {
    struct Case {
        const char* what;
        orntest::FixtureFault fault;
        LoadProblem::Kind kind;
        std::string lineStart; // relative to the level folder
        const char* contains;
    } cases[] = {
        {"missing texture", orntest::FixtureFault::MissingTexture, LoadProblem::Kind::MissingFile,
         "missing file: ", "Projects/fixture/hero.png"},
        {"shader that does not compile", orntest::FixtureFault::BrokenShader, LoadProblem::Kind::ShaderError,
         "shader error: ", "compile"},
        {"image that is no image", orntest::FixtureFault::UnreadableImage, LoadProblem::Kind::UnreadableImage,
         "unreadable image: ", "Projects/fixture/tiles.png"},
        {"project file cut short", orntest::FixtureFault::Truncated, LoadProblem::Kind::DroppedItem, "", "left out"},
    };
    for (const Case& c : cases) {
        orntest::TempDir root;
        const std::string project = orntest::writeFixtureLevel(root.path(), c.fault);
        orn::Level level;
        const orn::LoadResult result = level.loadFromFile(project);
        EXPECT_TRUE(result) << c.what << ": the level is still shown";
        // Must hold before problems[0] is read, and it also shows that one fault does not set off
        // further reports.
        ASSERT_EQ(result.problems.size(), 1u) << c.what << "\n" << result.text();
        EXPECT_EQ(result.problems[0].kind, c.kind) << c.what;
        EXPECT_EQ(result.text().rfind(c.lineStart, 0), 0u) << c.what << ": " << result.text();
        EXPECT_NE(result.text().find(c.contains), std::string::npos) << c.what << ": " << result.text();
        const std::string text = result.text();
        // One problem is one line with its line end, even for the shader, whose compiler log has
        // to fit into that same line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what;
        EXPECT_FALSE(level.itemNames().empty()) << c.what;
        // Counting names is not enough here: the items that were kept must also leave something in
        // the picture.
        EXPECT_FALSE(allBackground(level.render({160, 120}, FixtureView))) << c.what;
    }
}

TEST_F(RuntimeLevel, FilesAreFoundFromTheRootFolder) {
    const std::string project = orntest::writeFixtureLevel(dir.path());
    // Default: the folder above the project file's, wherever the game runs.
    {
        // With another working directory, a load that looked for files relative to it would miss
        // them. The default root therefore has to come from the project file's path.
        orntest::ScopedCwd elsewhere(fs::temp_directory_path());
        orn::Level level;
        EXPECT_TRUE(level.loadFromFile(project).clean());
    }
    // The level moved into a game's data folder, its root given.
    const fs::path data = dir.path() / "game" / "data";
    fs::create_directories(data);
    // The whole folder moves, so paths relative to the root stay the same and only the root
    // changes, to game/data.
    fs::rename(dir.path() / "Projects", data / "Projects");
    orn::Level moved;
    EXPECT_TRUE(moved.loadFromFile((data / "Projects/fixture.orn").string(), data.string()).clean());
    // A wrong root: every file is missing, nothing else goes wrong.
    orn::Level wrong;
    // The root is one folder too high: files are looked for under game/Projects, while they lie
    // under game/data/Projects. The project file itself is given by its full path and still opens.
    const orn::LoadResult result = wrong.loadFromFile((data / "Projects/fixture.orn").string(), dir.file("game"));
    EXPECT_TRUE(result);
    // One report for each missing file, however many items use it.
    EXPECT_EQ(result.problems.size(), 4u) << result.text();
    for (const LoadProblem& p : result.problems)
        EXPECT_EQ(p.kind, LoadProblem::Kind::MissingFile) << p.message;
}

// Refusal differs from loading with problems: the result is false, there is a single Unreadable
// problem that names the file, and the level stays empty.
TEST_F(RuntimeLevel, WhatIsNoLevelIsRefusedAndLoadsNothing) {
    orntest::writeFile(dir.file("old.orn"), "#1.2\n#texture_loc\n0\n#other_objects\n0\n");
    orntest::writeFile(dir.file("picture.orn"), std::string("\x89PNG\r\n\x1a\n", 8));
    // A folder can have a level's name too, and on Linux opening one for reading may succeed and
    // fail only at the first read, so testing the open alone would not be enough.
    fs::create_directories(dir.path() / "folder.orn");
    for (const std::string name : {"old.orn", "picture.orn", "folder.orn", "absent.orn"}) {
        orn::Level level;
        const orn::LoadResult result = level.loadFromFile(dir.file(name));
        EXPECT_FALSE(result) << name;
        ASSERT_EQ(result.problems.size(), 1u) << name;
        EXPECT_EQ(result.problems[0].kind, LoadProblem::Kind::Unreadable) << name;
        EXPECT_NE(result.text().find(name), std::string::npos) << result.text();
        EXPECT_TRUE(level.itemNames().empty()) << name;
        // A level that failed to load can still be drawn and gives plain background, so a game
        // need not guard its render call.
        EXPECT_TRUE(allBackground(level.render({32, 32}, {})));
    }
}

// Most damaged texts have no expected result here; the test fails if the process dies on the way.
// The project file is overwritten in place, so the images and shaders beside it are still found
// and the loader gets past them.
TEST_F(RuntimeLevel, DamagedLevelsLoadWhatTheyCanWithoutCrashing) {
    const std::string project = orntest::writeFixtureLevel(dir.path());
    const std::string text = orntest::readFile(project);
    // Cut at every 7th byte and with bytes overwritten: each must load (or be
    // refused) and draw without bringing the process down.
    for (std::size_t cut = 5; cut < text.size(); cut += 7) {
        orntest::writeFile(project, text.substr(0, cut));
        orn::Level level;
        const orn::LoadResult result = level.loadFromFile(project);
        if (result)
            level.render({16, 16}, FixtureView);
    }
    for (std::size_t at = 12; at < text.size(); at += 13) {
        std::string damaged = text;
        // XOR with a value other than 0 always changes the byte: the digit 0 (0x30) becomes the
        // letter j (0x6a). The length stays the same, so this tests wrong content rather than
        // missing content.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
        orntest::writeFile(project, damaged);
        orn::Level level;
        if (level.loadFromFile(project))
            level.render({16, 16}, FixtureView);
    }
    // With the original text back, a clean load shows that the runs above changed none of the
    // level's other files.
    orntest::writeFile(project, text);
    orn::Level level;
    EXPECT_TRUE(level.loadFromFile(project).clean());
}

TEST_F(RuntimeLevel, ItemsMoveAndHideByName) {
    const std::string project = orntest::writeFixtureLevel(dir.path());
    orn::Level level;
    ASSERT_TRUE(level.loadFromFile(project).clean());
    level.setShaderTime(0.f); // the level's clock would change the shaded items between pictures
    const sf::Image before = level.render({160, 120}, FixtureView);
    // The pointer leads to the item's own transform, so the move shows in the next picture without
    // any further call.
    level.transformOf("hero")->move(25.f, 0.f);
    const sf::Image moved = level.render({160, 120}, FixtureView);
    EXPECT_GT(differingPixels(before, moved), 100u);
    level.transformOf("hero")->move(-25.f, 0.f);
    // The position goes from 20 to 45 and back to 20, which floats hold exactly, so the pictures
    // must match in every pixel.
    EXPECT_EQ(differingPixels(before, level.render({160, 120}, FixtureView)), 0u);
    // itemNames lists the invisible item too, so setVisible must also succeed for an item that is
    // already hidden.
    for (const std::string& name : level.itemNames())
        EXPECT_TRUE(level.setVisible(name, false));
    EXPECT_TRUE(allBackground(level.render({160, 120}, FixtureView)));
    // Shown again, the hidden item appears too (it covers the middle).
    for (const std::string& name : level.itemNames())
        level.setVisible(name, true);
    // The picture taken at the start lacked the hidden item, so showing all items does not bring
    // that picture back.
    EXPECT_GT(differingPixels(before, level.render({160, 120}, FixtureView)), 1000u);
}

TEST_F(RuntimeLevel, ShaderTimeIsTheGamesWhenSetAndParticlesMoveByItsClock) {
    const std::string project = orntest::writeFixtureLevel(dir.path());
    orn::Level level;
    ASSERT_TRUE(level.loadFromFile(project).clean());
    level.setShaderTime(0.f);
    const sf::Image atZero = level.render({160, 120}, FixtureView);
    // Drawing must not advance the time: two renders in a row with a set time are equal.
    EXPECT_EQ(differingPixels(atZero, level.render({160, 120}, FixtureView)), 0u) << "a set time stays";
    level.setShaderTime(1.2f);
    EXPECT_GT(differingPixels(atZero, level.render({160, 120}, FixtureView)), 100u) << "hero and ghost use time";

    // Particles only move when the game says so.
    level.setShaderTime(0.f);
    // 30 steps of 16 ms play 480 ms, enough for the particles to change more than 50 pixels.
    for (int i = 0; i < 30; ++i)
        level.update(sf::milliseconds(16));
    const sf::Image withParticles = level.render({160, 120}, FixtureView);
    EXPECT_GT(differingPixels(atZero, withParticles), 50u);
    // Rendering again without an update must leave the particles where they are.
    EXPECT_EQ(differingPixels(withParticles, level.render({160, 120}, FixtureView)), 0u);
}

TEST_F(RuntimeLevel, ParticleThreadsMoveTheSystemsOnTheirOwn) {
    const std::string project = orntest::writeFixtureLevel(dir.path());
    orn::Level level;
    ASSERT_TRUE(level.loadFromFile(project).clean());
    // Fixes the shaders' time, or their animation alone could change the 50 pixels and pass for
    // particle movement.
    level.setShaderTime(0.f);
    const sf::Image still = level.render({160, 120}, FixtureView);
    level.runParticleThreads(true);
    bool moved = false;
    // The threads run at their own pace, so the picture is polled every 20 ms instead of after a
    // fixed wait. The loop ends at the first visible movement, and the 30 seconds are only the
    // limit for a slow machine. The level is drawn here while the threads are moving its
    // particles.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !moved && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        moved = differingPixels(still, level.render({160, 120}, FixtureView)) > 50;
    EXPECT_TRUE(moved);
    // Switched off while the level still exists; it is destroyed at the end of this test.
    level.runParticleThreads(false);
}
