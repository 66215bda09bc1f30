// The project file: the exact text written, round trips, and hostile files.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

const std::string DefaultRecord = "0 0 255 255 255 255 0 2 10 1 1 100 3 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 1 0 0 0 1 1 ";

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/lvl");
        sf::Image image;
        image.create(16, 16, sf::Color::Red);
        image.saveToFile("Projects/lvl/t.png");
        orntest::writeFile("Projects/lvl/f.glsl", "uniform float a;\nvoid main() { gl_FragColor = vec4(a); }\n");
    }

    std::unique_ptr<Scene> makeScene() {
        return std::make_unique<Scene>(&gizmo, &flags[0], &flags[1], &flags[2]);
    }

    // One item of each kind; the sprite carries a shader whose values hold a
    // space and a line feed.
    void fill(Scene& scene) {
        ASSERT_TRUE(scene.createFromFile("", "Projects/lvl/t.png", KindTexture));
        ASSERT_TRUE(scene.createFromFile("", "Projects/lvl/f.glsl", KindFragmentShader));
        ASSERT_TRUE(scene.createFromFile("s", "Projects/lvl/t.png", KindSprite));
        Object& sprite = scene.items["s"];
        sprite.fragmentShader = scene.assets.find("lvl/f.glsl");
        sprite.fragmentValues = {0x20, 0x0A, 0x41, 0x00};
        ASSERT_TRUE(scene.createItem("m", KindTileMap));
        TileMap& map = *scene.items["m"].tileMap;
        map.resize({2, 1});
        map.tiles[0][0] = 1;
        map.tiles[1][0] = 2;
        ASSERT_TRUE(scene.createItem("p", KindParticleSystem));
    }

    std::string text(const std::string& name) { return orntest::readFile("Projects/" + name + ".orn"); }

    orntest::TempDir dir;
    std::unique_ptr<orntest::ScopedCwd> cwd;
    bool flags[3] = {false, false, false};
    TransformType gizmo;
};

TEST_F(ProjectFixture, EmptySceneText) {
    auto scene = makeScene();
    ASSERT_TRUE(scene->save("Projects/lvl"));
    EXPECT_EQ(text("lvl"), "#1.3\n#texture_loc\n0\n#other_objects\n0\n");
}

TEST_F(ProjectFixture, OneItemOfEachKindTextByteForByte) {
    auto scene = makeScene();
    fill(*scene);
    ASSERT_TRUE(scene->save("Projects/lvl"));
    const std::string expected = "#1.3\n#texture_loc\n2\n"
                                 "3 Projects/lvl/t.png 0 0\n"
                                 "4 Projects/lvl/f.glsl 0 0\n"
                                 "#other_objects\n3\n"
                                 "s 255 255 255 255 2 0 1 4 \x20\x0A\x41" +
                                 std::string(1, '\0') +
                                 " -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 \n"
                                 "m 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 2 1 1 1 1 2 \n"
                                 "p 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 " +
                                 DefaultRecord + "\n";
    EXPECT_EQ(text("lvl"), expected);
}

TEST_F(ProjectFixture, SaveLoadSaveIsByteIdentical) {
    auto first = makeScene();
    fill(*first);
    first->items["s"].sprite->setPosition(1234.5678f, -0.25f);
    first->items["m"].layer = -12;
    first->items["p"].particleSystem->lifeTime = 0.123456789f;
    ASSERT_TRUE(first->save("Projects/lvl"));
    const std::string original = text("lvl");

    auto second = makeScene();
    ASSERT_TRUE(second->load("Projects/lvl.orn"));
    EXPECT_FLOAT_EQ(second->items["s"].sprite->getPosition().x, 1234.57f); // six significant digits
    EXPECT_EQ(second->items["s"].fragmentValues, (std::vector<std::uint8_t>{0x20, 0x0A, 0x41, 0x00}));
    EXPECT_EQ(second->items["s"].texture, &second->assets["lvl/t.png"].texture);
    EXPECT_EQ(second->items["m"].layer, -12);
    EXPECT_EQ(second->items["m"].tileMap->tiles[1][0], 2);
    ASSERT_TRUE(second->save("Projects/again"));
    EXPECT_EQ(text("again"), original);
}

// Two lines of one name (a sprite, then a tile map): each stays an item of its
// own kind, the second under the next free name, and the reader says so. The
// level then survives any number of saves.
TEST_F(ProjectFixture, ARepeatedNameGetsTheNextFreeNameAndIsReported) {
    orntest::writeFile("Projects/twins.orn",
                       "#1.3\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n3\n"
                       "twin 255 255 255 255 2 0 -1 -1 1 3 2 7 8 0 1 1 0 0 1 2 5 6 \n"
                       "twin 255 255 255 255 1 -1 -1 -1 1 4 2 0 0 0 1 1 0 0 0 1 1 2 1 1 1 5 6 \n"
                       "twin2 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 " +
                           DefaultRecord + "\n");
    auto scene = makeScene();
    ASSERT_TRUE(scene->load("Projects/twins.orn"));
    ASSERT_EQ(scene->items.size(), 3u);
    const Object& sprite = scene->items["twin"];
    ASSERT_TRUE(sprite.sprite);
    EXPECT_FALSE(sprite.tileMap);
    EXPECT_EQ(sprite.kind, KindSprite);
    EXPECT_EQ(sprite.texture, &scene->assets["lvl/t.png"].texture);
    EXPECT_EQ(sprite.sprite->getTextureRect(), sf::IntRect(1, 2, 5, 6));
    // The tile map takes the first free name; the particle system keeps its own.
    const Object& map = scene->items["twin3"];
    ASSERT_TRUE(map.tileMap);
    EXPECT_EQ(map.kind, KindTileMap);
    EXPECT_EQ(map.layer, 4);
    EXPECT_EQ(map.tileMap->tiles[1][0], 6);
    EXPECT_TRUE(scene->items["twin2"].particleSystem);
    ASSERT_EQ(scene->loadReport.size(), 1u);
    EXPECT_NE(scene->loadReport[0].find("\"twin3\""), std::string::npos) << scene->loadReport[0];

    ASSERT_TRUE(scene->save("Projects/again"));
    auto second = makeScene();
    ASSERT_TRUE(second->load("Projects/again.orn"));
    EXPECT_EQ(second->items.size(), 3u);
    EXPECT_TRUE(second->loadReport.empty());
    ASSERT_TRUE(second->save("Projects/third"));
    EXPECT_EQ(text("third"), text("again"));
}

// Whatever state an item or asset is in, the writer puts down only lines its
// reader reads back: an item whose kind disagrees with its drawable is written
// as what it holds, a name holding white space as one token, an asset whose
// path cannot be one token as an empty line. Save, load and save again, for
// every kind, keeps every item and gives the same text.
TEST_F(ProjectFixture, TheWriterWritesOnlyLinesItsReaderReadsBack) {
    auto first = makeScene();
    fill(*first);
    // An item of kind 6 that holds a sprite, and one of kind 2 holding a tile map.
    first->items["spriteAs6"].texture = &first->assets["lvl/t.png"].texture;
    ASSERT_TRUE(first->createItem("spriteAs6", KindSprite));
    first->items["spriteAs6"].kind = KindParticleSystem;
    ASSERT_TRUE(first->createItem("mapAs2", KindTileMap));
    first->items["mapAs2"].kind = KindSprite;
    ASSERT_TRUE(first->createItem("psAs1", KindParticleSystem));
    first->items["psAs1"].kind = KindTileMap;
    // Names no dialog makes but the registry holds.
    ASSERT_TRUE(first->createItem("tab\tname", KindSprite));
    ASSERT_TRUE(first->createItem("line\nbreak", KindTileMap));
    // An asset whose path is not one token, used by an item.
    Asset& spaced = first->assets["lvl/with space.png"];
    spaced.kind = KindTexture;
    spaced.path = "Projects/lvl/with space.png";
    first->items["q"].texture = &spaced.texture;
    ASSERT_TRUE(first->createItem("q", KindSprite));
    const std::size_t items = first->items.size();
    ASSERT_TRUE(first->save("Projects/lvl"));

    auto second = makeScene();
    ASSERT_TRUE(second->load("Projects/lvl.orn")) << text("lvl");
    ASSERT_EQ(second->items.size(), items) << text("lvl");
    struct Expect {
        const char* name;
        int kind;
    } expected[] = {{"s", KindSprite},          {"m", KindTileMap},       {"p", KindParticleSystem},
                    {"spriteAs6", KindSprite},  {"mapAs2", KindTileMap},  {"psAs1", KindParticleSystem},
                    {"tab_name", KindSprite},   {"line_break", KindTileMap}, {"q", KindSprite}};
    for (const Expect& e : expected) {
        ASSERT_TRUE(second->items.contains(e.name)) << e.name;
        const Object& item = second->items[e.name];
        EXPECT_EQ(item.kind, e.kind) << e.name;
        EXPECT_EQ(item.drawableKind(), e.kind) << e.name;
    }
    EXPECT_EQ(second->items["q"].texture, nullptr);
    EXPECT_EQ(second->items["spriteAs6"].texture, &second->assets["lvl/t.png"].texture);
    ASSERT_TRUE(second->save("Projects/again"));
    auto third = makeScene();
    ASSERT_TRUE(third->load("Projects/again.orn"));
    EXPECT_EQ(third->items.size(), items);
    ASSERT_TRUE(third->save("Projects/third"));
    EXPECT_EQ(text("third"), text("again"));
}

// A level opened shows its shaders with the values stored with the items,
// without the user pressing "Apply".
TEST_F(ProjectFixture, StoredShaderValuesReachTheProgramWhenTheLevelOpens) {
    orntest::writeFile("Projects/lvl/red.glsl",
                       "uniform float gain;\nvoid main() { gl_FragColor = vec4(gain, 0.0, 0.0, 1.0); }\n");
    auto first = makeScene();
    ASSERT_TRUE(first->createFromFile("", "Projects/lvl/red.glsl", KindFragmentShader));
    ASSERT_TRUE(first->createFromFile("s", "Projects/lvl/t.png", KindSprite));
    Object& sprite = first->items["s"];
    sprite.fragmentShader = first->assets.find("lvl/red.glsl");
    const float gain = 0.5f;
    sprite.fragmentValues.resize(4);
    std::memcpy(sprite.fragmentValues.data(), &gain, 4);
    ASSERT_TRUE(first->save("Projects/lvl"));

    auto second = makeScene();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(second->load("Projects/lvl.orn"));
    testing::internal::GetCapturedStdout();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(4, 4));
    target.clear(sf::Color::Black);
    sf::RectangleShape quad(sf::Vector2f(4.f, 4.f));
    target.draw(quad, sf::RenderStates(&second->items["s"].shader));
    target.display();
    EXPECT_NEAR(target.getTexture().copyToImage().getPixel(2, 2).r, 128, 1);
}

TEST_F(ProjectFixture, EmptyAssetLineReadsAsNoneAndShiftsIndices) {
    orntest::writeFile("Projects/k.orn", "#1.3\n#texture_loc\n2\n0  0 0\n3 Projects/lvl/t.png 1 0\n#other_objects\n1\n"
                                         "s 255 255 255 255 2 1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 \n");
    auto scene = makeScene();
    ASSERT_TRUE(scene->load("Projects/k.orn"));
    EXPECT_TRUE(scene->assets.contains("None"));
    EXPECT_EQ(scene->items["s"].texture, &scene->assets["lvl/t.png"].texture);
    EXPECT_TRUE(scene->assets["lvl/t.png"].texture.isSmooth());
}

TEST_F(ProjectFixture, WindowsPathsAreOpenedWithSlashes) {
    orntest::writeFile("Projects/w.orn", "#1.3\n#texture_loc\n1\n3 Projects\\lvl\\t.png 0 0\n#other_objects\n0\n");
    auto scene = makeScene();
    ASSERT_TRUE(scene->load("Projects/w.orn"));
    ASSERT_TRUE(scene->assets.contains("lvl/t.png"));
    EXPECT_EQ(scene->assets["lvl/t.png"].texture.getSize(), sf::Vector2u(16, 16));
}

TEST_F(ProjectFixture, OtherVersionLoadsNothing) {
    orntest::writeFile("Projects/old.orn", "#1.2\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n0\n");
    auto scene = makeScene();
    EXPECT_FALSE(scene->load("Projects/old.orn"));
    EXPECT_FALSE(scene->load("Projects/missing.orn"));
    EXPECT_TRUE(scene->assets.empty());
}

TEST_F(ProjectFixture, HostileFilesNeverCrashAndLeaveTheSceneIntact) {
    const std::string head = "#1.3\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n1\n";
    struct Case {
        const char* what;
        std::string text;
        bool itemKept; // whether item "x" is made
    } cases[] = {
        {"texture index beyond the assets", head + "x 255 255 255 255 2 7 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n", true},
        {"negative texture index", head + "x 255 255 255 255 2 -5 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n", true},
        {"shader index on a texture", head + "x 255 255 255 255 2 -1 0 0 -1 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n", true},
        {"blend index 9", head + "x 255 255 255 255 2 -1 -1 -1 1 0 9 0 0 0 1 1 0 0 0 0 1 1 \n", true},
        {"unknown item kind", head + "x 255 255 255 255 9 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 \n", false},
        {"byte count that is not a number", head + "x 255 255 255 255 2 -1 0 abc xyz \n", false},
        {"byte count beyond the file", head + "x 255 255 255 255 2 -1 0 99999999999 ab \n", false},
        {"tile grid the file cannot back", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 100000 100000 1 1 5 \n", false},
        {"negative grid size", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 -4 2 1 1 5 \n", false},
        {"tile-map field beyond 64 bits", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 1e102 1 1 1 1 1 1 5 \n", false},
        {"grid side beyond 32 bits", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 1e30 1 1 1 5 \n", false},
        {"no rows but 4294967295 columns", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 4294967295 0 1 1 \n", false},
        {"asset count beyond the file", "#1.3\n#texture_loc\n4000000000\n", false},
        {"truncated particle record", head + "x 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 255", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        auto scene = makeScene();
        ASSERT_TRUE(scene->createItem("keep", KindSprite));
        scene->items["keep"].sprite->setPosition(5.f, 6.f);
        orntest::writeFile("Projects/bad.orn", c.text);
        scene->load("Projects/bad.orn");
        EXPECT_EQ(scene->items.contains("x"), c.itemKept) << c.what;
        if (c.itemKept) {
            const Object& x = scene->items["x"];
            EXPECT_EQ(x.texture, nullptr) << c.what;
            EXPECT_EQ(x.fragmentShader, nullptr) << c.what;
            EXPECT_EQ(x.blendMode, sf::BlendAlpha) << c.what;
        }
        EXPECT_EQ(scene->items["keep"].sprite->getPosition(), sf::Vector2f(5.f, 6.f)) << c.what;
    }
}

// Paths in a project file may name a folder, a named pipe or a device, and
// an image may state a size no decoder should be asked for: none of it is read,
// and the rest of the level loads.
TEST_F(ProjectFixture, PathsToNoRegularFileAndAbsurdImagesAreNotRead) {
    ASSERT_EQ(mkfifo("Projects/lvl/pipe.glsl", 0600), 0);
    // A PNG header that states 16000 x 16000 pixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0\0\0\0\0", 33);
    orntest::writeFile("Projects/lvl/huge.png", huge);
    orntest::writeFile("Projects/odd.orn", "#1.3\n#texture_loc\n4\n"
                                           "4 Projects/lvl 0 0\n"
                                           "4 Projects/lvl/pipe.glsl 0 0\n"
                                           "5 /dev/zero 0 0\n"
                                           "3 Projects/lvl/huge.png 0 0\n"
                                           "#other_objects\n2\n"
                                           "a 255 255 255 255 2 3 0 0 -1 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n"
                                           "b 255 255 255 255 2 -1 1 0 2 0 1 0 2 0 0 0 1 1 0 0 0 0 1 1 \n");
    auto scene = makeScene();
    testing::internal::CaptureStdout(); // the failed shader builds are echoed
    EXPECT_TRUE(scene->load("Projects/odd.orn"));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(scene->items.contains("a") && scene->items.contains("b"));
    EXPECT_TRUE(scene->assets["lvl/pipe.glsl"].uniformNames.empty());
    EXPECT_TRUE(scene->assets["dev/zero"].source.empty());
    EXPECT_EQ(scene->assets["lvl/huge.png"].texture.getSize(), sf::Vector2u(0, 0));
    EXPECT_NE(scene->shaderErrorText.find("Failed to open shader file"), std::string::npos);

    // The same image added by hand is refused and leaves no asset behind.
    auto other = makeScene();
    EXPECT_FALSE(other->createFromFile("", "Projects/lvl/huge.png", KindTexture));
    EXPECT_FALSE(other->assets.contains("lvl/huge.png"));

    // A project "file" that is a folder or a pipe is not a project file.
    std::filesystem::create_directory("Projects/dir.orn");
    ASSERT_EQ(mkfifo("Projects/pipe.orn", 0600), 0);
    EXPECT_FALSE(other->load("Projects/dir.orn"));
    EXPECT_FALSE(other->load("Projects/pipe.orn"));
    EXPECT_TRUE(other->items.empty());
}

// Two kilobytes of project file naming a dozen particle pools of four billion
// particles: the systems share the process-wide particle memory budget
// (lowered here to keep the test small) instead of taking 256 MB each.
TEST_F(ProjectFixture, ManyHugeParticlePoolsStayWithinTheMemoryBudget) {
    const std::string pool = "0 0 255 255 255 255 0 2 10 1 1 4000000000 7 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 0 0 0 0 1 1 ";
    std::string text = "#1.3\n#texture_loc\n0\n#other_objects\n12\n";
    for (int i = 0; i < 12; ++i)
        text += "p" + std::to_string(i) + " 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 " + pool + "\n";
    orntest::writeFile("Projects/pools.orn", text);

    const std::size_t budget = ParticleSystem::particleMemoryBudget();
    const std::size_t before = ParticleSystem::totalParticleMemory();
    ParticleSystem::setParticleMemoryBudget(before + (std::size_t(16) << 20));
    {
        auto scene = makeScene();
        ASSERT_TRUE(scene->load("Projects/pools.orn"));
        std::size_t held = 0;
        for (int i = 0; i < 12; ++i) {
            const ParticleSystem& ps = *scene->items["p" + std::to_string(i)].particleSystem;
            EXPECT_EQ(ps.maxParticles, 4000000000u); // kept for the next save
            held += ps.particles.capacity() * sizeof(Particle) + ps.vertices.capacity() * sizeof(sf::Vertex);
        }
        EXPECT_LE(held, std::size_t(16) << 20);
    }
    EXPECT_EQ(ParticleSystem::totalParticleMemory(), before);
    ParticleSystem::setParticleMemoryBudget(budget);
}

TEST_F(ProjectFixture, FailedSaveKeepsTheOldFileAndSaysSo) {
    auto scene = makeScene();
    fill(*scene);
    ASSERT_TRUE(scene->save("Projects/lvl"));
    const std::string before = text("lvl");
    scene->items["m"].layer = 4;
    // Something in the way of the temporary file (here a folder of its name)
    // makes the save fail before the old file is touched.
    std::filesystem::create_directory("Projects/lvl.orn.saving");
    EXPECT_FALSE(scene->save("Projects/lvl"));
    EXPECT_EQ(text("lvl"), before);
    std::filesystem::remove("Projects/lvl.orn.saving");
    EXPECT_TRUE(scene->save("Projects/lvl"));
    EXPECT_NE(text("lvl"), before);
    EXPECT_FALSE(std::filesystem::exists("Projects/lvl.orn.saving"));
    EXPECT_FALSE(scene->save("Projects/no/such/folder/lvl"));
}

} // namespace
