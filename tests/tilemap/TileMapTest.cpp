// The tile map's grid handling, geometry and drawing. A TileMap holds a vertex
// buffer, and SFML creates its shared GL context when one is constructed, so
// this program needs a display (test.sh starts Xvfb; by hand use xvfb-run -a).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>
#include <memory>

#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"
#include "TileTestUtil.h"

using tiletest::setGrid;

TEST(TileMap, DefaultsAreOneTileZeroWhiteNoTexture) {
    TileMap map;
    EXPECT_EQ(map.width, 1u);
    EXPECT_EQ(map.height, 1u);
    EXPECT_EQ(map.tiles, TileGrid({{0}}));
    EXPECT_EQ(map.tileWidth, 1u);
    EXPECT_EQ(map.textureTileHeight, 1u);
    EXPECT_EQ(map.textureGap, 0u);
    EXPECT_EQ(map.color, sf::Color::White);
    EXPECT_EQ(map.texture, nullptr);
    EXPECT_FALSE(map.needsRebuild);
    EXPECT_FALSE(map.editView);
}

TEST(TileMap, ResizeKeepsOverlapAndZeroesNewCells) {
    TileMap map;
    setGrid(map, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    map.resize(sf::Vector2u(2, 4));
    EXPECT_EQ(map.width, 2u);
    EXPECT_EQ(map.height, 4u);
    EXPECT_EQ(map.tiles, TileGrid({{1, 2, 3, 0}, {4, 5, 6, 0}}));
    EXPECT_TRUE(map.hasConsistentGrid());

    map.resize(sf::Vector2u(3, 1));
    EXPECT_EQ(map.tiles, TileGrid({{1}, {4}, {0}}));
    map.resize(sf::Vector2u(0, 0));
    EXPECT_TRUE(map.tiles.empty());
}

TEST(TileMap, SetTileRejectsCellsOutsideTheGrid) {
    TileMap map;
    setGrid(map, {{1, 2}, {3, 4}});
    EXPECT_FALSE(map.setTile(2, 0, 9));
    EXPECT_FALSE(map.setTile(0, 2, 9));
    EXPECT_TRUE(map.setTile(1, 0, 9));
    EXPECT_EQ(map.tiles, TileGrid({{1, 2}, {9, 4}}));
    // Geometry was never built, so the map stays marked for a full rebuild.
    EXPECT_TRUE(map.needsRebuild);
}

TEST(TileMap, CopyFromTakesEverythingThatDefinesTheMap) {
    sf::Texture texture;
    TileMap source;
    setGrid(source, {{1, 2}, {3, 4}, {5, 6}});
    source.tileWidth = 16;
    source.tileHeight = 8;
    source.textureTileWidth = 4;
    source.textureTileHeight = 5;
    source.textureGap = 2;
    source.color = sf::Color(10, 20, 30, 40);
    source.texture = &texture;
    source.setPosition(100, 50);
    source.setRotation(30);
    source.needsRebuild = false;

    TileMap copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy.width, 3u);
    EXPECT_EQ(copy.height, 2u);
    EXPECT_EQ(copy.tiles, source.tiles);
    EXPECT_EQ(copy.tileWidth, 16u);
    EXPECT_EQ(copy.tileHeight, 8u);
    EXPECT_EQ(copy.textureTileWidth, 4u);
    EXPECT_EQ(copy.textureTileHeight, 5u);
    EXPECT_EQ(copy.textureGap, 2u);
    EXPECT_EQ(copy.color, source.color);
    EXPECT_EQ(copy.texture, &texture);
    EXPECT_EQ(copy.getPosition(), sf::Vector2f(100, 50));
    EXPECT_FLOAT_EQ(copy.getRotation(), 30.f);
    EXPECT_TRUE(copy.needsRebuild);
}

// ---- geometry and drawing: need a GL context ----

class TileMapGL : public ::testing::Test {
protected:
    // A strip of four 4 x 4 tiles with no gap: red, green, blue, yellow.
    static const sf::Texture& stripTexture() {
        static sf::Texture texture = [] {
            const sf::Color colours[] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Yellow};
            sf::Image image;
            image.create(16, 4);
            for (unsigned x = 0; x < 16; ++x)
                for (unsigned y = 0; y < 4; ++y)
                    image.setPixel(x, y, colours[x / 4]);
            sf::Texture t;
            t.loadFromImage(image);
            return t;
        }();
        return texture;
    }

    static sf::Image render(const TileMap& map, unsigned size = 64) {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(size, size));
        target.clear(sf::Color::Black);
        target.draw(map);
        target.display();
        return target.getTexture().copyToImage();
    }
};

TEST_F(TileMapGL, RebuildLaysOutTilesColumnByColumn) {
    TileMap map;
    setGrid(map, {{0, 0, 0}, {0, 0, 3}});
    map.tileWidth = 16;
    map.tileHeight = 16;
    map.textureTileWidth = 8;
    map.textureTileHeight = 8;
    map.textureGap = 2;
    map.color = sf::Color(200, 100, 50, 255);
    map.rebuild();

    EXPECT_FALSE(map.needsRebuild);
    EXPECT_EQ(map.vertices.getPrimitiveType(), sf::Triangles);
    ASSERT_EQ(map.vertices.getVertexCount(), 36u);
    if (sf::VertexBuffer::isAvailable()) {
        EXPECT_EQ(map.vertexBuffer.getVertexCount(), 36u);
    }

    // Column 1, row 2 holds tile 3: its vertices start at (1 * 3 + 2) * 6.
    const sf::Vertex* v = &map.vertices[30];
    const sf::Vector2f positions[] = {{16, 32}, {32, 32}, {32, 48}, {16, 48}, {16, 32}, {32, 48}};
    const sf::Vector2f texCoords[] = {{30, 0}, {38, 0}, {38, 8}, {30, 8}, {30, 0}, {38, 8}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(v[k].position, positions[k]);
        EXPECT_EQ(v[k].texCoords, texCoords[k]);
    }
    // Tile 0 at column 0, row 1 starts at vertex 6.
    EXPECT_EQ(map.vertices[6].position, sf::Vector2f(0, 16));
    EXPECT_EQ(map.vertices[7].texCoords, sf::Vector2f(8, 0));
    for (std::size_t i = 0; i < map.vertices.getVertexCount(); ++i)
        ASSERT_EQ(map.vertices[i].color, map.color) << "vertex " << i;
}

TEST_F(TileMapGL, ColourChangeReachesEveryVertexAtNextDraw) {
    TileMap map;
    setGrid(map, {{0, 1}, {2, 3}});
    map.tileWidth = map.tileHeight = 16;
    const sf::Image before = render(map);
    EXPECT_EQ(before.getPixel(8, 8), sf::Color::White);

    map.color = sf::Color(0, 255, 0);
    map.needsRebuild = true;
    const sf::Image after = render(map);
    for (std::size_t i = 0; i < map.vertices.getVertexCount(); ++i)
        ASSERT_EQ(map.vertices[i].color, sf::Color(0, 255, 0)) << "vertex " << i;
    EXPECT_EQ(after.getPixel(8, 8), sf::Color(0, 255, 0));
    EXPECT_EQ(after.getPixel(24, 24), sf::Color(0, 255, 0));
}

// Painting patches one tile's vertices in the array and the buffer; the picture
// must be the one a full rebuild gives.
TEST_F(TileMapGL, PaintedTilesMatchAFullRebuild) {
    TileMap painted;
    setGrid(painted, TileGrid(4, std::vector<std::uint16_t>(4, 0)));
    painted.tileWidth = painted.tileHeight = 16;
    painted.textureTileWidth = painted.textureTileHeight = 4;
    painted.texture = &stripTexture();
    render(painted);
    ASSERT_FALSE(painted.needsRebuild);

    EXPECT_TRUE(paintTile(painted, {20, 4}, 1).changed);   // column 1, row 0
    EXPECT_TRUE(paintTile(painted, {63, 63}, 2).changed);  // column 3, row 3
    EXPECT_TRUE(paintTile(painted, {5, 40}, 3).changed);   // column 0, row 2
    EXPECT_FALSE(painted.needsRebuild) << "a painted tile should not force a full rebuild";
    const sf::Image patchedPicture = render(painted);

    TileMap fresh;
    fresh.copyFrom(painted);
    const sf::Image freshPicture = render(fresh);

    ASSERT_EQ(painted.vertices.getVertexCount(), fresh.vertices.getVertexCount());
    for (std::size_t i = 0; i < fresh.vertices.getVertexCount(); ++i) {
        ASSERT_EQ(painted.vertices[i].position, fresh.vertices[i].position) << "vertex " << i;
        ASSERT_EQ(painted.vertices[i].texCoords, fresh.vertices[i].texCoords) << "vertex " << i;
    }
    const sf::Color red = sf::Color::Red, green = sf::Color::Green, blue = sf::Color::Blue,
                    yellow = sf::Color::Yellow;
    const sf::Color expected[4][4] = {// [row][column]
                                      {red, green, red, red},
                                      {red, red, red, red},
                                      {yellow, red, red, red},
                                      {red, red, red, blue}};
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned column = 0; column < 4; ++column) {
            SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
            EXPECT_EQ(patchedPicture.getPixel(column * 16 + 8, row * 16 + 8), expected[row][column]);
            EXPECT_EQ(freshPicture.getPixel(column * 16 + 8, row * 16 + 8), expected[row][column]);
        }
}

TEST_F(TileMapGL, EditViewIgnoresTheMapsTransform) {
    TileMap map;
    map.tileWidth = map.tileHeight = 16;
    map.needsRebuild = true;
    map.setPosition(100, 50);

    sf::Image picture = render(map, 128);
    EXPECT_EQ(picture.getPixel(8, 8), sf::Color::Black);
    EXPECT_EQ(picture.getPixel(108, 58), sf::Color::White);

    map.setRotation(30);
    map.editView = true;
    picture = render(map, 128);
    EXPECT_EQ(picture.getPixel(8, 8), sf::Color::White);
    EXPECT_EQ(picture.getPixel(15, 1), sf::Color::White);  // unrotated corner region
    EXPECT_EQ(picture.getPixel(108, 58), sf::Color::Black);
}

// A map emptied after it was drawn must not keep showing its old geometry
// from the vertex buffer.
TEST_F(TileMapGL, EmptiedMapDrawsNothing) {
    TileMap map;
    setGrid(map, {{0, 0}, {0, 0}});
    map.tileWidth = map.tileHeight = 16;
    EXPECT_EQ(render(map).getPixel(8, 8), sf::Color::White);

    for (sf::Vector2u size : {sf::Vector2u(0, 0), sf::Vector2u(3, 0), sf::Vector2u(0, 3)}) {
        map.resize(size);
        map.needsRebuild = true;
        const sf::Image picture = render(map);
        EXPECT_EQ(map.vertices.getVertexCount(), 0u);
        EXPECT_EQ(picture.getPixel(8, 8), sf::Color::Black) << size.x << " x " << size.y;
    }
}

TEST_F(TileMapGL, PaletteSpritesShowTheStripTiles) {
    TileMap map;
    map.texture = &stripTexture();
    map.textureTileWidth = 4;
    map.textureTileHeight = 4;
    map.textureGap = 0;
    const std::vector<sf::Sprite> palette = buildPalette(map);
    ASSERT_EQ(palette.size(), 4u);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i].getTexture(), &stripTexture());
        EXPECT_EQ(palette[i].getTextureRect(), sf::IntRect(static_cast<int>(i) * 4, 0, 4, 4));
    }
    map.texture = nullptr;
    EXPECT_TRUE(buildPalette(map).empty());
}

namespace {

// Every TileMap and texture is a GL resource; one context kept alive for the
// whole run spares SFML from re-creating its shared context for every test.
class GlContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override { context = std::make_unique<sf::Context>(); }
    void TearDown() override { context.reset(); }

private:
    std::unique_ptr<sf::Context> context;
};

::testing::Environment* const glEnvironment = ::testing::AddGlobalTestEnvironment(new GlContextEnvironment);

} // namespace
