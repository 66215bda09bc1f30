/*
 * Turns a TMX import plan into level entries and gathers a level's entries into the data a TMX
 * export needs. An import first settles every file and item name with plannedNames, then writes
 * the tile strips, makes the tile maps that draw from them, makes the sprites and markers, and
 * only then resolves properties, since these may refer to any object by id. Names, paths and plan
 * entries are matched by index, so their orders must stay in step. The export side reads the level
 * through tmxExportLayers for tile maps and tmxGameData for the other entries. packImageToStrip
 * works without a level, from one image file to another.
 */
#include "scene/TmxScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "io/ImageLoading.h"
#include "io/ImageWriter.h"
#include "io/Paths.h"
#include "model/EntryKind.h"
#include "model/Naming.h"
#include "scene/EditableLevel.h"
#include "tilemap/TileMap.h"

namespace fs = std::filesystem;

namespace orn {

namespace {

constexpr int MaxImportLayer = 100; // the Properties panel's highest z layer

// A path whose state cannot be read (ec is set) counts as existing. The caller then takes the name
// as used up and picks another one instead of writing over something it could not see.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec) || ec;
}

// Whether the image file at `path` holds exactly `image`'s pixels.
bool holdsImage(const std::string& path, const sf::Image& image) {
    // The sizes must match before the pixels are compared, because std::equal takes its length
    // from `image` alone and would read past the end of a smaller `existing`. An unreadable file
    // counts as different.
    sf::Image existing;
    if (!fileio::loadImageChecked(path, existing) || existing.getSize() != image.getSize())
        return false;
    // Four bytes per pixel (RGBA). The cast to std::size_t comes first, so that on a 64-bit build
    // the product is not cut to 32 bits.
    const sf::Vector2u size = image.getSize();
    return std::equal(image.getPixelsPtr(), image.getPixelsPtr() + std::size_t(size.x) * size.y * 4,
                      existing.getPixelsPtr());
}

} // namespace

// Works byte by byte: each byte outside the listed ASCII set becomes one '_', so "my tiles" gives
// "my_tiles.png", and a letter that takes two bytes in UTF-8 gives two underscores. `taken` is
// asked about the whole name with its extension.
std::string stripFileName(const std::string& tilesetName, const std::function<bool(const std::string&)>& taken) {
    std::string base;
    for (char c : tilesetName)
        base.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                               c == '_' || c == '.'
                           ? c
                           : '_');
    // No hidden files, no "." or ".." parts.
    while (!base.empty() && base.front() == '.')
        base.erase(0, 1);
    // Reached with an empty tileset name or one made of dots alone, such as "..".
    if (base.empty())
        base = "tileset";
    // The limit applies to the base alone; the number and ".png" come on top of it.
    if (base.size() > 64)
        base.resize(64);
    // The plain name is tried first, then numbers from 2: with "grass.png" and "grass_2.png"
    // taken, the result is "grass_3.png".
    std::string name = base + ".png";
    for (int n = 2; taken(name) && n < 100000; ++n)
        name = base + "_" + std::to_string(n) + ".png";
    return name;
}

// Makes an item name from a layer's or object's name: whitespace becomes '_', safeItemName has its
// turn, and a name the level already holds is numbered. Only the level is looked at here; clashes
// between two names of the same import are settled by plannedNames.
std::string layerItemName(const EditableLevel& scene, const std::string& layerName) {
    std::string name = layerName.empty() ? std::string("Layer") : layerName;
    naming::replaceSpaces(name);
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            c = '_';
    // This has to run before the lookup below, because the cleaned name is the one that will be
    // used as the key.
    name = naming::safeItemName(std::move(name)); // a layer "../x" names no file outside the level
    if (!scene.items.contains(name))
        return name;
    const auto numbered =
        naming::duplicateName(name, [&scene](const std::string& candidate) { return scene.items.contains(candidate); });
    // duplicateName may find no name; the one with '_' added is not checked here, which is why
    // plannedNames tests the result again in a loop.
    return numbered ? *numbered : name + "_";
}

// For callers that need no object names. They are still worked out and then dropped, so the other
// two lists are the same as in the full form.
void plannedNames(const EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder,
                  std::vector<std::string>& stripFiles, std::vector<std::string>& itemNames) {
    std::vector<std::string> objectNames;
    plannedNames(scene, plan, levelFolder, stripFiles, itemNames, objectNames);
}

// Fills the three lists in the order of plan.strips, plan.layers and plan.objects, one name for
// each, so index i means the same thing in the plan and in the list. It reads the level and the
// folder but changes neither. A caller can therefore show the names first, and importTmx comes to
// the same ones while level and folder stay as they are.
void plannedNames(const EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder,
                  std::vector<std::string>& stripFiles, std::vector<std::string>& itemNames,
                  std::vector<std::string>& objectNames) {
    objectNames.clear();
    stripFiles.clear();
    itemNames.clear();
    std::set<std::string> files;
    // `files` holds the names given out in this plan, so two tilesets called "grass" get
    // "grass.png" and "grass_2.png" even before either file exists. The set's insert returns the
    // place of the stored name, which is copied into the list.
    for (const TmxStrip& strip : plan.strips)
        stripFiles.push_back(*files
                                  .insert(stripFileName(strip.tilesetName,
                                                        [&](const std::string& name) {
                                                            // A file holding this very strip (the map imported
                                                            // before) is used again, never rewritten.
                                                            return files.count(name) != 0 ||
                                                                   (fileExists(levelFolder + "/" + name) &&
                                                                    !holdsImage(levelFolder + "/" + name, strip.image));
                                                        }))
                                  .first);
    // Shared by layers and objects, since both become entries of scene.items and need names that
    // differ from each other. Layers come first, so an object named like a layer is the one that
    // is numbered.
    std::set<std::string> names;
    for (const TmxLayerImport& layer : plan.layers) {
        std::string name = layerItemName(scene, layer.name);
        // Two layers of one name: the second is numbered on.
        while (names.count(name) != 0 || scene.items.contains(name)) {
            // The candidate is tested against the names of this plan as well as the level. The
            // loop around it goes on until the name is free in both, which also covers the '_'
            // fallback.
            const auto next = naming::duplicateName(name, [&](const std::string& candidate) {
                return names.count(candidate) != 0 || scene.items.contains(candidate);
            });
            name = next ? *next : name + "_";
        }
        names.insert(name);
        itemNames.push_back(name);
    }
    for (const TmxObjectImport& object : plan.objects) {
        // An object without a name is called after its type, and one without either becomes
        // "Object"; further ones are numbered by the loop below.
        std::string name = layerItemName(scene, !object.name.empty()   ? object.name
                                                : !object.type.empty() ? object.type
                                                                       : std::string("Object"));
        while (names.count(name) != 0 || scene.items.contains(name)) {
            const auto next = naming::duplicateName(name, [&](const std::string& candidate) {
                return names.count(candidate) != 0 || scene.items.contains(candidate);
            });
            name = next ? *next : name + "_";
        }
        names.insert(name);
        objectNames.push_back(name);
    }
}

namespace {

// The path of `path` (resolved by the reader) relative to `folder` ('/'
// separators), or relative to the working folder when `folder` is empty.
std::string relativeTo(const std::string& path, const std::string& folder) {
    // The error_code forms keep a file system error from throwing. The base is made absolute
    // because lexically_relative compares text only: "/game/img/a.png" against "/game/levels"
    // gives "../img/a.png". When no relative form exists, as for a relative `path` or another
    // drive, the result is empty and `path` is returned unchanged.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder.empty() ? std::string(".") : folder, ec), ec);
    const fs::path relative = fs::path(path).lexically_relative(base);
    return relative.empty() ? path : relative.generic_string();
}

// The level properties of an import: references resolved to the entries'
// names, files made relative to the level folder.
orn::PropertyList finished(const TmxProperties& properties, const std::map<std::uint32_t, std::string>& entryOfId,
                           const std::string& levelFolder, const std::string& owner, std::vector<std::string>& notes) {
    orn::PropertyList list = properties.list;
    for (orn::Property& property : list)
        if (auto* file = std::get_if<orn::FilePath>(&property.value); file && !file->path.empty())
            file->path = relativeTo(file->path, levelFolder);
    // Each reference names its property by index, so the list must keep the reader's order up to
    // here. An id without an entry leaves the value as the reader set it and adds a note.
    for (const auto& [index, id] : properties.objectRefs) {
        const auto target = entryOfId.find(id);
        if (target != entryOfId.end())
            list[index].value = orn::ItemRef{target->second};
        else
            notes.push_back(owner + ": property \"" + list[index].name + "\" refers to object " +
                            std::to_string(id) + ", which was not imported; it refers to nothing");
    }
    return list;
}

// `incoming` into `list`: a property of the same name is replaced in its place, the others added.
void mergeInto(orn::PropertyList& list, const orn::PropertyList& incoming) {
    // Level properties (music, gravity) merged with (gravity, wind) give (music, gravity, wind),
    // with the incoming gravity. The order the level had is kept.
    for (const orn::Property& property : incoming) {
        if (orn::Property* same = orn::findProperty(list, property.name))
            *same = property;
        else
            list.push_back(property);
    }
}

} // namespace

bool saveImageWhole(const sf::Image& image, const std::string& path) { return fileio::saveImage(image, path).written; }

bool importTmx(EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder, sf::Vector2f origin,
               TmxImportResult& result, std::string& reason) {
    // For callers that do not show notes: objects left out and references not resolved then go
    // unreported.
    std::vector<std::string> notes;
    return importTmx(scene, plan, levelFolder, origin, result, reason, notes);
}

// Returns false with `reason` set at the first strip that cannot be written or tile map that
// cannot be made. The strips and maps finished before that stay, and `result` lists them. An
// object whose image cannot be used does not stop the import; it is left out with a note.
bool importTmx(EditableLevel& scene, const TmxImport& plan, const std::string& levelFolder, sf::Vector2f origin,
               TmxImportResult& result, std::string& reason, std::vector<std::string>& notes) {
    result = TmxImportResult();
    std::vector<std::string> stripFiles, itemNames, objectNames;
    plannedNames(scene, plan, levelFolder, stripFiles, itemNames, objectNames);
    // Filled from the plan before any object exists, so references may point forward as well as
    // back. Id 0 is not entered, and of two objects with the same id the first one counts, as
    // emplace does not replace.
    std::map<std::uint32_t, std::string> entryOfId;
    for (std::size_t i = 0; i < plan.objects.size(); ++i)
        if (plan.objects[i].id != 0)
            entryOfId.emplace(plan.objects[i].id, objectNames[i]);
    // Sized for all strips so that layer.strip can index it directly. The path of an unused strip
    // stays empty, and no layer reads it.
    std::vector<std::string> stripPaths(plan.strips.size());
    for (std::size_t i = 0; i < plan.strips.size(); ++i) {
        // Strips no layer uses are not written.
        const bool used = std::any_of(plan.layers.begin(), plan.layers.end(),
                                      [i](const TmxLayerImport& layer) { return layer.strip == i; });
        if (!used)
            continue;
        stripPaths[i] = levelFolder + "/" + stripFiles[i];
        // A file that already holds these pixels is listed in the result like a written one, so
        // stripFiles means the strips in use, not the files written.
        if (fileExists(stripPaths[i]) && holdsImage(stripPaths[i], plan.strips[i].image)) {
            result.stripFiles.push_back(stripPaths[i]);
            continue;
        }
        if (!saveImageWhole(plan.strips[i].image, stripPaths[i])) {
            reason = "the strip \"" + stripPaths[i] + "\" could not be written";
            return false;
        }
        result.stripFiles.push_back(stripPaths[i]);
    }
    for (std::size_t l = 0; l < plan.layers.size(); ++l) {
        const TmxLayerImport& layer = plan.layers[l];
        const TmxStrip& strip = plan.strips[layer.strip];
        const std::string& name = itemNames[l];
        if (!scene.createFromFile(name, stripPaths[layer.strip], KindTileMap)) {
            reason = "the tile map \"" + name + "\" could not be made";
            // Clears the name, so that a map that could not be completed does not stay in the
            // level.
            scene.eraseItem(name);
            return false;
        }
        Object& item = *scene.findItem(name);
        TileMap& map = *item.tileMap;
        map.textureTileWidth = strip.tileWidth;
        map.textureTileHeight = strip.tileHeight;
        map.textureGap = 0;
        map.sheetColumns = strip.sheetColumns;
        map.tileWidth = layer.tileWidth;
        map.tileHeight = layer.tileHeight;
        // The size is set before the cells, so that resizing cannot change the imported tiles and
        // flips, which replace both arrays whole.
        map.resize(sf::Vector2u(layer.width, layer.height));
        map.tiles = layer.tiles;
        map.flips = layer.flips;
        map.setPosition(origin + layer.position);
        // The limit is applied before the cast because a signed 8-bit value ends at 127: layer 300
        // becomes 100, where the cast alone would give 44.
        item.layer = static_cast<std::int8_t>(std::min<std::size_t>(layer.layer, MaxImportLayer));
        item.visible = layer.visible;
        // Opacity 0.5 gives 127.5, which lround takes to 128. Values outside 0 to 1 are clamped
        // first, as they would not fit the 8-bit alpha.
        item.color.a = static_cast<sf::Uint8>(std::lround(std::clamp(layer.opacity, 0.f, 1.f) * 255.f));
        // The item and its map each hold a colour, so both are set here.
        map.color = item.color;
        map.needsRebuild = true;
        result.items.push_back(name);
    }

    // The entries first, then every property: a reference names an entry
    // only when the import made it.
    std::vector<std::pair<Object*, const TmxObjectImport*>> made;
    // Counted per image, so that a map with hundreds of objects from one image gives one note and
    // not hundreds.
    std::map<std::string, std::size_t> outsideRoot; // image -> tile objects left out for it
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const TmxObjectImport& object = plan.objects[i];
        const std::string& name = objectNames[i];
        const std::string owner = "Object " + std::to_string(object.id) + " (" + name + ")";
        Object* entry = nullptr;
        if (object.sprite) {
            // The path is made relative to the working folder here, not to the level folder, and
            // the check below uses that same empty root.
            const std::string image = relativeTo(object.imagePath, std::string());
            if (!fileio::outsideFilesAllowed() && !fileio::liesInside(image, std::string())) {
                ++outsideRoot[object.imagePath];
                continue;
            }
            // The order matters: findItem's result is only used once createFromFile has succeeded.
            // A texture of width 0 counts as unreadable too, since the scale further down divides
            // by the tile's size.
            if (!scene.createFromFile(name, image, KindSprite) || !scene.findItem(name)->sprite ||
                !scene.findItem(name)->texture || scene.findItem(name)->texture->getSize().x == 0) {
                scene.eraseItem(name);
                notes.push_back(owner + ": its image \"" + image + "\" cannot be read; left out");
                continue;
            }
            entry = scene.findItem(name);
            sf::Sprite& sprite = *entry->sprite;
            const sf::Vector2u textureSize = entry->texture->getSize();
            sf::IntRect rect = object.rect;
            // A rect without area stands for the whole image.
            if (rect.width <= 0 || rect.height <= 0)
                rect = sf::IntRect(0, 0, static_cast<int>(textureSize.x), static_cast<int>(textureSize.y));
            sprite.setTextureRect(rect);
            const sf::Vector2f tile(static_cast<float>(rect.width), static_cast<float>(rect.height));
            // A display size of 0 or less on an axis means the tile's own size there, which gives
            // a scale of 1 on that axis.
            const sf::Vector2f shown(object.displaySize.x > 0.f ? object.displaySize.x : tile.x,
                                     object.displaySize.y > 0.f ? object.displaySize.y : tile.y);
            // Tiled anchors a tile object at its bottom left and flips the
            // tile in place: the flipped side's corner is the anchor.
            sprite.setOrigin(object.flipX ? tile.x : 0.f, object.flipY ? 0.f : tile.y);
            // Example: a 16x16 tile shown at 32x48 with flipX has its origin at (16, 16) and a
            // scale of (-2, 3). Its left edge lands at (0 - 16) * -2 = 32 and its right edge at 0,
            // so the mirrored tile still covers the 32 units to the right of the anchor and the 48
            // above it.
            sprite.setScale((object.flipX ? -1.f : 1.f) * shown.x / tile.x, (object.flipY ? -1.f : 1.f) * shown.y / tile.y);
            sprite.setPosition(origin + object.position);
            sprite.setRotation(object.rotation);
            entry->color.a = static_cast<sf::Uint8>(std::lround(std::clamp(object.opacity, 0.f, 1.f) * 255.f));
            sprite.setColor(entry->color);
        } else {
            // A marker needs no file, so its entry is made straight in the map. makeMarker has to
            // come before the lines that write through entry->marker.
            entry = &scene.items[name];
            entry->kind = KindMarker;
            entry->makeMarker(object.shape);
            entry->color = sf::Color(255, 170, 0); // as markers made in the editor
            entry->marker->size = object.size;
            // Without points in the plan, the marker keeps those it has after makeMarker.
            if (!object.points.empty())
                entry->marker->points = object.points;
            entry->marker->transform.setPosition(origin + object.position);
            entry->marker->transform.setRotation(object.rotation);
        }
        entry->layer = static_cast<std::int8_t>(std::min<std::size_t>(object.layer, MaxImportLayer));
        entry->visible = object.visible;
        entry->type = object.type;
        // A type the level does not know yet is added without properties of its own. Later objects
        // of that type find it, so it is added once.
        if (!object.type.empty() && !orn::findType(scene.types, object.type))
            scene.types.push_back(orn::ItemType{object.type, {}});
        result.entries.push_back(name);
        // The pointer is used after further entries have been added, so this relies on scene.items
        // leaving its entries in place when it grows. The pairs are needed because left-out
        // objects break the match between result.entries and plan.objects.
        made.emplace_back(entry, &object);
    }
    for (const auto& [image, count] : outsideRoot)
        notes.push_back(std::to_string(count) + (count == 1 ? " tile object" : " tile objects") + " left out: the image \"" +
                        image + "\" lies outside the level's root folder");
    // Drops the ids of objects that were left out, so references to them end as notes and not as
    // names of missing entries. The planned names were free in the level before the import, so a
    // name found now was made by it. erase returns the next position, which is why the loop head
    // has no step.
    for (auto it = entryOfId.begin(); it != entryOfId.end();)
        it = scene.items.contains(it->second) ? std::next(it) : entryOfId.erase(it);
    // Index l fits both lists: the layer loop adds one item per layer or ends the import.
    for (std::size_t l = 0; l < result.items.size(); ++l)
        scene.findItem(result.items[l])->properties = finished(plan.layers[l].properties, entryOfId, levelFolder,
                                                               "Layer \"" + plan.layers[l].name + "\"", notes);
    // The map's properties are merged, because the level may have its own; the new entries simply
    // take theirs over.
    mergeInto(scene.levelProperties, finished(plan.properties, entryOfId, levelFolder, "The map", notes));
    for (const auto& [entry, object] : made)
        entry->properties = finished(object->properties, entryOfId, levelFolder,
                                     "Object " + std::to_string(object->id), notes);
    return true;
}

// Collects the tile maps for an export, or just the one called `itemName` when that is not empty;
// no match gives an empty list. Each result points at the item's own map without owning it, so it
// must be used before the item is erased.
std::vector<TmxExportLayer> tmxExportLayers(EditableLevel& scene, const std::string& itemName) {
    std::vector<std::pair<int, TmxExportLayer>> found;
    for (auto& [name, item] : scene.items) {
        if (!item.tileMap || (!itemName.empty() && name != itemName))
            continue;
        TmxExportLayer layer;
        layer.name = name;
        layer.map = item.tileMap.get();
        layer.visible = item.visible;
        layer.opacity = static_cast<float>(item.color.a) / 255.f;
        layer.z = item.layer;
        layer.properties = orn::effectiveProperties(scene.types, item.type, item.properties);
        if (item.texture) {
            const std::string asset = scene.textureAssetName(item.texture);
            // The texture's path and size are set together, and only for a texture whose asset has
            // a file path. Otherwise both keep their defaults.
            if (const Asset* entry = scene.assets.find(asset); entry && !entry->path.empty()) {
                layer.texturePath = entry->path;
                layer.textureSize = item.texture->getSize();
            }
        }
        found.emplace_back(item.layer, std::move(layer));
    }
    // Lowest z first. The sort is stable, so maps on the same layer keep the order they have in
    // scene.items: z values 2, 0, 2 come out as 0, then the first 2, then the second.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TmxExportLayer> layers;
    for (auto& entry : found)
        layers.push_back(std::move(entry.second));
    return layers;
}

// Copies the level's properties and its entries other than tile maps. The objects stay in the
// order of scene.items and are not sorted; each carries its z instead.
TmxGameData tmxGameData(EditableLevel& scene, const std::string& levelFolder) {
    TmxGameData data;
    data.levelFolder = levelFolder;
    data.levelProperties = scene.levelProperties;
    for (auto& [name, item] : scene.items) {
        if (item.tileMap || !item.holdsEntry())
            continue;
        TmxExportObject object;
        object.name = name;
        object.type = item.type;
        object.z = item.layer;
        object.visible = item.visible;
        object.properties = orn::effectiveProperties(scene.types, item.type, item.properties);
        // The whole matrix is stored along with its parts, as rotation and scale cannot always be
        // read back from it: a half turn and a scale of (-1, -1) give the same matrix.
        if (const sf::Transformable* transformable = item.transformable()) {
            object.transform = transformable->getTransform();
            object.rotation = transformable->getRotation();
            object.scale = transformable->getScale();
            object.position = transformable->getPosition();
        }
        // The first match decides the kind: marker, then sprite, and an entry with neither is
        // exported as a particle system.
        if (item.marker) {
            object.kind = TmxExportObject::Kind::Marker;
            object.shape = item.marker->shape;
            object.size = item.marker->size;
            object.points = item.marker->points;
        } else if (item.sprite) {
            object.kind = TmxExportObject::Kind::Sprite;
            object.rect = item.sprite->getTextureRect();
            object.color = item.sprite->getColor();
            if (item.texture) {
                const std::string asset = scene.textureAssetName(item.texture);
                if (const Asset* entry = scene.assets.find(asset); entry && !entry->path.empty()) {
                    object.texturePath = entry->path;
                    object.textureSize = item.texture->getSize();
                }
            }
        } else {
            object.kind = TmxExportObject::Kind::ParticleSystem;
        }
        data.objects.push_back(std::move(object));
    }
    return data;
}

// Loads, checks, packs and saves in that order, so nothing is written unless the strip is
// complete. Each failure sets its own `reason`; on success `reason` is left as it was.
bool packImageToStrip(const std::string& imagePath, const GridLayout& layout, const std::string& stripPath,
                      std::uint32_t maxStripWidth, std::string& reason) {
    sf::Image image;
    std::string why;
    if (!fileio::loadImageChecked(imagePath, image, &why)) {
        reason = "the image cannot be read (" + why + ")";
        return false;
    }
    // Tested before packing so that a tile size that does not fit, such as 32x32 tiles in a 20x20
    // image, gets its own message and is not reported as a strip that is too wide.
    if (gridTileCount(image.getSize().x, image.getSize().y, layout) == 0) {
        reason = "the image holds no whole tile of that size";
        return false;
    }
    sf::Image strip;
    if (!packWholeGrid(image, layout, strip, maxStripWidth)) {
        reason = "the tiles make a strip wider than a texture can be";
        return false;
    }
    if (!saveImageWhole(strip, stripPath)) {
        reason = "\"" + stripPath + "\" could not be written";
        return false;
    }
    return true;
}

} // namespace orn
