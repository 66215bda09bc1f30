// Start-up, shutdown and the frame loop's handling of Escape, the close
// request and the shader error dialog, in-process and as a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Window/VideoMode.hpp>

#include "scene/InputState.h"
#include "support/EditorHarnessUI.h"
#include "support/Eventually.h"

namespace {

using orntest::EditorHarness;

TEST(Startup, FreshStartThenEscapeInSetupClosesAndWritesDefaults) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.editor->getSize(), sf::Vector2u(1280, 720));
    EXPECT_EQ(h.editor->state, StateSetup);
    EXPECT_TRUE(h.frames(3));
    EXPECT_TRUE(std::filesystem::is_directory("Projects"));
    h.keyDown(sf::Keyboard::Escape);
    EXPECT_FALSE(h.frames(1));
    h.editor->shutDown();
    EXPECT_EQ(orntest::readFile("sett.txt"), "0 1280 720 0 1 0 0 0 0 0 0 0 ");
}

TEST(Startup, CloseRequestDependsOnState) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    h.openNewLevel("forest");
    EXPECT_EQ(h.editor->state, StateNone);
    h.closeRequest();
    EXPECT_TRUE(h.frames(2)); // a level is open: the save prompt instead of closing
    EXPECT_EQ(h.editor->state, StateSave);
    EXPECT_TRUE(h.editor->isOpen());

    // Escape in a dialog other than Setup and the update notice is left to it.
    h.keyDown(sf::Keyboard::Escape);
    h.frames(1);
    h.keyUp(sf::Keyboard::Escape);
    EXPECT_TRUE(h.frames(1));
    EXPECT_EQ(h.editor->state, StateSave);
}

TEST(Startup, EscapeAtLevelOpensSavePrompt) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("cave");
    h.frames(1);
    h.keyDown(sf::Keyboard::Escape);
    h.frames(1);
    EXPECT_EQ(h.editor->state, StateSave);
}

TEST(Startup, ShaderErrorTextKeepsItsDialogOverOthers) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("lab");
    h.editor->state = StateSettings;
    h.editor->scene.shaderErrorText = "ERROR: 0:3: 'foo' : undeclared identifier\n";
    h.frames(2);
    EXPECT_EQ(h.editor->state, StateShaderError);
    h.keyDown(sf::Keyboard::Return); // "OK" by Enter empties the text
    h.frames(2);
    EXPECT_TRUE(h.editor->scene.shaderErrorText.empty());
    EXPECT_EQ(h.editor->state, StateNone);
}

TEST(Startup, SettingsFromFileAreUsedAndBadValuesKeepDefaults) {
    orntest::TempDir dir;
    orntest::copyResources(dir.path());
    orntest::ScopedCwd cwd(dir.path());
    // The width is fine, the height is a word: height and everything after it keep defaults.
    orntest::writeFile("sett.txt", "2 1024 tall 1 1.5 1 ");
    Editor editor;
    editor.updateHostScrambled.clear();
    editor.loadSettings();
    EXPECT_EQ(themeIndex(), 2);
    EXPECT_EQ(editor.settings.windowWidth, 1280u);
    EXPECT_EQ(editor.settings.windowHeight, 720u);
    EXPECT_FALSE(editor.settings.borderless);
    EXPECT_FLOAT_EQ(editor.settings.uiScale, 1.f);
    themeIndex() = 0;
}

// Files of the working folder that are not what they should be: start-up
// neither waits nor crashes, the window fits the screen and the editor runs.
TEST(Startup, HostileSettingsAndLayoutFilesNeitherHangNorBreakStartUp) {
    struct Case {
        const char* what;
        std::function<void()> prepare; // in the working folder
        sf::Vector2u window;           // the size the window gets; (0, 0): the screen's
        float uiScale;
    };
    auto pipe = [](const char* name) { ASSERT_EQ(::mkfifo(name, 0600), 0); };
    auto zeros = [](const char* name) { std::filesystem::create_symlink("/dev/zero", name); };
    const Case cases[] = {
        {"sett.txt is a pipe", [&] { pipe("sett.txt"); }, {1280, 720}, 1.f},
        {"the layout is a pipe", [&] { pipe("Level_layout.ini"); }, {1280, 720}, 1.f},
        {"sett.txt is /dev/zero", [&] { zeros("sett.txt"); }, {1280, 720}, 1.f},
        {"the layout is /dev/zero", [&] { zeros("Level_layout.ini"); }, {1280, 720}, 1.f},
        {"sett.txt is a folder", [] { std::filesystem::create_directory("sett.txt"); }, {1280, 720}, 1.f},
        {"the largest window size there is",
         [] { orntest::writeFile("sett.txt", "0 4294967295 4294967295 0 1 0 0 0 0 0 0 0 "); },
         {0, 0},
         1.f},
        {"a window of one pixel", [] { orntest::writeFile("sett.txt", "0 1 1 0 1 0 0 0 0 0 0 0 "); }, {640, 360}, 1.f},
        {"a large UI scale",
         [] { orntest::writeFile("sett.txt", "0 1280 720 0 40 0 0 0 0 0 0 0 "); },
         {1280, 720},
         1.5f},
        {"a tiny UI scale",
         [] { orntest::writeFile("sett.txt", "0 1280 720 0 0.07 0 0 0 0 0 0 0 "); },
         {1280, 720},
         0.75f},
        {"a camera far away and zoomed far out",
         [] { orntest::writeFile("sett.txt", "0 1280 720 0 1 0 0 1 3e38 -3e38 1e30 0 0 0 0 "); },
         {1280, 720},
         1.f},
        {"a layout with a Main view larger than any texture",
         [] {
             orntest::writeFile("Level_layout.ini", "[Window][Main view]\nPos=0,24\nSize=100000,100000\nCollapsed=0\n\n"
                                                    "[Window][Files]\nPos=-99999,99999\nSize=-5,0\nCollapsed=0\n");
         },
         {1280, 720},
         1.f},
        {"a camera zoomed far in",
         [] { orntest::writeFile("sett.txt", "0 1280 720 0 1 0 0 1 0 0 1e-30 0 0 0 0 "); },
         {1280, 720},
         1.f},
    };
    const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorHarness h;
        c.prepare();
        ASSERT_TRUE(h.start());
        EXPECT_EQ(h.editor->getSize(), c.window.x ? c.window : sf::Vector2u(screen.width, screen.height));
        EXPECT_FLOAT_EQ(h.editor->settings.uiScale, c.uiScale);
        EXPECT_TRUE(h.frames(2));
        h.openNewLevel("lvl");
        EXPECT_TRUE(h.frames(3));
        EXPECT_EQ(h.editor->state, StateNone);
    }
    themeIndex() = 0;
}

// ---- the program as a child process ----

struct ChildResult {
    bool exited = false;
    int status = -1;
};

// Runs the built editor in `folder`; `interact` runs while it is up. An editor
// still running after `limit` is killed (and counts as not exited).
// Its standard error goes to "stderr.txt" there.
ChildResult runEditor(const std::filesystem::path& folder, const std::function<void(pid_t)>& interact,
                      const std::string& programPath = std::string(ORN_BINARY_DIR) + "/orn",
                      std::chrono::seconds limit = std::chrono::seconds(orntest::EventuallyLimit)) {
    const std::string errors = (folder / "stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(99);
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
        const std::string& program = programPath;
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    interact(pid);
    ChildResult result;
    int status = 0;
    if (orntest::eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
        result.exited = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return result;
}

TEST(StartupProcess, MissingRequiredResourceEndsWithZeroSaysWhereAndWritesNothing) {
    // A copy of the program outside its build folder, with no installed
    // resources beside it: the working folder's "Res" is the only place.
    orntest::TempDir bin;
    const std::filesystem::path program = bin.path() / "bin/orn";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(std::string(ORN_BINARY_DIR) + "/orn", program);
    for (const char* missing : {"origin.png", "FileIcons.png", "Montserrat.ttf", "arrows.png"}) {
        orntest::TempDir dir;
        orntest::copyResources(dir.path());
        std::filesystem::remove(dir.path() / "Res" / missing);
        const ChildResult result = runEditor(
            dir.path(), [](pid_t) {}, program.string());
        EXPECT_TRUE(result.exited) << missing;
        EXPECT_EQ(result.status, 0) << missing;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "sett.txt")) << missing;
        const std::string told = orntest::readFile((dir.path() / "stderr.txt").string());
        EXPECT_NE(told.find("\"" + std::string(missing) + "\" is missing: looked for " +
                            (std::filesystem::canonical(dir.path()) / "Res" / missing).string()),
                  std::string::npos)
            << told;
    }
}

TEST(StartupProcess, IncompleteResInTheWorkingFolderFallsBackOnTheBuiltResources) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed to see the editor's window";
    orntest::TempDir dir;
    orntest::copyResources(dir.path());
    std::filesystem::remove(dir.path() / "Res/Rotate.png");
    bool shown = false;
    const ChildResult result = runEditor(dir.path(), [&](pid_t pid) {
        shown = orntest::eventually(
            [] { return std::system("xdotool search --onlyvisible --name 'ORN v.1.3.1' >/dev/null 2>&1") == 0; });
        kill(pid, SIGKILL);
    });
    EXPECT_TRUE(shown) << "the editor's window never showed";
    EXPECT_FALSE(result.exited);
    const std::string told = orntest::readFile((dir.path() / "stderr.txt").string());
    EXPECT_NE(told.find("\"Rotate.png\" is missing"), std::string::npos) << told;
    EXPECT_NE(told.find("using the resources in " + std::string(ORN_SOURCE_DIR) + "/Res"), std::string::npos) << told;
}

TEST(StartupProcess, EscapeInSetupExitsWithZeroAndWritesSettings) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed to send a key to the editor's window";
    orntest::TempDir dir;
    orntest::copyResources(dir.path());
    const ChildResult result = runEditor(dir.path(), [](pid_t pid) {
        // Wait for the window to be shown, then press Escape in it. The
        // editor may replace its first window while it starts (the window
        // layout), so a window found a moment ago can be gone when the key
        // is sent: Escape goes to the windows shown now until the editor
        // has ended, as a user presses it again when nothing happened.
        EXPECT_TRUE(orntest::eventually(
            [] { return std::system("xdotool search --onlyvisible --name 'ORN v.1.3.1' >/dev/null 2>&1") == 0; }));
        EXPECT_TRUE(orntest::eventually([pid] {
            [[maybe_unused]] const int sent =
                std::system("for w in $(xdotool search --onlyvisible --name 'ORN v.1.3.1'); do "
                            "xdotool key --window $w Escape; done >/dev/null 2>&1");
            siginfo_t info{};
            // Ended? (The child is left for runEditor to collect.)
            return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        }));
    });
    // The editor closes on the press; the release then finds no window and
    // the X server keeps Escape down, pressing it in every window the later
    // tests open on this display. Release it there.
    // Nothing to do when it fails: then no key is held.
    [[maybe_unused]] const int released = std::system("xdotool keyup Escape >/dev/null 2>&1");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(orntest::readFile((dir.path() / "sett.txt").string()), "0 1280 720 0 1 0 0 0 0 0 0 0 ");
}

} // namespace
