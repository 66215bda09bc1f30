// "sett.txt" text: writing, reading back, and what a damaged file leaves behind.
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <tuple>

using namespace orn;

namespace {

// Flattens a SettingsFile into a tuple so that one == compares the stored settings, the theme and
// the camera together. The camera centre is split into x and y. A field left out here goes
// unchecked in the tests that compare through expectSameFile, so a new setting has to be added to
// this list as well.
auto fields(const SettingsFile& f) {
    const EditorSettings& s = f.settings;
    return std::make_tuple(f.themeIndex, s.layoutIndex, s.windowWidth, s.windowHeight, s.borderless, s.uiScale,
                           s.fontPixelSize, s.showFileImages, s.autoUpdateShaders, s.saveCamera, s.saveActiveLayout,
                           s.quietAutoUpdate, s.allowMultipleTabs, s.verticalSync, f.cameraCentre.x, f.cameraCentre.y,
                           f.zoom);
}

// Compares the fields, not the text, because the text leaves things out: the font pixel size is
// never written, and the camera and layout index only when they are kept. Two files can therefore
// print the same text below and still differ. A failure is reported at this line, so look at the
// test's name to find the caller.
void expectSameFile(const SettingsFile& actual, const SettingsFile& expected) {
    EXPECT_EQ(fields(actual), fields(expected))
        << "actual text: " << formatSettings(actual) << "\nexpected:    " << formatSettings(expected);
}

// The values behind CameraAndLayoutText; the two must be changed together. quietAutoUpdate is the
// one flag left at its default, which gives the text its 0 after the layout index.
SettingsFile cameraAndLayoutExample() {
    SettingsFile f;
    f.themeIndex = 1;
    f.settings.windowWidth = 1920;
    f.settings.windowHeight = 1080;
    f.settings.borderless = true;
    f.settings.uiScale = 1.25f;
    // Has to agree with the scale, since reading derives it: 1.25 times 16 pixels is 20.
    f.settings.fontPixelSize = 20;
    f.settings.showFileImages = true;
    f.settings.autoUpdateShaders = true;
    // Makes the centre and zoom part of the text; without it those three values are not written.
    f.settings.saveCamera = true;
    f.cameraCentre = {-35.5f, 120.f};
    f.zoom = 0.5f;
    f.settings.saveActiveLayout = true;
    f.settings.layoutIndex = 2;
    f.settings.allowMultipleTabs = true;
    f.settings.verticalSync = true;
    return f;
}

// In order: theme, width, height, borderless, scale, file images, shader update, camera kept,
// centre x, centre y, zoom, layout kept, layout index, quiet update, multiple tabs, vertical sync.
// That is the twelve fixed values plus three for the camera and one for the layout. The space
// after the last value is part of what is written.
const char* const CameraAndLayoutText = "1 1920 1080 1 1.25 1 1 1 -35.5 120 0.5 1 2 0 1 1 ";

} // namespace

// Twelve is the shortest complete text: both "kept" flags are 0, so neither the camera's three
// values nor the layout index appears.
TEST(SettingsText, DefaultsWriteTwelveValues) {
    EXPECT_EQ(formatSettings(SettingsFile{}), "0 1280 720 0 1 0 0 0 0 0 0 0 ");
}

// The same object is written three times with a few fields changed in between, so each expected
// text differs from the one before only by those changes.
TEST(SettingsText, CameraAndLayoutAreWrittenOnlyWhenKept) {
    SettingsFile f = cameraAndLayoutExample();
    EXPECT_EQ(formatSettings(f), CameraAndLayoutText);

    // The centre, zoom and layout index still hold their values in the object; clearing the two
    // flags alone takes four values out of the text, from 16 down to 12.
    f.settings.saveCamera = false;
    f.settings.saveActiveLayout = false;
    EXPECT_EQ(formatSettings(f), "1 1920 1080 1 1.25 1 1 0 0 0 1 1 ");

    // The scale is what gets stored: 18 / 16 = 1.125. fontPixelSize still says 20 here and has no
    // effect on the text.
    f.settings.uiScale = uiScaleForFontPixelSize(18);
    f.settings.quietAutoUpdate = true;
    EXPECT_EQ(formatSettings(f), "1 1920 1080 1 1.125 1 1 0 0 1 1 1 ");
}

// Goes text to object to text, so a value read into the wrong field shows up in the field
// comparison and a loss of precision in the final text.
TEST(SettingsText, WrittenTextReadsBackToTheSameValues) {
    SettingsFile read;
    ASSERT_TRUE(parseSettings(std::string(CameraAndLayoutText), read));
    expectSameFile(read, cameraAndLayoutExample());
    EXPECT_EQ(formatSettings(read), CameraAndLayoutText);

    // A file without the camera leaves the camera as it was (centre 0,0, zoom 1).
    SettingsFile plain;
    // Thirteen values. The eighth is 0, so no camera values follow it; the ninth is 1, so the
    // tenth is taken as the layout index and the last three are the remaining flags.
    ASSERT_TRUE(parseSettings(std::string("2 800 600 0 1 0 0 0 1 0 0 0 0"), plain));
    EXPECT_EQ(plain.themeIndex, 2);
    EXPECT_EQ(plain.settings.layoutIndex, 0) << "layout index is read only when it was saved";
    EXPECT_EQ(plain.cameraCentre, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(plain.zoom, 1.f);
}

TEST(SettingsText, AnyWhitespaceSeparatesValues) {
    SettingsFile read;
    // Newline, tab, double space and CR LF each stand between two values here, and the text ends
    // right after the last digit, so the trailing space that writing leaves is not needed for
    // reading.
    ASSERT_TRUE(parseSettings(std::string("1\n1920\t1080  1 1.25 1 1 1\r\n-35.5 120 0.5 1 2 0 1 1"), read));
    expectSameFile(read, cameraAndLayoutExample());
}

TEST(SettingsText, FontSizeFollowsTheScaleWithinTheSlidersRange) {
    // A usable scale outside what the "Font size" slider offers (12 to 24
    // pixels) is brought to the nearest end of it, and reading goes on.
    struct Case {
        // Kept as text because it is pasted into the settings line, exactly as a file would hold
        // it.
        const char* scale;
        // The scale after reading. Within the range it stays as written: 0.9 is not moved to 14 /
        // 16 = 0.875 although the font becomes 14 pixels.
        float uiScale;
        int pixels;
    };
    // Pixels are the scale times 16, rounded: 0.9 gives 14.4, so 14. The ends are 12 / 16 = 0.75
    // and 24 / 16 = 1.5. 0.74 gives 11.84, which would round to 12 anyway, yet the scale itself is
    // still raised to 0.75.
    for (const Case& c : {Case{"1", 1.f, 16}, Case{"1.25", 1.25f, 20}, Case{"0.9", 0.9f, 14}, Case{"1.125", 1.125f, 18},
                          Case{"0.75", 0.75f, 12}, Case{"1.5", 1.5f, 24}, Case{"3", 1.5f, 24}, Case{"40", 1.5f, 24},
                          Case{"0.5", 0.75f, 12}, Case{"0.74", 0.75f, 12}, Case{"0.07", 0.75f, 12}}) {
        SettingsFile read;
        // A value no scale in the table can produce, so the check below fails if reading leaves
        // the pixel size untouched.
        read.settings.fontPixelSize = 99;
        // The 1 right after the scale is showFileImages and the final 1 is verticalSync; both
        // differ from the defaults, which proves that reading went past the scale to the end.
        ASSERT_TRUE(parseSettings("0 1280 720 0 " + std::string(c.scale) + " 1 0 0 0 0 0 1", read)) << c.scale;
        EXPECT_EQ(read.settings.uiScale, c.uiScale) << "scale " << c.scale;
        EXPECT_EQ(read.settings.fontPixelSize, c.pixels) << "scale " << c.scale;
        EXPECT_EQ(fontPixelSizeForScale(read.settings.uiScale), c.pixels);
        EXPECT_TRUE(read.settings.showFileImages) << "the value after the scale is read";
        EXPECT_TRUE(read.settings.verticalSync) << "the last value is read";
    }
    // The slider works in pixels but the file stores a scale, so a chosen size must survive the
    // conversion both ways or it would shift after a restart.
    for (int pixels = 12; pixels <= 24; ++pixels)
        EXPECT_EQ(fontPixelSizeForScale(uiScaleForFontPixelSize(pixels)), pixels) << "slider value " << pixels;
    EXPECT_EQ(uiScaleForFontPixelSize(18), 1.125f);
}

// A damaged file: everything before the first bad value is used; that value
// and everything after keep the defaults.
struct DamagedCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    const char* text;
    // Applied to a default SettingsFile to build the expected result: it sets what was accepted
    // before the bad value.
    std::function<void(SettingsFile&)> expectedChanges;
};

// Carries no state of its own; it only ties the table of cases to the test body below.
class DamagedSettings : public testing::TestWithParam<DamagedCase> {};

// A false result does not mean that nothing was read: the object is compared in full, so both the
// values accepted before the bad one and the untouched ones after it are checked.
TEST_P(DamagedSettings, ReadingStopsAtTheFirstBadValue) {
    const DamagedCase& c = GetParam();
    SettingsFile read;
    EXPECT_FALSE(parseSettings(std::string(c.text), read));
    SettingsFile expected;
    c.expectedChanges(expected);
    expectSameFile(read, expected);
}

// The theme and layout cases use 3, the first index past the end, since 2 is accepted for both
// elsewhere in these tests. The last argument names each test after its case, for example
// "ZeroWidth", in place of a bare number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettings,
    testing::Values(DamagedCase{"Empty", "", [](SettingsFile&) {}},
                    DamagedCase{"WordForTheme", "dark 1920 1080 1", [](SettingsFile&) {}},
                    DamagedCase{"ThemeOutsideTable", "3 1920 1080 1", [](SettingsFile&) {}},
                    DamagedCase{"NegativeTheme", "-1 1920 1080 1", [](SettingsFile&) {}},
                    DamagedCase{"ZeroWidth", "1 0 1080 1 1.25", [](SettingsFile& f) { f.themeIndex = 1; }},
                    // Width and height are one setting: a bad height keeps the default width too.
                    DamagedCase{"ZeroHeight", "1 1920 0 1 1.25", [](SettingsFile& f) { f.themeIndex = 1; }},
                    DamagedCase{"WordForHeight", "1 1920 tall 1", [](SettingsFile& f) { f.themeIndex = 1; }},
                    DamagedCase{"NegativeWidth", "1 -1920 1080 1", [](SettingsFile& f) { f.themeIndex = 1; }},
                    DamagedCase{"FractionalWidth", "1 1920.5 1080 1", [](SettingsFile& f) { f.themeIndex = 1; }},
                    DamagedCase{"FlagNotZeroOrOne", "1 1920 1080 2 1.25",
                                [](SettingsFile& f) {
                                    // Theme, width and height come before the flag 2 and are kept;
                                    // the valid scale 1.25 after it is not used.
                                    f.themeIndex = 1;
                                    f.settings.windowWidth = 1920;
                                    f.settings.windowHeight = 1080;
                                }},
                    DamagedCase{"ZeroScale", "1 1920 1080 1 0 1 1",
                                [](SettingsFile& f) {
                                    f.themeIndex = 1;
                                    f.settings.windowWidth = 1920;
                                    f.settings.windowHeight = 1080;
                                    f.settings.borderless = true;
                                }},
                    DamagedCase{"ScaleTooSmallForAFont", "1 1920 1080 1 0.05 1 1",
                                [](SettingsFile& f) {
                                    // 0.05 times 16 is 0.8, less than one pixel, so the scale
                                    // counts as bad. 0.07 gives 1.12 pixels and is raised to the
                                    // slider's minimum instead.
                                    f.themeIndex = 1;
                                    f.settings.windowWidth = 1920;
                                    f.settings.windowHeight = 1080;
                                    f.settings.borderless = true;
                                }},
                    DamagedCase{"FileEndsEarly", "1 1920 1080 1 1.25 1",
                                [](SettingsFile& f) {
                                    // Six values are present; the missing seventh counts as a bad
                                    // one.
                                    f.themeIndex = 1;
                                    f.settings.windowWidth = 1920;
                                    f.settings.windowHeight = 1080;
                                    f.settings.borderless = true;
                                    f.settings.uiScale = 1.25f;
                                    // Follows from the 1.25 just read, although the text has no
                                    // font size of its own.
                                    f.settings.fontPixelSize = 20;
                                    f.settings.showFileImages = true;
                                }},
                    DamagedCase{"WordForCameraY", "1 1920 1080 1 1.25 1 1 1 -35.5 up 0.5 1 2 0 1 1",
                                [](SettingsFile& f) {
                                    // Shorter to start from the full example and undo what comes
                                    // after the bad value. Unlike width and height, the centre is
                                    // not taken as a pair: x stays at -35.5 while y returns to 0.
                                    // saveCamera also stays true, as its flag was read earlier.
                                    f = cameraAndLayoutExample();
                                    f.cameraCentre.y = 0.f;
                                    f.zoom = 1.f;
                                    f.settings.saveActiveLayout = false;
                                    f.settings.layoutIndex = 0;
                                    f.settings.allowMultipleTabs = false;
                                    f.settings.verticalSync = false;
                                }},
                    DamagedCase{"ZeroZoom", "1 1920 1080 1 1.25 1 1 1 -35.5 120 0 1 2 0 1 1",
                                [](SettingsFile& f) {
                                    f = cameraAndLayoutExample();
                                    f.zoom = 1.f;
                                    f.settings.saveActiveLayout = false;
                                    f.settings.layoutIndex = 0;
                                    f.settings.allowMultipleTabs = false;
                                    f.settings.verticalSync = false;
                                }},
                    DamagedCase{"LayoutOutsideTable", "1 1920 1080 1 1.25 1 1 1 -35.5 120 0.5 1 3 0 1 1",
                                [](SettingsFile& f) {
                                    // The flag saying that a layout is kept was read before the
                                    // bad index, so it remains true while the index stays 0.
                                    f = cameraAndLayoutExample();
                                    f.settings.layoutIndex = 0;
                                    f.settings.allowMultipleTabs = false;
                                    f.settings.verticalSync = false;
                                }},
                    DamagedCase{"LastValueMissing", "1 1920 1080 1 1.25 1 1 1 -35.5 120 0.5 1 2 0 1",
                                [](SettingsFile& f) {
                                    // Fifteen of the sixteen values are there, so only the last
                                    // setting keeps its default.
                                    f = cameraAndLayoutExample();
                                    f.settings.verticalSync = false;
                                }}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(SettingsText, BadValueKeepsWhatTheObjectHeldBefore) {
    // The values kept are the object's own, not fresh defaults.
    SettingsFile read;
    // Different from the defaults 1280 and 720, so a reset to defaults would be noticed.
    read.settings.windowWidth = 1024;
    read.settings.windowHeight = 768;
    read.settings.verticalSync = true;
    // The width is larger than 4294967295, the most a 32-bit unsigned number holds. It is refused
    // rather than cut down, and the valid 600 after it is dropped with it because the two form one
    // setting.
    EXPECT_FALSE(parseSettings(std::string("0 99999999999 600 0"), read));
    EXPECT_EQ(read.settings.windowWidth, 1024u);
    EXPECT_EQ(read.settings.windowHeight, 768u);
    EXPECT_TRUE(read.settings.verticalSync);
}

// The window never asks for more than the screen has, nor for less than a
// usable editor needs (or the whole screen, when that is smaller still).
TEST(SettingsText, WindowSizeFitsTheScreen) {
    struct Case {
        unsigned width, height, screenWidth, screenHeight, fittedWidth, fittedHeight;
    };
    // Each side is fitted on its own: in the fifth row the width 1 is raised to the minimum while
    // the height 5000 is cut to 1080. When the screen is smaller than the minimum, the screen's
    // size wins.
    const Case cases[] = {
        {1280, 720, 1920, 1080, 1280, 720},
        {4294967295u, 4294967295u, 1920, 1080, 1920, 1080},
        {1920, 1200, 1920, 1080, 1920, 1080},
        {1, 1, 1920, 1080, MinWindowWidth, MinWindowHeight},
        {1, 5000, 1920, 1080, MinWindowWidth, 1080},
        {1280, 720, 320, 240, 320, 240}, // a screen smaller than the minimum
        {1280, 720, 0, 0, 1280, 720},    // no screen size known: left alone
    };
    for (const Case& c : cases) {
        EditorSettings s;
        s.windowWidth = c.width;
        s.windowHeight = c.height;
        fitWindowToScreen(s, c.screenWidth, c.screenHeight);
        EXPECT_EQ(s.windowWidth, c.fittedWidth) << c.width << " on " << c.screenWidth;
        EXPECT_EQ(s.windowHeight, c.fittedHeight) << c.height << " on " << c.screenHeight;
    }
}
