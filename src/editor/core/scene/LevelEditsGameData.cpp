// LevelEdits for the level's game data: custom properties, item types and
// markers (see LevelEdits.h). Each edit is one LevelChange step: the items
// it concerns and, for the level's own properties and the types table, the
// level's data before and after.
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "model/Naming.h"
#include "scene/EditableLevel.h"
#include "scene/LevelChange.h"
#include "scene/LevelEdits.h"

namespace {

// Makes the changes to properties, types and markers that a level's history can undo. A method
// starts an EditResult, looks up what it will change, and returns early with a refusal or, for a
// value that is already there, with nothing to record. Otherwise it hands gameDataStep two
// callbacks, one naming the parts to capture and one making the change, and passes the resulting
// step to record. The callbacks work on pointers and iterators found beforehand, so nothing may
// grow or reorder those containers between the lookup and the change. Marker geometry goes through
// markerEdit, which adds the marker lookup.
EditResult started(EditKind kind, const std::string& name) {
    EditResult result;
    result.kind = kind;
    result.name = name;
    return result;
}

// Takes the result by value, so what the caller has filled in already (kind, name, from) stays in
// the refused copy.
EditResult refused(EditResult result, const std::string& why) {
    result.changed = false;
    result.refusal = why;
    return result;
}

// Wording for menu texts and refusals. An item goes by its bare name, so a type gets the word
// "type" in front to tell the two apart when they share a name.
std::string ownerText(const PropertyOwner& owner) {
    switch (owner.kind) {
    case PropertyOwner::Kind::Item: return owner.name;
    case PropertyOwner::Kind::Level: return "the level";
    case PropertyOwner::Kind::Type: return "type " + owner.name;
    }
    return std::string();
}

// Puts the kind's number before the name, so an item and a type that are both called "door" get
// different keys and their edits are not merged into one step.
std::string ownerKey(const PropertyOwner& owner) {
    return std::to_string(static_cast<int>(owner.kind)) + ":" + owner.name;
}

// Only an item's properties live in the item itself. The properties of the level and the defaults
// of a type are both captured as level data.
void recordOwner(LevelChange::Recorder& recorder, const PropertyOwner& owner) {
    if (owner.kind == PropertyOwner::Kind::Item)
        recorder.item(owner.name);
    else
        recorder.levelData();
}

// What a game-data step is called in the history: its menu text, the key
// that merges it with the next step of that key (a widget dragged), and
// whether undoing it keeps the selection as it is (edits of the types table).
struct StepName {
    std::string text;
    // The defaults let an edit pass just its text. An edit that needs keepSelection but no merging
    // has to spell out the empty key to reach the third field.
    std::string mergeKey = std::string();
    bool keepSelection = false;
};

// The one shape of a game-data edit: `parts` names what takes part (items,
// the level's data) and the recorder captures it; `apply` changes it (or
// refuses, saying why, before changing anything); the recorder captures it
// again and the step, when anything changed, is what the caller records.
// `result` gets the refusal, or `aspects` and whether anything changed.
std::unique_ptr<LevelChange> gameDataStep(EditableLevel& scene, EditResult& result, std::uint32_t aspects,
                                          const std::function<void(LevelChange::Recorder&)>& parts,
                                          const std::function<bool(std::string&)>& apply, const StepName& name) {
    // The recorder must be told its parts before apply runs, since it needs the state from before
    // the change.
    LevelChange::Recorder recorder(scene);
    parts(recorder);
    std::string why;
    // A refusal leaves here without finishing the recorder, so no step exists and the caller hands
    // record a null pointer.
    if (!apply(why)) {
        result = refused(result, why);
        return nullptr;
    }
    result.aspects = aspects;
    std::unique_ptr<LevelChange> step = recorder.finish(name.text, name.mergeKey);
    // A successful apply can still end without a step when the captured data came out the same, so
    // changed follows the step and not the return value of apply.
    result.changed = step != nullptr;
    if (step && name.keepSelection)
        step->keepSelection = true;
    return step;
}

// The parts of an edit of `owner`'s properties.
std::function<void(LevelChange::Recorder&)> ownerParts(const PropertyOwner& owner) {
    // Captures the owner by copy, so the returned function does not depend on how long the
    // caller's reference lives.
    return [owner](LevelChange::Recorder& recorder) { recordOwner(recorder, owner); };
}

void levelDataParts(LevelChange::Recorder& recorder) { recorder.levelData(); }

bool holdsWhiteSpace(const std::string& text) {
    // The cast matters for bytes above 127: where char is signed they would be negative, and
    // std::isspace is undefined for negative values other than EOF.
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Names of properties and types are quoted in the file: any text but an empty one.
bool validName(const std::string& name) { return !name.empty(); }

} // namespace

// Finds the list an edit works on. A null return comes with the refusal already written into
// result for an unknown type or item, so callers just return result. The pointer leads into the
// live level, which means that writing through it is the edit itself and belongs inside an apply
// callback.
orn::PropertyList* LevelEdits::propertiesOf(const PropertyOwner& owner, EditResult& result) {
    switch (owner.kind) {
    case PropertyOwner::Kind::Level: return &scene.levelProperties;
    case PropertyOwner::Kind::Type:
        if (orn::ItemType* type = orn::findType(scene.types, owner.name))
            return &type->defaults;
        result.refusal = "no type named " + owner.name;
        return nullptr;
    case PropertyOwner::Kind::Item:
        // An item that exists but holds no entry is refused with the same words as a missing one.
        if (Object* item = scene.items.find(owner.name); item && item->holdsEntry())
            return &item->properties;
        result.refusal = "no item named " + owner.name;
        return nullptr;
    }
    return nullptr;
}

// ---- properties ----------------------------------------------------------------

EditResult LevelEdits::addProperty(const PropertyOwner& owner, const std::string& name, orn::PropertyType type) {
    // Refuses a name that is taken instead of overwriting its value; setProperty is the call that
    // overwrites.
    EditResult result = started(EditKind::AddProperty, owner.name);
    orn::PropertyList* list = propertiesOf(owner, result);
    if (!list)
        return result;
    if (!validName(name))
        return refused(result, "a property needs a name");
    if (orn::findProperty(*list, name))
        return refused(result, ownerText(owner) + " has a property named " + name + " already");
    orn::PropertyValue value = orn::defaultValue(type);
    // A new property on an item starts from the default its type gives for that name, but only
    // when the value types match. If the type has a text default "speed" and a number "speed" is
    // added, the item gets the plain default of a number. A level or a type always gets the plain
    // default.
    if (owner.kind == PropertyOwner::Kind::Item) {
        const Object& item = scene.items.at(owner.name);
        if (const orn::ItemType* itemType = orn::findType(scene.types, item.type))
            if (const orn::Property* d = orn::findProperty(itemType->defaults, name); d && d->type() == type)
                value = d->value;
    }
    record(gameDataStep(scene, result, ItemAspect::Properties, ownerParts(owner),
                        [&](std::string&) {
                            list->push_back(orn::Property{name, value});
                            return true;
                        },
                        {"Add property " + name + " to " + ownerText(owner)}));
    return result;
}

// Changes the value or, when the name is not in the list yet, appends it as a new property. Unlike
// addProperty it does not treat an existing name as an error.
EditResult LevelEdits::setProperty(const PropertyOwner& owner, const std::string& name,
                                   const orn::PropertyValue& value) {
    EditResult result = started(EditKind::SetProperty, owner.name);
    orn::PropertyList* list = propertiesOf(owner, result);
    if (!list)
        return result;
    if (!validName(name))
        return refused(result, "a property needs a name");
    orn::Property* p = orn::findProperty(*list, name);
    // Setting the value it already has is neither a refusal nor a step; the result goes back as it
    // was started.
    if (p && p->value == value)
        return result;
    // The merge key ends in the owner and the property, as in "property:", the kind's number, then
    // ":crate:speed". Dragging one value can therefore merge into one step, while switching to
    // another property or owner starts a new one.
    record(gameDataStep(
        scene, result, ItemAspect::Properties, ownerParts(owner),
        [&](std::string&) {
            if (p)
                p->value = value;
            else
                list->push_back(orn::Property{name, value});
            return true;
        },
        {"Edit property " + name + " of " + ownerText(owner), "property:" + ownerKey(owner) + ":" + name}));
    return result;
}

// Changes the name in place, so the property keeps its value and its position in the list.
EditResult LevelEdits::renameProperty(const PropertyOwner& owner, const std::string& from, const std::string& to) {
    EditResult result = started(EditKind::RenameProperty, owner.name);
    result.from = from;
    orn::PropertyList* list = propertiesOf(owner, result);
    if (!list)
        return result;
    orn::Property* p = orn::findProperty(*list, from);
    if (!p)
        return refused(result, ownerText(owner) + " has no property named " + from);
    if (!validName(to))
        return refused(result, "a property needs a name");
    // The search covers the whole list, including the property being renamed, so passing its
    // current name is refused as taken too.
    if (orn::findProperty(*list, to))
        return refused(result, ownerText(owner) + " has a property named " + to + " already");
    record(gameDataStep(scene, result, ItemAspect::Properties, ownerParts(owner),
                        [&](std::string&) {
                            p->name = to;
                            return true;
                        },
                        {"Rename property " + from + " to " + to}));
    return result;
}

// The index is the position the property has after the move, not a gap in the old list.
EditResult LevelEdits::moveProperty(const PropertyOwner& owner, const std::string& name, std::size_t index) {
    EditResult result = started(EditKind::MoveProperty, owner.name);
    orn::PropertyList* list = propertiesOf(owner, result);
    if (!list)
        return result;
    const auto found = std::find_if(list->begin(), list->end(), [&](const orn::Property& p) { return p.name == name; });
    if (found == list->end())
        return refused(result, ownerText(owner) + " has no property named " + name);
    const std::size_t from = static_cast<std::size_t>(found - list->begin());
    // The list has at least the property just found, so size() - 1 cannot wrap around. With four
    // properties, an index of 9 becomes 3, the last place.
    const std::size_t to = std::min(index, list->size() - 1);
    if (from == to)
        return result;
    record(gameDataStep(scene, result, ItemAspect::Properties, ownerParts(owner),
                        [&](std::string&) {
                            // Moved out first because erase destroys the element and invalidates
                            // the iterator; the insert position is counted from a fresh begin().
                            // Moving b to 2 in a, b, c, d leaves a, c, d after the erase and a, c,
                            // b, d after the insert.
                            orn::Property moved = std::move(*found);
                            list->erase(found);
                            list->insert(list->begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
                            return true;
                        },
                        {"Move property " + name}));
    return result;
}

EditResult LevelEdits::removeProperty(const PropertyOwner& owner, const std::string& name) {
    EditResult result = started(EditKind::RemoveProperty, owner.name);
    orn::PropertyList* list = propertiesOf(owner, result);
    if (!list)
        return result;
    const auto found = std::find_if(list->begin(), list->end(), [&](const orn::Property& p) { return p.name == name; });
    if (found == list->end())
        return refused(result, ownerText(owner) + " has no property named " + name);
    record(gameDataStep(scene, result, ItemAspect::Properties, ownerParts(owner),
                        [&](std::string&) {
                            list->erase(found);
                            return true;
                        },
                        {"Remove property " + name + " of " + ownerText(owner)}));
    return result;
}

// ---- types ---------------------------------------------------------------------

EditResult LevelEdits::setItemType(const std::string& name, const std::string& type) {
    // The type name is not checked against the types table, so an item may carry a type the table
    // lacks. An empty string clears the type. The item's own properties are left as they are.
    EditResult result = started(EditKind::SetItemType, name);
    Object* item = scene.items.find(name);
    if (!item || !item->holdsEntry())
        return refused(result, "no item named " + name);
    if (item->type == type)
        return result;
    record(gameDataStep(
        scene, result, ItemAspect::Properties, [&](LevelChange::Recorder& recorder) { recorder.item(name); },
        [&](std::string&) {
            item->type = type;
            return true;
        },
        {type.empty() ? "Clear the type of " + name : "Make " + name + " a " + type}));
    return result;
}

// The new type starts without default properties and goes to the end of the table. No item
// changes, so only the level data is captured and the aspects are 0.
EditResult LevelEdits::addType(const std::string& name) {
    EditResult result = started(EditKind::AddType, name);
    if (!validName(name))
        return refused(result, "a type needs a name");
    if (orn::findType(scene.types, name))
        return refused(result, "a type named " + name + " exists already");
    record(gameDataStep(scene, result, 0, levelDataParts,
                        [&](std::string&) {
                            scene.types.push_back(orn::ItemType{name, {}});
                            return true;
                        },
                        {"Add type " + name, std::string(), true}));
    return result;
}

// Renames the entry in the table and the type of the items that use it within one step, so undoing
// brings both back together. The result carries the new name in name and the old one in from.
EditResult LevelEdits::renameType(const std::string& from, const std::string& to) {
    EditResult result = started(EditKind::RenameType, to);
    result.from = from;
    orn::ItemType* type = orn::findType(scene.types, from);
    if (!type)
        return refused(result, "no type named " + from);
    if (!validName(to))
        return refused(result, "a type needs a name");
    if (orn::findType(scene.types, to))
        return refused(result, "a type named " + to + " exists already");
    // Runs before the change, while the items still carry the old name. Once apply has retagged
    // them, this test would no longer find them.
    auto parts = [&](LevelChange::Recorder& recorder) {
        recorder.levelData();
        for (const auto& [name, item] : scene.items)
            if (item.type == from)
                recorder.item(name);
    };
    record(gameDataStep(scene, result, 0, parts,
                        [&](std::string&) {
                            type->name = to;
                            for (auto& [name, item] : scene.items)
                                if (item.type == from) {
                                    item.type = to;
                                    // Fills the caller's result directly; gameDataStep only sets
                                    // other fields on success, so the list survives.
                                    result.affected.push_back(name);
                                }
                            return true;
                        },
                        {"Rename type " + from + " to " + to, std::string(), true}));
    return result;
}

// Takes only the table entry away. Items of that type keep the type name and are not captured,
// since nothing in them changes; they are listed in affected so the caller knows whom it concerns.
EditResult LevelEdits::removeType(const std::string& name) {
    EditResult result = started(EditKind::RemoveType, name);
    const auto found =
        std::find_if(scene.types.begin(), scene.types.end(), [&](const orn::ItemType& t) { return t.name == name; });
    if (found == scene.types.end())
        return refused(result, "no type named " + name);
    record(gameDataStep(scene, result, 0, levelDataParts,
                        [&](std::string&) {
                            scene.types.erase(found);
                            for (const auto& [itemName, item] : scene.items)
                                if (item.type == name)
                                    result.affected.push_back(itemName);
                            return true;
                        },
                        {"Remove type " + name, std::string(), true}));
    return result;
}

// Replaces the whole table after checking all of it, so a refused table leaves the level
// untouched. Items keep their type names, and affected is not filled.
EditResult LevelEdits::setTypes(const orn::TypeTable& types) {
    EditResult result = started(EditKind::SetTypes, std::string());
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (!validName(types[i].name))
            return refused(result, "a type needs a name");
        // Compares each name with those before it, so a duplicate is reported at its second
        // appearance.
        for (std::size_t j = 0; j < i; ++j)
            if (types[j].name == types[i].name)
                return refused(result, "the type " + types[i].name + " is named twice");
    }
    // An equal table gives no step and no refusal.
    if (types == scene.types)
        return result;
    record(gameDataStep(scene, result, 0, levelDataParts,
                        [&](std::string&) {
                            scene.types = types;
                            return true;
                        },
                        {"Load types", std::string(), true}));
    return result;
}

// ---- markers -------------------------------------------------------------------

EditResult LevelEdits::addMarker(const std::string& name, orn::MarkerShape shape, sf::Vector2f position) {
    EditResult result = started(EditKind::AddMarker, name);
    // Stricter than the names of properties and types, which may be any text but an empty one.
    if (name.empty() || holdsWhiteSpace(name) || !naming::isSafeItemName(name))
        return refused(result, "an item name must not be empty or hold white space, a path separator or \"..\"");
    if (scene.items.contains(name))
        return refused(result, "an item named " + name + " exists already");
    // The item is named to the recorder before it exists; the change below is what creates it.
    record(gameDataStep(
        scene, result, ItemAspect::Created, [&](LevelChange::Recorder& recorder) { recorder.item(name); },
        [&](std::string&) {
            Object& item = scene.items[name];
            item.kind = KindMarker;
            // Must come before the position is set, because the marker dereferenced there is set
            // up by this call.
            item.makeMarker(shape);
            item.color = sf::Color(255, 170, 0); // markers stand out from what the level draws
            item.marker->transform.setPosition(position);
            return true;
        },
        {"Add marker " + name}));
    return result;
}

// Shared path of the marker geometry edits. The callback must check before it changes anything:
// returning false with a reason in why turns into the refusal of the result, and no step is made.
EditResult LevelEdits::markerEdit(EditKind kind, const std::string& name, const std::string& mergeKey,
                                  const std::function<bool(orn::Marker&, std::string&)>& change) {
    EditResult result = started(kind, name);
    Object* item = scene.items.find(name);
    // An item that has a marker but also a drawable is turned away as well.
    if (!item || !item->marker || item->hasDrawable())
        return refused(result, "no marker named " + name);
    // An empty merge key is passed on empty, without the item's name, so that it still counts as
    // no key. Otherwise the name is added, as in "marker-size:zone", which keeps drags of two
    // markers apart.
    record(gameDataStep(
        scene, result, ItemAspect::MarkerShape, [&](LevelChange::Recorder& recorder) { recorder.item(name); },
        [&](std::string& why) { return change(*item->marker, why); },
        {"Edit the shape of " + name, mergeKey.empty() ? mergeKey : mergeKey + ":" + name}));
    return result;
}

EditResult LevelEdits::setMarkerSize(const std::string& name, sf::Vector2f size) {
    return markerEdit(EditKind::MarkerGeometry, name, "marker-size", [&](orn::Marker& m, std::string& why) {
        if (m.shape != orn::MarkerShape::Rectangle) {
            why = name + " is not a rectangle";
            return false;
        }
        // Negative sides are clamped to zero one by one: (-5, 20) becomes (0, 20).
        m.size = sf::Vector2f(std::max(size.x, 0.f), std::max(size.y, 0.f));
        return true;
    });
}

// The index is part of the merge key, so dragging vertex 1 and then vertex 2 gives two steps.
EditResult LevelEdits::setMarkerPoint(const std::string& name, std::size_t index, sf::Vector2f point) {
    return markerEdit(EditKind::MarkerGeometry, name, "marker-point" + std::to_string(index),
                      [&](orn::Marker& m, std::string& why) {
                          if (index >= m.points.size()) {
                              why = name + " has no vertex " + std::to_string(index);
                              return false;
                          }
                          m.points[index] = point;
                          return true;
                      });
}

// Passes no merge key, so inserting two vertices in a row stays two steps to undo.
EditResult LevelEdits::insertMarkerPoint(const std::string& name, std::size_t index, sf::Vector2f point) {
    return markerEdit(EditKind::MarkerGeometry, name, std::string(), [&](orn::Marker& m, std::string& why) {
        if (m.shape != orn::MarkerShape::Polygon && m.shape != orn::MarkerShape::Polyline) {
            why = name + " has no vertices";
            return false;
        }
        // The new point goes before the vertex now at index. An index past the end is clamped, so
        // 9 in a shape of four vertices appends.
        m.points.insert(m.points.begin() + static_cast<std::ptrdiff_t>(std::min(index, m.points.size())), point);
        return true;
    });
}

EditResult LevelEdits::removeMarkerPoint(const std::string& name, std::size_t index) {
    return markerEdit(EditKind::MarkerGeometry, name, std::string(), [&](orn::Marker& m, std::string& why) {
        // Below these counts a polygon has no area and a polyline has no segment.
        const std::size_t least = m.shape == orn::MarkerShape::Polygon ? 3 : 2;
        if (index >= m.points.size()) {
            why = name + " has no vertex " + std::to_string(index);
            return false;
        }
        // Checked before erasing: a polygon of four vertices may lose one, and at three the next
        // removal is refused.
        if (m.points.size() <= least) {
            why = "a " + std::string(orn::markerShapeName(m.shape)) + " keeps at least " + std::to_string(least) +
                  " vertices";
            return false;
        }
        m.points.erase(m.points.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    });
}
