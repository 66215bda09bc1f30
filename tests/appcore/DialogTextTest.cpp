// The "Shader error" dialog's size: 7 pixels per character of the longest
// line ended by a line feed plus 40, and 15 pixels per line feed plus 50.
#include "app/DialogText.h"

#include <gtest/gtest.h>

#include <string>

TEST(DialogText, ShaderErrorDialogSize) {
    struct Case {
        std::string text;
        float width, height;
    };
    const Case cases[] = {
        {"ERROR: 0:3: 'foo' : undeclared identifier\n", 327.f, 65.f},
        {"no line feed at all, however long it is", 40.f, 50.f},
        {"", 40.f, 50.f},
        // The longest ended line counts, wherever it is; text after the last
        // line feed does not.
        {"ab\nabcd\nx\n0123456789012345", 68.f, 95.f},
        {"\n\n", 40.f, 80.f},
        {"Failed to compile fragment shader:\r\n0:1(1): error\r\n", 7.f * 35.f + 40.f, 80.f},
    };
    for (const Case& c : cases) {
        const sf::Vector2f size = orn::shaderErrorDialogSize(c.text);
        EXPECT_EQ(size.x, c.width) << c.text;
        EXPECT_EQ(size.y, c.height) << c.text;
    }
}

TEST(DialogText, UnknownFileMessageHasItsSpace) {
    // The title and the sentence are two words apart, not run together.
    EXPECT_EQ(orn::unknownFileText(), "ORN v.1.3.1 cannot open this file.");
}
