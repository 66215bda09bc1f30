/*
 * Keeps track of which items and assets of a level are selected, mirrors the shown one in the
 * Properties panel's state, and creates, copies, erases, picks and draws entries. Items and assets
 * live in two registries keyed by name. Each item's `selected` flag holds the selection, while
 * selectedName and selectedKind name the one entry the panel follows. Items point straight at
 * their assets' textures and shaders, so erasing first drops those pointers and then the registry
 * entry. Tile edit mode has to be left before selectedName changes, because the map being edited
 * is found through that name.
 */
#include "scene/Scene.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <algorithm>
#include <cctype>

#include "io/ImageLoading.h"
#include "model/Naming.h"
#include "particles/ParticleSystem.h"
#include "scene/TransformType.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

// The members are built in the order the header declares them: `edits` exists before its address
// goes to the panel, and the panel exists before `properties` is bound to it. The setting and
// gizmo pointers are stored as given, so what they point at must outlive the scene.
Scene::Scene(TransformType* gizmoRef, bool* autoUpdate, bool* quiet, bool* allowMultipleTabs, PanelMaker makePanel)
    : edits(*this),
      panel(makePanel ? makePanel(&assets, &edits, allowMultipleTabs, &shaderErrorText)
                      : std::make_unique<PropertiesPanel>(&assets, &edits, allowMultipleTabs, &shaderErrorText)),
      properties(*panel),
      autoUpdateShaders(autoUpdate),
      quietAutoUpdate(quiet),
      gizmo(gizmoRef) {}

void Scene::useTimeSource(const orn::TimeSource& source) {
    shaderClock.use(source);
    reloadTimer.use(source);
}

Scene::~Scene() = default;

// ---- selection ------------------------------------------------------------

Object& Scene::selectedItem() {
    // While an asset is selected, selectedName holds an asset's name, which must not be looked up
    // among the items. With KindNone the lookup still runs, so the item last shown is returned for
    // as long as it exists.
    if (isAssetKind(selectedKind))
        return emptyItem;
    Object* item = items.find(selectedName);
    return item ? *item : emptyItem;
}

std::string Scene::textureAssetName(const sf::Texture* texture) const {
    if (!texture)
        return "None";
    // Compares addresses, not contents: items point at the texture stored inside the asset itself,
    // so two assets loaded from equal images remain distinct.
    for (const auto& [name, asset] : assets)
        if (&asset.texture == texture)
            return name;
    return "None";
}

std::string Scene::shaderAssetName(const Asset* asset) const {
    const std::string* name = assets.nameOf(asset);
    return name ? *name : "None";
}

std::string Scene::selectedTextureName() { return textureAssetName(selectedItem().texture); }
std::string Scene::selectedVertexShaderName() { return shaderAssetName(selectedItem().vertexShader); }
std::string Scene::selectedFragmentShaderName() { return shaderAssetName(selectedItem().fragmentShader); }

void Scene::setHighlight(Object& item) {
    // The fill is fully transparent, so the item stays visible inside its yellow frame.
    item.outline.setFillColor(sf::Color(0, 0, 0, 0));
    item.outline.setOutlineColor(sf::Color(255, 255, 0, 255));
    item.outline.setOutlineThickness(6.f);
    // The size is in the drawable's own units, before any transform. A map 10 tiles wide with
    // 32-pixel tiles gets an outline 320 wide. A particle system gets a fixed 50 by 50 square, and
    // a marker keeps the outline size it already has.
    if (item.sprite) {
        const sf::IntRect rect = item.sprite->getTextureRect();
        item.outline.setSize(sf::Vector2f(static_cast<float>(rect.width), static_cast<float>(rect.height)));
    } else if (item.tileMap) {
        item.outline.setSize(sf::Vector2f(static_cast<float>(item.tileMap->width * item.tileMap->tileWidth),
                                          static_cast<float>(item.tileMap->height * item.tileMap->tileHeight)));
    } else if (item.particleSystem) {
        item.outline.setSize(sf::Vector2f(50.f, 50.f));
    }
}

void Scene::loadPanelFrom(Object& item, const std::string& name) {
    properties.loadFrom(item, name, textureAssetName(item.texture), shaderAssetName(item.fragmentShader),
                        shaderAssetName(item.vertexShader));
    // With several items selected the panel edits the values they share.
    properties.sharedCount = 1;
    // Reset before the early return below, so an unselected item never shows the count or mixed
    // marks of an earlier multiple selection.
    properties.mixedFields = 0;
    if (!item.selected)
        return;
    // The others are compared with the values shown.
    std::size_t count = 0;
    std::uint32_t mixed = 0;
    for (const auto& [other, object] : items)
        if (object.selected) {
            ++count;
            // Each comparison is against the shown item and the resulting bits accumulate. If one
            // other item differs in field A and another in field B, both A and B end up marked as
            // mixed.
            if (&object != &item)
                mixed |= differingSharedFields(item, object);
        }
    if (count > 1) {
        properties.sharedCount = count;
        properties.mixedFields = mixed;
    }
}

// Handles both outcomes of the caller's toggle. If the flag is now set, the item is highlighted
// and its kind recorded; if it was cleared, selectedKind becomes KindNone while the name and the
// panel still follow the item. The other entries are deselected either way.
void Scene::select(const std::string& name, EntryKind kind) {
    if (properties.editMode) {
        properties.editMode = false;
        // This must run before selectedName and selectedKind are overwritten, since selectedItem()
        // finds the map that was being edited through them.
        Object& previous = selectedItem();
        if (previous.tileMap)
            previous.tileMap->editView = false;
    }
    Object* item = items.find(name);
    if (item && item->selected) {
        selectedKind = kind;
        setHighlight(*item);
    } else {
        selectedKind = KindNone;
    }
    selectedName = name;
    if (item)
        loadPanelFrom(*item, name);
    for (auto& [other, object] : items)
        if (other != name)
            object.selected = false;
    for (auto& [other, asset] : assets)
        if (other != name)
            asset.selected = false;
}

void Scene::selectAsset(const std::string& name) {
    Asset* asset = assets.find(name);
    if (!asset)
        return;
    // As in select(), the edited map is looked up while selectedName still names it. Once the
    // asset's kind is stored, selectedItem() would return the empty item and the map would stay in
    // its edit view.
    if (properties.editMode) {
        Object& previous = selectedItem();
        if (previous.tileMap)
            previous.tileMap->editView = false;
    }
    // A second click on the same asset switches it off again. The panel fields below are filled in
    // both cases, so the panel keeps showing the asset after it is deselected.
    asset->selected = !asset->selected;
    selectedKind = asset->selected ? asset->kind : KindNone;
    // The "Source code" section shows the shader file as it is now, also for
    // a shader no item uses (only item shader builds read it otherwise).
    if (asset->selected && isShaderKind(asset->kind))
        readSource(asset->path, asset->source);
    selectedName = name;
    properties.assetName = name;
    // Points at the texture inside the asset and is null for shaders. eraseAsset therefore has the
    // panel forget the asset before the entry is destroyed.
    properties.texture = asset->kind == KindTexture ? &asset->texture : nullptr;
    properties.chosenTexture = properties.texture;
    properties.textureName = name;
    properties.editMode = false;
    for (auto& [other, object] : items)
        object.selected = false;
    for (auto& [other, entry] : assets)
        if (other != name)
            entry.selected = false;
}

void Scene::clearSelection() {
    // Without a selection there is no map to edit: leave tile edit mode and let
    // the map be drawn in its place again.
    if (properties.editMode) {
        Object& previous = selectedItem();
        if (previous.tileMap)
            previous.tileMap->editView = false;
        properties.editMode = false;
    }
    for (auto& [name, item] : items)
        item.selected = false;
    for (auto& [name, asset] : assets)
        asset.selected = false;
    // selectedName is left alone, so code that needs to know whether something is selected must
    // test the kind or the flags, not the name.
    selectedKind = KindNone;
}

// ---- several selected items --------------------------------------------------

std::vector<std::string> Scene::selectedItemNames() const {
    std::vector<std::string> names;
    for (const auto& [name, item] : items)
        if (item.selected)
            names.push_back(name);
    return names;
}

std::vector<std::string> Scene::gestureItemNames() const {
    std::vector<std::string> names;
    for (const auto& [name, item] : items)
        if (item.selected && !item.locked)
            names.push_back(name);
    return names;
}

std::size_t Scene::selectedItemCount() const {
    std::size_t count = 0;
    for (const auto& [name, item] : items)
        count += item.selected ? 1 : 0;
    return count;
}

void Scene::toggleInSelection(const std::string& name) {
    Object* item = items.find(name);
    if (!item)
        return;
    // A plain select() is enough here: it deselects everything but this item, assets included. The
    // path further down has to keep the other items' flags, so it cannot use select().
    if (isAssetKind(selectedKind) || selectedKind == KindNone) {
        // An asset, or nothing, was selected: the item starts the selection.
        item->selected = !item->selected;
        select(name, item->kind);
        return;
    }
    // Even adding an item ends tile editing, since the shown entry is about to change. The map is
    // fetched through the old selectedName.
    if (properties.editMode) {
        properties.editMode = false;
        if (TileMap* map = selectedItem().tileMap.get())
            map->editView = false;
    }
    for (auto& [other, asset] : assets)
        asset.selected = false;
    item->selected = !item->selected;
    if (item->selected) {
        setHighlight(*item);
        selectedName = name;
        selectedKind = item->kind;
        loadPanelFrom(*item, name);
        return;
    }
    // Taking out an item that the panel does not show leaves the shown name and kind as they are.
    if (name != selectedName)
        return;
    // The panel showed the item taken out: it shows the first one left.
    for (auto& [other, object] : items)
        if (object.selected) {
            selectedName = other;
            selectedKind = object.kind;
            loadPanelFrom(object, other);
            return;
        }
    selectedKind = KindNone;
}

// Unknown names and items that hold no entry are skipped. If none of the names is usable, an `add`
// call leaves the existing item selection alone, while a replacing call has already emptied it.
void Scene::selectItems(const std::vector<std::string>& names, bool add) {
    // Assets and items are not selected together, so a selected asset is cleared even when adding.
    if (!add || isAssetKind(selectedKind))
        clearSelection();
    const std::string* last = nullptr;
    for (const std::string& name : names) {
        Object* item = items.find(name);
        if (!item || !item->holdsEntry())
            continue;
        if (!item->selected) {
            item->selected = true;
            setHighlight(*item);
        }
        // Points into the caller's vector, which outlives this call. It is set for items that were
        // already selected too, so the last usable name becomes the shown one.
        last = &name;
    }
    if (!last)
        return;
    if (properties.editMode) {
        properties.editMode = false;
        if (TileMap* map = selectedItem().tileMap.get())
            map->editView = false;
    }
    // The lookup cannot fail here, because `last` is set only after the same name was found above.
    Object& shown = *items.find(*last);
    selectedName = *last;
    selectedKind = shown.kind;
    loadPanelFrom(shown, *last);
}

void Scene::selectAllItems() {
    std::vector<std::string> names;
    // Applies the same visibility, lock and marker conditions as itemsTouching and pickItem, so
    // hidden markers and locked items are not swept in. The last match in registry order becomes
    // the one the panel shows.
    for (const auto& [name, item] : items)
        if (item.visible && !item.locked && (item.hasDrawable() || (item.marker && markersShown)))
            names.push_back(name);
    selectItems(names, false);
}

sf::Vector2f Scene::moveReference(const std::vector<std::string>& names) const {
    // A single item is measured from its position, which need not be its top-left corner when its
    // origin or rotation is set. A missing item, or one without a transform, gives (0, 0).
    if (names.size() == 1) {
        const Object* item = items.find(names.front());
        const sf::Transformable* t = item ? item->transformable() : nullptr;
        return t ? t->getPosition() : sf::Vector2f();
    }
    bool any = false;
    float left = 0.f, top = 0.f;
    for (const std::string& name : names) {
        const Object* item = items.find(name);
        if (!item || !item->holdsEntry())
            continue;
        const sf::FloatRect b = worldBounds(*item);
        // The first item seeds the corner; starting the minimum from 0 would pin it there for
        // items at positive coordinates. Bounds starting at (40, 90) and (100, 20) give (40, 20),
        // a point that need not be a corner of either item.
        left = any ? std::min(left, b.left) : b.left;
        top = any ? std::min(top, b.top) : b.top;
        any = true;
    }
    return sf::Vector2f(left, top);
}

sf::FloatRect Scene::selectionBounds() const {
    bool any = false;
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
    for (const auto& [name, item] : items) {
        if (!item.selected || !item.holdsEntry())
            continue;
        const sf::FloatRect b = worldBounds(item);
        // The first rectangle seeds all four edges, and later ones only widen them. A 20 by 20
        // item at (10, 10) and a 10 by 10 item at (50, 0) give edges 10, 0, 60 and 30, so the
        // result starts at (10, 0) and measures 50 by 30.
        if (!any) {
            left = b.left, top = b.top, right = b.left + b.width, bottom = b.top + b.height;
            any = true;
        } else {
            left = std::min(left, b.left), top = std::min(top, b.top);
            right = std::max(right, b.left + b.width), bottom = std::max(bottom, b.top + b.height);
        }
    }
    return sf::FloatRect(left, top, right - left, bottom - top);
}

std::vector<std::string> Scene::itemsTouching(const sf::FloatRect& area) const {
    std::vector<std::string> names;
    for (const auto& [name, item] : items) {
        if (!item.visible || item.locked || !(item.hasDrawable() || (item.marker && markersShown)))
            continue;
        const sf::FloatRect b = worldBounds(item);
        // The inclusive comparisons let touching edges count: an area spanning x from 0 to 10
        // catches an item that starts at x = 10, if they also meet vertically. `area` must have a
        // non-negative width and height, so a band dragged up or left has to be normalised by the
        // caller.
        if (b.left <= area.left + area.width && area.left <= b.left + b.width && b.top <= area.top + area.height &&
            area.top <= b.top + b.height)
            names.push_back(name);
    }
    return names;
}

void Scene::refreshProperties() {
    if (isAssetKind(selectedKind))
        return;
    if (Object* item = items.find(selectedName))
        loadPanelFrom(*item, selectedName);
}

void Scene::refreshMovedProperties() {
    if (isAssetKind(selectedKind))
        return;
    Object* item = items.find(selectedName);
    if (!item)
        return;
    // Saved and put back around the load instead of calling loadPanelFrom, which would compare all
    // the selected items again on each call.
    const std::size_t count = properties.sharedCount;
    const std::uint32_t mixed = properties.mixedFields;
    properties.loadFrom(*item, selectedName, textureAssetName(item->texture), shaderAssetName(item->fragmentShader),
                        shaderAssetName(item->vertexShader));
    properties.sharedCount = count;
    properties.mixedFields = mixed;
}

void Scene::setOrigin(const sf::Vector2f& point) {
    if (isAssetKind(selectedKind))
        return;
    if (!items.contains(selectedName))
        return;
    // Goes through `edits` like other user changes, after which the panel is reloaded to show the
    // resulting values.
    edits.setOrigin(selectedName, point);
    refreshProperties();
}

// ---- creation -------------------------------------------------------------

namespace {

// Builds the drawable from what the item already holds, so callers set item.texture first. Kinds
// not listed, markers among them, are refused.
bool makeDrawable(Object& item, EntryKind kind) {
    switch (kind) {
    case KindTileMap: return item.makeTileMap();
    case KindSprite: return item.makeSprite();
    case KindParticleSystem: {
        if (!item.makeParticleSystem())
            return false;
        if (item.texture)
            item.particleSystem->setTexture(item.texture);
        return true;
    }
    default: return false;
    }
}

} // namespace

bool Scene::createItem(const std::string& name, EntryKind kind) {
    // An item of another kind is never turned into this one: its kind would
    // disagree with its drawable, and the project file could not hold it.
    if (!isItemKind(kind) || name.empty() || nameTakenByOtherKind(name, kind))
        return false;
    // Creates the entry if absent. An existing item of the same kind is reused: its layer goes
    // back to 0 and its colour to white, while its texture pointer is kept for makeDrawable.
    Object& item = items[name];
    item.layer = 0;
    item.kind = kind;
    item.color = sf::Color::White;
    return makeDrawable(item, kind);
}

bool Scene::nameTakenByOtherKind(const std::string& name, EntryKind kind) const {
    const Object* item = items.find(name);
    if (!item)
        return false;
    // What the item holds decides; the kind field only counts without a drawable.
    const EntryKind held = item->hasDrawable() ? item->drawableKind() : item->marker ? KindMarker : item->kind;
    // An item with neither drawable nor marker, and whose kind field is not an entry kind either,
    // does not block the name.
    return isEntryKind(held) && held != kind;
}

// Items and assets take separate paths. An item gets its texture asset as a side effect, created
// or reused under the key made from the path; the asset kinds ignore `name` and register just the
// file.
bool Scene::createFromFile(const std::string& name, const std::string& path, EntryKind kind) {
    const std::uint64_t used = textureMemory();
    // The comparison guards the unsigned subtraction. With a budget of 100 and 70 used, 30
    // remains; with 120 used the result is 0 rather than a wrapped, enormous number.
    const std::uint64_t allowed = used < textureMemoryBudget() ? textureMemoryBudget() - used : 0;
    const std::string key = assetKey(path);
    if (isItemKind(kind)) {
        // All refusals come before the registries are touched, so a rejected call creates neither
        // an item nor an asset.
        if (name.empty() || !pathIsStorable(path) || nameTakenByOtherKind(name, kind))
            return false;
        Object& item = items[name];
        item.layer = 0;
        item.kind = kind;
        item.color = sf::Color::White;
        Asset& asset = assets[key];
        const sf::Vector2u size = asset.texture.getSize();
        // A texture that already has a size is shared as it is; an empty one means the asset is
        // new or an earlier load failed, so the file is tried. `added` is not set on this path, so
        // the same file can still be added explicitly as an asset later.
        if (size.x == 0 || size.y == 0) {
            if (fileio::loadTextureChecked(path, asset.texture, nullptr, allowed)) {
                asset.path = path;
                asset.kind = KindTexture;
            }
        }
        // Set even when the load failed: the item then points at an empty texture, and the return
        // value reports the drawable, not the image.
        item.texture = &asset.texture;
        return makeDrawable(item, kind);
    }
    if (!pathIsStorable(path))
        return false;
    if (kind == KindTexture) {
        // Recorded before the lookup below creates the entry. Items may already point at an
        // existing asset, so a failed load may erase only an entry made by this call.
        const bool existed = assets.contains(key);
        Asset& asset = assets[key];
        if (asset.added)
            return false;
        if (!fileio::loadTextureChecked(path, asset.texture, nullptr, allowed)) {
            if (!existed)
                assets.erase(key); // a failed add leaves nothing behind
            return false;
        }
        asset.path = path;
        asset.added = true;
        asset.kind = KindTexture;
        return true;
    }
    if (isShaderKind(kind)) {
        const Asset* existing = assets.find(key);
        if (existing && existing->added)
            return false;
        // Compiled before `assets[key]` can create an entry, so unlike the texture path there is
        // nothing to take back on failure.
        if (!testCompile(path, kind))
            return false; // the asset registry stays as it was
        Asset& asset = assets[key];
        asset.path = path;
        asset.added = true;
        asset.kind = kind;
        discoverUniforms(asset);
        readSource(path, asset.source);
        return true;
    }
    return false;
}

bool Scene::duplicateItem(const std::string& name, std::string* newName) {
    Object* source = items.find(name);
    if (!source || !source->holdsEntry())
        return false;
    // The callback reports which names are taken, so the candidate returned is one no item uses.
    const auto candidate = naming::duplicateName(name, [this](const std::string& n) { return items.contains(n); });
    if (!candidate)
        return false;

    // `source` is still read after this insertion, so the registry has to keep existing entries in
    // place when it grows.
    Object& copy = items[*candidate];
    copy.layer = source->layer;
    copy.kind = source->kind;
    copy.texture = source->texture;
    copy.color = source->color;
    if (source->tileMap) {
        copy.makeTileMap();
        copy.tileMap->copyFrom(*source->tileMap);
        // A map duplicated while being edited would otherwise carry its edit view into the copy,
        // which is not the one under edit.
        copy.tileMap->editView = false;
    } else if (source->sprite) {
        // The copied sprite refers to the same texture as the original, matching the copied
        // texture pointer; the image itself is not duplicated.
        copy.sprite = std::make_unique<sf::Sprite>(*source->sprite);
    } else if (source->particleSystem) {
        copy.makeParticleSystem();
        copy.particleSystem->copyParametersFrom(*source->particleSystem);
    } else if (source->marker) {
        copy.marker = std::make_unique<orn::Marker>(*source->marker);
    }
    // The game data goes with the copy: its type and the values it overrides.
    copy.type = source->type;
    copy.properties = source->properties;
    if (newName)
        *newName = *candidate;
    return true;
}

// ---- deletion -------------------------------------------------------------

bool Scene::eraseItem(const std::string& name) {
    Object* item = items.find(name);
    if (!item)
        return false;
    // The panel can hold pointers into the item, so it must let go of them while the item still
    // exists.
    properties.forgetItem(*item);
    return items.erase(name);
}

// The order matters: the panel lets go first, then each item drops its pointers and rebuilds its
// shader, and the entry is destroyed last, when nothing needs its address any more.
bool Scene::eraseAsset(const std::string& name) {
    Asset* asset = assets.find(name);
    if (!asset)
        return false;
    properties.forgetAsset(*asset);
    for (auto& [itemName, item] : items) {
        // Read before forgetAsset, which clears the very pointers compared here.
        const bool hadShader = item.fragmentShader == asset || item.vertexShader == asset;
        // forgetAsset stands first in the condition so that it runs for every item, including
        // those that used the asset just as a texture. The rebuild is limited to items that lost a
        // shader.
        if (item.forgetAsset(*asset) && hadShader)
            loadItemShader(shaderErrorText, item); // rebuilt from what is left, or emptied
    }
    // The item's shader may just have been rebuilt, so a panel that refers to uniform values is
    // loaded again from the item.
    if (properties.fragmentValuesRef || properties.vertexValuesRef)
        refreshProperties();
    return assets.erase(name);
}

void Scene::clearLevel() {
    // Done while the items still exist, so that tile edit mode is left through the map it belongs
    // to.
    clearSelection();
    // The names are copied first because erasing while iterating would change the registry under
    // the loop. Items go before assets, so eraseAsset finds no item left whose shader it would
    // have to rebuild.
    std::vector<std::string> names;
    for (auto& [name, item] : items)
        names.push_back(name);
    for (const std::string& name : names)
        eraseItem(name);
    names.clear();
    for (auto& [name, asset] : assets)
        names.push_back(name);
    for (const std::string& name : names)
        eraseAsset(name);
    selectedName.clear();
    selectedKind = KindNone;
    draggingItem = false;
    dragNames.clear();
    strokeActive = false;
    pressInView = false;
    bandActive = false;
    bandPending = false;
    shaderErrorText.clear();
    // Recorded steps belong to the old level; kept, an undo could apply them to the new one.
    edits.history.clear();
    // The panel's pointers into the level went with its entries (eraseItem,
    // eraseAsset); no request of the old level may reach the new one.
    properties.palette.clear();
    properties.itemChanged = false;
    properties.nameChanged = false;
    properties.vertexReloaded = false;
    properties.fragmentReloaded = false;
    properties.applyUniforms = false;
    properties.clearRequested = false;
    properties.replaceState = PropertiesPanel::ReplaceState::Idle;
    properties.moveRequest = TileShift::None;
    properties.historyRequest = PropertiesPanel::HistoryRequest::None;
    properties.tileMap = nullptr;
    properties.particleSystem = nullptr;
    properties.texture = nullptr;
    properties.chosenTexture = nullptr;
    properties.chosenVertexShader = nullptr;
    properties.chosenFragmentShader = nullptr;
    properties.fragmentValuesRef = nullptr;
    properties.vertexValuesRef = nullptr;
}

void Scene::deleteSelection() {
    if (isAssetKind(selectedKind)) {
        edits.deleteAsset(selectedName);
    } else {
        // A locked item is not deleted by the key.
        std::vector<std::string> names = gestureItemNames();
        // Falls back to the shown name only when no item is flagged at all. If the flagged items
        // are all locked, the count is not zero and nothing is deleted.
        if (names.empty() && selectedItemCount() == 0)
            names.push_back(selectedName);
        // Catches the fallback name too, which did not pass through the lock filter of
        // gestureItemNames. With A locked and B unlocked, both selected, only B is deleted.
        if (const Object* shown = items.find(selectedName); shown && shown->locked)
            names.erase(std::remove(names.begin(), names.end(), selectedName), names.end());
        if (!names.empty())
            edits.deleteItems(names);
    }
    selectedKind = KindNone;
}

// ---- picking --------------------------------------------------------------

Object* Scene::pickItem(const sf::Vector2f& worldPoint, std::string* name) {
    // Goes through the items once per layer from the top down, so the first hit is on the highest
    // layer and, within it, the earliest in registry order. An item on a layer outside -127 to 127
    // is never hit.
    for (int layer = 127; layer > -128; --layer) {
        for (auto& [itemName, item] : items) {
            // Locked items and hidden markers are passed over rather than blocking the click, so
            // an item beneath them can be picked.
            if (!item.visible || item.locked || item.layer != layer || (item.marker && !markersShown))
                continue;
            if (item.contains(worldPoint)) {
                if (name)
                    *name = itemName;
                return &item;
            }
        }
    }
    return nullptr;
}

// ---- drawing --------------------------------------------------------------

void Scene::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // The edited map is drawn alone and with default states, so a transform passed in by the
    // caller does not apply to it. The item is looked up directly because selectedItem() is not
    // const; if it is not found, nothing is drawn.
    if (selectedKind == KindTileMap && properties.editMode) {
        const Object* item = items.find(selectedName);
        if (item && item->tileMap)
            target.draw(*item, sf::RenderStates::Default);
        return;
    }
    drawItems(target, states);
}
