/*
 * Holds the editor's undo steps, which write a stored before or after state back into the level.
 * LevelChange keeps whole item and asset snapshots gathered by its Recorder: name the entries,
 * make the edit, then call finish, which reads the after state. TileCells keeps changed tiles or
 * two full grids, and smaller steps cover texture flags, renames and poses. Steps look items and
 * assets up by name and not by pointer, since undo and redo can erase an entry and create it
 * again.
 */
#include "scene/LevelChange.h"

#include <algorithm>

#include "particles/ParticleSystem.h"
#include "scene/EditableLevel.h"
#include "shaders/ItemShader.h"

namespace {

// Matches by the address of the texture inside each asset. A null texture and one that belongs to
// no listed asset both give an empty name, which restoreItem reads as no texture.
std::string textureName(const LevelModel& scene, const sf::Texture* texture) {
    if (!texture)
        return std::string();
    for (const auto& [name, asset] : scene.assets)
        if (&asset.texture == texture)
            return name;
    return std::string();
}

std::string assetName(const LevelModel& scene, const Asset* asset) {
    const std::string* name = scene.assets.nameOf(asset);
    return name ? *name : std::string();
}

// An empty or missing name gives null, so the item ends up without a texture. LevelChange::apply
// therefore has to create assets before it restores the items that use them.
const sf::Texture* textureOf(EditableLevel& scene, const std::string& name) {
    if (name.empty())
        return nullptr;
    const Asset* asset = scene.assets.find(name);
    return asset ? &asset->texture : nullptr;
}

Asset* shaderOf(EditableLevel& scene, const std::string& name) {
    return name.empty() ? nullptr : scene.assets.find(name);
}

// Point is only a starting shape: restoreItem overwrites shape, size and points straight
// afterwards. A kind outside these four builds nothing and returns false.
bool makeDrawableOfKind(Object& item, EntryKind kind) {
    switch (kind) {
    case KindTileMap: return item.makeTileMap();
    case KindSprite: return item.makeSprite();
    case KindParticleSystem: return item.makeParticleSystem();
    case KindMarker: return item.makeMarker(orn::MarkerShape::Point);
    default: return false;
    }
}

std::size_t flipBytes(const TileFlipGrid& grid) {
    std::size_t bytes = grid.capacity() * sizeof(std::vector<std::uint8_t>);
    for (const auto& column : grid)
        bytes += column.capacity();
    return bytes;
}

// Counts capacity, not size, since reserved memory is held too. A grid of 100 columns with room
// for 50 tiles each gives 100 vector headers plus 100 * 50 * 2 = 10000 bytes.
std::size_t gridBytes(const TileGrid& grid) {
    std::size_t bytes = grid.capacity() * sizeof(std::vector<std::uint16_t>);
    for (const auto& column : grid)
        bytes += column.capacity() * sizeof(std::uint16_t);
    return bytes;
}

} // namespace

namespace orn {

// sf::Sprite has no call that takes a texture away, so a fresh sprite receives the other settings
// and replaces the old one.
void dropSpriteTexture(sf::Sprite& sprite) {
    sf::Sprite plain;
    plain.setTextureRect(sprite.getTextureRect());
    plain.setColor(sprite.getColor());
    plain.setPosition(sprite.getPosition());
    plain.setRotation(sprite.getRotation());
    plain.setScale(sprite.getScale());
    plain.setOrigin(sprite.getOrigin());
    sprite = plain;
}

} // namespace orn

// ---- item snapshots -------------------------------------------------------------

std::size_t ItemSnapshot::bytes() const {
    // An estimate: properties count by their fixed size, without what they allocate themselves.
    // Grids are added only when the snapshot was taken with tiles.
    return sizeof(*this) + values.texture.capacity() + values.fragmentShader.capacity() +
           values.vertexShader.capacity() + fragmentValues.capacity() + vertexValues.capacity() +
           (hasTiles ? gridBytes(tiles) + flipBytes(flips) : 0) +
           type.capacity() + properties.capacity() * sizeof(orn::Property) +
           markerPoints.capacity() * sizeof(sf::Vector2f);
}

std::size_t LevelDataSnapshot::bytes() const {
    std::size_t total = sizeof(*this) + properties.capacity() * sizeof(orn::Property);
    for (const orn::ItemType& t : types)
        total += sizeof(t) + t.name.capacity() + t.defaults.capacity() * sizeof(orn::Property);
    return total;
}

// finish relies on this to tell whether an edit changed anything. A new snapshot field has to be
// compared here as well as captured and restored, or an edit to that field alone would yield no
// undo step.
bool ItemSnapshot::operator==(const ItemSnapshot& o) const {
    return kind == o.kind && values == o.values && fragmentValues == o.fragmentValues &&
           vertexValues == o.vertexValues && locked == o.locked && hasTiles == o.hasTiles && tiles == o.tiles &&
           flips == o.flips && sheetColumns == o.sheetColumns &&
           particles == o.particles && design == o.design && type == o.type && properties == o.properties &&
           markerShape == o.markerShape && markerSize == o.markerSize && markerPoints == o.markerPoints;
}

// Assets are stored by name, so the snapshot stays usable after an asset has been erased and
// created again at another address. Without withTiles a tile map's grids are left out, which keeps
// the snapshot small when the edit does not touch cells.
ItemSnapshot captureItem(const LevelModel& scene, const Object& item, bool withTiles) {
    ItemSnapshot s;
    s.kind = item.kind;
    s.values = valuesOf(item);
    // valuesOf sees only the item. The asset names need the scene's list, so they are filled in
    // here.
    s.values.texture = textureName(scene, item.texture);
    s.values.fragmentShader = assetName(scene, item.fragmentShader);
    s.values.vertexShader = assetName(scene, item.vertexShader);
    s.fragmentValues = item.fragmentValues;
    s.vertexValues = item.vertexValues;
    s.locked = item.locked;
    if (item.tileMap) {
        s.sheetColumns = item.tileMap->sheetColumns;
        if (withTiles) {
            s.hasTiles = true;
            s.tiles = item.tileMap->tiles;
            s.flips = item.tileMap->flips;
        }
    } else if (item.particleSystem) {
        s.particles = ParticleParameters::of(*item.particleSystem);
        s.design = item.particleSystem->design();
    }
    s.type = item.type;
    s.properties = item.properties;
    // A marker without a drawable is saved as KindMarker whatever item.kind says, because
    // makeDrawableOfKind picks what to build from the saved kind.
    if (item.marker && !item.hasDrawable()) {
        s.kind = KindMarker;
        s.markerShape = item.marker->shape;
        s.markerSize = item.marker->size;
        s.markerPoints = item.marker->points;
    }
    return s;
}

// Writes the snapshot into the item in place and fills whichever drawable the item has. An item
// that already holds an entry must be of the snapshot's kind; LevelChange::apply erases a
// mismatched one before calling this.
void restoreItem(EditableLevel& scene, Object& item, const ItemSnapshot& s) {
    // An item that apply has just created holds nothing yet. Its drawable must exist before the
    // branches below can write into it.
    if (!item.holdsEntry())
        makeDrawableOfKind(item, s.kind);
    item.type = s.type;
    item.properties = s.properties;
    if (item.marker) {
        item.marker->shape = s.markerShape;
        item.marker->size = s.markerSize;
        item.marker->points = s.markerPoints;
    }
    const ItemValues& values = s.values;
    item.kind = s.kind;
    item.color = values.color;
    item.visible = values.visible;
    item.locked = s.locked;
    item.layer = static_cast<std::int8_t>(values.layer); // captured from an item: in range
    item.blendMode = blendModeAt(values.blend);

    Asset* fragment = shaderOf(scene, values.fragmentShader);
    Asset* vertex = shaderOf(scene, values.vertexShader);
    // Has to be worked out before the two pointers are overwritten. The shader is then reloaded
    // only when either asset differs, so undoing a move does not reload it.
    const bool rebuild = item.fragmentShader != fragment || item.vertexShader != vertex;
    item.fragmentShader = fragment;
    item.vertexShader = vertex;
    // Assigned in place: the Properties panel keeps pointers to the buffers.
    item.fragmentValues.assign(s.fragmentValues.begin(), s.fragmentValues.end());
    item.vertexValues.assign(s.vertexValues.begin(), s.vertexValues.end());
    if (rebuild)
        loadItemShader(scene.shaderErrorText, item);

    if (sf::Transformable* t = item.transformable()) {
        t->setPosition(values.position);
        t->setRotation(values.rotation);
        t->setScale(values.scale);
        t->setOrigin(values.origin);
    }
    const sf::Texture* texture = textureOf(scene, values.texture);
    item.texture = texture;
    if (item.tileMap) {
        TileMap& map = *item.tileMap;
        map.textureGap = values.gap;
        map.textureTileWidth = values.textureTileSize.x;
        map.textureTileHeight = values.textureTileSize.y;
        map.tileWidth = values.tileSize.x;
        map.tileHeight = values.tileSize.y;
        map.sheetColumns = s.sheetColumns;
        // A snapshot without tiles knows only the map's size. The map is resized only if that size
        // differs, so the present cells stay untouched when just colour or position is restored.
        if (s.hasTiles) {
            map.width = values.mapSize.x;
            map.height = values.mapSize.y;
            map.tiles = s.tiles;
            map.flips = s.flips;
        } else if (map.width != values.mapSize.x || map.height != values.mapSize.y) {
            map.resize(values.mapSize);
        }
        map.color = item.color;
        map.texture = texture;
        map.needsRebuild = true;
    } else if (item.sprite) {
        sf::Sprite& sprite = *item.sprite;
        // Passing false asks setTexture to keep the rectangle, but SFML may still set it to the
        // full texture when the sprite had none before. The saved rectangle is therefore written
        // after this block.
        if (sprite.getTexture() != texture) {
            if (texture)
                sprite.setTexture(*texture, false);
            else
                orn::dropSpriteTexture(sprite);
        }
        sprite.setTextureRect(values.textureRect);
        sprite.setColor(item.color);
    } else if (item.particleSystem) {
        applyParticleParameters(*item.particleSystem, s.particles);
        // Design and texture go through their setters only when they differ, so restoring a plain
        // parameter change calls neither.
        if (item.particleSystem->design() != s.design)
            item.particleSystem->setDesign(s.design);
        if (item.particleSystem->texture != texture)
            item.particleSystem->setTexture(texture);
    }
}

std::size_t AssetSnapshot::bytes() const {
    // Pixels count as 4 bytes each: a 256 x 256 texture adds 262144 bytes. The cast makes the
    // product 64 bits wide on a 64-bit build, before large sizes could overflow.
    const sf::Vector2u size = asset.texture.getSize();
    return sizeof(*this) + asset.source.capacity() + asset.path.capacity() +
           static_cast<std::size_t>(size.x) * size.y * 4 + asset.uniformNames.size() * sizeof(std::string) +
           asset.uniformTypes.capacity() * sizeof(int);
}

// ---- LevelChange ------------------------------------------------------------------

LevelChange::Recorder& LevelChange::Recorder::item(const std::string& name, bool withTiles) {
    // The first call for a name wins, so the before state stays the earliest one. A later call
    // changes nothing, not even withTiles.
    for (const ItemState& known : items)
        if (known.name == name)
            return *this;
    ItemState state;
    state.name = name;
    state.place = scene.items.position(name);
    // A missing or empty entry leaves before unset. apply takes that as "did not exist" and erases
    // the item on undo.
    if (const Object* found = scene.items.find(name); found && found->holdsEntry())
        state.before = captureItem(scene, *found, withTiles);
    items.push_back(std::move(state));
    // itemTiles runs parallel to items, and finish reads both by the same index. Whatever adds to
    // one must add to the other.
    itemTiles.push_back(withTiles);
    return *this;
}

LevelChange::Recorder& LevelChange::Recorder::asset(const std::string& name) {
    for (const AssetState& known : assets)
        if (known.name == name)
            return *this;
    AssetState state;
    state.name = name;
    state.place = scene.assets.position(name);
    // The snapshot holds the asset itself, texture included, so undo can bring it back after the
    // edit erased it.
    if (const Asset* found = scene.assets.find(name))
        state.before = AssetSnapshot{*found};
    assets.push_back(std::move(state));
    return *this;
}

LevelChange::Recorder& LevelChange::Recorder::levelData() {
    // Only the first call captures. A second one, made during the edit, would otherwise store a
    // half-changed state as the before state.
    if (!levelBefore)
        levelBefore = LevelDataSnapshot{scene.levelProperties, scene.types};
    return *this;
}

// For edits that add entries under names not known beforehand: finish records every name missing
// from these lists as new. Call it before the edit, or the new entries count as known.
LevelChange::Recorder& LevelChange::Recorder::watchNewEntries() {
    watching = true;
    knownItems.clear();
    knownAssets.clear();
    for (const auto& [name, item] : scene.items)
        knownItems.push_back(name);
    for (const auto& [name, asset] : scene.assets)
        knownAssets.push_back(name);
    // finish looks names up with binary_search, which needs sorted lists.
    std::sort(knownItems.begin(), knownItems.end());
    std::sort(knownAssets.begin(), knownAssets.end());
    return *this;
}

// Call this once the edit is done, since the after state is read from the live scene. The recorded
// states are moved into the step, so start a new recording for the next edit. Null means nothing
// changed and there is no step to store.
std::unique_ptr<LevelChange> LevelChange::Recorder::finish(const std::string& text, const std::string& mergeKey,
                                                           const std::string& focus) {
    if (watching) {
        // Entries that were not there before: created by the edit.
        auto recorded = [](const auto& states, const std::string& name) {
            return std::any_of(states.begin(), states.end(), [&](const auto& state) { return state.name == name; });
        };
        for (const auto& [name, item] : scene.items)
            if (!std::binary_search(knownItems.begin(), knownItems.end(), name) && !recorded(items, name)) {
                // before stays unset, so undo erases the entry and redo creates it.
                ItemState state;
                state.name = name;
                items.push_back(std::move(state));
                itemTiles.push_back(true);
            }
        for (const auto& [name, asset] : scene.assets)
            if (!std::binary_search(knownAssets.begin(), knownAssets.end(), name) && !recorded(assets, name)) {
                AssetState state;
                state.name = name;
                assets.push_back(std::move(state));
            }
        watching = false;
    }
    auto change = std::make_unique<LevelChange>();
    bool changed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ItemState& state = items[i];
        const Object* found = scene.items.find(state.name);
        // An entry that is gone by now leaves after unset, which makes redo erase it.
        if (found && found->holdsEntry()) {
            // An entry that did not exist before is kept whole (tiles too).
            state.after = captureItem(scene, *found, itemTiles[i] || !state.before);
            // item noted the place before the edit, when a new entry had none, so it is read again
            // for redo.
            if (!state.before)
                state.place = scene.items.position(state.name);
        }
        // The first test catches an entry that appeared or vanished. Once it fails, both sides are
        // set or both are unset, so checking before is enough to compare the two. An entry absent
        // both times counts as unchanged.
        if (state.before.has_value() != state.after.has_value() || (state.before && !(*state.before == *state.after)))
            changed = true;
        change->items.push_back(std::move(state));
    }
    for (AssetState& state : assets) {
        if (const Asset* found = scene.assets.find(state.name)) {
            state.after = AssetSnapshot{*found};
            if (!state.before)
                state.place = scene.assets.position(state.name);
        }
        // Assets change only by appearing or going (their flags have a command of their own).
        if (state.before.has_value() != state.after.has_value())
            changed = true;
        change->assets.push_back(std::move(state));
    }
    if (levelBefore) {
        LevelDataSnapshot after{scene.levelProperties, scene.types};
        if (!(after == *levelBefore))
            changed = true;
        change->levelBefore = std::move(levelBefore);
        change->levelAfter = std::move(after);
        levelBefore.reset();
    }
    if (!changed)
        return nullptr;
    change->label = text;
    change->mergeKey = mergeKey;
    change->focusItem = focus;
    return change;
}

std::size_t LevelChange::bytes() const {
    std::size_t total = sizeof(*this) + label.capacity() + mergeKey.capacity() + focusItem.capacity() +
                        (levelBefore ? levelBefore->bytes() : 0) + (levelAfter ? levelAfter->bytes() : 0);
    for (const ItemState& state : items)
        total += sizeof(state) + state.name.capacity() + (state.before ? state.before->bytes() : 0) +
                 (state.after ? state.after->bytes() : 0);
    for (const AssetState& state : assets)
        total += sizeof(state) + state.name.capacity() + (state.before ? state.before->bytes() : 0) +
                 (state.after ? state.after->bytes() : 0);
    return total;
}

// The direction makes no difference: undo and redo focus the same item. An explicit focusItem goes
// before the first recorded item, and an empty result leaves the choice of selection alone.
std::string LevelChange::focus(bool) const {
    if (keepSelection)
        return std::string();
    if (!focusItem.empty())
        return focusItem;
    return items.empty() ? std::string() : items.front().name;
}

// Folds the later step next into this one, keeping this before and taking the later after: moves
// from 10 to 12 and from 12 to 15 become one from 10 to 15. Steps with assets, other items or
// another key are refused, and an empty key never merges.
bool LevelChange::merge(Command& next) {
    auto* other = dynamic_cast<LevelChange*>(&next);
    if (!other || mergeKey.empty() || other->mergeKey != mergeKey || !assets.empty() || !other->assets.empty() ||
        other->items.size() != items.size() || levelBefore.has_value() != other->levelBefore.has_value())
        return false;
    // All items are checked before the first is moved, so a refusal leaves both steps whole. The
    // names must match in the same order, as the states are paired by index.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name != other->items[i].name || !items[i].before || !items[i].after || !other->items[i].before ||
            !other->items[i].after)
            return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].after = std::move(other->items[i].after);
    if (levelAfter)
        levelAfter = std::move(other->levelAfter);
    return true;
}

void LevelChange::apply(EditableLevel& scene, bool forward) {
    auto target = [forward](const auto& state) -> const auto& { return forward ? state.after : state.before; };
    // Assets the target state has come first: items refer to them by name.
    for (const AssetState& state : assets) {
        // An asset that is already present is left as it is. Its smooth and repeat flags belong to
        // TextureFlags, and overwriting it here would undo those too.
        if (!target(state) || scene.assets.contains(state.name))
            continue;
        Asset& asset = scene.assets[state.name];
        asset = target(state)->asset;
        asset.selected = false; // the selection is the editor's, not the step's
        scene.assets.moveTo(state.name, state.place);
    }
    for (const ItemState& state : items) {
        const auto& wanted = target(state);
        if (!wanted) {
            scene.eraseItem(state.name);
            continue;
        }
        Object* item = scene.items.find(state.name);
        // restoreItem fills the drawable it finds and does not swap it for another kind. The item
        // is erased instead, and the pointer cleared so that the next block creates a new one.
        if (item && item->holdsEntry() && item->kind != wanted->kind) {
            scene.eraseItem(state.name);
            item = nullptr;
        }
        // Only a newly created item is moved to the recorded place; one that still exists keeps
        // its position in the list.
        if (!item) {
            item = &scene.items[state.name];
            scene.items.moveTo(state.name, state.place);
        }
        restoreItem(scene, *item, *wanted);
    }
    // Empty when the recording did not include level data; properties and types are then left
    // alone.
    if (const auto& level = forward ? levelAfter : levelBefore) {
        scene.levelProperties = level->properties;
        scene.types = level->types;
    }
    // Assets the target state lacks go last, when nothing refers to them.
    for (const AssetState& state : assets)
        if (!target(state))
            scene.eraseAsset(state.name);
}

// ---- TileCells --------------------------------------------------------------------

namespace {

// Most of the map changed: both whole grids (4 bytes a cell) cost less than
// the changed cells one by one (8 bytes a cell).
bool wholeIsSmaller(std::size_t changed, std::size_t total) { return changed * 2 > total; }

} // namespace

namespace {

// The cells of column x as they are now.
void appendColumn(std::vector<TileCell>& out, const TileMap& map, std::uint32_t x) {
    // With columns appended in order, cell (x, y) lands at index x * height + y, the numbering
    // that apply uses for whole grids.
    for (std::uint32_t y = 0; y < map.height; ++y)
        out.push_back(map.cell(x, y));
}

// Flip grids may be empty or shorter than the tiles. A flag that is not there counts as 0, an
// unturned tile.
std::uint8_t flipIn(const TileFlipGrid& flips, std::uint32_t x, std::uint32_t y) {
    return x < flips.size() && y < flips[x].size() ? flips[x][y] : 0;
}

} // namespace

void TileCells::keep(const std::vector<TileCell>& before, const std::vector<TileCell>& after) {
    // Flags are stored for both sides or for neither. If one cell on either side is turned, both
    // lists are filled, so one index fits tiles and flags alike; otherwise value supplies 0.
    const auto turned = [](const TileCell& c) { return c.flip != 0; };
    const bool flags =
        std::any_of(before.begin(), before.end(), turned) || std::any_of(after.begin(), after.end(), turned);
    oldTiles.reserve(before.size());
    newTiles.reserve(after.size());
    for (const TileCell& c : before)
        oldTiles.push_back(c.tile);
    for (const TileCell& c : after)
        newTiles.push_back(c.tile);
    if (!flags)
        return;
    oldFlags.reserve(before.size());
    newFlags.reserve(after.size());
    for (const TileCell& c : before)
        oldFlags.push_back(c.flip);
    for (const TileCell& c : after)
        newFlags.push_back(c.flip);
}

// i is a position in cells, or x * height + y when whole is set.
TileCell TileCells::value(std::size_t i, bool forward) const {
    const std::vector<std::uint8_t>& flags = forward ? newFlags : oldFlags;
    return TileCell((forward ? newTiles : oldTiles)[i], flags.empty() ? std::uint8_t(0) : flags[i]);
}

// Compares the grids copied before an edit with the map as it is now. Null means either that
// nothing changed or that the shapes differ, as after a resize, which this step cannot describe.
std::unique_ptr<TileCells> TileCells::between(const std::string& mapName, const TileGrid& before,
                                              const TileFlipGrid& beforeFlips, const TileMap& map,
                                              const std::string& text) {
    if (before.size() != map.tiles.size())
        return nullptr;
    std::vector<std::uint32_t> changed;
    const std::uint32_t height = map.height;
    // Flags are compared only where either side has any.
    const bool flags = !beforeFlips.empty() || !map.flips.empty();
    for (std::uint32_t x = 0; x < before.size(); ++x) {
        const auto& a = before[x];
        const auto& b = map.tiles[x];
        if (a.size() != b.size() || b.size() != height)
            return nullptr;
        // Equal columns are skipped in one go. If flags exist but one side lacks this column, the
        // cells are compared one by one, with missing flags taken as 0.
        if (a == b && (!flags || (x < beforeFlips.size() && x < map.flips.size() && beforeFlips[x] == map.flips[x])))
            continue;
        // Cells are numbered column by column: with a height of 10, cell (3, 4) is 34, and 34 / 10
        // and 34 % 10 give 3 and 4 back.
        for (std::uint32_t y = 0; y < height; ++y)
            if (a[y] != b[y] || (flags && flipIn(beforeFlips, x, y) != map.flipAt(x, y)))
                changed.push_back(x * height + y);
    }
    if (changed.empty())
        return nullptr;
    auto cells = std::make_unique<TileCells>();
    cells->map = mapName;
    cells->label = text;
    cells->width = map.width;
    cells->height = height;
    auto old = [&](std::uint32_t x, std::uint32_t y) { return TileCell{before[x][y], flipIn(beforeFlips, x, y)}; };
    std::vector<TileCell> oldValues, newValues;
    const std::size_t total = static_cast<std::size_t>(map.width) * height;
    // In a 100 x 100 map, 5000 changed cells are still listed one by one, since 5000 * 2 is not
    // above 10000; 5001 switch to whole grids.
    if (wholeIsSmaller(changed.size(), total)) {
        cells->whole = true;
        oldValues.reserve(total);
        newValues.reserve(total);
        for (std::uint32_t x = 0; x < map.width; ++x) {
            for (std::uint32_t y = 0; y < height; ++y)
                oldValues.push_back(old(x, y));
            appendColumn(newValues, map, x);
        }
    } else {
        // changed must not be read after this move, so the lines below take the count from
        // cells->cells.
        cells->cells = std::move(changed);
        oldValues.reserve(cells->cells.size());
        newValues.reserve(cells->cells.size());
        for (std::uint32_t cell : cells->cells) {
            oldValues.push_back(old(cell / height, cell % height));
            newValues.push_back(map.cell(cell / height, cell % height));
        }
    }
    cells->keep(oldValues, newValues);
    return cells;
}

// oldValues pairs cell numbers with what the cells held before the stroke. The new values come
// from the map, so call this after painting.
std::unique_ptr<TileCells> TileCells::fromStroke(const std::string& mapName,
                                                 const std::vector<std::pair<std::uint32_t, TileCell>>& oldValues,
                                                 const TileMap& map, const std::string& text) {
    auto cells = std::make_unique<TileCells>();
    cells->map = mapName;
    cells->label = text;
    cells->width = map.width;
    cells->height = map.height;
    std::vector<TileCell> before, after;
    cells->cells.reserve(oldValues.size());
    before.reserve(oldValues.size());
    after.reserve(oldValues.size());
    for (const auto& [cell, old] : oldValues) {
        // The number is divided by the map's height, so with a non-empty list the height must be
        // above 0. Cells outside the map, and cells the stroke left with their old value, are
        // dropped.
        const std::uint32_t x = cell / map.height, y = cell % map.height;
        if (x >= map.width || y >= map.height || map.cell(x, y) == old)
            continue;
        cells->cells.push_back(cell);
        before.push_back(old);
        after.push_back(map.cell(x, y));
    }
    if (cells->cells.empty())
        return nullptr;
    const std::size_t total = static_cast<std::size_t>(map.width) * map.height;
    if (wholeIsSmaller(cells->cells.size(), total)) {
        // Most of the map: the grids before and after cost less.
        std::vector<TileCell> wholeBefore, wholeAfter;
        wholeAfter.reserve(total);
        for (std::uint32_t x = 0; x < map.width; ++x)
            appendColumn(wholeAfter, map, x);
        // The stroke gives old values only for the cells it touched. The grid before it is
        // therefore the present grid with those cells put back.
        wholeBefore = wholeAfter;
        for (std::size_t i = 0; i < cells->cells.size(); ++i)
            wholeBefore[cells->cells[i]] = before[i];
        cells->whole = true;
        // Assigning a new vector gives up the memory, whereas clear would keep the capacity that
        // bytes counts.
        cells->cells = std::vector<std::uint32_t>();
        cells->keep(wholeBefore, wholeAfter);
    } else {
        cells->keep(before, after);
    }
    return cells;
}

std::size_t TileCells::bytes() const {
    return sizeof(*this) + map.capacity() + label.capacity() + cells.capacity() * sizeof(std::uint32_t) +
           (oldTiles.capacity() + newTiles.capacity()) * sizeof(std::uint16_t) + oldFlags.capacity() +
           newFlags.capacity();
}

// Needs the map under its recorded name and with its recorded size; otherwise the step leaves the
// scene unchanged.
void TileCells::apply(EditableLevel& scene, bool forward) {
    Object* item = scene.items.find(map);
    if (!item || !item->tileMap)
        return;
    TileMap& tiles = *item->tileMap;
    if (tiles.width != width || tiles.height != height || !tiles.hasConsistentGrid())
        return; // the map is not the one this step changed
    const bool anyFlags = !(forward ? newFlags : oldFlags).empty();
    // A whole grid of flags where a value needs one or the map has one.
    auto makeFlags = [&] {
        // A complete grid is kept as it is. A missing or partial one is filled up with 0 while its
        // existing flags stay.
        if (tiles.flips.size() == width && std::all_of(tiles.flips.begin(), tiles.flips.end(),
                                                       [&](const auto& column) { return column.size() == height; }))
            return;
        tiles.flips.resize(width);
        for (auto& column : tiles.flips)
            column.resize(height, 0);
    };
    if (whole) {
        // If neither the step nor the map has flags, the flip grid stays empty. If only the map
        // has them, the zeros from value clear its old flips.
        if (anyFlags || !tiles.flips.empty())
            makeFlags();
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t y = 0; y < height; ++y) {
                const TileCell cell = value(static_cast<std::size_t>(x) * height + y, forward);
                tiles.tiles[x][y] = cell.tile;
                if (!tiles.flips.empty())
                    tiles.flips[x][y] = cell.flip;
            }
        tiles.needsRebuild = true;
        return;
    }
    // A few cells patch their own vertices; many are cheaper as one rebuild.
    const bool patch = cells.size() <= 1024 && !tiles.needsRebuild;
    // setCell is handed the flip together with the tile, so the flag grid is prepared only for the
    // direct writes below.
    if (!patch && (anyFlags || !tiles.flips.empty()))
        makeFlags();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint32_t x = cells[i] / height, y = cells[i] % height;
        const TileCell cell = value(i, forward);
        // Up to 1024 cells are patched. From 1025 on, or when a rebuild is pending anyway, the
        // grids are written directly and one rebuild is requested after the loop.
        if (patch) {
            tiles.setCell(x, y, cell);
        } else {
            tiles.tiles[x][y] = cell.tile;
            if (!tiles.flips.empty())
                tiles.flips[x][y] = cell.flip;
        }
    }
    if (!patch)
        tiles.needsRebuild = true;
}

// ---- TextureFlags -----------------------------------------------------------------

void TextureFlags::apply(EditableLevel& scene, bool forward) {
    // Changes the settings on the live texture, so the step needs no copy of the pixels as an
    // AssetSnapshot would. An asset that no longer exists is skipped.
    Asset* asset = scene.assets.find(name);
    if (!asset)
        return;
    asset->texture.setSmooth(forward ? smoothAfter : smoothBefore);
    asset->texture.setRepeated(forward ? repeatedAfter : repeatedBefore);
}

// ---- RenameItem ------------------------------------------------------------------

void RenameItem::undo(EditableLevel& scene) {
    // References go back before the rename, and redo sets them after it. Both directions thus look
    // sites up while the item is called to, so a site owned by the renamed item itself must carry
    // that name.
    for (const ReferenceSite& site : sites)
        setReference(scene, site, from);
    scene.items.rename(to, from);
}

void RenameItem::redo(EditableLevel& scene) {
    scene.items.rename(from, to);
    for (const ReferenceSite& site : sites)
        setReference(scene, site, to);
}

// ---- reference properties -----------------------------------------------------------

namespace {

// Looks the owner up afresh on each call, as items and types can be replaced between steps. Gives
// null when the owner is gone; use the pointer at once and do not keep it.
orn::PropertyList* referenceOwner(EditableLevel& scene, const ReferenceSite& site) {
    switch (site.ownerKind) {
    case ReferenceSite::Owner::Item: {
        Object* item = scene.items.find(site.owner);
        return item ? &item->properties : nullptr;
    }
    case ReferenceSite::Owner::Level: return &scene.levelProperties;
    case ReferenceSite::Owner::Type: {
        orn::ItemType* type = orn::findType(scene.types, site.owner);
        return type ? &type->defaults : nullptr;
    }
    }
    return nullptr;
}

void collect(const orn::PropertyList& list, ReferenceSite::Owner kind, const std::string& owner,
             const std::string& target, std::vector<ReferenceSite>& out) {
    // get_if gives null for a property of another type, so a plain text that equals the target's
    // name is not taken for a reference.
    for (const orn::Property& p : list)
        if (const auto* ref = std::get_if<orn::ItemRef>(&p.value); ref && ref->name == target)
            out.push_back(ReferenceSite{kind, owner, p.name});
}

} // namespace

std::vector<ReferenceSite> referencesTo(const EditableLevel& scene, const std::string& target) {
    std::vector<ReferenceSite> sites;
    // An empty target would match each reference that has no name set.
    if (target.empty())
        return sites;
    collect(scene.levelProperties, ReferenceSite::Owner::Level, std::string(), target, sites);
    for (const orn::ItemType& type : scene.types)
        collect(type.defaults, ReferenceSite::Owner::Type, type.name, target, sites);
    for (const auto& [name, item] : scene.items)
        collect(item.properties, ReferenceSite::Owner::Item, name, target, sites);
    return sites;
}

// Does nothing if the owner or the property is gone, or if the property no longer holds a
// reference, so an outdated site cannot overwrite a value of another type.
void setReference(EditableLevel& scene, const ReferenceSite& site, const std::string& target) {
    if (orn::PropertyList* list = referenceOwner(scene, site))
        if (orn::Property* p = orn::findProperty(*list, site.property))
            if (auto* ref = std::get_if<orn::ItemRef>(&p->value))
                ref->name = target;
}

// ---- TransformItems ---------------------------------------------------------------

std::size_t TransformItems::bytes() const {
    std::size_t total = sizeof(*this) + label.capacity() + mergeKey.capacity() + focusItem.capacity() +
                        items.capacity() * sizeof(ItemPose);
    for (const ItemPose& item : items)
        total += item.name.capacity();
    return total;
}

// Keeps the first before and takes the last after: turns from 0 to 15 and from 15 to 30 undo in
// one step back to 0. Both steps must list the same items in the same order.
bool TransformItems::merge(Command& next) {
    auto* other = dynamic_cast<TransformItems*>(&next);
    if (!other || mergeKey.empty() || other->mergeKey != mergeKey || other->items.size() != items.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name != other->items[i].name)
            return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].after = other->items[i].after;
    return true;
}

// Writes position, rotation and scale but leaves the origin alone. An item that is missing or has
// no transform is skipped, and the rest still move.
void TransformItems::apply(EditableLevel& scene, bool forward) {
    for (const ItemPose& item : items) {
        Object* object = scene.items.find(item.name);
        sf::Transformable* t = object ? object->transformable() : nullptr;
        if (!t)
            continue;
        const Pose& pose = forward ? item.after : item.before;
        t->setPosition(pose.position);
        t->setRotation(pose.rotation);
        t->setScale(pose.scale);
    }
}
