// Every modal dialog keeps its content inside it, at the smallest, the usual
// and the largest font size: labels beside fields, button rows and texts are
// never cut off, and no dialog is larger than the window. At the usual size
// the dialogs keep their own sizes.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <filesystem>
#include <functional>
#include <imgui_internal.h>

#include "app/DialogText.h"
#include "app/Names.h"
#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

// One row of the table the test walks. `what` names the row in failure output; `prepare` runs
// before `state` is set, so the dialog's first frame already sees its data.
struct DialogCase {
    const char* what;
    EditorStateValue state;
    std::function<void(Editor&)> prepare; // sets what the dialog shows
};

// The rows run in order on one editor, and the test resets only the state between them. What a
// `prepare` writes is therefore not undone by the test, and a row that depends on a field has to
// set it itself.
std::vector<DialogCase> dialogCases() {
    // Captures both arguments by value because the returned function runs long after this call has
    // ended.
    auto fileKind = [](FileKind kind, int assetType) {
        return [kind, assetType](Editor& e) {
            e.files.selectedKind = kind;
            e.files.selectedFile = "grass.png";
            e.buffers.assetTypeIndex = assetType;
        };
    };
    auto none = [](Editor&) {};
    return {
        {"Settings", StateSettings, none},
        {"Add item: sprite", StateAddItem, [](Editor& e) { e.addItemKind = 0; }},
        {"Add item: tile map", StateAddItem, [](Editor& e) { e.addItemKind = 1; }},
        {"Add item: particle system", StateAddItem, [](Editor& e) { e.addItemKind = 2; }},
        {"New object: image as tile map", StateNewObject, fileKind(FileKind::Image, 0)},
        {"New object: image as sprite", StateNewObject, fileKind(FileKind::Image, 1)},
        {"New object: shader", StateNewObject, fileKind(FileKind::Shader, 0)},
        {"New object: particle file", StateNewObject, fileKind(FileKind::ParticleFile, 0)},
        {"New object: tile-map file", StateNewObject, fileKind(FileKind::TileMapFile, 0)},
        {"New object: other file", StateNewObject, fileKind(FileKind::Other, 0)},
        {"Add ext. item", StateAddExternal, none},
        {"Save", StateSave, none},
        {"About", StateAbout, none},
        {"New update!", StateUpdate,
         [](Editor& e) {
             e.updateInfo.latestVersion = {1, 4, 0};
             e.updateInfo.updateAbout = "Faster tiles\nNew particle editor\nBug fixes\n";
         }},
        {"New update! with a long line", StateUpdate,
         [](Editor& e) {
             // One line whose only newline is at the end, so this row strains the dialog's width
             // rather than its height.
             e.updateInfo.updateAbout = "Tile maps are painted faster, particle systems can be exported with "
                                        "their textures, and shader errors name the file they come from.\n";
         }},
        {"New update! with a long About text", StateUpdate,
         [](Editor& e) {
             // The loop below appends, so the text of the earlier update rows has to go first.
             // Even at 12 pixels, 120 lines need 1440 pixels, twice the window's height.
             e.updateInfo.updateAbout.clear();
             for (int i = 0; i < 120; ++i)
                 e.updateInfo.updateAbout += "Change " + std::to_string(i) + ": tiles, particles and shaders.\n";
         }},
        {"Unknown file", StateUnknownFile, none},
        {"Export", StateExport, none},
        {"Import", StateImport, none},
        {"Save shader as image", StateShaderImage, none},
        {"Set origin", StateSetOrigin, none},
        {"Import TMX", StateImportTmx,
         [](Editor& e) {
             e.files.selectedKind = FileKind::TmxFile;
             e.files.selectedFile = "town.tmx";
             // The file must exist before the dialog opens on it. The second tile, 2147483650, is
             // 2^31 + 2: tile 2 with the top bit set, which TMX uses for a horizontal flip.
             orntest::writeFile(
                 "Projects/lvl/town.tmx",
                 "<map width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\"><tileset firstgid=\"1\" "
                 "name=\"grass tiles with a long name\" tilewidth=\"32\" tileheight=\"32\"><image "
                 "source=\"grass.png\"/></tileset><layer name=\"Ground\" width=\"2\" height=\"1\"><data "
                 "encoding=\"csv\">1,2147483650</data></layer><objectgroup name=\"Spawn points\"/></map>");
         }},
        {"Export TMX", StateExportTmx, none},
        {"Export TMX: all tile maps", StateExportAllTmx, none},
        {"Level report", StateLoadReport,
         [](Editor& e) {
             // At 24 pixels, 40 lines take at least 960 pixels, more than the window's 720.
             e.loadReportLines.assign(
                 40, "The name \"twin\" is used by more than one item: the tile map is now \"twin2\".");
         }},
    };
}

// The parameter is the font size in pixels.
class DialogLayout : public ::testing::TestWithParam<int> {};

TEST_P(DialogLayout, ContentStaysInsideEveryDialog) {
    const int fontSize = GetParam();
    // The settings store a factor of the usual 16 pixels: 12 gives 0.75 and 24 gives 1.5.
    const float scale = fontSize / 16.f;
    EditorHarness h;
    // Has to be written before start() for the font size to take effect. 1280 and 720 are the
    // window limits checked below.
    orntest::writeFile("sett.txt", "0 1280 720 0 " + std::to_string(scale) + " 0 0 0 0 0 0 0 ");
    ASSERT_TRUE(h.start());
    // Without this check, a setting that was not taken up would let every parameter test the same
    // font.
    ASSERT_EQ(h.editor->settings.fontPixelSize, fontSize);
    Editor& e = *h.editor;
    h.openNewLevel("lvl");
    sf::Image picture;
    picture.create(64, 32, sf::Color::Green);
    ASSERT_TRUE(picture.saveToFile("Projects/lvl/grass.png"));
    // A selected sprite gives the dialogs that act on the selection something to show.
    ASSERT_TRUE(e.scene.createFromFile("tree", "Projects/lvl/grass.png", KindSprite));
    e.scene.items["tree"].selected = true;
    e.scene.select("tree", KindSprite);
    h.frames(2);

    for (const DialogCase& dialog : dialogCases()) {
        SCOPED_TRACE(dialog.what);
        dialog.prepare(e);
        e.state = dialog.state;
        // ImGui sizes a window from content measured in an earlier frame, so the layout needs a
        // few frames to settle.
        h.frames(4);
        // A dialog that closed or changed state by itself would otherwise be measured as if it
        // were open.
        ASSERT_EQ(e.state, dialog.state);
        const ImGuiWindow* window = ImGui::FindWindowByName(orn::dialogName(dialog.state));
        ASSERT_NE(window, nullptr);
        // ImGui also finds windows that are no longer drawn, so being found is not enough.
        ASSERT_TRUE(window->Active);
        // ImGui cuts a window's content half its padding inside its edge.
        const ImVec2 clipMax(window->Pos.x + window->Size.x - std::floor(window->WindowPadding.x * 0.5f),
                             window->Pos.y + window->Size.y - std::floor(window->WindowPadding.y * 0.5f));
        // CursorMaxPos is the furthest point the content reached; half a pixel allows for
        // rounding.
        EXPECT_LE(window->DC.CursorMaxPos.x, clipMax.x + 0.5f);
        EXPECT_LE(window->DC.CursorMaxPos.y, clipMax.y + 0.5f);
        EXPECT_GE(window->Pos.x, 0.f);
        EXPECT_GE(window->Pos.y, 0.f);
        EXPECT_LE(window->Pos.x + window->Size.x, 1280.f);
        EXPECT_LE(window->Pos.y + window->Size.y, 720.f);
        // Exact sizes hold only at the usual font; the other sizes just have to fit.
        if (fontSize == 16) {
            const sf::Vector2f rule = orn::dialogBaseSize(dialog.state, "");
            EXPECT_EQ(window->Size.x, rule.x);
            EXPECT_EQ(window->Size.y, rule.y);
        }
        if (dialog.state == StateUnknownFile) {
            // 50 x 30 pixels, larger only where the font needs it.
            ImVec2 min, max;
            ASSERT_TRUE(uiprobe::rect("Unknown file", "OK", min, max));
            const ImVec2 text = ImGui::CalcTextSize("OK");
            EXPECT_GE(max.x - min.x, std::max(50.f, text.x));
            EXPECT_GE(max.y - min.y, std::max(30.f, text.y));
            if (fontSize == 16) {
                EXPECT_EQ(max.x - min.x, 50.f);
                EXPECT_EQ(max.y - min.y, 30.f);
            }
        }
        // A frame without a dialog makes the next row open afresh, even when it uses the same
        // state, as the "Add item" rows do.
        e.state = StateNone;
        h.frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, DialogLayout, ::testing::Values(12, 16, 24));

} // namespace
