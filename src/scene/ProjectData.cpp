// Reading the project file into plain records (see ProjectData.h; the layout
// of the file is described in ProjectFile.cpp).
#include "scene/ProjectData.h"

#include <cmath>
#include <istream>
#include <locale>
#include <sstream>

#include "app/core/Names.h"
#include "scene/EntryKind.h"

namespace projectfile {

namespace {

class Reader {
public:
    explicit Reader(std::istream& stream, std::streamoff size) : in(stream), fileSize(size) {}

    bool token(std::string& out) { return static_cast<bool>(in >> out); }
    template <typename T>
    bool number(T& out) {
        return static_cast<bool>(in >> out);
    }
    // Bytes the file still holds after the current position.
    std::uint64_t remaining() {
        const std::streamoff at = in.tellg();
        if (at < 0 || at > fileSize)
            return 0;
        return static_cast<std::uint64_t>(fileSize - at);
    }
    // A count read as an unsigned decimal token (no sign, no other characters).
    bool count(std::uint64_t& out) {
        std::string text;
        if (!token(text) || text.empty() || text.size() > 19)
            return false;
        out = 0;
        for (char c : text) {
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

private:
    std::istream& in;
    std::streamoff fileSize;
};

// A tile-map field read as a number: truncated toward zero and kept modulo
// 2^32, as the 32-bit field takes it. A number beyond the 64-bit range cannot
// be one the editor wrote: false.
bool truncated(double value, std::uint32_t& out) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. The bounds keep the cast to long long defined.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return false;
    // For example, -1.5 becomes -1 and is stored as 4294967295.
    out = static_cast<std::uint32_t>(static_cast<long long>(value));
    return true;
}

bool readShaderBlock(Reader& reader, ShaderBlock& block) {
    if (!reader.number(block.index))
        return false;
    if (block.index == -1)
        return true;
    std::uint64_t n = 0;
    return reader.count(n) && reader.rawBytes(block.bytes, n);
}

bool readItem(Reader& reader, ItemLine& item) {
    if (!reader.token(item.name))
        return false;
    for (int& channel : item.color)
        if (!reader.number(channel))
            return false;
    if (!reader.number(item.kind) || !isItemKind(item.kind))
        return false; // without a known kind the rest of the line cannot be followed
    if (!reader.number(item.texture) || !readShaderBlock(reader, item.fragment) ||
        !readShaderBlock(reader, item.vertex))
        return false;
    int visible = 0;
    if (!reader.number(visible) || !reader.number(item.layer) || !reader.number(item.blend))
        return false;
    item.visible = visible != 0;
    for (float& value : item.transform)
        if (!reader.number(value))
            return false;
    if (item.kind == KindTileMap) {
        double values[7];
        for (double& value : values)
            if (!reader.number(value) || !std::isfinite(value))
                return false;
        if (!truncated(values[0], item.gap) || !truncated(values[1], item.textureTile[0]) ||
            !truncated(values[2], item.textureTile[1]) || !truncated(values[5], item.tile[0]) ||
            !truncated(values[6], item.tile[1]))
            return false;
        if (!(values[3] >= 0 && values[3] < 4294967296.0 && values[4] >= 0 && values[4] < 4294967296.0))
            return false;
        const std::uint64_t w = static_cast<std::uint64_t>(values[3]);
        const std::uint64_t h = static_cast<std::uint64_t>(values[4]);
        // Every tile takes at least two bytes ("0 "): a grid the file cannot back is refused.
        if (!TileMap::gridBackedBy(w, h, reader.remaining()))
            return false;
        item.size[0] = static_cast<std::uint32_t>(w);
        item.size[1] = static_cast<std::uint32_t>(h);
        item.tiles.assign(w, std::vector<std::uint16_t>(h, 0));
        for (std::uint64_t x = 0; x < w; ++x) {
            for (std::uint64_t y = 0; y < h; ++y) {
                long long value = 0;
                if (!reader.number(value))
                    return false;
                item.tiles[x][y] = static_cast<std::uint16_t>(value);
            }
        }
    } else if (item.kind == KindSprite) {
        for (int& value : item.rect)
            if (!reader.number(value))
                return false;
    } else {
        std::string value;
        for (int i = 0; i < 33; ++i) {
            if (!reader.token(value))
                return false;
            item.record += value;
            item.record += ' ';
        }
    }
    return true;
}

}

bool parse(std::istream& in, std::streamoff size, ProjectData& data) {
    Reader reader(in, size);
    std::string text;
    if (!reader.token(text) || text != orn::ProjectFileVersion)
        return false;
    std::uint64_t count = 0;
    if (!reader.token(text) || !reader.count(count))
        return false;
    // An asset line takes at least six bytes: a count beyond that is not backed by the file.
    if (count > reader.remaining() / 6 + 1)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        AssetLine line;
        if (!reader.number(line.kind) || !reader.token(line.path))
            return true; // stop reading here; what came before is kept
        if (line.kind == KindNone) {
            int discarded = 0;
            if (!reader.number(discarded))
                return true;
        } else {
            int smooth = 0, repeated = 0;
            if (!reader.number(smooth) || !reader.number(repeated))
                return true;
            line.smooth = smooth != 0;
            line.repeated = repeated != 0;
        }
        data.assets.push_back(std::move(line));
    }
    if (!reader.token(text) || !reader.count(count))
        return true;
    for (std::uint64_t i = 0; i < count; ++i) {
        ItemLine item;
        if (!readItem(reader, item))
            return true;
        data.items.push_back(std::move(item));
    }
    data.complete = true;
    return true;
}

bool parse(const std::string& text, ProjectData& data) {
    std::istringstream in(text, std::ios::binary);
    in.imbue(std::locale::classic());
    return parse(in, static_cast<std::streamoff>(text.size()), data);
}

} // namespace projectfile
