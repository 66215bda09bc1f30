/*
 * Checks how file names are ordered, listed and filtered. The ordering is tried on single pairs
 * and then as the comparator of std::sort; the listing runs on a temporary folder filled by the
 * test; the filter needs only strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/Files.h"
#include "files/NaturalOrder.h"
#include "support/TempDir.h"

#include <filesystem>

namespace {

// The twenty-digit case exceeds 64 bits, and bytes alone would reverse it, since '1' sorts before
// '9'.
TEST(NaturalOrder, NumbersByValueLettersWithoutCaseTiesByBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"img2", "img10", true}, {"img10", "img2", false},
        {"img02", "img2", true}, // equal values: by bytes
        {"a", "B", true},        {"B", "a", false},
        {"A", "a", true},        {"tile9b", "tile10a", true},
        {"x", "x1", true},       {"x1", "x", false},
        {"x", "x", false},       {"99999999999999999999", "100000000000000000000", true},
    };
    // Equal names must give false both ways, because std::sort requires a strict ordering.
    for (const Case& c : cases)
        EXPECT_EQ(fileentries::naturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    std::vector<std::string> names = {"img10.png", "Img1.png", "img2.png", "grass.png", "img1.png"};
    std::sort(names.begin(), names.end(), fileentries::naturalLess);
    // Img1.png and img1.png tie without case, so bytes decide: 'I' (0x49) precedes 'i' (0x69).
    EXPECT_EQ(names, (std::vector<std::string>{"grass.png", "Img1.png", "img1.png", "img2.png", "img10.png"}));
}

TEST(FilesListing, FoldersFirstThenNamesInNaturalOrder) {
    orntest::TempDir dir;
    for (const char* folder : {"zeta", "Art2", "art10"})
        std::filesystem::create_directory(dir.path() / folder);
    for (const char* file : {"img10.png", "img2.png", "Img1.png", "a.glsl"})
        orntest::writeFile((dir.path() / file).string(), "x");
    std::vector<std::string> names;
    std::vector<FileKind> kinds;
    ASSERT_TRUE(fileentries::listFolder(dir.path().string(), names, kinds));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Art2", "art10", "zeta", "a.glsl", "Img1.png", "img2.png", "img10.png"}));
    // kinds runs parallel to names: three folders fill 0 to 2, so index 3 is a.glsl and 6 is
    // img10.png.
    EXPECT_EQ(kinds[0], FileKind::Folder);
    EXPECT_EQ(kinds[3], FileKind::Shader);
    EXPECT_EQ(kinds[6], FileKind::Image);
}

// An empty filter shows every name; one longer than the name matches nothing.
TEST(FilesListing, FilterMatchesPartsOfNamesWithoutCase) {
    struct Case {
        const char* name;
        const char* filter;
        bool shown;
    } cases[] = {{"Tree.png", "", true},
                 {"Tree.png", "tre", true},
                 {"Tree.png", "PNG", true},
                 {"Tree.png", "rock", false},
                 {"a", "ab", false}};
    for (const Case& c : cases)
        EXPECT_EQ(fileentries::matchesFilter(c.name, c.filter), c.shown) << c.name << " / " << c.filter;
}

} // namespace
