// Dialogs that write a file ask before replacing one: whether a write would
// replace something, the question that stands until it is answered, and the
// name Export starts with.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/FileTargets.h"
#include "support/TempDir.h"

namespace {

TEST(FileTargets, AWriteReplacesWhateverHoldsTheName) {
    orntest::TempDir dir;
    orntest::ScopedCwd cwd(dir.path());
    orntest::writeFile("grass.png", "image");
    std::filesystem::create_directory("folder");
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(::symlink("grass.png", "link"), 0);
    const struct {
        const char* path;
        bool replaces;
    } cases[] = {
        {"grass.png", true}, {"folder", true}, {"dangling", true},        {"link", true},
        {"new.png", false},  {"", false},      {"folder/new.png", false}, {"missing/new.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orn::writeWouldReplace(c.path), c.replaces) << c.path;
}

// The question belongs to one dialog and one name: it stands while both stay,
// and goes when the user answers, edits the name or the dialog closes.
TEST(FileTargets, TheReplaceQuestionStandsForOneDialogAndOneName) {
    orn::ReplaceQuestion question;
    EXPECT_FALSE(question.standsFor(12, "a.tmap"));
    question.ask(12, "a.tmap");
    EXPECT_TRUE(question.standsFor(12, "a.tmap"));
    EXPECT_FALSE(question.standsFor(15, "a.tmap")) << "another dialog";
    question.ask(12, "a.tmap");
    EXPECT_FALSE(question.standsFor(12, "b.tmap")) << "the name was edited";
    EXPECT_FALSE(question.standsFor(12, "a.tmap")) << "an edited name drops the question for good";
    question.ask(12, "a.tmap");
    question.keepOnlyFor(15); // another dialog is showing now
    EXPECT_FALSE(question.standsFor(12, "a.tmap"));
    question.ask(12, "a.tmap");
    question.clear();
    EXPECT_FALSE(question.standsFor(12, "a.tmap"));
}

// Export starts with a name that fits what it exports: the name it has when
// that already ends in the right extension, otherwise the item's name with it
// in the level folder (never the image name another dialog left behind).
TEST(FileTargets, ExportStartsWithANameThatFitsWhatItExports) {
    const struct {
        const char* current;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"", ".tmap", "Projects/forest/river.tmap"},
        {"Projects/forest", ".tmap", "Projects/forest/river.tmap"},
        {"Projects/forest/grass.png", ".tmap", "Projects/forest/river.tmap"},
        {"Projects/forest/old.tmap", ".tmap", "Projects/forest/old.tmap"},
        {"Projects/forest/OLD.TMAP", ".tmap", "Projects/forest/OLD.TMAP"},
        {"Projects/forest/old.tmap", ".part", "Projects/forest/river.part"},
        {".tmap", ".tmap", "Projects/forest/river.tmap"},
        {"Projects/forest/fire.part", ".part", "Projects/forest/fire.part"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orn::exportFileName(c.current, "Projects/forest", "river", c.extension), c.expected)
            << c.current << " " << c.extension;
}

} // namespace
