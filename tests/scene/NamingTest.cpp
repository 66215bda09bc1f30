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
        {"tree", {"tree"}, "tree2"},
        {"tree2", {"tree2"}, "tree3"},
        {"tree2", {"tree2", "tree3"}, "tree4"},
        {"a5b", {"a5b"}, "a6"},
        {"7up", {"7up"}, "7up2"},          // the first character is never the number
        {"tree07", {"tree07"}, "tree8"},  // leading zeros are lost
        {"x-1", {"x-1"}, "x-2"},          // the digit starts the number; the dash stays in the base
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
