#pragma once
// orn::Level — a level made in the ORN editor, loaded and drawn by a game.
//
//     #include <orn/Level.hpp>
//
//     orn::Level level;
//     const orn::LoadResult result = level.loadFromFile("assets/Projects/forest.orn");
//     if (!result)
//         std::cerr << result.text();          // nothing could be read
//     else if (!result.problems.empty())
//         std::cerr << result.text();          // opened, but something is missing
//     ...
//     level.update(frameTime);                 // particle systems
//     window.draw(level);                      // as the editor's Main view draws it
//
// A level is a project file ("Projects/forest.orn") and the files it names
// (images, shaders) by paths relative to the editor's working folder, the
// folder that holds "Projects". loadFromFile opens them relative to a root
// folder: the one given, or by default the folder above the project file's.
//
// Drawing is the editor's own: items by z layer, then in the order the level
// lists them, each with its blend mode, colour, transform, texture and
// shaders (with the uniform values saved in the level). A shader that
// declares a uniform "time" gets the seconds of the level's clock (started
// when the level was loaded) or the time the game sets with setShaderTime.
// Particle systems move when the game calls update, or on worker threads of
// their own after runParticleThreads(true).
//
// Everything that draws or loads textures and shaders needs an OpenGL
// context: create the game's window (or an sf::Context) first. The class
// throws nothing; failures are described in the LoadResult.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Glsl.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class TileMap;
class ParticleSystem;

namespace orn {

class Level;

// One thing loading a level could not do as the level says.
struct LoadProblem {
    enum class Kind {
        Unreadable,      // the project file cannot be read or is no level (nothing was loaded)
        MissingFile,     // a file the level names does not exist
        UnreadableImage, // an image exists but cannot be loaded as a texture
        ShaderError,     // a shader does not compile or link; `message` holds the compiler's first lines
        DroppedItem,     // a line of the project file was left out or changed while reading
        OutsideRoot,     // a file the level names lies outside its root folder: not opened
        NotRegularFile   // a file the level names is a pipe, a device or a folder: not read
    };
    Kind kind = Kind::Unreadable;
    std::string file;     // the file concerned (as opened), empty for an item
    std::string message;  // one line (ShaderError: a few lines) saying what went wrong
    std::size_t line = 0; // the line of `file` concerned (a left-out line, a shader's first error); 0 if none
};

// What loadFromFile did: whether the level was read, and every problem met.
struct LoadResult {
    bool opened = false;               // the project file was read (items may still be missing)
    std::vector<LoadProblem> problems; // in the order they were met

    // True when the level was read (problems or not).
    explicit operator bool() const { return opened; }
    // True when the level was read and nothing was missing or broken.
    bool clean() const { return opened && problems.empty(); }
    // One line per problem ("missing file: ...", "shader error: ..."), ready to print.
    std::string text() const;
};

// The colour the editor's Main view clears to behind a level.
const sf::Color EditorBackground(16, 16, 16, 255);

// The editor's Main view camera: the world point at the image's centre and the
// world units per pixel (zoom 1 shows the level at its own size; 2 shows
// twice as much of it).
struct ViewPoint {
    sf::Vector2f center{0.f, 0.f};
    float zoom = 1.f;
};

// ==== parts of a level a game draws and changes (see Level below) ====

// Some z layers of a level, to draw on their own: the game's own things go
// between them.
//
//     window.draw(level.layers(-128, 0));   // ground and everything below the player
//     window.draw(player);
//     window.draw(level.layers(1, 126));    // what passes in front of the player
//
// It refers to the level and draws it as it is when drawn; keep it no longer
// than the level.
class LayerRange : public sf::Drawable {
public:
    LayerRange(const Level& level, int first, int last) : level(&level), first(first), last(last) {}
    int firstLayer() const { return first; }
    int lastLayer() const { return last; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    const Level* level;
    int first, last;
};

// A tile map item of a level, to read and change its cells.
//
//     orn::TileMapRef ground = level.tileMap("ground");
//     if (auto cell = ground.cellAt(player.getPosition()))
//         if (ground.tile(*cell) == 3)           // standing on water
//             ground.setTile(*cell, 4);          // freeze it; the map is redrawn
//
// Cells are (column, row) from the map's top-left corner. World points and
// rectangles are in level coordinates, through the map's transform. Valid
// until the level is loaded again; a default one (no such map) is false and
// answers nothing.
class TileMapRef {
public:
    TileMapRef() = default;
    explicit TileMapRef(::TileMap* map) : map(map) {}
    explicit operator bool() const { return map != nullptr; }

    // Columns and rows.
    sf::Vector2u size() const;
    // One cell's size in the map's own units (before its transform).
    sf::Vector2f tileSize() const;
    // The cell under a level point; none outside the map.
    std::optional<sf::Vector2u> cellAt(sf::Vector2f worldPoint) const;
    // The cell's rectangle in level coordinates (the bounds of the
    // transformed cell when the map is rotated).
    sf::FloatRect cellBounds(sf::Vector2u cell) const;
    // The tile index of a cell (its place in the tile strip), -1 outside the map.
    int tile(sf::Vector2u cell) const;
    // Sets a cell's tile index; false outside the map. Drawn changed at once.
    bool setTile(sf::Vector2u cell, std::uint16_t index);
    // The map's position, rotation, scale and origin, to read or change.
    sf::Transformable* transform();

private:
    ::TileMap* map = nullptr;
};

// What setUniform did.
enum class UniformResult {
    Set, // the value is the shader's from the next draw on
    NoSuchItem,
    NoSuchUniform, // neither of the item's shaders declares a uniform of that name
    WrongType      // the shader declares it with another type (the value was not sent)
};

// A particle effect from a ".part" file (the editor's "Export" of a
// particle system), spawned by the game where and when it needs one.
//
//     orn::ParticleEffect spark;
//     if (!spark.loadFromFile("assets/Projects/forest/spark.part", &why)) ...
//     spark.setTexture(&sparkTexture);          // optional; not owned
//     spark.spawnAt(player.getPosition());      // on a hit
//     ...
//     spark.update(frameTime);
//     window.draw(spark);
//
// A copy is a second effect with the same parameters and texture (and no
// particles yet): load once, copy for each burst.
class ParticleEffect : public sf::Drawable {
public:
    ParticleEffect();
    ~ParticleEffect() override;
    ParticleEffect(const ParticleEffect& other);
    ParticleEffect& operator=(const ParticleEffect& other);
    ParticleEffect(ParticleEffect&&) noexcept;
    ParticleEffect& operator=(ParticleEffect&&) noexcept;

    // Reads the parameters of a ".part" file; false (with the reason, and the
    // effect unchanged) when it is no such file.
    bool loadFromFile(const std::string& path, std::string* reason = nullptr);
    // The texture particles are drawn with (null: plain colours). Not owned.
    void setTexture(const sf::Texture* texture);
    // Starts the effect afresh with its emitter at `position` (level
    // coordinates): earlier particles are gone, new ones come from there.
    void spawnAt(sf::Vector2f position);
    // Moves the particles by the game's clock (call once per frame).
    void update(sf::Time elapsed);
    // Particles alive now.
    std::size_t particleCount() const;
    // Where the emitter is; it can be moved while particles fly.
    sf::Transformable& transform();

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    std::unique_ptr<::ParticleSystem> system;
};

// A tile map from a ".tmap" file (the editor's "Export tilemap", or `orn
// convert` from a Tiled map), drawn on its own with a texture the game gives.
//
//     orn::TileMapFile cave;
//     if (cave.loadFromFile("assets/cave.tmap", &tiles, {16, 16}, {16, 16}, &why))
//         window.draw(cave);
//     cave.map().setTile({2, 3}, 5);
//
// The texture holds the tiles side by side in one row (tile n at x = n *
// tile width); it is not owned and must outlive the map.
class TileMapFile : public sf::Drawable {
public:
    TileMapFile();
    ~TileMapFile() override;
    TileMapFile(TileMapFile&&) noexcept;
    TileMapFile& operator=(TileMapFile&&) noexcept;
    TileMapFile(const TileMapFile&) = delete;
    TileMapFile& operator=(const TileMapFile&) = delete;

    // Reads the grid; `textureTile` is a tile's size in the texture, `tile`
    // its size in the map's own units. False (with the reason, and the map
    // unchanged) when the file is no tile map or a size is 0.
    bool loadFromFile(const std::string& path, const sf::Texture* texture, sf::Vector2u textureTile, sf::Vector2u tile,
                      std::string* reason = nullptr);
    // Cells, tiles and transform, as for a tile map item of a level.
    TileMapRef map();

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    std::unique_ptr<::TileMap> grid;
};

// ==== game data: custom properties, item types and markers (see Level's game data part) ====
//
// Items, markers and the level itself carry custom properties made in the
// editor: an ordered list of name -> typed value. A type ("Door", "Spawn")
// gives its items default values; what an item shows is its own values, then
// the defaults of its type it does not override.

// The kinds of value, in the order of PropertyValue's alternatives.
enum class PropertyType { Bool, Int, Float, String, Color, Point, File, Item };

// A path inside the level folder, and a reference to another item or marker
// by name (empty: none); distinct types, so a variant tells them from text.
struct FilePath {
    std::string path;
    bool operator==(const FilePath& o) const { return path == o.path; }
};
struct ItemRef {
    std::string name;
    bool operator==(const ItemRef& o) const { return name == o.name; }
};

using PropertyValue = std::variant<bool, int, double, std::string, sf::Color, sf::Vector2f, FilePath, ItemRef>;

struct Property {
    std::string name;
    PropertyValue value;
    PropertyType type() const { return static_cast<PropertyType>(value.index()); }
    bool operator==(const Property& o) const { return name == o.name && value == o.value; }
};

using PropertyList = std::vector<Property>;

// The value of `name` in `list` as a T, or `fallback` when there is none or
// it holds another kind of value. Numbers convert: a float or double asks for
// a Float or an Int, an int for an Int.
//     const float speed = orn::propertyOf(list, "speed", 1.f);
template <typename T>
T propertyOf(const PropertyList& list, const std::string& name, T fallback) {
    for (const Property& p : list) {
        if (p.name != name)
            continue;
        if constexpr (std::is_floating_point_v<T>) {
            if (const auto* d = std::get_if<double>(&p.value))
                return static_cast<T>(*d);
            if (const auto* i = std::get_if<int>(&p.value))
                return static_cast<T>(*i);
        } else if constexpr (std::is_same_v<T, int>) {
            if (const auto* i = std::get_if<int>(&p.value))
                return *i;
        } else if constexpr (std::is_same_v<T, const char*>) {
            static_assert(!std::is_same_v<T, const char*>, "ask for std::string");
        } else {
            if (const auto* v = std::get_if<T>(&p.value))
                return *v;
        }
        return fallback;
    }
    return fallback;
}

enum class MarkerShape { Point, Rectangle, Polygon, Polyline };

// What an entry of the level is.
enum class ItemKind { TileMap, Sprite, ParticleSystem, Marker };

// One item or marker as a game reads it: a snapshot taken when asked for.
struct Entry {
    std::string name;
    ItemKind kind = ItemKind::Sprite;
    std::string type; // empty: none
    int layer = 0;
    bool visible = true;
    sf::Vector2f position; // of its transform
    float rotation = 0.f;
    sf::Vector2f scale{1.f, 1.f};
    sf::FloatRect bounds;    // in level coordinates
    PropertyList properties; // its own values, then its type's defaults it does not override
    // Markers: the shape and its points in level coordinates (a point: one;
    // a rectangle: its four corners; a polygon or polyline: its vertices).
    MarkerShape shape = MarkerShape::Point;
    std::vector<sf::Vector2f> points;

    template <typename T>
    T property(const std::string& propertyName, T fallback) const {
        return propertyOf(properties, propertyName, fallback);
    }
    bool isMarker() const { return kind == ItemKind::Marker; }
    // Whether a level point lies inside a rectangle or polygon marker (its
    // closed outline), or within `reach` of a point or polyline marker.
    bool contains(sf::Vector2f point, float reach = 0.f) const;
};

// Which entries entries() returns: every given condition must hold.
struct EntryFilter {
    std::optional<ItemKind> kind;
    std::string type; // empty: any
    std::optional<int> layer;
    std::string name; // empty: any
};

class Level : public sf::Drawable {
public:
    Level();
    ~Level() override;
    Level(Level&&) noexcept;
    Level& operator=(Level&&) noexcept;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Loads the project file `projectFile`, replacing whatever the level held.
    // Files it names are opened relative to `rootFolder`; empty means the
    // folder above the project file's ("assets" for "assets/Projects/a.orn").
    // Never throws and never crashes on a damaged file: what was wrong is in
    // the result, and what could be read is shown.
    //
    // Only files inside the root folder (links resolved) are opened: a level
    // naming "/etc/passwd" or "../../secret.png" gets an OutsideRoot problem
    // for it instead, unless outside files are allowed.
    LoadResult loadFromFile(const std::string& projectFile, const std::string& rootFolder = std::string());
    // Lets every level loaded from now on open files outside its root folder
    // too (off by default; for levels whose files are knowingly kept elsewhere).
    static void allowOutsideFiles(bool allowed);

    // ---- items, by the names given in the editor ----
    // The items' names in the level's order.
    std::vector<std::string> itemNames() const;
    bool hasItem(const std::string& name) const;
    // The item's position, rotation, scale and origin, to read or change; null
    // when there is no such item. Valid until the next load.
    sf::Transformable* transformOf(const std::string& name);
    const sf::Transformable* transformOf(const std::string& name) const;
    // Shows or hides an item; false when there is no such item.
    bool setVisible(const std::string& name, bool visible);
    bool isVisible(const std::string& name) const;

    // ---- time ----
    // Moves every particle system that has no thread of its own by `elapsed`
    // (call once per frame with the frame's time).
    void update(sf::Time elapsed);
    // true: every particle system runs on a worker thread of its own (at most
    // 60 updates a second, by its own clock) and update() leaves it alone;
    // false: threads stop and update() moves the systems again.
    void runParticleThreads(bool run);
    // The value of the shaders' "time" uniform from now on, in seconds.
    void setShaderTime(float seconds);
    // Back to the level's own clock for "time" (the default).
    void useShaderClock();

    // ---- pictures ----
    // The level as the editor's Main view shows it for that camera, in an
    // image of `size` pixels (cleared to EditorBackground, drawn with 4x
    // multisampling as the Main view). Needs an OpenGL context (a display);
    // an empty image when the off-screen target cannot be made.
    sf::Image render(sf::Vector2u size, const ViewPoint& camera) const;

    // ==== for games: other sources, parts of the level, tile maps, looks ====

    // ---- loading from elsewhere ----
    // Reads a level from the text of a project file (a game's packed assets,
    // generated levels): as loadFromFile, with the files it names opened
    // under `rootFolder` (empty: the process's working folder). `name` is
    // what the problems call the level.
    //     level.loadFromMemory(text, "assets");
    LoadResult loadFromMemory(const std::string& projectText, const std::string& rootFolder = std::string(),
                              const std::string& name = "level");
    // A game's own way to open files (an archive, packed assets): puts the
    // whole file `path` in `bytes` and returns true, or returns false when
    // there is no such file.
    using FileOpener = std::function<bool(const std::string& path, std::string& bytes)>;
    // As loadFromFile, with every file the load reads (the project file, its
    // images, its shader sources) taken from `open` instead of the disk. The
    // paths it is asked for are the level's: `rootFolder` (empty: the folder
    // above the project file's "Projects" folder, as given) joined with the
    // path the level names. Files outside the root are not asked for; a file
    // the opener has not is a missing file; an opener that throws makes that
    // file unreadable. The opener is called only during the call.
    //     level.loadThrough([&](const std::string& path, std::string& bytes) {
    //         return pack.read(path, bytes);
    //     }, "assets/Projects/forest.orn");
    LoadResult loadThrough(const FileOpener& open, const std::string& projectFile,
                           const std::string& rootFolder = std::string());

    // ---- drawing part of a level ----
    // The z layers that hold at least one item (shown or hidden), lowest first.
    std::vector<int> layersInUse() const;
    // The items of layers first ... last (both included), drawn as the whole
    // level draws them; see LayerRange. layer(z) is layers(z, z).
    LayerRange layers(int first, int last) const { return LayerRange(*this, first, last); }
    LayerRange layer(int z) const { return LayerRange(*this, z, z); }
    // Draws layers first ... last into `target` (what LayerRange does).
    void drawLayers(sf::RenderTarget& target, int first, int last,
                    sf::RenderStates states = sf::RenderStates::Default) const;

    // ---- tile maps ----
    // The tile map item of that name; false when there is none.
    TileMapRef tileMap(const std::string& name);

    // ---- items' looks ----
    // Where the item lies in level coordinates (its drawable's bounds through
    // its transform; a particle system's: where its particles are now). An
    // empty rectangle when there is no such item.
    sf::FloatRect boundsOf(const std::string& name) const;
    // Where the shown items lie together (the union of their boundsOf; hidden
    // items and layer 127 left out); empty for a level that shows nothing.
    sf::FloatRect bounds() const;
    // The colour multiplied into the item (sprite, tile map) or its
    // particles; transparent black when there is no such item.
    sf::Color colorOf(const std::string& name) const;
    // Changes it; false when there is no such item.
    bool setColor(const std::string& name, sf::Color color);
    // The part of its texture a sprite shows, in texels (empty for other items).
    sf::IntRect textureRectOf(const std::string& name) const;

    // ---- shader uniforms ----
    // Sets a uniform of the item's shaders by name, checked against the
    // uniforms found in the shader's source: the value's type must be the
    // declared one (float, int, bool, vec2/3/4, ivec2/3/4).
    //     level.setUniform("water", "waveHeight", 2.5f);
    //     level.setUniform("lamp", "tint", sf::Glsl::Vec4(sf::Color::Yellow));
    UniformResult setUniform(const std::string& item, const std::string& uniform, float value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, int value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, bool value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Vec2 value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Vec3 value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Vec4 value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Ivec2 value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Ivec3 value);
    UniformResult setUniform(const std::string& item, const std::string& uniform, sf::Glsl::Ivec4 value);

    // ==== game data: custom properties, item types, markers ====
    //
    //     for (const orn::Entry& spawn : level.entries({orn::ItemKind::Marker, "Spawn"}))
    //         player.setPosition(spawn.position);
    //     for (const orn::Entry& trigger : level.entries({orn::ItemKind::Marker, "Trigger"}))
    //         if (trigger.contains(player.getPosition()))
    //             std::cout << trigger.property("message", std::string()) << '\n';
    //     const float gravity = level.levelProperty("gravity", 9.8f);
    //
    // Markers draw nothing; itemNames() and transformOf() know them as items.
    // The entries (items and markers) that pass `filter`, in the level's order.
    std::vector<Entry> entries(const EntryFilter& filter = EntryFilter()) const;
    // One entry by name; none when there is no such item or marker.
    std::optional<Entry> entry(const std::string& name) const;
    // A property of an item or marker (its type's default when it has none of its own).
    template <typename T>
    T property(const std::string& item, const std::string& propertyName, T fallback) const {
        const std::optional<Entry> found = entry(item);
        return found ? found->property(propertyName, fallback) : fallback;
    }
    // The level's own properties, and one of them.
    const PropertyList& levelProperties() const;
    template <typename T>
    T levelProperty(const std::string& propertyName, T fallback) const {
        return propertyOf(levelProperties(), propertyName, fallback);
    }
    // The entry an item property (a reference) of `item` points to; none when
    // it is no reference, points nowhere or names no entry.
    std::optional<Entry> target(const std::string& item, const std::string& propertyName) const;
    // The types of the level with their default properties, in their order.
    std::vector<std::pair<std::string, PropertyList>> types() const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    LoadResult load(const std::string& projectFile, const std::string& root, const std::string* text);

    struct Impl;
    std::unique_ptr<Impl> impl;
    friend struct LevelModelAccess; // the game data part, in a source file of its own
};

} // namespace orn
