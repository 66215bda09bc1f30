#pragma once
// The commands of the level's history (History.h) and what they keep.
//
//   ItemSnapshot   the values of one item that its project-file line holds
//                  (ItemValues, asset references by name), its tiles only
//                  when asked for
//   AssetSnapshot  one asset record, texture image included
//   LevelChange    items and assets as they were before an edit and after it;
//                  entries absent on one side are created or erased, in their
//                  place in the registry order. Every edit but the tile cells
//                  and renames is one of these.
//   TileCells      the cells of one tile map an edit changed (a stroke, a fill,
//                  a replace, a shift): old and new index of each, or the two
//                  whole grids when most of the map changed
//   TextureFlags   a texture asset's "smooth" and "repeated" switches
//   RenameItem     an item's old and new name
//
// LevelChange::Recorder captures the "before" side of an edit, the edit runs,
// then finish() captures the "after" side and makes the command.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Asset.h"
#include "model/GameData.h"
#include "model/ItemValues.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleParameters.h"
#include "scene/History.h"
#include "tilemap/TileMap.h"

class LevelModel;
class Object;
class EditableLevel;
namespace sf {
class Sprite;
}
namespace orn {
// sf::Sprite cannot drop its texture: a sprite without one is a new sprite
// with the same geometry and colour.
void dropSpriteTexture(sf::Sprite& sprite);
} // namespace orn

struct ItemSnapshot {
    EntryKind kind = KindNone;
    ItemValues values; // asset references by name
    std::vector<std::uint8_t> fragmentValues, vertexValues;
    bool locked = false;
    // Tile map: the grid, when asked for (values.mapSize is always kept).
    bool hasTiles = false;
    TileGrid tiles;
    TileFlipGrid flips;             // with the tiles: how each cell is turned
    std::uint32_t sheetColumns = 0; // the palette's columns
    // Particle system.
    ParticleParameters particles;
    ParticleDesign design;
    // Game data: type, own properties, and a marker's geometry (kind 7).
    std::string type;
    orn::PropertyList properties;
    orn::MarkerShape markerShape = orn::MarkerShape::Point;
    sf::Vector2f markerSize;
    std::vector<sf::Vector2f> markerPoints;

    std::size_t bytes() const;
    bool operator==(const ItemSnapshot& other) const;
};

// The level's own game data: its properties and its types table.
struct LevelDataSnapshot {
    orn::PropertyList properties;
    orn::TypeTable types;
    bool operator==(const LevelDataSnapshot& o) const { return properties == o.properties && types == o.types; }
    std::size_t bytes() const;
};

// The item's values; `withTiles` adds a tile map's grid. Asset references
// are the names of `scene`'s assets.
ItemSnapshot captureItem(const LevelModel& scene, const Object& item, bool withTiles);
// Gives `item` the values of `snapshot` (an item without a drawable gets one
// of the snapshot's kind). Its tiles change only when the snapshot holds them.
void restoreItem(EditableLevel& scene, Object& item, const ItemSnapshot& snapshot);

struct AssetSnapshot {
    Asset asset;
    std::size_t bytes() const;
};

class LevelChange : public Command {
public:
    struct ItemState {
        std::string name;
        std::size_t place = 0; // position in the registry order
        std::optional<ItemSnapshot> before, after;
    };
    struct AssetState {
        std::string name;
        std::size_t place = 0;
        std::optional<AssetSnapshot> before, after;
    };

    // Collects the "before" side of one edit.
    class Recorder {
    public:
        explicit Recorder(EditableLevel& scene) : scene(scene) {}
        // Item `name` takes part in the edit; `withTiles` keeps its grid
        // (creation, deletion, resize, import: the cells change as a whole).
        Recorder& item(const std::string& name, bool withTiles = false);
        Recorder& asset(const std::string& name);
        // The level's properties and types take part in the edit.
        Recorder& levelData();
        // Every item and asset that exists now: whatever the edit adds beyond
        // them is taken as created by it (edits that make entries whose names
        // are not known beforehand).
        Recorder& watchNewEntries();
        // Captures the "after" side; null when nothing recorded changed.
        std::unique_ptr<LevelChange> finish(const std::string& text, const std::string& mergeKey = std::string(),
                                            const std::string& focus = std::string());

    private:
        EditableLevel& scene;
        std::vector<ItemState> items;
        std::vector<AssetState> assets;
        std::vector<bool> itemTiles;
        bool watching = false;
        std::vector<std::string> knownItems, knownAssets;
        std::optional<LevelDataSnapshot> levelBefore;
    };

    void undo(EditableLevel& scene) override { apply(scene, false); }
    void redo(EditableLevel& scene) override { apply(scene, true); }
    std::string text() const override { return label; }
    std::size_t bytes() const override;
    std::string focus(bool undone) const override;
    bool merge(Command& next) override;

    std::vector<ItemState> items;
    std::vector<AssetState> assets;
    std::optional<LevelDataSnapshot> levelBefore, levelAfter; // set when the edit concerned the level's own data
    std::string label;
    std::string mergeKey;       // commands of one gesture share a key; empty: never merged
    std::string focusItem;      // the item to show; the first recorded one when empty
    bool keepSelection = false; // the step concerns no item to show
    std::string tileStepOf;     // a tile step of this map (new size, import): see Command::tileMap
    std::string tileMap() const override { return tileStepOf; }

private:
    void apply(EditableLevel& scene, bool forward);
};

class TileCells : public Command {
public:
    // The change from `before` (tiles and flags) to the map's cells now (same
    // size); null when no cell differs.
    static std::unique_ptr<TileCells> between(const std::string& mapName, const TileGrid& before,
                                              const TileFlipGrid& beforeFlips, const TileMap& map,
                                              const std::string& text);
    // A stroke: `oldValues` holds each touched cell (x * height + y) with the
    // tile and flags it had before the stroke.
    static std::unique_ptr<TileCells> fromStroke(const std::string& mapName,
                                                 const std::vector<std::pair<std::uint32_t, TileCell>>& oldValues,
                                                 const TileMap& map, const std::string& text);

    void undo(EditableLevel& scene) override { apply(scene, false); }
    void redo(EditableLevel& scene) override { apply(scene, true); }
    std::string text() const override { return label; }
    std::size_t bytes() const override;
    std::string focus(bool) const override { return map; }
    std::string tileMap() const override { return map; }
    std::size_t cellCount() const { return whole ? oldTiles.size() : cells.size(); }

private:
    void apply(EditableLevel& scene, bool forward);
    // Keeps `before` and `after` (one value per entry of `cells`, or per cell
    // of the map when whole): the tiles always, the flags only when a value
    // of either side is turned, so a step on unturned cells costs no more
    // than their tiles.
    void keep(const std::vector<TileCell>& before, const std::vector<TileCell>& after);
    TileCell value(std::size_t i, bool forward) const;

    std::string map, label;
    std::uint32_t width = 0, height = 0;
    bool whole = false;               // old and new grids whole (most cells changed)
    std::vector<std::uint32_t> cells; // sparse: cell index x * height + y
    std::vector<std::uint16_t> oldTiles, newTiles;
    std::vector<std::uint8_t> oldFlags, newFlags; // empty: no value of the step is turned
};

// "Smooth texture" and "Repeat texture" of one texture asset.
class TextureFlags : public Command {
public:
    std::string name;
    bool smoothBefore = false, repeatedBefore = false, smoothAfter = false, repeatedAfter = false;

    void undo(EditableLevel& scene) override { apply(scene, false); }
    void redo(EditableLevel& scene) override { apply(scene, true); }
    std::string text() const override { return "Texture options of " + name; }
    std::size_t bytes() const override { return sizeof(*this) + name.capacity(); }
    std::string focus(bool) const override { return std::string(); }

private:
    void apply(EditableLevel& scene, bool forward);
};

// Where a reference property sits: on an item or marker (`owner` its name),
// on the level, or among a type's defaults (`owner` the type's name).
struct ReferenceSite {
    enum class Owner { Item, Level, Type } ownerKind = Owner::Item;
    std::string owner;
    std::string property;
    bool operator==(const ReferenceSite& o) const {
        return ownerKind == o.ownerKind && owner == o.owner && property == o.property;
    }
};

// Every reference property whose target is `target`.
std::vector<ReferenceSite> referencesTo(const EditableLevel& scene, const std::string& target);
// Points the reference at `site` to `target` (empty: none).
void setReference(EditableLevel& scene, const ReferenceSite& site, const std::string& target);

// An item's new name; the reference properties that named it (`sites`, as
// named after the rename) follow it both ways.
class RenameItem : public Command {
public:
    RenameItem(std::string from, std::string to, std::vector<ReferenceSite> sites = {})
        : from(std::move(from)),
          to(std::move(to)),
          sites(std::move(sites)) {}
    void undo(EditableLevel& scene) override;
    void redo(EditableLevel& scene) override;
    std::string text() const override { return "Rename " + from + " to " + to; }
    std::size_t bytes() const override { return sizeof(*this) + from.size() + to.size(); }
    std::string focus(bool undone) const override { return undone ? from : to; }

private:
    std::string from, to;
    std::vector<ReferenceSite> sites;
};

// The position, rotation and scale of several items, before and after one
// gesture (a gizmo drag, a Control drag, a nudge of a multi-selection). It
// keeps three values per item rather than whole snapshots, so a drag of
// thousands of items stays cheap frame after frame.
class TransformItems : public Command {
public:
    struct Pose {
        sf::Vector2f position, scale{1.f, 1.f};
        float rotation = 0.f;
    };
    struct ItemPose {
        std::string name;
        Pose before, after;
    };

    void undo(EditableLevel& scene) override { apply(scene, false); }
    void redo(EditableLevel& scene) override { apply(scene, true); }
    std::string text() const override { return label; }
    std::size_t bytes() const override;
    std::string focus(bool) const override { return focusItem; }
    // Takes the next frame of the same gesture on the same items.
    bool merge(Command& next) override;

    std::vector<ItemPose> items;
    std::string label, mergeKey, focusItem;
    // What the gesture's frames move, found once: item i's transformable,
    // valid while the registry has the revision they were found at (an edit
    // in between, an undo and redo, finds them again).
    std::vector<sf::Transformable*> targets;
    unsigned long long targetsRevision = ~0ull;

private:
    void apply(EditableLevel& scene, bool forward);
};
