// The example level: made by the project's own tool (the committed copy is
// what the tool writes), opened from the Setup dialog as a copy in the
// user's Projects, the original left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Levels.h"
#include "model/Object.h"
#include "support/EditorHarnessUI.h"

namespace {

namespace fs = std::filesystem;
using orntest::EditorHarness;

const fs::path Committed = fs::path(ORN_SOURCE_DIR) / "examples/level";

std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ExampleLevel, TheCommittedCopyIsWhatTheToolWrites) {
    orntest::TempDir dir;
    const std::string command =
        std::string(ORN_BINARY_DIR) + "/orn_examplegen '" + dir.path().string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> made = filesUnder(dir.path());
    ASSERT_EQ(made, filesUnder(Committed)) << "run build/orn_examplegen examples/level and commit what it writes";
    for (const std::string& file : made)
        EXPECT_EQ(orntest::readFile((dir.path() / file).string()), orntest::readFile((Committed / file).string()))
            << file << " differs: run build/orn_examplegen examples/level";
}

TEST(ExampleLevel, OpenedFromSetupAsTheUsersCopy) {
    const std::string original = orntest::readFile((Committed / "Projects/example.orn").string());
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", "Open example level"));
    h.frames(2);
    ASSERT_EQ(h.editor->state, StateNone) << h.editor->buffers.message;
    EXPECT_EQ(h.editor->projectPath, "Projects/example");
    for (const char* name : {"ground", "tree1", "tree2", "tree3", "sparks"})
        EXPECT_NE(h.editor->scene.findItem(name), nullptr) << name;
    Object* tree = h.editor->scene.findItem("tree2");
    ASSERT_TRUE(tree && tree->texture);
    EXPECT_EQ(tree->texture->getSize(), sf::Vector2u(48, 64));
    EXPECT_NE(tree->fragmentShader, nullptr);
    Object* ground = h.editor->scene.findItem("ground");
    ASSERT_TRUE(ground && ground->tileMap);

    // Changed and saved: the user's copy changes, the example does not.
    ASSERT_TRUE(h.editor->scene.edits.moveItem("tree1", sf::Vector2f(10.f, 0.f)));
    h.tap(sf::Keyboard::S, true);
    EXPECT_NE(orntest::readFile("Projects/example.orn"), original);
    EXPECT_EQ(orntest::readFile((Committed / "Projects/example.orn").string()), original);

    // Asked again, the copy the user changed is opened, not replaced.
    std::string path, message;
    ASSERT_TRUE(orn::copyExampleLevel(h.editor->exampleLevelRoot(), "Projects", path, message)) << message;
    EXPECT_EQ(path, "Projects/example");
    EXPECT_NE(orntest::readFile("Projects/example.orn"), original);
}

} // namespace
