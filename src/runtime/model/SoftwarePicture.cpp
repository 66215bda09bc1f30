#include "model/SoftwarePicture.h"

#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/View.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "io/BoundedReader.h"
#include "io/ImageLoading.h"
#include "io/ImageWriter.h"
#include "io/Paths.h"
#include "io/PngEncoder.h"
#include "model/BlendChoice.h"
#include "model/Bounds.h"
#include "model/LevelCheck.h"
#include "model/LevelModel.h"
#include "model/ProjectData.h"
#include "model/ProjectSection.h"
#include "model/TiledPicture.h"

namespace orn {

namespace {

// ---- the driver's 8-bit arithmetic ------------------------------------------
// Measured against the OpenGL drawing over every combination of 8-bit
// values (the picture test checks it again): the texel times the vertex
// colour is rounded to nearest; the blend unit multiplies with
// (a * b * 257 + 0x8000) >> 16 and saturates sums at 255.

inline std::uint8_t modulate(std::uint8_t texel, std::uint8_t colour) {
    return static_cast<std::uint8_t>((unsigned(texel) * colour + 127u) / 255u);
}

inline unsigned blendMul(unsigned a, unsigned b) { return (a * b * 257u + 0x8000u) >> 16; }

inline std::uint8_t saturate(unsigned v) { return static_cast<std::uint8_t>(v > 255u ? 255u : v); }

// sf::BlendNone, sf::BlendAdd, sf::BlendAlpha and sf::BlendMultiply.
template <int Mode>
inline void blend(std::uint8_t* dst, const std::uint8_t* src) {
    if constexpr (Mode == BlendNone) {
        std::memcpy(dst, src, 4);
    } else if constexpr (Mode == BlendAdd) {
        const unsigned a = src[3];
        for (int c = 0; c < 3; ++c)
            dst[c] = saturate(blendMul(src[c], a) + dst[c]);
        dst[3] = saturate(a + dst[3]);
    } else if constexpr (Mode == BlendAlpha) {
        const unsigned a = src[3], rest = 255u - a;
        for (int c = 0; c < 3; ++c)
            dst[c] = saturate(blendMul(src[c], a) + blendMul(dst[c], rest));
        dst[3] = saturate(a + blendMul(dst[3], rest));
    } else {
        for (int c = 0; c < 4; ++c)
            dst[c] = static_cast<std::uint8_t>(blendMul(src[c], dst[c]));
    }
}

// ---- where the view puts things ---------------------------------------------

// The view Level::render sets for a picture of `size` pixels, and the map
// from world units to the picture's pixels in double precision.
struct Frame {
    sf::View view;
    sf::IntRect viewport;
    double left = 0, top = 0, scaleX = 1, scaleY = 1;
    double pixelX(double worldX) const { return (worldX - left) * scaleX; }
    double pixelY(double worldY) const { return (worldY - top) * scaleY; }
};

Frame frameOf(sf::Vector2u size, const ViewPoint& camera) {
    Frame f;
    f.view.setCenter(camera.center);
    f.view.setSize(static_cast<float>(size.x) * camera.zoom, static_cast<float>(size.y) * camera.zoom);
    f.viewport = sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
    const sf::Vector2f centre = f.view.getCenter(), extent = f.view.getSize();
    f.left = double(centre.x) - extent.x / 2.0;
    f.top = double(centre.y) - extent.y / 2.0;
    f.scaleX = size.x / double(extent.x);
    f.scaleY = size.y / double(extent.y);
    return f;
}

// The largest tile side, in pixels, drawn here.
constexpr long long MaxTilePixels = 1 << 16;

// Edges closer than this to a pixel corner cover the same multisample
// positions (the nearest lies an eighth of a pixel inside) as on the corner.
constexpr double EdgeTolerance = 1.0 / 64.0;

bool nearWhole(double value, long long& whole) {
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return false;
    const double r = std::round(value);
    if (std::fabs(value - r) > EdgeTolerance)
        return false;
    whole = static_cast<long long>(r);
    return true;
}

// How far from a texel border a pixel centre's texture coordinate must lie
// for the driver's float interpolation to pick the same texel: a thousandth
// of a texel, more for wide textures (the coordinate is interpolated
// normalised to the texture's width), plus the movement of one sub-pixel
// step of a vertex when the vertices' float positions may be off by that
// much (`texelsPerPixel` along this axis).
double texelMargin(unsigned textureSide, double texelsPerPixel, bool vertexMaySnapOff) {
    return 1.0 / 1024.0 + textureSide / double(1 << 19) + (vertexMaySnapOff ? std::fabs(texelsPerPixel) / 128.0 : 0.0);
}

// The float rounding of world and view coordinates, in pixels: whether a
// vertex may land a sub-pixel step (1/256) away from where exact arithmetic
// puts it. The driver rounds a position to the step nearest; the error that
// takes is estimated as a few roundings at the largest magnitude met along
// one axis (the distance from the view's corner and the picture's width, in
// pixels), and has to stay below half of half a step.
bool vertexMaySnapOff(const Frame& f, double worldExtent) {
    const double magnitude =
        (std::fabs(f.left) + std::fabs(f.top) + std::fabs(worldExtent)) * std::max(f.scaleX, f.scaleY) +
        std::max(f.viewport.width, f.viewport.height);
    return magnitude * std::ldexp(1.0, -23) > 1.0 / 1024.0;
}

// The texel index of coordinate `u` when it lies clear of a border by `margin`.
bool robustTexel(double u, double margin, long long& texel) {
    const double f = std::floor(u);
    if (u - f < margin || f + 1.0 - u < margin)
        return false;
    texel = static_cast<long long>(f);
    return true;
}

std::string lowerTail(const std::string& path, std::size_t n) {
    std::string tail = path.size() >= n ? path.substr(path.size() - n) : path;
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail;
}

std::string platformPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string underRoot(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty() || path.front() == '/')
        return path;
    return root.back() == '/' ? root + path : root + "/" + path;
}

// A number of a section line, as the section's reader takes it: blanks
// before it, no '+', and a blank or the end after it.
template <typename T>
bool readNumber(const std::string& s, std::size_t& at, T& out) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    const char* first = s.data() + at;
    const char* last = s.data() + s.size();
    if (first != last && *first == '+')
        return false;
    const auto result = std::from_chars(first, last, out);
    if (result.ec != std::errc() || (result.ptr != last && *result.ptr != ' ' && *result.ptr != '\t'))
        return false;
    at = static_cast<std::size_t>(result.ptr - s.data());
    return true;
}

bool onlyBlanksFrom(const std::string& s, std::size_t at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    return at == s.size();
}

// The lookups of a tile map's tiles, one axis at a time: for pixel j of a
// tile `pixels` wide, the texel offset inside the tile's texture rectangle
// of `texels` (with the inset), forward and mirrored.
struct AxisTable {
    std::vector<std::uint32_t> forward, mirrored;
    bool make(unsigned pixels, unsigned texels, double margin) {
        forward.resize(pixels);
        mirrored.resize(pixels);
        const double inset = TileMap::TexelInset;
        const double span = double(float(texels) - TileMap::TexelInset) - inset;
        for (unsigned j = 0; j < pixels; ++j) {
            const double r = (j + 0.5) / pixels;
            long long a = 0, b = 0;
            if (!robustTexel(inset + r * span, margin, a) || !robustTexel(inset + span - r * span, margin, b))
                return false;
            if (a < 0 || b < 0 || a >= texels || b >= texels)
                return false;
            forward[j] = static_cast<std::uint32_t>(a);
            mirrored[j] = static_cast<std::uint32_t>(b);
        }
        return true;
    }
};

// How a cell's turn (TileMap's flip bits, applied to the corners as
// TileMap::writeColumn does) lays the tile's texture over the cell: whether
// the texture's x runs along the cell's x (else along its y) and whether it
// runs backwards, and the same for the texture's y.
struct Turn {
    bool uAlongX = true, uBackwards = false, vAlongY = true, vBackwards = false;
};

Turn turnOf(std::uint8_t flip) {
    // Corners top-left, top-right, bottom-right, bottom-left, each as
    // (texture right?, texture bottom?).
    std::pair<bool, bool> corner[4] = {{false, false}, {true, false}, {true, true}, {false, true}};
    if (flip & TileMap::FlipDiagonal)
        std::swap(corner[1], corner[3]);
    if (flip & TileMap::FlipHorizontal) {
        std::swap(corner[0], corner[1]);
        std::swap(corner[2], corner[3]);
    }
    if (flip & TileMap::FlipVertical) {
        std::swap(corner[0], corner[3]);
        std::swap(corner[1], corner[2]);
    }
    Turn t;
    t.uAlongX = corner[1].first != corner[0].first;
    t.uBackwards = corner[0].first;
    t.vAlongY = corner[3].second != corner[0].second;
    t.vBackwards = corner[0].second;
    return t;
}

// The lookups of a tile map at one placement: texture x along the cell's x
// and texture y along its y, and for turned cells the other way round.
struct TileLookups {
    AxisTable ux, vy, uy, vx;
    Turn turns[8];
    bool make(unsigned stepX, unsigned stepY, unsigned tw, unsigned th, double marginX, double marginY,
              double marginXTurned, double marginYTurned, bool turned) {
        for (std::uint8_t f = 0; f < 8; ++f)
            turns[f] = turnOf(f);
        if (!ux.make(stepX, tw, marginX) || !vy.make(stepY, th, marginY))
            return false;
        return !turned || (uy.make(stepY, tw, marginYTurned) && vx.make(stepX, th, marginXTurned));
    }
};

// Where a tile map lands in a frame: its aligned transform, the pixel of its
// origin and of each tile step.
struct MapPlacement {
    long long originX = 0, originY = 0, stepX = 0, stepY = 0;
    bool snapOff = false;
};

bool placeMap(const Frame& f, const sf::Transform& own, std::uint32_t tileW, std::uint32_t tileH, std::uint32_t columns,
              std::uint32_t rows, MapPlacement& place) {
    const sf::Transform t = TileMap::pixelAligned(f.view, f.viewport, own);
    const float* m = t.getMatrix();
    if (m[1] != 0.f || m[4] != 0.f || !(m[0] > 0.f) || !(m[5] > 0.f))
        return false;
    if (!nearWhole(f.pixelX(m[12]), place.originX) || !nearWhole(f.pixelY(m[13]), place.originY))
        return false;
    if (!nearWhole(double(m[0]) * tileW * f.scaleX, place.stepX) ||
        !nearWhole(double(m[5]) * tileH * f.scaleY, place.stepY) || place.stepX < 1 || place.stepY < 1)
        return false;
    // A tile's lookups take a few bytes per pixel of it: tiles larger than
    // any picture are left to OpenGL.
    if (place.stepX > MaxTilePixels || place.stepY > MaxTilePixels)
        return false;
    // The far edges too: float positions of tile corners stay on the corners.
    long long far = 0;
    const double lastX = double(m[0]) * float(std::uint64_t(tileW) * columns) + m[12];
    const double lastY = double(m[5]) * float(std::uint64_t(tileH) * rows) + m[13];
    if (!nearWhole(f.pixelX(lastX), far) || far != place.originX + place.stepX * columns)
        return false;
    if (!nearWhole(f.pixelY(lastY), far) || far != place.originY + place.stepY * rows)
        return false;
    place.snapOff = vertexMaySnapOff(f, std::max(std::fabs(lastX), std::fabs(lastY)) +
                                            std::max(std::fabs(double(m[12])), std::fabs(double(m[13]))));
    return true;
}

// The range [first, end) of tiles of `step` pixels from `origin` that meet
// pixels [low, high).
void tileSpan(long long origin, long long step, std::uint32_t count, long long low, long long high,
              std::uint32_t& first, std::uint32_t& end) {
    const auto clampIndex = [&](long long v) { return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, count)); };
    first = clampIndex((low - origin) >= 0 ? (low - origin) / step : -1);
    end = clampIndex((high - origin + step - 1) / step);
    if (high <= origin)
        end = 0;
}

} // namespace

ViewPoint pictureTileCamera(const ViewPoint& camera, sf::Vector2u size, unsigned left, unsigned top,
                            sf::Vector2u part) {
    ViewPoint tile = camera;
    tile.center.x +=
        (static_cast<float>(left) + static_cast<float>(part.x) / 2.f - static_cast<float>(size.x) / 2.f) * camera.zoom;
    tile.center.y +=
        (static_cast<float>(top) + static_cast<float>(part.y) / 2.f - static_cast<float>(size.y) / 2.f) * camera.zoom;
    return tile;
}

bool SoftwareLevel::notDrawable(const std::string& why) {
    if (reasonNot.empty())
        reasonNot = why;
    return true;
}

bool SoftwareLevel::load(const std::string& projectFile, const std::string& rootFolder, std::string* why) {
    items.clear();
    images.clear();
    reasonNot.clear();
    const std::string root = rootFolder.empty() ? defaultLevelRoot(projectFile) : rootFolder;
    std::string text;
    const fileio::ReadResult read =
        fileio::readFileBounded(platformPath(projectFile), projectfile::MaxProjectFileBytes, text);
    if (!read) {
        if (why)
            *why = read.status == fileio::ReadStatus::Missing ? std::string("no such file") : read.reason;
        reasonNot = "no level";
        return false;
    }
    projectfile::ProjectData data;
    LoadReport report;
    if (!projectfile::parse(text, data, &report)) {
        if (why)
            *why = report.refusal.empty() ? std::string("no level") : report.refusal;
        reasonNot = "no level";
        return false;
    }
    text.clear();
    text.shrink_to_fit();
    // Whatever the reader changed or left out is drawn the model's way.
    if (!report.notes.empty() || !data.complete)
        return notDrawable("the reader changed or left out lines");
    // Of the section after the item lines only turned tiles change the
    // picture (markers draw nothing; the rest is game data): read below.
    std::vector<projectfile::SectionBlock> blocks;
    if (!data.section.empty()) {
        LoadReport sectionReport;
        if (!projectfile::splitSection(data.section, data.sectionLine, blocks, sectionReport))
            return notDrawable("the level's section cannot be read");
    }

    // The texture lines as the model applies them: one image per file,
    // decoded within what is left of the texture budget, in file order.
    std::vector<long> slotImage(data.assets.size(), -1);
    std::vector<bool> smooth;
    std::map<fileio::FileIdentity, std::size_t> loaded;
    std::set<std::string> keys;
    std::uint64_t used = 0;
    const std::uint64_t budget = LevelModel::textureMemoryBudget();
    for (std::size_t i = 0; i < data.assets.size(); ++i) {
        const projectfile::AssetLine& line = data.assets[i];
        if (line.kind == KindNone)
            continue;
        const std::string stored = platformPath(line.path);
        // Two lines of one registry key are one asset in the model, which
        // the second line changes: left to it.
        if (!keys.insert(LevelModel::assetKey(stored, 65535)).second)
            return notDrawable("two assets share a name");
        // A level with shaders, or with a texture that cannot be read, is
        // left to the model, whose load reports their problems.
        if (line.kind != KindTexture)
            return notDrawable("the level has shaders");
        const std::string path = underRoot(root, stored);
        if (!fileio::liesInside(path, root) && !fileio::outsideFilesAllowed())
            return notDrawable("a texture lies outside the level's root folder");
        fileio::FileIdentity identity;
        const bool identified = fileio::fileIdentity(path, identity);
        if (identified) {
            const auto same = loaded.find(identity);
            if (same != loaded.end()) {
                slotImage[i] = static_cast<long>(same->second);
                smooth[same->second] = smooth[same->second] || line.smooth;
                continue;
            }
        }
        sf::Image image;
        if (!fileio::loadImageChecked(path, image, nullptr, used < budget ? budget - used : 0))
            return notDrawable("a texture cannot be read");
        used += std::uint64_t(image.getSize().x) * image.getSize().y * 4;
        slotImage[i] = static_cast<long>(images.size());
        if (identified)
            loaded.emplace(identity, images.size());
        images.push_back(std::move(image));
        smooth.push_back(line.smooth);
    }

    for (projectfile::ItemLine& line : data.items) {
        const ItemValues& values = line.values;
        const int layer = static_cast<std::int8_t>(static_cast<std::uint8_t>(values.layer & 0xff));
        if (!values.visible || layer >= 127)
            continue;
        if (line.kind == KindParticleSystem)
            return notDrawable("a particle system is shown");
        if (line.fragment.index != -1 || line.vertex.index != -1)
            return notDrawable("an item has a shader");
        if (!isBlendChoice(values.blend))
            return notDrawable("an unknown blend mode");
        Item item;
        item.name = line.name;
        item.tileMap = line.kind == KindTileMap;
        if (line.texture < 0 || static_cast<std::size_t>(line.texture) >= slotImage.size() ||
            slotImage[static_cast<std::size_t>(line.texture)] < 0) {
            if (!item.tileMap && line.texture == -1)
                continue; // a sprite without a texture draws nothing
            return notDrawable("an item's texture is missing");
        }
        item.image = static_cast<std::size_t>(slotImage[static_cast<std::size_t>(line.texture)]);
        if (smooth[item.image])
            return notDrawable("a texture is smoothed");
        if (values.rotation != 0.f)
            return notDrawable("an item is rotated");
        sf::Transformable t;
        t.setPosition(values.position);
        t.setRotation(values.rotation);
        t.setScale(values.scale);
        t.setOrigin(values.origin);
        if (!(values.scale.x > 0.f) || !(values.scale.y > 0.f))
            return notDrawable("an item is mirrored or flattened");
        item.transform = t.getTransform();
        item.layer = layer;
        item.blend = values.blend;
        item.color = values.color;
        const sf::Vector2u imageSize = images[item.image].getSize();
        if (item.tileMap) {
            item.gap = values.gap;
            item.textureTile[0] = values.textureTileSize.x;
            item.textureTile[1] = values.textureTileSize.y;
            item.size[0] = values.mapSize.x;
            item.size[1] = values.mapSize.y;
            item.tile[0] = values.tileSize.x;
            item.tile[1] = values.tileSize.y;
            item.tiles = std::move(line.tiles);
            bool consistent = item.tiles.size() == item.size[0];
            for (const auto& column : item.tiles)
                consistent = consistent && column.size() == item.size[1];
            if (!consistent || item.tile[0] == 0 || item.tile[1] == 0 || item.textureTile[0] == 0 ||
                item.textureTile[1] == 0)
                return notDrawable("a tile map's grid or sizes are unusual");
            if (item.textureTile[1] > imageSize.y)
                return notDrawable("a tile map's tiles reach past its texture");
        } else {
            const sf::IntRect& rect = values.textureRect;
            item.rect[0] = rect.left;
            item.rect[1] = rect.top;
            item.rect[2] = rect.width;
            item.rect[3] = rect.height;
            const long long l = std::min(item.rect[0], item.rect[0] + item.rect[2]);
            const long long r = std::max(item.rect[0], item.rect[0] + item.rect[2]);
            const long long t0 = std::min(item.rect[1], item.rect[1] + item.rect[3]);
            const long long b = std::max(item.rect[1], item.rect[1] + item.rect[3]);
            if (item.rect[2] == 0 || item.rect[3] == 0)
                continue; // draws nothing
            if (l < 0 || t0 < 0 || r > imageSize.x || b > imageSize.y)
                return notDrawable("a sprite's rectangle reaches past its texture");
        }
        items.push_back(std::move(item));
    }
    // Turned cells, as the model reads them: a line that cannot be read or
    // names no cell of a tile map is left out.
    for (const projectfile::SectionBlock& block : blocks) {
        if (block.name != "tilemap_flips")
            continue;
        for (const std::string& text : block.lines) {
            std::size_t at = 0;
            std::string name;
            std::uint32_t x = 0, y = 0;
            int flip = 0;
            if (!orn::readQuoted(text, at, name) || !readNumber(text, at, x) || !readNumber(text, at, y) ||
                !readNumber(text, at, flip) || !onlyBlanksFrom(text, at) || flip < 1 || flip > 7)
                continue;
            for (Item& item : items) {
                if (item.name != name || !item.tileMap || x >= item.size[0] || y >= item.size[1])
                    continue;
                if (item.flips.size() != item.size[0])
                    item.flips.assign(item.size[0], std::vector<std::uint8_t>(item.size[1], 0));
                item.flips[x][y] = static_cast<std::uint8_t>(flip);
            }
        }
    }
    // The model's order: by layer, file order within one.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.layer < b.layer; });
    return true;
}

sf::FloatRect SoftwareLevel::bounds() const {
    sf::FloatRect all;
    bool any = false;
    for (const Item& item : items) {
        sf::FloatRect local;
        if (item.tileMap)
            local = sf::FloatRect(0.f, 0.f, static_cast<float>(item.size[0]) * static_cast<float>(item.tile[0]),
                                  static_cast<float>(item.size[1]) * static_cast<float>(item.tile[1]));
        else
            local = sf::FloatRect(0.f, 0.f, static_cast<float>(std::abs(item.rect[2])),
                                  static_cast<float>(std::abs(item.rect[3])));
        const sf::FloatRect b = item.transform.transformRect(local);
        orn::growBounds(all, any, b);
    }
    return all;
}

bool SoftwareLevel::itemExact(const Item& item, sf::Vector2u size, const ViewPoint& camera) const {
    const Frame f = frameOf(size, camera);
    const sf::Vector2u imageSize = images[item.image].getSize();
    if (item.tileMap) {
        MapPlacement place;
        if (!placeMap(f, item.transform, item.tile[0], item.tile[1], item.size[0], item.size[1], place))
            return false;
        std::uint32_t x0, x1, y0, y1;
        tileSpan(place.originX, place.stepX, item.size[0], 0, size.x, x0, x1);
        tileSpan(place.originY, place.stepY, item.size[1], 0, size.y, y0, y1);
        if (x0 >= x1 || y0 >= y1)
            return true; // nothing of it in the picture
        // Every lookup of every turn a visible tile may have: along x over
        // the tile's pixel columns, along y over its rows, and the other way
        // round for turned (diagonal) cells; and every visible tile's
        // rectangle inside the texture.
        const std::uint32_t tw = item.textureTile[0], th = item.textureTile[1];
        const unsigned side = std::max(imageSize.x, imageSize.y);
        const double sx = double(place.stepX), sy = double(place.stepY);
        TileLookups lookups;
        if (!lookups.make(static_cast<unsigned>(place.stepX), static_cast<unsigned>(place.stepY), tw, th,
                          texelMargin(side, tw / sx, place.snapOff), texelMargin(side, th / sy, place.snapOff),
                          texelMargin(side, th / sx, place.snapOff), texelMargin(side, tw / sy, place.snapOff),
                          !item.flips.empty()))
            return false;
        const std::uint64_t step = std::uint64_t(tw) + item.gap;
        for (std::uint32_t x = x0; x < x1; ++x)
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint16_t n = item.tiles[x][y];
                if (n == TileMap::EmptyTile)
                    continue;
                if (n * step + tw > imageSize.x)
                    return false;
            }
        return true;
    }
    const float* m = item.transform.getMatrix();
    const float w = static_cast<float>(std::abs(item.rect[2])), h = static_cast<float>(std::abs(item.rect[3]));
    long long X0, X1, Y0, Y1;
    if (!nearWhole(f.pixelX(m[12]), X0) || !nearWhole(f.pixelX(double(m[0] * w + m[12])), X1) ||
        !nearWhole(f.pixelY(m[13]), Y0) || !nearWhole(f.pixelY(double(m[5] * h + m[13])), Y1))
        return false;
    if (X1 <= X0 || Y1 <= Y0)
        return X1 == X0 || Y1 == Y0; // no pixel centre inside: nothing drawn
    const long long fromX = std::max<long long>(X0, 0), toX = std::min<long long>(X1, size.x);
    const long long fromY = std::max<long long>(Y0, 0), toY = std::min<long long>(Y1, size.y);
    const bool snapOff = vertexMaySnapOff(f, std::fabs(double(m[12])) + std::fabs(double(m[13])) + w * m[0] + h * m[5]);
    const unsigned side = std::max(imageSize.x, imageSize.y);
    const double perX = double(item.rect[2]) / double(X1 - X0), perY = double(item.rect[3]) / double(Y1 - Y0);
    const double marginX = texelMargin(side, perX, snapOff), marginY = texelMargin(side, perY, snapOff);
    long long texel = 0;
    for (long long x = fromX; x < toX; ++x)
        if (!robustTexel(item.rect[0] + (x - X0 + 0.5) * perX, marginX, texel))
            return false;
    for (long long y = fromY; y < toY; ++y)
        if (!robustTexel(item.rect[1] + (y - Y0 + 0.5) * perY, marginY, texel))
            return false;
    return true;
}

bool SoftwareLevel::exactAt(sf::Vector2u size, const ViewPoint& camera) const {
    if (!drawable() || size.x == 0 || size.y == 0 || !(camera.zoom > 0.f) || !std::isfinite(camera.zoom))
        return false;
    for (const Item& item : items)
        if (!itemExact(item, size, camera))
            return false;
    return true;
}

namespace {

template <int Mode>
void drawMapRows(const sf::Image& image, const sf::Color colour, const MapPlacement& place, const TileGrid& tiles,
                 const TileFlipGrid& flips, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1,
                 std::uint64_t step, std::uint64_t tileTexels, const TileLookups& lookups, long long rowFrom,
                 long long rowTo, long long width, std::uint8_t* out, std::size_t stride, long long firstRow) {
    const std::uint8_t* texels = image.getPixelsPtr();
    const std::size_t texStride = std::size_t(image.getSize().x) * 4;
    const bool white = colour == sf::Color::White;
    std::uint8_t src[4];
    const auto put = [&](std::uint8_t* d, const std::uint8_t* t) {
        if (white) {
            blend<Mode>(d, t);
        } else {
            src[0] = modulate(t[0], colour.r);
            src[1] = modulate(t[1], colour.g);
            src[2] = modulate(t[2], colour.b);
            src[3] = modulate(t[3], colour.a);
            blend<Mode>(d, src);
        }
    };
    for (std::uint32_t y = y0; y < y1; ++y) {
        const long long top = place.originY + place.stepY * y;
        const long long from = std::max(top, rowFrom), to = std::min(top + place.stepY, rowTo);
        for (long long py = from; py < to; ++py) {
            const std::size_t k = static_cast<std::size_t>(py - top);
            std::uint8_t* row = out + std::size_t(py - firstRow) * stride;
            for (std::uint32_t x = x0; x < x1; ++x) {
                const std::uint16_t n = tiles[x][y];
                // (A tile past the texture is never drawn exactly: exactAt
                // refuses it; it is skipped here rather than read past.)
                if (n == TileMap::EmptyTile || n * step + tileTexels > image.getSize().x)
                    continue;
                const long long left = place.originX + place.stepX * x;
                const long long a = std::max<long long>(left, 0), b = std::min(left + place.stepX, width);
                const std::uint8_t* base = texels + std::size_t(n * step) * 4;
                const std::uint8_t flip = x < flips.size() && y < flips[x].size() ? flips[x][y] : 0;
                const Turn& turn = lookups.turns[flip];
                if (turn.uAlongX) {
                    const std::vector<std::uint32_t>& us = turn.uBackwards ? lookups.ux.mirrored : lookups.ux.forward;
                    const std::uint32_t v = (turn.vBackwards ? lookups.vy.mirrored : lookups.vy.forward)[k];
                    const std::uint8_t* texRow = base + std::size_t(v) * texStride;
                    for (long long px = a; px < b; ++px)
                        put(row + std::size_t(px) * 4,
                            texRow + std::size_t(us[static_cast<std::size_t>(px - left)]) * 4);
                } else {
                    // Turned: the texture's x runs down the cell, its y across.
                    const std::vector<std::uint32_t>& vs = turn.vBackwards ? lookups.vx.mirrored : lookups.vx.forward;
                    const std::uint32_t u = (turn.uBackwards ? lookups.uy.mirrored : lookups.uy.forward)[k];
                    const std::uint8_t* column = base + std::size_t(u) * 4;
                    for (long long px = a; px < b; ++px)
                        put(row + std::size_t(px) * 4,
                            column + std::size_t(vs[static_cast<std::size_t>(px - left)]) * texStride);
                }
            }
        }
    }
}

// `us` and `vs` hold the texel of each pixel from (X0, Y0) on.
template <int Mode>
void drawSpriteRows(const sf::Image& image, const sf::Color colour, long long X0, long long Y0, long long fromX,
                    long long toX, long long fromY, long long toY, const std::vector<std::uint32_t>& us,
                    const std::vector<std::uint32_t>& vs, std::uint8_t* out, std::size_t stride, long long firstRow) {
    const std::uint8_t* texels = image.getPixelsPtr();
    const std::size_t texStride = std::size_t(image.getSize().x) * 4;
    const bool white = colour == sf::Color::White;
    std::uint8_t src[4];
    for (long long py = fromY; py < toY; ++py) {
        std::uint8_t* row = out + std::size_t(py - firstRow) * stride;
        const std::uint8_t* texRow = texels + std::size_t(vs[static_cast<std::size_t>(py - Y0)]) * texStride;
        for (long long px = fromX; px < toX; ++px) {
            const std::uint8_t* t = texRow + std::size_t(us[static_cast<std::size_t>(px - X0)]) * 4;
            std::uint8_t* d = row + std::size_t(px) * 4;
            if (white) {
                blend<Mode>(d, t);
            } else {
                src[0] = modulate(t[0], colour.r);
                src[1] = modulate(t[1], colour.g);
                src[2] = modulate(t[2], colour.b);
                src[3] = modulate(t[3], colour.a);
                blend<Mode>(d, src);
            }
        }
    }
}

} // namespace

void SoftwareLevel::drawItem(const Item& item, sf::Vector2u size, const ViewPoint& camera, unsigned firstRow,
                             unsigned rows, std::uint8_t* out, std::size_t stride) const {
    const Frame f = frameOf(size, camera);
    const sf::Image& image = images[item.image];
    const long long rowFrom = firstRow, rowTo = std::min<long long>(firstRow + rows, size.y);
    if (item.tileMap) {
        MapPlacement place;
        if (!placeMap(f, item.transform, item.tile[0], item.tile[1], item.size[0], item.size[1], place))
            return;
        std::uint32_t x0, x1, y0, y1;
        tileSpan(place.originX, place.stepX, item.size[0], 0, size.x, x0, x1);
        tileSpan(place.originY, place.stepY, item.size[1], rowFrom, rowTo, y0, y1);
        if (x0 >= x1 || y0 >= y1)
            return;
        TileLookups lookups;
        lookups.make(static_cast<unsigned>(place.stepX), static_cast<unsigned>(place.stepY), item.textureTile[0],
                     item.textureTile[1], 0.0, 0.0, 0.0, 0.0, !item.flips.empty());
        const std::uint64_t step = std::uint64_t(item.textureTile[0]) + item.gap;
        const auto run = [&](auto mode) {
            drawMapRows<decltype(mode)::value>(image, item.color, place, item.tiles, item.flips, x0, x1, y0, y1, step,
                                               item.textureTile[0], lookups, rowFrom, rowTo, size.x, out, stride,
                                               firstRow);
        };
        switch (item.blend) {
        case BlendNone: run(std::integral_constant<int, BlendNone>()); break;
        case BlendAdd: run(std::integral_constant<int, BlendAdd>()); break;
        case BlendMultiply: run(std::integral_constant<int, BlendMultiply>()); break;
        default: run(std::integral_constant<int, BlendAlpha>()); break;
        }
        return;
    }
    const float* m = item.transform.getMatrix();
    const float w = static_cast<float>(std::abs(item.rect[2])), h = static_cast<float>(std::abs(item.rect[3]));
    long long X0, X1, Y0, Y1;
    if (!nearWhole(f.pixelX(m[12]), X0) || !nearWhole(f.pixelX(double(m[0] * w + m[12])), X1) ||
        !nearWhole(f.pixelY(m[13]), Y0) || !nearWhole(f.pixelY(double(m[5] * h + m[13])), Y1) || X1 <= X0 || Y1 <= Y0)
        return;
    const long long fromX = std::max<long long>(X0, 0), toX = std::min<long long>(X1, size.x);
    const long long fromY = std::max<long long>(Y0, rowFrom), toY = std::min<long long>(Y1, rowTo);
    if (fromX >= toX || fromY >= toY)
        return;
    // Lookups for the pixels drawn (those in the picture), not the sprite's whole extent.
    std::vector<std::uint32_t> us(static_cast<std::size_t>(toX - fromX)), vs(static_cast<std::size_t>(toY - fromY));
    const double perX = double(item.rect[2]) / double(X1 - X0), perY = double(item.rect[3]) / double(Y1 - Y0);
    // (Clamped to the image: exactly drawn sprites never need it.)
    const auto texel = [](double u, unsigned side) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(u), 0.0, double(side) - 1.0));
    };
    for (long long x = fromX; x < toX; ++x)
        us[static_cast<std::size_t>(x - fromX)] = texel(item.rect[0] + (x - X0 + 0.5) * perX, image.getSize().x);
    for (long long y = fromY; y < toY; ++y)
        vs[static_cast<std::size_t>(y - fromY)] = texel(item.rect[1] + (y - Y0 + 0.5) * perY, image.getSize().y);
    const auto run = [&](auto mode) {
        drawSpriteRows<decltype(mode)::value>(image, item.color, fromX, fromY, fromX, toX, fromY, toY, us, vs, out,
                                              stride, firstRow);
    };
    switch (item.blend) {
    case BlendNone: run(std::integral_constant<int, BlendNone>()); break;
    case BlendAdd: run(std::integral_constant<int, BlendAdd>()); break;
    case BlendMultiply: run(std::integral_constant<int, BlendMultiply>()); break;
    default: run(std::integral_constant<int, BlendAlpha>()); break;
    }
}

void SoftwareLevel::drawRows(sf::Vector2u size, const ViewPoint& camera, unsigned firstRow, unsigned rows,
                             std::uint8_t* out, std::size_t stride) const {
    const std::uint8_t background[4] = {EditorBackground.r, EditorBackground.g, EditorBackground.b, EditorBackground.a};
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            std::memcpy(out + std::size_t(y) * stride + std::size_t(x) * 4, background, 4);
    for (const Item& item : items)
        drawItem(item, size, camera, firstRow, rows, out, stride);
}

sf::Image SoftwareLevel::render(sf::Vector2u size, const ViewPoint& camera) const {
    std::vector<std::uint8_t> pixels(std::size_t(size.x) * size.y * 4);
    if (!pixels.empty())
        drawRows(size, camera, 0, size.y, pixels.data(), std::size_t(size.x) * 4);
    sf::Image image;
    image.create(size.x, size.y, pixels.data());
    return image;
}

namespace {

// Whether each tile of a picture drawn in tiles (drawInBands) is exact.
bool exactInTiles(const SoftwareLevel& level, sf::Vector2u size, const ViewPoint& camera, unsigned tileSide) {
    if (size.x == 0 || size.y == 0)
        return false;
    for (unsigned top = 0; top < size.y; top += tileSide)
        for (unsigned left = 0; left < size.x; left += tileSide) {
            const sf::Vector2u part(std::min(tileSide, size.x - left), std::min(tileSide, size.y - top));
            if (!level.exactAt(part, pictureTileCamera(camera, size, left, top, part)))
                return false;
        }
    return true;
}

} // namespace

bool softwarePictureExact(const SoftwareLevel& level, sf::Vector2u size, const ViewPoint& camera,
                          const std::string& path, unsigned tileSide) {
    tileSide = std::max(tileSide, 16u);
    // As writeLevelPicture: a PNG in tiles, any other file drawn whole.
    if (lowerTail(path, 4) != ".png")
        return level.exactAt(size, camera);
    return exactInTiles(level, size, camera, tileSide);
}

namespace {

fileio::WriteResult failure(const std::string& why) {
    fileio::WriteResult result;
    result.reason = why;
    return result;
}

// Draws the picture a few rows at a time, in the tiles writeLevelPicture
// draws (each with its own camera), handing each band of whole rows to
// `take` (false stops): what is held is one band, not the picture.
template <typename Take>
void drawInBands(const SoftwareLevel& level, sf::Vector2u size, const ViewPoint& camera, unsigned tileSide,
                 Take&& take) {
    constexpr unsigned BandRows = 32;
    std::vector<std::uint8_t> band(std::size_t(size.x) * BandRows * 4);
    const std::size_t stride = std::size_t(size.x) * 4;
    for (unsigned tileTop = 0; tileTop < size.y; tileTop += tileSide) {
        const unsigned tileRows = std::min(tileSide, size.y - tileTop);
        for (unsigned y = 0; y < tileRows; y += BandRows) {
            const unsigned rows = std::min(BandRows, tileRows - y);
            for (unsigned left = 0; left < size.x; left += tileSide) {
                const sf::Vector2u part(std::min(tileSide, size.x - left), tileRows);
                level.drawRows(part, pictureTileCamera(camera, size, left, tileTop, part), y, rows,
                               band.data() + std::size_t(left) * 4, stride);
            }
            if (!take(band.data(), tileTop + y, rows))
                return;
        }
    }
}

// For each pixel of a row of `count` pixels of `from` world units from
// `start`, the pixels of a row of `to` units from `target` it overlaps, with
// the overlap's share of a target pixel.
struct Overlap {
    std::uint32_t index[2] = {0, 0};
    double weight[2] = {0, 0};
};
std::vector<Overlap> overlaps(double start, double from, std::uint32_t count, double target, double to,
                              std::uint32_t targetCount) {
    std::vector<Overlap> out(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double a = start + i * from, b = a + from;
        const double first = std::floor((a - target) / to);
        for (int k = 0; k < 2; ++k) {
            const double t = first + k;
            if (t < 0 || t >= targetCount)
                continue;
            const double lo = std::max(a, target + t * to), hi = std::min(b, target + (t + 1) * to);
            if (hi > lo) {
                out[i].index[k] = static_cast<std::uint32_t>(t);
                out[i].weight[k] = (hi - lo) / to;
            }
        }
    }
    return out;
}

} // namespace

bool writeSoftwareThumbnail(const SoftwareLevel& level, unsigned side, const std::string& path, std::string& why,
                            bool& drawn) {
    drawn = false;
    const sf::FloatRect bounds = level.bounds();
    if (side == 0 || !(bounds.width > 0.f && bounds.height > 0.f)) {
        why = "the level shows nothing";
        return false;
    }
    const double zoom = std::max(bounds.width, bounds.height) / double(side);
    const auto pixels = [&](double extent) {
        return std::clamp(static_cast<unsigned>(std::ceil(extent / zoom - 0.001)), 1u, side);
    };
    const sf::Vector2u size(pixels(bounds.width), pixels(bounds.height));
    const double centreX = bounds.left + bounds.width / 2.0, centreY = bounds.top + bounds.height / 2.0;
    // The coarsest whole-pixel camera that draws the level exactly, no finer
    // than a picture of 16384 pixels a side.
    for (const float z : {16.f, 8.f, 4.f, 2.f, 1.f, 0.5f, 0.25f}) {
        if (z > zoom)
            continue;
        const double w = std::ceil(bounds.width / z), h = std::ceil(bounds.height / z);
        if (w > 16384 || h > 16384)
            break;
        const sf::Vector2u big(static_cast<unsigned>(w), static_cast<unsigned>(h));
        const ViewPoint camera{sf::Vector2f(static_cast<float>(centreX), static_cast<float>(centreY)), z};
        if (!exactInTiles(level, big, camera, DefaultPictureTile))
            continue;
        drawn = true;
        // Each thumbnail pixel: the average of the picture's pixels over it.
        const double bigLeft = centreX - big.x * double(z) / 2.0, bigTop = centreY - big.y * double(z) / 2.0;
        const double left = centreX - size.x * zoom / 2.0, top = centreY - size.y * zoom / 2.0;
        const std::vector<Overlap> across = overlaps(bigLeft, z, big.x, left, zoom, size.x);
        const std::vector<Overlap> down = overlaps(bigTop, z, big.y, top, zoom, size.y);
        std::vector<double> sum(std::size_t(size.x) * size.y * 4, 0.0), weight(std::size_t(size.x) * size.y, 0.0);
        drawInBands(level, big, camera, DefaultPictureTile,
                    [&](const std::uint8_t* band, unsigned first, unsigned rows) {
                        for (unsigned r = 0; r < rows; ++r) {
                            const Overlap& row = down[first + r];
                            const std::uint8_t* in = band + std::size_t(r) * big.x * 4;
                            for (int ky = 0; ky < 2; ++ky) {
                                if (row.weight[ky] <= 0)
                                    continue;
                                double* acc = sum.data() + std::size_t(row.index[ky]) * size.x * 4;
                                double* wsum = weight.data() + std::size_t(row.index[ky]) * size.x;
                                for (unsigned x = 0; x < big.x; ++x) {
                                    const Overlap& column = across[x];
                                    for (int kx = 0; kx < 2; ++kx) {
                                        const double wgt = row.weight[ky] * column.weight[kx];
                                        if (wgt <= 0)
                                            continue;
                                        double* a = acc + std::size_t(column.index[kx]) * 4;
                                        for (int c = 0; c < 4; ++c)
                                            a[c] += wgt * in[std::size_t(x) * 4 + c];
                                        wsum[column.index[kx]] += wgt;
                                    }
                                }
                            }
                        }
                        return true;
                    });
        sf::Image thumbnail;
        thumbnail.create(size.x, size.y, EditorBackground);
        for (unsigned y = 0; y < size.y; ++y)
            for (unsigned x = 0; x < size.x; ++x) {
                const std::size_t i = std::size_t(y) * size.x + x;
                if (weight[i] <= 0)
                    continue;
                sf::Uint8 c[4];
                for (int k = 0; k < 4; ++k)
                    c[k] = static_cast<sf::Uint8>(std::clamp(std::lround(sum[i * 4 + k] / weight[i]), 0l, 255l));
                thumbnail.setPixel(x, y, sf::Color(c[0], c[1], c[2], c[3]));
            }
        const fileio::WriteResult written = fileio::saveImage(thumbnail, path);
        if (!written)
            why = written.reason;
        return static_cast<bool>(written);
    }
    why = "no camera draws the level exactly";
    return false;
}

fileio::WriteResult writeSoftwarePicture(const SoftwareLevel& level, sf::Vector2u size, const ViewPoint& camera,
                                         const std::string& path, unsigned tileSide) {
    tileSide = std::max(tileSide, 16u);
    if (size.x == 0 || size.y == 0)
        return failure("the picture is empty");
    if (lowerTail(path, 4) != ".png")
        return fileio::saveImage(level.render(size, camera), path);
    fileio::PngEncoder png(size.x, size.y);
    drawInBands(level, size, camera, tileSide,
                [&](const std::uint8_t* band, unsigned, unsigned rows) { return png.addRows(band, rows); });
    std::string bytes, why;
    if (!png.finish(bytes, &why))
        return failure(why);
    return fileio::writeFileSafely(path, bytes);
}

} // namespace orn
