// The tile map's grid handling, geometry and drawing. A TileMap holds a vertex
// buffer, and SFML creates its shared GL context when one is constructed, so
// this program needs a display (test.sh starts Xvfb; by hand use xvfb-run -a).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/Window/Context.hpp>
#include <cmath>
#include <memory>

#include "TileTestUtil.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"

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

    // Flags go with their cells: a cell dropped and grown back is unturned.
    setGrid(map, {{1, 2}, {3, 4}});
    map.flips = {{0, TileMap::FlipHorizontal}, {TileMap::FlipVertical, 0}};
    map.resize(sf::Vector2u(2, 1));
    EXPECT_EQ(map.flips, TileFlipGrid({{0}, {TileMap::FlipVertical}}));
    map.resize(sf::Vector2u(2, 2));
    EXPECT_EQ(map.flipAt(0, 1), 0);
    EXPECT_EQ(map.flipAt(1, 0), TileMap::FlipVertical);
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

TEST_F(TileMapGL, TileVerticesFollowTheLayout) {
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
    EXPECT_EQ(map.geometryStats().tilesWritten, 6u);

    // Column 1, row 2 holds tile 3: texels 30-38 by 0-8, sampled from just inside.
    const auto v = map.tileVertices(1, 2);
    const sf::Vector2f positions[] = {{16, 32}, {32, 32}, {32, 48}, {16, 48}, {16, 32}, {32, 48}};
    const float e = TileMap::TexelInset;
    const sf::Vector2f texCoords[] = {{30 + e, e},     {38 - e, e}, {38 - e, 8 - e},
                                      {30 + e, 8 - e}, {30 + e, e}, {38 - e, 8 - e}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(v[k].position, positions[k]);
        EXPECT_EQ(v[k].texCoords, texCoords[k]);
        EXPECT_EQ(v[k].color, map.color);
    }
    // Tile 0 at column 0, row 1.
    EXPECT_EQ(map.tileVertices(0, 1)[0].position, sf::Vector2f(0, 16));
    EXPECT_EQ(map.tileVertices(0, 1)[1].texCoords, sf::Vector2f(8 - e, e));
}

TEST_F(TileMapGL, ColourChangeReachesEveryTileAtNextDraw) {
    TileMap map;
    setGrid(map, {{0, 1}, {2, 3}});
    map.tileWidth = map.tileHeight = 16;
    const sf::Image before = render(map);
    EXPECT_EQ(before.getPixel(8, 8), sf::Color::White);

    map.color = sf::Color(0, 255, 0);
    map.needsRebuild = true;
    const sf::Image after = render(map);
    for (unsigned x = 0; x < 2; ++x)
        for (unsigned y = 0; y < 2; ++y)
            EXPECT_EQ(after.getPixel(x * 16 + 8, y * 16 + 8), sf::Color(0, 255, 0)) << x << ", " << y;
}

// Painting patches one tile's vertices in its chunk; the picture must be the
// one a full rebuild gives.
TEST_F(TileMapGL, PaintedTilesMatchAFullRebuild) {
    TileMap painted;
    setGrid(painted, TileGrid(4, std::vector<std::uint16_t>(4, 0)));
    painted.tileWidth = painted.tileHeight = 16;
    painted.textureTileWidth = painted.textureTileHeight = 4;
    painted.texture = &stripTexture();
    render(painted);
    ASSERT_FALSE(painted.needsRebuild);
    const TileMap::GeometryStats built = painted.geometryStats();

    EXPECT_TRUE(paintTile(painted, {20, 4}, 1).changed);  // column 1, row 0
    EXPECT_TRUE(paintTile(painted, {63, 63}, 2).changed); // column 3, row 3
    EXPECT_TRUE(paintTile(painted, {5, 40}, 3).changed);  // column 0, row 2
    EXPECT_FALSE(painted.needsRebuild) << "a painted tile should not force a rebuild";
    const sf::Image patchedPicture = render(painted);
    EXPECT_EQ(painted.geometryStats().chunksBuilt, built.chunksBuilt);
    EXPECT_EQ(painted.geometryStats().tilesWritten, built.tilesWritten + 3);

    TileMap fresh;
    fresh.copyFrom(painted);
    const sf::Image freshPicture = render(fresh);

    const sf::Color red = sf::Color::Red, green = sf::Color::Green, blue = sf::Color::Blue, yellow = sf::Color::Yellow;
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

// Tile edit mode shows a moved, rotated map where it is, as it is.
TEST_F(TileMapGL, EditViewDrawsTheMapWhereItsTransformPutsIt) {
    TileMap map;
    map.tileWidth = map.tileHeight = 16;
    map.needsRebuild = true;
    map.setPosition(100, 50);
    map.setRotation(90); // the tile now covers x 84 ... 100, y 50 ... 66
    for (const bool editView : {false, true}) {
        SCOPED_TRACE(editView);
        map.editView = editView;
        const sf::Image picture = render(map, 128);
        EXPECT_EQ(picture.getPixel(8, 8), sf::Color::Black);
        EXPECT_EQ(picture.getPixel(92, 58), sf::Color::White);
        EXPECT_EQ(picture.getPixel(108, 58), sf::Color::Black);
    }
}

// A map emptied after it was drawn must not keep showing its old geometry
// from its vertex buffers.
TEST_F(TileMapGL, EmptiedMapDrawsNothing) {
    TileMap map;
    setGrid(map, {{0, 0}, {0, 0}});
    map.tileWidth = map.tileHeight = 16;
    EXPECT_EQ(render(map).getPixel(8, 8), sf::Color::White);

    for (sf::Vector2u size : {sf::Vector2u(0, 0), sf::Vector2u(3, 0), sf::Vector2u(0, 3)}) {
        map.resize(size);
        map.needsRebuild = true;
        const sf::Image picture = render(map);
        EXPECT_EQ(map.geometryStats().tilesDrawn, 0u);
        EXPECT_EQ(picture.getPixel(8, 8), sf::Color::Black) << size.x << " x " << size.y;
    }
}

// ---- chunks: what a frame builds and draws ----

class TileChunks : public TileMapGL {
protected:
    static constexpr unsigned Width = 96, Height = 64;

    // A map of side x side tiles of 4 x 4 units, the strip's four colours in a pattern.
    static void fill(TileMap& map, sf::Vector2u size) {
        map.resize(size);
        map.tileWidth = map.tileHeight = 4;
        map.textureTileWidth = map.textureTileHeight = 4;
        map.texture = &stripTexture();
        for (unsigned x = 0; x < size.x; ++x)
            for (unsigned y = 0; y < size.y; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x / 3 + y * 5 + x * y) % 4);
        map.needsRebuild = true;
    }

    static sf::Image picture(const TileMap& map, const sf::View& view, bool plain, bool cull = true) {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(Width, Height));
        target.clear(sf::Color(9, 9, 9));
        target.setView(view);
        if (plain)
            tiletest::drawPlain(map, target, sf::RenderStates::Default);
        else
            map.drawTo(target, sf::RenderStates::Default, cull);
        target.display();
        return target.getTexture().copyToImage();
    }

    static std::size_t differingPixels(const sf::Image& a, const sf::Image& b) {
        std::size_t differing = 0;
        for (unsigned y = 0; y < Height; ++y)
            for (unsigned x = 0; x < Width; ++x)
                differing += a.getPixel(x, y) != b.getPixel(x, y);
        return differing;
    }

    static sf::View view(sf::Vector2f centre, sf::Vector2f size = {Width, Height}, float rotation = 0.f) {
        sf::View v(centre, size);
        v.setRotation(rotation);
        return v;
    }
};

TEST_F(TileChunks, AFrameDrawsTheTilesInViewAndTheSamePicture) {
    const struct {
        const char* label;
        sf::Vector2f position;
        float rotation;
        sf::Vector2f scale;
        sf::View view;
        bool cull;
        std::size_t minTiles, maxTiles; // submitted by the frame
    } cases[] = {
        {"inside", {0, 0}, 0.f, {1, 1}, view({600, 400}), true, 1, 600},
        {"rotated map", {100, 50}, 30.f, {1, 1}, view({300, 300}), true, 1, 1500},
        {"mirrored and scaled map", {900, 0}, 0.f, {-2.f, 1.5f}, view({500, 300}), true, 1, 1500},
        {"rotated view", {0, 0}, 0.f, {1, 1}, view({400, 300}, {Width, Height}, 45.f), true, 1, 1500},
        {"corner of the map", {0, 0}, 0.f, {1, 1}, view({0, 0}), true, 1, 600},
        {"far outside", {0, 0}, 0.f, {1, 1}, view({-500, -500}), true, 0, 0},
        {"whole map in view", {0, 0}, 0.f, {1, 1}, view({600, 400}, {1400, 1000}), true, 60000, 60000},
        {"not culled (vertex shader)", {0, 0}, 0.f, {1, 1}, view({600, 400}), false, 60000, 60000},
    };
    TileMap map;
    fill(map, {300, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        map.setPosition(c.position);
        map.setRotation(c.rotation);
        map.setScale(c.scale);
        const sf::Image drawn = picture(map, c.view, false, c.cull);
        const std::size_t tiles = map.geometryStats().tilesDrawn;
        EXPECT_GE(tiles, c.minTiles);
        EXPECT_LE(tiles, c.maxTiles);
        EXPECT_EQ(differingPixels(drawn, picture(map, c.view, true)), 0u);
    }
}

// Each step changes the map between two frames of the whole map: the tiles
// rewritten, the chunks built whole and the buffers given storage follow
// what changed, and the picture is the plain one.
TEST_F(TileChunks, OnlyWhatChangedIsRewritten) {
    TileMap map;
    fill(map, {200, 200}); // three chunks: 81, 81 and 38 columns
    const sf::View whole = view({400, 400}, {820, 820});
    const struct {
        const char* label;
        void (*change)(TileMap&);
        std::uint64_t chunksBuilt, tilesWritten, buffersCreated;
    } steps[] = {
        {"first frame", [](TileMap&) {}, 3, 40000, 3},
        {"one tile", [](TileMap& m) { m.tiles[100][7] = 3 - m.tiles[100][7] % 4; }, 0, 1, 0},
        {"a run in one column",
         [](TileMap& m) {
             for (int y = 10; y < 50; ++y)
                 m.tiles[5][y] = (m.tiles[5][y] + 1) % 4;
         },
         0, 40, 0},
        {"two tiles far apart in a column",
         [](TileMap& m) {
             m.tiles[199][0] = 3 - m.tiles[199][0] % 4;
             m.tiles[199][190] = 3 - m.tiles[199][190] % 4;
         },
         0, 2, 0},
        {"nothing, though marked", [](TileMap&) {}, 0, 0, 0},
        {"colour", [](TileMap& m) { m.color = sf::Color(200, 255, 180); }, 3, 40000, 0},
        {"tile size", [](TileMap& m) { m.tileWidth = 3; }, 3, 40000, 0},
        {"fewer rows",
         [](TileMap& m) {
             m.resize({200, 150});
         },
         2, 30000, 2}, // 109 columns a chunk
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const TileMap::GeometryStats before = map.geometryStats();
        step.change(map);
        map.needsRebuild = true;
        const sf::Image drawn = picture(map, whole, false);
        const TileMap::GeometryStats& after = map.geometryStats();
        EXPECT_EQ(after.chunksBuilt - before.chunksBuilt, step.chunksBuilt);
        EXPECT_EQ(after.tilesWritten - before.tilesWritten, step.tilesWritten);
        if (sf::VertexBuffer::isAvailable()) {
            EXPECT_EQ(after.buffersCreated - before.buffersCreated, step.buffersCreated);
        }
        EXPECT_EQ(differingPixels(drawn, picture(map, whole, true)), 0u);
    }
}

// Cells whose flags change through setCell: in a chunk that is current the
// cell's own vertices are rewritten, in one that may differ (marked) the
// chunk is rebuilt; either way the picture is that of a map drawn afresh.
TEST_F(TileChunks, TurnedCellsMatchAFreshDrawing) {
    // Tiles whose four corners differ, so that every flip shows.
    static sf::Texture corners = [] {
        sf::Image image;
        image.create(16, 4);
        for (unsigned x = 0; x < 16; ++x)
            for (unsigned y = 0; y < 4; ++y)
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(60 * (x % 4)), static_cast<sf::Uint8>(60 * y),
                                         static_cast<sf::Uint8>(50 * (x / 4) + 40)));
        sf::Texture t;
        t.loadFromImage(image);
        return t;
    }();
    // The picture of a map built afresh from the same cells.
    const auto fresh = [](const TileMap& map, const sf::View& v) {
        TileMap copy;
        copy.copyFrom(map);
        return picture(copy, v, false);
    };
    TileMap map;
    fill(map, {200, 200});
    map.texture = &corners;
    // A texel a pixel around each turned cell.
    const sf::View views[] = {view({48, 32}), view({600, 36}), view({760, 770})};
    for (const sf::View& v : views)
        picture(map, v, false);
    const std::uint64_t written = map.geometryStats().tilesWritten;
    ASSERT_TRUE(map.setCell(3, 4, {2, TileMap::FlipHorizontal}));
    ASSERT_TRUE(map.setCell(150, 9, {1, TileMap::FlipDiagonal | TileMap::FlipVertical}));
    EXPECT_FALSE(map.needsRebuild);
    EXPECT_EQ(map.geometryStats().tilesWritten, written + 2);
    for (const sf::View& v : views)
        EXPECT_EQ(differingPixels(picture(map, v, false), fresh(map, v)), 0u);
    // Marked (another cell changed behind the map's back), then turned back.
    map.tiles[0][0] = 3;
    map.needsRebuild = true;
    ASSERT_TRUE(map.setCell(3, 4, {2, 0}));
    ASSERT_TRUE(map.setCell(199, 199, {0, TileMap::FlipVertical}));
    EXPECT_EQ(map.cell(3, 4), TileCell(2, 0));
    EXPECT_EQ(map.cell(199, 199), TileCell(0, TileMap::FlipVertical));
    for (const sf::View& v : views)
        EXPECT_EQ(differingPixels(picture(map, v, false), fresh(map, v)), 0u);
    EXPECT_FALSE(map.setCell(200, 0, {1, TileMap::FlipVertical}));
}

// A grid cut short behind the map's back (nobody marked it) must not be read
// past its ends when frames then need chunks built or checked: those chunks
// are left out, and once the map is marked it draws nothing, as any map whose
// grid disagrees with its size.
TEST_F(TileChunks, AGridThatLostItsShapeIsNotReadPastItsEnds) {
    TileMap map;
    fill(map, {300, 200});
    picture(map, view({600, 400}, {1400, 1000}), false); // every chunk built
    map.tiles[1][3] = 3 - map.tiles[1][3] % 4;
    map.needsRebuild = true;
    picture(map, view({100, 100}), false); // the chunks out of view wait to be checked
    for (auto& column : map.tiles)
        column.resize(20);
    map.tiles.resize(150);
    for (const sf::View& v : {view({100, 100}), view({1100, 700}), view({600, 400}, {1400, 1000})})
        picture(map, v, false);
    map.needsRebuild = true;
    const sf::Image drawn = picture(map, view({100, 100}), false);
    EXPECT_EQ(map.geometryStats().tilesDrawn, 0u);
    EXPECT_EQ(drawn.getPixel(Width / 2, Height / 2), sf::Color(9, 9, 9));
}

// A 2000 x 2000 map builds only the chunks its frames show, each once, with
// one buffer each.
TEST_F(TileChunks, ALargeMapBuildsOnlyWhatItShows) {
    TileMap map;
    fill(map, {2000, 2000}); // eight columns a chunk
    picture(map, view({4000, 4000}), false);
    const TileMap::GeometryStats first = map.geometryStats();
    EXPECT_GE(first.chunksBuilt, 3u);
    EXPECT_LE(first.chunksBuilt, 5u);
    EXPECT_LE(first.tilesDrawn, 1000u);

    // Moving right by the view's width shows new columns: only their chunks are built.
    picture(map, view({4096, 4000}), false);
    const TileMap::GeometryStats moved = map.geometryStats();
    EXPECT_GE(moved.chunksBuilt - first.chunksBuilt, 2u);
    EXPECT_LE(moved.chunksBuilt - first.chunksBuilt, 4u);
    // Back again: nothing to build.
    picture(map, view({4000, 4000}), false);
    EXPECT_EQ(map.geometryStats().chunksBuilt, moved.chunksBuilt);
    if (sf::VertexBuffer::isAvailable()) {
        EXPECT_EQ(map.geometryStats().buffersCreated, moved.chunksBuilt);
    }
    EXPECT_EQ(map.geometryStats().tilesWritten, moved.chunksBuilt * 8 * 2000);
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

// An empty cell draws nothing, whether the map is built with it or a drawn
// tile is emptied (and painted again) between frames.
TEST_F(TileMapGL, EmptyCellsDrawNothing) {
    const std::uint16_t E = TileMap::EmptyTile;
    TileMap map;
    setGrid(map, {{1, E}, {E, 2}});
    map.texture = &stripTexture();
    map.tileWidth = map.tileHeight = 16;
    map.textureTileWidth = map.textureTileHeight = 4;
    const auto expectPicture = [&](const char* label, const sf::Color(&expected)[2][2]) {
        SCOPED_TRACE(label);
        const sf::Image picture = render(map, 32);
        for (unsigned x = 0; x < 2; ++x)
            for (unsigned y = 0; y < 2; ++y)
                EXPECT_EQ(picture.getPixel(16 * x + 8, 16 * y + 8), expected[x][y]) << x << "," << y;
    };
    expectPicture("built", {{sf::Color::Green, sf::Color::Black}, {sf::Color::Black, sf::Color::Blue}});
    ASSERT_TRUE(map.setTile(0, 0, E));
    ASSERT_TRUE(map.setTile(0, 1, 3));
    expectPicture("patched", {{sf::Color::Black, sf::Color::Yellow}, {sf::Color::Black, sf::Color::Blue}});
}

// Neighbouring tiles meet at every camera. An 8 x 8 map of 8 x 8 tiles in a
// checkerboard of two tiles whose every texel has a colour of its own (tile 0
// reddish, tile 1 bluish), followed in the strip by a transparent tile that
// shows the background wherever a border pixel samples past its tile. At
// zoom 1 the picture is the texels themselves, the map's origin on the pixel
// Tiled rounds it to (half a pixel and more: the next); at other zooms every
// pixel of the map shows a texel of the tile under its centre.
TEST_F(TileMapGL, TilesMeetWithoutSeamsAtEveryCamera) {
    static const sf::Color Background(9, 9, 9);
    const auto texel = [](unsigned tile, unsigned x, unsigned y) {
        const auto a = static_cast<sf::Uint8>(100 + 16 * x), b = static_cast<sf::Uint8>(16 * y);
        return tile == 0 ? sf::Color(a, b, 0) : sf::Color(0, b, a);
    };
    sf::Image image;
    image.create(24, 8, sf::Color::Transparent);
    for (unsigned tile = 0; tile < 2; ++tile)
        for (unsigned x = 0; x < 8; ++x)
            for (unsigned y = 0; y < 8; ++y)
                image.setPixel(tile * 8 + x, y, texel(tile, x, y));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(image));
    TileMap map;
    TileGrid grid(8, std::vector<std::uint16_t>(8));
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned y = 0; y < 8; ++y)
            grid[x][y] = static_cast<std::uint16_t>((x + y) % 2);
    setGrid(map, grid);
    map.texture = &texture;
    map.tileWidth = map.tileHeight = map.textureTileWidth = map.textureTileHeight = 8;

    const struct {
        const char* label;
        sf::Vector2f centre;
        float zoom; // level units per pixel
    } cases[] = {
        {"aligned", {32.f, 32.f}, 1.f},
        {"half pixel", {32.5f, 32.5f}, 1.f},
        {"quarter pixels", {32.25f, 31.75f}, 1.f},
        {"zoom 1.3", {32.f, 32.f}, 1.3f},
        {"zoom 1.3, half pixel", {32.5f, 32.5f}, 1.3f},
        {"zoom 0.77", {31.7f, 32.2f}, 0.77f},
        {"zoom 2, half pixel", {32.5f, 32.5f}, 2.f},
    };
    constexpr unsigned Size = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(Size, Size));
        target.clear(Background);
        target.setView(sf::View(c.centre, {Size * c.zoom, Size * c.zoom}));
        target.draw(map);
        target.display();
        const sf::Image picture = target.getTexture().copyToImage();
        // The map's origin in pixels, and where Tiled puts it.
        const double originX = Size / 2.0 - c.centre.x / c.zoom, originY = Size / 2.0 - c.centre.y / c.zoom;
        const double drawnX = std::floor(originX + 0.5), drawnY = std::floor(originY + 0.5);
        std::size_t background = 0, wrongTile = 0, wrongTexel = 0;
        for (unsigned i = 0; i < Size; ++i)
            for (unsigned j = 0; j < Size; ++j) {
                // The pixel centre in map units.
                const double lx = (i + 0.5 - drawnX) * c.zoom, ly = (j + 0.5 - drawnY) * c.zoom;
                const double margin = 0.01;
                if (lx < margin || ly < margin || lx > 64 - margin || ly > 64 - margin)
                    continue;
                const sf::Color got = picture.getPixel(i, j);
                if (got == Background) {
                    ++background;
                    continue;
                }
                const double fx = lx / 8 - std::floor(lx / 8), fy = ly / 8 - std::floor(ly / 8);
                const bool onBorder = fx * 8 < margin || fx * 8 > 8 - margin || fy * 8 < margin || fy * 8 > 8 - margin;
                const unsigned column = static_cast<unsigned>(lx / 8), row = static_cast<unsigned>(ly / 8);
                const unsigned tile = (column + row) % 2;
                const bool reddish = got.r != 0;
                if (!onBorder && reddish != (tile == 0))
                    ++wrongTile;
                if (c.zoom == 1.f && got != texel(tile, static_cast<unsigned>(lx) % 8, static_cast<unsigned>(ly) % 8))
                    ++wrongTexel;
            }
        EXPECT_EQ(background, 0u);
        EXPECT_EQ(wrongTile, 0u);
        EXPECT_EQ(wrongTexel, 0u);
    }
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
