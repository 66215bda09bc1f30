/*
 * Changes a level for the editor and leaves a matching undo step on the history. A typical edit
 * refuses bad input first, has a LevelChange::Recorder capture the entries it is about to touch,
 * alters them, and lets the recorder turn the difference into a command. Tile edits compare cells
 * instead, and transforms of several items keep just their poses. What happened travels back in an
 * EditResult: whether something changed, in which aspects, which entries were affected, or why the
 * edit was refused. Painting is spread over many calls that share the stroke fields and becomes
 * one step when the stroke ends, while shader reloads and rebuilds act on the scene without a
 * step.
 */
#include "scene/LevelEdits.h"
#include "io/FileTime.h"
#include "model/Naming.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <unordered_set>

#include "particles/ParticleDesign.h"
#include "particles/ParticleParameters.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/EditableLevel.h"
#include "scene/LevelChange.h"
#include "scene/Snapping.h"
#include "scene/TmxScene.h"
#include "shaders/ErrorCapture.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"
#include "tilemap/TileTools.h"

namespace {

// Begins the result of an edit with what it is and which entry it concerns. The edit fills in the
// rest as it goes, so the early returns below can hand this back as it stands.
EditResult started(EditKind kind, const std::string& name) {
    EditResult result;
    result.kind = kind;
    result.name = name;
    return result;
}

// Takes the result by value and gives it back with the reason, so a check can refuse and return in
// one statement. It resets `changed` and nothing else: names already gathered in `affected` stay
// in the result.
EditResult refused(EditResult result, const std::string& why) {
    result.changed = false;
    result.refusal = why;
    return result;
}

// The cast matters: std::isspace is undefined for negative values, and a plain char holding a byte
// of a non-ASCII name can be negative.
bool holdsWhiteSpace(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A name a project file can store as one token and that is safe as part of a
// file name (exports propose "<name>.tmap" in the level's folder).
bool storableItemName(const std::string& name) {
    // "red box" fails here on its space, while "red_box" goes on to the file name check. The
    // project file separates its values by white space, so a name with a space would be read back
    // as two.
    return !name.empty() && !holdsWhiteSpace(name) && naming::isSafeItemName(name);
}

// One text for the three tests of storableItemName. The edits that make or rename items share it,
// so the wording has to be changed together with that function.
const char* const ItemNameRule = "an item name must not be empty or hold white space, a path separator or \"..\"";

// Gives a map its palette tile size, its drawn tile size and its grid size. The sizes arrive as
// signed ints and are raised to at least 1 before the cast, because a negative value would turn
// into a huge unsigned one: a texture tile of (0, -5) becomes 1 by 1.
void shapeTileMap(TileMap& map, const TileMapShape& shape) {
    map.textureTileWidth = static_cast<std::uint32_t>(std::max(shape.textureTile.x, 1));
    map.textureTileHeight = static_cast<std::uint32_t>(std::max(shape.textureTile.y, 1));
    // Each tile is drawn at the texture's tile size: one texel per world unit,
    // so a map made from an image shows at the image's own size.
    map.tileWidth = map.textureTileWidth;
    map.tileHeight = map.textureTileHeight;
    // The tile sizes above are plain fields, so assigning them does not tell the map that what it
    // draws is out of date; this flag does.
    map.needsRebuild = true;
    // Each side is held between 1 and 500 cells, the same limits as in resizeTileMap: a request
    // for 0 by 800 gives 1 by 500.
    map.resize(sf::Vector2u(static_cast<unsigned>(std::clamp(shape.mapSize.x, 1, 500)),
                            static_cast<unsigned>(std::clamp(shape.mapSize.y, 1, 500))));
}

// Accepts a null item and an item without a transformable, so the creating edits can pass on what
// findItem returned without testing it.
void place(Object* item, sf::Vector2f position) {
    if (item)
        if (sf::Transformable* t = item->transformable())
            t->setPosition(position);
}

// Tells which aspects differ between two states of one item. Position, rotation and scale share
// one bit and the origin has its own. The comparison is exact, on the values SFML stores: it keeps
// a rotation below 360 degrees, so turning from 0 to 360 counts as no change.
std::uint32_t transformChanges(const sf::Transformable& before, const sf::Transformable& after) {
    std::uint32_t aspects = 0;
    if (before.getPosition() != after.getPosition() || before.getRotation() != after.getRotation() ||
        before.getScale() != after.getScale())
        aspects |= ItemAspect::Transform;
    if (before.getOrigin() != after.getOrigin())
        aspects |= ItemAspect::Origin;
    return aspects;
}

// Items point at the asset record itself, so use is decided by address, and only in the stage that
// the asset's kind names. For an asset that is not a shader the answer is false for any item.
bool usesInItsStage(const Object& item, const Asset& asset) {
    return (asset.kind == KindFragmentShader && item.fragmentShader == &asset) ||
           (asset.kind == KindVertexShader && item.vertexShader == &asset);
}

// The reference properties naming any of `targets`, outside the targets
// themselves, with their owners recorded in the step (before the edit).
std::vector<ReferenceSite> recordReferences(EditableLevel& scene, LevelChange::Recorder& recorder,
                                            const std::vector<std::string>& targets) {
    std::vector<ReferenceSite> sites;
    // The vector returned by referencesTo lives as long as the inner loop, so its sites can be
    // moved out of it. The owners are captured while their references are still set; capturing
    // them after clearReferences would leave undo nothing to give back.
    for (const std::string& target : targets)
        for (ReferenceSite& site : referencesTo(scene, target)) {
            // A deleted owner is captured by the caller with its references in it, and once erased
            // it could not be cleared anyway. Deleting A and B together, with B referring to A,
            // gives no site for B. The owner kind is tested too, because a type may have the same
            // name as a deleted item.
            if (site.ownerKind == ReferenceSite::Owner::Item &&
                std::find(targets.begin(), targets.end(), site.owner) != targets.end())
                continue; // goes with its owner
            // An owner that is an item or marker is captured as an item. The level's properties
            // and the types' defaults are both part of the level data snapshot, so one levelData()
            // call serves either of the other two kinds.
            if (site.ownerKind == ReferenceSite::Owner::Item)
                recorder.item(site.owner);
            else
                recorder.levelData();
            sites.push_back(std::move(site));
        }
    return sites;
}

// Clears the references at `sites` (their targets are gone) and names them
// in the result as "owner: property".
void clearReferences(EditableLevel& scene, const std::vector<ReferenceSite>& sites, EditResult& result) {
    // Runs after the targets are erased and before finish(), so the cleared references belong to
    // the "after" side of the same step and redo clears them again.
    for (const ReferenceSite& site : sites) {
        setReference(scene, site, std::string());
        // The label depends on the kind of owner: a property "goal" reads "level: goal" on the
        // level, "type Door: goal" among the defaults of Door, and "box: goal" on the item box.
        const std::string owner = site.ownerKind == ReferenceSite::Owner::Level  ? std::string("level")
                                  : site.ownerKind == ReferenceSite::Owner::Type ? "type " + site.owner
                                                                                 : site.owner;
        result.clearedReferences.push_back(owner + ": " + site.property);
    }
}

} // namespace

// Gives the command to the history, which owns it from then on. The edit has been carried out by
// this time; the command describes it for undo and redo. A null from finish(), meaning that
// nothing recorded changed, is passed on as it is.
void LevelEdits::record(std::unique_ptr<Command> command) { history.push(std::move(command)); }

// Finds an item that can be moved, turned or scaled. When it returns null the reason is already in
// the caller's result, so the caller just returns that result.
Object* LevelEdits::drawableItem(const std::string& name, EditResult& result) {
    Object* item = scene.items.find(name);
    if (!item) {
        result.refusal = "no item named " + name;
        return nullptr;
    }
    if (!item->transformable()) {
        result.refusal = name + " has nothing to transform";
        return nullptr;
    }
    return item;
}

// ---- creation ----------------------------------------------------------------

EditResult LevelEdits::addItem(const std::string& name, EntryKind kind, const std::string& textureAsset,
                               const TileMapShape& shape) {
    finishStroke();
    EditResult result = started(EditKind::AddItem, name);
    if (!storableItemName(name))
        return refused(result, ItemNameRule);
    if (!isItemKind(kind))
        return refused(result, "not an item kind");
    // Refused before anything is set: an item of another kind keeps its texture and kind.
    if (scene.nameTakenByOtherKind(name, kind))
        return refused(result, name + " is an item of another kind");
    // The recorder has to see the item and the asset before the lines below reach them through
    // operator[], which makes an entry when there is none. Captured later, the new entries would
    // look as if they had been there before the edit, and undo would keep them.
    LevelChange::Recorder recorder(scene);
    recorder.item(name, true);
    if (kind != KindParticleSystem && !textureAsset.empty())
        recorder.asset(textureAsset);
    // The texture is the item's before its drawable exists, which then takes
    // it. A name no asset has gives an empty asset of that name (its texture
    // is then an empty one), as choosing a texture that was deleted since did.
    if (kind != KindParticleSystem && !textureAsset.empty())
        scene.items[name].texture = &scene.assets[textureAsset].texture;
    // False means that an item of this kind had its drawable already. The call then refreshes an
    // existing item, and the aspects below name layer, colour and texture instead of a creation.
    const bool made = scene.createItem(name, kind);
    Object& item = scene.items[name];
    // This also applies to a tile map that existed before: its grid is reshaped to `shape`. That
    // is why the recorder was asked to keep the tiles.
    if (kind == KindTileMap && item.tileMap)
        shapeTileMap(*item.tileMap, shape);
    result.changed = true;
    result.aspects = made ? ItemAspect::Created : ItemAspect::Layer | ItemAspect::Color | ItemAspect::Texture;
    record(recorder.finish("Add " + name));
    return result;
}

EditResult LevelEdits::createFromFile(const std::string& name, const std::string& path, EntryKind kind,
                                      const TileMapShape& shape, sf::Vector2f position) {
    finishStroke();
    // An asset kind makes no item, so the item name, the shape and the position play no part and
    // addAsset does the whole job, its own checks included.
    if (isAssetKind(kind))
        return addAsset(path, kind);
    EditResult result = started(EditKind::CreateFromFile, name);
    if (!storableItemName(name))
        return refused(result, ItemNameRule);
    if (!LevelModel::pathIsStorable(path))
        return refused(result, "the path holds white space: a project file could not store it");
    LevelChange::Recorder recorder(scene);
    // Loading a file can create both the item and the asset named after the path. With both
    // recorded, undo takes away whichever of them this edit made, and an asset that was there
    // before stays.
    recorder.item(name, true).asset(LevelModel::assetKey(path));
    if (!scene.createFromFile(name, path, kind))
        return refused(result, "no " + std::string(kind == KindTileMap ? "tile map" : "item") + " was made");
    Object* item = scene.findItem(name);
    if (item && kind == KindTileMap && item->tileMap)
        shapeTileMap(*item->tileMap, shape);
    // Placed and shaped before finish() captures the item, so redo brings it back with this
    // position and grid.
    place(item, position);
    result.changed = true;
    result.aspects = ItemAspect::Created;
    record(recorder.finish("Create " + name));
    return result;
}

// Makes the particle system first and then reads the file into it. Both happen between the
// recorder's two captures, so undo removes the item together with the values that were read.
EditResult LevelEdits::createFromParticleFile(const std::string& name, const std::string& path, sf::Vector2f position) {
    finishStroke();
    EditResult result = started(EditKind::CreateFromFile, name);
    if (!storableItemName(name))
        return refused(result, ItemNameRule);
    LevelChange::Recorder recorder(scene);
    recorder.item(name, true);
    // The item needs its drawable before the import, which writes into an existing particle
    // system. An item that holds a drawable already is refused here, so its values are not
    // overwritten.
    if (!scene.createItem(name, KindParticleSystem))
        return refused(result, name + " already holds a drawable");
    Object* item = scene.findItem(name);
    if (item && item->particleSystem)
        importParticleFile(path, *item->particleSystem);
    place(item, position);
    result.changed = true;
    result.aspects = ItemAspect::Created;
    record(recorder.finish("Create " + name));
    return result;
}

// Works like createFromParticleFile, with a tile map as the drawable and the map's own importFile
// as the reader.
EditResult LevelEdits::createFromTileMapFile(const std::string& name, const std::string& path, sf::Vector2f position) {
    finishStroke();
    EditResult result = started(EditKind::CreateFromFile, name);
    if (!storableItemName(name))
        return refused(result, ItemNameRule);
    LevelChange::Recorder recorder(scene);
    // Captured with its tiles, so the "after" side holds the imported grid and redo takes the
    // cells from the step, not from the file.
    recorder.item(name, true);
    if (!scene.createItem(name, KindTileMap))
        return refused(result, name + " already holds a drawable");
    Object* item = scene.findItem(name);
    if (item && item->tileMap)
        item->tileMap->importFile(path);
    place(item, position);
    result.changed = true;
    result.aspects = ItemAspect::Created;
    record(recorder.finish("Create " + name));
    return result;
}

// The result is named by the key made from the path, and the same key is what the recorder
// watches; both must agree for undo to find the asset.
EditResult LevelEdits::addAsset(const std::string& path, EntryKind kind) {
    finishStroke();
    EditResult result = started(EditKind::AddAsset, LevelModel::assetKey(path));
    if (!isAssetKind(kind))
        return refused(result, "not an asset kind");
    if (!LevelModel::pathIsStorable(path))
        return refused(result, "the path holds white space: a project file could not store it");
    LevelChange::Recorder recorder(scene);
    recorder.asset(result.name);
    bool added = false;
    // The capture has to be alive while the file is loaded, and only for shaders. That is why the
    // same call stands in both branches.
    if (isShaderKind(kind)) {
        // A compile error is left for the "Shader error" dialog.
        ErrorCapture capture(scene.shaderErrorText);
        added = scene.createFromFile(std::string(), path, kind);
    } else {
        added = scene.createFromFile(std::string(), path, kind);
    }
    if (!added)
        return refused(result, "the file was added already or cannot be used");
    result.changed = true;
    record(recorder.finish("Add asset " + result.name));
    return result;
}

// ---- items and assets ------------------------------------------------------------

EditResult LevelEdits::duplicateItem(const std::string& name) {
    finishStroke();
    EditResult result = started(EditKind::DuplicateItem, name);
    result.from = name;
    std::string copy;
    LevelChange::Recorder recorder(scene);
    // The name of the copy is chosen inside scene.duplicateItem, so it cannot be given to the
    // recorder beforehand. Watching for new entries finds the copy afterwards.
    recorder.watchNewEntries();
    // One false covers two cases. Whether the source item exists tells them apart for the message.
    if (!scene.duplicateItem(name, &copy))
        return refused(result, scene.items.contains(name) ? "no free name for a copy" : "no item named " + name);
    result.name = copy;
    result.changed = true;
    result.aspects = ItemAspect::Created;
    // The empty merge key keeps two duplications in a row as two steps, and the copy is named as
    // the item to show after the step.
    record(recorder.finish("Duplicate " + name, std::string(), copy));
    return result;
}

// The order is fixed: capture the item, capture the owners of references to it, erase it, clear
// the references, then finish. Erasing or clearing earlier would put the altered state on the
// "before" side.
EditResult LevelEdits::deleteItem(const std::string& name) {
    finishStroke();
    EditResult result = started(EditKind::DeleteItem, name);
    if (!scene.items.contains(name))
        return refused(result, "no item named " + name);
    // Reference properties that name the item are cleared with it (and given
    // back by undo); the result lists them for the user.
    LevelChange::Recorder recorder(scene);
    // Kept with its tiles, as undo has to rebuild the whole grid of a deleted tile map.
    recorder.item(name, true);
    const std::vector<ReferenceSite> sites = recordReferences(scene, recorder, {name});
    scene.eraseItem(name);
    clearReferences(scene, sites, result);
    // Lists the other items that lost a reference, each once: an item with two properties naming
    // the deleted one appears a single time here, though both properties are listed in
    // clearedReferences.
    for (const ReferenceSite& site : sites)
        if (site.ownerKind == ReferenceSite::Owner::Item && site.owner != name &&
            std::find(result.affected.begin(), result.affected.end(), site.owner) == result.affected.end())
            result.affected.push_back(site.owner);
    result.changed = true;
    // The step may hold several items, the deleted one and the owners of cleared references.
    // Naming the focus makes it the deleted item whatever the recorded order. The test is needed
    // since finish() can return null.
    auto change = recorder.finish("Delete " + name);
    if (change)
        change->focusItem = name;
    record(std::move(change));
    return result;
}

EditResult LevelEdits::deleteAsset(const std::string& name) {
    finishStroke();
    EditResult result = started(EditKind::DeleteAsset, name);
    const Asset* asset = scene.assets.find(name);
    if (!asset)
        return refused(result, "no asset named " + name);
    // Items refer to a texture by the address of the texture inside the asset record, and to a
    // shader by the address of the record itself. The users have to be found now, while the asset
    // and those addresses still exist.
    for (const auto& [itemName, item] : scene.items)
        if (item.texture == &asset->texture || item.fragmentShader == asset || item.vertexShader == asset)
            result.affected.push_back(itemName);
    // The asset is kept whole, and every item that used it as it was, so the
    // step can give each of them its reference (and uniform values) back.
    LevelChange::Recorder recorder(scene);
    // Both the asset and its users must be captured before eraseAsset. Snapshots hold asset
    // references by name, which is how an item can be joined again to an asset that undo has
    // recreated at another address.
    recorder.asset(name);
    for (const std::string& itemName : result.affected)
        recorder.item(itemName);
    scene.eraseAsset(name);
    result.changed = true;
    auto change = recorder.finish("Delete " + name);
    if (change)
        change->keepSelection = true; // the asset is no item to show
    record(std::move(change));
    return result;
}

// Recorded as a RenameItem, which keeps two names and the reference sites and no snapshots. The
// references are looked up before the rename, while they still hold the old name.
EditResult LevelEdits::renameItem(const std::string& from, const std::string& to) {
    finishStroke();
    EditResult result = started(EditKind::RenameItem, from);
    result.from = from;
    if (!scene.items.contains(from))
        return refused(result, "no item named " + from);
    if (!storableItemName(to))
        return refused(result, ItemNameRule);
    // This also refuses a rename to the item's present name, since that name is taken by the item
    // itself.
    if (scene.items.contains(to))
        return refused(result, "an item named " + to + " exists already");
    // Reference properties naming the item follow it.
    std::vector<ReferenceSite> sites = referencesTo(scene, from);
    scene.items.rename(from, to);
    // The sites were found under the old name. If A refers to itself and becomes B, the site's
    // owner is corrected to B first, as setReference would find no A any more, and then the
    // reference is pointed to B. The renamed item is left out of `affected`.
    for (ReferenceSite& site : sites) {
        if (site.ownerKind == ReferenceSite::Owner::Item && site.owner == from)
            site.owner = to;
        setReference(scene, site, to);
        if (site.ownerKind == ReferenceSite::Owner::Item && site.owner != to)
            result.affected.push_back(site.owner);
    }
    result.name = to;
    result.changed = true;
    // The sites are moved into the command only after the loop, when their owners have the names
    // valid after the rename, as RenameItem expects.
    record(std::make_unique<RenameItem>(from, to, std::move(sites)));
    return result;
}

// ---- transform ------------------------------------------------------------------

EditResult LevelEdits::transformItem(EditKind kind, const std::string& name, const std::string& verb,
                                     const std::string& mergeKey,
                                     const std::function<bool(sf::Transformable&)>& change) {
    // The shared course of the edits of one item's transform. `change` alters the transformable
    // and returns whether the stored values differ afterwards; if they do not, no step is
    // recorded.
    EditResult result = started(kind, name);
    Object* item = drawableItem(name, result);
    if (!item)
        return result;
    // Captured before `change` runs, as that call modifies the item directly.
    LevelChange::Recorder recorder(scene);
    recorder.item(name);
    result.changed = change(*item->transformable());
    result.aspects = result.changed ? ItemAspect::Transform : 0;
    // The merge key joins the kind of gesture and the item, such as "move:box". The frames of one
    // drag therefore share a key, while moving another item or scaling the same one has a
    // different key.
    if (result.changed)
        record(recorder.finish(verb + " " + name, mergeKey + ":" + name));
    return result;
}

// The new position is compared with the old one rather than testing `delta` for zero. At x =
// 100000000 a float cannot hold a step of 1, so a move by 1 there changes nothing and records
// nothing.
EditResult LevelEdits::moveItem(const std::string& name, sf::Vector2f delta) {
    finishStroke();
    return transformItem(EditKind::MoveItem, name, "Move", "move", [&](sf::Transformable& t) {
        const sf::Vector2f before = t.getPosition();
        t.move(delta);
        return t.getPosition() != before;
    });
}

// SFML wraps the angle, so from 350 degrees a turn by 20 gives 10, and a full turn from 90 comes
// back to 90 and is no change.
EditResult LevelEdits::rotateItem(const std::string& name, float degrees) {
    finishStroke();
    return transformItem(EditKind::RotateItem, name, "Rotate", "rotate", [&](sf::Transformable& t) {
        const float before = t.getRotation();
        t.rotate(degrees);
        return t.getRotation() != before;
    });
}

// The factors multiply the present scale: a scale of 2 with a factor of 1.5 becomes 3. Factors of
// 1 leave it as it was and record nothing.
EditResult LevelEdits::scaleItem(const std::string& name, sf::Vector2f factors) {
    finishStroke();
    return transformItem(EditKind::ScaleItem, name, "Scale", "scale", [&](sf::Transformable& t) {
        const sf::Vector2f before = t.getScale();
        t.scale(factors);
        return t.getScale() != before;
    });
}

// Not built on transformItem, because an origin has an aspect of its own and gets no merge key:
// setting it twice gives two steps.
EditResult LevelEdits::setOrigin(const std::string& name, sf::Vector2f origin) {
    finishStroke();
    EditResult result = started(EditKind::SetOrigin, name);
    Object* item = drawableItem(name, result);
    if (!item)
        return result;
    LevelChange::Recorder recorder(scene);
    recorder.item(name);
    sf::Transformable& t = *item->transformable();
    // Decided before the origin is overwritten; afterwards the two would be equal.
    result.changed = t.getOrigin() != origin;
    t.setOrigin(origin);
    result.aspects = result.changed ? ItemAspect::Origin : 0;
    if (result.changed)
        record(recorder.finish("Set origin of " + name, std::string()));
    return result;
}

// ---- several items at once ----------------------------------------------------------

namespace {

// "box" for one item, "3 items" for more: the step's menu text.
std::string itemsText(const std::vector<std::string>& names) {
    return names.size() == 1 ? names.front() : std::to_string(names.size()) + " items";
}

// The braces fill Pose in the order of its fields, which has the scale before the rotation.
TransformItems::Pose poseOf(const sf::Transformable& t) {
    return TransformItems::Pose{t.getPosition(), t.getScale(), t.getRotation()};
}

// Exact comparison of the three values a gesture can alter. The origin is not part of a pose, so a
// `change` passed to transformItems must leave the origin alone, or undo would not restore it.
bool samePose(const TransformItems::Pose& a, const TransformItems::Pose& b) {
    return a.position == b.position && a.scale == b.scale && a.rotation == b.rotation;
}

} // namespace

// Applies `change` to the named items and makes one step of it. With a merge key it first tries to
// extend the newest step, which spares a drag of many items a new command and a lookup of the
// names on each frame. `change` is called once per item, in the order of `names`; alignItems and
// distributeItems rely on that.
EditResult LevelEdits::transformItems(EditKind kind, const std::vector<std::string>& names, const std::string& verb,
                                      const std::string& mergeKey,
                                      const std::function<void(sf::Transformable&)>& change) {
    finishStroke();
    EditResult result = started(kind, names.empty() ? std::string() : names.front());
    // The next frame of the same gesture on the same items: the newest step
    // takes the new poses in place.
    const bool extended = !mergeKey.empty() && history.extendNewest([&](Command& newest) {
        // The newest step is extended only if it is a transform of the same gesture with the same
        // items in the same order. A step that had to skip a name has fewer items than `names` and
        // takes the ordinary way below.
        auto* step = dynamic_cast<TransformItems*>(&newest);
        if (!step || step->mergeKey != mergeKey || step->items.size() != names.size())
            return false;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (step->items[i].name != names[i])
                return false;
        // The pointers belong to items in the registry, so they may be used only while the
        // registry still has the revision they were taken at. After any other revision they are
        // looked up by name again; using the old ones could reach an item that is gone.
        std::vector<sf::Transformable*>& targets = step->targets;
        if (step->targetsRevision != scene.items.revision() || targets.size() != names.size()) {
            targets.clear();
            targets.reserve(names.size());
            for (const std::string& name : names) {
                Object* item = scene.items.find(name);
                sf::Transformable* t = item ? item->transformable() : nullptr;
                // One name without a transformable gives up the whole attempt. No `change` has run
                // by now, so the ordinary way below starts from untouched items, and the cleared
                // list with its reset revision forces a new lookup next time.
                if (!t) {
                    targets.clear();
                    step->targetsRevision = ~0ull;
                    return false;
                }
                targets.push_back(t);
            }
            step->targetsRevision = scene.items.revision();
        }
        result.affected.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // This pose is just for telling whether the frame moved the item. The step's own
            // "before" stays that of the first frame: a drag through x = 0, 5 and 9 ends with
            // before 0 and after 9, so one undo goes back to 0.
            const TransformItems::Pose before = poseOf(*targets[i]);
            change(*targets[i]);
            step->items[i].after = poseOf(*targets[i]);
            if (!samePose(before, step->items[i].after)) {
                result.changed = true;
                result.affected.push_back(names[i]);
            }
        }
        return true;
    });
    // The step was extended, even if this frame moved nothing. `changed` speaks of this frame
    // alone, and a frame without movement is no refusal.
    if (extended) {
        result.aspects = result.changed ? ItemAspect::Transform : 0;
        return result;
    }
    auto command = std::make_unique<TransformItems>();
    command->items.reserve(names.size());
    for (const std::string& name : names) {
        Object* item = scene.items.find(name);
        sf::Transformable* t = item ? item->transformable() : nullptr;
        // Names without an item or a transformable are passed over, and the others still take
        // part.
        if (!t)
            continue;
        TransformItems::ItemPose pose;
        pose.name = name;
        pose.before = poseOf(*t);
        change(*t);
        pose.after = poseOf(*t);
        if (!samePose(pose.before, pose.after)) {
            result.changed = true;
            result.affected.push_back(name);
        }
        // Items that did not move are kept too, so the step lists the same items as `names` and
        // the next frame of the gesture can extend it.
        command->items.push_back(std::move(pose));
    }
    // With no pose altered there is nothing to put back, and the command is dropped without
    // reaching the history.
    if (!result.changed)
        return refused(result, "nothing to " + verb);
    result.aspects = ItemAspect::Transform;
    // Frames of one gesture merge; merging also compares the items, so a drag
    // of another selection is a step of its own.
    command->mergeKey = mergeKey;
    command->label = verb + " " + itemsText(names);
    command->focusItem = result.name;
    record(std::move(command));
    return result;
}

// A single item goes through moveItem, which records a LevelChange with a key of its own. Here the
// key is just "move", and the item names tell one selection from another.
EditResult LevelEdits::moveItems(const std::vector<std::string>& names, sf::Vector2f delta) {
    finishStroke();
    if (names.size() == 1)
        return moveItem(names.front(), delta);
    return transformItems(EditKind::MoveItem, names, "Move", "move", [&](sf::Transformable& t) { t.move(delta); });
}

// Turns several items as one rigid group. A single item is turned in place by rotateItem, and
// `pivot` is not used then.
EditResult LevelEdits::rotateItems(const std::vector<std::string>& names, float degrees, sf::Vector2f pivot) {
    finishStroke();
    if (names.size() == 1)
        return rotateItem(names.front(), degrees);
    // Two turns are needed per item: its position goes round the pivot and its own rotation grows
    // by the same angle. With 90 degrees about (0, 0), an item at (10, 0) arrives at (0, 10) and
    // is turned by 90 itself. Without the second part the items would keep facing as before.
    sf::Transform turn;
    turn.rotate(degrees, pivot);
    return transformItems(EditKind::RotateItem, names, "Rotate", "rotate", [&](sf::Transformable& t) {
        t.setPosition(turn.transformPoint(t.getPosition()));
        t.rotate(degrees);
    });
}

// Scales the group about `pivot`: the distances between the items grow along with the items. A
// single item keeps its position and `pivot` is not used.
EditResult LevelEdits::scaleItems(const std::vector<std::string>& names, sf::Vector2f factors, sf::Vector2f pivot) {
    finishStroke();
    if (names.size() == 1)
        return scaleItem(names.front(), factors);
    return transformItems(EditKind::ScaleItem, names, "Scale", "scale", [&](sf::Transformable& t) {
        // With the pivot at (10, 10) and factors of 2, an item at (14, 10) has the offset (4, 0).
        // It goes to (18, 10) and its scale doubles.
        const sf::Vector2f offset = t.getPosition() - pivot;
        t.setPosition(pivot + sf::Vector2f(offset.x * factors.x, offset.y * factors.y));
        t.scale(factors);
    });
}

EditResult LevelEdits::duplicateItems(const std::vector<std::string>& names) {
    finishStroke();
    if (names.size() == 1)
        return duplicateItem(names.front());
    EditResult result = started(EditKind::DuplicateItem, names.empty() ? std::string() : names.front());
    LevelChange::Recorder recorder(scene);
    recorder.watchNewEntries();
    // A name without an item, or one for which no copy could be made, is left out while the others
    // are still copied. `affected` collects the names of the copies, not of the originals.
    for (const std::string& name : names) {
        std::string copy;
        if (scene.items.contains(name) && scene.duplicateItem(name, &copy))
            result.affected.push_back(copy);
    }
    if (result.affected.empty())
        return refused(result, "nothing to duplicate");
    result.changed = true;
    result.aspects = ItemAspect::Created;
    // `from` is the first original; the step's focus is the first copy. Both refer to the whole
    // group, whose copies are listed in `affected`.
    result.from = result.name;
    record(recorder.finish("Duplicate " + itemsText(names), std::string(), result.affected.front()));
    return result;
}

EditResult LevelEdits::deleteItems(const std::vector<std::string>& names) {
    finishStroke();
    if (names.size() == 1)
        return deleteItem(names.front());
    EditResult result = started(EditKind::DeleteItem, names.empty() ? std::string() : names.front());
    // All the items are captured before the first one is erased, so each snapshot shows the level
    // as it was when the edit began.
    LevelChange::Recorder recorder(scene);
    for (const std::string& name : names)
        if (scene.items.contains(name)) {
            recorder.item(name, true);
            result.affected.push_back(name);
        }
    if (result.affected.empty())
        return refused(result, "nothing to delete");
    // The whole list is passed at once, so a reference between two deleted items is left alone and
    // only the references of the remaining owners are cleared. This has to come before the erasing
    // below, as the owners are captured here.
    const std::vector<ReferenceSite> sites = recordReferences(scene, recorder, result.affected);
    for (const std::string& name : result.affected)
        scene.eraseItem(name);
    clearReferences(scene, sites, result);
    result.changed = true;
    record(recorder.finish("Delete " + itemsText(names)));
    return result;
}

namespace {

// The items of `names` that can move, with their world bounds.
std::vector<std::pair<std::string, sf::FloatRect>> movableBounds(EditableLevel& scene,
                                                                 const std::vector<std::string>& names) {
    // The bounds are returned by value in the order of `names`. The shifts worked out from them
    // therefore do not drift while the items are being moved.
    std::vector<std::pair<std::string, sf::FloatRect>> found;
    for (const std::string& name : names)
        if (const Object* item = scene.items.find(name); item && item->transformable())
            found.emplace_back(name, EditableLevel::worldBounds(*item));
    return found;
}

} // namespace

// Works out the box around the items, then one shift per item, and moves them together as one
// step. With items spanning x from 10 to 30 and from 40 to 50 the box is 10 to 50: Left shifts the
// second by -30, Right the first by 20, and Centre, at 30, shifts them by 10 and -15.
EditResult LevelEdits::alignItems(const std::vector<std::string>& names, Alignment alignment) {
    EditResult result = started(EditKind::MoveItem, names.empty() ? std::string() : names.front());
    const auto items = movableBounds(scene, names);
    if (items.size() < 2)
        return refused(result, "align needs two or more items");
    // The box starts from the first item. Starting from zeros would stretch it to the world's
    // origin.
    float left = items.front().second.left, top = items.front().second.top;
    float right = left + items.front().second.width, bottom = top + items.front().second.height;
    for (const auto& [name, b] : items) {
        left = std::min(left, b.left), top = std::min(top, b.top);
        right = std::max(right, b.left + b.width), bottom = std::max(bottom, b.top + b.height);
    }
    std::vector<std::string> moved;
    std::vector<sf::Vector2f> deltas;
    for (const auto& [name, b] : items) {
        // Starts as (0, 0) and one coordinate is set below, so an item keeps its place on the
        // other axis.
        sf::Vector2f d;
        switch (alignment) {
        case Alignment::Left: d.x = left - b.left; break;
        case Alignment::Centre: d.x = (left + right) / 2.f - (b.left + b.width / 2.f); break;
        case Alignment::Right: d.x = right - (b.left + b.width); break;
        case Alignment::Top: d.y = top - b.top; break;
        case Alignment::Middle: d.y = (top + bottom) / 2.f - (b.top + b.height / 2.f); break;
        case Alignment::Bottom: d.y = bottom - (b.top + b.height); break;
        }
        moved.push_back(name);
        deltas.push_back(d);
    }
    // The callback is not told which item it gets, so a counter walks along `deltas`. That holds
    // because the names in `moved` all have a transformable, none of them is skipped, and the
    // empty merge key leaves one pass in that order.
    std::size_t next = 0;
    EditResult done = transformItems(EditKind::MoveItem, moved, "Align", std::string(),
                                     [&](sf::Transformable& t) { t.move(deltas[next++]); });
    // transformItems would refuse with a general message; this replaces it with one that fits the
    // alignment.
    return done.changed ? done : refused(result, "the items are aligned already");
}

// Spreads the items so that the gaps between neighbours are equal, keeping the first one in place.
// With widths 10, 20 and 10 at x = 0, 15 and 90 the span is 100, the widths add up to 40 and the
// gap is 60 / 2 = 30, so they start at 0, 40 and 90.
EditResult LevelEdits::distributeItems(const std::vector<std::string>& names, DistributeAxis axis) {
    EditResult result = started(EditKind::MoveItem, names.empty() ? std::string() : names.front());
    auto items = movableBounds(scene, names);
    if (items.size() < 2)
        return refused(result, "distribute needs two or more items");
    const bool horizontal = axis == DistributeAxis::Horizontal;
    // These two choose the axis once, so the steps below serve both directions.
    const auto start = [&](const sf::FloatRect& b) { return horizontal ? b.left : b.top; };
    const auto length = [&](const sf::FloatRect& b) { return horizontal ? b.width : b.height; };
    // Neighbours are found by where the items start, not by the order of the selection. Being
    // stable, the sort leaves items that start at the same coordinate in the order of `names`.
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return start(a.second) < start(b.second); });
    float lengths = 0.f;
    for (const auto& item : items)
        lengths += length(item.second);
    const float first = start(items.front().second);
    const float last = start(items.back().second) + length(items.back().second);
    // There are at least two items here, so the divisor is 1 or more. When the items are longer
    // together than the span, the gap is negative and they overlap by equal amounts.
    const float gap = (last - first - lengths) / static_cast<float>(items.size() - 1);
    std::vector<std::string> moved;
    std::vector<sf::Vector2f> deltas;
    float at = first;
    for (const auto& [name, b] : items) {
        const float d = at - start(b);
        moved.push_back(name);
        deltas.push_back(horizontal ? sf::Vector2f(d, 0.f) : sf::Vector2f(0.f, d));
        // The next item starts where this one ends in its new place, plus the gap. In the example
        // above that is 0 + 10 + 30 = 40, then 40 + 20 + 30 = 90.
        at += length(b) + gap;
    }
    std::size_t next = 0;
    EditResult done = transformItems(EditKind::MoveItem, moved, "Distribute", std::string(),
                                     [&](sf::Transformable& t) { t.move(deltas[next++]); });
    return done.changed ? done : refused(result, "the items are spaced equally already");
}

std::string LevelEdits::fragmentText(const std::vector<std::string>& names) const { return scene.projectText(names); }

// Adds the items of a copied piece of level under free names. The stages depend on each other:
// names are planned first, then assets and types are added, and the items come last because they
// refer to all three. With a null `at` the items keep the positions they had. `placed` gives, for
// the path of an asset file, the path of its copy.
EditResult LevelEdits::pasteFragment(const std::string& text, const sf::Vector2f* at, sf::Vector2f step,
                                     const std::map<std::string, std::string>& placed) {
    EditResult result = started(EditKind::Paste, std::string());
    // The fragment is read into a level of its own first: text that is not a
    // fragment changes nothing here.
    LevelModel fragment;
    LoadReport report;
    if (!fragment.loadText(text, std::string(), &report) || report.refused)
        return refused(result, "the text is not a piece of a level");
    // These pointers go into the fragment's own registry, which must not gain or lose items while
    // they are in use.
    std::vector<const Registry<Object>::Entry*> pasted;
    for (const auto& entry : fragment.items)
        if (entry.second.holdsEntry())
            pasted.push_back(&entry);
    if (pasted.empty())
        return refused(result, "the text holds no items");

    sf::Vector2f offset;
    if (at) {
        bool any = false;
        float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
        for (const auto* entry : pasted) {
            const sf::FloatRect b = EditableLevel::worldBounds(entry->second);
            // The first entry sets the bounds and the later ones widen them, so the zeros the
            // variables start with do not count.
            left = any ? std::min(left, b.left) : b.left;
            top = any ? std::min(top, b.top) : b.top;
            right = any ? std::max(right, b.left + b.width) : b.left + b.width;
            bottom = any ? std::max(bottom, b.top + b.height) : b.top + b.height;
            any = true;
        }
        // Puts the centre of the bounds on `at`. For bounds from (0, 0) to (20, 10) and a target
        // of (100, 50) the offset is (90, 45).
        offset = *at - sf::Vector2f((left + right) / 2.f, (top + bottom) / 2.f);
        // With snapping, one item's position lands on the grid; several keep
        // their places among each other and their bounds' corner lands on it
        // (as a moved selection's does), whichever item the fragment lists first.
        const sf::Transformable* first = pasted.front()->second.transformable();
        // The rounding is done on the place where this reference point would land and then turned
        // back into an offset. All entries get that one offset, so their distances stay as they
        // were.
        const sf::Vector2f reference = pasted.size() == 1 && first ? first->getPosition() : sf::Vector2f(left, top);
        offset = Snapping::round(reference + offset, step) - reference;
    }

    // Each entry's name here: its own, or the next free one where it is taken
    // (by the level or by an entry pasted before it).
    std::map<std::string, std::string> names;
    {
        // The level does not hold the pasted items until the end, so the names given out during
        // this paste are remembered here. Without that, two entries could be planned under one
        // name.
        std::unordered_set<std::string> planned;
        const auto taken = [&](const std::string& n) { return scene.items.contains(n) || planned.count(n) != 0; };
        for (const auto* entry : pasted) {
            const std::string name = taken(entry->first) ? naming::freeName(entry->first, taken) : entry->first;
            planned.insert(name);
            names[entry->first] = name;
        }
    }

    LevelChange::Recorder recorder(scene);
    // The watch must begin before the assets and items below are added. The level data is recorded
    // as well when the fragment brings types, since these may extend the level's table.
    recorder.watchNewEntries();
    if (!fragment.types.empty())
        recorder.levelData();
    // Assets: the level's own where it has one of that name, else the
    // fragment's; an asset whose file was copied into the level names the copy.
    std::map<std::string, std::string> assetNames; // the fragment's asset name -> the level's
    for (const auto& [name, asset] : fragment.assets) {
        if (asset.kind == KindNone)
            continue;
        std::string key = name, path = asset.path;
        // The key is made anew from the copy's path, so the asset is looked up and stored under
        // the name that belongs to the copied file.
        if (const auto copy = placed.find(asset.path); copy != placed.end()) {
            path = copy->second;
            key = LevelModel::assetKey(path, 65535);
        }
        // The mapping is written even if the level has the asset already, because the items below
        // need it to find the level's name for it.
        assetNames[name] = key;
        if (!scene.assets.contains(key)) {
            // The record is copied with its texture, as the fragment and its assets end with this
            // call. The path is set after the copy, which would otherwise bring back the
            // fragment's path.
            Asset& added = scene.assets[key];
            added = asset;
            added.path = path;
            added.selected = false;
        }
    }
    // A name that is not among the fragment's assets is left as it is.
    const auto levelAsset = [&](std::string& name) {
        if (const auto found = assetNames.find(name); found != assetNames.end())
            name = found->second;
    };
    // Types: the level's own where it has one of that name, with the defaults
    // it lacks added. Where both have a default of the same name with another
    // value, the pasted entries that took the fragment's default get it as
    // their own value, so each shows what it showed where it was copied.
    std::map<std::string, orn::PropertyList> keptDefaults; // type -> fragment defaults the level's type overrides
    for (const orn::ItemType& type : fragment.types) {
        // Looked up afresh for each type: push_back below may move the table's elements, so a
        // pointer into it must not be kept for the next round.
        orn::ItemType* own = orn::findType(scene.types, type.name);
        if (!own) {
            scene.types.push_back(type);
            continue;
        }
        for (const orn::Property& p : type.defaults) {
            // Say the level's Enemy has speed 10 and the fragment's has speed 25. The level keeps
            // 10, the 25 goes to keptDefaults, and a pasted Enemy without a speed of its own is
            // given 25. Equal values need nothing.
            const orn::Property* mine = orn::findProperty(own->defaults, p.name);
            if (!mine)
                own->defaults.push_back(p);
            else if (!(mine->value == p.value))
                keptDefaults[type.name].push_back(p);
        }
    }
    for (const auto* entry : pasted) {
        const std::string& name = names[entry->first];
        // Taken from the fragment with its tiles, since the item's grid is new to the level. The
        // snapshot names its assets instead of pointing at them, so the names can be translated
        // before the item is restored here.
        ItemSnapshot snapshot = captureItem(fragment, entry->second, true);
        snapshot.values.position += offset;
        snapshot.locked = false; // pasted to be placed
        levelAsset(snapshot.values.texture);
        levelAsset(snapshot.values.fragmentShader);
        levelAsset(snapshot.values.vertexShader);
        // A value the entry has itself outranks the type's default, so only missing properties are
        // added. This comes before the references are renamed below, so that a reference among the
        // added defaults follows the new names too.
        if (const auto kept = keptDefaults.find(snapshot.type); kept != keptDefaults.end())
            for (const orn::Property& p : kept->second)
                if (!orn::findProperty(snapshot.properties, p.name))
                    snapshot.properties.push_back(p);
        // References between pasted entries follow their new names; others keep theirs.
        for (orn::Property& p : snapshot.properties)
            if (auto* ref = std::get_if<orn::ItemRef>(&p.value))
                if (const auto renamed = names.find(ref->name); renamed != names.end())
                    ref->name = renamed->second;
        // operator[] makes the entry and restoreItem gives it a drawable of the right kind. The
        // assets it names have to be in the level by now, as they are looked up in `scene`.
        restoreItem(scene, scene.items[name], snapshot);
        result.affected.push_back(name);
    }
    // There is a first name: an empty `pasted` was refused above, and each entry added one.
    result.name = result.affected.front();
    result.changed = true;
    result.aspects = ItemAspect::Created;
    record(recorder.finish("Paste " + itemsText(result.affected), std::string(), result.name));
    return result;
}

namespace {

// The entries among `names` that `differs` says a change would alter, each
// captured by `recorder` before the change.
template <typename Differs>
std::vector<std::string> entriesToChange(EditableLevel& level, LevelChange::Recorder& recorder,
                                         const std::vector<std::string>& names, Differs differs) {
    // Entries that have the wanted value already are left out, so they appear neither in the step
    // nor in the result. An empty list tells the caller that there is nothing to do.
    std::vector<std::string> changing;
    for (const std::string& name : names) {
        const Object* item = level.items.find(name);
        if (!item || !item->holdsEntry() || !differs(*item))
            continue;
        recorder.item(name);
        changing.push_back(name);
    }
    return changing;
}

} // namespace

EditResult LevelEdits::setItemsLocked(const std::vector<std::string>& names, bool locked) {
    EditResult result = started(EditKind::SetLock, names.empty() ? std::string() : names.front());
    LevelChange::Recorder recorder(scene);
    // Chosen by holding an entry, not by having a transformable, so entries that cannot be moved
    // can be locked as well.
    result.affected =
        entriesToChange(scene, recorder, names, [&](const Object& item) { return item.locked != locked; });
    if (result.affected.empty())
        return refused(result, locked ? "already locked" : "already unlocked");
    // The lookup cannot fail: these names were just found by entriesToChange and no item has been
    // removed since.
    for (const std::string& name : result.affected)
        scene.items.find(name)->locked = locked;
    result.changed = true;
    auto change = recorder.finish((locked ? "Lock " : "Unlock ") + itemsText(result.affected));
    if (change)
        change->keepSelection = true; // locking from the Layers view leaves the selection as it is
    record(std::move(change));
    return result;
}

EditResult LevelEdits::setItemsVisible(const std::vector<std::string>& names, bool visible) {
    finishStroke();
    EditResult result = started(EditKind::SetVisibility, names.empty() ? std::string() : names.front());
    LevelChange::Recorder recorder(scene);
    result.affected =
        entriesToChange(scene, recorder, names, [&](const Object& item) { return item.visible != visible; });
    if (result.affected.empty())
        return refused(result, visible ? "already visible" : "already hidden");
    // Hides or shows just the items found to differ. Unlike locking, the step has a focus, the
    // first name of the selection.
    for (const std::string& name : result.affected)
        scene.items.find(name)->visible = visible;
    result.changed = true;
    result.aspects = ItemAspect::Visibility;
    record(recorder.finish((visible ? "Show " : "Hide ") + itemsText(names), std::string(), result.name));
    return result;
}

// Writes the values picked by the bits of `fields` to all the items and leaves the others as each
// item has them. With PositionX alone and a position of (100, 7), items at (5, 20) and (8, 30) go
// to (100, 20) and (100, 30).
EditResult LevelEdits::applySharedValues(const std::vector<std::string>& names, const ItemValues& values,
                                         std::uint32_t fields) {
    finishStroke();
    EditResult result = started(EditKind::ItemValues, names.empty() ? std::string() : names.front());
    LevelChange::Recorder recorder(scene);
    for (const std::string& name : names)
        if (const Object* item = scene.items.find(name); item && item->transformable())
            recorder.item(name);
    // Clamped before it is narrowed to eight bits: 200 becomes 127, where a bare cast would wrap
    // round to -56 and put the item at the other end of the layers.
    const std::int8_t layer = static_cast<std::int8_t>(std::clamp(values.layer, -128, 127));
    for (const std::string& name : names) {
        Object* item = scene.items.find(name);
        sf::Transformable* t = item ? item->transformable() : nullptr;
        if (!t)
            continue;
        // SFML sets these as pairs, so the present pair is read, the picked coordinates are
        // replaced, and the pair is written back whole.
        sf::Vector2f position = t->getPosition(), scale = t->getScale(), origin = t->getOrigin();
        if (fields & SharedField::PositionX)
            position.x = values.position.x;
        if (fields & SharedField::PositionY)
            position.y = values.position.y;
        if (fields & SharedField::ScaleX)
            scale.x = values.scale.x;
        if (fields & SharedField::ScaleY)
            scale.y = values.scale.y;
        if (fields & SharedField::OriginX)
            origin.x = values.origin.x;
        if (fields & SharedField::OriginY)
            origin.y = values.origin.y;
        t->setPosition(position);
        t->setScale(scale);
        t->setOrigin(origin);
        if (fields & SharedField::Rotation)
            t->setRotation(values.rotation);
        if (fields & SharedField::Visible)
            item->visible = values.visible;
        if (fields & SharedField::Layer)
            item->layer = layer;
        if (fields & SharedField::Blend)
            item->blendMode = blendModeAt(values.blend);
        // The colour is kept in the item and again in its sprite or tile map, and the copies have
        // to agree. A tile map is marked for rebuilding only if its colour really changes, which
        // saves work on large maps. Particle systems are left out.
        if ((fields & SharedField::Color) && item->kind != KindParticleSystem) {
            item->color = values.color;
            if (item->sprite)
                item->sprite->setColor(values.color);
            if (item->tileMap && item->tileMap->color != values.color) {
                item->tileMap->color = values.color;
                item->tileMap->needsRebuild = true;
            }
        }
    }
    // No flag is kept while the values are written. finish() compares the two captures, and a null
    // command means that no item ended up different.
    auto change = recorder.finish("Edit " + itemsText(names), "shared values");
    if (!change)
        return refused(result, "no value changed");
    // The names are read before record() takes the command; afterwards `change` is empty.
    for (const LevelChange::ItemState& state : change->items)
        result.affected.push_back(state.name);
    result.changed = true;
    record(std::move(change));
    return result;
}

// Sets one bit for each shared value in which the two items differ. Zero is also the answer when
// either has no transformable, so it does not prove that the items are equal.
std::uint32_t differingSharedFields(const Object& a, const Object& b) {
    const sf::Transformable* ta = a.transformable();
    const sf::Transformable* tb = b.transformable();
    if (!ta || !tb)
        return 0;
    std::uint32_t differing = 0;
    const auto differ = [&](bool d, std::uint32_t bit) { differing |= d ? bit : 0u; };
    differ(ta->getPosition().x != tb->getPosition().x, SharedField::PositionX);
    differ(ta->getPosition().y != tb->getPosition().y, SharedField::PositionY);
    differ(ta->getRotation() != tb->getRotation(), SharedField::Rotation);
    differ(ta->getScale().x != tb->getScale().x, SharedField::ScaleX);
    differ(ta->getScale().y != tb->getScale().y, SharedField::ScaleY);
    differ(ta->getOrigin().x != tb->getOrigin().x, SharedField::OriginX);
    differ(ta->getOrigin().y != tb->getOrigin().y, SharedField::OriginY);
    differ(a.visible != b.visible, SharedField::Visible);
    differ(a.layer != b.layer, SharedField::Layer);
    differ(!(a.blendMode == b.blendMode), SharedField::Blend);
    differ(a.color != b.color, SharedField::Color);
    return differing;
}

// Comparing each item with the first is enough: if none differs from it in a field, they all agree
// there. Layers 1, 1 and 2 set the Layer bit at the third item. With fewer than two movable items
// the answer is 0.
std::uint32_t LevelEdits::differingFields(const std::vector<std::string>& names) const {
    const Object* first = nullptr;
    std::uint32_t differing = 0;
    for (const std::string& name : names) {
        const Object* item = scene.items.find(name);
        if (!item || !item->transformable())
            continue;
        if (!first)
            first = item;
        else
            differing |= differingSharedFields(*first, *item);
    }
    return differing;
}

// ---- item values ----------------------------------------------------------------

namespace {

// Null stands both for an empty name and for a name no asset has. The pointer leads into the
// asset's record, so it lasts no longer than the asset.
const sf::Texture* textureNamed(const Registry<Asset>& assets, const std::string& name) {
    if (name.empty())
        return nullptr;
    const Asset* asset = assets.find(name);
    return asset ? &asset->texture : nullptr;
}

// Like textureNamed, but gives the whole record, since items point at a shader's asset and not at
// a part of it.
Asset* assetNamed(Registry<Asset>& assets, const std::string& name) {
    return name.empty() ? nullptr : assets.find(name);
}

// A changed shader of one stage: the item's value buffer for it starts
// afresh (zeroed, the shader's size) and the program is rebuilt.
bool giveShader(Object& item, ShaderStage stage, Asset* shader, std::string& errorText) {
    // A reference to the item's pointer for this stage, so the assignment further down changes the
    // item. If the shader is the same, the function leaves before the buffer is cleared and the
    // values set by the user survive.
    Asset*& current = stage == ShaderStage::Fragment ? item.fragmentShader : item.vertexShader;
    if (current == shader)
        return false;
    std::vector<std::uint8_t>& values = stage == ShaderStage::Fragment ? item.fragmentValues : item.vertexValues;
    // Clearing comes first because resize alone would keep the old shader's bytes at the front of
    // the buffer. Without a shader the buffer stays empty.
    values.clear();
    if (shader)
        values.resize(shader->uniformBytes, 0);
    current = shader;
    // Rebuilt last, when the item already holds the new shader and a buffer of its size. Compile
    // messages go to `errorText`.
    loadItemShader(errorText, item);
    return true;
}

} // namespace

// Applies a full set of values to one item. Each value is compared with the present one to collect
// the aspects that change, and these decide at the end whether there is a step at all: an edit
// that sets what is there already records nothing.
EditResult LevelEdits::applyItemValues(const std::string& name, const ItemValues& values, MapSizeEdit mapSize) {
    finishStroke();
    EditResult result = started(EditKind::ItemValues, name);
    Object* found = scene.items.find(name);
    if (!found)
        return refused(result, "no item named " + name);
    Object& item = *found;
    std::uint32_t aspects = 0;
    // A new map size reshapes the grid: the step keeps the tiles then.
    const bool resizes =
        item.tileMap && (values.mapSize.x != item.tileMap->width || values.mapSize.y != item.tileMap->height);
    LevelChange::Recorder recorder(scene);
    recorder.item(name, resizes);

    if (sf::Transformable* t = item.transformable()) {
        // Copies just the transform part of the drawable. Comparing after the assignment uses the
        // values as SFML stores them: 370 degrees entered for an item at 10 is stored as 10 and is
        // no change.
        const sf::Transformable before = *t;
        t->setPosition(values.position);
        t->setRotation(values.rotation);
        t->setScale(values.scale);
        t->setOrigin(values.origin);
        aspects |= transformChanges(before, *t);
    }
    const std::int8_t layer = static_cast<std::int8_t>(std::clamp(values.layer, -128, 127));
    if (item.layer != layer)
        aspects |= ItemAspect::Layer;
    item.layer = layer;
    // Here, as with the other values, the comparison has to come before the assignment, or no
    // difference would be left to see.
    if (item.visible != values.visible)
        aspects |= ItemAspect::Visibility;
    item.visible = values.visible;
    const sf::BlendMode& blend = blendModeAt(values.blend);
    if (!(item.blendMode == blend))
        aspects |= ItemAspect::Blend;
    item.blendMode = blend;
    if (item.color != values.color)
        aspects |= ItemAspect::Color;
    item.color = values.color;

    // An empty or unknown name gives null, which takes the item's shader of that stage away. A
    // stage whose shader stays the same is not rebuilt and keeps its uniform values.
    if (giveShader(item, ShaderStage::Fragment, assetNamed(scene.assets, values.fragmentShader), scene.shaderErrorText))
        aspects |= ItemAspect::Shader;
    if (giveShader(item, ShaderStage::Vertex, assetNamed(scene.assets, values.vertexShader), scene.shaderErrorText))
        aspects |= ItemAspect::Shader;

    const sf::Texture* texture = textureNamed(scene.assets, values.texture);
    if (item.tileMap) {
        TileMap& map = *item.tileMap;
        // The map has a colour of its own that must follow the item's, which was set above.
        if (map.color != item.color) {
            map.color = item.color;
            map.needsRebuild = true;
        }
        if (values.textureTileSize.x != map.textureTileWidth || values.textureTileSize.y != map.textureTileHeight) {
            map.textureTileWidth = values.textureTileSize.x;
            map.textureTileHeight = values.textureTileSize.y;
            map.needsRebuild = true;
            aspects |= ItemAspect::TilePalette;
        }
        // The size changes only when the user entered one: the other values
        // are applied with a size field that may hold anything (a map larger
        // than the field allows), and must not cut the map.
        if (mapSize == MapSizeEdit::Entered && (values.mapSize.x != map.width || values.mapSize.y != map.height)) {
            map.resize(values.mapSize);
            map.needsRebuild = true;
            aspects |= ItemAspect::TileGrid;
        }
        if (values.tileSize.x != map.tileWidth || values.tileSize.y != map.tileHeight) {
            map.tileWidth = values.tileSize.x;
            map.tileHeight = values.tileSize.y;
            map.needsRebuild = true;
            aspects |= ItemAspect::TileGrid;
        }
        if (values.gap != map.textureGap) {
            map.textureGap = values.gap;
            map.needsRebuild = true;
            aspects |= ItemAspect::TilePalette;
        }
        // Both the item and its drawable point at the texture. They are changed together here and
        // in the branches below, as deleteAsset and setTexture look at the item's pointer.
        if (texture != map.texture) {
            item.texture = texture;
            map.texture = texture;
            aspects |= ItemAspect::Texture;
        }
    } else if (item.sprite) {
        sf::Sprite& sprite = *item.sprite;
        sprite.setColor(item.color);
        if (sprite.getTextureRect() != values.textureRect)
            aspects |= ItemAspect::SpriteRect;
        sprite.setTextureRect(values.textureRect);
        // The rectangle has just been set from the values, so the texture is exchanged with the
        // reset switched off; with it on, SFML would widen the rectangle to the whole texture. A
        // sprite cannot be given a null texture, hence the separate way to drop it.
        if (sprite.getTexture() != texture) {
            item.texture = texture;
            if (texture)
                sprite.setTexture(*texture, false);
            else
                orn::dropSpriteTexture(sprite);
            aspects |= ItemAspect::Texture;
        }
    } else if (item.particleSystem) {
        if (item.particleSystem->texture != texture) {
            item.texture = texture;
            item.particleSystem->setTexture(texture);
            aspects |= ItemAspect::Texture;
        }
    }
    // No aspect means that nothing differed, and the recorder is dropped unused. The key "values:"
    // plus the name lets successive edits of one item's values share a key.
    result.aspects = aspects;
    result.changed = aspects != 0;
    if (result.changed)
        record(recorder.finish("Edit " + name, "values:" + name));
    return result;
}

EditResult LevelEdits::setTexture(const std::string& name, const std::string& textureAsset) {
    finishStroke();
    EditResult result = started(EditKind::SetTexture, name);
    Object* item = scene.items.find(name);
    if (!item)
        return refused(result, "no item named " + name);
    // An empty name takes the texture away, while an unknown one is refused. This is stricter than
    // applyItemValues, where an unknown name counts as no texture.
    if (!textureAsset.empty() && !scene.assets.contains(textureAsset))
        return refused(result, "no asset named " + textureAsset);
    const sf::Texture* texture = textureNamed(scene.assets, textureAsset);
    // The item has this texture already, or has none and none was asked for. Nothing is recorded,
    // and this is no refusal.
    if (item->texture == texture)
        return result;
    LevelChange::Recorder recorder(scene);
    recorder.item(name);
    // The item's pointer and the drawable's are set together. A sprite keeps its texture
    // rectangle, so choosing another image does not undo a cut-out the user has made.
    item->texture = texture;
    if (item->tileMap) {
        item->tileMap->texture = texture;
    } else if (item->sprite) {
        if (texture)
            item->sprite->setTexture(*texture, false);
        else
            orn::dropSpriteTexture(*item->sprite);
    } else if (item->particleSystem) {
        item->particleSystem->setTexture(texture);
    }
    result.changed = true;
    result.aspects = ItemAspect::Texture;
    record(recorder.finish("Set texture of " + name));
    return result;
}

EditResult LevelEdits::setShader(const std::string& name, ShaderStage stage, const std::string& shaderAsset) {
    finishStroke();
    EditResult result = started(EditKind::SetShader, name);
    Object* item = scene.items.find(name);
    if (!item)
        return refused(result, "no item named " + name);
    // Null for an empty name and for an unknown one, so the test below looks at the name as well:
    // empty takes the shader away, unknown is refused, and so is an asset made for the other
    // stage.
    Asset* shader = assetNamed(scene.assets, shaderAsset);
    const EntryKind stageKind = stage == ShaderStage::Fragment ? KindFragmentShader : KindVertexShader;
    if (!shaderAsset.empty() && (!shader || shader->kind != stageKind))
        return refused(result, "no shader asset of that stage named " + shaderAsset);
    LevelChange::Recorder recorder(scene);
    // Captured first, because giveShader empties the value buffer of the stage. The snapshot is
    // what lets undo bring back the old shader together with its uniform values.
    recorder.item(name);
    result.changed = giveShader(*item, stage, shader, scene.shaderErrorText);
    result.aspects = result.changed ? ItemAspect::Shader : 0;
    if (result.changed)
        record(recorder.finish("Set shader of " + name));
    return result;
}

EditResult LevelEdits::setUniformValues(const std::string& name, ShaderStage stage,
                                        const std::vector<std::uint8_t>& values) {
    finishStroke();
    EditResult result = started(EditKind::UniformValues, name);
    Object* item = scene.items.find(name);
    if (!item)
        return refused(result, "no item named " + name);
    std::vector<std::uint8_t>& buffer = stage == ShaderStage::Fragment ? item->fragmentValues : item->vertexValues;
    // The same bytes again record nothing, so repeated calls with unchanged values do not fill the
    // history.
    if (buffer == values)
        return result;
    LevelChange::Recorder recorder(scene);
    recorder.item(name);
    // Assigned in place: the Properties panel keeps a pointer to the buffer.
    buffer.assign(values.begin(), values.end());
    result.changed = true;
    result.aspects = ItemAspect::UniformValues;
    // The key names the item but not the stage, so fragment and vertex values of one item share
    // it.
    record(recorder.finish("Uniform values of " + name, "uniforms:" + name));
    return result;
}

EditResult LevelEdits::setTextureSmooth(const std::string& name, bool smooth) {
    finishStroke();
    EditResult result = started(EditKind::TextureFlags, name);
    Asset* asset = scene.assets.find(name);
    if (!asset)
        return refused(result, "no asset named " + name);
    result.changed = asset->texture.isSmooth() != smooth;
    if (!result.changed)
        return result;
    // The step keeps both switches on each side, though just one is changed here, and reads the
    // "after" values back from the texture instead of taking them from the argument.
    auto step = std::make_unique<TextureFlags>();
    step->name = name;
    step->smoothBefore = asset->texture.isSmooth();
    step->repeatedBefore = asset->texture.isRepeated();
    asset->texture.setSmooth(smooth);
    step->smoothAfter = asset->texture.isSmooth();
    step->repeatedAfter = asset->texture.isRepeated();
    record(std::move(step));
    return result;
}

EditResult LevelEdits::setTextureRepeated(const std::string& name, bool repeated) {
    finishStroke();
    EditResult result = started(EditKind::TextureFlags, name);
    Asset* asset = scene.assets.find(name);
    if (!asset)
        return refused(result, "no asset named " + name);
    result.changed = asset->texture.isRepeated() != repeated;
    if (!result.changed)
        return result;
    // Built as in setTextureSmooth, with the repeat switch as the one that changes.
    auto step = std::make_unique<TextureFlags>();
    step->name = name;
    step->smoothBefore = asset->texture.isSmooth();
    step->repeatedBefore = asset->texture.isRepeated();
    asset->texture.setRepeated(repeated);
    step->smoothAfter = asset->texture.isSmooth();
    step->repeatedAfter = asset->texture.isRepeated();
    record(std::move(step));
    return result;
}

// ---- tiles ----------------------------------------------------------------------

namespace {

// Finds the tile map of an item for the tile edits below. On null the refusal is already in
// `result`. The item keeps ownership of the map, so the pointer is for the running edit only.
TileMap* tileMapOf(Registry<Object>& items, const std::string& name, EditResult& result) {
    Object* item = items.find(name);
    if (!item || !item->tileMap) {
        result.refusal = "no tile map named " + name;
        return nullptr;
    }
    return item->tileMap.get();
}

} // namespace

// One sample of a brush stroke. The map changes at once, but nothing goes to the history: the
// stroke fields remember which map and size the stroke is on and what each touched cell held
// before, until endStroke makes a step of them.
TilePaintResult LevelEdits::paintTile(const std::string& name, sf::Vector2f worldPoint, TileCell tile) {
    Object* item = scene.items.find(name);
    if (!item || !item->tileMap)
        return TilePaintResult{};
    TileMap& map = *item->tileMap;
    if (strokeMap != name || strokeSize != sf::Vector2u(map.width, map.height)) {
        // A stroke on another map (or a map of another size) starts afresh.
        if (!strokeMap.empty() && strokeMap != name)
            endStroke(strokeMap);
        // The cell indices of a stroke are x * height + y, so they mean something only for the
        // grid size noted here. Cells gathered at another size would name other cells and are
        // dropped.
        strokeMap = name;
        strokeSize = sf::Vector2u(map.width, map.height);
        strokeCells.clear();
        strokeTouched.clear();
    }
    // The cell's index before the stroke first touched it: what undo puts back.
    const sf::Vector2f point = map.getInverseTransform().transformPoint(worldPoint);
    // The point is in the map's own coordinates. Besides the map's size, the lengths of the
    // columns are tested, because the cell is read directly in the next line.
    sf::Vector2u cell;
    const bool inside = tileAtPoint(map, point, cell) && cell.x < map.tiles.size() && cell.y < map.tiles[cell.x].size();
    // Read before ::paintTile overwrites the cell.
    const TileCell old = inside ? map.cell(cell.x, cell.y) : TileCell{};
    const TilePaintResult result = ::paintTile(map, point, tile);
    if (inside && result.changed) {
        // With a height of 10, the cell (3, 4) has the index 34. The insertion succeeds the first
        // time only, so a cell painted from 5 to 7 and then to 9 keeps 5 as the value undo puts
        // back. The product is formed in std::size_t so that its range can be checked before it is
        // narrowed.
        const std::size_t index = static_cast<std::size_t>(cell.x) * map.height + cell.y;
        if (index <= std::numeric_limits<std::uint32_t>::max() &&
            strokeTouched.insert(static_cast<std::uint32_t>(index)).second)
            strokeCells.emplace_back(static_cast<std::uint32_t>(index), old);
    }
    return result;
}

// Fills the gap between two samples of a fast brush. A missing map is left to paintTile, which
// answers with an empty result; a tile size of zero goes there too, because it would be a divisor
// below.
TilePaintResult LevelEdits::paintLine(const std::string& name, sf::Vector2f from, sf::Vector2f to, TileCell tile) {
    const Object* item = scene.items.find(name);
    if (!item || !item->tileMap || item->tileMap->tileWidth == 0 || item->tileMap->tileHeight == 0)
        return paintTile(name, to, tile);
    const TileMap& map = *item->tileMap;
    // Cells are counted in the map's own coordinates; each is painted through
    // its centre where the map's transform puts it.
    const sf::Transform& toWorld = map.getTransform();
    const sf::Vector2f start = map.getInverseTransform().transformPoint(from);
    const sf::Vector2f end = map.getInverseTransform().transformPoint(to);
    const double w = map.tileWidth, h = map.tileHeight;
    // floor, not a cast, because points left of or above the map are negative: -0.5 tiles belongs
    // to cell -1, while a cast would give 0. With tiles 32 wide, x = 70 lies in cell 2.
    const double fx = std::floor(start.x / w), fy = std::floor(start.y / h);
    const double tx = std::floor(end.x / w), ty = std::floor(end.y / h);
    // The longer of the two distances in cells, which is how many steps the line takes. The limit
    // below grows with the map: 20 by 10 cells allow 4 * 30 + 8 = 128. The negated test also sends
    // a span that is not a number to the single cell.
    const double span = std::max(std::fabs(tx - fx), std::fabs(ty - fy));
    // A jump from far outside the map (or no move at all) paints the end only.
    if (!(span >= 1.0) || span > 4.0 * (double(map.width) + map.height) + 8.0)
        return paintTile(name, to, tile);
    // Every cell of the line between the two cells (Bresenham), each painted
    // through its centre, the end cell last.
    const long long x1 = static_cast<long long>(tx), y1 = static_cast<long long>(ty);
    TilePaintResult all;
    forEachCellOnLine(static_cast<long long>(fx), static_cast<long long>(fy), x1, y1, [&](long long x, long long y) {
        // Half a cell is added to reach the centre: cell 2 with tiles 32 wide gives 80. The result
        // is turned into world coordinates because paintTile expects those and converts them back.
        const sf::Vector2f centre = toWorld.transformPoint(
            sf::Vector2f(static_cast<float>((double(x) + 0.5) * w), static_cast<float>((double(y) + 0.5) * h)));
        // The end cell is painted through `to` itself, so it is the same cell a single paintTile
        // call would have hit, whatever rounding the detour over the centre brings.
        const TilePaintResult one = paintTile(name, x == x1 && y == y1 ? to : centre, tile);
        all.touched = all.touched || one.touched;
        all.changed = all.changed || one.changed;
    });
    return all;
}

namespace {

// Cells painted one by one patch their own vertices; beyond this many the
// map is rebuilt once instead (the draw compares column by column).
constexpr std::size_t PatchedCellsPerCall = 1024;

// Writes `cells` into the map; with `oldValue` each cell's value before its
// first change is handed over. Returns whether any cell changed.
template <typename OnChange>
bool writeCells(TileMap& map, const std::vector<CellValue>& cells, OnChange onChange) {
    // Decided by the length of the list, before it is known how many of its cells will change.
    const bool patch = cells.size() <= PatchedCellsPerCall;
    bool changed = false;
    for (const CellValue& c : cells) {
        // Cells outside the grid are skipped, so callers may pass shapes that reach over the edge.
        // The real column lengths are tested as well as the map's size.
        if (c.x >= map.width || c.y >= map.height || c.x >= map.tiles.size() || c.y >= map.tiles[c.x].size())
            continue;
        const TileCell old = map.cell(c.x, c.y);
        // An equal cell is passed over, so `onChange` hears of real changes only. It is called
        // before the write. A cell listed twice with different values is reported twice, the
        // second time with the first new value, which is why the callers keep the first report.
        if (old == c.value)
            continue;
        onChange(c.x, c.y, old);
        changed = true;
        if (patch) {
            map.setCell(c.x, c.y, c.value);
        } else {
            map.tiles[c.x][c.y] = c.value.tile;
            // The grid of flips exists only once a cell needs it. It is written if the new value
            // is turned, or if the old one was and has to be reset; a map of unturned tiles is
            // spared the second grid.
            if (c.value.flip != 0 || map.flipAt(c.x, c.y) != 0) {
                // A flip grid that does not have the map's width is brought to it, with every
                // column filled up to the map's height by zeros, which mean unturned.
                if (map.flips.size() != map.width) {
                    map.flips.resize(map.width);
                    for (auto& column : map.flips)
                        column.resize(map.height, 0);
                }
                map.flips[c.x][c.y] = c.value.flip;
            }
        }
    }
    // The direct writes above went past the map's vertices, so they are rebuilt as a whole.
    if (changed && !patch)
        map.needsRebuild = true;
    return changed;
}

} // namespace

// Paints a list of cells given by their indices. It is part of the same stroke as paintTile: both
// share the stroke fields, so a stroke may mix the two and still become one step.
TilePaintResult LevelEdits::paintCells(const std::string& name, const std::vector<CellValue>& cells) {
    Object* item = scene.items.find(name);
    if (!item || !item->tileMap)
        return TilePaintResult{};
    TileMap& map = *item->tileMap;
    if (strokeMap != name || strokeSize != sf::Vector2u(map.width, map.height)) {
        if (!strokeMap.empty() && strokeMap != name)
            endStroke(strokeMap);
        strokeMap = name;
        strokeSize = sf::Vector2u(map.width, map.height);
        strokeCells.clear();
        strokeTouched.clear();
    }
    // `touched` is true as soon as one listed cell lies in the map, even if it had the value
    // already; `changed` needs a cell that really got another value.
    TilePaintResult result;
    for (const CellValue& c : cells)
        result.touched = result.touched || (c.x < map.width && c.y < map.height);
    // The first value reported for a cell is kept and later ones are ignored, across all the calls
    // of the stroke.
    result.changed = writeCells(map, cells, [&](std::uint32_t x, std::uint32_t y, TileCell old) {
        const std::size_t index = static_cast<std::size_t>(x) * map.height + y;
        if (index <= std::numeric_limits<std::uint32_t>::max() &&
            strokeTouched.insert(static_cast<std::uint32_t>(index)).second)
            strokeCells.emplace_back(static_cast<std::uint32_t>(index), old);
    });
    return result;
}

// Writes a finished set of cells as one step of its own. The stroke fields are not used:
// finishStroke has closed whatever was open, and the old values are gathered locally.
EditResult LevelEdits::setCells(const std::string& name, const std::vector<CellValue>& cells, const std::string& text) {
    finishStroke();
    EditResult result = started(EditKind::PaintCells, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    // The step stores a cell as a 32-bit index, so a map with more cells is refused before
    // anything is written. The product is formed in 64 bits, since it could overflow in 32.
    if (static_cast<std::uint64_t>(map->width) * map->height > std::numeric_limits<std::uint32_t>::max())
        return refused(result, "the map has too many cells for one step");
    // Each cell's value before the gesture, once (a cell listed twice keeps
    // its first old value).
    std::vector<std::pair<std::uint32_t, TileCell>> old;
    std::unordered_set<std::uint32_t> seen;
    writeCells(*map, cells, [&](std::uint32_t x, std::uint32_t y, TileCell before) {
        const auto index = static_cast<std::uint32_t>(static_cast<std::size_t>(x) * map->height + y);
        if (seen.insert(index).second)
            old.emplace_back(index, before);
    });
    // The new values are read from the map, so this has to follow writeCells. A null step means
    // that there is nothing to record.
    auto step = TileCells::fromStroke(name, old, *map, text.empty() ? "Paint " + name : text);
    result.changed = step != nullptr;
    result.aspects = result.changed ? ItemAspect::Tiles : 0;
    if (step) {
        // Sealed before the push so that the step stays apart from the one before it.
        history.seal();
        record(std::move(step));
    }
    return result;
}

// Every edit that may record a step calls this first: a stroke still open
// becomes its own step before the edit's, so undoing everything takes the
// painted cells back too (a step recorded in between would otherwise put them
// under the later edit's "before"). Shader rebuilds record nothing and leave
// the stroke open.
void LevelEdits::finishStroke() {
    if (!strokeMap.empty())
        endStroke(strokeMap);
}

// Does what finishStroke does but hands the result to the caller. With no stroke open the result
// is a default one, without a name.
EditResult LevelEdits::endOpenStroke() {
    EditResult result;
    if (!strokeMap.empty())
        result = endStroke(strokeMap);
    return result;
}

// Turns the open stroke into a step. The cells have been in the map since they were painted, so
// this pairs the remembered old values with the map's present ones and changes no cell.
EditResult LevelEdits::endStroke(const std::string& name) {
    EditResult result = started(EditKind::EndStroke, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    std::unique_ptr<TileCells> step;
    // A step is made only if the stroke was on this map and the grid still has the size it was
    // painted at. At another size the stored indices would point at other cells, so the stroke is
    // dropped without a step.
    if (strokeMap == name && strokeSize == sf::Vector2u(map->width, map->height))
        step = TileCells::fromStroke(name, strokeCells, *map, "Paint " + name);
    // `name` may be a reference to strokeMap itself, as finishStroke passes it. From here on it
    // can be empty and must not be read; the result and the step were given their names above.
    strokeMap.clear();
    strokeSize = sf::Vector2u();
    strokeCells.clear();
    strokeTouched.clear();
    result.changed = step != nullptr;
    result.aspects = result.changed ? ItemAspect::Tiles : 0;
    if (step) {
        history.seal(); // a stroke is a step of its own
        record(std::move(step));
    }
    return result;
}

// Whole-map tile edits: one step holding the cells that changed.
namespace {

template <typename Edit>
bool editCells(TileMap& map, const std::string& name, const std::string& text, History& history, Edit edit) {
    // Runs `edit` on the map and records the cells that differ afterwards. Both grids are copied
    // first, because the edit may alter any cell and does not say which.
    const TileGrid before = map.tiles;
    const TileFlipGrid beforeFlips = map.flips;
    if (!edit())
        return false;
    // The edit may report work that leaves each cell as it was. The comparison then gives null,
    // nothing is recorded, and the caller is told that nothing changed.
    auto step = TileCells::between(name, before, beforeFlips, map, text);
    const bool changed = step != nullptr;
    if (step) {
        history.seal();
        history.push(std::move(step));
    }
    return changed;
}

} // namespace

EditResult LevelEdits::fillTiles(const std::string& name, TileCell tile) {
    finishStroke();
    EditResult result = started(EditKind::FillTiles, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    // The :: selects the free function that does the work; the plain name would mean this method.
    result.changed = editCells(*map, name, "Fill " + name, history, [&] { return ::fillTiles(*map, tile); });
    result.aspects = result.changed ? ItemAspect::Tiles : 0;
    return result;
}

// `from` is a bare tile index while `to` is a whole cell with its flip, so the replacement sets
// how the tile is turned as well.
EditResult LevelEdits::replaceTiles(const std::string& name, std::uint16_t from, TileCell to) {
    finishStroke();
    EditResult result = started(EditKind::ReplaceTiles, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    result.changed =
        editCells(*map, name, "Replace tiles of " + name, history, [&] { return ::replaceTiles(*map, from, to); });
    result.aspects = result.changed ? ItemAspect::Tiles : 0;
    return result;
}

EditResult LevelEdits::shiftTiles(const std::string& name, TileShift direction) {
    finishStroke();
    EditResult result = started(EditKind::ShiftTiles, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    // Refused before editCells, which would copy both grids for nothing.
    if (direction == TileShift::None)
        return refused(result, "no direction to shift in");
    result.changed = editCells(*map, name, "Shift " + name, history, [&] { return ::shiftTiles(*map, direction); });
    result.aspects = result.changed ? ItemAspect::Tiles : 0;
    return result;
}

EditResult LevelEdits::resizeTileMap(const std::string& name, sf::Vector2i size) {
    finishStroke();
    EditResult result = started(EditKind::ResizeTileMap, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    // Compared after clamping: asking for 600 by 500 on a map of 500 by 500 is no change and
    // records nothing.
    const sf::Vector2u clamped(static_cast<unsigned>(std::clamp(size.x, 1, 500)),
                               static_cast<unsigned>(std::clamp(size.y, 1, 500)));
    if (clamped == sf::Vector2u(map->width, map->height))
        return result;
    LevelChange::Recorder recorder(scene);
    // The grid is kept whole, because a smaller size cuts cells off and undo has to bring them
    // back.
    recorder.item(name, true);
    map->resize(clamped);
    map->needsRebuild = true;
    result.changed = true;
    result.aspects = ItemAspect::TileGrid;
    auto step = recorder.finish("Resize " + name);
    // Marks the step as one of this map's tiles, so tileStepToUndo and tileStepToRedo recognise
    // it. A LevelChange otherwise does not say that it belongs to a tile map.
    if (step)
        step->tileStepOf = name;
    record(std::move(step));
    return result;
}

EditResult LevelEdits::importTileMap(const std::string& name, const std::string& path) {
    finishStroke();
    EditResult result = started(EditKind::ImportTileMap, name);
    TileMap* map = tileMapOf(scene.items, name, result);
    if (!map)
        return result;
    LevelChange::Recorder recorder(scene);
    // Captured with the grid before the file is read, as the import writes straight into this map.
    recorder.item(name, true);
    std::string why;
    if (!map->importFile(path, &why))
        return refused(result, "\"" + path + "\" is not a tile map file that can be read: " + why);
    result.changed = true;
    // An import can bring other cells, another grid size and another palette tile size, so all
    // three aspects are reported without finding out which of them differ.
    result.aspects = ItemAspect::Tiles | ItemAspect::TileGrid | ItemAspect::TilePalette;
    auto step = recorder.finish("Import into " + name);
    if (step)
        step->tileStepOf = name;
    record(std::move(step));
    return result;
}

EditResult LevelEdits::importTmx(const orn::TmxImport& plan, const std::string& levelFolder, sf::Vector2f origin,
                                 orn::TmxImportResult& imported, std::string& reason, std::vector<std::string>* notes) {
    finishStroke();
    EditResult result = started(EditKind::ImportTmx, std::string());
    LevelChange::Recorder recorder(scene);
    // The names the import will give its entries are not known here, so they are found afterwards
    // by comparing with what existed before.
    recorder.watchNewEntries();
    recorder.levelData(); // the map's properties and the objects' types
    // Takes the notes when the caller does not want them, so importTmx has a list to write to in
    // either case.
    std::vector<std::string> ownNotes;
    const bool done = orn::importTmx(scene, plan, levelFolder, origin, imported, reason, notes ? *notes : ownNotes);
    // Whatever was made before an import stopped is a step as well: undo takes it away.
    auto change = recorder.finish("Import TMX map");
    result.changed = change != nullptr;
    if (change) {
        change->keepSelection = true;
        record(std::move(change));
    }
    // The refusal is set directly, since refused() would clear `changed`. An import that stopped
    // halfway can thus report both: a reason, and a change that undo can take back.
    if (!done)
        result.refusal = reason;
    // Lists the created items first and the import's other entries after them.
    result.affected = imported.items;
    result.affected.insert(result.affected.end(), imported.entries.begin(), imported.entries.end());
    return result;
}

// ---- particles -------------------------------------------------------------------

EditResult LevelEdits::setParticleParameters(const std::string& name, const ParticleParameters& parameters) {
    finishStroke();
    EditResult result = started(EditKind::ParticleParameters, name);
    Object* item = scene.items.find(name);
    if (!item || !item->particleSystem)
        return refused(result, "no particle system named " + name);
    LevelChange::Recorder recorder(scene);
    // Captured before the parameters are applied, though it is not known yet whether they differ.
    // If they do not, the recorder is simply dropped. The merge key lets the small steps of one
    // adjustment share a key.
    recorder.item(name);
    result.changed = applyParticleParameters(*item->particleSystem, parameters);
    result.aspects = result.changed ? ItemAspect::Particles : 0;
    if (result.changed)
        record(recorder.finish("Particle parameters of " + name, "particles:" + name));
    return result;
}

EditResult LevelEdits::setParticleDesign(const std::string& name, const ParticleDesign& design) {
    finishStroke();
    EditResult result = started(EditKind::ParticleDesign, name);
    Object* item = scene.items.find(name);
    if (!item || !item->particleSystem)
        return refused(result, "no particle system named " + name);
    // A copy is normalised and then compared with the design in use. Comparing the caller's form
    // directly could record a step for a design that is the same apart from its arrangement.
    ParticleDesign sorted = design;
    sorted.normalise();
    if (item->particleSystem->design() == sorted)
        return result;
    LevelChange::Recorder recorder(scene);
    recorder.item(name);
    item->particleSystem->setDesign(sorted);
    result.changed = true;
    result.aspects = ItemAspect::Particles;
    record(recorder.finish("Particle design of " + name, "particle_design:" + name));
    return result;
}

// ---- shaders ---------------------------------------------------------------------

EditResult LevelEdits::reloadShader(const std::string& name) {
    // Reloads the asset alone. It is given no scene, so the items that use the shader are not
    // touched here; rebuildShaderUsers brings them up to date. Neither leaves a step on the
    // history.
    EditResult result = started(EditKind::ReloadShader, name);
    Asset* asset = scene.assets.find(name);
    if (!asset || !isShaderKind(asset->kind))
        return refused(result, "no shader asset named " + name);
    if (!reloadShaderAsset(scene.shaderErrorText, *asset))
        return refused(result, "the shader does not compile");
    result.changed = true;
    return result;
}

EditResult LevelEdits::rebuildShaderUsers(const std::string& name) {
    EditResult result = started(EditKind::RebuildShaderUsers, name);
    Asset* asset = scene.assets.find(name);
    if (!asset)
        return refused(result, "no asset named " + name);
    for (auto& [itemName, item] : scene.items) {
        // An item counts as a user only in the stage the asset belongs to. For a texture there are
        // no such items, and the result is simply unchanged.
        if (!usesInItsStage(item, *asset))
            continue;
        // The new source may have other uniforms, so the buffer is brought to the shader's present
        // size before the item's program is built. Unlike giveShader, this does not empty the
        // buffer first.
        resizeValues(asset->kind == KindFragmentShader ? item.fragmentValues : item.vertexValues, asset->uniformBytes);
        loadItemShader(scene.shaderErrorText, item);
        result.affected.push_back(itemName);
    }
    result.changed = !result.affected.empty();
    return result;
}

// Meant to be called again and again: it looks for shader files written within the last second,
// compiles them, and refreshes the items that use them. It returns one result for each shader that
// compiled, even if no item uses it.
std::vector<EditResult> LevelEdits::checkShaderFiles(long long now, bool quiet) {
    std::vector<EditResult> results;
    for (auto& [assetName, asset] : scene.assets) {
        if (!isShaderKind(asset.kind) || asset.outsideRoot)
            continue;
        // For a file written at second 100, a call at 101 still takes it up and a call at 102 does
        // not. Calls further apart than that can miss a change, and calls close together may
        // compile one change twice.
        long long written = 0;
        if (!fileio::lastWriteSeconds(asset.path, written) || now - written > 1)
            continue; // unreadable or not just changed: skipped this pass
        // Noted before compiling, so that a quiet pass can tell its own message from one that was
        // there already. Only its own is cleared below; an older message still waits for the user.
        const bool wasEmpty = scene.shaderErrorText.empty();
        bool compiled = false;
        {
            // Compiled as a trial first. The asset's uniforms and source are replaced only on
            // success, so a shader saved in a broken state leaves the asset and its items as they
            // were.
            ErrorCapture capture(scene.shaderErrorText);
            compiled = testCompile(asset.path, asset.kind);
            if (compiled) {
                discoverUniforms(asset);
                readSource(asset.path, asset.source); // the "Source code" section shows the new text
            }
        }
        if (wasEmpty && quiet && !scene.shaderErrorText.empty())
            scene.shaderErrorText.clear();
        if (!compiled)
            continue;
        EditResult result = started(EditKind::ShaderFileChanged, assetName);
        for (auto& [itemName, item] : scene.items) {
            if (!usesInItsStage(item, asset))
                continue;
            // Uses the size discoverUniforms has just found, so it has to come after the trial
            // above and before the item's program is built.
            resizeValues(asset.kind == KindFragmentShader ? item.fragmentValues : item.vertexValues,
                         asset.uniformBytes);
            buildItemShader(item);
            result.affected.push_back(itemName);
        }
        result.changed = true;
        results.push_back(result);
    }
    return results;
}

// ---- history ---------------------------------------------------------------------

EditResult LevelEdits::historyStep(bool forward) {
    EditResult result;
    result.kind = forward ? EditKind::Redo : EditKind::Undo;
    // A stroke still being painted is finished first: it is the newest step.
    if (!strokeMap.empty())
        endStroke(strokeMap);
    // Tested after the stroke has ended, since that may have added the very step that undo is to
    // take.
    if (forward ? !history.canRedo() : !history.canUndo())
        return refused(result, forward ? "nothing to redo" : "nothing to undo");
    // The history keeps the command; this pointer is used just to ask it for its text and focus.
    Command* step = forward ? history.redo(scene) : history.undo(scene);
    result.changed = step != nullptr;
    if (step) {
        // `from` carries the step's menu text here, not an item's name.
        result.from = step->text();
        // focus() wants to know whether the step was undone, hence the negation. After undoing a
        // rename of A to B it answers A, after redoing it B. The item may be gone, as after
        // undoing its creation, and then the result has no name.
        const std::string focus = step->focus(!forward);
        if (!focus.empty() && scene.items.contains(focus))
            result.name = focus;
    }
    return result;
}

// Gives the text of the next undo step if that step concerns the tiles of this map, and an empty
// string otherwise. It changes nothing, so it can be asked at any time.
std::string LevelEdits::tileStepToUndo(const std::string& name) const {
    // A stroke still open on the map is the step undo takes first.
    if (!name.empty() && strokeMap == name && !strokeCells.empty())
        return "Paint " + name;
    const Command* step = history.nextUndo();
    return step && !name.empty() && step->tileMap() == name ? step->text() : std::string();
}

std::string LevelEdits::tileStepToRedo(const std::string& name) const {
    // A stroke on whichever map counts here, as the history is one for the whole level.
    if (strokeOpen())
        return std::string(); // ending the stroke drops what could be redone
    const Command* step = history.nextRedo();
    return step && !name.empty() && step->tileMap() == name ? step->text() : std::string();
}

EditResult LevelEdits::undo() { return historyStep(false); }

EditResult LevelEdits::redo() { return historyStep(true); }
