// The Files panel model with its thumbnail worker. These tests render through
// OpenGL: run them with a display (test.sh starts Xvfb).
#include "files/Files.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using orntest::TempDir;

namespace {

// One flat colour per atlas cell, so a thumbnail tells which cell it shows.
const sf::Color cellColours[9] = {
    {120, 60, 0},  {60, 60, 60},  {0, 0, 160},   {0, 120, 0},   {120, 0, 120},
    {0, 100, 120}, {140, 40, 40}, {40, 40, 140}, {100, 100, 0},
};

// Compares red, green and blue and leaves alpha out, so sf::Color::Transparent counts as black.
// Each atlas cell has a channel of 60 or more, so at tolerance 6 a failed probe cannot pass for an
// icon.
bool near(sf::Color a, sf::Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// SetUp loads an atlas of nine flat cells into a fresh panel. A test then fills the level folder,
// sets currentFolder, calls refresh and goes through waitIdle before it probes, because thumbnails
// are put in place by poll.
class FilesPanel : public ::testing::Test {
protected:
    void SetUp() override {
        sf::Image atlas;
        atlas.create(900, 100);
        // Column x belongs to cell x / 100: 0 to 99 give cell 0, 899 gives cell 8. A wider atlas
        // would read past the nine colours.
        for (unsigned x = 0; x < 900; ++x)
            for (unsigned y = 0; y < 100; ++y)
                atlas.setPixel(x, y, cellColours[x / 100]);
        ASSERT_TRUE(atlas.saveToFile(res.file("icons.png")));
        ASSERT_TRUE(files.loadIcons(res.file("icons.png")));
        // The result is kept and not asserted: without the font the panel tests still run, and
        // just the check for the written label is left out.
        hasFont = fonts["default"].loadFromFile(std::string(ORN_SOURCE_DIR) + "/Res/Montserrat.ttf");
    }

    // Polls as the frames do until the job is over.
    bool waitIdle() {
        // poll comes before busy in each round, so the results of a job are taken up before the
        // wait can end.
        return orntest::eventually([&] {
            files.poll();
            return !files.busy();
        });
    }

    // A name that is not listed gives names.size(), which is no valid index. probe catches that; a
    // test that indexes by itself has to check first.
    std::size_t indexOf(const std::string& name) const {
        auto found = std::find(files.names.begin(), files.names.end(), name);
        return static_cast<std::size_t>(found - files.names.begin());
    }

    // Colour of the upper middle of an entry's thumbnail, clear of the label.
    sf::Color probe(const std::string& name, unsigned x = 35, unsigned y = 15) {
        const std::size_t n = indexOf(name);
        // Covers an unlisted name, a thumbnail not made yet and one of the wrong size. It also
        // keeps getPixel, which checks no bounds, inside the picture for coordinates up to 69.
        if (n >= files.thumbnails.size() || files.thumbnails[n].getSize() != sf::Vector2u(70, 70))
            return sf::Color::Transparent;
        return files.thumbnails[n].copyToImage().getPixel(x, y);
    }

    // Rows from size / 2 down get the second colour: at 64, rows 0 to 31 are top and 32 to 63
    // bottom. The extension in the path picks the file format. A failed ASSERT here marks the test
    // as failed but returns from this helper alone.
    static void writeImage(const std::string& path, sf::Color top, sf::Color bottom, unsigned size = 64) {
        sf::Image image;
        image.create(size, size, top);
        for (unsigned y = size / 2; y < size; ++y)
            for (unsigned x = 0; x < size; ++x)
                image.setPixel(x, y, bottom);
        ASSERT_TRUE(image.saveToFile(path));
    }

    TempDir res;
    // Kept apart from res, so that the atlas files do not turn up in a listing.
    TempDir level;
    Files::TextureRegistry textures;
    Files::TextRegistry texts;
    Files::FontRegistry fonts;
    // Declared after the registries it is built on and after both folders, so it is destroyed
    // before them and a job still running ends while they exist.
    Files files{textures, texts, fonts};
    bool hasFont = false;
};

// A folder with one entry of each interesting kind.
void fillMixedFolder(const TempDir& dir) {
    orntest::writeFile(dir.file("notes.txt"), "text");
    // The upper case matters: the tests expect cell 1 for this name and not cell 3, the one for
    // .png.
    orntest::writeFile(dir.file("PHOTO.PNG"), "upper case");
    orntest::writeFile(dir.file("a.glsl"), "void main() {}");
    orntest::writeFile(dir.file("a.part"), "0");
    orntest::writeFile(dir.file("a.tmap"), "0");
    // A directory named like a picture must get the folder icon, cell 0, so the kind has to come
    // from the entry and not from its extension.
    fs::create_directory(dir.path() / "x.png");
}

} // namespace

TEST_F(FilesPanel, ShowImagesOffDrawsExtensionIcons) {
    // Pure red is far from every cell, where red stops at 140, so a picture decoded although
    // showImages is false would fail the colour check.
    writeImage(level.file("a.png"), sf::Color::Red, sf::Color::Red);
    writeImage(level.file("b.jpg"), sf::Color::Red, sf::Color::Red);
    writeImage(level.file("c.bmp"), sf::Color::Red, sf::Color::Red);
    fillMixedFolder(level);
    files.currentFolder = level.path().string();
    files.showImages = false;
    ASSERT_TRUE(files.refresh());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(files.progress, 0.f);

    const std::pair<const char*, int> expected[] = {
        {"a.png", 3},  {"b.jpg", 4},  {"c.bmp", 5},  {"notes.txt", 2}, {"PHOTO.PNG", 1},
        {"a.glsl", 6}, {"a.part", 7}, {"a.tmap", 8}, {"x.png", 0},
    };
    // Comparing the counts first catches an extra entry, which the loop over the expected names
    // would not see.
    ASSERT_EQ(files.names.size(), std::size(expected));
    ASSERT_EQ(files.thumbnails.size(), files.names.size());
    for (const auto& [name, cell] : expected) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(near(probe(name), cellColours[cell], 6)) << "cell " << cell;
    }
    if (hasFont) {
        // The name is written in white across the lower part of the picture.
        const sf::Image shot = files.thumbnails[indexOf("notes.txt")].copyToImage();
        // The cell behind notes.txt is (0, 0, 160), so red and green above 200 can come from the
        // label alone. Rows 40 to 61 hold 22 x 70 = 1540 pixels, and more than 20 of them must be
        // light.
        int light = 0;
        for (unsigned y = 40; y < 62; ++y)
            for (unsigned x = 0; x < 70; ++x)
                light += shot.getPixel(x, y).r > 200 && shot.getPixel(x, y).g > 200;
        EXPECT_GT(light, 20);
    }
}

TEST_F(FilesPanel, ShowImagesOnDrawsThePicturesAndIconsForBrokenOnes) {
    writeImage(level.file("a.png"), sf::Color(250, 40, 40), sf::Color(40, 40, 250));
    writeImage(level.file("b.jpg"), sf::Color(240, 240, 40), sf::Color(40, 200, 40));
    // At 300 pixels a side this picture has to shrink to the 70 of a thumbnail, while the 64 pixel
    // ones have to grow, so both directions of scaling are used.
    writeImage(level.file("c.bmp"), sf::Color(40, 220, 220), sf::Color(200, 40, 200), 300);
    orntest::writeFile(level.file("corrupt.png"), "\x89PNG\r\n\x1a\n this is not an image at all");
    // A header claiming a picture of 16000 x 16000 pixels (1 GiB decoded) is not decoded.
    orntest::writeBytes(level.file("huge.png"),
                        {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                         0,    0x3e, 0x80, 0,   0,    0x3e, 0x80, 8,    6, 0, 0, 0,  0,   0,   0,   0});
    orntest::writeFile(level.file("notes.txt"), "text");
    files.currentFolder = level.path().string();
    files.showImages = true;
    ASSERT_TRUE(files.refresh());
    ASSERT_TRUE(waitIdle());

    struct Case {
        const char* name;
        sf::Color top, bottom;
        int tolerance;
    };
    // The JPEG gets a tolerance of 20 because its coding is lossy. Rows that expect an icon name
    // the same colour twice, as an atlas cell is flat.
    const Case cases[] = {
        {"a.png", {250, 40, 40}, {40, 40, 250}, 4},
        {"b.jpg", {240, 240, 40}, {40, 200, 40}, 20},
        {"c.bmp", {40, 220, 220}, {200, 40, 200}, 4},
        {"corrupt.png", cellColours[3], cellColours[3], 6}, // the extension's icon instead
        {"huge.png", cellColours[3], cellColours[3], 6},
        {"notes.txt", cellColours[2], cellColours[2], 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(probe(c.name, 35, 8), c.top, c.tolerance));
        // The picture fills the square, the right way up (probe beside the label).
        EXPECT_TRUE(near(probe(c.name, 2, 66), c.bottom, c.tolerance));
    }
}

TEST_F(FilesPanel, EmptyFolderShowsNothingAndStartsNoJob) {
    files.currentFolder = level.path().string();
    files.showImages = true;
    // True means that the listing was taken, even an empty one. It does not promise a job, which
    // is why busy is asked separately.
    ASSERT_TRUE(files.refresh());
    EXPECT_FALSE(files.busy());
    EXPECT_TRUE(files.names.empty());
    EXPECT_TRUE(files.thumbnails.empty());
    EXPECT_EQ(files.progress, 0.f);
}

TEST_F(FilesPanel, RefreshIsRefusedWhileAJobRuns) {
    for (int i = 0; i < 6; ++i)
        writeImage(level.file("p" + std::to_string(i) + ".png"), sf::Color::Red, sf::Color::Blue, 256);
    files.currentFolder = level.path().string();
    files.showImages = true;
    ASSERT_TRUE(files.refresh());
    ASSERT_TRUE(files.busy());

    orntest::writeFile(level.file("late.txt"), "added while the job runs");
    EXPECT_FALSE(files.refresh());
    EXPECT_EQ(files.names.size(), 6u); // the listing is untouched
    ASSERT_TRUE(waitIdle());
    // The refused refresh was dropped, not queued: late.txt is still not listed when the job ends.
    // It takes the new refresh below to raise the count from 6 to 7.
    EXPECT_EQ(files.names.size(), 6u);

    EXPECT_TRUE(files.refresh());
    EXPECT_EQ(files.names.size(), 7u);
    ASSERT_TRUE(waitIdle());
}

TEST_F(FilesPanel, EnteringAFolderAndGoingBackKeepPathsAndDepthTogether) {
    orntest::ScopedCwd cwd(level.path());
    fs::create_directories("Projects/forest/rocks/deep");
    orntest::writeFile("Projects/forest/grass.png", "not decoded: images are off");
    orntest::writeFile("Projects/forest/rocks/stone.glsl", "void main() {}");
    // Built from current_path and not from level.path(), because a temporary folder reached
    // through a symbolic link would be spelled differently there.
    const std::string root = fs::current_path().string() + "/Projects/forest";

    files.open("Projects/forest", false);
    EXPECT_EQ(files.currentFolder, root);
    EXPECT_EQ(files.relativeFolder, "Projects/forest");
    // depth counts the folders entered below the opened one: 0 here, 1 in rocks, 2 in deep. It has
    // to change together with both paths, as back relies on it to stop at the level folder.
    EXPECT_EQ(files.depth, 0);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(files.names.size(), 2u);

    EXPECT_EQ(files.activate(indexOf("rocks")), StateNone); // double-click on a folder
    EXPECT_EQ(files.selectedKind, FileKind::Folder);
    EXPECT_EQ(files.currentFolder, root + "/rocks");
    EXPECT_EQ(files.relativeFolder, "Projects/forest/rocks");
    EXPECT_EQ(files.depth, 1);
    ASSERT_TRUE(waitIdle());
    // Sorted as a copy: the order of a listing is not fixed, and the panel's own names must stay
    // in step with its thumbnails and kinds.
    std::vector<std::string> inside = files.names;
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"deep", "stone.glsl"}));

    files.enterFolder(indexOf("deep"));
    EXPECT_EQ(files.relativeFolder, "Projects/forest/rocks/deep");
    EXPECT_EQ(files.depth, 2);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(files.names.empty());

    // The second call does not wait for the listing of the first, so path and depth must be right
    // at once, whatever the state of the job.
    files.back();
    files.back();
    EXPECT_EQ(files.currentFolder, root);
    EXPECT_EQ(files.relativeFolder, "Projects/forest");
    EXPECT_EQ(files.depth, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(files.names.size(), 2u);

    files.back(); // nothing above the level folder
    EXPECT_EQ(files.relativeFolder, "Projects/forest");
    EXPECT_EQ(files.depth, 0);

    // Only folders can be entered.
    files.enterFolder(indexOf("grass.png"));
    EXPECT_EQ(files.depth, 0);
    EXPECT_EQ(files.relativeFolder, "Projects/forest");
}

TEST_F(FilesPanel, NavigationDuringAJobListsTheNewFolder) {
    for (int i = 0; i < 12; ++i)
        writeImage(level.file("p" + std::to_string(i) + ".png"), sf::Color::Red, sf::Color::Blue, 256);
    fs::create_directory(level.path() / "sub");
    orntest::writeFile(level.file("sub/only.txt"), "x");
    files.currentFolder = level.path().string();
    // refresh was not preceded by open here, so the relative path is set by hand; enterFolder
    // appends the folder's name to it and gives "level/sub".
    files.relativeFolder = "level";
    files.showImages = true;
    ASSERT_TRUE(files.refresh());
    ASSERT_TRUE(files.busy());

    files.enterFolder(indexOf("sub"));
    // The old listing is gone at once: nothing of the parent is shown under the new path.
    EXPECT_EQ(files.relativeFolder, "level/sub");
    EXPECT_TRUE(files.names.empty());
    ASSERT_TRUE(waitIdle());
    // The wait covers the end of the parent's job as well as the new listing. One single name
    // shows that no late result of the twelve pictures was mixed in.
    EXPECT_EQ(files.names, (std::vector<std::string>{"only.txt"}));
    ASSERT_EQ(files.thumbnails.size(), 1u);
    EXPECT_TRUE(near(probe("only.txt"), cellColours[2], 6));

    // Toggling "Show Images" during a job is not lost either.
    ASSERT_TRUE(files.refresh());
    files.setShowImages(false);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(files.showImages);
    EXPECT_EQ(files.names.size(), 1u);
}

TEST_F(FilesPanel, DoubleClickAndDragByKind) {
    writeImage(level.file("a.png"), sf::Color::Red, sf::Color::Red);
    fillMixedFolder(level);
    orntest::writeFile(level.file("a.tmx"), "<map/>");
    orntest::writeFile(level.file("a.tsx"), "<tileset/>");
    files.currentFolder = level.path().string();
    ASSERT_TRUE(files.refresh());
    ASSERT_TRUE(waitIdle());

    struct Case {
        const char* name;
        int state;     // editor state after the double-click (starting from 0)
        bool selected; // selectedFile becomes the name
    };
    // PHOTO.PNG and a.tsx are answered like notes.txt, with state 6 and the selection left alone,
    // so neither the upper-case extension nor .tsx counts as a kind that the panel selects.
    const Case cases[] = {
        {"a.png", 5, true},      {"a.glsl", 5, true},     {"a.part", 5, true}, {"a.tmap", 5, true},
        {"notes.txt", 6, false}, {"PHOTO.PNG", 6, false}, {"a.tmx", 17, true}, {"a.tsx", 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = indexOf(c.name);
        ASSERT_LT(n, files.names.size());
        // A value that is no listed name, so that an activation which leaves selectedFile alone
        // can be told from one that sets it.
        files.selectedFile = "before";
        files.selectedKind = static_cast<FileKind>(-1); // no kind a listing gives
        EXPECT_EQ(files.activate(n), c.state);
        EXPECT_EQ(files.selectedKind, files.kinds[n]);
        EXPECT_EQ(files.selectedFile, c.selected ? std::string(c.name) : std::string("before"));

        files.selectedKind = static_cast<FileKind>(-1); // no kind a listing gives
        const std::string payload = files.beginDrag(n);
        // The payload carries its terminating zero: "a.png" has 5 characters and gives 6 bytes.
        // The receiver can then read it as a C string.
        EXPECT_EQ(payload.size(), std::string(c.name).size() + 1);
        EXPECT_STREQ(payload.c_str(), c.name);
        EXPECT_EQ(payload.back(), '\0');
        EXPECT_EQ(files.selectedKind, files.kinds[n]);
    }
}

TEST_F(FilesPanel, FolderDeletedUnderThePanel) {
    fs::create_directory(level.path() / "gone");
    for (int i = 0; i < 8; ++i)
        writeImage(level.file("gone/p" + std::to_string(i) + ".png"), sf::Color::Red, sf::Color::Blue, 256);
    files.currentFolder = (level.path() / "gone").string();
    files.showImages = true;

    // Deleted while its thumbnails are being made: the job ends, pictures that
    // can no longer be read get their icons.
    ASSERT_TRUE(files.refresh());
    fs::remove_all(level.path() / "gone");
    ASSERT_TRUE(waitIdle());
    // Just the count is checked, since how many pictures were read before the folder went depends
    // on timing.
    EXPECT_EQ(files.names.size(), 8u);

    // Listed after it vanished: an empty grid.
    ASSERT_TRUE(files.refresh());
    EXPECT_FALSE(files.busy());
    EXPECT_TRUE(files.names.empty());
    EXPECT_TRUE(files.thumbnails.empty());
}

TEST_F(FilesPanel, AtlasReloadFailureKeepsTheIconsAndJobsDrawFromTheirOwnCopy) {
    for (int i = 0; i < 40; ++i)
        orntest::writeFile(level.file("notes" + std::to_string(i) + ".txt"), "x");
    files.currentFolder = level.path().string();
    ASSERT_TRUE(files.refresh());
    // A failed load must leave the old texture in the registry, which the size of 900 x 100 shows.
    EXPECT_FALSE(files.loadIcons(res.file("missing.png")));
    EXPECT_EQ(textures["files"].getSize(), sf::Vector2u(900, 100));

    // Replacing the atlas while a job runs does not change that job's pictures.
    sf::Image other;
    // White is far from cell 2 with its (0, 0, 160), so a thumbnail drawn from the replaced atlas
    // would be noticed.
    other.create(900, 100, sf::Color::White);
    ASSERT_TRUE(other.saveToFile(res.file("white.png")));
    EXPECT_TRUE(files.loadIcons(res.file("white.png")));
    ASSERT_TRUE(waitIdle());
    for (const std::string& name : files.names)
        EXPECT_TRUE(near(probe(name), cellColours[2], 6)) << name;
}

TEST_F(FilesPanel, DestroyingThePanelStopsARunningJob) {
    for (int i = 0; i < 30; ++i)
        writeImage(level.file("p" + std::to_string(i) + ".png"), sf::Color::Red, sf::Color::Blue, 256);
    auto panel = std::make_unique<Files>(textures, texts, fonts);
    panel->currentFolder = level.path().string();
    panel->showImages = true;
    ASSERT_TRUE(panel->refresh());
    ASSERT_TRUE(panel->busy());
    panel.reset(); // joins the cancelled worker
    // The second panel uses the same registries as the destroyed one and must be able to start a
    // job from what that one left there.
    panel = std::make_unique<Files>(textures, texts, fonts);
    panel->currentFolder = level.path().string();
    panel->showImages = true;
    ASSERT_TRUE(panel->refresh());
    // stop needs no poll after it: the panel is idle and its progress back at 0 as soon as the
    // call returns.
    panel->stop();
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(panel->progress, 0.f);
}

TEST_F(FilesPanel, PicturesBecomeTexturesAFewPerFrame) {
    // With no time left in a frame's budget, each frame still takes one
    // picture, and only one: a folder of many images never makes one long frame.
    for (int i = 0; i < 8; ++i)
        writeImage(level.file("p" + std::to_string(i) + ".png"), sf::Color::Red, sf::Color::Blue, 128);
    files.currentFolder = level.path().string();
    files.showImages = true;
    ASSERT_TRUE(files.refresh());
    std::size_t shown = 0;
    int frames = 0;
    ASSERT_TRUE(orntest::eventually([&] {
        files.poll(0.f);
        ++frames;
        // A thumbnail that is not made yet is a texture of width 0, so counting the others tells
        // how many pictures have been taken up so far.
        const auto made = static_cast<std::size_t>(std::count_if(
            files.thumbnails.begin(), files.thumbnails.end(), [](const sf::Texture& t) { return t.getSize().x > 0; }));
        // EXPECT and not ASSERT, because the lambda returns a value and a fatal assertion needs a
        // function returning void.
        EXPECT_LE(made, shown + 1) << "frame " << frames;
        shown = made;
        return !files.busy();
    }));
    EXPECT_EQ(shown, 8u);
    EXPECT_GE(frames, 8);
    EXPECT_TRUE(near(probe("p3.png", 35, 8), sf::Color::Red, 4));
}

TEST(ThumbnailPixels, ScalingShrinksByTheMeanAndGrowsSmoothly) {
    // A 4 x 2 picture: left half black, right half white, over two rows.
    sf::Image source;
    source.create(4, 2, sf::Color::Black);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 2; x < 4; ++x)
            source.setPixel(x, y, sf::Color::White);
    struct Case {
        sf::IntRect area;
        unsigned side;
        unsigned x, y;
        int expected; // red channel
    };
    // The 85 comes from 3 columns going into 2 pixels: column 1 counts whole and black, column 2
    // half and white, so 0.5 / 1.5 x 255 = 85. The 64 comes from growing 2 columns to 4: the
    // centre of pixel 1 falls at 1.5 x 2 / 4 - 0.5 = 0.25 between black and white, and 0.25 x 255
    // is about 64.
    const Case cases[] = {
        {{0, 0, 4, 2}, 1, 0, 0, 128},   // all of it in one pixel: the mean
        {{0, 0, 4, 2}, 2, 0, 0, 0},     // halves stay pure
        {{0, 0, 4, 2}, 2, 1, 1, 255},
        {{1, 0, 2, 2}, 1, 0, 0, 128},   // an area of one black and one white column
        {{1, 0, 3, 2}, 2, 0, 0, 85},    // 1.5 columns per pixel: one black, half a white one
        {{1, 0, 2, 2}, 4, 0, 0, 0},     // growing: the edges keep their colour...
        {{1, 0, 2, 2}, 4, 3, 0, 255},
        {{1, 0, 2, 2}, 4, 1, 0, 64},    // ...and between them it blends
        {{0, 0, 0, 0}, 3, 1, 1, 0},     // nothing to scale: black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.area.left << "," << c.area.width << " -> " << c.side << " at " << c.x);
        const sf::Image out = fileentries::scalePicture(source, c.area, c.side);
        ASSERT_EQ(out.getSize(), sf::Vector2u(c.side, c.side));
        EXPECT_NEAR(out.getPixel(c.x, c.y).r, c.expected, 1);
        // Holds for the empty area too: its result is opaque black, not transparent.
        EXPECT_EQ(out.getPixel(c.x, c.y).a, 255);
    }
}

TEST(ThumbnailPixels, LabelsLookAsTextDrawnByTheGraphicsCard) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(std::string(ORN_SOURCE_DIR) + "/Res/Montserrat.ttf"));
    const unsigned side = fileentries::ThumbnailSize;
    // One name that is short, one long enough to call for the squeeze below, and one with a letter
    // outside ASCII.
    for (const char* name : {"tree.png", "a very long file name.png", "Ä.glsl"}) {
        SCOPED_TRACE(name);
        // What the labels were drawn as before: sf::Text in a render texture.
        sf::Text text(fileentries::labelText(name), font, 24);
        text.setFillColor(sf::Color::White);
        const sf::FloatRect bounds = text.getLocalBounds();
        text.setOrigin(0.f, bounds.height / 2.f);
        text.setPosition(5.f, 50.f);
        // Squeezes the width alone: bounds of 200 give a factor of 70 / 210, so the text comes out
        // about 67 pixels wide at full height.
        if (bounds.width > static_cast<float>(side))
            text.setScale(static_cast<float>(side) / (bounds.width + 10.f), 1.f);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(side, side));
        target.clear(sf::Color::Black);
        target.draw(text);
        // Must come before the texture is read, since a render texture is brought up to date by
        // display.
        target.display();
        const sf::Image drawn = target.getTexture().copyToImage();

        // Laid out before the font's texture is copied, because SFML draws a glyph into that
        // texture when it is first asked for.
        const fileentries::Label label = fileentries::layOutLabel(font, 24, fileentries::labelText(name));
        sf::Image written;
        written.create(side, side, sf::Color::Black);
        fileentries::writeLabel(written, font.getTexture(24).copyToImage(), label, sf::Color::White);

        int inked = 0, differing = 0;
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x) {
                // Red alone is enough, as both pictures are white on black.
                const int a = drawn.getPixel(x, y).r, b = written.getPixel(x, y).r;
                inked += a > 128;
                differing += std::abs(a - b) > 8;
            }
        // Without this, two blank pictures would agree perfectly and pass.
        EXPECT_GT(inked, 40);
        // Two in a hundred inked pixels may differ by more than 8 levels: 400 inked ones allow 8.
        EXPECT_LE(differing, inked / 50) << "of " << inked << " inked pixels";
    }
}
