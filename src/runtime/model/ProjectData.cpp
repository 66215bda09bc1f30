// Reading the project file into plain records (see ProjectData.h; the layout
// of the file is described in ProjectFile.cpp).
#include "model/ProjectData.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "model/EntryKind.h"
#include "model/ProjectSection.h"
#include "model/Version.h"

namespace projectfile {

namespace {

// The white space the stream skips between tokens (the classic locale's).
constexpr const char* Blanks = " \t\r\n\f\v";

class Reader {
public:
    explicit Reader(const std::string& source) : text(source), in(source, std::ios::binary) {
        in.imbue(std::locale::classic());
    }

    bool token(std::string& out) { return static_cast<bool>(in >> out); }
    template <typename T>
    bool number(T& out) {
        return static_cast<bool>(in >> out);
    }
    // Bytes the file still holds after the current position.
    std::uint64_t remaining() {
        const std::streamoff at = position();
        return at < 0 ? 0 : static_cast<std::uint64_t>(text.size()) - static_cast<std::uint64_t>(at);
    }
    // A count read as an unsigned decimal token (no sign, no other characters).
    bool count(std::uint64_t& out) {
        std::string digits;
        if (!token(digits) || digits.empty() || digits.size() > 19)
            return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return true;
    }
    bool rawBytes(std::vector<std::uint8_t>& bytes, std::uint64_t n) {
        if (in.get() == std::char_traits<char>::eof()) // the one separating space
            return false;
        if (n > remaining())
            return false;
        bytes.resize(static_cast<std::size_t>(n));
        if (n > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n)))
            return false;
        return true;
    }
    // The line the next token starts on (white space skipped), 1 = the first.
    std::size_t nextLine() {
        std::streamoff at = position();
        if (at < 0)
            return lineAt(text.size());
        const std::size_t next = text.find_first_not_of(Blanks, static_cast<std::size_t>(at));
        return lineAt(next == std::string::npos ? text.size() : next);
    }
    // The line the last token read ended on.
    std::size_t currentLine() {
        const std::streamoff at = position();
        return lineAt(at < 0 ? text.size() : static_cast<std::size_t>(at));
    }
    // Where the next token starts (white space skipped); the text's size when none does.
    std::size_t nextTokenAt() {
        const std::streamoff at = position();
        if (at < 0)
            return text.size();
        const std::size_t next = text.find_first_not_of(Blanks, static_cast<std::size_t>(at));
        return next == std::string::npos ? text.size() : next;
    }
    // Whether only white space is left on the current line.
    bool lineEnds() {
        const std::streamoff at = position();
        if (at < 0)
            return true;
        const std::size_t next = text.find_first_not_of(" \t\r\f\v", static_cast<std::size_t>(at));
        return next == std::string::npos || text[next] == '\n';
    }
    // Goes on reading at the start of the line after the one `offset` is on
    // (after a line that could not be read); false when no line follows.
    bool skipLineOf(std::size_t offset) {
        const std::size_t end = text.find('\n', offset);
        if (end == std::string::npos || end + 1 >= text.size())
            return false;
        in.clear();
        in.seekg(static_cast<std::streamoff>(end + 1));
        return static_cast<bool>(in);
    }
    // Whether anything but white space follows.
    bool textRemains() {
        const std::streamoff at = position();
        if (at < 0)
            return false;
        return text.find_first_not_of(Blanks, static_cast<std::size_t>(at)) != std::string::npos;
    }

    // Bytes read so far (the whole text once reading has ended).
    std::uint64_t consumed() {
        const std::streamoff at = position();
        return at < 0 ? text.size() : static_cast<std::uint64_t>(at);
    }

private:
    std::streamoff position() {
        if (in.eof() || in.fail())
            return -1;
        return in.tellg();
    }
    // Lines are counted forward from the last position asked for: the reader
    // only moves forward, so the whole file is counted once.
    std::size_t lineAt(std::size_t offset) {
        offset = std::min(offset, text.size());
        if (offset < countedTo) {
            countedTo = 0;
            countedLines = 1;
        }
        countedLines += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(countedTo),
                                                            text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        countedTo = offset;
        return countedLines;
    }

    const std::string& text;
    std::istringstream in;
    std::size_t countedTo = 0;
    std::size_t countedLines = 1;
};

// A tile-map field read as a number: truncated toward zero and kept modulo
// 2^32, as the 32-bit field takes it. A number beyond the 64-bit range cannot
// be one the editor wrote: false.
bool truncated(double value, std::uint32_t& out) {
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return false;
    out = static_cast<std::uint32_t>(static_cast<long long>(value));
    return true;
}

bool readShaderBlock(Reader& reader, ShaderBlock& block, const char* stage, std::string& why) {
    if (!reader.number(block.index)) {
        why = std::string("the ") + stage + " shader index is not a number";
        return false;
    }
    if (block.index == -1)
        return true;
    std::uint64_t n = 0;
    if (!reader.count(n)) {
        why = std::string("the byte count of the ") + stage + " shader values is not a number";
        return false;
    }
    if (!reader.rawBytes(block.bytes, n)) {
        why = std::string("the ") + stage + " shader values run past the end of the file";
        return false;
    }
    return true;
}

// Reads one item line; false with `why` when it cannot be read to its end.
// Tells `progress` where the reader is; false when it asks the parse to stop.
bool keepGoing(Reader& reader, ParseProgress* progress) {
    if (!progress)
        return true;
    progress->read.store(reader.consumed(), std::memory_order_relaxed);
    return !progress->stop.load(std::memory_order_relaxed);
}

constexpr const char* StoppedText = "the reading was stopped";

bool readItem(Reader& reader, ItemLine& item, std::string& why, ParseProgress* progress) {
    if (!reader.token(item.name)) {
        why = "the file ends where the item should be";
        return false;
    }
    int color[4] = {0, 0, 0, 0};
    for (int& channel : color)
        if (!reader.number(channel)) {
            why = "a colour value is not a number";
            return false;
        }
    // A channel keeps the low 8 bits of its number, as the item is drawn.
    item.values.color = sf::Color(static_cast<sf::Uint8>(color[0]), static_cast<sf::Uint8>(color[1]),
                                  static_cast<sf::Uint8>(color[2]), static_cast<sf::Uint8>(color[3]));
    int kindNumber = 0;
    if (!reader.number(kindNumber)) {
        why = "the kind is not a number";
        return false;
    }
    if (!isItemKindNumber(kindNumber)) {
        why = "the kind " + std::to_string(kindNumber) + " is no item kind"; // the rest cannot be followed
        return false;
    }
    item.kind = static_cast<EntryKind>(kindNumber);
    if (!reader.number(item.texture)) {
        why = "the texture index is not a number";
        return false;
    }
    if (!readShaderBlock(reader, item.fragment, "fragment", why) ||
        !readShaderBlock(reader, item.vertex, "vertex", why))
        return false;
    int visible = 0;
    if (!reader.number(visible)) {
        why = "the visibility is not a number";
        return false;
    }
    if (!reader.number(item.values.layer)) {
        why = "the layer is not a number";
        return false;
    }
    int blend = 0;
    if (!reader.number(blend)) {
        why = "the blend mode is not a number";
        return false;
    }
    // The stored number is the BlendChoice (one outside the table is kept for
    // the apply to report).
    item.values.blend = static_cast<BlendChoice>(blend);
    item.values.visible = visible != 0;
    float transform[7] = {0, 0, 0, 1, 1, 0, 0}; // x y, rotation, scale x y, origin x y
    for (float& value : transform)
        if (!reader.number(value)) {
            why = "a position, rotation, scale or origin value is not a number";
            return false;
        }
    item.values.position = sf::Vector2f(transform[0], transform[1]);
    item.values.rotation = transform[2];
    item.values.scale = sf::Vector2f(transform[3], transform[4]);
    item.values.origin = sf::Vector2f(transform[5], transform[6]);
    if (item.kind == KindTileMap) {
        double values[7];
        for (double& value : values)
            if (!reader.number(value) || !std::isfinite(value)) {
                why = "a tile-map size is not a number";
                return false;
            }
        ItemValues& v = item.values;
        if (!truncated(values[0], v.gap) || !truncated(values[1], v.textureTileSize.x) ||
            !truncated(values[2], v.textureTileSize.y) || !truncated(values[5], v.tileSize.x) ||
            !truncated(values[6], v.tileSize.y)) {
            why = "a tile-map size is out of range";
            return false;
        }
        if (!(values[3] >= 0 && values[3] < 4294967296.0 && values[4] >= 0 && values[4] < 4294967296.0)) {
            why = "the map size is out of range";
            return false;
        }
        const std::uint64_t w = static_cast<std::uint64_t>(values[3]);
        const std::uint64_t h = static_cast<std::uint64_t>(values[4]);
        // Every tile takes at least two bytes ("0 "): a grid the file cannot back is refused.
        if (!TileMap::gridBackedBy(w, h, reader.remaining())) {
            why = "the map of " + std::to_string(w) + " x " + std::to_string(h) + " tiles is larger than the file";
            return false;
        }
        v.mapSize = sf::Vector2u(static_cast<unsigned>(w), static_cast<unsigned>(h));
        item.tiles.assign(w, std::vector<std::uint16_t>(h, 0));
        for (std::uint64_t x = 0; x < w; ++x) {
            if (!keepGoing(reader, progress)) {
                why = StoppedText;
                return false;
            }
            for (std::uint64_t y = 0; y < h; ++y) {
                long long value = 0;
                if (!reader.number(value)) {
                    why = "tile " + std::to_string(x * h + y + 1) + " of " + std::to_string(w * h) + " is not a number";
                    return false;
                }
                item.tiles[x][y] = static_cast<std::uint16_t>(value);
            }
        }
    } else if (item.kind == KindSprite) {
        int rect[4] = {0, 0, 0, 0};
        for (int& value : rect)
            if (!reader.number(value)) {
                why = "a texture rectangle value is not a number";
                return false;
            }
        item.values.textureRect = sf::IntRect(rect[0], rect[1], rect[2], rect[3]);
    } else {
        std::string value;
        for (int i = 0; i < 33; ++i) {
            if (!reader.token(value)) {
                why = "the particle values end after " + std::to_string(i) + " of 33";
                return false;
            }
            item.record += value;
            item.record += ' ';
        }
    }
    return true;
}

// Whether the section after the items starts at `at` (its marker, then a
// space or the end).
bool sectionStartsAt(const std::string& text, std::size_t at) {
    const std::string marker = SectionMarker;
    return text.compare(at, marker.size(), marker) == 0 &&
           (at + marker.size() == text.size() || text[at + marker.size()] == ' ');
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

bool parse(const std::string& text, ProjectData& data, LoadReport* report, ParseProgress* progress) {
    LoadReport discarded;
    LoadReport& notes = report ? *report : discarded;
    auto refuse = [&notes](const std::string& why) {
        notes.refused = true;
        notes.refusal = why;
        return false;
    };
    Reader reader(text);
    if (progress)
        progress->total.store(text.size(), std::memory_order_relaxed);
    std::string word;
    if (!reader.token(word))
        return refuse("the file is empty");
    if (word != orn::ProjectFileVersion)
        return refuse("it does not start with the version marker " + orn::ProjectFileVersion +
                      " of this editor's levels (it starts with \"" + word.substr(0, 16) + "\")");
    std::uint64_t count = 0;
    if (!reader.token(word) || !reader.count(count))
        return refuse("its asset count cannot be read");
    // An asset line takes at least six bytes: a count beyond that is not backed by the file.
    if (count > reader.remaining() / 6 + 1)
        return refuse("its asset count " + std::to_string(count) + " is more than the file holds");
    for (std::uint64_t i = 0; i < count; ++i) {
        AssetLine line;
        line.line = reader.nextLine();
        bool read = reader.number(line.kind) && reader.token(line.path);
        if (read && line.kind == KindNone) {
            int discardedFlag = 0;
            read = reader.number(discardedFlag);
        } else if (read) {
            int smooth = 0, repeated = 0;
            read = reader.number(smooth) && reader.number(repeated);
            line.smooth = smooth != 0;
            line.repeated = repeated != 0;
        }
        if (!read) {
            // What came before is kept; nothing after this line can be followed.
            notes.note(line.line, "asset " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                      " could not be read; it and everything after it were not read");
            return true;
        }
        data.assets.push_back(std::move(line));
    }
    const std::size_t itemsLine = reader.nextLine();
    const bool marker = reader.token(word);
    const std::size_t countLine = reader.nextLine();
    if (!marker || !reader.count(count)) {
        notes.note(itemsLine, "the item count could not be read (is the asset count right?); no items were read");
        return true;
    }
    // The writer puts every item on a line of its own (raw shader bytes may
    // hold line feeds, but only inside a line read to its end). A line that
    // cannot be read costs that line only: reading goes on at the next one,
    // to the end of the file, so a damaged value or a stray line does not
    // take the items after it along.
    std::uint64_t failed = 0;
    for (std::uint64_t i = 0; reader.textRemains(); ++i) {
        const std::size_t start = reader.nextTokenAt();
        if (sectionStartsAt(text, start)) {
            // The level's own section follows the items: it is read on its own.
            data.sectionLine = reader.nextLine();
            data.section = text.substr(start);
            break;
        }
        if (!keepGoing(reader, progress))
            return refuse(StoppedText);
        ItemLine item;
        item.line = reader.nextLine();
        std::string why;
        bool read = readItem(reader, item, why, progress);
        if (!read && progress && progress->stop.load(std::memory_order_relaxed))
            return refuse(StoppedText);
        if (read && !reader.lineEnds()) {
            why = "the line holds more values than an item has";
            read = false;
        }
        if (!read) {
            ++failed;
            const std::string name = item.name.empty() ? "" : " \"" + item.name + "\"";
            const std::string place = i < count
                                          ? " (" + std::to_string(i + 1) + " of " + std::to_string(count) + ")"
                                          : " (after the " + plural(count, "item", "items") + " the file announces)";
            notes.note(item.line, "item" + name + place + " could not be read: " + why + "; that line was not read");
            if (!reader.skipLineOf(start))
                break;
            continue;
        }
        data.items.push_back(std::move(item));
    }
    const std::uint64_t lines = data.items.size() + failed;
    if (lines < count) {
        notes.note(reader.nextLine(), "the file ends before the last of the " + plural(count, "item", "items") +
                                          " it announces: " + plural(count - lines, "item is", "items are") +
                                          " missing");
        return true;
    }
    if (failed > 0)
        return true;
    if (data.items.size() > count) {
        // Every line was read; only the count was wrong (the next save writes the right one).
        notes.note(countLine,
                   "the file announces " + plural(count, "item", "items") + " but holds " +
                       std::to_string(data.items.size()) + "; all were read",
                   false);
        return true;
    }
    data.complete = true;
    if (progress)
        progress->read.store(text.size(), std::memory_order_relaxed);
    return true;
}

} // namespace projectfile
