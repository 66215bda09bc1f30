// Window layouts: the first-start arrangement, ratios for a window re-creation, rescaled window rectangles
// and the rewrite of the layout files.
#include "appearance/Layouts.h"
#include "appearance/DefaultLayout.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace orn;

namespace {

// 1280 x 720 -> 1920 x 1080 at UI scale 1: h = 1.5, v = 1056 / 696, m = 24.
LayoutScale toFullHd() { return layoutScale(1280, 720, 1920, 1080, 1.f); }

// The x and width values scale by h alone. The y and height values both go through m + (v - m) *
// ratio, so even a height keeps the 24 unit reserve unscaled.
const char* const ImGuiLayout = "[Window][Main view]\n"
                                "Pos=100,24\n"
                                "Size=400,300\n"
                                "Collapsed=0\n"
                                "\n"
                                "[Window][Files]\n"
                                "Pos=0,400\n"
                                "Size=1280,320\n"
                                "Collapsed=0\n"
                                "\n";

// Heights by hand: 300 becomes 24 + 276 * 1056 / 696 = 442.76, written as 442, and 320 becomes 24
// + 296 * 1056 / 696 = 473.1, written as 473. Scaling the full 300 would give 455 instead. A y of
// 24 sits exactly at the reserve and does not move.
const char* const ImGuiLayoutFullHd = "[Window][Main view]\n"
                                      "Pos=150,24\n"
                                      "Size=600,442\n"
                                      "Collapsed=0\n"
                                      "\n"
                                      "[Window][Files]\n"
                                      "Pos=0,594\n"
                                      "Size=1920,473\n"
                                      "Collapsed=0\n"
                                      "\n";

} // namespace

TEST(LayoutScaleTest, RatiosAndMenuBarReserve) {
    // The reserve is 24 units times the UI scale, cut to an integer: 24 * 0.9 = 21.6 gives 21, not
    // 22.
    EXPECT_EQ(menuBarReserve(1.f), 24);
    EXPECT_EQ(menuBarReserve(1.25f), 30);
    EXPECT_EQ(menuBarReserve(0.9f), 21);
    EXPECT_EQ(menuBarReserve(1.125f), 27);

    const LayoutScale s = toFullHd();
    EXPECT_EQ(s.menuBarReserve, 24);
    EXPECT_EQ(s.horizontal, 1.5f);
    // The vertical ratio compares the heights left below the menu bar, 1080 - 24 and 720 - 24, and
    // not the full window heights.
    EXPECT_EQ(s.vertical, 1056.f / 696.f);
    EXPECT_FALSE(s.isIdentity());
    // The reserve comes off both heights, so equal window sizes give ratios of exactly 1 at any UI
    // scale. One extra unit of height, 697 / 696, already ends the identity.
    EXPECT_TRUE(layoutScale(1280, 720, 1280, 720, 1.25f).isIdentity());
    EXPECT_FALSE(layoutScale(1280, 720, 1280, 721, 1.f).isIdentity());

    // Nothing to scale from: the ratio stays 1 instead of dividing by zero.
    const LayoutScale flat = layoutScale(0, 24, 1920, 1080, 1.f);
    // The old width is 0, and the old height of 24 is used up entirely by the reserve, so both
    // divisors would be zero.
    EXPECT_EQ(flat.horizontal, 1.f);
    EXPECT_EQ(flat.vertical, 1.f);
}

TEST(LayoutScaleTest, RecordedRectangleKeepsItsProportions) {
    const sf::FloatRect r = rescaleRect({100.f, 24.f, 400.f, 300.f}, toFullHd());
    EXPECT_FLOAT_EQ(r.left, 150.f);
    EXPECT_FLOAT_EQ(r.top, 24.f);
    EXPECT_FLOAT_EQ(r.width, 600.f);
    EXPECT_NEAR(r.height, 442.76f, 0.01f);

    // Only the distance below the reserve is scaled: 372 - 24 = 348 grows to 528, so the top lands
    // at 552.
    const sf::FloatRect below = rescaleRect({0.f, 372.f, 1280.f, 372.f}, toFullHd());
    EXPECT_FLOAT_EQ(below.top, 24.f + 348.f * 1056.f / 696.f);
}

TEST(LayoutText, RescalesPosAndSizeLinesOnly) {
    EXPECT_EQ(rewriteLayoutText(ImGuiLayout, toFullHd()), ImGuiLayoutFullHd);
    // Identity ratios copy the text as it is.
    EXPECT_EQ(rewriteLayoutText(ImGuiLayout, layoutScale(800, 600, 800, 600, 1.f)), ImGuiLayout);
}

// Within a Pos or Size line the last number is scaled vertically and each number before it
// horizontally, which explains the one-value and three-value cases. A line is rewritten as a whole
// or not at all: one bad or overflowing number also keeps its valid neighbours unscaled.
TEST(LayoutText, LineCases) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // For the first case the product is cut before the reserve is added: (10 - 24) * 1056 / 696 =
    // -21.2 becomes -21, and 24 - 21 = 3. Cutting the sum, 2.76, would give 2.
    const Case cases[] = {
        // Products are truncated toward zero: -21.2 -> -21, not -22.
        {"negative values", "Pos=-10,10\n", "Pos=-15,3\n"},
        {"crlf kept", "[Window][A]\r\nPos=100,24\r\nCollapsed=0\r\n", "[Window][A]\r\nPos=150,24\r\nCollapsed=0\r\n"},
        {"lone cr gets its lf and eats nothing", "Pos=100,24\rSize=400,300\n", "Pos=150,24\r\nSize=600,442\n"},
        {"text after last line end dropped", "Collapsed=0\nPos=100,24", "Collapsed=0\n"},
        {"no line end at all", "Pos=100,24", ""},
        {"only exact keys", "XPos=100,24\npos=100,24\n Pos=100,24\n[Window][Pos=1,2]\n",
         "XPos=100,24\npos=100,24\n Pos=100,24\n[Window][Pos=1,2]\n"},
        {"commas elsewhere copied", "[Table][0x1,2]\nColumn 0 Width=40,3\n", "[Table][0x1,2]\nColumn 0 Width=40,3\n"},
        {"blanks around numbers", "Pos= 100 ,24 \n", "Pos=150,24\n"},
        {"one value is vertical", "Size=300\n", "Size=442\n"},
        {"three values", "Pos=100,100,24\n", "Pos=150,150,24\n"},
        // Hand-edited values that are not integers leave the whole line alone.
        {"fraction", "Pos=100.5,24\nSize=400,300\n", "Pos=100.5,24\nSize=600,442\n"},
        {"word", "Size=wide,300\n", "Size=wide,300\n"},
        {"empty value", "Pos=,24\nPos=\n", "Pos=,24\nPos=\n"},
        {"trailing garbage", "Pos=100,24px\n", "Pos=100,24px\n"},
        {"second equals", "Pos=100,24=3\n", "Pos=100,24=3\n"},
        {"beyond int", "Pos=99999999999,24\n", "Pos=99999999999,24\n"},
        {"product beyond int", "Size=2000000000,300\n", "Size=2000000000,300\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewriteLayoutText(c.in, toFullHd()), c.out) << c.name;
}

TEST(LayoutText, ScalingUpAndBackStaysWithinOneUnit) {
    const LayoutScale up = layoutScale(1280, 720, 1920, 1080, 1.f);
    const LayoutScale down = layoutScale(1920, 1080, 1280, 720, 1.f);
    // Each pass cuts its products, so vertical values can lose one unit: 300 goes up to 442 and
    // returns as 24 + 418 * 696 / 1056 = 299.5, written as 299. The horizontal values here come
    // back exactly.
    const std::string back = rewriteLayoutText(rewriteLayoutText(ImGuiLayout, up), down);
    EXPECT_EQ(back, "[Window][Main view]\nPos=100,24\nSize=400,299\nCollapsed=0\n\n"
                    "[Window][Files]\nPos=0,399\nSize=1280,319\nCollapsed=0\n\n");
}

TEST(LayoutFiles, RewriteInPlaceAndSkipWhatCannotBeOpened) {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    // Index 1 is left out on purpose, so the rewrite has to carry on past a missing file to reach
    // index 2.
    orntest::writeFile(layoutFileName(0), ImGuiLayout);
    orntest::writeFile(layoutFileName(2), "[Window][Files]\r\nSize=400,300\r\n");

    rewriteLayoutFiles(toFullHd());
    EXPECT_EQ(orntest::readFile(layoutFileName(0)), ImGuiLayoutFullHd);
    EXPECT_FALSE(std::filesystem::exists(layoutFileName(1))) << "a missing layout file is not created";
    EXPECT_EQ(orntest::readFile(layoutFileName(2)), "[Window][Files]\r\nSize=600,442\r\n");

    // Ratios of 1 still count as success for a file that can be opened, and its bytes stay the
    // same, CRLF line ends included.
    EXPECT_TRUE(rewriteLayoutFile(layoutFileName(2), 1.f, 1.f, 24));
    EXPECT_EQ(orntest::readFile(layoutFileName(2)), "[Window][Files]\r\nSize=600,442\r\n");
    EXPECT_FALSE(rewriteLayoutFile(dir.file("missing.ini"), toFullHd()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.ini")));

    // A folder where a file is expected can be neither rewritten nor harmed.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_FALSE(rewriteLayoutFile(dir.file("folder.ini"), toFullHd()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));
}

TEST(LayoutFiles, LiveInTheChosenFolderNotTheWorkingFolder) {
    // The chosen folder outlives the call that sets it, and other tests expect bare file names.
    // The destructor clears it on every way out of the scope, an exception included.
    struct Reset {
        ~Reset() { setLayoutFolder(""); }
    } reset;
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    const std::string config = dir.file("config");
    std::filesystem::create_directory(config);
    // A trailing slash in the folder must not lead to a doubled one in the file name.
    for (const char* folder : {"config", "config/"}) {
        setLayoutFolder(dir.file(folder));
        EXPECT_EQ(layoutFileName(1), config + "/Custom_layout1.ini") << folder;
        // An index without a layout stays an empty name; the folder must not be put in front of
        // it.
        EXPECT_EQ(layoutFileName(3), "") << folder;
    }
    // The rewrite after a window re-creation changes the files of that folder
    // and leaves a file of the same name in the working folder alone.
    orntest::writeFile(config + "/Level_layout.ini", ImGuiLayout);
    // This relative name resolves against the working folder, so it is a different file from the
    // one in config.
    orntest::writeFile("Level_layout.ini", ImGuiLayout);
    rewriteLayoutFiles(toFullHd());
    EXPECT_EQ(orntest::readFile(config + "/Level_layout.ini"), ImGuiLayoutFullHd);
    EXPECT_EQ(orntest::readFile("Level_layout.ini"), ImGuiLayout);
    setLayoutFolder("");
    EXPECT_EQ(layoutFileName(0), "Level_layout.ini");
}

TEST(LayoutFiles, NamesAndWholeFileReading) {
    EXPECT_EQ(layoutFileName(0), "Level_layout.ini");
    EXPECT_EQ(layoutFileName(1), "Custom_layout1.ini");
    EXPECT_EQ(layoutFileName(2), "Custom_layout2.ini");
    EXPECT_EQ(layoutFileName(3), "");
    EXPECT_EQ(layoutFileName(-1), "");

    orntest::TempDir dir;
    // The explicit length of 6 is needed because the constructor would otherwise stop at the
    // embedded zero byte. The text also ends without a line end, which reading keeps although a
    // rewrite drops such a tail.
    const std::string bytes("a\0b\r\nc", 6);
    orntest::writeFile(dir.file("x.ini"), bytes);
    std::string text = "old";
    ASSERT_TRUE(readLayoutFile(dir.file("x.ini"), text));
    EXPECT_EQ(text, bytes);
    // A known value shows that a failed read leaves the caller's string untouched instead of
    // clearing it.
    text = "old";
    EXPECT_FALSE(readLayoutFile(dir.file("none.ini"), text));
    EXPECT_EQ(text, "old");
}

namespace {

// The four default panels tile the area below the menu bar: no gaps, no overlap.
void expectTiled(float width, float height, float menuBar, float fontSize) {
    // Main view sits above Files in the left column, Scene assets above Properties in the right
    // one. The checks below follow the shared edges, so a change to one panel's size must be
    // matched by its neighbours.
    const sf::FloatRect view = defaultPanelRect("Main view", width, height, menuBar, fontSize);
    const sf::FloatRect files = defaultPanelRect("Files", width, height, menuBar, fontSize);
    const sf::FloatRect tree = defaultPanelRect("Scene assets", width, height, menuBar, fontSize);
    const sf::FloatRect props = defaultPanelRect("Properties", width, height, menuBar, fontSize);
    EXPECT_FLOAT_EQ(view.top, menuBar);
    EXPECT_FLOAT_EQ(tree.top, menuBar);
    EXPECT_FLOAT_EQ(view.top + view.height, files.top);
    EXPECT_FLOAT_EQ(tree.top + tree.height, props.top);
    EXPECT_FLOAT_EQ(files.top + files.height, height);
    EXPECT_FLOAT_EQ(props.top + props.height, height);
    EXPECT_FLOAT_EQ(view.width, files.width);
    EXPECT_FLOAT_EQ(view.left + view.width, tree.left);
    EXPECT_FLOAT_EQ(tree.width, props.width);
    EXPECT_FLOAT_EQ(tree.left + tree.width, width);
    // SFML does not count rectangles that merely share an edge as intersecting, so touching
    // columns pass.
    EXPECT_FALSE(view.intersects(tree));
    EXPECT_FALSE(files.intersects(props));
}

} // namespace

TEST(DefaultLayout, RightColumnWidensForLargeTextWithinLimits) {
    // The sizes fall on different sides of the limits checked below: at 12 and 16 the column stays
    // at 460.8, while at 24 the wanted 28 * 24 = 672 is capped at 640.
    for (const float font : {12.f, 16.f, 24.f})
        expectTiled(1280.f, 720.f, font + 6.f, font);

    // At the usual text size the right column is 36 % of the window.
    EXPECT_FLOAT_EQ(defaultPanelRect("Properties", 1280.f, 720.f, 22.f, 16.f).width, 1280.f * 0.36f);
    // Large text widens it to 28 em, so the Properties labels are not cut off...
    EXPECT_FLOAT_EQ(defaultPanelRect("Properties", 1280.f, 720.f, 30.f, 20.f).width, 28.f * 20.f);
    // ...but in a small window it never takes more than half.
    EXPECT_FLOAT_EQ(defaultPanelRect("Scene assets", 800.f, 600.f, 30.f, 24.f).width, 400.f);
    // A name that is not a default panel yields a rectangle of zero width.
    EXPECT_EQ(defaultPanelRect("Unknown", 1280.f, 720.f, 22.f, 16.f).width, 0.f);
}
