// Vertices of polygon and polyline markers, as a Tiled user edits them: a
// double-click on an edge of the selected marker inserts a vertex there; a
// click on a vertex chooses it and Delete removes it, never below the shape's
// least (a polygon 3, a polyline 2). Each is one step of the history.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/EditorHarnessUI.h"

namespace {

using orntest::EditorHarness;

class MarkerVertices : public ::testing::Test {
protected:
    EditorHarness h;
    Editor& e() { return *h.editor; }
    Scene& scene() { return h.editor->scene; }

    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("shapes");
        e().grid.enabled = true; // markers show with the grid
        h.frames(2);
    }

    // A marker of `shape` at (0, 0), selected, its vertices 100 units apart.
    void addSelected(const std::string& name, orn::MarkerShape shape, std::vector<sf::Vector2f> points) {
        ASSERT_TRUE(scene().edits.addMarker(name, shape, {0.f, 0.f}).refusal.empty());
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i < scene().items.at(name).marker->points.size())
                ASSERT_TRUE(scene().edits.setMarkerPoint(name, i, points[i]).refusal.empty());
            else
                ASSERT_TRUE(scene().edits.insertMarkerPoint(name, i, points[i]).refusal.empty());
        }
        scene().edits.history.clear();
        scene().selectItems({name}, false);
        h.frames(2);
    }
    const std::vector<sf::Vector2f>& points(const std::string& name) { return scene().items.at(name).marker->points; }
    // Two clicks at `world`, each press and release a frame apart: a double-click.
    void doubleClickAt(sf::Vector2f world) {
        const sf::Vector2i at = h.worldToWindow(world);
        h.mouseMove(at.x, at.y);
        h.frames(1);
        for (int i = 0; i < 2; ++i) {
            h.mouseDown(at.x, at.y);
            h.frames(1);
            h.mouseUp(at.x, at.y);
            h.frames(1);
        }
        h.frames(1);
    }
    void clickAt(sf::Vector2f world) {
        const sf::Vector2i at = h.worldToWindow(world);
        h.stall(sf::seconds(1.f)); // no double-click with an earlier click
        h.click(at.x, at.y);
        h.frames(1);
    }
    std::string levelText() { return scene().projectText(); }
    void undo() {
        h.tap(sf::Keyboard::Z, true);
        h.frames(1);
    }
    void redo() {
        h.tap(sf::Keyboard::Y, true);
        h.frames(1);
    }
};

TEST_F(MarkerVertices, ADoubleClickOnAnEdgeInsertsAVertexThereAsOneStep) {
    struct Case {
        const char* name;
        orn::MarkerShape shape;
        sf::Vector2f on;   // a point on an edge
        std::size_t index; // where the new vertex goes
        std::size_t countAfter;
    } cases[] = {
        // Square 0,0 - 100,0 - 100,100 - 0,100: the edge from the last vertex back to the first too.
        {"room", orn::MarkerShape::Polygon, {100.f, 40.f}, 2, 5},
        {"room", orn::MarkerShape::Polygon, {0.f, 60.f}, 4, 5},
        {"road", orn::MarkerShape::Polyline, {50.f, 0.f}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.on.x) + "," + std::to_string(c.on.y));
        if (scene().items.contains(c.name)) {
            ASSERT_TRUE(scene().edits.deleteItems({c.name}).refusal.empty());
            h.frames(1);
        }
        if (c.shape == orn::MarkerShape::Polygon)
            addSelected(c.name, c.shape, {{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}, {0.f, 100.f}});
        else
            addSelected(c.name, c.shape, {{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}});
        ASSERT_FALSE(HasFailure());
        const std::string before = levelText();
        doubleClickAt(c.on);
        ASSERT_EQ(points(c.name).size(), c.countAfter);
        const sf::Vector2f added = points(c.name)[c.index];
        EXPECT_NEAR(added.x, c.on.x, 1.f);
        EXPECT_NEAR(added.y, c.on.y, 1.f);
        EXPECT_EQ(scene().selectedName, c.name) << "the marker stays selected";
        EXPECT_EQ(e().chosenVertex.vertex, c.index) << "the new vertex is the chosen one";
        const std::string after = levelText();
        EXPECT_NE(after, before);
        undo();
        EXPECT_EQ(levelText(), before) << "the insert is one step";
        redo();
        EXPECT_EQ(levelText(), after);
    }
    // Away from every edge a double-click inserts nothing.
    const std::string before = levelText();
    doubleClickAt({50.f, 60.f});
    EXPECT_EQ(levelText(), before);
}

TEST_F(MarkerVertices, DeleteRemovesTheClickedVertexButNeverBelowTheShapesLeast) {
    addSelected("room", orn::MarkerShape::Polygon, {{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}, {0.f, 100.f}});
    ASSERT_FALSE(HasFailure());
    const std::string square = levelText();
    clickAt({100.f, 100.f});
    ASSERT_EQ(e().chosenVertex.item, "room");
    ASSERT_EQ(e().chosenVertex.vertex, 2u);
    EXPECT_EQ(points("room").size(), 4u) << "a click on a vertex moves nothing";
    EXPECT_EQ(levelText(), square);
    h.tap(sf::Keyboard::Delete);
    h.frames(1);
    ASSERT_EQ(points("room").size(), 3u);
    EXPECT_EQ(points("room")[2], sf::Vector2f(0.f, 100.f));
    EXPECT_TRUE(scene().items.contains("room")) << "Delete without Ctrl keeps the marker";
    const std::string triangle = levelText();
    undo();
    EXPECT_EQ(levelText(), square) << "the removal is one step";
    redo();
    EXPECT_EQ(levelText(), triangle);

    // A triangle keeps its three vertices; the refusal is said.
    clickAt({100.f, 0.f});
    ASSERT_EQ(e().chosenVertex.vertex, 1u);
    h.tap(sf::Keyboard::Delete);
    h.frames(1);
    EXPECT_EQ(points("room").size(), 3u);
    EXPECT_EQ(levelText(), triangle);
    EXPECT_NE(e().notice.find("at least 3"), std::string::npos) << e().notice;

    // A press elsewhere chooses no vertex: Delete then leaves the shape alone.
    clickAt({160.f, -60.f});
    EXPECT_TRUE(e().chosenVertex.item.empty());
    h.tap(sf::Keyboard::Delete);
    h.frames(1);
    EXPECT_EQ(levelText(), triangle);
}

} // namespace
