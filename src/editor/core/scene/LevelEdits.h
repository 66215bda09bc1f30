#pragma once
// LevelEdits: every change a user can make to the level, one operation each.
//
// The panels and dialogs decide what the user asked for; these operations
// decide how the level changes. Each takes plain values (names, numbers,
// points in world coordinates, file paths), changes the scene, and returns
// what happened: whether the level changed, which entry it concerned, which
// parts of an item changed, and why an edit was refused. Nothing here draws,
// reads input or needs a window, and the level changes nowhere else, so a
// history of the level can wrap these operations.
//
// Every operation that changes the level records one step in `history`
// (History.h): undo() and redo() step through them. Continuous gestures
// (moves, rotations, scales, Properties values, uniform values of one item)
// merge into one step until the history is sealed; a paint stroke becomes its
// step at endStroke.
//
// Selection and the Properties panel are not part of the level: the
// operations leave them alone (except that nothing may keep pointing at an
// erased entry), and the callers refresh the panel as they need.
//
// Index:
//   EditKind, ItemAspect, EditResult   what an operation did
//   creation       addItem / createFromFile / createFromParticleFile / createFromTileMapFile / addAsset
//   items, assets  duplicateItem / deleteItem / deleteAsset / renameItem
//   transform      moveItem / rotateItem / scaleItem / setOrigin
//   item values    applyItemValues / setTexture / setShader / setUniformValues / texture flags
//   tiles          paintTile / endStroke / fillTiles / replaceTiles / shiftTiles / resizeTileMap /
//                  importTileMap
//   history        undo / redo / history
//   particles      setParticleParameters / setParticleDesign
//   shaders        reloadShader / rebuildShaderUsers / checkShaderFiles
//   game data      (LevelEditsGameData.cpp) custom properties of items, markers, the level and
//                  type defaults; item types; markers and their vertices
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/BlendChoice.h"
#include "model/EntryKind.h"
#include "model/GameData.h"
#include "model/ItemValues.h"
#include "scene/History.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileTools.h"

class EditableLevel;
class Object;
struct ParticleParameters;
struct ParticleDesign;
namespace orn {
struct TmxImport;
struct TmxImportResult;
} // namespace orn

// What an operation did.
enum class EditKind {
    None,
    AddItem,
    CreateFromFile,
    AddAsset,
    DuplicateItem,
    DeleteItem,
    DeleteAsset,
    RenameItem,
    MoveItem,
    RotateItem,
    ScaleItem,
    SetOrigin,
    ItemValues,
    SetTexture,
    SetShader,
    UniformValues,
    TextureFlags,
    PaintTile,
    EndStroke,
    FillTiles,
    ReplaceTiles,
    ShiftTiles,
    ResizeTileMap,
    ImportTileMap,
    ImportTmx,
    Undo,
    Redo,
    ParticleParameters,
    ParticleDesign,
    ReloadShader,
    RebuildShaderUsers,
    SetVisibility,
    SetLock,
    Paste,
    ShaderFileChanged,
    AddProperty,
    SetProperty,
    RenameProperty,
    MoveProperty,
    RemoveProperty,
    SetItemType,
    AddType,
    RemoveType,
    RenameType,
    SetTypes,
    AddMarker,
    MarkerGeometry,
    PaintCells,
};

// Parts of an item an edit changed (bits of EditResult::aspects).
namespace ItemAspect {
constexpr std::uint32_t Transform = 1u << 0; // position, rotation, scale
constexpr std::uint32_t Origin = 1u << 1;
constexpr std::uint32_t Layer = 1u << 2;
constexpr std::uint32_t Visibility = 1u << 3;
constexpr std::uint32_t Blend = 1u << 4;
constexpr std::uint32_t Color = 1u << 5;
constexpr std::uint32_t Texture = 1u << 6;       // the item's texture
constexpr std::uint32_t Shader = 1u << 7;        // a shader asset of the item (its value buffer starts afresh)
constexpr std::uint32_t UniformValues = 1u << 8; // the item's uniform values
constexpr std::uint32_t SpriteRect = 1u << 9;
constexpr std::uint32_t TileGrid = 1u << 10;    // map size or world tile size
constexpr std::uint32_t TilePalette = 1u << 11; // texture tile size or gap (the palette changes)
constexpr std::uint32_t Tiles = 1u << 12;       // tile indices
constexpr std::uint32_t Particles = 1u << 13;   // particle-system parameters
constexpr std::uint32_t Created = 1u << 14;     // the item was made by the edit
constexpr std::uint32_t Properties = 1u << 15;  // custom properties or the item's type
constexpr std::uint32_t MarkerShape = 1u << 16; // a marker's size or vertices
} // namespace ItemAspect

struct EditResult {
    EditKind kind = EditKind::None;
    bool changed = false;              // the level differs from before
    std::string name;                  // the item or asset concerned, as named after the edit
    std::string from;                  // a rename's old name; a duplicate's source
    std::uint32_t aspects = 0;         // ItemAspect bits of the item `name`
    std::vector<std::string> affected; // other items the edit changed (references dropped, rebuilt)
    // Reference properties a deletion cleared, as "owner: property" ("door: key",
    // "level: start", "type Door: key"), for the user to be told.
    std::vector<std::string> clearedReferences;
    std::string refusal; // why nothing changed, when the edit was refused

    explicit operator bool() const { return changed; }
};

// The size of a new tile map as the creation dialogs ask for it. Values
// outside the allowed ranges are clamped: texture tiles at least 1 x 1, the
// map 1 ... 500 in each direction.
struct TileMapShape {
    sf::Vector2i textureTile{1, 1};
    sf::Vector2i mapSize{1, 1};
};

// Whether an apply of item values sets a tile map's size: only when the user
// entered one (the other values are applied with a size field that may hold
// anything, and must not cut the map).
enum class MapSizeEdit { Kept, Entered };

// Whose custom properties an edit concerns: an item or marker (by name),
// the level itself, or the defaults of an item type (by name).
struct PropertyOwner {
    enum class Kind { Item, Level, Type } kind = Kind::Level;
    std::string name;
    static PropertyOwner item(const std::string& name) { return {Kind::Item, name}; }
    static PropertyOwner level() { return {Kind::Level, std::string()}; }
    static PropertyOwner type(const std::string& name) { return {Kind::Type, name}; }
};

// The values several selected items can share in the Properties panel (bits
// of a field set): a field whose values differ among them is shown as "—",
// and a field the user sets goes to every one of them, the others untouched.
namespace SharedField {
constexpr std::uint32_t Visible = 1u << 0;
constexpr std::uint32_t Layer = 1u << 1;
constexpr std::uint32_t PositionX = 1u << 2;
constexpr std::uint32_t PositionY = 1u << 3;
constexpr std::uint32_t Rotation = 1u << 4;
constexpr std::uint32_t ScaleX = 1u << 5;
constexpr std::uint32_t ScaleY = 1u << 6;
constexpr std::uint32_t OriginX = 1u << 7;
constexpr std::uint32_t OriginY = 1u << 8;
constexpr std::uint32_t Color = 1u << 9;
constexpr std::uint32_t Blend = 1u << 10;
} // namespace SharedField

// "Align": which edge or centre line of each item's bounds meets the same
// line of the selection's bounds.
enum class Alignment { Left, Centre, Right, Top, Middle, Bottom };
// "Distribute": the axis along which the gaps between items are made equal.
enum class DistributeAxis { Horizontal, Vertical };

// The SharedField values in which two items differ.
std::uint32_t differingSharedFields(const Object& a, const Object& b);

// Shader stages of an item.
enum class ShaderStage { Fragment, Vertex };

class LevelEdits {
public:
    explicit LevelEdits(EditableLevel& scene) : scene(scene) {}
    LevelEdits(const LevelEdits&) = delete;
    LevelEdits& operator=(const LevelEdits&) = delete;

    // The level these edits change, for panels to read what they show.
    const EditableLevel& level() const { return scene; }

    // ---- creation ----
    // "Add item": item `name` of `kind` (1, 2 or 6) on the texture of asset
    // `textureAsset` (sprites and tile maps; none when empty; the asset entry
    // is created empty when absent). An item of that name is reused as it is
    // (a drawable is only made when it has none); a tile map takes `shape`.
    EditResult addItem(const std::string& name, EntryKind kind, const std::string& textureAsset,
                       const TileMapShape& shape);
    // "New object" for an image or a shader file: kinds 1 and 2 make an item
    // textured with the image at `path`, placed at `position` (a tile map also
    // takes `shape`); kind 3 adds the image as a texture asset; kinds 4 and 5
    // add a shader asset, with the compiler's messages in the scene's shader
    // error text when it does not compile.
    EditResult createFromFile(const std::string& name, const std::string& path, EntryKind kind,
                              const TileMapShape& shape, sf::Vector2f position);
    // A particle system named `name` with the parameters of the ".part" file
    // at `path` (the defaults when it cannot be read), placed at `position`.
    EditResult createFromParticleFile(const std::string& name, const std::string& path, sf::Vector2f position);
    // A tile map named `name` imported from the ".tmap" file at `path`,
    // placed at `position`.
    EditResult createFromTileMapFile(const std::string& name, const std::string& path, sf::Vector2f position);
    // A texture (3), fragment (4) or vertex (5) shader asset from `path`.
    EditResult addAsset(const std::string& path, EntryKind kind);

    // ---- items and assets ----
    // A copy of item `name` under the next free numbered name (result.name).
    EditResult duplicateItem(const std::string& name);
    // Erases item `name`; the Properties panel forgets it.
    EditResult deleteItem(const std::string& name);
    // Erases asset `name`; every item that used it loses the reference
    // (result.affected) and shaders are rebuilt from what is left.
    EditResult deleteAsset(const std::string& name);
    // Gives item `from` the name `to`, keeping its place in the registry.
    // Refused when `from` does not exist, `to` is empty, holds white space
    // (a project file could not store it) or is the name of an item already
    // (also `from` itself).
    EditResult renameItem(const std::string& from, const std::string& to);

    // ---- transform (gizmo, Ctrl-drag, "Set origin") ----
    EditResult moveItem(const std::string& name, sf::Vector2f delta);
    EditResult rotateItem(const std::string& name, float degrees);
    // Multiplies the item's scale by `factors`.
    EditResult scaleItem(const std::string& name, sf::Vector2f factors);
    EditResult setOrigin(const std::string& name, sf::Vector2f origin);

    // ---- several items at once (a multi-selection): one step each ----
    // With one name each is the single-item edit above. Names that are not
    // items with a drawable are left out; result.affected lists the items
    // the edit changed. Moves, rotations and scales of one gesture merge
    // into one step as the single-item ones do.
    EditResult moveItems(const std::vector<std::string>& names, sf::Vector2f delta);
    // Each item turns by `degrees` about its own origin and its position
    // turns about `pivot` (the selection's centre).
    EditResult rotateItems(const std::vector<std::string>& names, float degrees, sf::Vector2f pivot);
    // Each item's scale is multiplied by `factors` (its own rotation kept),
    // and its position's distance from `pivot` along x and y as well.
    EditResult scaleItems(const std::vector<std::string>& names, sf::Vector2f factors, sf::Vector2f pivot);
    // A copy of each item under the next free numbered name (result.affected
    // holds the copies' names, in the order of `names`).
    EditResult duplicateItems(const std::vector<std::string>& names);
    EditResult deleteItems(const std::vector<std::string>& names);
    // The Properties panel with several items selected: the `fields`
    // (SharedField bits) of `values` go to every item; a value dragged over
    // several frames is one step.
    EditResult applySharedValues(const std::vector<std::string>& names, const ItemValues& values, std::uint32_t fields);
    // Which SharedField values differ among the items (the first is compared with the others).
    std::uint32_t differingFields(const std::vector<std::string>& names) const;
    // ---- align and distribute (two or more items; one step each) ----
    // Moves each item so that its bounds' `alignment` line lies on that line
    // of the bounds of all of them.
    EditResult alignItems(const std::vector<std::string>& names, Alignment alignment);
    // Keeps the first and the last item along `axis` (by their bounds) where
    // they are and moves the others so that the gaps between neighbours are equal.
    EditResult distributeItems(const std::vector<std::string>& names, DistributeAxis axis);

    // ---- clipboard ----
    // The level fragment the clipboard carries for items `names` (markers
    // included): their project-file lines with the assets they use, in the
    // project file's form, and after them their markers, types, custom
    // properties and the types they have.
    std::string fragmentText(const std::vector<std::string>& names) const;
    // Pastes a level fragment as one step: its items under their names, or
    // the next numbered free name where a name is taken; an asset the level
    // holds under the same name is used, the others are added. With `at` the
    // centre of the pasted items' bounds lands there, otherwise they keep
    // their places. Types the level lacks are added, and defaults its types
    // lack; reference properties naming a pasted entry follow its new name.
    // result.affected holds the new items' names. Refused, level unchanged,
    // when `text` is not a fragment holding items.
    // With a `step` (snapping), one item's position lands on it, or the
    // top-left corner of several items' bounds.
    // `placed` maps asset files of the fragment to the copies made of them in
    // the level's folder (scene/FragmentFiles.h): those assets name the copies.
    EditResult pasteFragment(const std::string& text, const sf::Vector2f* at, sf::Vector2f step = {},
                             const std::map<std::string, std::string>& placed = {});
    // Every item locked (or unlocked): the editor's gestures pass a locked
    // item by; the Properties panel still edits it.
    EditResult setItemsLocked(const std::vector<std::string>& names, bool locked);
    // Every item visible (or hidden).
    EditResult setItemsVisible(const std::vector<std::string>& names, bool visible);

    // ---- item values (Properties panel) ----
    // Copies every value into item `name`: transform, layer (as 8 bits),
    // visibility, blend mode, colour, shader choices (a changed stage starts
    // with a zeroed value buffer of the new shader's size and rebuilds the
    // program), then the kind's own values (tile map size, tile sizes, gap,
    // texture; sprite colour, rectangle and texture; particle texture). The
    // map size changes only with MapSizeEdit::Entered.
    EditResult applyItemValues(const std::string& name, const ItemValues& values,
                               MapSizeEdit mapSize = MapSizeEdit::Kept);
    // The item's texture: asset `textureAsset`, or none when empty.
    EditResult setTexture(const std::string& name, const std::string& textureAsset);
    // The item's shader of `stage`: asset `shaderAsset`, or none when empty.
    EditResult setShader(const std::string& name, ShaderStage stage, const std::string& shaderAsset);
    // Replaces the item's uniform values of `stage` (the packed buffer of its shader).
    EditResult setUniformValues(const std::string& name, ShaderStage stage, const std::vector<std::uint8_t>& values);
    // "Smooth texture" and "Repeat texture" of texture asset `name`.
    EditResult setTextureSmooth(const std::string& name, bool smooth);
    EditResult setTextureRepeated(const std::string& name, bool repeated);

    // ---- tiles ----
    // One step of a paint stroke on tile map `name`: `tile` into the cell
    // under `worldPoint` (level coordinates: the map is edited where its
    // transform puts it).
    // `value` is the tile with its flags.
    TilePaintResult paintTile(const std::string& name, sf::Vector2f worldPoint, TileCell value);
    // The stroke's step from the mouse's last point `from` to `to` (level
    // coordinates): every cell on the line between them, so a fast drag
    // leaves no gaps.
    TilePaintResult paintLine(const std::string& name, sf::Vector2f from, sf::Vector2f to, TileCell value);
    // One step of a stamp drag on tile map `name`: `cells` (map columns and
    // rows, each with its tile and flags) become part of the open stroke;
    // cells outside the map are left out.
    TilePaintResult paintCells(const std::string& name, const std::vector<CellValue>& cells);
    // A whole gesture (a line, a rectangle, a bucket fill): `cells` painted
    // as one step named `text` ("Paint <map>" when empty). Refused when there
    // is no such map; unchanged (no step) when no cell differs.
    EditResult setCells(const std::string& name, const std::vector<CellValue>& cells,
                        const std::string& text = std::string());
    // The stroke on tile map `name` has ended: it becomes one undo step.
    EditResult endStroke(const std::string& name);
    // Whether a stroke is being painted (painted since its last end), and
    // ending it, whichever map it is on. Every other edit ends an open stroke
    // first, so the stroke is undone as the step it was.
    bool strokeOpen() const { return !strokeMap.empty(); }
    EditResult endOpenStroke();
    // Fill sets every cell to `value`; replace gives every cell of tile
    // `from` (however turned) the tile and flags of `to`.
    EditResult fillTiles(const std::string& name, TileCell value);
    EditResult replaceTiles(const std::string& name, std::uint16_t from, TileCell to);
    EditResult shiftTiles(const std::string& name, TileShift direction);
    // Map size clamped to 1 ... 500 in each direction.
    EditResult resizeTileMap(const std::string& name, sf::Vector2i size);
    // Reads the ".tmap" file at `path` into tile map `name`; refused (map
    // unchanged) when the file cannot be read.
    EditResult importTileMap(const std::string& name, const std::string& path);

    // A TMX map into the level (orn::importTmx): its layers as tile maps on
    // strips written into `levelFolder`, its objects as markers and sprites,
    // its properties the level's, placed at `origin`: one step. The refusal
    // (and `reason`) says why an import stopped; `notes`, when given, gets
    // what changed on the way (references to objects not imported).
    EditResult importTmx(const orn::TmxImport& plan, const std::string& levelFolder, sf::Vector2f origin,
                         orn::TmxImportResult& imported, std::string& reason,
                         std::vector<std::string>* notes = nullptr);

    // ---- particles ----
    // Takes every parameter that differs; parameters with follow-up work
    // (pool size, type, delays, thread) go through the system's setters.
    EditResult setParticleParameters(const std::string& name, const ParticleParameters& parameters);
    // The system's design (gradient, curves, emitter, bursts, gravity, drag):
    // one step; successive changes of one system's design merge (one drag).
    EditResult setParticleDesign(const std::string& name, const ParticleDesign& design);

    // ---- shaders ----
    // "Reload shader": test-compiles the asset's file and scans its uniforms
    // again; the compiler's messages go to the scene's shader error text.
    // Refused (asset unchanged) when it does not compile.
    EditResult reloadShader(const std::string& name);
    // Every item using shader asset `name` in its stage gets its value
    // buffer resized to the asset's size and its program rebuilt (with error
    // capture into the shader error text).
    EditResult rebuildShaderUsers(const std::string& name);
    // The automatic check: every shader asset whose file was written at most
    // one second before `now` (calendar seconds; a time in the future counts
    // too) is test-compiled; one that compiles is scanned again and its items
    // rebuilt. With `quiet`, errors of this check do not stay in the shader
    // error text (unless it held text already). One result per changed file.
    std::vector<EditResult> checkShaderFiles(long long now, bool quiet);

    // ---- game data (LevelEditsGameData.cpp) ----
    // Custom properties. Names are any non-empty text, unique per owner. An
    // item's own list holds what it overrides of its type's defaults:
    // setting a default's value on the item adds an override, removing the
    // override shows the default again (a reset).
    // A property `name` of `type` with the type's starting value (an item
    // whose type has a default of that name and type starts with the default).
    EditResult addProperty(const PropertyOwner& owner, const std::string& name, orn::PropertyType type);
    // The value (and with it the type) of property `name`, added when the
    // owner lacks it; successive changes of one property merge into one step.
    EditResult setProperty(const PropertyOwner& owner, const std::string& name, const orn::PropertyValue& value);
    EditResult renameProperty(const PropertyOwner& owner, const std::string& from, const std::string& to);
    // Moves property `name` to place `index` of the owner's list (clamped).
    EditResult moveProperty(const PropertyOwner& owner, const std::string& name, std::size_t index);
    EditResult removeProperty(const PropertyOwner& owner, const std::string& name);
    // Item types: the type name of an item or marker (empty: none), the types
    // table (a new type has no defaults; a renamed one takes its items along;
    // a removed one leaves its items with the name and without defaults),
    // and the whole table at once (a types file loaded).
    EditResult setItemType(const std::string& item, const std::string& type);
    EditResult addType(const std::string& name);
    EditResult renameType(const std::string& from, const std::string& to);
    EditResult removeType(const std::string& name);
    EditResult setTypes(const orn::TypeTable& types);
    // Markers: a new marker `name` of `shape` at `position` (layer 0, visible,
    // default geometry); a rectangle's size; one vertex of a polygon or
    // polyline in the marker's own coordinates (dragging merges); a vertex
    // inserted before `index` or removed (a polygon keeps 3, a polyline 2).
    // Their transform, layer and visibility go through the item operations.
    EditResult addMarker(const std::string& name, orn::MarkerShape shape, sf::Vector2f position);
    EditResult setMarkerSize(const std::string& name, sf::Vector2f size);
    EditResult setMarkerPoint(const std::string& name, std::size_t index, sf::Vector2f point);
    EditResult insertMarkerPoint(const std::string& name, std::size_t index, sf::Vector2f point);
    EditResult removeMarkerPoint(const std::string& name, std::size_t index);

    // ---- history ----
    // Undoes / redoes the newest / next step. result.name is the item the
    // step concerned, when it still exists afterwards (to show it selected);
    // result.from the step's menu text.
    EditResult undo();
    EditResult redo();
    // The Tiles section's undo and redo act on tile map `name` only: the text
    // of the step undo (redo) would take next when it is a tile step of that
    // map ("Paint ground"), empty otherwise.
    std::string tileStepToUndo(const std::string& name) const;
    std::string tileStepToRedo(const std::string& name) const;

    History history;

private:
    Object* drawableItem(const std::string& name, EditResult& result);
    void finishStroke();
    // Move, rotate and scale: `change` alters the item's transform and says
    // whether it differs; a change is one step named "<verb> <item>" that
    // merges with the next step of the same key (one gizmo drag, one step).
    EditResult transformItem(EditKind kind, const std::string& name, const std::string& verb,
                             const std::string& mergeKey, const std::function<bool(sf::Transformable&)>& change);
    void record(std::unique_ptr<Command> command);
    // The property list an edit of `owner` changes (null, with the refusal, when there is none).
    orn::PropertyList* propertiesOf(const PropertyOwner& owner, EditResult& result);
    EditResult markerEdit(EditKind kind, const std::string& name, const std::string& mergeKey,
                          const std::function<bool(orn::Marker&, std::string&)>& change);

    // Moves, rotates or scales several items as one step: `change` alters one
    // item's transform.
    EditResult transformItems(EditKind kind, const std::vector<std::string>& names, const std::string& verb,
                              const std::string& mergeKey, const std::function<void(sf::Transformable&)>& change);
    EditResult historyStep(bool forward);
    EditableLevel& scene;
    // The stroke being painted: its map, the map's size when it started and
    // every touched cell (x * height + y) with the index it had before the
    // stroke. The cells touched are a set, not a flag per cell of the map: a
    // stroke costs what it touches, whatever the map's size.
    std::string strokeMap;
    sf::Vector2u strokeSize;
    std::vector<std::pair<std::uint32_t, TileCell>> strokeCells;
    std::unordered_set<std::uint32_t> strokeTouched;
};
