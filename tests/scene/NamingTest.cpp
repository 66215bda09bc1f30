#include <gtest/gtest.h>

#include <set>

#include "model/Naming.h"

namespace {

TEST(DuplicateName, NumberAfterTheFirstCharacterIsIncremented) {
    struct Case {
        const char* source;
        std::set<std::string> taken;
        const char* expected;
    } cases[] = {
        {"tree", {"tree"}, "tree2"},     {"tree2", {"tree2"}, "tree3"}, {"tree2", {"tree2", "tree3"}, "tree4"},
        {"a5b", {"a5b"}, "a6"},          {"7up", {"7up"}, "7up2"}, // the first character is never the number
        {"tree07", {"tree07"}, "tree8"},                           // leading zeros are lost
        {"x-1", {"x-1"}, "x-2"}, // the digit starts the number; the dash stays in the base
    };
    for (const Case& c : cases) {
        const auto name = naming::duplicateName(c.source, [&](const std::string& n) { return c.taken.count(n) > 0; });
        ASSERT_TRUE(name.has_value()) << c.source;
        EXPECT_EQ(*name, c.expected) << c.source;
    }
}

TEST(DuplicateName, NumbersBeyondAnIntAreRefused) {
    auto none = [](const std::string&) { return false; };
    EXPECT_FALSE(naming::duplicateName("tree99999999999999999999", none).has_value());
    EXPECT_FALSE(naming::duplicateName("tree2147483647", none).has_value()); // the next number would not fit
    EXPECT_EQ(*naming::duplicateName("tree2147483646", none), "tree2147483647");
}

TEST(DuplicateName, GivesUpAfterTheTriesRunOut) {
    EXPECT_FALSE(naming::duplicateName("a", [](const std::string&) { return true; }).has_value());
}

TEST(ItemName, BufferTextUpToTheFirstZeroWithSpacesReplaced) {
    std::string buffer(256, '\0');
    buffer.replace(0, 7, "my tree");
    buffer.replace(8, 3, "old"); // leftovers after the terminator are not part of the name
    EXPECT_EQ(naming::itemNameFromBuffer(buffer), "my_tree");
}

} // namespace

namespace {

// Names become parts of file names: no separator and no ".." survive, and
// names without them are left alone (a single dot is an ordinary character).
TEST(SafeItemName, SeparatorsAndDoubleDotsBecomeUnderscores) {
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"../../../ESCAPED", "_________ESCAPED"},
        {"..\\..\\x", "______x"},
        {"/etc/passwd", "_etc_passwd"},
        {"a/b", "a_b"},
        {"x..y", "x__y"},
        {"...", "__."},
        {"..", "__"},
        {"tree.v2", "tree.v2"},
        {".hidden", ".hidden"},
        {"plain_name", "plain_name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(naming::safeItemName(c.name), c.safe) << c.name;
        EXPECT_TRUE(naming::isSafeItemName(naming::safeItemName(c.name))) << c.name;
        EXPECT_EQ(naming::isSafeItemName(c.name), std::string(c.name) == c.safe) << c.name;
    }
    // What a dialog's buffer gives is safe too.
    EXPECT_EQ(naming::itemNameFromBuffer(std::string("../my map\0rest", 14)), "___my_map");
}

} // namespace
