#pragma once
// EditableLevel: the level as its edits (LevelEdits), the history's commands
// (LevelChange.h) and the TMX import change it. It is the level model (items,
// assets, game data) with the entry operations those are made of; the
// editor's Scene implements them, because creating and erasing entries also
// keeps its own references right (the selection, the Properties panel).
//
// The edits and the history name only this, never the Scene: the Scene holds
// the edits and the Properties panel, and they reach the level through here,
// so no class below the Scene depends on it.
#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "model/EntryKind.h"
#include "model/LevelModel.h"
#include "model/Object.h"

namespace sf {
class Texture;
}

class EditableLevel : public LevelModel {
public:
    ~EditableLevel() override = default;

    Object* findItem(const std::string& name) { return items.find(name); }
    // World bounds of an item: its pick outline under its drawable transform
    // (a marker's own bounds).
    static sf::FloatRect worldBounds(const Object& item);

    // Kind 1, 2 or 6: makes item `name` (created if absent) that kind with the
    // item's current texture. True when a drawable was created.
    virtual bool createItem(const std::string& name, EntryKind kind) = 0;
    // Whether `name` is an item of another kind than `kind` (creating `kind`
    // under that name is refused).
    virtual bool nameTakenByOtherKind(const std::string& name, EntryKind kind) const = 0;
    // Kinds 1, 2, 6: an item textured with the image at `path`; kind 3: a texture
    // asset; kinds 4, 5: a shader asset (test-compiled first). True on success.
    virtual bool createFromFile(const std::string& name, const std::string& path, EntryKind kind) = 0;
    // Duplicates an item under the next free numbered name (written to
    // `newName`, when given). False when the source is missing or no name
    // could be made.
    virtual bool duplicateItem(const std::string& name, std::string* newName) = 0;
    // Erase an entry; nothing is left pointing at it.
    virtual bool eraseItem(const std::string& name) = 0;
    virtual bool eraseAsset(const std::string& name) = 0;
    // Name of the texture asset whose texture is `texture`, "None" when none matches.
    virtual std::string textureAssetName(const sf::Texture* texture) const = 0;
};
