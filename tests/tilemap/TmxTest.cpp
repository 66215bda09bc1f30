// TMX and TSX maps: base64 and inflating, reading every layer encoding with
// embedded and external tilesets into grids and packed strips, grid packing
// with margin and spacing, export and import back, what a partial import
// reports, and files that must be refused.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <cmath>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TileTestUtil.h"
#include "TmxFixtures.h"
#include "support/TempDir.h"
#include "tilemap/Base64.h"
#include "tilemap/TilesetPacking.h"
#include "tilemap/Tmx.h"
#include "tilemap/TmxExport.h"
#include "tilemap/TmxImport.h"

namespace fs = std::filesystem;
using orntest::writeFile;
using tmxfixture::Encoding;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The tileset element of a 4 x 2 grid of 8 x 6 tiles in "tiles.png".
std::string tilesetElement(unsigned firstGid, unsigned margin, unsigned spacing, const std::string& image = "tiles.png",
                           const std::string& name = "terrain") {
    // The size is that of a packed grid, with no spacing after the last column or row. With margin
    // 2 and spacing 3 the width is 2 * 2 + 4 * 8 + 3 * 3 = 45 and the height 2 * 2 + 2 * 6 + 3 =
    // 19, as gridImage(4, 2, 8, 6, 2, 3) makes it; the two have to agree, or the element would
    // describe another image than the one on disk.
    const unsigned width = 2 * margin + 4 * 8 + 3 * spacing;
    const unsigned height = 2 * margin + 2 * 6 + spacing;
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name +
           "\" tilewidth=\"8\" tileheight=\"6\" spacing=\"" + std::to_string(spacing) + "\" margin=\"" +
           std::to_string(margin) + "\" tilecount=\"8\" columns=\"4\">\n  <image source=\"" + image + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"/>\n </tileset>";
}

// A map of 8 x 6 cells, the size of the fixture tiles.
std::string mapText(unsigned width, unsigned height, const std::string& body, const std::string& extra = "") {
    // `extra` goes inside the opening tag and so has to begin with a space. Tests edit the
    // finished text by searching for exact pieces such as the infinite attribute or the cell size,
    // so the spelling and the order of the attributes here matter to them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"8\" tileheight=\"6\" infinite=\"0\"" + extra + ">\n " + body + "\n</map>\n";
}

// `extra` is pasted after the height attribute and needs its own leading space. `gids` must hold
// width * height ids in rows for a valid layer; nothing here checks it, so a test can also ask for
// a mismatch.
std::string layerElement(const std::string& name, unsigned width, unsigned height,
                         const std::vector<std::uint32_t>& gids, Encoding encoding, const std::string& extra = "") {
    return "<layer id=\"1\" name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"" + extra + ">\n  " + tmxfixture::dataElement(gids, encoding) + "\n </layer>";
}

// The grid of row-major `gids` mapped to strip indices by `index`.
template <class F>
TileGrid columnsOf(unsigned width, unsigned height, const std::vector<std::uint32_t>& gids, F index) {
    // A TileGrid is indexed column first while TMX data runs row by row, so the two indices swap
    // places here. In a 4 x 3 layer the id at position 6 (1 * 4 + 2) lands in grid[2][1].
    TileGrid grid(width, std::vector<std::uint16_t>(height));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            grid[x][y] = static_cast<std::uint16_t>(index(gids[y * width + x]));
    return grid;
}

// Strip tile `slot` shows grid tile `k`: its body and both corner markers.
void expectStripTile(const sf::Image& strip, unsigned slot, unsigned k, unsigned tileWidth, unsigned tileHeight) {
    // `slot` is where the tile lies in the strip and `k` which tile of the source grid it should
    // be; the two differ when a test packs chosen tiles. The corner pixels catch a cut that is one
    // pixel off, which the body's single colour would hide. The tile must be larger than 2 x 2, or
    // the probe at (1, 1) would hit the bottom-right marker.
    const unsigned left = slot * tileWidth;
    EXPECT_EQ(strip.getPixel(left, 0), tmxfixture::topLeftColour(k)) << "slot " << slot;
    EXPECT_EQ(strip.getPixel(left + 1, 1), tmxfixture::bodyColour(k)) << "slot " << slot;
    EXPECT_EQ(strip.getPixel(left + tileWidth - 1, tileHeight - 1), tmxfixture::bottomRightColour(k))
        << "slot " << slot;
}

// The part has to lie within a single note: text that runs over from one note into the next is not
// found.
bool mentions(const std::vector<std::string>& notes, const std::string& part) {
    for (const std::string& line : notes)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& line : notes)
        text += line + "\n";
    return text;
}

} // namespace

// ---- base64 and inflating ----------------------------------------------------

TEST(Base64, DecodesAndEncodesTheStandardVectors) {
    // The lengths 0 to 6 run twice through the three possible endings: one byte over gives two
    // padding signs, two bytes over give one, a full group of three gives none.
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const auto plain = bytesOf(c.plain);
        EXPECT_EQ(orn::encodeBase64(plain.data(), plain.size()), c.encoded);
        std::vector<std::uint8_t> decoded;
        EXPECT_TRUE(orn::decodeBase64(c.encoded, decoded)) << c.encoded;
        EXPECT_EQ(decoded, plain) << c.encoded;
    }
    // Every byte value survives, whatever its place in a group.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(255 - i);
    // 256 bytes are 85 groups of three and one byte over, so this round trip ends in a padded
    // group too, and its last byte is the value 0.
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(orn::decodeBase64(orn::encodeBase64(all.data(), all.size()), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, SkipsLineBreaksAndRefusesWhatIsNoBase64) {
    std::vector<std::uint8_t> out;
    // White space stands before, between and after the groups here, as in the data elements the
    // fixtures write, which put the text on an indented line of its own.
    EXPECT_TRUE(orn::decodeBase64("\n   Zm9v\r\n\tYmFy  \n", out));
    EXPECT_EQ(out, bytesOf("foobar"));
    EXPECT_TRUE(orn::decodeBase64("Zm8", out)) << "padding may be left out at the end";
    EXPECT_EQ(out, bytesOf("fo"));

    // In order: a sign outside the alphabet; a lone last character, alone and after a full group,
    // whose 6 bits make no byte; data after the padding; a character between padding signs;
    // padding at the front; one padding sign too many; and a byte above ASCII, which is negative
    // where char is signed and must not be used as a table index as it stands.
    const char* invalid[] = {"Zm9v!", "Z", "Zm9vY", "Zg==Zg==", "Zg=a", "=Zg=", "Zg===", "Zm9v\x80"};
    for (const char* text : invalid) {
        // Filled anew for each text, so that the check for an empty result shows that the failing
        // call itself cleared the output.
        out = {1, 2, 3};
        EXPECT_FALSE(orn::decodeBase64(text, out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
    // Output beyond the limit is refused instead of stored.
    EXPECT_FALSE(orn::decodeBase64("Zm9vYmFy", out, 5));
    // The limit counts decoded bytes and includes its own value: "foobar" is 6 bytes, so 5 refuses
    // it and 6 lets it through.
    EXPECT_TRUE(orn::decodeBase64("Zm9vYmFy", out, 6));
}

TEST(Inflate, GivesExactlyTheExpectedBytesOrNothing) {
    // The values come in runs of about 143 equal bytes (1000 / 7) and climb to 699, wrapping at
    // 256. That packs to a small part of its size but still leaves enough compressed data to cut
    // and to damage below.
    std::vector<std::uint8_t> raw(100000);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint8_t>(i * 7 / 1000);
    // The call is not told which wrapper the data has, so the same arguments must work for a zlib
    // and for a gzip stream.
    for (bool gzip : {false, true}) {
        const auto packed = tmxfixture::deflateBytes(raw, gzip);
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(tmx::inflateExactly(packed.data(), packed.size(), raw.size(), out));
        EXPECT_EQ(out, raw);
        // Data holding more than the layer needs is refused before it is all produced.
        EXPECT_FALSE(tmx::inflateExactly(packed.data(), packed.size(), raw.size() - 1, out));
        EXPECT_TRUE(out.empty());
        // A stream that ends properly but one byte short of the wanted size counts as a failure as
        // well: the size has to match exactly, not merely suffice.
        EXPECT_FALSE(tmx::inflateExactly(packed.data(), packed.size(), raw.size() + 1, out));
        // Cut short, or damaged.
        EXPECT_FALSE(tmx::inflateExactly(packed.data(), packed.size() / 2, raw.size(), out));
        auto damaged = packed;
        // XOR with a value other than 0 is sure to change the byte. Both wrappers end in a
        // checksum of the content, so damage that still decodes to the right length can be told
        // from good data.
        damaged[damaged.size() / 2] ^= 0x5A;
        damaged[damaged.size() / 2 + 1] ^= 0xA5;
        EXPECT_FALSE(tmx::inflateExactly(damaged.data(), damaged.size(), raw.size(), out));
    }
    // These bytes begin with neither a zlib nor a gzip header, so there is nothing to inflate,
    // whatever size is asked for.
    const auto text = bytesOf("not compressed at all");
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(tmx::inflateExactly(text.data(), text.size(), 4, out));
}

// ---- packing ------------------------------------------------------------------

TEST(TilesetPacking, CountsWholeTilesOfAGrid) {
    // A tile counts only if it fits whole, and no spacing is needed after the last one. Four tiles
    // of 8 with spacing 1 need 4 * 8 + 3 = 35 pixels, so 34 gives 3; with margin 2 and spacing 3
    // they need 4 + 32 + 9 = 45, so 44 gives 3. A tile width of 0 must give 0 columns, not a
    // division by zero.
    const struct {
        unsigned imageWidth, tileWidth, margin, spacing, columns;
    } cases[] = {
        {32, 8, 0, 0, 4}, {35, 8, 0, 1, 4}, {34, 8, 0, 1, 3}, {45, 8, 2, 3, 4}, {44, 8, 2, 3, 3},
        {7, 8, 0, 0, 0},  {12, 8, 2, 0, 1}, {11, 8, 2, 0, 0}, {10, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The tile is square and the same length is passed as the image's width and height, so
        // rows and columns must come out equal. The last 0 states no number of columns, which
        // leaves the count to the image size.
        const orn::GridLayout layout{c.tileWidth, c.tileWidth, c.margin, c.spacing, 0};
        EXPECT_EQ(orn::gridColumns(c.imageWidth, layout), c.columns)
            << c.imageWidth << " wide, tile " << c.tileWidth << ", margin " << c.margin << ", spacing " << c.spacing;
        EXPECT_EQ(orn::gridRows(c.imageWidth, layout), c.columns);
    }
    // Stated columns narrow the grid, never widen it.
    EXPECT_EQ(orn::gridTileCount(45, 31, orn::GridLayout{8, 6, 2, 3, 2}), 6u);
    // The image of 45 x 31 holds 4 columns and 3 rows (2 * 2 + 3 * 6 + 2 * 3 = 28, while a fourth
    // row would need 37). Stating 2 columns gives 2 * 3 = 6 tiles; stating 9 still gives 4 * 3 =
    // 12.
    EXPECT_EQ(orn::gridTileCount(45, 31, orn::GridLayout{8, 6, 2, 3, 9}), 12u);
}

TEST(TilesetPacking, MarginAndSpacingPickTheTilesPixels) {
    // Margin and spacing are tried alone and together, so that mixing up the two, or applying one
    // of them twice, gives wrong pixels in at least one case.
    const struct { unsigned margin, spacing; } cases[] = {{0, 0}, {2, 0}, {0, 3}, {2, 3}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("margin " + std::to_string(c.margin) + ", spacing " + std::to_string(c.spacing));
        const sf::Image grid = tmxfixture::gridImage(4, 3, 8, 6, c.margin, c.spacing);
        const orn::GridLayout layout{8, 6, c.margin, c.spacing, 0};
        sf::Image strip;
        ASSERT_TRUE(orn::packWholeGrid(grid, layout, strip));
        ASSERT_EQ(strip.getSize(), sf::Vector2u(12 * 8, 6));
        for (unsigned k = 0; k < 12; ++k)
            expectStripTile(strip, k, k, 8, 6);
        // No pixel of the margin or the spacing made it into the strip.
        for (unsigned x = 0; x < strip.getSize().x; ++x)
            for (unsigned y = 0; y < 6; ++y)
                ASSERT_NE(strip.getPixel(x, y), tmxfixture::GapColour) << x << ", " << y;
    }
}

TEST(TilesetPacking, ChosenTilesInOrderWithTransparentOnesAndLimits) {
    const sf::Image grid = tmxfixture::gridImage(4, 2, 8, 6, 1, 2);
    const orn::GridLayout layout{8, 6, 1, 2, 0};
    sf::Image strip;
    // The position in the list is the slot in the strip, so the four entries make 4 * 8 = 32
    // pixels. Entries without a tile keep their slot; dropping them would shift the index of the
    // tiles behind them.
    ASSERT_TRUE(orn::packStrip(grid, layout, {-1, 5, 2, 99}, strip));
    ASSERT_EQ(strip.getSize(), sf::Vector2u(32, 6));
    EXPECT_EQ(strip.getPixel(3, 3).a, 0) << "-1 is a transparent tile";
    expectStripTile(strip, 1, 5, 8, 6);
    expectStripTile(strip, 2, 2, 8, 6);
    EXPECT_EQ(strip.getPixel(27, 3).a, 0) << "a tile the image does not hold is transparent";

    // A transparent colour key clears exactly the pixels of that colour.
    const sf::Color key = tmxfixture::bodyColour(5);
    // The key is the body colour of tile 5, so the inside turns transparent while the corner
    // markers, which have other colours, must survive.
    ASSERT_TRUE(orn::packStrip(grid, layout, {5}, strip, &key));
    EXPECT_EQ(strip.getPixel(3, 3).a, 0);
    EXPECT_EQ(strip.getPixel(0, 0), tmxfixture::topLeftColour(5));

    // Too wide a strip is refused and the image left as it was.
    const sf::Image before = strip;
    // Three tiles of 8 pixels need 24, one more than the limit of 23 passed as the last argument.
    EXPECT_FALSE(orn::packStrip(grid, layout, {0, 1, 2}, strip, nullptr, 23));
    EXPECT_EQ(strip.getSize(), before.getSize());
    // A tile width of 0 leaves nothing to cut, so the call has to fail rather than give an empty
    // strip.
    EXPECT_FALSE(orn::packStrip(grid, orn::GridLayout{0, 6, 0, 0, 0}, {0}, strip));
}

// ---- reading every encoding and tileset kind ----------------------------------

struct ImportCase {
    // It also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must differ from row to row.
    const char* name;
    Encoding encoding;
    // Whether the tileset stands in a .tsx file in a subfolder, with the map holding only a
    // reference to it, or inside the map itself.
    bool externalTileset;
    unsigned margin, spacing;
    bool emptyCells; // the layer has cells without a tile (id 0)
};

// GoogleTest finds this by argument lookup and prints the case by name in its messages; without it
// a failure would show the raw bytes of the struct. It has to stay in the namespace of ImportCase.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// The fixture holds no state: each case builds its files in a temporary folder of its own, so the
// cases can run in any order.
class TmxImportTable : public ::testing::TestWithParam<ImportCase> {};

TEST_P(TmxImportTable, GivesTheGridAndTheStripOfTheTileset) {
    const ImportCase& c = GetParam();
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, c.margin, c.spacing).saveToFile(dir.file("tiles.png")));
    // Ids of the tileset start at 3 (firstgid), so ids 3 ... 10 are tiles 0 ... 7.
    std::vector<std::uint32_t> gids = {3, 4, 10, 7, 8, 9, 5, 3, 6, 10, 4, 4};
    // Positions 1 and 6 of the 4-wide layer are the cells (1, 0) and (2, 1), so there is a gap in
    // both of the first two rows.
    if (c.emptyCells)
        gids[1] = gids[6] = 0;
    std::string tileset = tilesetElement(3, c.margin, c.spacing);
    if (c.externalTileset) {
        // Paths in a .tsx are relative to the .tsx, not to the map, so the image has to lie in the
        // subfolder beside it.
        fs::create_directory(dir.path() / "sets");
        ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, c.margin, c.spacing).saveToFile(dir.file("sets/tiles.png")));
        std::string tsx = tilesetElement(3, c.margin, c.spacing);
        // The first id belongs to the map's reference and not to the shared tileset file, so the
        // attribute is cut out here (13 characters with its leading space) and stated in the
        // reference below.
        tsx.replace(tsx.find(" firstgid=\"3\""), 13, "");
        writeFile(dir.file("sets/terrain.tsx"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tsx + "\n");
        tileset = "<tileset firstgid=\"3\" source=\"sets/terrain.tsx\"/>";
    }
    writeFile(dir.file("level.tmx"), mapText(4, 3,
                                             tileset + "\n " +
                                                 layerElement("Ground floor", 4, 3, gids, c.encoding,
                                                              " offsetx=\"32\" offsety=\"-12\" opacity=\"0.5\"")));

    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport(dir.file("level.tmx"), plan, reason)) << reason;
    EXPECT_TRUE(plan.leftOut.empty()) << joined(plan.leftOut);
    ASSERT_EQ(plan.layers.size(), 1u);
    ASSERT_EQ(plan.strips.size(), 1u);
    const orn::TmxLayerImport& layer = plan.layers[0];
    EXPECT_EQ(layer.name, "Ground floor");
    EXPECT_EQ(layer.width, 4u);
    EXPECT_EQ(layer.height, 3u);
    EXPECT_EQ(layer.tileWidth, 8u);
    EXPECT_EQ(layer.tileHeight, 6u);
    EXPECT_EQ(layer.position, sf::Vector2f(32.f, -12.f));
    EXPECT_FLOAT_EQ(layer.opacity, 0.5f);
    EXPECT_TRUE(layer.visible);

    // Strip index n is tile n; cells without a tile are empty.
    EXPECT_EQ(layer.tiles, columnsOf(4, 3, gids, [&](std::uint32_t gid) {
                  // Id 3 becomes strip index 0 and id 10 index 7. The cast gives both branches the
                  // same type, so the empty value reaches columnsOf unchanged and is narrowed
                  // there.
                  return gid == 0 ? std::uint32_t(TileMap::EmptyTile) : gid - 3;
              }));
    const orn::TmxStrip& strip = plan.strips[0];
    EXPECT_EQ(strip.tilesetName, "terrain");
    EXPECT_EQ(strip.tileCount, 8u);
    ASSERT_EQ(strip.image.getSize(), sf::Vector2u(8 * 8, 6));
    // These are the first and last tiles of both grid rows. A wrong spacing adds up along a row
    // and shows at 3 and 7; a wrong step between rows shows at 4 and 7.
    for (unsigned k : {0u, 3u, 4u, 7u})
        expectStripTile(strip.image, k, k, 8, 6);
}

// All five encodings run with an embedded and with an external tileset, under differing margins
// and spacings and with and without empty cells. The function at the end makes the test names from
// the rows' names.
INSTANTIATE_TEST_SUITE_P(EncodingsAndTilesets, TmxImportTable,
                         ::testing::Values(ImportCase{"CsvEmbedded", Encoding::Csv, false, 0, 0, false},
                                           ImportCase{"XmlTilesEmbedded", Encoding::XmlTiles, false, 0, 0, true},
                                           ImportCase{"Base64Embedded", Encoding::Base64, false, 1, 2, false},
                                           ImportCase{"ZlibEmbedded", Encoding::Base64Zlib, false, 2, 3, true},
                                           ImportCase{"GzipEmbedded", Encoding::Base64Gzip, false, 0, 1, false},
                                           ImportCase{"CsvExternal", Encoding::Csv, true, 1, 1, true},
                                           ImportCase{"XmlTilesExternal", Encoding::XmlTiles, true, 0, 0, false},
                                           ImportCase{"Base64External", Encoding::Base64, true, 0, 2, true},
                                           ImportCase{"ZlibExternal", Encoding::Base64Zlib, true, 3, 0, false},
                                           ImportCase{"GzipExternal", Encoding::Base64Gzip, true, 2, 2, true}),
                         [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(TmxImport, SeveralTilesetsAndLayersKeepTheirOrderAndVisibility) {
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile(dir.file("tiles.png")));
    ASSERT_TRUE(tmxfixture::gridImage(2, 2, 8, 6, 1, 1).saveToFile(dir.file("props.png")));
    // The first tileset takes ids 1 to 8, so this one starts at 9. It leaves out tilecount,
    // columns and the image size on purpose: the reader has to get them from the picture.
    const std::string props =
        "<tileset firstgid=\"9\" name=\"props\" tilewidth=\"8\" tileheight=\"6\" spacing=\"1\" margin=\"1\">"
        "<image source=\"props.png\"/></tileset>";
    // The second layer sits in a hidden group moved by 5 and is itself moved by 1, so its
    // visibility and part of its position can only come from the parent element.
    const std::string body =
        tilesetElement(1, 0, 0) + props + layerElement("Ground", 2, 2, {1, 2, 3, 8}, Encoding::Csv) +
        "<group name=\"g\" offsetx=\"5\" visible=\"0\">" +
        layerElement("Things", 2, 2, {9, 12, 11, 10}, Encoding::Base64Zlib, " offsetx=\"1\"") + "</group>";
    writeFile(dir.file("two.tmx"), mapText(2, 2, body));
    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport(dir.file("two.tmx"), plan, reason)) << reason;
    EXPECT_TRUE(plan.leftOut.empty()) << joined(plan.leftOut);
    ASSERT_EQ(plan.layers.size(), 2u);
    EXPECT_EQ(plan.layers[0].name, "Ground");
    EXPECT_EQ(plan.layers[1].name, "Things");
    EXPECT_TRUE(plan.layers[0].visible);
    EXPECT_FALSE(plan.layers[1].visible) << "a hidden group hides its layers";
    EXPECT_EQ(plan.layers[1].position, sf::Vector2f(6.f, 0.f)) << "group and layer offsets add up";
    // Row by row the ids are 1 2 / 3 8; less the first id 1 and read down the columns that is {0,
    // 2} and {1, 7}. For the other layer, 9 12 / 11 10 less 9 gives {0, 2} and {3, 1}.
    EXPECT_EQ(plan.layers[0].tiles, TileGrid({{0, 2}, {1, 7}}));
    EXPECT_EQ(plan.layers[1].tiles, TileGrid({{0, 2}, {3, 1}}));
    ASSERT_EQ(plan.strips.size(), 2u);
    // A layer names its strip by an index into plan.strips, so layers with different tilesets must
    // point to different entries.
    EXPECT_NE(plan.layers[0].strip, plan.layers[1].strip);
    // The second tileset states neither count nor image size: its 2 x 2 tiles come from the image.
    const orn::TmxStrip& second = plan.strips[plan.layers[1].strip];
    EXPECT_EQ(second.tilesetName, "props");
    ASSERT_EQ(second.tileCount, 4u);
    for (unsigned k = 0; k < 4; ++k)
        expectStripTile(second.image, k, k, 8, 6);
}

TEST(TmxImport, InfiniteMapsPutTheirChunksTogether) {
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile(dir.file("tiles.png")));
    // The chunks cover x from -2 to 1 and y from 0 to 1, which makes the layer 4 x 2 cells
    // although its element says 0 x 0. They touch only at a corner, so half of the cells belong to
    // no chunk.
    const std::string data = "<data encoding=\"csv\">"
                             "<chunk x=\"-2\" y=\"0\" width=\"2\" height=\"1\">1,2</chunk>"
                             "<chunk x=\"0\" y=\"1\" width=\"2\" height=\"1\">3,4</chunk></data>";
    std::string text =
        mapText(0, 0, tilesetElement(1, 0, 0) + "<layer name=\"L\" width=\"0\" height=\"0\">" + data + "</layer>");
    // The flag is swapped in the finished text; the piece replaced is 13 characters long with its
    // leading space.
    text.replace(text.find(" infinite=\"0\""), 13, " infinite=\"1\"");
    writeFile(dir.file("inf.tmx"), text);

    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport(dir.file("inf.tmx"), plan, reason)) << reason;
    ASSERT_EQ(plan.layers.size(), 1u);
    // The note is expected even though every tile arrives: it tells the user that the layer now
    // has a fixed size.
    EXPECT_TRUE(mentions(plan.leftOut, "Infinite map")) << joined(plan.leftOut);
    const orn::TmxLayerImport& layer = plan.layers[0];
    ASSERT_EQ(layer.width, 4u);
    ASSERT_EQ(layer.height, 2u);
    // The leftmost chunk starts at cell -2 and cells are 8 wide, hence -16. Without this move the
    // map would appear two cells too far to the right.
    EXPECT_EQ(layer.position, sf::Vector2f(-16.f, 0.f)) << "placed where the first chunk lies";
    // Cells no chunk covers are empty.
    const std::uint16_t E = TileMap::EmptyTile;
    // The first chunk's ids 1 and 2 fill row 0 of the first two columns, and the second chunk's
    // ids 3 and 4 fill row 1 of the last two.
    EXPECT_EQ(layer.tiles, TileGrid({{0, E}, {1, E}, {E, 2}, {E, 3}}));
}

TEST(TmxImport, ImportsWhatItCanAndReportsWhatWasLeftOut) {
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile(dir.file("tiles.png")));
    ASSERT_TRUE(tmxfixture::gridImage(2, 1, 8, 6, 0, 0).saveToFile(dir.file("other.png")));
    // The ids of this tileset are 20 and 21. With 1 to 8 in the first one, 9 to 19 are left unused
    // and 99 lies beyond both.
    const std::string second = "<tileset firstgid=\"20\" name=\"other\" tilewidth=\"8\" tileheight=\"6\" "
                               "tilecount=\"2\" columns=\"2\"><image source=\"other.png\" width=\"16\" height=\"6\"/>"
                               "</tileset>";
    // Row 0: tile 1 flipped horizontally, tile 2, a tile of the second
    // tileset; row 1: tile 3 rotated (diagonal + horizontal), id 99 of no tileset, tile 4.
    const std::vector<std::uint32_t> gids = {
        1u | tmx::FlipHorizontal, 2, 20, 3u | tmx::FlipDiagonal | tmx::FlipHorizontal, 99, 4};
    const std::string body = tilesetElement(1, 0, 0) + second + layerElement("Mixed", 3, 2, gids, Encoding::Base64) +
                             "<objectgroup id=\"2\" name=\"Spawns\"><object id=\"1\" x=\"3\" y=\"4\"/></objectgroup>"
                             "<imagelayer id=\"3\" name=\"Sky\"><image source=\"tiles.png\"/></imagelayer>" +
                             layerElement("Plain", 3, 2, {1, 2, 3, 4, 5, 6}, Encoding::Csv);
    writeFile(dir.file("mixed.tmx"), mapText(3, 2, body));

    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport(dir.file("mixed.tmx"), plan, reason)) << reason;
    ASSERT_EQ(plan.layers.size(), 2u);
    // The first layer keeps the tiles of its main tileset, unflipped; the
    // other cells are empty.
    const std::uint16_t E = TileMap::EmptyTile;
    // Row 0 (ids 1, 2, 20) gives 0, 1 and an empty cell, row 1 (ids 3, 99, 4) gives 2, an empty
    // cell and 3. The flag bits have to be taken off before the tile is looked up, or ids 1 and 3
    // would count as far too large.
    EXPECT_EQ(plan.layers[0].tiles, TileGrid({{0, 2}, {1, E}, {E, 3}}));
    // Strip index n is tile n, for every layer using the tileset.
    EXPECT_EQ(plan.layers[1].tiles, TileGrid({{0, 3}, {1, 4}, {2, 5}}));
    const std::string report = joined(plan.leftOut);
    // The flipped and rotated tiles keep their turn.
    EXPECT_EQ(
        plan.layers[0].flips,
        TileFlipGrid({{TileMap::FlipHorizontal, TileMap::FlipDiagonal | TileMap::FlipHorizontal}, {0, 0}, {0, 0}}));
    // A layer without turned tiles gets no flip grid at all, rather than one full of zeros.
    EXPECT_TRUE(plan.layers[1].flips.empty());
    EXPECT_FALSE(mentions(plan.leftOut, "flipped")) << report;
    EXPECT_TRUE(mentions(plan.leftOut, "Layer \"Mixed\": 1 tile of other tilesets than \"terrain\"")) << report;
    EXPECT_TRUE(mentions(plan.leftOut, "Layer \"Mixed\": 1 tile with ids no tileset holds")) << report;
    EXPECT_FALSE(mentions(plan.leftOut, "Object layer \"Spawns\"")) << report;
    // Its one object, a rectangle of no size, is a marker on the layer above the first map.
    ASSERT_EQ(plan.objects.size(), 1u);
    EXPECT_EQ(plan.objects[0].shape, orn::MarkerShape::Rectangle);
    EXPECT_EQ(plan.objects[0].position, sf::Vector2f(3.f, 4.f));
    // The object group stands between the two tile layers in the file, so it takes level layer 1
    // and moves "Plain" up to 2. The stacking order of the file is kept.
    EXPECT_EQ(plan.objects[0].layer, 1u);
    EXPECT_EQ(plan.layers[1].layer, 2u);
    EXPECT_TRUE(mentions(plan.leftOut, "Image layer \"Sky\"")) << report;
    EXPECT_FALSE(mentions(plan.leftOut, "Plain")) << report;
}

TEST(TmxImport, OtherOrientationsAndTileSizesAreNamed) {
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile(dir.file("tiles.png")));
    std::string text = mapText(2, 1, tilesetElement(1, 0, 0) + layerElement("L", 2, 1, {1, 2}, Encoding::Csv));
    text.replace(text.find("orthogonal"), 10, "isometric");
    const std::string cells = "tilewidth=\"8\" tileheight=\"6\"";
    // find returns the first match, which is the map's own cell size, since the map tag comes
    // before the tileset element with the same two attributes. The tiles thus stay 8 x 6 in cells
    // of 16 x 12.
    text.replace(text.find(cells), cells.size(), "tilewidth=\"16\" tileheight=\"12\"");
    writeFile(dir.file("iso.tmx"), text);
    orn::TmxImport plan;
    std::string reason;
    ASSERT_TRUE(orn::loadTmxImport(dir.file("iso.tmx"), plan, reason)) << reason;
    ASSERT_EQ(plan.layers.size(), 1u);
    // The layer is still imported; the orientation only has to be named in the notes, and so does
    // the difference in size.
    EXPECT_TRUE(mentions(plan.leftOut, "\"isometric\"")) << joined(plan.leftOut);
    EXPECT_TRUE(mentions(plan.leftOut, "8 x 6 tiles are drawn in the map's 16 x 12 cells")) << joined(plan.leftOut);
}

// ---- export and back ----------------------------------------------------------

TEST(TmxExport, ExportedMapsImportToTheSameGrids) {
    orntest::TempDir dir;
    fs::create_directory(dir.path() / "art");
    // A 5-tile strip with a gap of 2 (the ".tmx" goes into the level, the image lies in a subfolder),
    // and a second texture outside the map's folder, which the export copies beside the map.
    ASSERT_TRUE(tmxfixture::gridImage(5, 1, 8, 6, 0, 2).saveToFile(dir.file("art/strip.png")));
    fs::create_directory(dir.path() / "level");
    // A folder of its own, so that no relative path within the map's folder leads to this image.
    orntest::TempDir elsewhere;
    ASSERT_TRUE(tmxfixture::gridImage(3, 1, 8, 6, 0, 0).saveToFile(elsewhere.file("small.png")));

    TileMap ground;
    // The inner lists are columns, so this map is 4 x 3 cells. Index 4 is the last tile of the
    // 5-tile strip, which shows whether the gap is counted right up to the end.
    tiletest::setGrid(ground, {{0, 1, 2}, {3, 4, 4}, {2, 2, 0}, {1, 1, 1}});
    ground.tileWidth = 8;
    ground.tileHeight = 6;
    ground.textureTileWidth = 8;
    ground.textureTileHeight = 6;
    ground.textureGap = 2;
    // TMX has no origin, only a layer offset. The export has to write 40 - 8 = 32 and 24 - 0 = 24,
    // or the map would come back moved by its origin.
    ground.setPosition(40.f, 24.f);
    ground.setOrigin(8.f, 0.f);
    TileMap details;
    tiletest::setGrid(details, {{2, 0}, {1, 2}});
    details.tileWidth = 8;
    details.tileHeight = 6;
    details.textureTileWidth = 8;
    details.textureTileHeight = 6;

    const std::string levelFolder = (dir.path() / "level").string();
    fs::rename(dir.path() / "art", dir.path() / "level" / "art");
    // Each entry states the size of its texture: 5 * 8 + 4 * 2 = 48 pixels for the strip with gaps
    // and 3 * 8 = 24 for the other. The maps are passed by pointer and must outlive the export.
    const std::vector<orn::TmxExportLayer> layers = {
        {"ground", &ground, true, 1.f, levelFolder + "/art/strip.png", {48, 6}},
        {"details", &details, false, 0.25f, elsewhere.file("small.png"), {24, 6}},
    };
    std::vector<std::string> notes;
    std::string reason;
    const std::string tmxPath = levelFolder + "/both.tmx";
    ASSERT_TRUE(orn::exportTmx(layers, tmxPath, notes, reason)) << reason;
    EXPECT_TRUE(notes.empty()) << joined(notes);
    // The copy is named after the map and the image together, so maps exported into the same
    // folder do not take each other's copies for theirs when their images share a name.
    EXPECT_TRUE(fs::exists(levelFolder + "/both_small.png")) << "the outside image is copied beside the map";
    const std::string text = orntest::readFile(tmxPath);
    EXPECT_NE(text.find("source=\"art/strip.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("encoding=\"csv\""), std::string::npos);

    // Our own reader sees the same grids, order, offsets and visibility.
    orn::TmxImport plan;
    ASSERT_TRUE(orn::loadTmxImport(tmxPath, plan, reason)) << reason;
    EXPECT_TRUE(plan.leftOut.empty()) << joined(plan.leftOut);
    ASSERT_EQ(plan.layers.size(), 2u);
    EXPECT_EQ(plan.layers[0].name, "ground");
    EXPECT_EQ(plan.layers[0].tiles, ground.tiles);
    EXPECT_EQ(plan.layers[0].position, sf::Vector2f(32.f, 24.f)) << "position less origin";
    EXPECT_EQ(plan.layers[1].name, "details");
    EXPECT_EQ(plan.layers[1].tiles, details.tiles);
    EXPECT_FALSE(plan.layers[1].visible);
    EXPECT_FLOAT_EQ(plan.layers[1].opacity, 0.25f);
    // The strip came back tile for tile (the gap is the tileset's spacing).
    const orn::TmxStrip& strip = plan.strips[plan.layers[0].strip];
    ASSERT_EQ(strip.tileCount, 5u);
    for (unsigned k = 0; k < 5; ++k)
        expectStripTile(strip.image, k, k, 8, 6);
}

TEST(TmxExport, NamesWhatATmxMapCannotShow) {
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(2, 1, 8, 8, 0, 0).saveToFile(dir.file("t.png")));
    TileMap map;
    // The texture is 16 pixels wide and holds tiles 0 and 1, so the single 7 in column 0 is the
    // cell beyond it.
    tiletest::setGrid(map, {{0, 7}, {1, 1}});
    map.tileWidth = map.tileHeight = 8;
    map.textureTileWidth = map.textureTileHeight = 8;
    map.setRotation(30.f);
    TileMap bare;
    tiletest::setGrid(bare, {{0}});
    // The first map has 8 x 8 cells and a TMX map has one cell size for all of its layers, so this
    // layer's differing size has to be reported.
    bare.tileWidth = 4;
    std::vector<std::string> notes;
    std::string text, reason;
    orn::TmxImageCopies copies;
    ASSERT_TRUE(
        orn::buildTmx({{"a b", &map, true, 1.f, dir.file("t.png"), {16, 8}}, {"bare", &bare, true, 1.f, "", {}}},
                      dir.file("m.tmx"), text, copies, notes, reason))
        << reason;
    const std::string report = joined(notes);
    EXPECT_TRUE(mentions(notes, "\"a b\" is written unrotated")) << report;
    EXPECT_TRUE(mentions(notes, "\"a b\": 1 cell uses a tile beyond")) << report;
    EXPECT_TRUE(mentions(notes, "\"bare\" has no texture")) << report;
    EXPECT_TRUE(mentions(notes, "\"bare\" has 4 x 1 cells")) << report;
    // The image already lies in the folder of the map to be written, so there is nothing to copy.
    EXPECT_TRUE(copies.empty());

    // Without layers there is no map to write, and the call fails instead of giving an empty one.
    EXPECT_FALSE(orn::buildTmx({}, dir.file("m.tmx"), text, copies, notes, reason));
}

// ---- hostile files ------------------------------------------------------------

TEST(TmxHostile, ReferencesOutsideTheMapsFolderAreRefused) {
    orntest::TempDir dir;
    fs::create_directories(dir.path() / "level" / "sub");
    const fs::path level = dir.path() / "level";
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile(dir.file("secret.png")));
    writeFile(dir.file("outside.tsx"), tilesetElement(1, 0, 0, "secret.png"));
    // Both links lie inside the level folder by name but lead out of it, one straight to a file
    // and one through a folder. Comparing the paths as text would let them pass.
    fs::create_symlink(dir.path() / "secret.png", level / "link.png");
    fs::create_directory_symlink(dir.path(), level / "up");

    std::string resolved;
    const std::string folder = level.string();
    // What counts is where a path ends up: ".." is fine as long as it stays within the folder.
    // Backslashes separate folders here too, and drive letters and URLs are refused even where the
    // system would take them for relative names. The empty path and "." name the folder itself and
    // no file. No tiles.png exists in the level folder, so a path does not need an existing file
    // to count as inside.
    const struct {
        const char* reference;
        bool inside;
    } cases[] = {
        {"tiles.png", true},
        {"sub/../tiles.png", true},
        {"sub\\tiles.png", true},
        {"../secret.png", false},
        {"sub/../../secret.png", false},
        {"..\\secret.png", false},
        {"/etc/passwd", false},
        {"C:/x.png", false},
        {"file:///etc/passwd", false},
        {"link.png", false},
        {"up/secret.png", false},
        {"", false},
        {".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tmx::resolveInside(folder, c.reference, "", resolved), c.inside) << c.reference;

    // A map naming them imports nothing from outside and says so.
    const std::string body =
        "<tileset firstgid=\"1\" source=\"../outside.tsx\"/>" + tilesetElement(20, 0, 0, "../secret.png", "sneaky") +
        tilesetElement(40, 0, 0, "link.png", "linked") + layerElement("L", 3, 1, {1, 20, 40}, Encoding::Csv);
    writeFile((level / "m.tmx").string(), mapText(3, 1, body));
    orn::TmxImport plan;
    std::string reason;
    // Loading succeeds even so. A refused tileset costs only its own tiles, and since all three
    // are refused, the layer has no tile left and is dropped along with them.
    ASSERT_TRUE(orn::loadTmxImport((level / "m.tmx").string(), plan, reason)) << reason;
    EXPECT_TRUE(plan.layers.empty());
    EXPECT_TRUE(plan.strips.empty());
    EXPECT_TRUE(mentions(plan.leftOut, "Tileset \"../outside.tsx\" lies outside")) << joined(plan.leftOut);
    EXPECT_TRUE(mentions(plan.leftOut, "\"../secret.png\" lies outside")) << joined(plan.leftOut);
    EXPECT_TRUE(mentions(plan.leftOut, "\"link.png\" lies outside")) << joined(plan.leftOut);
}

TEST(TmxHostile, SizesTheDataDoesNotBackAreRefusedWithoutAllocating) {
    orntest::TempDir dir;
    ASSERT_TRUE(tmxfixture::gridImage(4, 2, 8, 6, 0, 0).saveToFile(dir.file("tiles.png")));
    // Six ids of data, each compressed 1000 : 1 or not at all, under headers
    // that claim far more cells (or fewer).
    const std::vector<std::uint32_t> six = {1, 2, 3, 4, 5, 6};
    // A million equal ids are 4 MB of raw data that pack to very little, so the size of the
    // compressed text says nothing about what it unpacks to.
    std::vector<std::uint32_t> many(1000000, 1);
    // The sizes lie close to the data on both sides: 6 ids against 9, 4, 5 and 7 cells, and
    // 1000000 ids against 999000 and 1001000. In the first row, the cell count times 4 bytes no
    // longer fits 64 bits, so the size must be checked before it is multiplied out. 4294967296 is
    // one more than the largest 32-bit id.
    const struct {
        const char* name;
        unsigned width, height;
        std::string data;
        // A piece of the note that must name the reason, so that a layer refused on other grounds
        // does not pass as the expected case.
        const char* why;
    } cases[] = {
        {"huge header", 4000000000u, 4000000000u, tmxfixture::dataElement(six, Encoding::Base64Zlib), "too large"},
        {"just above the limit", 2049, 2048, tmxfixture::dataElement(six, Encoding::Csv), "too large"},
        {"csv too short", 3, 3, tmxfixture::dataElement(six, Encoding::Csv), "fewer tiles"},
        {"csv too long", 2, 2, tmxfixture::dataElement(six, Encoding::Csv), "more tiles"},
        {"tiles too long", 1, 5, tmxfixture::dataElement(six, Encoding::XmlTiles), "more tiles"},
        {"base64 too short", 7, 1, tmxfixture::dataElement(six, Encoding::Base64), "base64"},
        {"zlib bomb", 1000, 999, tmxfixture::dataElement(many, Encoding::Base64Zlib), "zlib"},
        {"gzip too short", 1000, 1001, tmxfixture::dataElement(many, Encoding::Base64Gzip), "gzip"},
        {"zstd", 3, 2, "<data encoding=\"base64\" compression=\"zstd\">KLUv/QBYAQ==</data>", "zstd"},
        {"negative id", 3, 2, "<data encoding=\"csv\">1,2,-3,4,5,6</data>", "no tile id"},
        {"id beyond 32 bits", 3, 2, "<data encoding=\"csv\">1,2,4294967296,4,5,6</data>", "32 bits"},
    };
    for (const auto& c : cases) {
        const std::string layer = "<layer name=\"L\" width=\"" + std::to_string(c.width) + "\" height=\"" +
                                  std::to_string(c.height) + "\">" + c.data + "</layer>";
        writeFile(dir.file("m.tmx"), mapText(c.width, c.height, tilesetElement(1, 0, 0) + layer));
        tmx::Map map;
        std::string reason;
        // Reading the file succeeds: a bad layer is left out with a note and does not take the
        // rest of the map with it. The map is new for each case, so notes of an earlier one cannot
        // answer for this one.
        ASSERT_TRUE(tmx::readMapFile(dir.file("m.tmx"), map, reason)) << c.name << ": " << reason;
        EXPECT_TRUE(map.layers.empty()) << c.name;
        EXPECT_TRUE(mentions(map.leftOut, c.why)) << c.name << ": " << joined(map.leftOut);
    }
}

TEST(TmxHostile, EntitiesAreNotExpandedAndBrokenFilesAreRefused) {
    orntest::TempDir dir;
    // The file exists in the folder handed to parseMap below, so a parser that did load external
    // entities would find it and its text would show up in the layer's name.
    writeFile(dir.file("secret.txt"), "SECRET");
    // A DOCTYPE declaring an internal and an external entity: neither is
    // expanded, the reference stays text.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY name \"EXPANDED\">\n"
        " <!ENTITY file SYSTEM \"secret.txt\">\n]>\n"
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"4\" tileheight=\"4\">"
        "<layer name=\"a&name;b&file;c\" width=\"1\" height=\"1\"><data encoding=\"csv\">0</data>"
        "</layer></map>";
    tmx::Map map;
    std::string reason;
    ASSERT_TRUE(tmx::parseMap(text, dir.path().string(), "", map, reason)) << reason;
    ASSERT_EQ(map.layers.size(), 1u);
    EXPECT_EQ(map.layers[0].name.find("EXPANDED"), std::string::npos) << map.layers[0].name;
    EXPECT_EQ(map.layers[0].name.find("SECRET"), std::string::npos) << map.layers[0].name;

    // These fail as a whole, unlike the layers above: without a well-formed map element that has a
    // size and a tile size there is nothing to hang layers on.
    const struct {
        const char* name;
        std::string text;
    } broken[] = {
        {"empty", ""},
        {"not xml", "hello"},
        {"cut short", "<map width=\"1\" height=\"1\" tilewidth=\"4\" tileheight=\"4\"><layer"},
        {"no map", "<tileset name=\"x\"/>"},
        {"no tile size", "<map width=\"1\" height=\"1\"/>"},
        {"size no number", "<map width=\"one\" height=\"1\" tilewidth=\"4\" tileheight=\"4\"/>"},
    };
    for (const auto& b : broken) {
        EXPECT_FALSE(tmx::parseMap(b.text, dir.path().string(), "", map, reason)) << b.name;
        EXPECT_FALSE(reason.empty()) << b.name;
    }
    EXPECT_FALSE(tmx::readMapFile(dir.file("missing.tmx"), map, reason));
    EXPECT_FALSE(tmx::readMapFile(dir.path().string(), map, reason)) << "a folder is no map";
}

// ---- Tiled's own example maps (the "tiled" package) ----------------------------

namespace {

// The tests below need the example maps here and the programs tiled and tmxrasterizer on the path;
// without them they fail rather than being skipped.
const std::string TiledExamples = "/usr/share/doc/tiled/examples";

// The "data" arrays of the tile layers of a map Tiled exported as JSON with
// CSV layer data, in layer order.
std::vector<std::vector<std::uint32_t>> jsonLayerData(const std::string& json) {
    std::vector<std::vector<std::uint32_t>> layers;
    // The search text is 8 characters long, hence the step past it. It matches only arrays written
    // without a space after the colon; layer data stored as a string is passed over and would
    // leave the list short.
    for (std::size_t at = json.find("\"data\":["); at != std::string::npos; at = json.find("\"data\":[", at)) {
        at += 8;
        const std::size_t end = json.find(']', at);
        std::vector<std::uint32_t> gids;
        for (std::size_t i = at; i < end;) {
            while (i < end && !std::isdigit(static_cast<unsigned char>(json[i])))
                ++i;
            // Reached with an empty array or with white space before the closing bracket. Going on
            // would hand text without a digit to stoul, which throws.
            if (i == end)
                break;
            std::size_t used = 0;
            // A 32-bit id has at most 10 digits, so 12 characters are sure to hold it whole, and
            // the rest of a large file is not copied for every number. stoul stops at the comma
            // and `used` says how far it got: from "20,7,1" it takes 20 and moves on by 2.
            gids.push_back(static_cast<std::uint32_t>(std::stoul(json.substr(i, 12), &used)));
            i += used;
        }
        layers.push_back(std::move(gids));
    }
    return layers;
}

// A global id's tile within its tileset (the one with the largest first id
// not above it); -1 for an empty cell.
std::int64_t localId(const tmx::Map& map, std::uint32_t gid) {
    if (gid == 0)
        return -1;
    // Each match replaces the one before, so the tilesets have to be listed by rising first id.
    // With first ids 1 and 20, id 21 first gives 20 and then 1, the second tile of the second
    // tileset. The caller must have removed the flag bits, or a turned tile would land far beyond
    // the last one.
    std::int64_t local = -1;
    for (const tmx::Tileset& tileset : map.tilesets)
        if (tileset.firstGid <= gid)
            local = gid - tileset.firstGid;
    return local;
}

} // namespace

// Cells without a tile stay without one from a Tiled map through the import
// (empty cells) and the export (global id 0), as our reader and Tiled itself
// read the exported map back; every other cell keeps its tile.
TEST(TiledExamples, EmptyCellsStayEmptyThroughImportAndExport) {
    for (const char* name : {"sewer_automap/rule_001.tmx", "sewer_automap/rule_002.tmx", "desert.tmx"}) {
        SCOPED_TRACE(name);
        const std::string source = TiledExamples + "/" + name;
        tmx::Map original;
        std::string reason;
        // The folder of all examples is passed as well; for the maps in sewer_automap it is wider
        // than the map's own folder.
        ASSERT_TRUE(tmx::readMapFile(source, original, reason, TiledExamples)) << reason;
        orn::TmxImport plan;
        orn::planTmxImport(original, plan);
        // From here on index l means the same layer in the plan and in the original, so a left-out
        // layer has to stop the test.
        ASSERT_EQ(plan.layers.size(), original.layers.size()) << joined(plan.leftOut);

        orntest::TempDir dir;
        // The export layers keep plain pointers to the maps. Holding each map by unique_ptr keeps
        // its address when the vector grows, and the vector lives until the export is done.
        std::vector<std::unique_ptr<TileMap>> maps;
        std::vector<orn::TmxExportLayer> layers;
        std::size_t emptyCells = 0;
        for (std::size_t l = 0; l < plan.layers.size(); ++l) {
            const orn::TmxLayerImport& layer = plan.layers[l];
            for (std::uint32_t gid : original.layers[l].gids)
                emptyCells += gid == 0;
            auto map = std::make_unique<TileMap>();
            // Only the tiles are handed over, not the layer's flips, so the exported ids carry no
            // flag bits and the comparison below takes them off the original ids too.
            tiletest::setGrid(*map, layer.tiles);
            map->tileWidth = map->textureTileWidth = layer.tileWidth;
            map->tileHeight = map->textureTileHeight = layer.tileHeight;
            const orn::TmxStrip& strip = plan.strips[layer.strip];
            // Named by strip and not by layer: layers that share a strip write the same file again
            // with the same picture.
            const std::string stripFile = dir.file("strip" + std::to_string(layer.strip) + ".png");
            ASSERT_TRUE(strip.image.saveToFile(stripFile));
            // This must come before the map is moved into the vector, since map.get() would give
            // null afterwards.
            layers.push_back({layer.name, map.get(), layer.visible, layer.opacity, stripFile, strip.image.getSize()});
            maps.push_back(std::move(map));
        }
        std::vector<std::string> notes;
        const std::string exported = dir.file("back.tmx");
        ASSERT_TRUE(orn::exportTmx(layers, exported, notes, reason)) << reason;

        // What the exported map holds, by our reader and by Tiled's.
        tmx::Map back;
        ASSERT_TRUE(tmx::readMapFile(exported, back, reason)) << reason;
        const std::string json = dir.file("back.json");
        // The offscreen platform lets the program run without a display. The quotes keep paths
        // with spaces in one piece, and the output is thrown away, so the exit status is the only
        // sign of failure.
        const std::string command =
            "QT_QPA_PLATFORM=offscreen tiled --export-map json '" + exported + "' '" + json + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<std::vector<std::uint32_t>> tiled = jsonLayerData(orntest::readFile(json));
        ASSERT_EQ(back.layers.size(), original.layers.size());
        ASSERT_EQ(tiled.size(), original.layers.size());
        for (std::size_t l = 0; l < original.layers.size(); ++l) {
            SCOPED_TRACE(original.layers[l].name);
            const std::vector<std::uint32_t>& before = original.layers[l].gids;
            ASSERT_EQ(back.layers[l].gids.size(), before.size());
            ASSERT_EQ(tiled[l].size(), before.size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < before.size(); ++i) {
                // Empty stays empty; a tile is the same tile of its tileset.
                const std::uint32_t was = before[i] & ~tmx::FlagBits, now = back.layers[l].gids[i];
                // The export may number its tilesets differently, so original and exported ids are
                // compared by their place in the tileset. Tiled's reading and ours are of the same
                // exported file and have to agree on the full id.
                differing +=
                    (was == 0) != (now == 0) || localId(original, was) != localId(back, now) || tiled[l][i] != now;
            }
            // Counting first gives one message per layer instead of one for every cell that is
            // off.
            EXPECT_EQ(differing, 0u);
        }
        // Makes sure the automapping examples really hold empty cells; without any, the comparison
        // above would say nothing about them.
        if (std::string(name) != "desert.tmx") {
            EXPECT_GT(emptyCells, 0u);
        }
    }
}

// tmxrasterizer's picture of a map file (nearest sampling, as tile maps
// draw; object layers hidden: a tile map holds no objects).
bool tiledPicture(const std::string& mapFile, const std::string& pictureFile, sf::Image& picture) {
    // The test loops reuse the same picture file, so the old one is deleted first: a run that
    // wrote nothing must not be answered with the picture of the map before. The error code keeps
    // a missing file from throwing.
    std::error_code ec;
    fs::remove(pictureFile, ec);
    const std::string command = "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing --hide-layer Objects '" +
                                mapFile + "' '" + pictureFile + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && picture.loadFromFile(pictureFile);
}

// What the tile maps of a map's import draw into a picture of `size`, the
// level's (0, 0) on pixel (shift, shift), each layer as importTmx makes it.
// A layer half a pixel off the pixels is drawn where Tiled rounds it to.
sf::Image importPicture(const tmx::Map& source, sf::Vector2u size, float shift) {
    orn::TmxImport plan;
    orn::planTmxImport(source, plan);
    // Made at full size at once and not resized later, since the tile maps below keep pointers to
    // its elements.
    std::vector<sf::Texture> strips(plan.strips.size());
    for (std::size_t s = 0; s < strips.size(); ++s)
        EXPECT_TRUE(strips[s].loadFromImage(plan.strips[s].image));
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(size.x, size.y));
    target.clear(sf::Color::Transparent);
    // The view is as large as the target, so one unit is one pixel. Its centre moves against
    // `shift`: for a width of 100 and a shift of 0.5 the centre is 49.5, the left edge -0.5, and
    // level position 0 falls on pixel 0.5.
    target.setView(sf::View(sf::Vector2f(size.x / 2.f - shift, size.y / 2.f - shift), sf::Vector2f(size)));
    for (const orn::TmxLayerImport& layer : plan.layers) {
        if (!layer.visible)
            continue;
        TileMap map;
        tiletest::setGrid(map, layer.tiles);
        map.flips = layer.flips;
        map.texture = &strips[layer.strip];
        // The cell size comes from the layer and the size of a tile in the texture from its strip.
        // They are separate values, because tiles may be drawn in cells of another size.
        map.tileWidth = layer.tileWidth;
        map.tileHeight = layer.tileHeight;
        map.textureTileWidth = plan.strips[layer.strip].tileWidth;
        map.textureTileHeight = plan.strips[layer.strip].tileHeight;
        // Rounded to the nearest step: an opacity of 0.5 is 127.5 and becomes 128, where a plain
        // cast would cut it to 127.
        map.color.a = static_cast<sf::Uint8>(std::lround(layer.opacity * 255.f));
        map.setPosition(layer.position);
        target.draw(map);
    }
    // What was drawn has to be finished with display() before the texture is read back; before
    // that its contents may be incomplete.
    target.display();
    return target.getTexture().copyToImage();
}

// Pixels where two pictures differ by more than 1 % in a channel (both
// transparent counts as equal).
std::size_t differingPixels(const sf::Image& a, const sf::Image& b) {
    // The largest possible count, so a wrong size cannot pass for 0 differences, and getPixel is
    // not called outside the smaller picture.
    if (a.getSize() != b.getSize())
        return std::size_t(-1);
    std::size_t differing = 0;
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x) {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            // A difference of 3 steps out of 255 still passes and 4 counts.
            const auto far = [](sf::Uint8 u, sf::Uint8 v) { return std::abs(int(u) - int(v)) > 3; };
            // A transparent pixel may hold any colour, and the two programs need not leave the
            // same one behind.
            if (p.a == 0 && q.a == 0)
                continue;
            differing += far(p.r, q.r) || far(p.g, q.g) || far(p.b, q.b) || far(p.a, q.a);
        }
    return differing;
}

// What Tiled's tmxrasterizer draws of an example map and what our tile maps
// draw of its import agree pixel for pixel (beyond a 1 % colour tolerance for
// the rounding of layer opacity): with the map on whole pixels, and with the
// camera half a pixel off (Tiled's picture then shows the map shifted by half
// a pixel through a group offset of 0.5, which it rounds as a layer offset).
TEST(TiledExamples, PicturesMatchTmxrasterizerAtWholeAndHalfPixels) {
    orntest::TempDir dir;
    // The shifted maps are written beside their originals, where their relative paths to tilesets
    // and images still work, and that has to happen in a copy, not in the installed package.
    fs::copy(TiledExamples, dir.path(), fs::copy_options::recursive);
    const std::string root = dir.path().string();
    for (const char* name : {"desert.tmx", "rpg/island.tmx", "sewers.tmx", "sewer_automap/rule_001.tmx",
                             "sewer_automap/rule_005.tmx", "sewer_automap/sewers.tmx"}) {
        for (const bool halfPixel : {false, true}) {
            // Tiled rounds a mirrored tile's half-pixel position the other
            // way than the layer's (island's four flipped tiles sit a pixel
            // off their neighbours there): whole pixels only.
            if (halfPixel && std::string(name) == "rpg/island.tmx")
                continue;
            SCOPED_TRACE(std::string(name) + (halfPixel ? " at half a pixel" : " at whole pixels"));
            std::string mapFile = root + "/" + name;
            if (halfPixel) {
                std::string text = orntest::readFile(mapFile);
                const std::size_t first = text.find("<layer "), last = text.rfind("</layer>");
                ASSERT_NE(first, std::string::npos);
                // The closing tag goes in first, because inserting at the front would move the
                // position found for the end. 8 is the length of the closing layer tag. Whatever
                // stands between the first and the last layer ends up in the group too.
                text.insert(last + 8, "</group>");
                text.insert(first, "<group id=\"9999\" name=\"shift\" offsetx=\"0.5\" offsety=\"0.5\">");
                // "desert.tmx" becomes "desert.shifted.tmx", so the original stays in place.
                mapFile = fs::path(mapFile).replace_extension(".shifted.tmx").string();
                writeFile(mapFile, text);
            }
            sf::Image expected;
            ASSERT_TRUE(tiledPicture(mapFile, dir.file("tiled.png"), expected));
            tmx::Map source;
            std::string reason;
            ASSERT_TRUE(tmx::readMapFile(mapFile, source, reason, root)) << reason;
            // The group's offset is in the layers' positions: half a pixel off the camera's pixels.
            const sf::Image drawn = importPicture(source, expected.getSize(), 0.f);
            EXPECT_EQ(differingPixels(drawn, expected), 0u);
        }
    }
}

// Every turn of a tile (the eight combinations of Tiled's horizontal,
// vertical and diagonal flip bits) is drawn as Tiled draws it: a tile whose
// four quarters differ, once in each turn.
TEST(TiledExamples, FlippedAndRotatedTilesAreDrawnAsTiledDrawsThem) {
    orntest::TempDir dir;
    sf::Image quarters;
    quarters.create(8, 8);
    // The quarters are numbered row by row: (y / 4) * 2 + x / 4 makes pixel (5, 2) number 1,
    // green, and (2, 5) number 2, blue. As all four differ, no two of the eight turns look alike.
    const sf::Color colours[4] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Yellow};
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned y = 0; y < 8; ++y)
            quarters.setPixel(x, y, x == 0 && y == 0 ? sf::Color::White : colours[(y / 4) * 2 + x / 4]);
    ASSERT_TRUE(quarters.saveToFile(dir.file("q.png")));
    std::string gids;
    // The three flag bits are the top bits 29 to 31 of an id, so counting from 0 to 7 there gives
    // every combination once: turn 0 is id 1 and turn 4 is 2147483649. The cell's column is the
    // turn.
    for (std::uint32_t turn = 0; turn < 8; ++turn)
        gids += (turn ? "," : "") + std::to_string(1u | (turn << 29));
    writeFile(dir.file("turns.tmx"),
              "<?xml version=\"1.0\"?><map version=\"1.8\" orientation=\"orthogonal\" width=\"8\" height=\"1\" "
              "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"q\" tilewidth=\"8\" tileheight=\"8\" "
              "tilecount=\"1\" columns=\"1\"><image source=\"q.png\" width=\"8\" height=\"8\"/></tileset>"
              "<layer id=\"1\" name=\"L\" width=\"8\" height=\"1\"><data encoding=\"csv\">" +
                  gids + "</data></layer></map>");
    sf::Image expected;
    ASSERT_TRUE(tiledPicture(dir.file("turns.tmx"), dir.file("tiled.png"), expected));
    tmx::Map source;
    std::string reason;
    ASSERT_TRUE(tmx::readMapFile(dir.file("turns.tmx"), source, reason)) << reason;
    EXPECT_EQ(differingPixels(importPicture(source, expected.getSize(), 0.f), expected), 0u);

    // Exported back, every cell keeps its turn.
    orn::TmxImport plan;
    orn::planTmxImport(source, plan);
    ASSERT_EQ(plan.layers.size(), 1u);
    TileMap map;
    tiletest::setGrid(map, plan.layers[0].tiles);
    map.flips = plan.layers[0].flips;
    map.tileWidth = map.tileHeight = map.textureTileWidth = map.textureTileHeight = 8;
    ASSERT_TRUE(plan.strips[0].image.saveToFile(dir.file("strip.png")));
    std::vector<std::string> notes;
    const std::vector<orn::TmxExportLayer> layers = {{"L", &map, true, 1.f, dir.file("strip.png"), {8, 8}}};
    ASSERT_TRUE(orn::exportTmx(layers, dir.file("back.tmx"), notes, reason)) << reason;
    tmx::Map back;
    ASSERT_TRUE(tmx::readMapFile(dir.file("back.tmx"), back, reason)) << reason;
    ASSERT_EQ(back.layers.size(), 1u);
    // The ids are compared whole, flag bits included. That works because there is one tileset,
    // whose first id has to be 1 in the exported map as it is in the source.
    EXPECT_EQ(back.layers[0].gids, source.layers[0].gids);
}
