// The project file: the exact text written, round trips, and hostile files.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/Paths.h"
#include "model/ItemValues.h"
#include "model/ProjectData.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "support/WriteLimit.h"
#include "tilemap/TileMap.h"

namespace {

// The particle fields that a newly created system writes after the fields common to all items. The
// trailing space belongs to the format. A change to a default value of the system has to be
// repeated here.
const std::string DefaultRecord =
    "0 0 255 255 255 255 0 2 10 1 1 100 3 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 1 0 0 0 1 1 ";

// Gives each test a temporary working folder with a small image and a fragment shader. Scenes are
// made on request, so that a test can save from one and load into another that knows nothing of
// the first.
class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cwd = std::make_unique<orntest::ScopedCwd>(dir.path());
        std::filesystem::create_directories("Projects/lvl");
        sf::Image image;
        image.create(16, 16, sf::Color::Red);
        image.saveToFile("Projects/lvl/t.png");
        // The shader's one uniform is a float, which takes four bytes: as many as fill() stores as
        // shader values.
        orntest::writeFile("Projects/lvl/f.glsl", "uniform float a;\nvoid main() { gl_FragColor = vec4(a); }\n");
    }

    // The scene gets pointers to the fixture's gizmo and flags, so it must not outlive the
    // fixture. The tests keep it in a local variable.
    std::unique_ptr<Scene> makeScene() { return std::make_unique<Scene>(&gizmo, &flags[0], &flags[1], &flags[2]); }

    // One item of each kind; the sprite carries a shader whose values hold a
    // space and a line feed.
    void fill(Scene& scene) {
        // The image and the shader come first because item lines refer to assets by their place in
        // the list: here 0 is the image and 1 the shader.
        ASSERT_TRUE(scene.createFromFile("", "Projects/lvl/t.png", KindTexture));
        ASSERT_TRUE(scene.createFromFile("", "Projects/lvl/f.glsl", KindFragmentShader));
        ASSERT_TRUE(scene.createFromFile("s", "Projects/lvl/t.png", KindSprite));
        Object& sprite = scene.items["s"];
        sprite.fragmentShader = scene.assets.find("lvl/f.glsl");
        // The last byte is zero, so the values can be neither split at white space nor read up to
        // a terminator; the reader has to go by the stored byte count.
        sprite.fragmentValues = {0x20, 0x0A, 0x41, 0x00};
        ASSERT_TRUE(scene.createItem("m", KindTileMap));
        TileMap& map = *scene.items["m"].tileMap;
        // Two columns and one row; the grid is indexed by column first, then row.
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
    // With nothing in the scene, the text ends after the two zero counts; there is no section
    // after the items.
    EXPECT_EQ(text("lvl"), "#1.3\n#texture_loc\n0\n#other_objects\n0\n");
}

TEST_F(ProjectFixture, OneItemOfEachKindTextByteForByte) {
    auto scene = makeScene();
    fill(*scene);
    ASSERT_TRUE(scene->save("Projects/lvl"));
    // In the sprite's line, 2 is the kind, 0 the texture's index, 1 the fragment shader's index
    // and 4 the number of raw bytes that follow. A shader index of -1 has no byte count after it.
    // The zero byte is added as a string of its own, since a literal would end there.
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
    // These numbers have more digits than the file keeps, so the first save rounds them. What has
    // to stay the same afterwards is the text: 1234.57 is read and written again as 1234.57.
    first->items["s"].sprite->setPosition(1234.5678f, -0.25f);
    first->items["m"].layer = -12;
    first->items["p"].particleSystem->lifeTime = 0.123456789f;
    ASSERT_TRUE(first->save("Projects/lvl"));
    const std::string original = text("lvl");

    auto second = makeScene();
    // load() takes the file's name with its .orn ending, while save() takes the level's path
    // without it.
    ASSERT_TRUE(second->load("Projects/lvl.orn"));
    EXPECT_FLOAT_EQ(second->items["s"].sprite->getPosition().x, 1234.57f); // six significant digits
    EXPECT_EQ(second->items["s"].fragmentValues, (std::vector<std::uint8_t>{0x20, 0x0A, 0x41, 0x00}));
    // The item must point at the texture held by its own scene's asset, not at a copy or at the
    // first scene's texture.
    EXPECT_EQ(second->items["s"].texture, &second->assets["lvl/t.png"].texture);
    EXPECT_EQ(second->items["m"].layer, -12);
    EXPECT_EQ(second->items["m"].tileMap->tiles[1][0], 2);
    // Saved under another name, so the first file stays for comparison.
    ASSERT_TRUE(second->save("Projects/again"));
    EXPECT_EQ(text("again"), original);
}

// What the reader gives for each line is the item's own values record, field
// for field: the writer and the reader map the same facts (blend number,
// colour bytes, transform order, tile sizes, sprite rectangle) the same way.
TEST_F(ProjectFixture, EachReadLineHoldsTheValuesItsItemHas) {
    auto scene = makeScene();
    fill(*scene);
    Object& sprite = scene->items["s"];
    // The values below differ from their defaults and mostly from each other, so that two fields
    // exchanged between writer and reader are noticed.
    sprite.sprite->setPosition(3.5f, -2.f);
    sprite.sprite->setRotation(45.f);
    sprite.sprite->setScale(2.f, 0.5f);
    sprite.sprite->setOrigin(8.f, 4.f);
    sprite.sprite->setTextureRect({1, 2, 3, 4});
    sprite.layer = -7;
    sprite.visible = false;
    sprite.blendMode = sf::BlendAdd;
    sprite.color = sf::Color(10, 20, 30, 40);
    TileMap& map = *scene->items["m"].tileMap;
    map.tileWidth = 24;
    map.tileHeight = 12;
    map.textureTileWidth = 4;
    map.textureTileHeight = 8;
    map.textureGap = 1;
    scene->items["m"].blendMode = sf::BlendMultiply;
    scene->items["p"].blendMode = sf::BlendNone;
    ASSERT_TRUE(scene->save("Projects/lvl"));

    projectfile::ProjectData data;
    // The text is parsed into plain data here, without making a scene, so the comparison covers
    // the reader by itself.
    ASSERT_TRUE(projectfile::parse(text("lvl"), data));
    ASSERT_EQ(data.items.size(), 3u);
    for (const projectfile::ItemLine& line : data.items) {
        SCOPED_TRACE(line.name);
        // The expected record comes from the live item in the scene, so both sides have the same
        // form and can be compared field by field.
        const ItemValues expected = valuesOf(scene->items[line.name]);
        EXPECT_EQ(line.values.position, expected.position);
        EXPECT_EQ(line.values.rotation, expected.rotation);
        EXPECT_EQ(line.values.scale, expected.scale);
        EXPECT_EQ(line.values.origin, expected.origin);
        EXPECT_EQ(line.values.layer, expected.layer);
        EXPECT_EQ(line.values.visible, expected.visible);
        EXPECT_EQ(line.values.blend, expected.blend);
        EXPECT_EQ(line.values.color, expected.color);
        EXPECT_EQ(line.values.textureRect, expected.textureRect);
        EXPECT_EQ(line.values.mapSize, expected.mapSize);
        EXPECT_EQ(line.values.tileSize, expected.tileSize);
        EXPECT_EQ(line.values.textureTileSize, expected.textureTileSize);
        EXPECT_EQ(line.values.gap, expected.gap);
        // The single checks above tell which field is wrong; this one also covers a field that is
        // not listed there.
        EXPECT_TRUE(line.values == expected);
    }
    // Fixed values are checked as well, since the comparison above would also hold if both sides
    // made the same mistake. The lines are in the order s, m, p, in which the items were created.
    EXPECT_EQ(data.items[0].values.blend, BlendAdd);
    EXPECT_EQ(data.items[1].values.blend, BlendMultiply);
    EXPECT_EQ(data.items[1].values.mapSize, sf::Vector2u(2, 1));
    EXPECT_EQ(data.items[2].values.blend, BlendNone);
}

// The grid is written column by column, each number in plain decimal with a
// space after it: numbers of every length, over several columns.
TEST_F(ProjectFixture, TileGridNumbersAreWrittenColumnByColumn) {
    auto scene = makeScene();
    fill(*scene);
    TileMap& map = *scene->items["m"].tileMap;
    map.resize({3, 2});
    // Indexed as cells[column][row]. The numbers have one to five digits, up to the largest that
    // 16 bits can hold.
    const std::uint16_t cells[3][2] = {{0, 7}, {10, 999}, {10000, 65535}};
    for (unsigned x = 0; x < 3; ++x)
        for (unsigned y = 0; y < 2; ++y)
            map.tiles[x][y] = cells[x][y];
    const std::string text = scene->projectText();
    // The columns (0, 7), (10, 999) and (10000, 65535) follow one another. Written row by row, the
    // text would be 0 10 10000 7 999 65535 instead.
    EXPECT_NE(text.find(" 3 2 1 1 0 7 10 999 10000 65535 \n"), std::string::npos) << text;
}

// A tile map's sheet columns and turned cells go into the section after the item lines,
// where a reader of the item-line format (which stops after the announced
// items) never looks: the item lines stay as specified, an empty cell among
// them as 65535, and the columns come back.
TEST_F(ProjectFixture, SheetColumnsFlipsAndEmptyCellsComeBack) {
    auto first = makeScene();
    fill(*first);
    first->items["m"].tileMap->sheetColumns = 36;
    first->items["m"].tileMap->tiles[1][0] = TileMap::EmptyTile;
    // The flips have the shape of the grid, column first: cell (0, 0) is turned and cell (1, 0) is
    // not.
    first->items["m"].tileMap->flips = {{TileMap::FlipDiagonal | TileMap::FlipHorizontal}, {0}};
    ASSERT_TRUE(first->save("Projects/lvl"));
    const std::string saved = text("lvl");
    const std::string items = "m 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 2 1 1 1 1 65535 \n";
    ASSERT_NE(saved.find(items), std::string::npos) << saved;
    const std::size_t section = saved.find("#level_data");
    ASSERT_NE(section, std::string::npos) << saved;
    EXPECT_GT(section, saved.find(items));
    // Each entry of the section starts with the item's name in quotes, which ties it to the item
    // line further up.
    EXPECT_NE(saved.find("#block tilemap_sheets 1\n\"m\" 36\n", section), std::string::npos) << saved;
    // The entry gives the cell's column and row and then the flags, which together make 5. The
    // unturned cell (1, 0) has no entry.
    EXPECT_NE(saved.find("#block tilemap_flips 1\n\"m\" 0 0 5\n", section), std::string::npos) << saved;

    auto second = makeScene();
    LoadReport report;
    ASSERT_TRUE(second->load("Projects/lvl.orn", &report));
    // The message falls back to the refusal when there are no lines, because front() must not be
    // called on an empty vector.
    EXPECT_TRUE(report.empty()) << (report.lines().empty() ? report.refusal : report.lines().front());
    EXPECT_EQ(second->items["m"].tileMap->sheetColumns, 36u);
    EXPECT_EQ(second->items["m"].tileMap->tiles[1][0], TileMap::EmptyTile);
    EXPECT_EQ(second->items["m"].tileMap->flipAt(0, 0), TileMap::FlipDiagonal | TileMap::FlipHorizontal);
    EXPECT_EQ(second->items["m"].tileMap->flipAt(1, 0), 0);
    ASSERT_TRUE(second->save("Projects/again"));
    EXPECT_EQ(text("again"), saved);
}

// A particle system's design goes into the section after the item lines: its
// item line stays the specified record, the design comes back whole, and the
// level saves byte-identical after a load.
TEST_F(ProjectFixture, ParticleDesignComesBackAfterTheItemLines) {
    auto first = makeScene();
    fill(*first);
    ParticleDesign design;
    // The design fills the gradient, the size curve, the shape, a burst and the forces, so that a
    // part lost on the way makes the comparison below fail.
    design.gradient = {
        {0.f, sf::Color(255, 200, 0, 255)}, {0.4f, sf::Color(200, 60, 0, 128)}, {1.f, sf::Color(0, 0, 0, 0)}};
    design.sizeCurve = {{0.f, 1.f}, {1.f, 0.1f}};
    design.shape = EmitterShape::Ring;
    design.size = {40.f, 0.f};
    design.inner = 32.5f;
    design.bursts = {{0.25f, 12, 1.5f}};
    design.gravity = {0.f, 98.1f};
    design.drag = 0.3f;
    first->items["p"].particleSystem->setDesign(design);
    ASSERT_TRUE(first->save("Projects/lvl"));
    const std::string saved = text("lvl");
    // The expected line is that of an untouched system: setting a design must not change the
    // record in the item line.
    const std::string itemLine = "p 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 " + DefaultRecord + "\n";
    const std::size_t item = saved.find(itemLine);
    ASSERT_NE(item, std::string::npos) << saved;
    // The 1 counts the entries in the block, and the 3 after the word gradient is the number of
    // colour stops.
    const std::size_t block = saved.find("#block particle_designs 1\n\"p\" gradient 3 ");
    ASSERT_NE(block, std::string::npos) << saved;
    EXPECT_GT(block, saved.find("#level_data"));
    EXPECT_GT(saved.find("#level_data"), item);

    auto second = makeScene();
    LoadReport report;
    ASSERT_TRUE(second->load("Projects/lvl.orn", &report));
    EXPECT_TRUE(report.empty()) << (report.lines().empty() ? report.refusal : report.lines().front());
    // The whole design is compared with the one set above, so the numbers have to come through the
    // text unchanged.
    EXPECT_EQ(second->items["p"].particleSystem->design(), design);
    ASSERT_TRUE(second->save("Projects/again"));
    EXPECT_EQ(text("again"), saved);
}

// Two lines of one name (a sprite, then a tile map): each stays an item of its
// own kind, the second under the next free name, and the reader says so. The
// level then survives any number of saves.
TEST_F(ProjectFixture, ARepeatedNameGetsTheNextFreeNameAndIsReported) {
    // The lines differ in layer, position and cells, so that values which reach the wrong item are
    // noticed. The name twin2 stands in a later line and is therefore not yet read when the second
    // twin is met.
    orntest::writeFile("Projects/twins.orn", "#1.3\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n3\n"
                                             "twin 255 255 255 255 2 0 -1 -1 1 3 2 7 8 0 1 1 0 0 1 2 5 6 \n"
                                             "twin 255 255 255 255 1 -1 -1 -1 1 4 2 0 0 0 1 1 0 0 0 1 1 2 1 1 1 5 6 \n"
                                             "twin2 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 " +
                                                 DefaultRecord + "\n");
    auto scene = makeScene();
    LoadReport report;
    ASSERT_TRUE(scene->load("Projects/twins.orn", &report));
    ASSERT_EQ(scene->items.size(), 3u);
    // The first line keeps the name and is a sprite alone; the tile map of the same name must not
    // have been put into the same item.
    const Object& sprite = scene->items["twin"];
    ASSERT_TRUE(sprite.sprite);
    EXPECT_FALSE(sprite.tileMap);
    EXPECT_EQ(sprite.kind, KindSprite);
    EXPECT_EQ(sprite.texture, &scene->assets["lvl/t.png"].texture);
    EXPECT_EQ(sprite.sprite->getTextureRect(), sf::IntRect(1, 2, 5, 6));
    // The tile map takes the first free name; the particle system keeps its own.
    const Object& map = scene->items["twin3"];
    // The new name is twin3 and not twin2, because twin2 belongs to a line further down. The
    // search for a free name has to take the lines still to come into account.
    ASSERT_TRUE(map.tileMap);
    EXPECT_EQ(map.kind, KindTileMap);
    EXPECT_EQ(map.layer, 4);
    EXPECT_EQ(map.tileMap->tiles[1][0], 6);
    EXPECT_TRUE(scene->items["twin2"].particleSystem);
    // One note for the renamed item; the particle system that keeps its name gets none.
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_NE(report.notes[0].text.find("\"twin3\""), std::string::npos) << report.notes[0].text;
    EXPECT_TRUE(report.dropsData()) << "the next save writes the new name: the file is kept first";

    ASSERT_TRUE(scene->save("Projects/again"));
    auto second = makeScene();
    LoadReport again;
    ASSERT_TRUE(second->load("Projects/again.orn", &again));
    EXPECT_EQ(second->items.size(), 3u);
    // The names were made distinct by the save, so the second load has nothing left to report.
    EXPECT_TRUE(again.empty());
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
    // The texture was set before this call and has to stay with the item; the check after loading
    // expects it.
    ASSERT_TRUE(first->createItem("spriteAs6", KindSprite));
    // The kind is overwritten after the item is made, so it no longer agrees with the drawable the
    // item holds. The writer has to go by the drawable.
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
    // This asset is put together by hand and has no file behind it: all that matters is how its
    // path is written.
    spaced.kind = KindTexture;
    // Fields are separated by spaces, so this path would be read as two fields and move the ones
    // after it.
    spaced.path = "Projects/lvl/with space.png";
    first->items["q"].texture = &spaced.texture;
    ASSERT_TRUE(first->createItem("q", KindSprite));
    // Two of the names change when written, but the number of items must not, so the count is what
    // is compared.
    const std::size_t items = first->items.size();
    ASSERT_TRUE(first->save("Projects/lvl"));

    auto second = makeScene();
    ASSERT_TRUE(second->load("Projects/lvl.orn")) << text("lvl");
    ASSERT_EQ(second->items.size(), items) << text("lvl");
    // The names and kinds as they are after loading: white space in a name has become an
    // underscore, and the kind is that of the drawable.
    struct Expect {
        const char* name;
        int kind;
    } expected[] = {{"s", KindSprite},         {"m", KindTileMap},          {"p", KindParticleSystem},
                    {"spriteAs6", KindSprite}, {"mapAs2", KindTileMap},     {"psAs1", KindParticleSystem},
                    {"tab_name", KindSprite},  {"line_break", KindTileMap}, {"q", KindSprite}};
    for (const Expect& e : expected) {
        ASSERT_TRUE(second->items.contains(e.name)) << e.name;
        const Object& item = second->items[e.name];
        EXPECT_EQ(item.kind, e.kind) << e.name;
        // After loading, the stored kind and the drawable agree again for each of these items.
        EXPECT_EQ(item.drawableKind(), e.kind) << e.name;
    }
    // The asset of q was written as an empty line, so its texture is gone. That line still takes a
    // place in the list, and the index used by spriteAs6, checked next, still leads to the right
    // texture.
    EXPECT_EQ(second->items["q"].texture, nullptr);
    EXPECT_EQ(second->items["spriteAs6"].texture, &second->assets["lvl/t.png"].texture);
    ASSERT_TRUE(second->save("Projects/again"));
    auto third = makeScene();
    ASSERT_TRUE(third->load("Projects/again.orn"));
    EXPECT_EQ(third->items.size(), items);
    ASSERT_TRUE(third->save("Projects/third"));
    // From the second save on, the text no longer changes.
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
    // The stored values are the raw bytes of the uniforms, and this shader has one float of four
    // bytes, copied in the machine's own byte order.
    sprite.fragmentValues.resize(4);
    std::memcpy(sprite.fragmentValues.data(), &gain, 4);
    ASSERT_TRUE(first->save("Projects/lvl"));

    auto second = makeScene();
    // Keeps what loading prints out of the test's output.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(second->load("Projects/lvl.orn"));
    testing::internal::GetCapturedStdout();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(4, 4));
    target.clear(sf::Color::Black);
    // The rectangle covers the whole 4 x 4 target, so the pixel read below is certain to come from
    // the shader.
    sf::RectangleShape quad(sf::Vector2f(4.f, 4.f));
    // Nothing happens between load and draw that could set the uniform, so the colour shows what
    // loading itself passed to the shader.
    target.draw(quad, sf::RenderStates(&second->items["s"].shader));
    // An SFML render texture has to be finished with display() before its content is read.
    target.display();
    // A gain of 0.5 gives 0.5 * 255 = 127.5, which a driver may turn into 127 or 128; hence the
    // tolerance of 1.
    EXPECT_NEAR(target.getTexture().copyToImage().getPixel(2, 2).r, 128, 1);
}

TEST_F(ProjectFixture, EmptyAssetLineReadsAsNoneAndShiftsIndices) {
    // The first asset line has an empty path but still counts as index 0. The image is therefore
    // index 1, the one the sprite names. The 1 after the image's path is the smoothing flag
    // checked at the end.
    orntest::writeFile("Projects/k.orn", "#1.3\n#texture_loc\n2\n0  0 0\n3 Projects/lvl/t.png 1 0\n#other_objects\n1\n"
                                         "s 255 255 255 255 2 1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 \n");
    auto scene = makeScene();
    ASSERT_TRUE(scene->load("Projects/k.orn"));
    // An asset line without a path is registered under this key.
    EXPECT_TRUE(scene->assets.contains("None"));
    EXPECT_EQ(scene->items["s"].texture, &scene->assets["lvl/t.png"].texture);
    EXPECT_TRUE(scene->assets["lvl/t.png"].texture.isSmooth());
}

TEST_F(ProjectFixture, WindowsPathsAreOpenedWithSlashes) {
    // The doubled backslashes are C++ escapes; the file holds single ones.
    orntest::writeFile("Projects/w.orn", "#1.3\n#texture_loc\n1\n3 Projects\\lvl\\t.png 0 0\n#other_objects\n0\n");
    auto scene = makeScene();
    ASSERT_TRUE(scene->load("Projects/w.orn"));
    ASSERT_TRUE(scene->assets.contains("lvl/t.png"));
    // The key alone would not show that the file was found. The size does, and where a backslash
    // is an ordinary character in file names this requires the path to be converted before
    // opening.
    EXPECT_EQ(scene->assets["lvl/t.png"].texture.getSize(), sf::Vector2u(16, 16));
}

TEST_F(ProjectFixture, OtherVersionLoadsNothing) {
    orntest::writeFile("Projects/old.orn", "#1.2\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n0\n");
    auto scene = makeScene();
    EXPECT_FALSE(scene->load("Projects/old.orn"));
    EXPECT_FALSE(scene->load("Projects/missing.orn"));
    // The old file names an existing image, so the empty list shows that reading stopped at the
    // version marker, before the assets.
    EXPECT_TRUE(scene->assets.empty());
}

TEST_F(ProjectFixture, HostileFilesNeverCrashAndLeaveTheSceneIntact) {
    // Announces one image and one item, so a case has to add just the line of the item x.
    const std::string head = "#1.3\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n1\n";
    // A bad reference costs the reference, while a line that cannot be read costs the item. Sizes
    // have to be checked before memory is taken: 100000 x 100000 would be ten thousand million
    // cells with one number to fill them. A grid of 4294967295 columns and no rows has zero cells,
    // so the product alone does not reveal it.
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
        {"tile grid the file cannot back",
         head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 100000 100000 1 1 5 \n", false},
        {"negative grid size", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 -4 2 1 1 5 \n", false},
        {"tile-map field beyond 64 bits",
         head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 1e102 1 1 1 1 1 1 5 \n", false},
        {"grid side beyond 32 bits", head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 1e30 1 1 1 5 \n",
         false},
        {"no rows but 4294967295 columns",
         head + "x 255 255 255 255 1 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 1 1 4294967295 0 1 1 \n", false},
        {"asset count beyond the file", "#1.3\n#texture_loc\n4000000000\n", false},
        {"truncated particle record", head + "x 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 255", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        // A new scene for each case, with one item already in it, so that damage to what was there
        // before the load can be seen.
        auto scene = makeScene();
        ASSERT_TRUE(scene->createItem("keep", KindSprite));
        scene->items["keep"].sprite->setPosition(5.f, 6.f);
        orntest::writeFile("Projects/bad.orn", c.text);
        // The result is left aside here, as the cases share no single answer; what counts is the
        // state of the scene.
        scene->load("Projects/bad.orn");
        EXPECT_EQ(scene->items.contains("x"), c.itemKept) << c.what;
        if (c.itemKept) {
            // The item is kept without the references that lead nowhere. An index that names an
            // asset of another kind, such as a shader index on an image, counts as none too, and
            // an unknown blend number gives alpha blending.
            const Object& x = scene->items["x"];
            EXPECT_EQ(x.texture, nullptr) << c.what;
            EXPECT_EQ(x.fragmentShader, nullptr) << c.what;
            EXPECT_EQ(x.blendMode, sf::BlendAlpha) << c.what;
        }
        // Loading adds to the scene and does not clear it, so the earlier item must still be
        // there, in its place.
        EXPECT_EQ(scene->items["keep"].sprite->getPosition(), sf::Vector2f(5.f, 6.f)) << c.what;
    }
}

// What the reader leaves out or changes is reported with its line, and a file
// that is no project file of this version is refused as a whole.
TEST_F(ProjectFixture, WhatIsNotReadIsReportedLineByLine) {
    const std::string head = "#1.3\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n#other_objects\n";
    // Starts with a space so that a name can be put in front of it, and ends the line.
    const std::string sprite = " 255 255 255 255 2 0 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 \n";
    struct Note {
        // Counted from 1, as an editor shows it.
        std::size_t line;
        const char* contains;
        // True if a part of the file was lost or changed on reading, so that the next save would
        // not write it back.
        bool dropped;
    };
    struct Case {
        const char* what;
        std::string text;
        // The items expected from the file, without the one already in the scene.
        std::vector<std::string> itemsRead;
        std::vector<Note> notes;
        const char* refusal;   // non-empty: the file is refused as a whole
        bool complete = false; // every line was read
    };
    // After a line that cannot be read, the reader goes on with the next one, so the items behind
    // it are still read. A wrong count gives a note and an incomplete result even where no item is
    // lost. The layer 300 does not fit into eight signed bits and becomes 300 - 256 = 44.
    const Case cases[] = {
        {"a clean file", head + "2\na" + sprite + "b" + sprite, {"a", "b"}, {}, "", true},
        {"a layer that is a word in item 2 of 3",
         head + "3\na" + sprite + "b 255 255 255 255 2 0 -1 -1 1 x 2 0 0 0 1 1 0 0 0 0 16 16 \nc" + sprite,
         {"a", "c"},
         {{8, "item \"b\" (2 of 3) could not be read: the layer is not a number; that line was not read", true}},
         ""},
        {"an x of \"1x0\" in item 1 of 4",
         head + "4\na 255 255 255 255 2 0 -1 -1 1 0 2 1x0 0 0 1 1 0 0 0 0 16 16 \nb" + sprite + "c" + sprite + "d" +
             sprite,
         {"b", "c", "d"},
         {{7,
           "item \"a\" (1 of 4) could not be read: a position, rotation, scale or origin value is not a number; that "
           "line was not read",
           true}},
         ""},
        {"a stray line between two items",
         head + "2\na" + sprite + "hello world\nb" + sprite,
         {"a", "b"},
         {{8, "item \"hello\" (2 of 2) could not be read: a colour value is not a number; that line was not read",
           true}},
         ""},
        {"a line with more values than an item has",
         head + "2\na 255 255 255 255 2 0 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 9\nb" + sprite,
         {"b"},
         {{7, "item \"a\" (1 of 2) could not be read: the line holds more values than an item has", true}},
         ""},
        {"a file that ends before its last item",
         head + "3\na" + sprite + "b" + sprite,
         {"a", "b"},
         {{9, "the file ends before the last of the 3 items it announces: 1 item is missing", true}},
         ""},
        {"an asset count one too small",
         "#1.3\n#texture_loc\n1\n3 Projects/lvl/t.png 0 0\n4 Projects/lvl/f.glsl 0 0\n#other_objects\n1\na" + sprite,
         {},
         {{5, "the item count could not be read", true}},
         ""},
        {"an asset count one too large",
         "#1.3\n#texture_loc\n2\n3 Projects/lvl/t.png 0 0\n#other_objects\n1\na" + sprite,
         {},
         {{5, "asset 2 of 2 could not be read", true}},
         ""},
        {"a byte count beyond the file",
         head + "2\na" + sprite + "x 255 255 255 255 2 -1 0 99999999999 ab \n",
         {"a"},
         {{8, "item \"x\" (2 of 2) could not be read: the fragment shader values run past the end", true}},
         ""},
        {"a line one field short",
         head + "2\na 255 255 255 255 2 0 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 \nb" + sprite,
         {"b"},
         {{7, "item \"a\" (1 of 2) could not be read: a texture rectangle value is not a number", true}},
         ""},
        {"an item count one too small",
         head + "1\na" + sprite + "b" + sprite,
         {"a", "b"},
         {{6, "the file announces 1 item but holds 2; all were read", false}},
         ""},
        {"references the reader cannot follow",
         head + "3\na 255 255 255 255 2 7 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 \n"
                "b 255 255 255 255 2 0 0 4 ab  -1 1 0 9 0 0 0 1 1 0 0 0 0 16 16 \n"
                "c 255 255 255 255 2 0 -1 -1 1 300 2 0 0 0 1 1 0 0 0 0 16 16 \n",
         {"a", "b", "c"},
         {{7, "item \"a\": the texture index 7 names no texture", true},
          {8, "item \"b\": the fragment shader index 0 names no fragment shader", true},
          {8, "item \"b\": the blend mode 9 is unknown", true},
          {9, "item \"c\": the layer 300 is outside -128 ... 127; 44 is used", true}},
         "",
         true},
        {"an unknown asset kind and a texture that is no image",
         "#1.3\n#texture_loc\n2\n7 Projects/lvl/x.dat 0 0\n3 Projects/lvl/f.glsl 0 0\n#other_objects\n0\n",
         {},
         {{4, "the asset kind 7 is unknown", true},
          {5, "the texture \"Projects/lvl/f.glsl\" could not be loaded: not an image", false}},
         "",
         true},
        {"another version marker",
         "#1.2\n#texture_loc\n0\n#other_objects\n0\n",
         {},
         {},
         "it does not start with the version marker #1.3 of this editor's levels (it starts with \"#1.2\")"},
        {"an empty file", "", {}, {}, "the file is empty"},
        {"an asset count that is a word", "#1.3\n#texture_loc\nmany\n", {}, {}, "its asset count cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orntest::writeFile("Projects/r.orn", c.text);
        auto scene = makeScene();
        ASSERT_TRUE(scene->createItem("keep", KindSprite));
        LoadReport report;
        // False as soon as a line could not be read or the counts do not fit. A reference that
        // could not be followed is noted but still counts as a complete read.
        const bool complete = scene->load("Projects/r.orn", &report);
        // A case expects a refusal if its text is not empty, which is decided by looking at the
        // first character.
        EXPECT_EQ(report.refused, *c.refusal != '\0');
        EXPECT_EQ(report.refusal, c.refusal);
        EXPECT_EQ(complete, c.complete);
        for (const std::string& name : c.itemsRead)
            EXPECT_TRUE(scene->items.contains(name)) << name;
        // The one added is the item keep, which was in the scene before the load and remains even
        // if the file is refused.
        EXPECT_EQ(scene->items.size(), c.itemsRead.size() + 1);
        // Has to stop the test on failure, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(report.notes.size(), c.notes.size());
        const std::vector<std::string> lines = report.lines();
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(report.notes[i].line, c.notes[i].line) << report.notes[i].text;
            EXPECT_NE(report.notes[i].text.find(c.notes[i].contains), std::string::npos) << report.notes[i].text;
            EXPECT_EQ(report.notes[i].dropped, c.notes[i].dropped) << report.notes[i].text;
            // Searching backwards from position 0 can find the text at the very start alone, so a
            // result of 0 means that the line begins with it.
            EXPECT_EQ(lines[i].rfind("line " + std::to_string(c.notes[i].line) + ": ", 0), 0u) << lines[i];
        }
        // The file as it was is kept for a copy while anything of it is lost.
        EXPECT_EQ(report.original, report.dropsData() ? c.text : "");
    }
}

// Files outside the level's root folder (an absolute path, "../", a link
// out of the level) are not opened unless outside files are allowed; either
// way each is a line of the report, and a save keeps its line.
TEST_F(ProjectFixture, PathsOutsideTheRootFolderAreNotOpenedUnlessAllowed) {
    orntest::TempDir elsewhere; // beside the working folder
    sf::Image image;
    image.create(4, 4, sf::Color::Green);
    ASSERT_TRUE(image.saveToFile(elsewhere.file("o.png")));
    orntest::writeFile(elsewhere.file("secret.frag"),
                       "uniform float leaked;\nvoid main() { gl_FragColor = vec4(leaked); }\n");
    // Replaces the 16 x 16 image from SetUp with a 4 x 4 one, the size checked below for the image
    // that lies inside.
    ASSERT_TRUE(image.saveToFile("Projects/lvl/t.png"));
    const std::string absolute = elsewhere.file("o.png");
    // The first step up leads from Projects to the working folder and the second to its parent,
    // where the other temporary folder lies.
    const std::string climbing = "Projects/../../" + elsewhere.path().filename().string() + "/o.png";
    // The path through this link looks as if it stayed in the level; that it leads out shows once
    // the link is followed.
    std::filesystem::create_directory_symlink(elsewhere.path(), "Projects/lvl/link");
    const std::string text = "#1.3\n#texture_loc\n6\n"
                             "3 Projects/lvl/t.png 0 0\n"
                             "3 " +
                             absolute +
                             " 0 0\n"
                             "3 " +
                             climbing +
                             " 0 0\n"
                             "3 Projects/lvl/link/o.png 0 0\n"
                             "4 " +
                             elsewhere.file("secret.frag") +
                             " 0 0\n"
                             "4 Projects/lvl/../lvl/f.glsl 0 0\n"
                             "#other_objects\n1\n"
                             "s 255 255 255 255 2 1 4 0 -1 1 0 2 0 0 0 1 1 0 0 0 0 4 4 \n";
    orntest::writeFile("Projects/o.orn", text);
    struct Case {
        bool allowed;
        const char* note; // what each outside line says
        // A texture that was not loaded has the size (0, 0).
        sf::Vector2u outsideTexture;
    };
    const Case cases[] = {
        {false, "is outside the level's root folder: not loaded", {0, 0}},
        {true, "is outside the level's root folder (outside files are allowed)", {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed ? "allowed" : "not allowed");
        // The setting applies beyond this scene, so it is set back straight after the load. A
        // later assertion that ends the test then cannot leave it switched on for other tests.
        fileio::setOutsideFilesAllowed(c.allowed);
        auto scene = makeScene();
        LoadReport report;
        testing::internal::CaptureStdout(); // a failed shader build is echoed
        // True in both runs: a file that was not opened is noted but does not make the reading
        // incomplete.
        EXPECT_TRUE(scene->load("Projects/o.orn", &report));
        testing::internal::GetCapturedStdout();
        fileio::setOutsideFilesAllowed(false);
        std::vector<std::size_t> outside;
        for (const LoadNote& note : report.notes) {
            if (note.text.find(c.note) != std::string::npos)
                outside.push_back(note.line);
            // Nothing counts as lost, because the lines themselves are kept for the next save.
            EXPECT_FALSE(note.dropped) << note.text;
        }
        EXPECT_EQ(outside, (std::vector<std::size_t>{5, 6, 7, 8}));
        EXPECT_EQ(scene->assets["lvl/t.png"].texture.getSize(), sf::Vector2u(4, 4));
        // (The three outside images are one file: when opened, it is loaded once.)
        EXPECT_EQ(scene->assets[Scene::assetKey(absolute, 65535)].texture.getSize(), c.outsideTexture);
        // Empty in both runs for different reasons: without permission the files are not opened,
        // and with it they are the image already loaded for the absolute path.
        for (const std::string& path : {climbing, std::string("Projects/lvl/link/o.png")})
            EXPECT_EQ(scene->assets[Scene::assetKey(path, 65535)].texture.getSize(), sf::Vector2u(0, 0)) << path;
        const sf::Texture* drawn = scene->items["s"].texture;
        // The item keeps its link to the asset even if the image was not opened, so the pointer is
        // set and the size alone tells the two runs apart.
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->getSize(), c.outsideTexture);
        const Asset& secret = scene->assets[Scene::assetKey(elsewhere.file("secret.frag"), 65535)];
        // The shader's text and the names of its uniforms are present just when outside files are
        // allowed.
        EXPECT_EQ(secret.source.empty(), !c.allowed);
        EXPECT_EQ(secret.uniformNames.empty(), !c.allowed);
        // The shader's text never reaches the error text; its name may.
        if (!c.allowed) {
            EXPECT_EQ(scene->shaderErrorText.find("leaked"), std::string::npos);
            EXPECT_NE(scene->shaderErrorText.find("outside the level's root folder"), std::string::npos);
        }
        // A save writes every line back as it was read.
        EXPECT_NE(scene->projectText().find("3 " + absolute + " 0 0\n"), std::string::npos);
        EXPECT_NE(scene->projectText().find("4 " + elsewhere.file("secret.frag") + " 0 0\n"), std::string::npos);
    }
}

// One image named under many spellings of its path is decoded and uploaded
// once: every item naming any of them draws with that one texture.
TEST_F(ProjectFixture, OneImageUnderManySpellingsIsLoadedOnce) {
    // The spellings differ in dots, doubled slashes, a step up and backslashes, but name the same
    // file.
    const std::vector<std::string> spellings = {"Projects/lvl/t.png",   "Projects/lvl/./t.png",
                                                "Projects//lvl/t.png",  "Projects/lvl/../lvl/t.png",
                                                "./Projects/lvl/t.png", "Projects\\lvl\\.\\t.png"};
    std::string text = "#1.3\n#texture_loc\n" + std::to_string(spellings.size()) + "\n";
    for (const std::string& path : spellings)
        text += "3 " + path + " 0 0\n";
    text += "#other_objects\n" + std::to_string(spellings.size()) + "\n";
    // Item i uses asset i, so each spelling is reached through an item of its own.
    for (std::size_t i = 0; i < spellings.size(); ++i)
        text += "s" + std::to_string(i) + " 255 255 255 255 2 " + std::to_string(i) +
                " -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 16 16 \n";
    orntest::writeFile("Projects/many.orn", text);
    auto scene = makeScene();
    LoadReport report;
    ASSERT_TRUE(scene->load("Projects/many.orn", &report));
    const sf::Texture* shared = scene->items["s0"].texture;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getSize(), sf::Vector2u(16, 16));
    // Compares addresses and not content: a second copy of the same image would fail here.
    for (std::size_t i = 0; i < spellings.size(); ++i)
        EXPECT_EQ(scene->items["s" + std::to_string(i)].texture, shared) << spellings[i];
    // Counts the assets that hold a texture themselves, told by a width above zero; the comparison
    // adds 0 or 1.
    std::size_t loaded = 0;
    for (const auto& [name, asset] : scene->assets)
        loaded += asset.texture.getSize().x > 0;
    EXPECT_EQ(loaded, 1u);
    // One note for each spelling after the first, so five for the six paths.
    EXPECT_EQ(report.notes.size(), spellings.size() - 1);
    EXPECT_FALSE(report.dropsData());
}

// Textures share one memory budget: what would take it over is not loaded,
// and the report says so.
TEST_F(ProjectFixture, TexturesBeyondTheMemoryBudgetAreRefusedAndReported) {
    sf::Image image;
    image.create(16, 16, sf::Color::Blue);
    // Separate files, so that each one needs a texture of its own although the pictures are the
    // same.
    ASSERT_TRUE(image.saveToFile("Projects/lvl/u.png"));
    ASSERT_TRUE(image.saveToFile("Projects/lvl/w.png"));
    orntest::writeFile("Projects/b.orn", "#1.3\n#texture_loc\n3\n3 Projects/lvl/t.png 0 0\n3 Projects/lvl/u.png 0 0\n"
                                         "3 Projects/lvl/w.png 0 0\n#other_objects\n0\n");
    // The budget is shared by all scenes. The old value is kept and put back right after the load,
    // before an assertion can end the test.
    const std::uint64_t budget = Scene::textureMemoryBudget();
    // A 16 x 16 image takes 16 * 16 * 4 = 1024 bytes, so there is room for two of the three.
    Scene::setTextureMemoryBudget(2 * 16 * 16 * 4);
    auto scene = makeScene();
    LoadReport report;
    EXPECT_TRUE(scene->load("Projects/b.orn", &report));
    Scene::setTextureMemoryBudget(budget);
    EXPECT_EQ(scene->assets["lvl/t.png"].texture.getSize(), sf::Vector2u(16, 16));
    EXPECT_EQ(scene->assets["lvl/u.png"].texture.getSize(), sf::Vector2u(16, 16));
    // Images are loaded in the order of the file, so the last one is the one without room. Its
    // asset stays, with an empty texture.
    EXPECT_EQ(scene->assets["lvl/w.png"].texture.getSize(), sf::Vector2u(0, 0));
    EXPECT_EQ(scene->textureMemory(), 2u * 16 * 16 * 4);
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_EQ(report.notes[0].line, 6u);
    EXPECT_NE(report.notes[0].text.find("texture memory"), std::string::npos) << report.notes[0].text;
}

// Paths in a project file may name a folder, a named pipe or a device, and
// an image may state a size no decoder should be asked for: none of it is read,
// and the rest of the level loads.
TEST_F(ProjectFixture, PathsToNoRegularFileAndAbsurdImagesAreNotRead) {
    // Opening a pipe for reading waits for a writer, and there is none here. A reader that opened
    // it in the ordinary way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("Projects/lvl/pipe.glsl", 0600), 0);
    // A PNG header that states 16000 x 16000 pixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0\0\0\0\0", 33);
    // The file is a header and nothing more: 8 bytes of signature and a chunk of 25 bytes. Decoded
    // at four bytes per pixel, the stated size would need 16000 * 16000 * 4 bytes, about a
    // gigabyte, so it has to be judged before decoding.
    orntest::writeFile("Projects/lvl/huge.png", huge);
    // The device delivers zeros without end, so reading it to its end would not finish. Item a
    // uses the image as its texture and the folder as a shader; item b uses the pipe and the
    // device as its two shaders.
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
    // Both items are made although none of their assets could be read.
    ASSERT_TRUE(scene->items.contains("a") && scene->items.contains("b"));
    EXPECT_TRUE(scene->assets["lvl/pipe.glsl"].uniformNames.empty());
    EXPECT_TRUE(scene->assets["dev/zero"].source.empty());
    // Loading keeps the asset with an empty texture. Adding the same image by hand, further below,
    // leaves none.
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
    // As with the shader, opening this pipe in the ordinary way would wait for a writer.
    EXPECT_FALSE(other->load("Projects/pipe.orn"));
    EXPECT_TRUE(other->items.empty());
}

// Two kilobytes of project file naming a dozen particle pools of four billion
// particles: the systems share the process-wide particle memory budget
// (lowered here to keep the test small) instead of taking 256 MB each.
TEST_F(ProjectFixture, ManyHugeParticlePoolsStayWithinTheMemoryBudget) {
    // The default record with 4000000000 as the number of particles and a few other values
    // changed.
    const std::string pool =
        "0 0 255 255 255 255 0 2 10 1 1 4000000000 7 0 360 1 0.1 0 255 255 255 255 0 0 0 2 10 0 0 0 0 1 1 ";
    std::string text = "#1.3\n#texture_loc\n0\n#other_objects\n12\n";
    for (int i = 0; i < 12; ++i)
        text += "p" + std::to_string(i) + " 255 255 255 255 6 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 " + pool + "\n";
    orntest::writeFile("Projects/pools.orn", text);

    // The budget is shared by the whole process, and so is the memory counted against it. Both are
    // read first, so that the limit can be set relative to what is already in use.
    const std::size_t budget = ParticleSystem::particleMemoryBudget();
    const std::size_t before = ParticleSystem::totalParticleMemory();
    // Leaves room for 16 MB more, which the twelve systems have to share.
    ParticleSystem::setParticleMemoryBudget(before + (std::size_t(16) << 20));
    {
        // Lives in a block of its own, so that the scene is gone before the memory in use is
        // checked at the end.
        auto scene = makeScene();
        LoadReport report;
        ASSERT_TRUE(scene->load("Projects/pools.orn", &report));
        std::size_t held = 0;
        for (int i = 0; i < 12; ++i) {
            const ParticleSystem& ps = *scene->items["p" + std::to_string(i)].particleSystem;
            // The stated maximum has to be lowered along with the storage, not just the storage
            // itself.
            EXPECT_EQ(ps.particles.size(), ps.maxParticles); // what the panel and the next save show
            // Counts the capacity and not the size, since that is the memory a vector really
            // holds.
            held += ps.particles.capacity() * sizeof(Particle) + ps.vertices.capacity() * sizeof(sf::Vertex);
        }
        EXPECT_LE(held, std::size_t(16) << 20);
        // Each reduction is reported, with its line.
        ASSERT_EQ(report.notes.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(report.notes[i].line, std::size_t(6 + i));
            EXPECT_NE(report.notes[i].text.find("max particles 4000000000 is more than the particle memory allows"),
                      std::string::npos);
            // The number is changed on reading, so the next save would write a smaller one; that
            // counts as a loss.
            EXPECT_TRUE(report.notes[i].dropped);
        }
    }
    // Destroying the scene has to give back all that its systems took, or later scenes would find
    // less room.
    EXPECT_EQ(ParticleSystem::totalParticleMemory(), before);
    ParticleSystem::setParticleMemoryBudget(budget);
}

TEST_F(ProjectFixture, FailedSaveKeepsTheOldFileAndSaysSo) {
    auto scene = makeScene();
    fill(*scene);
    ASSERT_TRUE(scene->save("Projects/lvl"));
    const std::string before = text("lvl");
    // Without a change, the old and the new text would be the same and the check below could not
    // tell whether the file was kept.
    scene->items["m"].layer = 4;
    // Writes fail as on a full disk: the save says so and the old file stays.
    const orntest::ChildResult child = orntest::runWithWriteLimit(0, [&] {
        std::string reason;
        // Reported by the child as its result: the save has to fail and give the system's own
        // message for a file beyond the size limit. The limit holds in the child alone, so this
        // process can still write.
        return !scene->save("Projects/lvl", &reason) && reason == "File too large";
    });
    EXPECT_TRUE(child.succeeded) << child.what;
    // The child ran in the same folder, so a save that wrote straight into the level's file would
    // have damaged it here.
    EXPECT_EQ(text("lvl"), before);
    EXPECT_TRUE(scene->save("Projects/lvl"));
    // The same save without the limit does change the file, which shows that the failed one really
    // had something to write.
    EXPECT_NE(text("lvl"), before);
    std::string reason;
    EXPECT_FALSE(scene->save("Projects/no/such/folder/lvl", &reason));
    EXPECT_EQ(reason, "No such file or directory");
    // The path leads through an image as if it were a folder, so no file can be made there.
    EXPECT_FALSE(scene->save("Projects/lvl/t.png/x"));
}

// A save killed before its rename leaves its temporary file beside the level
// (under the fixed name earlier versions used, or a name of its own): the next
// save removes it, and so does opening the level.
TEST_F(ProjectFixture, StaleTemporaryFilesOfALevelAreRemovedBySaveAndOpen) {
    // Gives a process number that was valid but whose process has ended. It goes into the name of
    // a temporary file below, which is then the leftover of a process no longer running.
    const pid_t ended = ::fork();
    // Leaves without running the exit handlers and output buffers that the child has copied from
    // the test program.
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // The name is made up of the level's file name, the process number and a further part of its
    // own.
    const std::string killed = "Projects/lvl.orn.saving-" + std::to_string(ended) + "-1f2e3d4c5b6a7988";
    auto scene = makeScene();
    fill(*scene);
    // The order matters: the save in the first round makes the file that the second round opens.
    for (const char* action : {"save", "open"}) {
        SCOPED_TRACE(action);
        // Written anew in each round, because the action before it has removed them.
        orntest::writeFile("Projects/lvl.orn.saving", "#1.3\n#texture_lo");
        orntest::writeFile(killed, "#1.3\n#textu");
        // Belongs to another level in the same folder and has to stay, so the clean-up must go by
        // the level's own name.
        orntest::writeFile("Projects/other.orn.saving", "not this level's");
        if (std::string(action) == "save")
            ASSERT_TRUE(scene->save("Projects/lvl"));
        else
            ASSERT_TRUE(makeScene()->load("Projects/lvl.orn"));
        EXPECT_FALSE(std::filesystem::exists("Projects/lvl.orn.saving"));
        EXPECT_FALSE(std::filesystem::exists(killed));
        EXPECT_TRUE(std::filesystem::exists("Projects/other.orn.saving"));
    }
}

} // namespace
