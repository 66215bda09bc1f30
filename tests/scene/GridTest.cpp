#include <algorithm>
#include <gtest/gtest.h>

#include "scene/TileMapLines.h"

namespace {

struct Line {
    float at;
    sf::Color color;
    bool major;
};

std::vector<Line> vertical(const TileMapLines& grid) {
    std::vector<Line> lines;
    for (const sf::VertexArray* array : {&grid.minorLines, &grid.majorLines})
        for (std::size_t i = 0; i + 1 < array->getVertexCount(); i += 2)
            if ((*array)[i].position.x == (*array)[i + 1].position.x)
                lines.push_back({(*array)[i].position.x, (*array)[i].color, array == &grid.majorLines});
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
    return lines;
}

TEST(Grid, HundredByHundredViewExample) {
    float zoom = 1.f;
    TileMapLines grid;
    grid.prepare(&zoom);
    sf::View view(sf::Vector2f(0, 0), sf::Vector2f(100, 100));
    ASSERT_TRUE(grid.update(view, 10, 10));
    const std::vector<Line> lines = vertical(grid);
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i].at, -50.f + 10.f * static_cast<float>(i));
        if (lines[i].at == 0.f) {
            EXPECT_TRUE(lines[i].major);
            EXPECT_EQ(lines[i].color, TileMapLines::VerticalAxisColor);
        } else {
            EXPECT_FALSE(lines[i].major) << lines[i].at;
            EXPECT_EQ(lines[i].color, TileMapLines::MinorColor);
        }
    }
    // The horizontal axis is red.
    bool redAxis = false;
    for (std::size_t i = 0; i < grid.majorLines.getVertexCount(); ++i)
        redAxis = redAxis || (grid.majorLines[i].position.y == 0.f &&
                              grid.majorLines[i].color == TileMapLines::HorizontalAxisColor);
    EXPECT_TRUE(redAxis);
}

TEST(Grid, MajorLinesEveryStepSquared) {
    float zoom = 1.f;
    TileMapLines grid;
    grid.prepare(&zoom);
    ASSERT_TRUE(grid.update(sf::View(sf::Vector2f(150, 0), sf::Vector2f(200, 40)), 10, 10));
    for (const Line& line : vertical(grid)) {
        const bool shouldBeMajor = static_cast<int>(line.at) % 100 == 0;
        EXPECT_EQ(line.major, shouldBeMajor) << line.at;
        if (line.major) {
            EXPECT_EQ(line.color, TileMapLines::MajorColor);
        }
    }
}

TEST(Grid, RebuildsOnlyWhenTheViewOrTheStepChanged) {
    float zoom = 1.f;
    TileMapLines grid;
    grid.prepare(&zoom);
    sf::View view(sf::Vector2f(0, 0), sf::Vector2f(100, 100));
    EXPECT_TRUE(grid.update(view, 10, 10));
    EXPECT_FALSE(grid.update(view, 10, 10));
    EXPECT_EQ(grid.rebuildCount(), 1u);
    view.move(5, 0);
    EXPECT_TRUE(grid.update(view, 10, 10));
    grid.forceRebuild = true; // what the Main view sets when "Grid size" changes
    EXPECT_TRUE(grid.update(view, 20, 20));
    EXPECT_FALSE(grid.forceRebuild);
    EXPECT_FALSE(grid.update(view, 20, 20));
    EXPECT_EQ(grid.rebuildCount(), 3u);
}

} // namespace
