// Tile editing through the running editor: the Tiles section's widgets and
// hotkeys, painting in the Main view, undo and redo, the whole-map requests,
// and the tile-map Export and Import dialogs.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"
#include "tilemap/TileMap.h"

namespace {

using orntest::EditorHarness;

// A level "meadow" with a strip of twelve 8 x 8 tiles (so the palette has
// hotkeys for entries 0 ... 9 and two entries without), a file "river.tmap"
// in the level folder, and a 6 x 4 tile map "ground" of 16 x 16 tiles,
// selected with only its Tiles section open.
class TileEditingUI : public ::testing::Test {
protected:
    EditorHarness h;
    TileMap* map = nullptr;

    Scene& scene() { return h.editor->scene; }
    PropertiesPanel& panel() { return h.editor->scene.properties; }

    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        std::filesystem::create_directories("Projects/meadow");
        sf::Image strip;
        strip.create(12 * 8, 8);
        for (unsigned x = 0; x < 12 * 8; ++x)
            for (unsigned y = 0; y < 8; ++y)
                strip.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(20 * (x / 8)), 120, 200));
        ASSERT_TRUE(strip.saveToFile("Projects/meadow/strip.png"));
        // 2 x 1 grid [7, 8].
        orntest::writeBytes("Projects/meadow/river.tmap", {2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 8, 0});
        h.openNewLevel("meadow");

        ASSERT_TRUE(scene().createFromFile("", "Projects/meadow/strip.png", KindTexture));
        scene().items["ground"].texture = &scene().assets["meadow/strip.png"].texture;
        ASSERT_TRUE(scene().createItem("ground", KindTileMap));
        map = scene().items["ground"].tileMap.get();
        map->textureTileWidth = map->textureTileHeight = 8;
        map->tileWidth = map->tileHeight = 16;
        map->resize({6, 4});
        map->needsRebuild = true;
        scene().items["ground"].selected = true;
        scene().select("ground", KindTileMap);
        panel().openSections = 1u << PropertiesPanel::Tiles;
        panel().iconSize = 24;
        h.frames(1);
        // Room for the whole section, palette included, without scrolling.
        ImGui::SetWindowPos("Properties", ImVec2(820.f, 24.f));
        ImGui::SetWindowSize("Properties", ImVec2(460.f, 696.f));
        ImGui::FocusWindow(ImGui::FindWindowByName("Properties")); // above "Scene assets"
        h.frames(1);
        ASSERT_EQ(panel().palette.size(), 12u);
    }

    void enterEditMode() {
        ASSERT_TRUE(h.clickWidget("Properties", "Edit mode"));
        ASSERT_TRUE(panel().editMode);
        h.frames(1);
    }

    // Window pixel over the middle of cell (x, y) of the map in edit view.
    sf::Vector2i cell(int x, int y) const { return h.worldToWindow(sf::Vector2f(16.f * x + 8.f, 16.f * y + 8.f)); }

    // ImGui's double-click time, measured on the frame time the harness steps.
    static sf::Time doubleClickTime() { return sf::seconds(ImGui::GetIO().MouseDoubleClickTime); }

    // A quick double-click on "Clear [Double click]".
    void doubleClickClear() {
        ASSERT_TRUE(h.doubleClickWidget("Properties", "Clear [Double click]"));
        h.frames(3);
    }

    void pressWidget(const std::string& window, const std::string& label) {
        ImVec2 min, max;
        ASSERT_TRUE(uiprobe::rect(window, label, min, max)) << label;
        const int x = static_cast<int>((min.x + max.x) / 2.f), y = static_cast<int>((min.y + max.y) / 2.f);
        h.mouseMove(x, y);
        h.frames(2);
        h.mouseDown(x, y);
    }

    std::uint16_t tile(unsigned x, unsigned y) const { return map->tiles[x][y]; }

    // A press on cell `from`, a move to `to` in one frame each, the release there.
    void dragCells(sf::Vector2i from, sf::Vector2i to) {
        h.mouseMove(cell(from.x, from.y).x, cell(from.x, from.y).y);
        h.frames(1);
        h.mouseDown(cell(from.x, from.y).x, cell(from.x, from.y).y);
        h.frames(1);
        h.mouseMove(cell(to.x, to.y).x, cell(to.x, to.y).y);
        h.frames(1);
        h.mouseUp(cell(to.x, to.y).x, cell(to.x, to.y).y);
        h.frames(2);
    }
    void clickCell(int x, int y) { dragCells({x, y}, {x, y}); }

    // The saved text of the level now.
    std::string saved() { return scene().projectText(); }

    // The gesture just made is one step: undo gives back `before`, redo `after`.
    void expectOneStep(const std::string& before, const std::string& what) {
        const std::string after = saved();
        EXPECT_NE(after, before) << what;
        ASSERT_TRUE(scene().undo()) << what;
        EXPECT_EQ(saved(), before) << what << ": undo";
        ASSERT_TRUE(scene().redo()) << what;
        EXPECT_EQ(saved(), after) << what << ": redo";
    }

    // Every cell of the map as "tile" or "tile/flags".
    std::string cells() const {
        std::string out;
        for (unsigned y = 0; y < map->height; ++y) {
            for (unsigned x = 0; x < map->width; ++x) {
                const TileCell c = map->cell(x, y);
                out += (x ? " " : "") + (c.tile == TileMap::EmptyTile ? std::string("-") : std::to_string(c.tile));
                if (c.flip)
                    out += "/" + std::to_string(c.flip);
            }
            out += "\n";
        }
        return out;
    }
};

// An imported map of 1000 x 1000 (beyond the "Map size" field's range) shown
// in the General section keeps its size when only the Z layer changes.
TEST_F(TileEditingUI, ALargeMapKeepsItsSizeThroughAnEditOfTheLayer) {
    map->resize({1000, 1000});
    map->tiles[999][999] = 5;
    scene().refreshProperties();
    panel().openSections = 1u << PropertiesPanel::General;
    h.frames(2);
    EXPECT_EQ(panel().mapSize[0], 1000);
    EXPECT_EQ(panel().mapSize[1], 1000);
    panel().layer = 9;
    panel().itemChanged = true;
    h.frames(2);
    EXPECT_EQ(scene().items["ground"].layer, 9);
    EXPECT_EQ(map->width, 1000u);
    EXPECT_EQ(map->height, 1000u);
    EXPECT_EQ(tile(999, 999), 5);
}

TEST_F(TileEditingUI, StrokePaintsCellsUnderTheCursorAndTakesOneSnapshot) {
    enterEditMode();
    // Edit mode shows the map around its middle.
    EXPECT_TRUE(map->editView);
    EXPECT_EQ(h.editor->camera.center(), sf::Vector2f(48.f, 32.f));
    panel().selectedTile = 5;
    const History& history = scene().edits.history;
    const std::size_t before = history.size();

    h.mouseDown(cell(1, 1).x, cell(1, 1).y);
    h.frames(1);
    for (int x = 2; x <= 3; ++x) {
        h.mouseMove(cell(x, 1).x, cell(x, 1).y);
        h.frames(1);
    }
    h.mouseUp(cell(3, 1).x, cell(3, 1).y);
    h.frames(2);

    for (unsigned x = 0; x < 6; ++x)
        for (unsigned y = 0; y < 4; ++y)
            EXPECT_EQ(tile(x, y), (y == 1 && x >= 1 && x <= 3) ? 5 : 0) << x << "," << y;
    EXPECT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.undoText(), "Paint ground");
    // The painted tile's geometry shows tile 5 of the strip.
    EXPECT_EQ(map->tileVertices(2, 1)[0].texCoords, sf::Vector2f(40.f + TileMap::TexelInset, TileMap::TexelInset));
    // Painting picks nothing: the map stays selected and in edit mode.
    EXPECT_EQ(scene().selectedKind, KindTileMap);
    EXPECT_TRUE(panel().editMode);

    // Control + left button paints as well and does not move the map.
    const sf::Vector2f position = map->getPosition();
    h.keyDown(sf::Keyboard::LControl, true);
    h.mouseDown(cell(0, 0).x, cell(0, 0).y);
    h.frames(1);
    h.mouseMove(cell(4, 3).x, cell(4, 3).y);
    h.frames(1);
    h.mouseUp(cell(4, 3).x, cell(4, 3).y);
    h.keyUp(sf::Keyboard::LControl, true);
    h.frames(2);
    EXPECT_EQ(map->getPosition(), position);
    EXPECT_EQ(tile(0, 0), 5);
    EXPECT_EQ(tile(4, 3), 5);

    // Clearing the selection (Q) ends edit mode and puts the map back in its place.
    h.tap(sf::Keyboard::Q);
    EXPECT_EQ(scene().selectedKind, KindNone);
    EXPECT_FALSE(panel().editMode);
    EXPECT_FALSE(map->editView);
}

// A stroke whose button comes up over a panel ends there: it is one step,
// and undoing it leaves nothing painted.
TEST_F(TileEditingUI, AStrokeReleasedOverAPanelEnds) {
    enterEditMode();
    panel().selectedTile = 5;
    const History& history = scene().edits.history;
    const std::size_t before = history.size();
    h.mouseDown(cell(0, 0).x, cell(0, 0).y);
    h.frames(1);
    h.mouseMove(cell(1, 0).x, cell(1, 0).y);
    h.frames(1);
    sf::Vector2i panelPoint;
    ASSERT_TRUE(h.widgetCentre("Properties", "Edit mode", panelPoint));
    h.mouseMove(panelPoint.x + 200, panelPoint.y + 200);
    h.frames(1);
    h.mouseUp(panelPoint.x + 200, panelPoint.y + 200);
    h.frames(2);
    ASSERT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.undoText(), "Paint ground");
    EXPECT_EQ(tile(0, 0), 5);
    ASSERT_TRUE(scene().undo());
    EXPECT_EQ(tile(0, 0), 0);
    EXPECT_EQ(tile(1, 0), 0);
}

// The Tiles section's Undo and Redo act on the map's own tile steps only:
// another step next in the history (an item added) greys them and is left to
// Ctrl+Z and the Edit menu.
TEST_F(TileEditingUI, TheSectionsUndoAndRedoTakeOnlyTheMapsTileSteps) {
    enterEditMode();
    LevelEdits& edits = scene().edits;
    ASSERT_TRUE(edits.addItem("tree", KindSprite, "", TileMapShape{}));
    h.frames(1);
    EXPECT_EQ(edits.tileStepToUndo("ground"), "");
    ASSERT_TRUE(h.clickWidget("Properties", "Undo"));
    EXPECT_TRUE(scene().items.contains("tree")); // greyed: nothing undone

    panel().selectedTile = 4;
    h.mouseDown(cell(2, 2).x, cell(2, 2).y);
    h.frames(1);
    h.mouseUp(cell(2, 2).x, cell(2, 2).y);
    h.frames(2);
    ASSERT_EQ(tile(2, 2), 4);
    EXPECT_EQ(edits.tileStepToUndo("ground"), "Paint ground");
    EXPECT_EQ(edits.tileStepToUndo("tree"), "");
    ASSERT_TRUE(h.clickWidget("Properties", "Undo"));
    EXPECT_EQ(tile(2, 2), 0);
    EXPECT_EQ(edits.tileStepToRedo("ground"), "Paint ground");
    ASSERT_TRUE(h.clickWidget("Properties", "Undo")); // the next step is "Add tree": greyed
    EXPECT_TRUE(scene().items.contains("tree"));
    ASSERT_TRUE(h.clickWidget("Properties", "Redo"));
    EXPECT_EQ(tile(2, 2), 4);
    EXPECT_TRUE(panel().editMode);
}

// With Control held, the section keys are shortcuts of their own: Ctrl+S
// saves without opening the next section or leaving edit mode.
TEST_F(TileEditingUI, ControlWithASectionKeyIsNotTheBareKey) {
    enterEditMode();
    ImGui::FocusWindow(ImGui::FindWindowByName("Properties"));
    h.frames(1);
    const std::uint32_t sections = panel().openSections;
    for (sf::Keyboard::Key key : {sf::Keyboard::S, sf::Keyboard::W, sf::Keyboard::Down, sf::Keyboard::V}) {
        h.tap(key, true);
        EXPECT_EQ(panel().openSections, sections) << key;
        EXPECT_TRUE(panel().editMode) << key;
        EXPECT_TRUE(scene().items["ground"].visible) << key;
    }
    EXPECT_TRUE(std::filesystem::exists("Projects/meadow.orn")); // Ctrl+S saved
    h.tap(sf::Keyboard::S);                                      // the bare key walks on
    EXPECT_NE(panel().openSections, sections);
}

// The mouse may move several cells between two frames: the stroke paints
// every cell on the line between the positions, across and diagonally.
TEST_F(TileEditingUI, AFastStrokeLeavesNoGaps) {
    enterEditMode();
    panel().selectedTile = 6;
    h.mouseDown(cell(0, 0).x, cell(0, 0).y);
    h.frames(1);
    h.mouseMove(cell(5, 0).x, cell(5, 0).y); // five cells in one frame
    h.frames(1);
    h.mouseMove(cell(2, 3).x, cell(2, 3).y); // three down and three back
    h.frames(1);
    h.mouseUp(cell(2, 3).x, cell(2, 3).y);
    h.frames(2);
    for (unsigned x = 0; x < 6; ++x)
        EXPECT_EQ(tile(x, 0), 6) << x;
    EXPECT_EQ(tile(4, 1), 6);
    EXPECT_EQ(tile(3, 2), 6);
    EXPECT_EQ(tile(2, 3), 6);
    EXPECT_EQ(tile(0, 3), 0);                                    // off the line
    EXPECT_EQ(scene().edits.history.undoText(), "Paint ground"); // one step
    ASSERT_TRUE(scene().undo());
    EXPECT_EQ(tile(3, 0), 0);
}

// A moved and rotated map is edited where it is: edit mode centres the view
// on its middle, and a stroke paints the cells under the cursor through the
// map's transform.
TEST_F(TileEditingUI, AMovedRotatedMapIsPaintedWhereItIs) {
    map->setPosition(300.f, 100.f);
    map->setRotation(90.f);
    enterEditMode();
    const sf::Transform& placed = map->getTransform();
    const sf::Vector2f middle = placed.transformPoint(48.f, 32.f);
    EXPECT_NEAR(h.editor->camera.center().x, middle.x, 0.01f);
    EXPECT_NEAR(h.editor->camera.center().y, middle.y, 0.01f);
    panel().selectedTile = 4;
    // Cells (0, 2), (1, 2) and (2, 2) in one stroke; the map's rows run
    // leftwards on screen.
    const auto at = [&](unsigned x, unsigned y) {
        return h.worldToWindow(placed.transformPoint(16.f * x + 8.f, 16.f * y + 8.f));
    };
    h.mouseDown(at(0, 2).x, at(0, 2).y);
    h.frames(1);
    for (unsigned x = 1; x <= 2; ++x) {
        h.mouseMove(at(x, 2).x, at(x, 2).y);
        h.frames(1);
    }
    h.mouseUp(at(2, 2).x, at(2, 2).y);
    h.frames(2);
    for (unsigned x = 0; x < 6; ++x)
        for (unsigned y = 0; y < 4; ++y)
            EXPECT_EQ(tile(x, y), (y == 2 && x <= 2) ? 4 : 0) << x << "," << y;
    EXPECT_EQ(scene().edits.history.undoText(), "Paint ground");
    // The map has not moved.
    EXPECT_EQ(map->getPosition(), sf::Vector2f(300.f, 100.f));
}

// "Eraser" paints cells empty, one step per stroke like any tile.
TEST_F(TileEditingUI, EraserStrokeEmptiesCellsAndUndoBringsThemBack) {
    for (auto& column : map->tiles)
        std::fill(column.begin(), column.end(), std::uint16_t(3));
    map->needsRebuild = true;
    enterEditMode();
    ASSERT_TRUE(h.clickWidget("Properties", "Eraser"));
    h.frames(1);
    EXPECT_EQ(panel().selectedTile, TileMap::EmptyTile);
    const std::size_t before = scene().edits.history.size();
    h.mouseDown(cell(0, 2).x, cell(0, 2).y);
    h.frames(1);
    h.mouseMove(cell(1, 2).x, cell(1, 2).y);
    h.frames(1);
    h.mouseUp(cell(1, 2).x, cell(1, 2).y);
    h.frames(2);
    for (unsigned x = 0; x < 6; ++x)
        for (unsigned y = 0; y < 4; ++y)
            EXPECT_EQ(tile(x, y), (y == 2 && x <= 1) ? TileMap::EmptyTile : 3) << x << "," << y;
    EXPECT_EQ(scene().edits.history.size(), before + 1);
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(tile(0, 2), 3);
    EXPECT_EQ(tile(1, 2), 3);
}

// A strip packed from a sheet of 5 columns is laid out as that grid: tile 5
// starts the second row under tile 0. Control and the wheel over the palette
// zoom its icons; a click on a tile of the second row chooses it.
TEST_F(TileEditingUI, PaletteShowsASheetAsItsGridAndZooms) {
    map->sheetColumns = 5;
    enterEditMode();
    h.frames(1);
    ImVec2 min0, max0, min1, max1, min5, max5;
    ASSERT_TRUE(uiprobe::rect("Properties", "Tile 0", min0, max0));
    ASSERT_TRUE(uiprobe::rect("Properties", "Tile 1", min1, max1));
    ASSERT_TRUE(uiprobe::rect("Properties", "Tile 5", min5, max5));
    EXPECT_FLOAT_EQ(min5.x, min0.x);
    EXPECT_GT(min5.y, max0.y - 1.f);
    EXPECT_FLOAT_EQ(min1.y, min0.y);
    EXPECT_GT(min1.x, max0.x - 1.f);
    EXPECT_FLOAT_EQ(max0.x - min0.x, 24.f);

    sf::Vector2i palette;
    ASSERT_TRUE(h.widgetCentre("Properties", "Tile 0", palette));
    h.mouseMove(palette.x, palette.y);
    h.frames(1);
    h.keyDown(sf::Keyboard::LControl, true);
    h.frames(1);
    h.wheel(1.f, palette.x, palette.y);
    h.frames(2);
    h.keyUp(sf::Keyboard::LControl);
    h.frames(2);
    EXPECT_EQ(panel().iconSize, 30);
    ASSERT_TRUE(uiprobe::rect("Properties", "Tile 0", min0, max0));
    EXPECT_FLOAT_EQ(max0.x - min0.x, 30.f);

    ASSERT_TRUE(h.clickWidget("Properties", "Tile 7"));
    h.frames(1);
    EXPECT_EQ(panel().selectedTile, 7);
}

TEST_F(TileEditingUI, UndoAndRedoByControlZAndControlY) {
    enterEditMode();
    panel().selectedTile = 3;
    h.click(cell(2, 2).x, cell(2, 2).y);
    ASSERT_EQ(tile(2, 2), 3);

    const History& history = scene().edits.history;
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(tile(2, 2), 0);
    EXPECT_FALSE(history.canUndo());
    h.tap(sf::Keyboard::Z, true); // nothing further back
    EXPECT_EQ(history.position(), 0u);
    h.tap(sf::Keyboard::Y, true);
    EXPECT_EQ(tile(2, 2), 3);
    EXPECT_FALSE(history.canRedo());
    // Undo and redo keep tile edit mode and the map selected.
    EXPECT_TRUE(panel().editMode);
    EXPECT_EQ(scene().selectedName, "ground");

    // Z without Control is no undo; the buttons do the same as the keys.
    h.tap(sf::Keyboard::Z);
    EXPECT_EQ(tile(2, 2), 3);
    ASSERT_TRUE(h.clickWidget("Properties", "Undo"));
    EXPECT_EQ(tile(2, 2), 0);
    ASSERT_TRUE(h.clickWidget("Properties", "Redo"));
    EXPECT_EQ(tile(2, 2), 3);
}

// A click takes five passes; what lies between two clicks decides whether
// ImGui sees a double click: frames of the editor's time or one long frame of
// a stalled machine count alike.
TEST_F(TileEditingUI, ClearNeedsTwoClicksWithinTheDoubleClickTime) {
    enterEditMode();
    panel().selectedTile = 6;
    const struct {
        const char* name;
        int clicks;
        sf::Time frames; // of passes between the clicks
        sf::Time stall;  // without a pass, before the second click
        bool clears;
    } cases[] = {
        {"one click", 1, sf::Time::Zero, sf::Time::Zero, false},
        {"two clicks in a row", 2, sf::Time::Zero, sf::Time::Zero, true},
        {"two clicks half the double-click time apart", 2, doubleClickTime() / 2.f, sf::Time::Zero, true},
        {"two clicks further apart than the double-click time", 2, doubleClickTime(), sf::Time::Zero, false},
        {"a stall of the double-click time between two clicks", 2, sf::Time::Zero, doubleClickTime(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& column : map->tiles)
            std::fill(column.begin(), column.end(), 0);
        map->needsRebuild = true;
        h.stall(2.f * doubleClickTime()); // no earlier click pairs with these
        for (int click = 0; click < c.clicks; ++click) {
            if (click > 0) {
                ASSERT_TRUE(h.runFor(c.frames));
                h.stall(c.stall);
            }
            ASSERT_TRUE(h.clickWidget("Properties", "Clear [Double click]"));
        }
        h.frames(2);
        for (unsigned x = 0; x < 6; ++x)
            for (unsigned y = 0; y < 4; ++y)
                EXPECT_EQ(tile(x, y), c.clears ? 6 : 0) << x << "," << y;
        EXPECT_FALSE(panel().clearRequested);
    }
    EXPECT_EQ(scene().edits.history.undoText(), "Fill ground");
}

TEST_F(TileEditingUI, ReplaceThreeBySevenInTheFrameTheSecondTileIsChosen) {
    enterEditMode();
    map->tiles[0][0] = map->tiles[4][2] = 3;
    map->tiles[1][1] = 2;
    map->needsRebuild = true;
    h.tap(sf::Keyboard::Num4);
    ASSERT_EQ(panel().selectedTile, 3);
    ASSERT_TRUE(h.clickWidget("Properties", "Replace selected"));
    ASSERT_EQ(panel().replaceState, PropertiesPanel::ReplaceState::WaitingForSecondTile);
    h.frames(1);

    pressWidget("Properties", "Tile 7");
    h.frames(1);
    EXPECT_EQ(panel().selectedTile, 7);
    EXPECT_EQ(panel().replaceState, PropertiesPanel::ReplaceState::Idle);
    EXPECT_EQ(tile(0, 0), 7);
    EXPECT_EQ(tile(4, 2), 7);
    EXPECT_EQ(tile(1, 1), 2);
    h.mouseUp(0, 0);
    h.frames(1);

    // Cancelling leaves the map as it is.
    ASSERT_TRUE(h.clickWidget("Properties", "Replace selected"));
    ASSERT_TRUE(h.clickWidget("Properties", "Select second tile or cancel"));
    EXPECT_EQ(panel().replaceState, PropertiesPanel::ReplaceState::Idle);
    ASSERT_TRUE(h.clickWidget("Properties", "Tile 2"));
    EXPECT_EQ(tile(1, 1), 2);
    EXPECT_EQ(tile(0, 0), 7);
}

TEST_F(TileEditingUI, MoveButtonsShiftTheWholeMap) {
    enterEditMode();
    const struct {
        const char* button;
        unsigned x, y; // where the marker at (2, 1) ends up
    } cases[] = {{"Left", 1, 1}, {"Right", 3, 1}, {"Up", 2, 0}, {"Down", 2, 2}};
    for (const auto& c : cases) {
        for (auto& column : map->tiles)
            std::fill(column.begin(), column.end(), 0);
        map->tiles[2][1] = 9;
        map->needsRebuild = true;
        const std::size_t current = scene().edits.history.position();
        ASSERT_TRUE(h.clickWidget("Properties", c.button)) << c.button;
        for (unsigned x = 0; x < 6; ++x)
            for (unsigned y = 0; y < 4; ++y)
                EXPECT_EQ(tile(x, y), (x == c.x && y == c.y) ? 9 : 0) << c.button << " " << x << "," << y;
        EXPECT_EQ(scene().edits.history.position(), current + 1) << c.button;
        EXPECT_EQ(panel().moveRequest, TileShift::None);
    }
}

TEST_F(TileEditingUI, PaletteHotkeysAndEscapeWithoutTheSavePrompt) {
    enterEditMode();
    h.tap(sf::Keyboard::Num5);
    EXPECT_EQ(panel().selectedTile, 4);
    h.tap(sf::Keyboard::Escape);
    EXPECT_EQ(panel().selectedTile, 9);
    EXPECT_EQ(h.editor->state, StateNone);
    ASSERT_TRUE(h.clickWidget("Properties", "Tile 11")); // no hotkey, but a click chooses it
    EXPECT_EQ(panel().selectedTile, 11);

    // Digits typed while a dialog is open belong to the dialog.
    h.editor->state = StateExport;
    h.frames(2);
    h.tap(sf::Keyboard::Num3);
    EXPECT_EQ(panel().selectedTile, 11);
    h.editor->state = StateNone;
    h.frames(1);

    // Outside edit mode Escape still asks to save.
    ASSERT_TRUE(h.clickWidget("Properties", "Edit mode"));
    ASSERT_FALSE(panel().editMode);
    h.tap(sf::Keyboard::Escape);
    EXPECT_EQ(panel().selectedTile, 11);
    EXPECT_EQ(h.editor->state, StateSave);
}

TEST_F(TileEditingUI, FileDroppedOnImportOpensImportWithItsPath) {
    h.frames(2);
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("Files", "river.tmap", min, max));
    const int sx = static_cast<int>((min.x + max.x) / 2.f), sy = static_cast<int>((min.y + max.y) / 2.f);
    ASSERT_TRUE(uiprobe::rect("Properties", "Import tilemap", min, max));
    const int tx = static_cast<int>((min.x + max.x) / 2.f), ty = static_cast<int>((min.y + max.y) / 2.f);

    h.mouseMove(sx, sy);
    h.frames(2);
    h.mouseDown(sx, sy);
    h.frames(1);
    for (int step = 1; step <= 6; ++step) {
        h.mouseMove(sx + (tx - sx) * step / 6, sy + (ty - sy) * step / 6);
        h.frames(1);
    }
    h.mouseUp(tx, ty);
    h.frames(1);
    EXPECT_EQ(panel().importFileName, "river.tmap");
    EXPECT_EQ(h.editor->state, StateImport); // 14 became 13 in the dialog dispatch
    EXPECT_EQ(bufferText(h.editor->buffers.import), "Projects/meadow/river.tmap");
    EXPECT_EQ(h.editor->buffers.import.size(), 256u);

    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Import", "Import"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(map->width, 2u);
    EXPECT_EQ(map->height, 1u);
    EXPECT_EQ(tile(0, 0), 7);
    EXPECT_EQ(tile(1, 0), 8);
    EXPECT_EQ(map->tileWidth, 16u); // the file carries only the grid
}

TEST_F(TileEditingUI, ExportThenImportThroughTheDialogsRoundTripsAndImportIsUndoable) {
    for (unsigned x = 0; x < 6; ++x)
        for (unsigned y = 0; y < 4; ++y)
            map->tiles[x][y] = static_cast<std::uint16_t>(x * 4 + y);
    map->tiles[5][3] = 65535;
    map->needsRebuild = true;
    const TileGrid exported = map->tiles;

    ASSERT_TRUE(h.clickWidget("Properties", "Export tilemap"));
    EXPECT_EQ(h.editor->state, StateExport);
    // Starts with the map's name in the level folder.
    EXPECT_EQ(bufferText(h.editor->buffers.exportName), "Projects/meadow/ground.tmap");
    ASSERT_TRUE(h.clickWidget("Export", "Save"));
    EXPECT_EQ(h.editor->state, StateNone);
    const std::vector<std::uint8_t> bytes = orntest::readBytes("Projects/meadow/ground.tmap");
    ASSERT_EQ(bytes.size(), 8u + 2u * 6u * 4u);
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(bytes[4], 4);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);

    // Another grid of the same size, then a different size: the import restores
    // the exported one exactly, and the panel follows the new size.
    enterEditMode();
    panel().selectedTile = 1;
    doubleClickClear();
    ASSERT_EQ(tile(0, 0), 1);
    ASSERT_TRUE(h.clickWidget("Properties", "Import tilemap"));
    EXPECT_EQ(h.editor->state, StateImport);
    setBuffer(h.editor->buffers.import, "Projects/meadow/ground.tmap");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Import", "Import"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(map->tiles, exported);
    EXPECT_EQ(panel().mapSize[0], 6);
    EXPECT_EQ(panel().mapSize[1], 4);

    // The import is one undo step: Ctrl+Z brings the filled grid back.
    h.tap(sf::Keyboard::Z, true);
    EXPECT_EQ(tile(0, 0), 1);
    EXPECT_EQ(tile(5, 3), 1);
    h.tap(sf::Keyboard::Y, true);
    EXPECT_EQ(map->tiles, exported);
}

// A damaged tile-map file is refused with what is wrong with it; the map stays.
TEST_F(TileEditingUI, ImportOfADamagedFileSaysWhatIsWrong) {
    const TileGrid before = map->tiles;
    orntest::writeBytes("Projects/meadow/short.tmap", {9, 0, 0, 0, 9, 0, 0, 0, 1, 0});
    ASSERT_TRUE(h.clickWidget("Properties", "Import tilemap"));
    ASSERT_EQ(h.editor->state, StateImport);
    setBuffer(h.editor->buffers.import, "Projects/meadow/short.tmap");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Import", "Import"));
    EXPECT_EQ(h.editor->state, StateImport);
    EXPECT_NE(
        h.editor->buffers.message.find("the header states 9 x 9 tiles (162 bytes of tiles) but 2 bytes follow it"),
        std::string::npos)
        << h.editor->buffers.message;
    EXPECT_EQ(map->tiles, before);
}

TEST_F(TileEditingUI, ExportToAnUnwritableNameKeepsTheDialogOpen) {
    ASSERT_TRUE(h.clickWidget("Properties", "Export tilemap"));
    setBuffer(h.editor->buffers.exportName, "Projects/meadow/no/such/folder/ground.tmap");
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Export", "Save"));
    EXPECT_EQ(h.editor->state, StateExport);
    EXPECT_FALSE(std::filesystem::exists("Projects/meadow/no"));
    EXPECT_FALSE(h.editor->buffers.message.empty());
    h.frames(1); // the dialog grows to show the message

    // The refusal belongs to that attempt: it is gone when the dialog reopens.
    ASSERT_TRUE(h.clickWidget("Export", "Cancel"));
    EXPECT_EQ(h.editor->state, StateNone);
    ASSERT_TRUE(h.clickWidget("Properties", "Export tilemap"));
    EXPECT_EQ(h.editor->state, StateExport);
    EXPECT_TRUE(h.editor->buffers.message.empty());
}

// X, Y and Z flip and turn the brush as Tiled does (Z: diagonal and
// horizontal, a quarter turn clockwise; Shift+Z the other way); the flags
// are painted with the tile, saved, and undone with it.
TEST_F(TileEditingUI, BrushFlipKeysPaintTurnedTilesAndUndoRestoresTheText) {
    constexpr std::uint8_t H = TileMap::FlipHorizontal, V = TileMap::FlipVertical, D = TileMap::FlipDiagonal;
    const struct {
        const char* what;
        std::vector<sf::Keyboard::Key> keys;
        bool shift;
        std::uint8_t flags;
    } cases[] = {
        {"X", {sf::Keyboard::X}, false, H},
        {"Y", {sf::Keyboard::Y}, false, V},
        {"Z", {sf::Keyboard::Z}, false, D | H},
        {"Z Z", {sf::Keyboard::Z, sf::Keyboard::Z}, false, H | V},
        {"Z Z Z Z", {sf::Keyboard::Z, sf::Keyboard::Z, sf::Keyboard::Z, sf::Keyboard::Z}, false, 0},
        {"X X", {sf::Keyboard::X, sf::Keyboard::X}, false, 0},
        {"Shift+Z", {sf::Keyboard::Z}, true, D | V},
        {"Z X", {sf::Keyboard::Z, sf::Keyboard::X}, false, D},
    };
    enterEditMode();
    int column = 0;
    for (const auto& c : cases) {
        h.tap(sf::Keyboard::Num3); // tile 2, unturned
        ASSERT_EQ(panel().selectedTile, 2) << c.what;
        if (c.shift)
            h.keyDown(sf::Keyboard::LShift);
        for (sf::Keyboard::Key key : c.keys)
            h.tap(key);
        if (c.shift)
            h.keyUp(sf::Keyboard::LShift);
        EXPECT_EQ(panel().brushFlip, c.flags) << c.what;
        const std::string before = saved();
        clickCell(column % 6, column / 6);
        EXPECT_EQ(map->cell(static_cast<unsigned>(column % 6), static_cast<unsigned>(column / 6)), TileCell(2, c.flags))
            << c.what;
        expectOneStep(before, c.what);
        ++column;
    }
    // Painting an unturned tile over a turned one takes its flags away; undo gives them back.
    h.tap(sf::Keyboard::Num3);
    const std::string before = saved();
    clickCell(0, 0);
    EXPECT_EQ(map->cell(0, 0), TileCell(2, 0));
    expectOneStep(before, "unturned over turned");
    EXPECT_NE(before.find("tilemap_flips"), std::string::npos);
}

// A rectangle dragged over the palette is the brush: a click paints it held
// by its middle cell, one step; the preview shows it under the cursor
// before, and the tool bar's keys choose the tools.
TEST_F(TileEditingUI, APaletteRectangleIsAStampWithAPreview) {
    panel().iconsPerRow = 4; // rows 0 1 2 3 / 4 5 6 7 / 8 9 10 11
    enterEditMode();
    sf::Vector2i from, to;
    ASSERT_TRUE(h.widgetCentre("Properties", "Tile 1", from));
    ASSERT_TRUE(h.widgetCentre("Properties", "Tile 6", to));
    h.drag(from, to);
    h.frames(1);
    const TileStamp brush = panel().brush();
    ASSERT_EQ(brush.width, 2u);
    ASSERT_EQ(brush.height, 2u);
    EXPECT_EQ(brush.cells, std::vector<TileCell>({1, 5, 2, 6}));

    // Hovering shows what a click would paint, and paints nothing.
    const std::string before = saved();
    h.mouseMove(cell(3, 2).x, cell(3, 2).y);
    h.frames(2);
    EXPECT_EQ(h.editor->scene.tilePreview, std::vector<CellValue>({{2, 1, 1}, {2, 2, 5}, {3, 1, 2}, {3, 2, 6}}));
    EXPECT_EQ(saved(), before);
    clickCell(3, 2);
    EXPECT_EQ(cells(), "0 0 0 0 0 0\n0 0 1 2 0 0\n0 0 5 6 0 0\n0 0 0 0 0 0\n");
    EXPECT_EQ(scene().edits.history.undoText(), "Paint ground");
    expectOneStep(before, "stamp");

    // Rotated a quarter turn (Z): rows "1 2 / 5 6" become "5 1 / 6 2", each
    // tile turned with them (diagonal + horizontal).
    h.tap(sf::Keyboard::Z);
    EXPECT_EQ(panel().brush().cells,
              std::vector<TileCell>({TileCell(5, 5), TileCell(6, 5), TileCell(1, 5), TileCell(2, 5)}));
    clickCell(1, 1);
    EXPECT_EQ(cells(), "5/5 1/5 0 0 0 0\n6/5 2/5 1 2 0 0\n0 0 5 6 0 0\n0 0 0 0 0 0\n");
    // At the map's corner only the part inside is painted.
    clickCell(5, 0);
    EXPECT_EQ(map->cell(4, 0), TileCell(6, 5));
    EXPECT_EQ(map->cell(5, 0), TileCell(2, 5));
    EXPECT_EQ(map->cell(5, 1), TileCell(0));
}

// Shift + drag with the stamp brush marks cells; Ctrl+C makes them the
// brush; a click elsewhere pastes them, flags and empty cells included.
TEST_F(TileEditingUI, ControlCCopiesMarkedCellsIntoTheBrush) {
    map->tiles[0][0] = 3;
    map->tiles[1][0] = TileMap::EmptyTile;
    map->tiles[0][1] = 7;
    map->tiles[1][1] = 8;
    map->flips.assign(6, std::vector<std::uint8_t>(4, 0));
    map->flips[1][1] = TileMap::FlipVertical;
    map->needsRebuild = true;
    enterEditMode();
    const sf::Vector2f centre = h.editor->camera.center();
    h.keyDown(sf::Keyboard::LShift);
    dragCells({0, 0}, {1, 1});
    h.keyUp(sf::Keyboard::LShift);
    EXPECT_TRUE(h.editor->scene.tileRegionShown);
    EXPECT_EQ(h.editor->scene.tileRegion, sf::IntRect(0, 0, 2, 2));
    const std::string before = saved(); // marking changes nothing
    h.mouseMove(cell(4, 2).x, cell(4, 2).y);
    h.frames(1);
    h.tap(sf::Keyboard::C, true);
    EXPECT_EQ(h.editor->camera.center(), centre); // Ctrl+C is not C
    EXPECT_FALSE(h.editor->scene.tileRegionShown);
    EXPECT_EQ(panel().brush().width, 2u);
    clickCell(4, 2); // held by its middle: cells (3 ... 4, 1 ... 2)
    EXPECT_EQ(cells(), "3 - 0 0 0 0\n7 8/2 0 3 - 0\n0 0 0 7 8/2 0\n0 0 0 0 0 0\n");
    expectOneStep(before, "copied stamp");
}

// Line and rectangle show what they will paint while dragged, paint it at
// the release as one step, and leave the map alone until then.
TEST_F(TileEditingUI, LineAndRectanglePaintAtTheRelease) {
    enterEditMode();
    h.tap(sf::Keyboard::Num5); // tile 4
    h.tap(sf::Keyboard::L);
    EXPECT_EQ(panel().tileTool, TileTool::Line);
    std::string before = saved();
    h.mouseMove(cell(0, 0).x, cell(0, 0).y);
    h.frames(1);
    h.mouseDown(cell(0, 0).x, cell(0, 0).y);
    h.frames(1);
    h.mouseMove(cell(5, 2).x, cell(5, 2).y);
    h.frames(2);
    EXPECT_EQ(h.editor->scene.tilePreview.size(), 6u); // (0,0) (1,0) (2,1) (3,1) (4,2) (5,2)
    EXPECT_EQ(saved(), before);
    h.mouseUp(cell(5, 2).x, cell(5, 2).y);
    h.frames(2);
    EXPECT_EQ(cells(), "4 4 0 0 0 0\n0 0 4 4 0 0\n0 0 0 0 4 4\n0 0 0 0 0 0\n");
    EXPECT_EQ(scene().edits.history.undoText(), "Line on ground");
    expectOneStep(before, "line");

    h.tap(sf::Keyboard::U);
    EXPECT_EQ(panel().tileTool, TileTool::Rectangle);
    h.tap(sf::Keyboard::Num2);                        // tile 1
    EXPECT_EQ(panel().tileTool, TileTool::Rectangle); // choosing a tile keeps the tool
    before = saved();
    dragCells({4, 3}, {1, 1}); // from any corner
    EXPECT_EQ(cells(), "4 4 0 0 0 0\n0 1 1 1 1 0\n0 1 1 1 1 4\n0 1 1 1 1 0\n");
    EXPECT_EQ(scene().edits.history.undoText(), "Rectangle on ground");
    expectOneStep(before, "rectangle");
}

// The bucket fills the region of the clicked cell's tile joined by edges;
// with Shift every cell of that tile. Each fill is one step.
TEST_F(TileEditingUI, BucketFillsTheRegionOrEveryCellOfTheTile) {
    // 1 1 0 0 2 2
    // 1 0 0 1 1 2
    // 1 1 1 1 0 0
    // 0 0 0 0 1 1
    const char* rows[] = {"110022", "100112", "111100", "000011"};
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 6; ++x)
            map->tiles[x][y] = static_cast<std::uint16_t>(rows[y][x] - '0');
    map->needsRebuild = true;
    enterEditMode();
    h.tap(sf::Keyboard::Num6); // tile 5
    h.tap(sf::Keyboard::K);
    EXPECT_EQ(panel().tileTool, TileTool::Bucket);
    std::string before = saved();
    clickCell(0, 0);
    EXPECT_EQ(cells(), "5 5 0 0 2 2\n5 0 0 5 5 2\n5 5 5 5 0 0\n0 0 0 0 1 1\n");
    EXPECT_EQ(scene().edits.history.undoText(), "Fill area of ground");
    expectOneStep(before, "contiguous");

    h.tap(sf::Keyboard::Num8); // tile 7
    before = saved();
    h.keyDown(sf::Keyboard::LShift);
    clickCell(2, 0); // a 0: every 0 of the map
    h.keyUp(sf::Keyboard::LShift);
    EXPECT_EQ(cells(), "5 5 7 7 2 2\n5 7 7 5 5 2\n5 5 5 5 7 7\n7 7 7 7 1 1\n");
    expectOneStep(before, "every cell of the tile");

    // A fill of a cell with its own tile changes nothing and makes no step.
    const std::size_t steps = scene().edits.history.size();
    clickCell(2, 0);
    EXPECT_EQ(scene().edits.history.size(), steps);
}

// Alt + click with any tool, or the picker, takes the cell's tile and flags
// into the brush; the next click paints them.
TEST_F(TileEditingUI, PickerTakesTheCellsTileAndFlags) {
    map->tiles[2][1] = 9;
    map->flips.assign(6, std::vector<std::uint8_t>(4, 0));
    map->flips[2][1] = TileMap::FlipDiagonal | TileMap::FlipHorizontal;
    map->tiles[5][3] = 4;
    map->needsRebuild = true;
    enterEditMode();
    const std::string before = saved();
    h.keyDown(sf::Keyboard::LAlt);
    clickCell(2, 1);
    h.keyUp(sf::Keyboard::LAlt);
    EXPECT_EQ(saved(), before); // picking paints nothing
    EXPECT_EQ(panel().brush().cells, std::vector<TileCell>({TileCell(9, 5)}));
    EXPECT_EQ(panel().selectedTile, 9);
    clickCell(0, 3);
    EXPECT_EQ(map->cell(0, 3), TileCell(9, 5));

    h.tap(sf::Keyboard::I);
    EXPECT_EQ(panel().tileTool, TileTool::Picker);
    clickCell(5, 3);
    EXPECT_EQ(panel().brush().cells, std::vector<TileCell>({TileCell(4)}));
    EXPECT_EQ(panel().tileTool, TileTool::Stamp); // back to painting
    clickCell(1, 0);
    EXPECT_EQ(map->cell(1, 0), TileCell(4));
    // The eraser by its key; a tile chosen afterwards paints again.
    h.tap(sf::Keyboard::O);
    EXPECT_EQ(panel().tileTool, TileTool::Eraser);
    clickCell(1, 0);
    EXPECT_EQ(tile(1, 0), TileMap::EmptyTile);
}

// Random mode paints each cell with a random tile of the brush; the same
// seed paints the same cells.
TEST_F(TileEditingUI, RandomModePaintsTheBrushsTilesBySeed) {
    panel().iconsPerRow = 4;
    enterEditMode();
    sf::Vector2i from, to;
    ASSERT_TRUE(h.widgetCentre("Properties", "Tile 1", from));
    ASSERT_TRUE(h.widgetCentre("Properties", "Tile 3", to));
    h.drag(from, to); // tiles 1, 2, 3
    h.frames(1);
    h.tap(sf::Keyboard::M);
    EXPECT_TRUE(panel().randomMode);
    h.tap(sf::Keyboard::U);
    const std::string before = saved();
    panel().tileRandom = TileRandom(42);
    dragCells({0, 0}, {5, 3});
    const std::string first = cells();
    const std::string after = saved();
    std::size_t seen[4] = {0, 0, 0, 0};
    for (unsigned x = 0; x < 6; ++x)
        for (unsigned y = 0; y < 4; ++y) {
            ASSERT_GE(tile(x, y), 1);
            ASSERT_LE(tile(x, y), 3);
            ++seen[tile(x, y)];
        }
    EXPECT_GT(seen[1], 0u);
    EXPECT_GT(seen[2], 0u);
    EXPECT_GT(seen[3], 0u);
    ASSERT_TRUE(scene().undo());
    EXPECT_EQ(saved(), before);
    panel().tileRandom = TileRandom(42);
    dragCells({0, 0}, {5, 3});
    EXPECT_EQ(cells(), first);
    EXPECT_EQ(saved(), after);
}

} // namespace
