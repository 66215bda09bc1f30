/*
 * Converts property types and marker shapes to and from the names files use, merges a type's
 * defaults into an entry's own properties, answers geometric questions about markers, and writes
 * and reads quoted text. Marker's bounds and hit test both start from worldPoints, so the
 * transform is applied in one place and their results are in level coordinates. appendQuoted and
 * readQuoted are a pair: an escape added to one has to be added to the other. Lookups hand out
 * pointers into the caller's own list, and an unknown name gives null or an empty optional.
 */
#include "model/GameData.h"

#include <algorithm>
#include <cmath>

namespace orn {

namespace {

// Indexed by the numeric value of PropertyType, and propertyTypeNamed repeats these positions in
// its switch, so the order here, in the enum and there has to change together.
const char* const TypeNames[] = {"bool", "int", "float", "string", "color", "point", "file", "item"};
const char* const ShapeNames[] = {"point", "rectangle", "polygon", "polyline"};

// Projects p onto the line through a and b, and clamps the position t to the segment. For a = (0,
// 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, so the distance is measured to b and is
// 5. A segment of zero length gives the distance to a.
float distanceToSegment(sf::Vector2f p, sf::Vector2f a, sf::Vector2f b) {
    const sf::Vector2f ab = b - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    float t = length2 > 0.f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    const sf::Vector2f d = p - (a + ab * t);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Even-odd rule over the closed outline.
bool insidePolygon(const std::vector<sf::Vector2f>& poly, sf::Vector2f p) {
    bool inside = false;
    // j trails i by one vertex and starts at the last, so the closing edge is tested too. An empty
    // outline never enters the loop, so the wrapped start value of j is not used.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const sf::Vector2f a = poly[i], b = poly[j];
        // Only edges whose ends lie on different sides of p's height pass the first test, which
        // also keeps the divisor from being zero. Each such edge crossed to the right of p flips
        // the result.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

} // namespace

const char* propertyTypeName(PropertyType type) { return TypeNames[static_cast<int>(type)]; }

std::optional<PropertyType> propertyTypeNamed(const std::string& name) {
    // Every property line of a level names its type: the names differ in
    // their first letter but for "file" and "float", so one comparison decides.
    if (name.empty())
        return std::nullopt;
    int i = -1;
    switch (name[0]) {
    case 'b': i = 0; break;
    case 'i': i = name.size() == 3 ? 1 : 7; break;
    case 'f': i = name.size() == 5 ? 2 : 6; break;
    case 's': i = 3; break;
    case 'c': i = 4; break;
    case 'p': i = 5; break;
    default: return std::nullopt;
    }
    // The first letter and length only pick a candidate; "image" picks "item" and is turned down
    // here.
    if (name != TypeNames[i])
        return std::nullopt;
    return static_cast<PropertyType>(i);
}

PropertyValue defaultValue(PropertyType type) {
    switch (type) {
    case PropertyType::Bool: return false;
    case PropertyType::Int: return 0;
    case PropertyType::Float: return 0.0;
    case PropertyType::String: return std::string();
    case PropertyType::Color: return sf::Color::White;
    case PropertyType::Point: return sf::Vector2f();
    case PropertyType::File: return FilePath{};
    case PropertyType::Item: return ItemRef{};
    }
    return false;
}

const Property* findProperty(const PropertyList& list, const std::string& name) {
    for (const Property& p : list)
        if (p.name == name)
            return &p;
    return nullptr;
}

Property* findProperty(PropertyList& list, const std::string& name) {
    // The cast to const selects the other overload; without it this function would call itself.
    // Casting the result back is sound because the caller's list is not const.
    return const_cast<Property*>(findProperty(static_cast<const PropertyList&>(list), name));
}

// The pointer aims into the table's vector, so adding or removing types can invalidate it.
const ItemType* findType(const TypeTable& types, const std::string& name) {
    for (const ItemType& t : types)
        if (t.name == name)
            return &t;
    return nullptr;
}

ItemType* findType(TypeTable& types, const std::string& name) {
    return const_cast<ItemType*>(findType(static_cast<const TypeTable&>(types), name));
}

// With own property a and type defaults a and b, the result is the own a followed by the default
// b, and `inherited` becomes false, true. An empty or unknown type name leaves just the own
// properties.
PropertyList effectiveProperties(const TypeTable& types, const std::string& type, const PropertyList& properties,
                                 std::vector<bool>* inherited) {
    PropertyList all = properties;
    if (inherited)
        inherited->assign(properties.size(), false);
    if (const ItemType* t = type.empty() ? nullptr : findType(types, type))
        for (const Property& d : t->defaults)
            if (!findProperty(properties, d.name)) {
                all.push_back(d);
                if (inherited)
                    inherited->push_back(true);
            }
    return all;
}

const char* markerShapeName(MarkerShape shape) { return ShapeNames[static_cast<int>(shape)]; }

std::optional<MarkerShape> markerShapeNamed(const std::string& name) {
    // The bound is the length of ShapeNames and has to follow it.
    for (int i = 0; i < 4; ++i)
        if (name == ShapeNames[i])
            return static_cast<MarkerShape>(i);
    return std::nullopt;
}

std::vector<sf::Vector2f> Marker::worldPoints() const {
    const sf::Transform& t = transform.getTransform();
    std::vector<sf::Vector2f> out;
    switch (shape) {
    case MarkerShape::Point: out.push_back(t.transformPoint(0.f, 0.f)); break;
    case MarkerShape::Rectangle:
        // The corners go round the outline, since contains() takes neighbouring points as edges.
        out = {t.transformPoint(0.f, 0.f), t.transformPoint(size.x, 0.f), t.transformPoint(size.x, size.y),
               t.transformPoint(0.f, size.y)};
        break;
    case MarkerShape::Polygon:
    case MarkerShape::Polyline:
        for (const sf::Vector2f& p : points)
            out.push_back(t.transformPoint(p));
        break;
    }
    return out;
}

sf::FloatRect Marker::bounds() const {
    const std::vector<sf::Vector2f> pts = worldPoints();
    // A polygon or polyline without points still gets a place: an empty rectangle at the marker's
    // position.
    if (pts.empty())
        return sf::FloatRect(transform.getPosition(), sf::Vector2f());
    // Starting from the first point rather than zero keeps the level's origin out of the result.
    float left = pts[0].x, top = pts[0].y, right = left, bottom = top;
    for (const sf::Vector2f& p : pts) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return sf::FloatRect(left, top, right - left, bottom - top);
}

bool Marker::contains(sf::Vector2f p, float reach) const {
    const std::vector<sf::Vector2f> pts = worldPoints();
    if (pts.empty())
        return false;
    if (shape == MarkerShape::Point) {
        const sf::Vector2f d = p - pts[0];
        return std::sqrt(d.x * d.x + d.y * d.y) <= reach;
    }
    const bool closed = shape != MarkerShape::Polyline;
    if (closed && pts.size() >= 3 && insidePolygon(pts, p))
        return true;
    // A closed shape has as many edges as points, an open one has one fewer. With four points, a
    // polygon runs i from 0 to 3, the modulo joining the last point to the first, while a polyline
    // stops at 2.
    for (std::size_t i = 0; i + 1 < pts.size() + (closed ? 1 : 0); ++i)
        if (distanceToSegment(p, pts[i], pts[(i + 1) % pts.size()]) <= reach)
            return true;
    // A polyline of a single point has no segment for the loop to test, so it is treated as a
    // point.
    return pts.size() == 1 && distanceToSegment(p, pts[0], pts[0]) <= reach;
}

bool Marker::operator==(const Marker& o) const {
    // Only the geometry of the shape counts (a point's unused size is no difference).
    const bool rect = shape == MarkerShape::Rectangle,
               line = shape == MarkerShape::Polygon || shape == MarkerShape::Polyline;
    // Transforms are compared part by part and exactly, so two that place every point alike
    // through different origins and positions still count as different.
    return shape == o.shape && (!rect || size == o.size) && (!line || points == o.points) &&
           transform.getPosition() == o.transform.getPosition() &&
           transform.getRotation() == o.transform.getRotation() && transform.getScale() == o.transform.getScale() &&
           transform.getOrigin() == o.transform.getOrigin();
}

std::string quoted(const std::string& text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

namespace {

// Whether a byte is written escaped inside quotes.
bool needsEscape(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c == 0x7f; }

} // namespace

void appendQuoted(std::string& out, const std::string& text) {
    static const char* const Hex = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    // Runs of plain bytes are appended whole; only the bytes between them are looked at one by one.
    const char* const data = text.data();
    // Start of the bytes not yet copied to `out`.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (!needsEscape(c))
            continue;
        out.append(data + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Two digits are written even for small values, because readQuoted takes exactly two:
            // byte 0x1f becomes \x1f.
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    out.append(data + run, text.size() - run);
    out += '"';
}

// `at` moves only on success, but `out` is cleared once an opening quote is found and may hold
// part of the text after a failure.
bool readQuoted(const std::string& text, std::size_t& at, std::string& out) {
    std::size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i >= text.size() || text[i] != '"')
        return false;
    ++i;
    out.clear();
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    while (i < text.size()) {
        // A run of plain bytes up to the next quote, escape or line end, appended whole.
        std::size_t end = i;
        while (end < text.size() && text[end] != '"' && text[end] != '\\' && text[end] != '\n')
            ++end;
        out.append(text, i, end - i);
        i = end;
        if (i >= text.size())
            break;
        const char c = text[i++];
        if (c == '"') {
            at = i;
            return true;
        }
        if (c == '\n')
            return false; // a quoted text never spans lines
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size())
            return false;
        const char e = text[i++];
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            if (i + 2 > text.size())
                return false;
            const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            // The digits 1 and f give 1 * 16 + 15 = 31.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        // An unknown escape fails the whole token instead of being kept as plain text.
        default: return false;
        }
    }
    // The text ended before a closing quote.
    return false;
}

} // namespace orn
