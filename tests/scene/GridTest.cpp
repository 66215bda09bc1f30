#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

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

// Number of separate runs of grid-coloured pixels along a row (or a column)
// of `shot`: each run is one line crossing it.
int linesCrossing(const sf::Image& shot, bool alongRow, unsigned at, sf::Color background) {
    const sf::Vector2u size = shot.getSize();
    const unsigned length = alongRow ? size.x : size.y;
    int runs = 0;
    bool inLine = false;
    for (unsigned i = 0; i < length; ++i) {
        const sf::Color c = alongRow ? shot.getPixel(i, at) : shot.getPixel(at, i);
        const bool line = c != background;
        if (line && !inLine)
            ++runs;
        inLine = line;
    }
    return runs;
}

// Grid coordinates (multiples of `every`) in [from, to).
int multiplesBetween(float from, float to, int every) {
    int count = 0;
    for (long long c = static_cast<long long>(std::floor(from / every)) * every; c < to; c += every)
        if (c >= from)
            ++count;
    return count;
}

// The grid drawn as the Main view draws it: lines in both directions at every
// zoom the view offers, wherever the camera is.
TEST(Grid, RenderedLinesCrossTheViewAtEveryZoom) {
    const sf::Color background(16, 16, 16);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 300));
    struct Camera {
        sf::Vector2f centre;
    } cameras[] = {{{0.f, 0.f}}, {{37.f, -23.f}}, {{123456.f, -98765.f}}};
    for (float zoom : {0.1f, 0.26f, 0.45f, 0.7f, 1.f, 1.4f, 1.5f, 3.f, 6.f, 10.f}) {
        for (const Camera& camera : cameras) {
            TileMapLines grid;
            float zoomValue = zoom;
            grid.prepare(&zoomValue);
            sf::View view(camera.centre, sf::Vector2f(400.f * zoom, 300.f * zoom));
            grid.update(view, 10, 10);
            target.setView(view);
            target.clear(background);
            target.draw(grid);
            target.display();
            const sf::Image shot = target.getTexture().copyToImage();

            // Lines drawn at this zoom: every step, or every step x step (and
            // the axes) once the minor lines are left out.
            const int every = zoom < 1.5f ? 10 : 100;
            const float left = camera.centre.x - 200.f * zoom, top = camera.centre.y - 150.f * zoom;
            const int columns = multiplesBetween(left, left + 400.f * zoom, every);
            const int rows = multiplesBetween(top, top + 300.f * zoom, every);
            // A probe row may lie on a line of the other direction; the
            // median of five rows (and columns) does not.
            auto median = [&](bool alongRow) {
                std::vector<int> counts;
                for (unsigned at : {1u, 77u, 150u, 223u, 298u})
                    counts.push_back(linesCrossing(shot, alongRow, at, background));
                std::sort(counts.begin(), counts.end());
                return counts[2];
            };
            const int vertical = median(true);
            const int horizontal = median(false);
            EXPECT_NEAR(vertical, columns, 1) << "zoom " << zoom << ", camera at x " << camera.centre.x;
            EXPECT_NEAR(horizontal, rows, 1) << "zoom " << zoom << ", camera at x " << camera.centre.x;
        }
    }
}

} // namespace
