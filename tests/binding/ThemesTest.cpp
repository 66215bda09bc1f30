// Themes, fixed style values and the editor font, on an ImGui context without
// a window.
#include "appearance/Themes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace orn;

namespace {

// Gives each test a fresh ImGui context. Style and font atlas belong to that context, so a theme
// or font applied in one test cannot reach the next. A new context starts with ImGui's dark
// colours, which several tests rely on as their starting point.
class ThemeTest : public testing::Test {
protected:
    // Without a file name ImGui neither reads nor writes its settings file in the working
    // directory.
    ThemeTest() : context(ImGui::CreateContext()) { ImGui::GetIO().IniFilename = nullptr; }
    ~ThemeTest() override { ImGui::DestroyContext(context); }

    static ImVec4 colour(ImGuiCol index) { return ImGui::GetStyle().Colors[index]; }

    static void expectColour(ImGuiCol index, const ImVec4& expected) {
        const ImVec4 c = colour(index);
        EXPECT_FLOAT_EQ(c.x, expected.x) << "colour " << ImGui::GetStyleColorName(index);
        EXPECT_FLOAT_EQ(c.y, expected.y) << "colour " << ImGui::GetStyleColorName(index);
        EXPECT_FLOAT_EQ(c.z, expected.z) << "colour " << ImGui::GetStyleColorName(index);
        EXPECT_FLOAT_EQ(c.w, expected.w) << "colour " << ImGui::GetStyleColorName(index);
    }

    // Compares exactly, unlike expectColour, which allows for float rounding: both sides here are
    // expected to come from the same assignments, so even the last bit must agree.
    static bool sameColours(const ImGuiStyle& a, const ImGuiStyle& b, ImGuiCol index) {
        const ImVec4& x = a.Colors[index];
        const ImVec4& y = b.Colors[index];
        return x.x == y.x && x.y == y.y && x.z == y.z && x.w == y.w;
    }

    // Builds the font atlas and returns the pixel size of each font in it.
    static std::vector<float> builtFontSizes() {
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        // Asking for the pixels builds the atlas if that has not happened yet. Font sizes and
        // glyph tables are filled in by the build, so this call has to come before they are read.
        // The atlas keeps ownership of the pixels.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        EXPECT_NE(pixels, nullptr);
        std::vector<float> sizes;
        for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
            sizes.push_back(font->FontSize);
        return sizes;
    }

    ImGuiContext* context;
};

// The colours theme 0 does not write; they keep whatever the theme before it left there.
const ImGuiCol TableColours[] = {ImGuiCol_TableHeaderBg, ImGuiCol_TableBorderStrong, ImGuiCol_TableBorderLight,
                                 ImGuiCol_TableRowBg, ImGuiCol_TableRowBgAlt};

bool isTableColour(ImGuiCol index) {
    for (ImGuiCol t : TableColours)
        if (t == index)
            return true;
    return false;
}

} // namespace

TEST_F(ThemeTest, TurquoiseLeafWritesItsTable) {
    applyTheme(0);
    expectColour(ImGuiCol_Text, {0.95f, 0.95f, 0.95f, 1.f});
    expectColour(ImGuiCol_WindowBg, {0.f, 0.f, 0.f, 0.85f});
    expectColour(ImGuiCol_Border, {0.5f, 1.f, 0.7f, 0.8f});
    expectColour(ImGuiCol_TitleBgActive, {0.3f, 0.65f, 0.5f, 0.87f});
    expectColour(ImGuiCol_ButtonActive, {0.24f, 0.79f, 0.51f, 1.f});
    expectColour(ImGuiCol_PlotHistogramHovered, {1.f, 0.6f, 0.f, 1.f});
    expectColour(ImGuiCol_ModalWindowDimBg, {0.2f, 0.2f, 0.2f, 0.35f});
    // The tab colours are blends of the header and title colours.
    expectColour(ImGuiCol_Tab, {0.308f, 0.658f, 0.512f, 0.786f});
    expectColour(ImGuiCol_TabActive, {0.336f, 0.686f, 0.544f, 0.842f});
    // The unfocused tabs blend again, from the two tab colours above towards the inactive title
    // colour. A title red of 0.2 fits both: 0.2 x 0.308 + 0.8 x 0.2 = 0.2216 here, and 0.6 x 0.336
    // + 0.4 x 0.2 = 0.2816 below.
    expectColour(ImGuiCol_TabUnfocused, {0.2216f, 0.5716f, 0.4224f, 0.8212f});
    expectColour(ImGuiCol_TabUnfocusedActive, {0.2816f, 0.6316f, 0.4864f, 0.8372f});
}

TEST_F(ThemeTest, StockThemesAndUnknownIndex) {
    ImGuiStyle dark;
    ImGui::StyleColorsDark(&dark);
    ImGuiStyle classic;
    ImGui::StyleColorsClassic(&classic);

    // Classic goes first because the context already starts out dark: applying theme 1 straight
    // away would pass even if it wrote nothing.
    applyTheme(2);
    for (ImGuiCol i = 0; i < ImGuiCol_COUNT; ++i)
        EXPECT_TRUE(sameColours(ImGui::GetStyle(), classic, i)) << ImGui::GetStyleColorName(i);
    applyTheme(1);
    for (ImGuiCol i = 0; i < ImGuiCol_COUNT; ++i)
        EXPECT_TRUE(sameColours(ImGui::GetStyle(), dark, i)) << ImGui::GetStyleColorName(i);

    applyTheme(0);
    const ImGuiStyle turquoise = ImGui::GetStyle();
    // The nearest indices on either side of the valid range 0 to 2; both must leave the current
    // colours as they are.
    applyTheme(3);
    applyTheme(-1);
    for (ImGuiCol i = 0; i < ImGuiCol_COUNT; ++i)
        EXPECT_TRUE(sameColours(ImGui::GetStyle(), turquoise, i)) << ImGui::GetStyleColorName(i);
}

TEST_F(ThemeTest, TurquoiseLeafLeavesTheTableColoursOfThePreviousTheme) {
    ImGuiStyle dark;
    ImGui::StyleColorsDark(&dark);
    ImGuiStyle classic;
    ImGui::StyleColorsClassic(&classic);

    applyTheme(0); // at start-up: ImGui's dark defaults remain in the tables
    const ImGuiStyle afterDark = ImGui::GetStyle();
    applyTheme(2);
    // The same theme again, now on top of classic, so the two snapshots differ only in what theme
    // 0 leaves alone.
    applyTheme(0);
    const ImGuiStyle afterClassic = ImGui::GetStyle();

    for (ImGuiCol i = 0; i < ImGuiCol_COUNT; ++i) {
        if (isTableColour(i)) {
            EXPECT_TRUE(sameColours(afterDark, dark, i)) << ImGui::GetStyleColorName(i);
            EXPECT_TRUE(sameColours(afterClassic, classic, i)) << ImGui::GetStyleColorName(i);
        } else {
            // A colour that theme 0 failed to write would keep its dark value in one snapshot and
            // its classic value in the other.
            EXPECT_TRUE(sameColours(afterDark, afterClassic, i))
                << ImGui::GetStyleColorName(i) << " depends on the theme applied before";
        }
    }
}

TEST_F(ThemeTest, FixedStyleSurvivesThemeSwitches) {
    applyTheme(0);
    // Called once only: the loop then switches to every theme without repeating it, so applyTheme
    // must not reset any of these values.
    applyFixedStyle();
    for (int theme : {2, 1, 0, 2}) {
        applyTheme(theme);
        const ImGuiStyle& s = ImGui::GetStyle();
        EXPECT_EQ(s.WindowMinSize.x, 128.f);
        EXPECT_EQ(s.WindowMinSize.y, 32.f);
        EXPECT_EQ(s.WindowTitleAlign.x, 0.005f);
        EXPECT_EQ(s.WindowTitleAlign.y, 0.5f);
        EXPECT_EQ(s.WindowMenuButtonPosition, ImGuiDir_None);
        EXPECT_EQ(s.FramePadding.x, 6.f);
        EXPECT_EQ(s.FramePadding.y, 4.f);
        EXPECT_EQ(s.FrameRounding, 3.f) << "after theme " << theme;
    }
}

TEST_F(ThemeTest, EditorFontReplacesTheAtlas) {
    ImGuiIO& io = ImGui::GetIO();
    const std::string font = std::string(ORN_SOURCE_DIR) + "/Res/Montserrat.ttf";
    io.Fonts->AddFontDefault();
    // Points the default at a font in the old atlas, so that the load has a pointer to clear; left
    // in place it would dangle.
    io.FontDefault = io.Fonts->Fonts[0];

    if (!std::filesystem::exists(font))
        GTEST_SKIP() << font << " is not in this checkout";
    ASSERT_TRUE(loadEditorFont(font.c_str(), 18)) << font;
    EXPECT_EQ(io.FontDefault, nullptr) << "the old default font was freed with the atlas";
    // A single entry shows that the font added above is gone, not merely joined by the new one.
    // The call also builds the atlas, which the glyph lookups below need.
    EXPECT_EQ(builtFontSizes(), std::vector<float>{18.f});
    EXPECT_STREQ(io.Fonts->ConfigData[0].Name, "Montserrat.ttf, 18px");

    // File names in other Latin scripts, with typographic punctuation and
    // currency signs, are drawn with the font's own glyphs, not as boxes.
    const ImFont* editorFont = io.Fonts->Fonts[0];
    struct Glyph {
        ImWchar code;
        const char* what;
    } glyphs[] = {{'A', "A"},
                  {0x00E9, "e acute"},
                  {0x00FC, "u umlaut"},
                  {0x00DF, "sharp s"},
                  {0x0142, "l stroke"},
                  {0x0219, "s comma below"},
                  {0x1EA1, "a dot below"},
                  {0x2013, "en dash"},
                  {0x201E, "low quotation mark"},
                  {0x20AC, "euro sign"}};
    // The plain lookup would return the fallback glyph for a missing character and hide the gap;
    // this one returns null.
    for (const Glyph& g : glyphs)
        EXPECT_NE(editorFont->FindGlyphNoFallback(g.code), nullptr) << g.what;
}

TEST_F(ThemeTest, MissingFontFallsBackToTheBuiltInFont) {
    orntest::TempDir dir;
    orntest::writeFile(dir.file("empty.ttf"), "");
    // A pipe with no writer: opening it to look would wait forever.
    ASSERT_EQ(mkfifo(dir.file("pipe.ttf").c_str(), 0600), 0);
    for (const std::string& path : {dir.file("missing.ttf"), dir.file("empty.ttf"), dir.file("pipe.ttf")}) {
        EXPECT_FALSE(loadEditorFont(path.c_str(), 20)) << path;
        // The load reports failure but still leaves a usable font at the requested size. The
        // context is shared by all three paths, so one entry each time also shows that a failed
        // load replaces the previous font instead of adding to it.
        EXPECT_EQ(builtFontSizes(), std::vector<float>{20.f}) << path;
    }
    EXPECT_FALSE(loadEditorFont(nullptr, 0));
    EXPECT_EQ(builtFontSizes(), std::vector<float>{1.f}) << "a size below one pixel is raised to one";
}
