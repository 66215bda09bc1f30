// orn::Level's game data part (include/orn/Level.hpp): entries with their
// effective properties, markers' shapes in level coordinates, reference
// targets, the level's properties and types.
#include <orn/Level.hpp>

#include <cmath>

#include "model/GameData.h"
#include "model/LevelModel.h"
#include "particles/ParticleSystem.h"
#include "tilemap/TileMap.h"

namespace orn {

namespace {

// The tests run in a fixed order and Marker is the fallback, so an object with no drawable at all
// is also reported as a marker. Callers therefore check holdsEntry() first.
ItemKind kindOf(const Object& item) {
    if (item.tileMap)
        return ItemKind::TileMap;
    if (item.sprite)
        return ItemKind::Sprite;
    if (item.particleSystem)
        return ItemKind::ParticleSystem;
    return ItemKind::Marker;
}

Entry entryOf(const Level& level, const LevelModel& model, const std::string& name, const Object& item) {
    Entry e;
    e.name = name;
    e.kind = kindOf(item);
    e.type = item.type;
    e.layer = item.layer;
    e.visible = item.visible;
    // Without a transformable, position, rotation and scale keep the defaults of Entry.
    if (const sf::Transformable* t = item.transformable()) {
        e.position = t->getPosition();
        e.rotation = t->getRotation();
        e.scale = t->getScale();
    }
    e.properties = effectiveProperties(model.types, item.type, item.properties);
    // Only a marker without a drawable fills `points`. Other entries leave it empty, which makes
    // contains() answer false for them whatever their bounds.
    if (item.marker && !item.hasDrawable()) {
        e.shape = item.marker->shape;
        e.points = item.marker->worldPoints();
        e.bounds = item.marker->bounds();
    } else {
        e.bounds = level.boundsOf(name);
    }
    return e;
}

bool holdsEntry(const Object& item) { return item.holdsEntry(); }

} // namespace

bool Entry::contains(sf::Vector2f p, float reach) const {
    if (points.empty())
        return false;
    auto segmentDistance = [](sf::Vector2f q, sf::Vector2f a, sf::Vector2f b) {
        const sf::Vector2f ab = b - a;
        const float length2 = ab.x * ab.x + ab.y * ab.y;
        // Projects q onto the segment; the clamp below keeps the nearest point between its ends.
        // For a = (0,0), b = (10,0), q = (13,4), t is 1.3, clamped to 1, and the distance is 5. A
        // zero-length segment takes t = 0 instead of dividing by zero.
        float t = length2 > 0.f ? ((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / length2 : 0.f;
        t = t < 0.f ? 0.f : t > 1.f ? 1.f : t;
        const sf::Vector2f d = q - (a + ab * t);
        return std::sqrt(d.x * d.x + d.y * d.y);
    };
    const bool closed = kind == ItemKind::Marker && (shape == MarkerShape::Rectangle || shape == MarkerShape::Polygon);
    if (closed && points.size() >= 3) {
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const sf::Vector2f a = points[i], b = points[j];
            // Even-odd rule: each edge crossed to the right of p flips `inside`. In the square
            // (0,0) to (4,4), p = (1,2) crosses only the edge at x = 4, so it is inside.
            // Horizontal edges fail the first test, so the division never sees equal y values.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        if (inside)
            return true;
    }
    // An open shape with one point has no segment for the loop below to measure.
    if (points.size() == 1)
        return segmentDistance(p, points[0], points[0]) <= reach;
    // A closed shape gets one more segment, from the last point back to the first: four points
    // give four segments, or three when open.
    for (std::size_t i = 0; i + 1 < points.size() + (closed ? 1 : 0); ++i)
        if (segmentDistance(p, points[i], points[(i + 1) % points.size()]) <= reach)
            return true;
    return false;
}

std::vector<Entry> Level::entries(const EntryFilter& filter) const {
    const LevelModel& model = LevelModelAccess::of(*this);
    std::vector<Entry> found;
    for (const auto& [name, item] : model.items) {
        if (!holdsEntry(item))
            continue;
        // Unset or empty filter fields are ignored; the rest must all match. Testing before
        // entryOf() avoids building entries that would be dropped.
        if ((filter.kind && kindOf(item) != *filter.kind) || (!filter.type.empty() && item.type != filter.type) ||
            (filter.layer && item.layer != *filter.layer) || (!filter.name.empty() && name != filter.name))
            continue;
        found.push_back(entryOf(*this, model, name, item));
    }
    return found;
}

std::optional<Entry> Level::entry(const std::string& name) const {
    const LevelModel& model = LevelModelAccess::of(*this);
    const Object* item = model.items.find(name);
    if (!item || !holdsEntry(*item))
        return std::nullopt;
    return entryOf(*this, model, name, *item);
}

const PropertyList& Level::levelProperties() const { return LevelModelAccess::of(*this).levelProperties; }

std::optional<Entry> Level::target(const std::string& item, const std::string& propertyName) const {
    const std::optional<Entry> from = entry(item);
    if (!from)
        return std::nullopt;
    // The empty ItemRef is the fallback, so a missing property ends as nullopt, as does a name
    // that matches no entry.
    const ItemRef reference = from->property(propertyName, ItemRef{});
    if (reference.name.empty())
        return std::nullopt;
    return entry(reference.name);
}

std::vector<std::pair<std::string, PropertyList>> Level::types() const {
    std::vector<std::pair<std::string, PropertyList>> all;
    for (const ItemType& type : LevelModelAccess::of(*this).types)
        all.emplace_back(type.name, type.defaults);
    return all;
}

} // namespace orn
