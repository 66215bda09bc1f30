// Long work off the frame loop: a large project file and a large TMX map are
// read on a thread of their own while the window goes on drawing their
// progress; what opens or is imported then is what the read in one frame
// gives. Each test holds the worker at its start (Editor::beforeBackgroundRead)
// to look at the window while it runs, then lets it go and waits for it.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>

#include "app/UiProbe.h"
#include "support/EditorHarnessUI.h"
#include "tilemap/TmxFixtures.h"

namespace fs = std::filesystem;

namespace {

using orntest::EditorHarness;

constexpr std::uint64_t NeverInBackground = std::numeric_limits<std::uint64_t>::max();

// Holds the worker where it starts until the test opens it or the editor
// asks the work to stop (the gate is opened before it goes, too).
class Gate {
public:
    ~Gate() { release(); }
    std::function<void(const std::atomic<bool>&)> hold() {
        return [this](const std::atomic<bool>& stop) {
            reached.store(true);
            while (!stop.load() && opened.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            }
        };
    }
    void release() {
        if (!released) {
            released = true;
            open.set_value();
        }
    }
    std::atomic<bool> reached{false};

private:
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    bool released = false;
};

// A level "big" with a sprite on an image and a tile map of side x side tiles
// (about 2 bytes a tile): a project file of some megabytes.
void writeBigLevel(int side) {
    fs::create_directories("Projects/big");
    sf::Image image;
    image.create(8, 8, sf::Color(200, 120, 40));
    ASSERT_TRUE(image.saveToFile("Projects/big/rock.png"));
    std::ostringstream text;
    text << "#1.3\n#texture_loc\n1\n3 Projects/big/rock.png 0 0\n#other_objects\n2\n";
    text << "rock 255 255 255 255 2 0 -1 -1 1 1 2 40 50 0 1 1 0 0 0 0 8 8 \n";
    text << "ground 255 255 255 255 1 0 -1 -1 1 0 2 -10 -20 0 1 1 0 0 0 8 8 " << side << ' ' << side << " 16 16 ";
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            text << (x * 7 + y) % 10 << ' ';
    text << "\n";
    orntest::writeFile("Projects/big.orn", text.str());
}

// A Tiled map of two side x side CSV layers on one grid tileset.
void writeBigMap(const std::string& folder, int side) {
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 16, 16, 0, 0).saveToFile(folder + "/grid.png"));
    std::ostringstream map;
    map << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\""
        << side << "\" height=\"" << side << "\" tilewidth=\"16\" tileheight=\"16\">\n"
        << " <tileset firstgid=\"1\" name=\"walls\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"8\" "
           "columns=\"4\"><image source=\"grid.png\" width=\"64\" height=\"32\"/></tileset>\n";
    for (const char* name : {"Floor", "Walls"}) {
        map << " <layer name=\"" << name << "\" width=\"" << side << "\" height=\"" << side
            << "\">\n  <data encoding=\"csv\">\n";
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                map << (x + y * 3 + name[0]) % 9 << (x + 1 < side || y + 1 < side ? "," : "");
            map << "\n";
        }
        map << "</data>\n </layer>\n";
    }
    map << "</map>\n";
    orntest::writeFile(folder + "/big.tmx", map.str());
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(LongWork, ALargeLevelOpensWhileTheWindowShowsItsProgressAsTheBlockingReadOpensIt) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    writeBigLevel(1000);
    ASSERT_GT(fs::file_size("Projects/big.orn"), 1u << 20);

    // The read in one frame, as before.
    Editor& e = *h.editor;
    e.backgroundReadBytes = NeverInBackground;
    e.openLevel("Projects/big", true);
    ASSERT_EQ(e.state, StateNone);
    const std::string blocking = e.scene.projectText();
    ASSERT_NE(e.scene.findItem("ground"), nullptr);
    e.closeLevel();
    h.frames(1);

    // The same file on a thread of its own.
    Gate gate;
    e.backgroundReadBytes = 1;
    e.beforeBackgroundRead = gate.hold();
    e.openLevel("Projects/big", true);
    ASSERT_EQ(e.state, StateOpeningLevel);
    ASSERT_TRUE(h.framesUntil([&] { return gate.reached.load(); }));
    h.frames(3);
    // The window goes on drawing: the dialog names the file and shows the bar.
    sf::Vector2i bar;
    EXPECT_TRUE(h.widgetCentre("Opening level", "Reading progress", bar));
    EXPECT_TRUE(e.levelLoading.work.running());
    EXPECT_FALSE(e.levelOpen()) << "nothing saves or autosaves a level not yet read";
    EXPECT_EQ(e.scene.items.size(), 0u);
    gate.release();
    ASSERT_TRUE(h.framesUntil([&] { return e.state != StateOpeningLevel; }));
    EXPECT_EQ(e.state, StateNone);
    ASSERT_TRUE(e.levelOpen());
    EXPECT_TRUE(e.scene.projectText() == blocking) << "the level differs from the one read in one frame";
    const projectfile::ParseProgress* progress = e.levelLoading.work.progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->read.load(), fs::file_size("Projects/big.orn"));
    EXPECT_EQ(progress->total.load(), fs::file_size("Projects/big.orn"));
    const Object* rock = e.scene.findItem("rock");
    ASSERT_TRUE(rock && rock->texture);
    EXPECT_EQ(rock->texture->getSize(), sf::Vector2u(8, 8)) << "textures are made on the drawing thread";
    EXPECT_TRUE(fs::exists("Projects/big.orn.lock"));
    EXPECT_TRUE(e.scene.edits.history.isClean());
    ASSERT_TRUE(e.saveProject());
    EXPECT_TRUE(readText("Projects/big.orn") == blocking);
}

TEST(LongWork, CancellingALevelBeingReadGoesBackToSetupAndLeavesItsLock) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    writeBigLevel(600);
    const std::string before = readText("Projects/big.orn");
    Gate gate;
    Editor& e = *h.editor;
    e.backgroundReadBytes = 1;
    e.beforeBackgroundRead = gate.hold();
    e.openLevel("Projects/big", true);
    ASSERT_TRUE(h.framesUntil([&] { return gate.reached.load(); }));
    h.frames(1);
    EXPECT_TRUE(fs::exists("Projects/big.orn.lock"));
    ASSERT_TRUE(h.clickWidget("Opening level", "Cancel")); // the worker is still held
    EXPECT_EQ(e.state, StateSetup);
    EXPECT_FALSE(e.levelLoading.work.running());
    EXPECT_NE(e.buffers.message.find("was cancelled"), std::string::npos) << e.buffers.message;
    EXPECT_FALSE(fs::exists("Projects/big.orn.lock"));
    EXPECT_FALSE(e.levelOpen());
    h.frames(2);
    EXPECT_TRUE(readText("Projects/big.orn") == before) << "nothing was written";
}

TEST(LongWork, ALargeTmxMapIsReadWhileTheDialogShowsItsProgressAndImportsAsOneStep) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    Editor& e = *h.editor;
    const int side = 400;

    // The read in one frame, as before: level "a".
    h.openNewLevel("a");
    writeBigMap("Projects/a", side);
    e.backgroundReadBytes = NeverInBackground;
    ASSERT_TRUE(h.refreshFiles());
    h.frames(1);
    ASSERT_TRUE(h.doubleClickWidget("Files", "big.tmx"));
    h.frames(2);
    ASSERT_EQ(e.state, StateImportTmx);
    ASSERT_TRUE(e.tmxDialogs.importError.empty()) << e.tmxDialogs.importError;
    ASSERT_TRUE(h.clickWidget("Import TMX", "Import"));
    ASSERT_EQ(e.state, StateNone);
    ASSERT_TRUE(e.saveProject());
    std::string blocking = readText("Projects/a.orn");
    for (std::size_t at = blocking.find("Projects/a/"); at != std::string::npos; at = blocking.find("Projects/a/", at))
        blocking.replace(at, 11, "Projects/b/");
    e.closeLevel();
    h.frames(1);

    // The same map on a thread of its own: level "b".
    h.openNewLevel("b");
    writeBigMap("Projects/b", side);
    Gate gate;
    e.backgroundReadBytes = 1;
    e.beforeBackgroundRead = gate.hold();
    ASSERT_TRUE(h.refreshFiles());
    h.frames(1);
    ASSERT_TRUE(h.doubleClickWidget("Files", "big.tmx"));
    uiprobe::setRecording(true); // only the widgets drawn from now on
    ASSERT_TRUE(h.framesUntil([&] { return gate.reached.load(); }));
    h.frames(2);
    sf::Vector2i place;
    EXPECT_TRUE(h.widgetCentre("Import TMX", "Reading progress", place));
    EXPECT_FALSE(h.widgetCentre("Import TMX", "Import", place)) << "nothing to import before the map is read";
    gate.release();
    ASSERT_TRUE(h.framesUntil([&] { return !e.tmxDialogs.reading.running(); }));
    h.frames(1);
    EXPECT_EQ(e.tmxDialogs.reading.progress()->fraction(), 1.0);
    EXPECT_EQ(e.tmxDialogs.reading.progress()->stage(), "Done");
    ASSERT_TRUE(e.tmxDialogs.importError.empty()) << e.tmxDialogs.importError;
    EXPECT_EQ(e.tmxDialogs.itemNames, (std::vector<std::string>{"Floor", "Walls"}));
    ASSERT_TRUE(h.clickWidget("Import TMX", "Import"));
    ASSERT_EQ(e.state, StateNone);
    ASSERT_TRUE(e.saveProject());
    EXPECT_TRUE(readText("Projects/b.orn") == blocking) << "the import differs from the one read in one frame";

    // One step of the history: undo takes both maps away, redo brings them back.
    h.tap(sf::Keyboard::Z, true);
    h.frames(1);
    EXPECT_EQ(e.scene.findItem("Floor"), nullptr);
    EXPECT_EQ(e.scene.findItem("Walls"), nullptr);
    h.tap(sf::Keyboard::Y, true);
    h.frames(1);
    ASSERT_TRUE(e.saveProject());
    EXPECT_TRUE(readText("Projects/b.orn") == blocking) << "redo gives back the maps as imported (sheet columns too)";
}

TEST(LongWork, CancellingATmxMapBeingReadClosesTheDialogAndMakesNothing) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    Editor& e = *h.editor;
    h.openNewLevel("b");
    writeBigMap("Projects/b", 200);
    Gate gate;
    e.backgroundReadBytes = 1;
    e.beforeBackgroundRead = gate.hold();
    ASSERT_TRUE(h.refreshFiles());
    h.frames(1);
    ASSERT_TRUE(h.doubleClickWidget("Files", "big.tmx"));
    ASSERT_TRUE(h.framesUntil([&] { return gate.reached.load(); }));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Import TMX", "Cancel")); // the worker is still held
    EXPECT_EQ(e.state, StateNone);
    EXPECT_FALSE(e.tmxDialogs.reading.running());
    EXPECT_EQ(e.scene.items.size(), 0u);
    EXPECT_FALSE(fs::exists("Projects/b/walls.png"));
    // Opened again, it is read afresh and can be imported.
    gate.release();
    ASSERT_TRUE(h.doubleClickWidget("Files", "big.tmx"));
    ASSERT_TRUE(h.framesUntil([&] { return e.state == StateImportTmx && !e.tmxDialogs.reading.running(); }));
    h.frames(1);
    ASSERT_TRUE(h.clickWidget("Import TMX", "Import"));
    EXPECT_NE(e.scene.findItem("Floor"), nullptr);
}
