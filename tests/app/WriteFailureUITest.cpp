// Every dialog that writes a file says so when the write fails, and stays open
// for another name: "Export" (tile map and particle system), "Add ext. item",
// "Save shader as image" and the Settings dialog's "OK". The failure here is a
// folder in the file's place, which no writer may replace.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Names.h"
#include "model/EntryKind.h"
#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

struct WritingDialog {
    const char* what;
    EditorStateValue state;
    const char* target; // a folder of this name is in the way
    std::function<void(Editor&)> prepare;
    const char* button;
};

void selectItem(Editor& editor, const std::string& name, EntryKind kind) {
    editor.scene.items[name].selected = true;
    editor.scene.select(name, kind);
}

} // namespace

TEST(WriteFailureUI, DialogsThatWriteShowTheFailureAndStayOpen) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lvl");
    h.frames(2);
    Editor& editor = *h.editor;
    sf::Image image;
    image.create(8, 8, sf::Color::Red);
    ASSERT_TRUE(image.saveToFile("Projects/lvl/t.png"));
    ASSERT_TRUE(editor.scene.createFromFile("s", "Projects/lvl/t.png", KindSprite));
    ASSERT_TRUE(editor.scene.createItem("m", KindTileMap));
    ASSERT_TRUE(editor.scene.createItem("p", KindParticleSystem));

    const WritingDialog dialogs[] = {
        {"tile-map export", StateExport, "Projects/lvl/taken.tmap", [](Editor& e) { selectItem(e, "m", KindTileMap); },
         "Save"},
        {"particle export", StateExport, "Projects/lvl/taken.part",
         [](Editor& e) { selectItem(e, "p", KindParticleSystem); }, "Save"},
        {"Add ext. item", StateAddExternal, "Projects/lvl/taken.png", [](Editor&) {}, "OK"},
        {"Save shader as image", StateShaderImage, "Projects/lvl/taken.png",
         [](Editor& e) {
             selectItem(e, "s", KindSprite);
             e.buffers.imageSizeInput = {16, 16};
         },
         "Save"},
        {"Settings", StateSettings, "sett.txt", [](Editor&) {}, "OK"},
    };
    for (const WritingDialog& d : dialogs) {
        SCOPED_TRACE(d.what);
        std::filesystem::create_directories(d.target);
        d.prepare(editor);
        setBuffer(editor.buffers.location, d.target);
        setBuffer(editor.buffers.exportName, d.target);
        editor.state = d.state;
        h.frames(2);
        ASSERT_TRUE(h.clickWidget(orn::dialogName(d.state), d.button));
        h.frames(1);
        // A name already taken is written over only once the user says so.
        if (d.state != StateSettings) {
            ASSERT_TRUE(h.clickWidget(orn::dialogName(d.state), "Replace"));
            h.frames(1);
        }
        EXPECT_EQ(editor.state, d.state);
        EXPECT_NE(editor.buffers.message.find("a folder has that name"), std::string::npos) << editor.buffers.message;
        EXPECT_TRUE(std::filesystem::is_directory(d.target));
        std::filesystem::remove_all(d.target);
        editor.state = StateNone;
        h.frames(1);
        editor.scene.clearSelection();
    }
}
