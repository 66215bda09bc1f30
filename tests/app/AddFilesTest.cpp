// The Files panel's "Add files...": files from anywhere on disk copied into
// the folder the panel shows, asking before a file there is replaced; and
// the panel's filter box.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"

namespace {

namespace fs = std::filesystem;
using orntest::EditorHarness;

void writeImage(const fs::path& file, sf::Color colour) {
    sf::Image image;
    image.create(4, 4, colour);
    ASSERT_TRUE(image.saveToFile(file.string()));
}

TEST(AddFiles, CopiedFromAnywhereAskingBeforeReplacing) {
    orntest::TempDir elsewhere;
    writeImage(elsewhere.path() / "rock.png", sf::Color::Red);
    writeImage(elsewhere.path() / "grass.png", sf::Color::Green);
    orntest::writeFile((elsewhere.path() / "notes.txt").string(), "not offered");
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    h.openNewLevel("forest");
    writeImage("Projects/forest/grass.png", sf::Color::Blue); // the level's own grass
    const std::string levelGrass = orntest::readFile("Projects/forest/grass.png");
    ASSERT_TRUE(h.refreshFiles());

    ASSERT_TRUE(h.clickWidget("Files", "Add files..."));
    ASSERT_EQ(h.editor->state, StateAddFiles);
    h.editor->addFiles.folder = elsewhere.path().string();
    h.frames(1);
    ImVec2 min, max;
    EXPECT_FALSE(uiprobe::rect("Add files", "notes.txt", min, max)) << "only files a level uses are offered";
    ASSERT_TRUE(h.clickWidget("Add files", "rock.png"));
    ASSERT_TRUE(h.clickWidget("Add files", "grass.png"));
    ASSERT_TRUE(h.clickWidget("Add files", "Add"));
    // grass.png is in the level already: the question; "Keep them" copies only rock.png.
    ASSERT_TRUE(h.clickWidget("Add files", "Keep them"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(orntest::readFile("Projects/forest/rock.png"),
              orntest::readFile((elsewhere.path() / "rock.png").string()));
    EXPECT_EQ(orntest::readFile("Projects/forest/grass.png"), levelGrass);

    // Again with "Replace": the level's grass becomes the chosen one.
    ASSERT_TRUE(h.clickWidget("Files", "Add files..."));
    ASSERT_TRUE(h.clickWidget("Add files", "grass.png"));
    ASSERT_TRUE(h.clickWidget("Add files", "Add"));
    ASSERT_TRUE(h.clickWidget("Add files", "Replace"));
    EXPECT_EQ(h.editor->state, StateNone);
    EXPECT_EQ(orntest::readFile("Projects/forest/grass.png"),
              orntest::readFile((elsewhere.path() / "grass.png").string()));

    // The panel lists the new file, and its filter box narrows the listing.
    ASSERT_TRUE(h.refreshFiles());
    EXPECT_EQ(h.editor->files.names, (std::vector<std::string>{"grass.png", "rock.png"}));
    ASSERT_TRUE(h.clickWidget("Files", "Filter"));
    h.text("ROC");
    h.frames(2);
    uiprobe::setRecording(true); // forget earlier frames' widgets
    h.frames(1);
    EXPECT_TRUE(uiprobe::rect("Files", "rock.png", min, max));
    EXPECT_FALSE(uiprobe::rect("Files", "grass.png", min, max));
}

} // namespace
