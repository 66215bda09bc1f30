#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/NaturalOrder.h"

namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(fileentries::naturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    std::vector<std::string> names = {"img10.png", "Img1.png", "img2.png", "grass.png", "img1.png"};
    std::sort(names.begin(), names.end(), fileentries::naturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"grass.png", "Img1.png", "img1.png", "img2.png", "img10.png"}));
}

} // namespace
