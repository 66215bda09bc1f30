// The scene's panels through real frames: level shortcuts while a name is
// typed, the gizmo tool across a deletion and in tile edit mode, where
// Control-drags of an item start and end, dragging a texture from the Scene
// assets tree onto the Properties panel, and dropping a file from the Files
// panel onto the Main view.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <imgui_internal.h>

#include "app/UiProbe.h"
#include "scene/InputState.h"
#include "scene/TransformType.h"
#include "support/EditorHarnessUI.h"
#include "tilemap/TileMap.h"

namespace {

using orntest::EditorHarness;

class ScenePanels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("lvl");
        image("red.png", sf::Color::Red, 40, 40);
        image("blue.png", sf::Color::Blue, 24, 16);
        Scene& scene = h.editor->scene;
        ASSERT_TRUE(scene.createFromFile("", "Projects/lvl/blue.png", KindTexture));
        ASSERT_TRUE(scene.createFromFile("tree", "Projects/lvl/red.png", KindSprite));
        scene.items["tree"].selected = true;
        scene.select("tree", KindSprite);
        h.frames(2);
    }

    void image(const std::string& name, sf::Color color, unsigned w, unsigned h) {
        sf::Image picture;
        picture.create(w, h, color);
        picture.saveToFile("Projects/lvl/" + name);
    }

    sf::Vector2i centreOf(const std::string& window, const std::string& label) {
        ImVec2 min, max;
        EXPECT_TRUE(uiprobe::rect(window, label, min, max)) << label;
        return sf::Vector2i(static_cast<int>((min.x + max.x) / 2.f), static_cast<int>((min.y + max.y) / 2.f));
    }

    // Presses at `from`, moves in steps to `to` and releases there.
    void drag(sf::Vector2i from, sf::Vector2i to) {
        h.mouseMove(from.x, from.y);
        h.frames(2);
        h.mouseDown(from.x, from.y);
        h.frames(2);
        for (int i = 1; i <= 8; ++i) {
            h.mouseMove(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            h.frames(1);
        }
        h.mouseUp(to.x, to.y);
        h.frames(2);
    }

    // A point inside the Files panel, near its bottom-right corner.
    sf::Vector2i nearFilesCorner() {
        const ImGuiWindow* window = ImGui::FindWindowByName("Files");
        EXPECT_NE(window, nullptr);
        if (!window)
            return sf::Vector2i();
        return sf::Vector2i(static_cast<int>(window->Pos.x + window->Size.x - 40.f),
                            static_cast<int>(window->Pos.y + window->Size.y - 30.f));
    }

    EditorHarness h;
};

TEST_F(ScenePanels, KeysTypedIntoTheItemNameGoIntoTheNameOnly) {
    Scene& scene = h.editor->scene;
    scene.properties.openSections = 1u << PropertiesPanel::General;
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Properties", "Item Name"));
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    const sf::Vector2f cameraBefore = h.editor->camera.center();
    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y); // resting over the Main view while typing
    h.frames(1);
    for (sf::Keyboard::Key key : {sf::Keyboard::Q, sf::Keyboard::V, sf::Keyboard::W, sf::Keyboard::E})
        h.tap(key);
    h.tap(sf::Keyboard::Delete, true); // deletes a word in the field
    h.tap(sf::Keyboard::D, true);

    ASSERT_TRUE(scene.items.contains("tree"));
    EXPECT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(scene.selectedKind, KindSprite);
    EXPECT_TRUE(scene.items["tree"].visible);
    EXPECT_EQ(h.editor->camera.center(), cameraBefore);
    EXPECT_EQ(h.editor->gizmo.mode, TransformType::NoTool);

    // Once the field lets the keys go, they act on the level again.
    h.tap(sf::Keyboard::Enter); // the field lets go
    h.frames(1);
    ASSERT_FALSE(ImGui::GetIO().WantTextInput);
    h.mouseMove(view.x, view.y);
    h.frames(1);
    h.tap(sf::Keyboard::V);
    EXPECT_FALSE(scene.items["tree"].visible);
    h.tap(sf::Keyboard::Q);
    EXPECT_EQ(scene.selectedKind, KindNone);
}

// Escape that closes an open combo or leaves a text field is used up there:
// it does not also ask to save and quit. The next Escape does.
TEST_F(ScenePanels, EscapeTakenByAComboOrATextFieldDoesNotAskToSave) {
    const ImGuiPopupFlags anyPopup = ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel;
    struct Case {
        const char* what;
        int section;
        const char* widget;
    } cases[] = {
        {"open combo", PropertiesPanel::Textures, "Texture"},
        {"text field being typed in", PropertiesPanel::General, "Item Name"},
    };
    for (const Case& c : cases) {
        h.editor->scene.properties.openSections = 1u << c.section;
        h.frames(2);
        ASSERT_FALSE(ImGui::IsPopupOpen("", anyPopup)) << c.what;
        ASSERT_TRUE(h.clickWidget("Properties", c.widget)) << c.what;
        ASSERT_TRUE(ImGui::IsPopupOpen("", anyPopup) || GImGui->ActiveId == GImGui->InputTextState.ID) << c.what;
        h.tap(sf::Keyboard::Escape);
        EXPECT_EQ(h.editor->state, StateNone) << c.what;
        EXPECT_FALSE(ImGui::IsPopupOpen("", anyPopup)) << c.what;
        EXPECT_EQ(GImGui->ActiveId, 0u) << c.what;
    }
    h.tap(sf::Keyboard::Escape);
    EXPECT_EQ(h.editor->state, StateSave);
}

TEST_F(ScenePanels, DeletingTheSelectionKeepsTheGizmoTool) {
    Scene& scene = h.editor->scene;
    ASSERT_TRUE(scene.createItem("rock", KindSprite));
    h.editor->gizmo.mode = TransformType::Rotate;
    const sf::Vector2i view = h.viewCentre();
    h.mouseMove(view.x, view.y);
    h.frames(1);
    h.tap(sf::Keyboard::Delete, true);
    EXPECT_FALSE(scene.items.contains("tree"));
    EXPECT_EQ(scene.selectedKind, KindNone);
    EXPECT_EQ(h.editor->gizmo.mode, TransformType::Rotate);

    // The next item chosen in the tree comes with the same tool.
    scene.items["rock"].selected = true;
    scene.select("rock", KindSprite);
    h.frames(1);
    EXPECT_EQ(h.editor->gizmo.mode, TransformType::Rotate);
}

TEST_F(ScenePanels, AControlDragEndsWhereverItsButtonIsReleased) {
    Editor& editor = *h.editor;
    Object& item = editor.scene.items["tree"];
    h.frames(1); // the outline takes the sprite's size when drawn
    const sf::Vector2i from = h.worldToWindow({10.f, 10.f});
    h.mouseMove(from.x, from.y);
    h.frames(1);
    h.keyDown(sf::Keyboard::LControl, true);
    h.mouseDown(from.x, from.y);
    h.frames(1);
    h.mouseMove(from.x + 30, from.y);
    h.frames(1);
    // Let go over the Files panel.
    const sf::Vector2i files = nearFilesCorner();
    h.mouseMove(files.x, files.y);
    h.frames(1);
    h.mouseUp(files.x, files.y);
    h.frames(1);
    h.keyUp(sf::Keyboard::LControl, true);
    h.frames(1);
    const sf::Vector2f dropped = item.sprite->getPosition();
    EXPECT_GT(dropped.x, 0.f); // it followed the mouse while the button was held

    // A later plain press and move elsewhere leaves the item where it is.
    h.mouseDown(files.x, files.y);
    h.frames(1);
    h.mouseMove(files.x - 60, files.y - 10);
    h.frames(2);
    h.mouseUp(files.x - 60, files.y - 10);
    h.frames(1);
    EXPECT_EQ(item.sprite->getPosition(), dropped);
    EXPECT_EQ(editor.scene.selectedName, "tree");
}

TEST_F(ScenePanels, AControlPressOnAnotherPanelMovesNothing) {
    // A sprite far larger than the view: every window point maps into it.
    Editor& editor = *h.editor;
    Object& item = editor.scene.items["tree"];
    item.sprite->setScale(200.f, 200.f);
    item.sprite->setPosition(-4000.f, -4000.f);
    editor.scene.refreshProperties();
    h.frames(1);
    const sf::Vector2i files = nearFilesCorner();
    h.mouseMove(files.x, files.y);
    h.frames(1);
    h.keyDown(sf::Keyboard::LControl, true);
    h.mouseDown(files.x, files.y);
    h.frames(1);
    h.mouseMove(files.x - 50, files.y - 20);
    h.frames(2);
    h.mouseUp(files.x - 50, files.y - 20);
    h.frames(1);
    h.keyUp(sf::Keyboard::LControl, true);
    h.frames(1);
    EXPECT_EQ(item.sprite->getPosition(), sf::Vector2f(-4000.f, -4000.f));
}

TEST_F(ScenePanels, TileEditModeSetsTheGizmoAside) {
    Editor& editor = *h.editor;
    Scene& scene = editor.scene;
    ASSERT_TRUE(scene.createItem("ground", KindTileMap));
    TileMap& map = *scene.items["ground"].tileMap;
    map.tileWidth = map.tileHeight = 16;
    map.resize({20, 20});
    map.needsRebuild = true;
    map.setPosition(100.f, 50.f);
    scene.clearSelection();
    scene.items["ground"].selected = true;
    scene.select("ground", KindTileMap);
    editor.gizmo.mode = TransformType::Move;
    scene.properties.editMode = true;
    h.frames(2);

    // A press where the horizontal arrow would be, then a drag.
    const sf::Vector2i grab = h.worldToWindow({100.f + 40.f * editor.camera.zoom, 50.f});
    h.mouseMove(grab.x, grab.y);
    h.frames(1);
    h.mouseDown(grab.x, grab.y);
    h.frames(1);
    h.mouseMove(grab.x + 30, grab.y + 10);
    h.frames(2);
    h.mouseUp(grab.x + 30, grab.y + 10);
    h.frames(2);
    EXPECT_EQ(map.getPosition(), sf::Vector2f(100.f, 50.f));
    EXPECT_LT(editor.gizmo.activeHandle, 0);

    // Out of edit mode the tool is there again.
    scene.properties.editMode = false;
    h.frames(2);
    h.mouseMove(grab.x, grab.y);
    h.frames(1);
    h.mouseDown(grab.x, grab.y);
    h.frames(1);
    h.mouseMove(grab.x + 30, grab.y);
    h.frames(2);
    h.mouseUp(grab.x + 30, grab.y);
    h.frames(2);
    EXPECT_GT(map.getPosition().x, 100.f);
}

TEST_F(ScenePanels, TextureDraggedFromTheTreeOntoTheTextureComboIsTaken) {
    Scene& scene = h.editor->scene;
    scene.properties.openSections = 1u << PropertiesPanel::Textures;
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Scene assets", "Textures")); // the node opens
    h.frames(2);
    drag(centreOf("Scene assets", "lvl/blue.png"), centreOf("Properties", "Texture"));

    const Object& item = scene.items["tree"];
    EXPECT_EQ(item.texture, &scene.assets["lvl/blue.png"].texture);
    EXPECT_EQ(item.sprite->getTexture(), item.texture);
    EXPECT_EQ(scene.properties.textureName, "lvl/blue.png");
    // The rectangle covered the whole old texture, so it covers the new one.
    EXPECT_EQ(item.sprite->getTextureRect(), sf::IntRect(0, 0, 24, 16));
}

TEST_F(ScenePanels, FileDroppedOnTheMainView) {
    Editor& editor = *h.editor;
    image("green.png", sf::Color::Green, 8, 8);
    ASSERT_TRUE(h.refreshFiles());
    const sf::Vector2i target = h.viewCentre() + sf::Vector2i(40, 30);

    // The "New object" dialog opens for the file, which will be placed where it was dropped.
    drag(centreOf("Files", "blue.png"), target);
    EXPECT_EQ(editor.state, StateNewObject);
    EXPECT_EQ(editor.files.selectedFile, "blue.png");
    const sf::Vector2i shown = h.worldToWindow(editor.dropPosition);
    EXPECT_NEAR(shown.x, target.x, 1);
    EXPECT_NEAR(shown.y, target.y, 1);
    editor.state = StateNone;
    h.frames(2);

    // With Control held at the drop the file becomes a texture asset, without a dialog.
    const sf::Vector2i from = centreOf("Files", "green.png");
    h.mouseDown(from.x, from.y);
    h.frames(2);
    for (int i = 1; i <= 8; ++i) {
        h.mouseMove(from.x + (target.x - from.x) * i / 8, from.y + (target.y - from.y) * i / 8);
        h.frames(1);
    }
    h.keyDown(sf::Keyboard::LControl);
    h.frames(1);
    h.mouseUp(target.x, target.y);
    h.frames(1);
    h.keyUp(sf::Keyboard::LControl);
    h.frames(1);
    EXPECT_EQ(editor.state, StateNone);
    EXPECT_EQ(editor.files.selectedFile, "green.png");
    const Asset* added = editor.scene.assets.find("lvl/green.png");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind, KindTexture);
    EXPECT_TRUE(added->added);
    EXPECT_EQ(added->texture.getSize(), sf::Vector2u(8, 8));
}

} // namespace
