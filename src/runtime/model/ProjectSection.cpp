// The project file's section after the item lines (layout: ProjectSection.h).
#include "model/ProjectSection.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "model/EntryKind.h"
#include "model/LevelModel.h"
#include "model/Naming.h"
#include "model/SectionLineReader.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"
#include "tilemap/TileMap.h"

namespace projectfile {

// Writes a level's extra data as text blocks after the item lines and reads it back. For writing,
// the block table is walked in order, each writer fills a Lines buffer, and its count goes into
// the block header. For reading, splitSection must run first to cut the text into blocks;
// applySection then hands them to the readers in table order, with an ApplyState carrying renamed
// entries from one block to the next. A line that cannot be used is reported and left out, while a
// broken header stops the splitting. Blocks of unknown name are kept and written back with the
// whole level. The types file shares the line format of the types block.
const char* const SectionMarker = "#level_data";

namespace {

// Compared as a whole word when reading, and shared by the section header and the types file
// header: changing it makes files of both sorts written before unreadable here.
constexpr const char* SectionVersion = "1";
constexpr const char* TypesFileMarker = "#orn_types";

// ---- writing values -----------------------------------------------------------

// The shortest text that reads back as the same number, appended to `out`.
template <typename T>
void appendNumber(std::string& out, T value) {
    // The longest shortest-form double takes 24 characters, as in -1.7976931348623157e+308, so 64
    // leaves room for each number type written here.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

template <typename T>
std::string numberText(T value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

void appendPoint(std::string& out, sf::Vector2f p) {
    appendNumber(out, p.x);
    out += ' ';
    appendNumber(out, p.y);
}

[[maybe_unused]] std::string pointText(sf::Vector2f p) {
    std::string out;
    appendPoint(out, p);
    return out;
}

// Red, green, blue, alpha as decimals: opaque red is "255 0 0 255". readValue and readMarkers take
// the four numbers in this order.
void appendColor(std::string& out, const sf::Color& c) {
    appendNumber(out, int(c.r));
    out += ' ';
    appendNumber(out, int(c.g));
    out += ' ';
    appendNumber(out, int(c.b));
    out += ' ';
    appendNumber(out, int(c.a));
}

// Appends a value as the section writes it.
struct ValueWriter {
    // The visitor for a property's value. std::visit needs a call that fits each alternative of
    // PropertyValue, so a new property type needs a line here and a case in readValue that reads
    // the same form.
    std::string& out;
    void operator()(bool v) const { out += v ? '1' : '0'; }
    void operator()(int v) const { appendNumber(out, v); }
    void operator()(double v) const { appendNumber(out, v); }
    void operator()(const std::string& v) const { orn::appendQuoted(out, v); }
    void operator()(const sf::Color& c) const { appendColor(out, c); }
    void operator()(const sf::Vector2f& p) const { appendPoint(out, p); }
    void operator()(const orn::FilePath& f) const { orn::appendQuoted(out, f.path); }
    void operator()(const orn::ItemRef& r) const { orn::appendQuoted(out, r.name); }
};

// "name" type value, appended.
void appendProperty(std::string& out, const orn::Property& p) {
    orn::appendQuoted(out, p.name);
    out += ' ';
    out += orn::propertyTypeName(p.type());
    out += ' ';
    std::visit(ValueWriter{out}, p.value);
}

// ---- reading a line: model/SectionLineReader.h ------------------------------------

bool readValue(LineReader& in, orn::PropertyType type, orn::PropertyValue& value) {
    switch (type) {
    case orn::PropertyType::Bool: {
        int v = 0;
        // Numbers other than 0 and 1 are refused rather than taken as true.
        if (!in.number(v) || (v != 0 && v != 1))
            return false;
        // The comparison yields a bool, so the variant holds its bool alternative; assigning `v`
        // itself would make this an int property.
        value = v == 1;
        return true;
    }
    case orn::PropertyType::Int: {
        int v = 0;
        if (!in.number(v))
            return false;
        value = v;
        return true;
    }
    case orn::PropertyType::Float: {
        double v = 0;
        if (!in.number(v))
            return false;
        value = v;
        return true;
    }
    case orn::PropertyType::String:
    case orn::PropertyType::File:
    case orn::PropertyType::Item: {
        // The three types look the same in the file, a quoted text. What differs is the
        // alternative stored, and that matters later: applySection renames ItemRef values but
        // leaves strings and paths alone.
        std::string v;
        if (!in.text(v))
            return false;
        if (type == orn::PropertyType::String)
            value = std::move(v);
        else if (type == orn::PropertyType::File)
            value = orn::FilePath{std::move(v)};
        else
            value = orn::ItemRef{std::move(v)};
        return true;
    }
    case orn::PropertyType::Color: {
        // Each part is range-checked before the casts below, since a Uint8 would wrap: 256 would
        // become 0.
        int c[4];
        for (int& v : c)
            if (!in.number(v) || v < 0 || v > 255)
                return false;
        value = sf::Color(static_cast<sf::Uint8>(c[0]), static_cast<sf::Uint8>(c[1]), static_cast<sf::Uint8>(c[2]),
                          static_cast<sf::Uint8>(c[3]));
        return true;
    }
    case orn::PropertyType::Point: {
        sf::Vector2f p;
        if (!in.point(p))
            return false;
        value = p;
        return true;
    }
    }
    // Reached only if `type` matches none of the cases above.
    return false;
}

// "name" type value, to the end of the line.
bool readProperty(LineReader& in, orn::Property& p) {
    std::string typeName;
    if (!in.text(p.name) || p.name.empty() || !in.word(typeName))
        return false;
    const std::optional<orn::PropertyType> type = orn::propertyTypeNamed(typeName);
    // The order matters: the type has to be known before it is dereferenced, and the end of the
    // line can be tested only once the value has been consumed.
    return type && readValue(in, *type, p.value) && in.atEnd();
}

// Adds `p` to `list` unless a property of its name is there (the first one counts).
bool addProperty(orn::PropertyList& list, orn::Property p) {
    // On false the property is dropped, and the caller cannot get it back after moving it in; the
    // readers turn that result into a note.
    if (orn::findProperty(list, p.name))
        return false;
    list.push_back(std::move(p));
    return true;
}

// ---- blocks -----------------------------------------------------------------------

// What applying the blocks shares: markers renamed on the way in, so the
// lines naming them follow.
struct ApplyState {
    // From the name as the file has it to the name the entry has in the level. applySection fills
    // it with the renames it is given, and readMarkers adds its own.
    std::map<std::string, std::string> renamed;
    // Looks one step only: with a->b and b->c, "a" gives "b". The result refers either to the
    // argument or into the map, so both must outlive its use.
    const std::string& entryName(const std::string& name) const {
        if (renamed.empty())
            return name;
        const auto found = renamed.find(name);
        return found == renamed.end() ? name : found->second;
    }
};

// A block's lines as they are written: one text with a line feed after
// each line, and their count (the block's header gives it). Writers append
// straight into it: no string per line.
class Lines {
public:
    // Starts a line: the text to append it to; close() ends it.
    std::string& open() {
        // Counted at the start of the line, so each open() needs its close() before the next one.
        // Otherwise two lines run together while the header still promises two, and splitSection
        // would take a line of the next block.
        ++count_;
        return text_;
    }
    void close() { text_ += '\n'; }
    void push_back(const std::string& line) {
        open() += line;
        close();
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string& text() const { return text_; }
    void clear() {
        text_.clear();
        count_ = 0;
    }

private:
    std::string text_;
    std::size_t count_ = 0;
};

// Which entries the section is written for: the whole level, or the entries
// of a level fragment (the clipboard's), which carries their data and the
// types they use but not what belongs to the level as a whole.
struct WriteScope {
    // Borrowed, not owned: the set must outlive the scope. An empty set is not the same as null,
    // as it matches no entry at all.
    const std::unordered_set<std::string>* names = nullptr; // null: every entry
    bool fragment() const { return names != nullptr; }
    bool has(const std::string& name) const { return !names || names->count(name) != 0; }
};

using BlockWriter = std::function<void(const LevelModel&, const WriteScope&, Lines&)>;
using BlockReader = std::function<void(LevelModel&, const SectionBlock&, ApplyState&, LoadReport&)>;

// One sort of block. `name` is written in the header and matched when reading, and it has to be a
// single word because the header is read word by word. A writer that adds no lines makes the block
// disappear from the text.
struct BlockKind {
    const char* name;
    BlockWriter write;
    BlockReader read;
};

void noteLine(LoadReport& report, const SectionBlock& block, std::size_t i, const std::string& why) {
    report.note(block.line == 0 ? 0 : block.line + 1 + i,
                "line " + std::to_string(i + 1) + " of the " + block.name + " data " + why + "; it was left out");
}

void writeLevelProperties(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    if (scope.fragment())
        return; // the level's own, not its items'
    for (const orn::Property& p : level.levelProperties) {
        appendProperty(lines.open(), p);
        lines.close();
    }
}

void readLevelProperties(LevelModel& level, const SectionBlock& block, ApplyState&, LoadReport& report) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        LineReader in(block.lines[i]);
        orn::Property p;
        // The check is against the level's own list, so a property the level already had also wins
        // over a line of the same name.
        if (!readProperty(in, p))
            noteLine(report, block, i, "could not be read");
        else if (!addProperty(level.levelProperties, std::move(p)))
            noteLine(report, block, i, "repeats a property name");
    }
}

// A type's own line goes out before its defaults, because readTypes refuses a default whose type
// it has not met yet. The section and the types file both use this.
void writeTypes(const orn::TypeTable& types, Lines& lines) {
    for (const orn::ItemType& t : types) {
        std::string& type = lines.open();
        type += "type ";
        orn::appendQuoted(type, t.name);
        lines.close();
        for (const orn::Property& p : t.defaults) {
            std::string& line = lines.open();
            line += "default ";
            orn::appendQuoted(line, t.name);
            line += ' ';
            appendProperty(line, p);
            lines.close();
        }
    }
}

// Reads the lines of a types block into `types`; `problem` gets each line
// that could not be read (index, why).
void readTypes(const std::vector<std::string>& lines, orn::TypeTable& types,
               const std::function<void(std::size_t, const std::string&)>& problem) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineReader in(lines[i]);
        std::string record, typeName;
        // Both sorts of line begin with a record word and a quoted type name, so these are read
        // before the two part ways.
        if (!in.word(record) || !in.text(typeName) || typeName.empty()) {
            problem(i, "could not be read");
            continue;
        }
        if (record == "type") {
            if (!in.atEnd())
                problem(i, "could not be read");
            else if (orn::findType(types, typeName))
                problem(i, "repeats the type \"" + typeName + "\"");
            else
                types.push_back(orn::ItemType{typeName, {}});
            continue;
        }
        // The type is looked up here but tested only after the property was read, so a malformed
        // default is reported as unreadable even when its type is missing too.
        orn::ItemType* type = orn::findType(types, typeName);
        orn::Property p;
        if (record != "default" || !readProperty(in, p))
            problem(i, "could not be read");
        else if (!type)
            problem(i, "names the type \"" + typeName + "\" before it is defined");
        else if (!addProperty(type->defaults, std::move(p)))
            problem(i, "repeats a default of \"" + typeName + "\"");
    }
}

void writeMarkers(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    for (const auto& [name, item] : level.items) {
        // Entries with a drawable are left to the item lines; a marker line for them would bring
        // the same name in twice.
        if (!item.marker || item.hasDrawable() || !scope.has(name))
            continue;
        const orn::Marker& m = *item.marker;
        const sf::Transformable& t = m.transform;
        std::string& line = lines.open();
        orn::appendQuoted(line, name);
        line += ' ';
        appendNumber(line, int(item.layer));
        // The flag carries the spaces on both sides, which is why no separator is added before the
        // color.
        line += item.visible ? " 1 " : " 0 ";
        appendColor(line, item.color);
        line += ' ';
        line += orn::markerShapeName(m.shape);
        line += ' ';
        appendPoint(line, t.getPosition());
        line += ' ';
        appendNumber(line, t.getRotation());
        line += ' ';
        appendPoint(line, t.getScale());
        line += ' ';
        appendPoint(line, t.getOrigin());
        // The end of the line depends on the shape: a rectangle adds its size, a point adds
        // nothing, and the others add a count and then the points. Two points at (0,0) and (5,5)
        // give "2 0 0 5 5". readMarkers branches in the same way.
        if (m.shape == orn::MarkerShape::Rectangle) {
            line += ' ';
            appendPoint(line, m.size);
        } else if (m.shape != orn::MarkerShape::Point) {
            line += ' ';
            appendNumber(line, m.points.size());
            for (const sf::Vector2f& p : m.points) {
                line += ' ';
                appendPoint(line, p);
            }
        }
        lines.close();
    }
}

// Parses the whole line into locals first, then settles the name, then adds the entry. A bad line
// therefore leaves nothing half made in the level.
void readMarkers(LevelModel& level, const SectionBlock& block, ApplyState& state, LoadReport& report) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        LineReader in(block.lines[i]);
        std::string name, shapeName;
        int layer = 0, visible = 0;
        int c[4];
        sf::Vector2f position, scale, origin;
        float rotation = 0;
        // The layer must fit the int8_t it is cast to below, and visibility must be exactly 0 or
        // 1. The && chain stops at the first failure, so later parts are not read out of step.
        bool read = in.text(name) && !name.empty() && in.number(layer) && layer >= -128 && layer <= 127 &&
                    in.number(visible) && (visible == 0 || visible == 1);
        // After a failure the rest of `c` stays unset; that is harmless because the values are
        // used only when the whole line was read.
        for (int& v : c)
            read = read && in.number(v) && v >= 0 && v <= 255;
        read = read && in.word(shapeName) && in.point(position) && in.number(rotation) && in.point(scale) &&
               in.point(origin);
        // The name is looked up only if everything up to here was read, as the shape decides what
        // the rest of the line holds.
        const std::optional<orn::MarkerShape> shape = read ? orn::markerShapeNamed(shapeName) : std::nullopt;
        auto marker = std::make_unique<orn::Marker>();
        read = read && shape.has_value();
        if (read) {
            marker->shape = *shape;
            if (*shape == orn::MarkerShape::Rectangle) {
                read = in.point(marker->size);
            } else if (*shape != orn::MarkerShape::Point) {
                // For a line of 80 characters the limit is 80 / 4 = 20 points, so a count of
                // 1000000 is refused before the loop starts.
                std::size_t n = 0;
                // Every point takes at least four characters ("0 0 "): a count the line cannot back is refused.
                read = in.number(n) && n <= block.lines[i].size() / 4;
                for (std::size_t k = 0; read && k < n; ++k) {
                    sf::Vector2f p;
                    read = in.point(p);
                    // A point that failed to read is pushed as well, but the loop then ends and
                    // the marker is discarded with its line.
                    marker->points.push_back(p);
                }
            }
            read = read && in.atEnd();
        }
        if (!read) {
            noteLine(report, block, i, "could not be read");
            continue;
        }
        // `entry` becomes the name in the level while `name` stays as the file has it, since the
        // renaming map needs both.
        std::string entry = name;
        // Looks at the level as it is now, so markers added by earlier lines of this block count
        // as well as the items.
        auto taken = [&](const std::string& n) { return level.items.contains(n); };
        const std::size_t at = block.line == 0 ? 0 : block.line + 1 + i;
        if (!naming::isSafeItemName(entry)) {
            // Names become parts of file names (exports): "../x" would lead out.
            const std::string safe = naming::safeItemName(entry);
            // Making a name usable may produce one that is already in use, so the result is tested
            // too before it is taken.
            entry = taken(safe) ? naming::freeName(safe, taken) : safe;
            report.note(at, "The name \"" + name + "\" holds a path separator or \"..\": the marker is now \"" + entry +
                                "\".");
            // Lines of later blocks still use the file's name. Without this record their type,
            // properties and lock would not find the marker, nor would item references to it.
            state.renamed[name] = entry;
        } else if (taken(entry)) {
            entry = naming::freeName(name, taken);
            report.note(at, "The name \"" + name + "\" is used by more than one item: the marker is now \"" + entry +
                                "\".");
            state.renamed[name] = entry;
        }
        marker->transform.setPosition(position);
        marker->transform.setRotation(rotation);
        marker->transform.setScale(scale);
        marker->transform.setOrigin(origin);
        Object& item = level.items[entry];
        item.kind = KindMarker;
        item.marker = std::move(marker);
        // The range check above keeps this cast exact.
        item.layer = static_cast<std::int8_t>(layer);
        item.visible = visible == 1;
        item.color = sf::Color(static_cast<sf::Uint8>(c[0]), static_cast<sf::Uint8>(c[1]), static_cast<sf::Uint8>(c[2]),
                               static_cast<sf::Uint8>(c[3]));
    }
}

// Entries the item lines or the markers block wrote: what the file holds of them.
bool entryIsStored(const Object& item) { return item.hasDrawable() || item.marker; }

void writeEntries(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    for (const auto& [name, item] : level.items) {
        if (!entryIsStored(item) || !scope.has(name))
            continue;
        // Item lines store names with white space as '_'; the lines here name the entry as stored.
        if (item.type.empty() && item.properties.empty())
            continue;
        // Markers keep their name as it is, because writeMarkers quotes it; other items go by the
        // form the item lines store. An item "my tree" is written here as "my_tree", a marker "my
        // tree" as "my tree".
        const std::string stored = orn::quoted(item.marker ? name : LevelModel::storableItemName(name));
        if (!item.type.empty()) {
            std::string& line = lines.open();
            line += "type ";
            line += stored;
            line += ' ';
            orn::appendQuoted(line, item.type);
            lines.close();
        }
        for (const orn::Property& p : item.properties) {
            std::string& line = lines.open();
            line += "property ";
            line += stored;
            line += ' ';
            appendProperty(line, p);
            lines.close();
        }
    }
}

void readEntries(LevelModel& level, const SectionBlock& block, ApplyState& state, LoadReport& report) {
    // An entry's lines come together: the entry of the line before is looked up once.
    std::string record, name, lastName;
    // Stays valid from one line to the next because this loop adds no entries to the level and
    // removes none.
    Object* lastItem = nullptr;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        LineReader in(block.lines[i]);
        if (!in.word(record) || !in.text(name)) {
            noteLine(report, block, i, "could not be read");
            continue;
        }
        // A null pointer forces a lookup, which covers the first line as well as names that were
        // not found. The names compared are the file's, before any renaming.
        if (!lastItem || name != lastName) {
            lastItem = level.items.find(state.entryName(name));
            lastName = name;
        }
        Object* item = lastItem;
        if (!item || !entryIsStored(*item)) {
            noteLine(report, block, i, "names no item \"" + name + "\"");
            continue;
        }
        if (record == "type") {
            std::string type;
            if (!in.text(type) || type.empty() || !in.atEnd())
                noteLine(report, block, i, "could not be read");
            else
                item->type = std::move(type);
            continue;
        }
        orn::Property p;
        if (record != "property" || !readProperty(in, p))
            noteLine(report, block, i, "could not be read");
        else if (!addProperty(item->properties, std::move(p)))
            noteLine(report, block, i, "repeats a property of \"" + name + "\"");
    }
}

// Tile maps whose strip is a tileset sheet packed whole: "name" columns (the
// palette lays the strip out as that grid).
void writeTileSheets(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    // A column count of 0 means there is no sheet to note, and no line is written for that map.
    for (const auto& [name, item] : level.items)
        if (item.tileMap && item.tileMap->sheetColumns > 0 && scope.has(name))
            lines.push_back(orn::quoted(LevelModel::storableItemName(name)) + ' ' +
                            numberText(item.tileMap->sheetColumns));
}

void readTileSheets(LevelModel& level, const SectionBlock& block, ApplyState& state, LoadReport& report) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        LineReader in(block.lines[i]);
        std::string name;
        std::uint32_t columns = 0;
        if (!in.text(name) || !in.number(columns) || !in.atEnd()) {
            noteLine(report, block, i, "could not be read");
            continue;
        }
        Object* item = level.items.find(state.entryName(name));
        // The map has to be in the level already: this block adds a detail to a tile map and does
        // not create one.
        if (!item || !item->tileMap)
            noteLine(report, block, i, "names no tile map \"" + name + "\"");
        else
            item->tileMap->sheetColumns = columns;
    }
}

// Entries locked in the editor: one quoted name a line.
void writeLocks(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    // The early return also means the scope need not be asked per entry below.
    if (scope.fragment())
        return; // a pasted entry is free to move: locks stay with the level they were set in
    for (const auto& [name, item] : level.items)
        if (item.locked && entryIsStored(item))
            lines.push_back(orn::quoted(item.marker ? name : LevelModel::storableItemName(name)));
}

void readLocks(LevelModel& level, const SectionBlock& block, ApplyState& state, LoadReport& report) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        LineReader in(block.lines[i]);
        std::string name;
        if (!in.text(name) || !in.atEnd()) {
            noteLine(report, block, i, "could not be read");
            continue;
        }
        Object* item = level.items.find(state.entryName(name));
        if (!item || !entryIsStored(*item))
            noteLine(report, block, i, "names no item \"" + name + "\"");
        else
            item->locked = true;
    }
}

// Flipped and rotated cells of tile maps: "name" x y bits (TileFlipGrid),
// one line per turned cell.
void writeTileFlips(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    for (const auto& [name, item] : level.items) {
        if (!item.tileMap || !scope.has(name))
            continue;
        const TileMap& map = *item.tileMap;
        const std::string stored = orn::quoted(LevelModel::storableItemName(name));
        // The grid may be empty or smaller than the map, as readTileFlips sizes it only when a
        // turned cell turns up, so both sizes bound the loops. It is indexed by column first. A
        // cell at x 3, y 2 with value 5 in "ground" becomes "ground" 3 2 5.
        for (std::uint32_t x = 0; x < map.width && x < map.flips.size(); ++x)
            for (std::uint32_t y = 0; y < map.height && y < map.flips[x].size(); ++y)
                if (const std::uint8_t flip = map.flips[x][y])
                    lines.push_back(stored + ' ' + numberText(x) + ' ' + numberText(y) + ' ' + numberText(int(flip)));
    }
}

void readTileFlips(LevelModel& level, const SectionBlock& block, ApplyState& state, LoadReport& report) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        LineReader in(block.lines[i]);
        std::string name;
        std::uint32_t x = 0, y = 0;
        int flip = 0;
        // Values run from 1 to 7, three bits. A 0 is an unturned cell, which the writer leaves
        // out, so it is refused here.
        if (!in.text(name) || !in.number(x) || !in.number(y) || !in.number(flip) || !in.atEnd() || flip < 1 ||
            flip > 7) {
            noteLine(report, block, i, "could not be read");
            continue;
        }
        Object* item = level.items.find(state.entryName(name));
        // The cell is checked against the map's size before the grid is touched; x and y are
        // unsigned, so there is no lower bound to test.
        if (!item || !item->tileMap || x >= item->tileMap->width || y >= item->tileMap->height) {
            noteLine(report, block, i, "names no cell of a tile map \"" + name + "\"");
            continue;
        }
        TileMap& map = *item->tileMap;
        // The first turned cell of a map without a grid creates it with all cells at 0: a map 4
        // wide and 3 high gets 4 columns of 3. After that the sizes match, so later lines do not
        // wipe earlier ones.
        if (map.flips.size() != map.width)
            map.flips.assign(map.width, std::vector<std::uint8_t>(map.height, 0));
        map.flips[x][y] = static_cast<std::uint8_t>(flip);
        map.needsRebuild = true;
    }
}

// Particle systems with a design beyond their record: "name" <design text>.
void writeParticleDesigns(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    // The design text comes last on the line because its reader is given everything after the
    // name.
    for (const auto& [name, item] : level.items)
        if (item.particleSystem && item.particleSystem->hasDesign() && scope.has(name))
            lines.push_back(orn::quoted(LevelModel::storableItemName(name)) + ' ' +
                            effectText(item.particleSystem->design()));
}

void readParticleDesigns(LevelModel& level, const SectionBlock& block, ApplyState& state, LoadReport& report) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const std::string& line = block.lines[i];
        std::size_t at = 0;
        std::string name;
        ParticleDesign design;
        // readQuoted moves `at` past the name, and the rest of the line goes to the design's own
        // reader. The substr runs only once the name was read.
        if (!orn::readQuoted(line, at, name) || !readEffectText(line.substr(at), design)) {
            noteLine(report, block, i, "could not be read");
            continue;
        }
        Object* item = level.items.find(state.entryName(name));
        if (!item || !item->particleSystem)
            noteLine(report, block, i, "names no particle system \"" + name + "\"");
        else
            item->particleSystem->setDesign(design);
    }
}

// The types table; for a fragment only the types its entries have.
void writeUsedTypes(const LevelModel& level, const WriteScope& scope, Lines& lines) {
    if (!scope.fragment()) {
        writeTypes(level.types, lines);
        return;
    }
    // Collected by walking the level's table, so the types keep their order and each goes in once,
    // however many entries use it. A type that an entry names but the table lacks is not written.
    orn::TypeTable used;
    for (const orn::ItemType& type : level.types) {
        const bool usedByOne = std::any_of(level.items.begin(), level.items.end(), [&](const auto& entry) {
            return entry.second.type == type.name && scope.has(entry.first);
        });
        if (usedByOne)
            used.push_back(type);
    }
    writeTypes(used, lines);
}

// The blocks this editor knows, in the order they are written and applied
// (markers before the entries that may name them).
const std::vector<BlockKind>& blockKinds() {
    // The order here rules over the order in the file. Entries and locks come after markers
    // because their readers refuse names that are not in the level yet, and because markers may
    // add renames. Taking a kind out of the table would turn its blocks into unknown ones that are
    // merely kept.
    static const std::vector<BlockKind> kinds = {
        {"level_properties", writeLevelProperties, readLevelProperties},
        {"types", writeUsedTypes,
         [](LevelModel& level, const SectionBlock& block, ApplyState&, LoadReport& report) {
             readTypes(block.lines, level.types,
                       [&](std::size_t i, const std::string& why) { noteLine(report, block, i, why); });
         }},
        {"markers", writeMarkers, readMarkers},
        {"entries", writeEntries, readEntries},
        {"tilemap_sheets", writeTileSheets, readTileSheets},
        {"locks", writeLocks, readLocks},
        {"tilemap_flips", writeTileFlips, readTileFlips},
        {"particle_designs", writeParticleDesigns, readParticleDesigns},
    };
    return kinds;
}

// Null for a name the table lacks; applySection then keeps the block instead of reading it.
const BlockKind* blockKind(const std::string& name) {
    for (const BlockKind& kind : blockKinds())
        if (name == kind.name)
            return &kind;
    return nullptr;
}

// For two locked entries this gives "#block locks 2", followed by those two lines. The count is
// the only thing that tells splitSection where the block ends.
void appendBlockHeader(std::string& out, const std::string& name, std::size_t count) {
    out += "#block ";
    out += name;
    out += ' ';
    appendNumber(out, count);
    out += '\n';
}

} // namespace

namespace {

void appendScopedSectionText(std::string& out, const LevelModel& level, const WriteScope& scope) {
    // `out` may already hold other text, such as the item lines; this is where to cut back to if
    // the section turns out empty.
    const std::size_t start = out.size();
    out += SectionMarker;
    out += ' ';
    out += SectionVersion;
    out += '\n';
    // The length with just the section header in place. If it is unchanged at the end, no block
    // was written.
    const std::size_t empty = out.size();
    Lines lines;
    for (const BlockKind& kind : blockKinds()) {
        // One buffer serves all the kinds, so what the kind before left in it must go first.
        lines.clear();
        kind.write(level, scope, lines);
        if (lines.empty())
            continue;
        appendBlockHeader(out, kind.name, lines.size());
        out += lines.text();
    }
    // Blocks of a newer editor say nothing this one knows about which entries they concern.
    for (const SectionBlock& kept : scope.fragment() ? std::vector<SectionBlock>() : level.keptBlocks) {
        // The count is taken from the lines held, and the lines go out as they were read, so the
        // block survives loading and saving in an editor that does not understand it.
        appendBlockHeader(out, kept.name, kept.lines.size());
        for (const std::string& line : kept.lines) {
            out += line;
            out += '\n';
        }
    }
    if (out.size() == empty)
        out.resize(start); // nothing to keep: no section
}

} // namespace

void appendSectionText(std::string& out, const LevelModel& level) { appendScopedSectionText(out, level, WriteScope()); }

// The fragment form. Repeated names collapse in the set and names the level lacks match nothing;
// if nothing is written for the entries, the result is an empty string without a header.
std::string sectionText(const LevelModel& level, const std::vector<std::string>& entryNames) {
    const std::unordered_set<std::string> names(entryNames.begin(), entryNames.end());
    WriteScope scope;
    scope.names = &names;
    std::string text;
    appendScopedSectionText(text, level, scope);
    return text;
}

std::string sectionText(const LevelModel& level) {
    std::string text;
    appendSectionText(text, level);
    return text;
}

// Checks the section header and cuts the text into blocks by their counts, without looking at what
// the lines say. On false, the blocks before the faulty place are already in `blocks` and a note
// tells where reading stopped.
bool splitSection(const std::string& text, std::size_t firstLine, std::vector<SectionBlock>& blocks,
                  LoadReport& report) {
    std::vector<std::string> lines;
    // Counts the line feeds first so that the vector is allocated once. It starts at 1 for a last
    // line without a line feed.
    std::size_t lineCount = 1;
    for (const char *at = text.data(), *end = text.data() + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at)
        ++lineCount;
    lines.reserve(lineCount);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::size_t stop = end == std::string::npos ? text.size() : end;
        // Taken before a '\r' is dropped, so the next line starts after the line feed in either
        // case. A line feed at the very end adds no empty line: "a\nb\n" gives two lines.
        const std::size_t next = stop + 1;
        if (stop > at && text[stop - 1] == '\r')
            --stop; // a file that went through a Windows editor
        lines.emplace_back(text, at, stop - at);
        at = next;
    }
    auto refuse = [&](std::size_t i, const std::string& why) {
        report.note(firstLine + i, why + "; the level data from here on was not read");
        return false;
    };
    {
        // An empty text has no lines[0] to read, so an empty string stands in and the test below
        // refuses it.
        const std::string first = lines.empty() ? std::string() : lines[0];
        LineReader header(first);
        std::string marker, version;
        if (lines.empty() || !header.word(marker) || marker != SectionMarker || !header.word(version) ||
            version != SectionVersion || !header.atEnd())
            return refuse(0, "the level data is of a version this editor does not read");
    }
    for (std::size_t i = 1; i < lines.size();) {
        LineReader header(lines[i]);
        std::string word;
        // Asked before anything was read, so it is true only for a line with nothing on it to
        // read.
        if (header.atEnd()) { // blank lines between blocks (or the file's last line feed)
            ++i;
            continue;
        }
        SectionBlock block;
        std::size_t count = 0;
        if (!header.word(word) || word != "#block" || !header.word(block.name) || !header.number(count) ||
            !header.atEnd())
            return refuse(i, "a level data block could not be read");
        // Compares with what is left instead of adding to `i`, so a huge count cannot overflow.
        // With 5 lines and the header at index 3, one line remains and a count of 2 is refused.
        if (count > lines.size() - i - 1)
            return refuse(i, "the block \"" + block.name + "\" promises more lines than the file holds");
        block.line = firstLine + i;
        // The lines are moved out, as the loop jumps past them and does not return. A line that
        // itself begins with "#block" stays part of this block, because the count decides.
        block.lines.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(i + 1)),
                           std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(i + 1 + count)));
        blocks.push_back(std::move(block));
        i += 1 + count;
    }
    return true;
}

void applySection(LevelModel& level, const std::vector<SectionBlock>& blocks, LoadReport& report,
                  const std::map<std::string, std::string>& renamedItems) {
    ApplyState state;
    // Starts with the renames the caller made, so lines naming those entries find them under their
    // new names.
    state.renamed = renamedItems;
    // Kinds on the outside, blocks inside: blocks are applied in the table's order wherever they
    // stand in the file, and several of one name in the order they have there.
    for (const BlockKind& kind : blockKinds())
        for (const SectionBlock& block : blocks)
            if (block.name == kind.name)
                kind.read(level, block, state, report);
    // References follow the entries renamed on the way in.
    if (!state.renamed.empty()) {
        // Runs after all the blocks because a marker may be renamed after a reference to it was
        // read, as level properties and types are applied before markers. Each reference is mapped
        // once; a second pass could follow a new name that is itself an old name of another entry.
        auto follow = [&](orn::PropertyList& list) {
            for (orn::Property& p : list)
                if (auto* ref = std::get_if<orn::ItemRef>(&p.value))
                    ref->name = state.entryName(ref->name);
        };
        follow(level.levelProperties);
        for (orn::ItemType& type : level.types)
            follow(type.defaults);
        for (auto& [name, item] : level.items)
            follow(item.properties);
    }
    for (const SectionBlock& block : blocks)
        if (!blockKind(block.name)) {
            report.note(block.line,
                        "the level data block \"" + block.name + "\" is not known here; it is kept as it is", false);
            // Kept with the level, so that saving it whole writes the block again.
            level.keptBlocks.push_back(block);
        }
}

void appendPropertyText(std::string& out, const orn::Property& property) { appendProperty(out, property); }

bool readPropertyText(const std::string& line, std::size_t at, orn::Property& property) {
    // substr would throw for a start beyond the end. A start exactly at the end gives an empty
    // rest, which then fails for want of a name.
    if (at > line.size())
        return false;
    const std::string rest = line.substr(at);
    LineReader in(rest);
    return readProperty(in, property);
}

// Unlike a block this has no line count: the types run to the end of the file.
std::string typesFileText(const orn::TypeTable& types) {
    Lines lines;
    writeTypes(types, lines);
    return std::string(TypesFileMarker) + ' ' + SectionVersion + '\n' + lines.text();
}

bool readTypesFile(const std::string& text, orn::TypeTable& types, std::string& reason) {
    const std::string header = std::string(TypesFileMarker) + ' ' + SectionVersion + '\n';
    // A text shorter than the header simply compares as different, so no length check is needed
    // first.
    if (text.compare(0, header.size(), header) != 0) {
        reason = "it is not a types file (it does not start with \"" + header.substr(0, header.size() - 1) + "\")";
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t at = header.size(); at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > at)
            lines.push_back(text.substr(at, stop - at));
        at = stop + 1;
    }
    // Read into a table of its own, so the caller's `types` stays untouched when the file is
    // refused.
    orn::TypeTable read;
    std::string problem;
    readTypes(lines, read, [&](std::size_t i, const std::string& why) {
        // Only the first problem is kept, as that is the one `reason` gives.
        if (problem.empty())
            problem = "line " + std::to_string(i + 2) + " " + why;
    });
    // One bad line refuses the whole file, while in the section a bad line is left out and the
    // rest is read.
    if (!problem.empty()) {
        reason = problem;
        return false;
    }
    types = std::move(read);
    return true;
}

} // namespace projectfile
