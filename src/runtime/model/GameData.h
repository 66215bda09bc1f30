#pragma once
// Game data a level carries beside what it draws:
//
//   Property     a name with a typed value (bool, int, float, string, colour,
//                point, file, item reference); items, markers and the level
//                itself hold ordered lists of them
//   ItemType     a type name ("Door", "Spawn") with default properties; an
//                item of that type holds only the values it overrides
//   Marker       a point, rectangle, polygon or polyline with a transform:
//                what a game needs (spawn points, trigger areas, paths) and
//                draws nothing. A marker is an entry of the level's item
//                registry (Object::marker), so it is named, layered, picked
//                and edited like any item.
//
// The project file keeps all of it in a section after the item lines
// (ProjectSection.h); this header only holds the values and their rules.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Vector2.hpp>
#include <optional>
#include <orn/Level.hpp>
#include <string>
#include <variant>
#include <vector>

namespace orn {

// PropertyType, FilePath, ItemRef, PropertyValue, Property, PropertyList and
// MarkerShape are the public ones of <orn/Level.hpp>: games read the same values.

// The name a file and the UI use for a type: "bool", "int", "float",
// "string", "color", "point", "file", "item".
const char* propertyTypeName(PropertyType type);
std::optional<PropertyType> propertyTypeNamed(const std::string& name);
// The value a new property of `type` starts with (false, 0, "", white, (0, 0), none).
PropertyValue defaultValue(PropertyType type);

// The property of that name in `list`, or null.
const Property* findProperty(const PropertyList& list, const std::string& name);
Property* findProperty(PropertyList& list, const std::string& name);

struct ItemType {
    std::string name;
    PropertyList defaults;
    bool operator==(const ItemType& o) const { return name == o.name && defaults == o.defaults; }
};

using TypeTable = std::vector<ItemType>;

const ItemType* findType(const TypeTable& types, const std::string& name);
ItemType* findType(TypeTable& types, const std::string& name);

// What an entry of type `type` with its own `properties` shows: its own
// values in their order, then the defaults of its type it does not override.
// `inherited`, when given, gets for each property whether it is a default.
PropertyList effectiveProperties(const TypeTable& types, const std::string& type, const PropertyList& properties,
                                 std::vector<bool>* inherited = nullptr);

const char* markerShapeName(MarkerShape shape); // "point", "rectangle", "polygon", "polyline"
std::optional<MarkerShape> markerShapeNamed(const std::string& name);

// A marker's geometry in its own coordinates; `transform` places it in the
// level. A rectangle spans (0, 0) to `size`; a polygon (closed) or a polyline
// (open) runs through `points`; a point is the origin.
struct Marker {
    MarkerShape shape = MarkerShape::Point;
    sf::Vector2f size{32.f, 32.f};    // rectangle
    std::vector<sf::Vector2f> points; // polygon, polyline
    sf::Transformable transform;

    // The shape's points in level coordinates: one for a point, the four
    // corners of a rectangle, every vertex of a polygon or polyline.
    std::vector<sf::Vector2f> worldPoints() const;
    // The level-coordinate rectangle holding every point.
    sf::FloatRect bounds() const;
    // Whether a level point lies inside the shape (a rectangle or a closed
    // polygon); points and polylines are within `reach` of a point or segment.
    bool contains(sf::Vector2f worldPoint, float reach = 0.f) const;

    // Same shape, geometry and transform.
    bool operator==(const Marker& o) const;
};

// Text written into the project file's section: `text` between double quotes
// with '\\', '"' and control characters escaped ("\n", "\t", "\r", "\xHH"),
// so any text (spaces and line feeds included) stays one token on one line.
std::string quoted(const std::string& text);
void appendQuoted(std::string& out, const std::string& text); // the same, appended to `out`
// Reads a quoted token from `text` at `at` (white space before it skipped);
// false when there is none or it is not closed. `at` moves past it.
bool readQuoted(const std::string& text, std::size_t& at, std::string& out);

} // namespace orn
