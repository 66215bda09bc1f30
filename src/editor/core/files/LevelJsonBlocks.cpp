// The section's blocks as typed JSON (see LevelJsonBlocks.h). Each block has
// a reader (its lines to JSON; nothing when a line cannot be read) and a
// writer (JSON to lines, checking every field). A block is written typed only
// when the writer gives back exactly the lines it was read from, so a level
// turned into JSON and back keeps every byte whatever its section holds.
#include "files/LevelJsonBlocks.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "model/GameData.h"
#include "model/SectionLineReader.h"
#include "particles/ParticleDesign.h"

namespace levelfile {

namespace {

using namespace jsonfield;
using Lines = std::vector<std::string>;

// ---- numbers ----------------------------------------------------------------------

// A float as the JSON number whose shortest text reads back the same float.
double floatJson(float value) {
    // One character is held back for the terminator strtod needs. An infinite value passes through
    // here, but number() refuses it when blockJson tries the writer, and the block then stays as
    // plain lines.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text - 1, value);
    *end.ptr = '\0';
    return std::strtod(text, nullptr);
}

// to_chars does not look at the locale and gives a float its shortest exact form, so 0.5f becomes
// "0.5". It writes no terminator, hence the append up to result.ptr. Callers add the space between
// words themselves.
template <typename T>
void appendNumber(std::string& out, T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

json pointJson(sf::Vector2f p) { return json::array({floatJson(p.x), floatJson(p.y)}); }

// number() limits both values to what a float holds, so a large double is refused and not turned
// into infinity.
sf::Vector2f pointOf(const json& value, const std::string& where) {
    const json& p = array(value, where, 2);
    return {number(p[0], at(where, 0)), number(p[1], at(where, 1))};
}

json colorJson(const sf::Color& c) { return json::array({int(c.r), int(c.g), int(c.b), int(c.a)}); }

sf::Color colorOf(const json& value, const std::string& where) {
    const json& c = array(value, where, 4);
    sf::Uint8 v[4];
    // The range is checked before the cast to eight bits; otherwise 256 would wrap to 0 unnoticed.
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = static_cast<sf::Uint8>(integer(c[i], at(where, i), 0, 255));
    return sf::Color(v[0], v[1], v[2], v[3]);
}

// ---- reading a line: the words of the section's lines ---------------------------

using Words = projectfile::LineReader;

// ---- properties ---------------------------------------------------------------------

json propertyJson(const orn::Property& p) {
    // The type name is stored beside the value because the JSON value alone cannot tell the types
    // apart: a string, a file path and an item reference all become JSON strings. The last branch
    // takes the types that JSON holds directly.
    json value;
    std::visit(
        [&value](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, sf::Color>)
                value = colorJson(v);
            else if constexpr (std::is_same_v<T, sf::Vector2f>)
                value = pointJson(v);
            else if constexpr (std::is_same_v<T, orn::FilePath>)
                value = v.path;
            else if constexpr (std::is_same_v<T, orn::ItemRef>)
                value = v.name;
            else
                value = v;
        },
        p.value);
    return json{{"name", p.name}, {"type", orn::propertyTypeName(p.type())}, {"value", value}};
}

// Reverses propertyJson. The type is read before the value, since it decides which check the value
// gets. A value of the wrong JSON type is refused, not converted, so "5" is no Int.
orn::Property propertyOf(const json& value, const std::string& where) {
    orn::Property p;
    p.name = text(member(value, "name", where), where + ".name");
    if (p.name.empty())
        fail(where + ".name", "is empty");
    const std::string typeName = text(member(value, "type", where), where + ".type");
    const std::optional<orn::PropertyType> type = orn::propertyTypeNamed(typeName);
    if (!type)
        fail(where + ".type", "is no property type");
    const json& v = member(value, "value", where);
    const std::string w = where + ".value";
    switch (*type) {
    case orn::PropertyType::Bool: p.value = boolean(v, w); break;
    case orn::PropertyType::Int: p.value = static_cast<int>(integer(v, w, -2147483647LL - 1, 2147483647LL)); break;
    // This property is checked as a double, so 1e300 passes here although number() would refuse
    // it. A whole number such as 2 is accepted too.
    case orn::PropertyType::Float: p.value = wideNumber(v, w); break;
    case orn::PropertyType::String: p.value = text(v, w); break;
    case orn::PropertyType::Color: p.value = colorOf(v, w); break;
    case orn::PropertyType::Point: p.value = pointOf(v, w); break;
    case orn::PropertyType::File: p.value = orn::FilePath{text(v, w)}; break;
    case orn::PropertyType::Item: p.value = orn::ItemRef{text(v, w)}; break;
    }
    return p;
}

// The prefix is taken by value, so the loops that call this can pass the same prefix again for
// each property.
std::string propertyLine(std::string prefix, const orn::Property& p) {
    projectfile::appendPropertyText(prefix, p);
    return prefix;
}

// The property from `at` to the end of `line`, as JSON.
std::optional<json> readProperty(const std::string& line, std::size_t at) {
    orn::Property p;
    if (!projectfile::readPropertyText(line, at, p))
        return std::nullopt;
    return propertyJson(p);
}

// The path in the message grows with the lookup: "colors" missing an array under "a[0]" is
// reported at "a[0].colors".
const json& list(const json& block, const char* name, const std::string& where) {
    return array(member(block, name, where), where + "." + name);
}

// ---- the blocks -----------------------------------------------------------------------

// level_properties: "name" type value
std::optional<json> levelPropertiesJson(const Lines& lines) {
    // As in the other readers, one line that cannot be read gives up the whole block. blockJson
    // then keeps it as plain lines, so nothing is dropped in silence.
    json properties = json::array();
    for (const std::string& line : lines) {
        std::optional<json> p = readProperty(line, 0);
        if (!p)
            return std::nullopt;
        properties.push_back(std::move(*p));
    }
    return properties;
}

Lines levelPropertiesLines(const json& properties, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < properties.size(); ++i)
        lines.push_back(propertyLine("", propertyOf(properties[i], at(where, i))));
    return lines;
}

// types: type "Door"  /  default "Door" "name" type value
std::optional<json> typesJson(const Lines& lines) {
    // Lines are folded into the last type seen: a type "Door" line and two default "Door" lines
    // become one object with two defaults. typesLines unfolds them in the same order.
    json types = json::array();
    for (const std::string& line : lines) {
        Words in(line);
        std::string record, name;
        if (!in.word(record) || !in.text(name))
            return std::nullopt;
        if (record == "type" && in.atEnd()) {
            types.push_back(json{{"name", name}, {"defaults", json::array()}});
            continue;
        }
        // The check for an empty list must come before back(). A default that names another type
        // than the last one is refused, because the nested form has no place for it. A type line
        // with extra words also ends here.
        if (record != "default" || types.empty() || types.back()["name"] != name)
            return std::nullopt;
        // The property starts where the two words before it end, so it is read from that position
        // of the same line.
        std::optional<json> p = readProperty(line, in.position());
        if (!p)
            return std::nullopt;
        types.back()["defaults"].push_back(std::move(*p));
    }
    return types;
}

// Each type line is written before its defaults, the order typesJson insists on. The type's name
// is repeated at the start of every default line.
Lines typesLines(const json& types, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string w = at(where, i);
        const std::string name = text(member(types[i], "name", w), w + ".name");
        if (name.empty())
            fail(w + ".name", "is empty");
        const std::string prefix = "default " + orn::quoted(name) + ' ';
        lines.push_back("type " + orn::quoted(name));
        const json& defaults = list(types[i], "defaults", w);
        for (std::size_t d = 0; d < defaults.size(); ++d)
            lines.push_back(propertyLine(prefix, propertyOf(defaults[d], at(w + ".defaults", d))));
    }
    return lines;
}

// markers: "name" layer visible r g b a shape px py rotation sx sy ox oy <geometry>
std::optional<json> markersJson(const Lines& lines) {
    json markers = json::array();
    for (const std::string& line : lines) {
        Words in(line);
        std::string name, shapeName;
        // Flag and colour are read as plain ints, so that values such as 2 or 256 are seen and
        // refused before they are narrowed to bool and eight bits.
        int layer = 0, visible = 0, c[4] = {0, 0, 0, 0};
        sf::Vector2f position, scale, origin;
        float rotation = 0.f;
        bool read = in.text(name) && in.number(layer) && in.number(visible) && (visible == 0 || visible == 1);
        // Once `read` is false the && skips further reading, so the checks can be chained without
        // a return after each one.
        for (int& v : c)
            read = read && in.number(v) && v >= 0 && v <= 255;
        read = read && in.word(shapeName) && in.point(position) && in.number(rotation) && in.point(scale) &&
               in.point(origin);
        // The shape is looked up only when the words before it were read, so one test below covers
        // both a broken line and an unknown shape name.
        const std::optional<orn::MarkerShape> shape = read ? orn::markerShapeNamed(shapeName) : std::nullopt;
        if (!shape)
            return std::nullopt;
        // The layer is not limited here, but markersLines takes only -128 to 127. A line with
        // layer 200 is therefore read, refused by the writer, and kept as plain text by blockJson.
        json marker = {{"name", name},
                       {"layer", layer},
                       {"visible", visible == 1},
                       {"color", colorJson(sf::Color(static_cast<sf::Uint8>(c[0]), static_cast<sf::Uint8>(c[1]),
                                                     static_cast<sf::Uint8>(c[2]), static_cast<sf::Uint8>(c[3])))},
                       {"shape", shapeName},
                       {"position", pointJson(position)},
                       {"rotation", floatJson(rotation)},
                       {"scale", pointJson(scale)},
                       {"origin", pointJson(origin)}};
        // What follows the common fields depends on the shape: a rectangle has a size, a point has
        // nothing more, and the other shapes have a count and that many points.
        if (*shape == orn::MarkerShape::Rectangle) {
            sf::Vector2f size;
            if (!in.point(size))
                return std::nullopt;
            marker["size"] = pointJson(size);
        } else if (*shape != orn::MarkerShape::Point) {
            std::size_t n = 0;
            // A point takes at least four characters, two spaces and two digits, so a line of 80
            // characters cannot hold more than 20. A larger count is refused before the loop
            // starts.
            if (!in.number(n) || n > line.size() / 4)
                return std::nullopt;
            json points = json::array();
            for (std::size_t k = 0; k < n; ++k) {
                sf::Vector2f p;
                if (!in.point(p))
                    return std::nullopt;
                points.push_back(pointJson(p));
            }
            marker["points"] = std::move(points);
        }
        // Words left over would be missing from the JSON, so the line counts as unreadable.
        if (!in.atEnd())
            return std::nullopt;
        markers.push_back(std::move(marker));
    }
    return markers;
}

// Puts a space before each number and none after, so calls can follow one another: 1.5 and -2 add
// " 1.5 -2".
void appendPoint(std::string& out, sf::Vector2f p) {
    out += ' ';
    appendNumber(out, p.x);
    out += ' ';
    appendNumber(out, p.y);
}

// The fields must be written in the order markersJson reads them, geometry last. blockFromJson
// reads the lines again, so a mismatch between the two makes the block fail.
Lines markersLines(const json& markers, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::string w = at(where, i);
        const json& m = markers[i];
        const std::string name = text(member(m, "name", w), w + ".name");
        if (name.empty())
            fail(w + ".name", "is empty");
        std::string line = orn::quoted(name);
        line += ' ';
        appendNumber(line, integer(member(m, "layer", w), w + ".layer", -128, 127));
        line += boolean(member(m, "visible", w), w + ".visible") ? " 1" : " 0";
        const sf::Color c = colorOf(member(m, "color", w), w + ".color");
        for (int v : {int(c.r), int(c.g), int(c.b), int(c.a)}) {
            line += ' ';
            appendNumber(line, v);
        }
        const std::string shapeName = text(member(m, "shape", w), w + ".shape");
        const std::optional<orn::MarkerShape> shape = orn::markerShapeNamed(shapeName);
        if (!shape)
            fail(w + ".shape", "is no marker shape");
        line += ' ';
        line += shapeName;
        appendPoint(line, pointOf(member(m, "position", w), w + ".position"));
        line += ' ';
        appendNumber(line, number(member(m, "rotation", w), w + ".rotation"));
        appendPoint(line, pointOf(member(m, "scale", w), w + ".scale"));
        appendPoint(line, pointOf(member(m, "origin", w), w + ".origin"));
        if (*shape == orn::MarkerShape::Rectangle) {
            appendPoint(line, pointOf(member(m, "size", w), w + ".size"));
        } else if (*shape != orn::MarkerShape::Point) {
            // The count is taken from the array itself, so the JSON needs no separate member that
            // could disagree with it.
            const json& points = list(m, "points", w);
            line += ' ';
            appendNumber(line, points.size());
            for (std::size_t k = 0; k < points.size(); ++k)
                appendPoint(line, pointOf(points[k], at(w + ".points", k)));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// entries: type "item" "Type"  /  property "item" "name" type value; an
// entry's lines are together, its type first.
std::optional<json> entriesJson(const Lines& lines) {
    json entries = json::array();
    for (const std::string& line : lines) {
        Words in(line);
        std::string record, name;
        if (!in.word(record) || !in.text(name))
            return std::nullopt;
        // Only the last entry is compared. If the lines of one entry are parted by another's, it
        // appears twice in the array, and entriesLines still gives back the same order.
        const bool same = !entries.empty() && entries.back()["entry"] == name;
        if (record == "type") {
            std::string type;
            if (!in.text(type) || !in.atEnd())
                return std::nullopt;
            if (same && (entries.back().contains("type") || !entries.back()["properties"].empty()))
                return std::nullopt;
            // A type line can only open an entry. One that came after the entry's own properties
            // would be written before them by entriesLines, and the order of the lines would
            // change.
            if (!same)
                entries.push_back(json{{"entry", name}, {"type", type}, {"properties", json::array()}});
            else
                return std::nullopt;
            continue;
        }
        std::optional<json> p = record == "property" ? readProperty(line, in.position()) : std::nullopt;
        if (!p)
            return std::nullopt;
        // An entry opened by a property line gets no "type" member; entriesLines takes the missing
        // member as a sign to write no type line.
        if (!same)
            entries.push_back(json{{"entry", name}, {"properties", json::array()}});
        entries.back()["properties"].push_back(std::move(*p));
    }
    return entries;
}

Lines entriesLines(const json& entries, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string w = at(where, i);
        const std::string stored = orn::quoted(text(member(entries[i], "entry", w), w + ".entry"));
        // "type" is optional, so it is tested for and not fetched with member(), which would
        // throw. When it is present it must be a string that is not empty.
        if (entries[i].contains("type")) {
            const std::string type = text(entries[i]["type"], w + ".type");
            if (type.empty())
                fail(w + ".type", "is empty");
            lines.push_back("type " + stored + ' ' + orn::quoted(type));
        }
        const std::string prefix = "property " + stored + ' ';
        const json& properties = list(entries[i], "properties", w);
        for (std::size_t p = 0; p < properties.size(); ++p)
            lines.push_back(propertyLine(prefix, propertyOf(properties[p], at(w + ".properties", p))));
    }
    return lines;
}

// tilemap_sheets: "map" columns
std::optional<json> sheetsJson(const Lines& lines) {
    json sheets = json::array();
    for (const std::string& line : lines) {
        Words in(line);
        std::string name;
        // The 32-bit type gives the same upper limit as the 4294967295 that sheetsLines checks, so
        // a count that was read can also be written.
        std::uint32_t columns = 0;
        if (!in.text(name) || !in.number(columns) || !in.atEnd())
            return std::nullopt;
        sheets.push_back(json{{"tileMap", name}, {"columns", columns}});
    }
    return sheets;
}

Lines sheetsLines(const json& sheets, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string w = at(where, i);
        std::string line = orn::quoted(text(member(sheets[i], "tileMap", w), w + ".tileMap"));
        line += ' ';
        appendNumber(line, integer(member(sheets[i], "columns", w), w + ".columns", 0, 4294967295LL));
        lines.push_back(std::move(line));
    }
    return lines;
}

// locks: "name"
std::optional<json> locksJson(const Lines& lines) {
    // A line holds nothing but a name, so the array holds bare strings and no objects.
    json names = json::array();
    for (const std::string& line : lines) {
        Words in(line);
        std::string name;
        if (!in.text(name) || !in.atEnd())
            return std::nullopt;
        names.push_back(name);
    }
    return names;
}

Lines locksLines(const json& names, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < names.size(); ++i)
        lines.push_back(orn::quoted(text(names[i], at(where, i))));
    return lines;
}

// tilemap_flips: "map" x y bits (1 horizontal, 2 vertical, 4 diagonal)
constexpr const char* FlipNames[] = {"horizontal", "vertical", "diagonal"};

std::optional<json> flipsJson(const Lines& lines) {
    json flips = json::array();
    for (const std::string& line : lines) {
        Words in(line);
        std::string name;
        std::uint32_t x = 0, y = 0;
        int bits = 0;
        // Zero is refused along with values above 7: flipsLines writes no line without a flip, so
        // such a line could not come back.
        if (!in.text(name) || !in.number(x) || !in.number(y) || !in.number(bits) || !in.atEnd() || bits < 1 || bits > 7)
            return std::nullopt;
        json flip = {{"tileMap", name}, {"cell", json::array({x, y})}};
        // A name's index in FlipNames is also its bit: 5 is 1 + 4, which gives horizontal true,
        // vertical false and diagonal true. Changing the order of the names would change the
        // meaning of the bits.
        for (int b = 0; b < 3; ++b)
            flip[FlipNames[b]] = (bits & (1 << b)) != 0;
        flips.push_back(std::move(flip));
    }
    return flips;
}

Lines flipsLines(const json& flips, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < flips.size(); ++i) {
        const std::string w = at(where, i);
        std::string line = orn::quoted(text(member(flips[i], "tileMap", w), w + ".tileMap"));
        const json& cell = array(member(flips[i], "cell", w), w + ".cell", 2);
        for (std::size_t k = 0; k < 2; ++k) {
            line += ' ';
            appendNumber(line, integer(cell[k], at(w + ".cell", k), 0, 4294967295LL));
        }
        // Puts the bits together again from the three members, all of which must be present:
        // horizontal and diagonal true give 1 | 4 = 5.
        int bits = 0;
        for (int b = 0; b < 3; ++b)
            if (boolean(member(flips[i], FlipNames[b], w), w + "." + FlipNames[b]))
                bits |= 1 << b;
        if (bits == 0)
            fail(w, "turns nothing");
        line += ' ';
        appendNumber(line, bits);
        lines.push_back(std::move(line));
    }
    return lines;
}

// particle_designs: "system" <design text>
json curveJson(const std::vector<CurvePoint>& curve) {
    // Points keep the order of the design's curve; the JSON form does not sort or merge them.
    json points = json::array();
    for (const CurvePoint& p : curve)
        points.push_back(json{{"t", floatJson(p.t)}, {"value", floatJson(p.value)}});
    return points;
}

std::vector<CurvePoint> curveOf(const json& points, const std::string& where) {
    std::vector<CurvePoint> curve;
    // The count is checked before the points, so an overlong list is refused as a whole and not
    // cut short.
    if (points.size() > MaxEffectPoints)
        fail(where, "holds more than " + std::to_string(MaxEffectPoints) + " points");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string w = at(where, i);
        curve.push_back(
            {number(member(points[i], "t", w), w + ".t"), number(member(points[i], "value", w), w + ".value")});
    }
    return curve;
}

std::optional<json> designsJson(const Lines& lines) {
    json designs = json::array();
    for (const std::string& line : lines) {
        // readQuoted moves `at` past the name; what is left of the line from there is the design's
        // text.
        std::size_t at = 0;
        std::string name;
        ParticleDesign d;
        if (!orn::readQuoted(line, at, name) || !readEffectText(line.substr(at), d))
            return std::nullopt;
        json gradient = json::array();
        for (const GradientStop& s : d.gradient)
            gradient.push_back(json{{"t", floatJson(s.t)}, {"color", colorJson(s.color)}});
        json bursts = json::array();
        for (const Burst& b : d.bursts)
            bursts.push_back(
                json{{"time", floatJson(b.time)}, {"count", b.count}, {"interval", floatJson(b.interval)}});
        // The emitter's fields are grouped in an object of their own, which keeps its "size", a
        // point, apart from the design's "size", a curve. The shape is stored by name, looked up
        // by its enum value.
        json design{{"system", name},
                    {"gradient", gradient},
                    {"size", curveJson(d.sizeCurve)},
                    {"speed", curveJson(d.speedCurve)},
                    {"rotationSpeed", floatJson(d.rotationSpeed)},
                    {"emitter",
                     {{"shape", EmitterShapeNames[static_cast<int>(d.shape)]},
                      {"size", pointJson(d.size)},
                      {"inner", floatJson(d.inner)},
                      {"fromEdge", d.fromEdge}}},
                    {"bursts", bursts},
                    {"gravity", pointJson(d.gravity)},
                    {"drag", floatJson(d.drag)}};
        // As in the text form: only when they differ from their defaults.
        if (d.ranges.any())
            design["ranges"] = json{{"life", floatJson(d.ranges.life)},
                                    {"size", floatJson(d.ranges.size)},
                                    {"speed", floatJson(d.ranges.speed)},
                                    {"rotation", floatJson(d.ranges.rotation)},
                                    {"gravity", floatJson(d.ranges.gravity)}};
        if (d.space != ParticleSpace::Local)
            design["space"] = ParticleSpaceNames[static_cast<int>(d.space)];
        designs.push_back(std::move(design));
    }
    return designs;
}

// The JSON is first turned into a ParticleDesign, and effectText then writes that, so the text
// form is not spelled out here a second time.
Lines designsLines(const json& designs, const std::string& where) {
    Lines lines;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const std::string w = at(where, i);
        const json& j = designs[i];
        ParticleDesign d;
        const json& gradient = list(j, "gradient", w);
        // The limits on stops and bursts are tested on the array's size before the elements are
        // read, as curveOf does for its points.
        if (gradient.size() > MaxEffectPoints)
            fail(w + ".gradient", "holds more than " + std::to_string(MaxEffectPoints) + " stops");
        for (std::size_t k = 0; k < gradient.size(); ++k) {
            const std::string g = at(w + ".gradient", k);
            d.gradient.push_back({number(member(gradient[k], "t", g), g + ".t"),
                                  colorOf(member(gradient[k], "color", g), g + ".color")});
        }
        d.sizeCurve = curveOf(list(j, "size", w), w + ".size");
        d.speedCurve = curveOf(list(j, "speed", w), w + ".speed");
        d.rotationSpeed = number(member(j, "rotationSpeed", w), w + ".rotationSpeed");
        const json& emitter = member(j, "emitter", w);
        const std::string e = w + ".emitter";
        const std::string shape = text(member(emitter, "shape", e), e + ".shape");
        // -1 stands for no match, so an unknown name is reported and not taken for the first
        // shape. The index found is the enum value, the reverse of the lookup in designsJson.
        int shapeIndex = -1;
        for (int s = 0; s < EmitterShapeCount; ++s)
            if (shape == EmitterShapeNames[s])
                shapeIndex = s;
        if (shapeIndex < 0)
            fail(e + ".shape", "is no emitter shape");
        d.shape = static_cast<EmitterShape>(shapeIndex);
        d.size = pointOf(member(emitter, "size", e), e + ".size");
        d.inner = number(member(emitter, "inner", e), e + ".inner");
        d.fromEdge = boolean(member(emitter, "fromEdge", e), e + ".fromEdge");
        const json& bursts = list(j, "bursts", w);
        if (bursts.size() > MaxEffectBursts)
            fail(w + ".bursts", "holds more than " + std::to_string(MaxEffectBursts) + " bursts");
        for (std::size_t k = 0; k < bursts.size(); ++k) {
            const std::string b = at(w + ".bursts", k);
            // The count must be a whole number that fits 32 bits, signed; the two times may be
            // fractions.
            d.bursts.push_back({number(member(bursts[k], "time", b), b + ".time"),
                                static_cast<std::int32_t>(integer(member(bursts[k], "count", b), b + ".count",
                                                                  -2147483647LL - 1, 2147483647LL)),
                                number(member(bursts[k], "interval", b), b + ".interval")});
        }
        d.gravity = pointOf(member(j, "gravity", w), w + ".gravity");
        d.drag = number(member(j, "drag", w), w + ".drag");
        // A design without "ranges" keeps the values ParticleDesign starts with. If the member is
        // there, all five of its numbers must be, since a missing one is an error.
        if (j.contains("ranges")) {
            const json& r = member(j, "ranges", w);
            const std::string rw = w + ".ranges";
            d.ranges.life = number(member(r, "life", rw), rw + ".life");
            d.ranges.size = number(member(r, "size", rw), rw + ".size");
            d.ranges.speed = number(member(r, "speed", rw), rw + ".speed");
            d.ranges.rotation = number(member(r, "rotation", rw), rw + ".rotation");
            d.ranges.gravity = number(member(r, "gravity", rw), rw + ".gravity");
        }
        // "space" may be left out as well, and then the design's starting value stands. A name
        // that is given must match one of the two exactly.
        if (j.contains("space")) {
            const std::string space = text(member(j, "space", w), w + ".space");
            if (space == ParticleSpaceNames[0])
                d.space = ParticleSpace::Local;
            else if (space == ParticleSpaceNames[1])
                d.space = ParticleSpace::World;
            else
                fail(w + ".space", "is neither local nor world");
        }
        // Must come after the last field is set and before effectText. If it changes a value when
        // blockJson tries the writer, the line may differ from the original, and the block is then
        // kept as plain lines.
        d.normalise();
        lines.push_back(orn::quoted(text(member(j, "system", w), w + ".system")) + ' ' + effectText(d));
    }
    return lines;
}

// The two functions of a kind must mirror each other. `read` reports a bad line by returning
// nothing, while `write` throws Invalid with the place, because only JSON input needs a reason for
// the caller.
struct TypedBlock {
    const char* name;
    const char* member; // where the block's values are
    std::optional<json> (*read)(const Lines&);
    Lines (*write)(const json&, const std::string&);
};

// A new typed block needs its two functions and a row here. Two kinds share the member "entries",
// which does no harm, as the block's name picks the row before the member is looked at.
const TypedBlock TypedBlocks[] = {
    {"level_properties", "properties", levelPropertiesJson, levelPropertiesLines},
    {"types", "types", typesJson, typesLines},
    {"markers", "markers", markersJson, markersLines},
    {"entries", "entries", entriesJson, entriesLines},
    {"tilemap_sheets", "sheets", sheetsJson, sheetsLines},
    {"locks", "entries", locksJson, locksLines},
    {"tilemap_flips", "flips", flipsJson, flipsLines},
    {"particle_designs", "designs", designsJson, designsLines},
};

// Names must match exactly. An unknown name gives nullptr, which is no error: both callers then
// use the plain "lines" form.
const TypedBlock* typedBlock(const std::string& name) {
    for (const TypedBlock& kind : TypedBlocks)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

} // namespace

// Tries the typed form and proves it by writing the values back and comparing the lines. If a line
// spells a number as 1.50 and the writer gives 1.5, the lines differ and the plain form is used,
// so the spelling is kept.
json blockJson(const projectfile::SectionBlock& block) {
    if (const TypedBlock* kind = typedBlock(block.name)) {
        std::optional<json> values = kind->read(block.lines);
        if (values) {
            bool same = false;
            try {
                // The member name serves as the place only because the writer wants one; the
                // message of an Invalid thrown here is dropped.
                same = kind->write(*values, kind->member) == block.lines;
            } catch (const Invalid&) {
                same = false; // a value JSON cannot hold (not finite): the lines stay
            }
            if (same)
                return json{{"name", block.name}, {kind->member, std::move(*values)}};
        }
    }
    // Reached for an unknown block, for lines the reader refuses, and for lines the writer would
    // change.
    return json{{"name", block.name}, {"lines", block.lines}};
}

// Takes both forms blockJson writes. "lines" is allowed for a typed name as well, since blockJson
// falls back to it for such blocks.
projectfile::SectionBlock blockFromJson(const json& value, const std::string& where) {
    projectfile::SectionBlock block;
    block.name = text(member(value, "name", where), where + ".name");
    // The name stands between spaces in the "#block name count" line, so white space in it would
    // be taken for the end of the name.
    for (char c : block.name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            fail(where + ".name", "is empty or holds white space");
    if (block.name.empty())
        fail(where + ".name", "is empty or holds white space");
    const TypedBlock* kind = typedBlock(block.name);
    // With both members present there would be two versions of the same block and no rule to
    // choose between them, so neither is taken.
    if (kind && value.contains(kind->member) && value.contains("lines"))
        fail(where, std::string("holds both \"lines\" and \"") + kind->member + "\"");
    if (kind && value.contains(kind->member)) {
        const std::string w = where + "." + kind->member;
        // The array check here lets the writers index the values without testing the type
        // themselves. The place is passed on, so a bad marker is reported as
        // "blocks[2].markers[0].layer: is out of range".
        block.lines = kind->write(array(value[kind->member], w), w);
        // What the values give must read back as values: a field the
        // section's reader would refuse is refused here.
        if (!kind->read(block.lines))
            fail(w, "does not give lines the level's reader reads");
        return block;
    }
    const json& lines = array(member(value, "lines", where), where + ".lines");
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::string line = text(lines[l], at(where + ".lines", l));
        // sectionOf writes the number of lines in the block's heading. One string holding a line
        // feed would count as one line but take up two, and the following lines would no longer
        // fit the count.
        if (line.find('\n') != std::string::npos)
            fail(at(where + ".lines", l), "holds a line feed");
        block.lines.push_back(std::move(line));
    }
    return block;
}

} // namespace levelfile
