// A level as JSON (see LevelJson.h). The JSON mirrors the project records of
// model/ProjectData.h field for field; writing the project text back follows
// the project file's layout (model/ProjectFile.cpp) token for token.
#include "files/LevelJson.h"
#include "files/JsonFields.h"
#include "files/LevelJsonBlocks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <vector>

#include "model/EntryKind.h"
#include "model/LoadReport.h"
#include "model/ProjectData.h"
#include "model/ProjectSection.h"
#include "model/Version.h"

namespace levelfile {

namespace {

using namespace jsonfield; // json: members in the order written (format, version, assets, items, blocks)

// Deeper nesting than a level has is refused before parsing.
constexpr int MaxDepth = 16;

// A float as the JSON number whose shortest text reads back the same float.
double jsonNumber(float value) {
    // to_chars writes no terminator and strtod needs one, so the buffer must be longer than the
    // text; a float's shortest form is far below 64 characters.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value);
    *end.ptr = '\0';
    // Going through the text keeps the JSON short: 0.1f widened directly would be dumped as
    // 0.10000000149011612, while the text "0.1" read as a double is dumped as 0.1.
    return std::strtod(text, nullptr);
}

// A negative index marks a stage without a shader and becomes null, which writeShader turns back
// into -1. The byte count is not stored, because the length of "values" gives it.
json shaderJson(const projectfile::ShaderBlock& block) {
    if (block.index < 0)
        return nullptr;
    json values = json::array();
    // Each byte goes in as a number from 0 to 255 and not as text, so bytes that are not UTF-8
    // cannot make the later dump throw.
    for (std::uint8_t byte : block.bytes)
        values.push_back(byte);
    return json{{"asset", block.index}, {"values", values}};
}

// Both directions depend on this text: projectToJson compares it with the section it read, and
// jsonToProject writes it out. A block "locks" of two lines starts with "#block locks 2".
std::string sectionOf(const std::vector<projectfile::SectionBlock>& blocks) {
    std::string text = std::string(projectfile::SectionMarker) + " 1\n";
    for (const auto& block : blocks) {
        text += "#block " + block.name + " " + std::to_string(block.lines.size()) + "\n";
        for (const std::string& line : block.lines)
            text += line + "\n";
    }
    return text;
}

// A word of the project file: not empty, no white space.
bool isToken(const std::string& text) {
    // The fields of an item line are parted by white space, so an empty name or one such as "my
    // door" would shift the fields after it.
    if (text.empty())
        return false;
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            return false;
    return true;
}

// ---- reading: every field checked, with the place it is at ------------------

int depthOf(const std::string& text) {
    // Counts brackets in the raw text, so that jsonToProject can refuse deep input before the
    // parser builds a tree from it. The text {"a":[1]} gives 2. Unmatched brackets are left for
    // the parser to report.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets inside strings stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit settles the answer, so the rest of the text is not scanned;
            // the caller only compares the result with MaxDepth.
            if (deepest > MaxDepth)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// `assets` is the number of asset lines, which bounds the index. A stage is written as index, byte
// count and raw bytes, or as -1 alone.
void writeShader(std::ostream& out, const json& stage, const std::string& where, std::size_t assets) {
    if (stage.is_null()) {
        out << -1 << ' ';
        return;
    }
    // The last valid index is one less than the count; with no assets the upper bound is -1 and no
    // index passes.
    const long long index =
        integer(member(stage, "asset", where), where + ".asset", 0, static_cast<long long>(assets) - 1);
    const json& values = array(member(stage, "values", where), where + ".values");
    // The bytes are gathered first because their count is written before them. They may hold
    // spaces or line feeds, so the count has to tell where they end: values [65, 32] give the
    // count 2, then "A" and a space.
    std::string bytes;
    bytes.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        bytes += static_cast<char>(integer(values[i], where + ".values[" + std::to_string(i) + "]", 0, 255));
    out << index << ' ' << bytes.size() << ' ' << bytes << ' ';
}

// Members are looked up by name, so their order in the JSON is free, but the order of the writes
// here is the layout of the item line and must stay. A failed check throws out of jsonToProject
// before the half-written stream is used.
void writeItem(std::ostream& out, const json& item, const std::string& where, std::size_t assets) {
    const std::string name = text(member(item, "name", where), where + ".name");
    if (!isToken(name))
        fail(where + ".name", "is empty or holds white space");
    out << name << ' ';
    const json& color = array(member(item, "color", where), where + ".color", 4);
    for (std::size_t i = 0; i < 4; ++i)
        out << integer(color[i], where + ".color[" + std::to_string(i) + "]", 0, 255) << ' ';
    // The range check comes first so that the cast to int below cannot change the number.
    const long long kind = integer(member(item, "kind", where), where + ".kind", 0, 1000);
    if (!isItemKindNumber(static_cast<int>(kind)))
        fail(where + ".kind", "is no item kind");
    out << kind << ' ';
    // Here -1 is an accepted number, whereas a shader stage uses null for the same index.
    out << integer(member(item, "texture", where), where + ".texture", -1, static_cast<long long>(assets) - 1) << ' ';
    writeShader(out, member(item, "fragment", where), where + ".fragment", assets);
    writeShader(out, member(item, "vertex", where), where + ".vertex", assets);
    out << (boolean(member(item, "visible", where), where + ".visible") ? 1 : 0) << ' ';
    out << integer(member(item, "layer", where), where + ".layer", -2147483647LL - 1, 2147483647LL) << ' ';
    out << integer(member(item, "blend", where), where + ".blend", -2147483647LL - 1, 2147483647LL) << ' ';
    // The order is position x and y, rotation, scale x and y, origin x and y, the same as
    // projectToJson puts them in.
    const json& transform = array(member(item, "transform", where), where + ".transform", 7);
    for (std::size_t i = 0; i < 7; ++i)
        out << number(transform[i], where + ".transform[" + std::to_string(i) + "]") << ' ';
    const std::string at = where + ".";
    if (kind == KindTileMap) {
        const json& map = member(item, "tileMap", where);
        const std::string w = at + "tileMap";
        const long long U32 = 4294967295LL;
        out << integer(member(map, "gap", w), w + ".gap", 0, U32) << ' ';
        const json& tt = array(member(map, "textureTile", w), w + ".textureTile", 2);
        out << integer(tt[0], w + ".textureTile[0]", 0, U32) << ' ' << integer(tt[1], w + ".textureTile[1]", 0, U32)
            << ' ';
        // Tiles are held column by column: a size of [3, 2] needs three arrays of two tiles each.
        // The sizes are checked against the arrays, since the written width and height must match
        // the number of tiles that follow.
        const json& tiles = array(member(map, "tiles", w), w + ".tiles");
        const json& size = array(member(map, "size", w), w + ".size", 2);
        const long long width = integer(size[0], w + ".size[0]", 0, U32);
        const long long height = integer(size[1], w + ".size[1]", 0, U32);
        if (static_cast<long long>(tiles.size()) != width)
            fail(w + ".tiles", "does not hold " + std::to_string(width) + " columns");
        const json& tile = array(member(map, "tile", w), w + ".tile", 2);
        out << width << ' ' << height << ' ' << integer(tile[0], w + ".tile[0]", 0, U32) << ' '
            << integer(tile[1], w + ".tile[1]", 0, U32) << ' ';
        for (std::size_t x = 0; x < tiles.size(); ++x) {
            const std::string cw = w + ".tiles[" + std::to_string(x) + "]";
            const json& column = array(tiles[x], cw);
            if (static_cast<long long>(column.size()) != height)
                fail(cw, "does not hold " + std::to_string(height) + " tiles");
            for (std::size_t y = 0; y < column.size(); ++y)
                out << integer(column[y], cw + "[" + std::to_string(y) + "]", 0, 65535) << ' ';
        }
    } else if (kind == KindSprite) {
        // Left, top, width and height in that order; negative values pass for all four.
        const json& rect = array(member(item, "rect", where), at + "rect", 4);
        for (std::size_t i = 0; i < 4; ++i)
            out << integer(rect[i], at + "rect[" + std::to_string(i) + "]", -2147483647LL - 1, 2147483647LL) << ' ';
    } else {
        // An item kind that is neither tile map nor sprite ends up here. The 33 values stay
        // strings, so their spelling is kept exactly and no number is rounded on the way.
        const json& record = array(member(item, "particles", where), at + "particles", 33);
        for (std::size_t i = 0; i < 33; ++i) {
            const std::string value = text(record[i], at + "particles[" + std::to_string(i) + "]");
            if (!isToken(value))
                fail(at + "particles[" + std::to_string(i) + "]", "is empty or holds white space");
            out << value << ' ';
        }
    }
    out << '\n';
}

} // namespace

// Parses the text into records, copies them member by member into an ordered JSON object and dumps
// it last. `out` is assigned only on success; each failure sets `reason` and leaves `out` as it
// was.
bool projectToJson(const std::string& projectText, std::string& out, std::string& reason) {
    projectfile::ProjectData data;
    LoadReport report;
    if (!projectfile::parse(projectText, data, &report)) {
        reason = "not a level: " + report.refusal;
        return false;
    }
    // parse can succeed and still have left lines out, so its result alone is not enough to go on.
    if (!data.complete) {
        reason = "the level has lines that cannot be read";
        // The loop leaves after one round: the first note is enough for the reason.
        for (const auto& note : report.notes) {
            reason += "; " + note.text;
            break;
        }
        return false;
    }
    json level;
    level["format"] = "orn-level";
    level["version"] = orn::ProjectFileVersion;
    json assets = json::array();
    for (const auto& asset : data.assets)
        assets.push_back(
            {{"kind", asset.kind}, {"path", asset.path}, {"smooth", asset.smooth}, {"repeated", asset.repeated}});
    level["assets"] = assets;
    json items = json::array();
    for (const auto& line : data.items) {
        json item;
        item["name"] = line.name;
        const ItemValues& values = line.values;
        item["color"] = {int(values.color.r), int(values.color.g), int(values.color.b), int(values.color.a)};
        item["kind"] = int(line.kind);
        item["texture"] = line.texture;
        item["fragment"] = shaderJson(line.fragment);
        item["vertex"] = shaderJson(line.vertex);
        item["visible"] = values.visible;
        item["layer"] = values.layer;
        item["blend"] = int(values.blend);
        json transform = json::array();
        for (float value : {values.position.x, values.position.y, values.rotation, values.scale.x, values.scale.y,
                            values.origin.x, values.origin.y})
            transform.push_back(jsonNumber(value));
        item["transform"] = transform;
        if (line.kind == KindTileMap) {
            json tiles = json::array();
            for (const auto& column : line.tiles)
                tiles.push_back(column);
            item["tileMap"] = {{"gap", values.gap},
                               {"textureTile", {values.textureTileSize.x, values.textureTileSize.y}},
                               {"size", {values.mapSize.x, values.mapSize.y}},
                               {"tile", {values.tileSize.x, values.tileSize.y}},
                               {"tiles", tiles}};
        } else if (line.kind == KindSprite) {
            const sf::IntRect& rect = values.textureRect;
            item["rect"] = {rect.left, rect.top, rect.width, rect.height};
        } else {
            // The record is split at white space, and writeItem joins the words again with single
            // spaces.
            json record = json::array();
            std::istringstream words(line.record);
            std::string word;
            while (words >> word)
                record.push_back(word);
            item["particles"] = record;
        }
        items.push_back(item);
    }
    level["items"] = items;
    json blocks = json::array();
    if (!data.section.empty()) {
        // Splitting alone is not enough: the blocks must also join up to exactly the text they
        // came from, or the way back would give other bytes. Such a section is refused here.
        std::vector<projectfile::SectionBlock> read;
        LoadReport sectionReport;
        if (!projectfile::splitSection(data.section, data.sectionLine, read, sectionReport) ||
            sectionOf(read) != data.section) {
            reason = "the level's game data section cannot be read";
            return false;
        }
        for (const auto& block : read)
            blocks.push_back(blockJson(block));
    }
    level["blocks"] = blocks;
    try {
        out = level.dump(1, '\t') + "\n";
    } catch (const json::exception&) {
        // JSON text is UTF-8: a name, path or value of other bytes has no JSON form.
        reason = "the level holds text that is not UTF-8, which JSON cannot hold";
        return false;
    }
    return true;
}

// The cheap checks come first: size, then depth, then the parse, then the fields, then a reading
// of the result. projectText is set before that last reading, so a caller must go by the returned
// value.
bool jsonToProject(const std::string& source, std::string& projectText, std::string& reason) {
    if (source.size() > MaxLevelJsonBytes) {
        reason = "the file is larger than a level can be";
        return false;
    }
    // A level uses at most 8 of the 16 levels: level, blocks, block, designs, design, gradient,
    // stop, colour.
    if (depthOf(source) > MaxDepth) {
        reason = "the JSON is nested deeper than a level is";
        return false;
    }
    json level;
    try {
        level = json::parse(source);
    } catch (const json::exception& e) {
        reason = std::string("not JSON: ") + e.what();
        return false;
    }
    try {
        if (!level.is_object())
            fail("the level", "is not an object");
        if (text(member(level, "format", "the level"), "format") != "orn-level")
            fail("format", "is not \"orn-level\"");
        if (text(member(level, "version", "the level"), "version") != orn::ProjectFileVersion)
            fail("version", "is not " + orn::ProjectFileVersion);
        std::ostringstream out;
        // The global locale could group digits, turning 1000 into "1,000", or use a decimal comma;
        // the classic one does neither.
        out.imbue(std::locale::classic());
        const json& assets = array(member(level, "assets", "the level"), "assets");
        out << orn::ProjectFileVersion << "\n#texture_loc\n" << assets.size() << "\n";
        for (std::size_t i = 0; i < assets.size(); ++i) {
            const std::string where = "assets[" + std::to_string(i) + "]";
            const long long kind = integer(member(assets[i], "kind", where), where + ".kind", 0, 1000);
            const std::string path = text(member(assets[i], "path", where), where + ".path");
            const bool smooth = boolean(member(assets[i], "smooth", where), where + ".smooth");
            const bool repeated = boolean(member(assets[i], "repeated", where), where + ".repeated");
            // An empty slot still gets its line, because items refer to assets by position and
            // leaving it out would shift the later indices. The two spaces stand around the
            // missing path; the path and flags in the JSON are checked for type but not used.
            if (kind == KindNone) {
                out << KindNone << "  0 0\n";
                continue;
            }
            if (!isAssetKindNumber(static_cast<int>(kind)))
                fail(where + ".kind", "is no asset kind");
            if (!isToken(path))
                fail(where + ".path", "is empty or holds white space");
            out << kind << ' ' << path << ' ' << (smooth ? 1 : 0) << ' ' << (repeated ? 1 : 0) << "\n";
        }
        const json& items = array(member(level, "items", "the level"), "items");
        out << "#other_objects\n" << items.size() << "\n";
        for (std::size_t i = 0; i < items.size(); ++i)
            writeItem(out, items[i], "items[" + std::to_string(i) + "]", assets.size());
        const json& blocks = array(member(level, "blocks", "the level"), "blocks");
        // Without blocks not even the section marker is written, which matches projectToJson
        // giving an empty array for a level without a section.
        if (!blocks.empty()) {
            std::vector<projectfile::SectionBlock> section;
            for (std::size_t i = 0; i < blocks.size(); ++i)
                section.push_back(blockFromJson(blocks[i], "blocks[" + std::to_string(i) + "]"));
            out << sectionOf(section);
        }
        projectText = out.str();
    } catch (const Invalid& invalid) {
        reason = invalid.reason;
        return false;
    }
    // What was written must read back as a whole level.
    projectfile::ProjectData check;
    LoadReport report;
    if (!projectfile::parse(projectText, check, &report) || !check.complete) {
        reason = "the JSON does not describe a level that reads back";
        if (!report.notes.empty())
            reason += ": " + report.notes.front().text;
        return false;
    }
    return true;
}

} // namespace levelfile
