#include "appearance/Layouts.h"

#include "app/Names.h"

#include <cmath>

namespace orn {

int menuBarReserve(float uiScale) {
    const float reserve = uiScale * 24.f;
    if (!(reserve >= 0.f))
        return 0;
    if (reserve >= 2147483647.f)
        return 2147483647;
    return static_cast<int>(reserve);
}

LayoutScale layoutScale(unsigned int oldW, unsigned int oldH, unsigned int newW, unsigned int newH, float uiScale) {
    LayoutScale scale;
    scale.menuBarReserve = menuBarReserve(uiScale);
    const float m = static_cast<float>(scale.menuBarReserve);
    if (oldW > 0)
        scale.horizontal = static_cast<float>(newW) / static_cast<float>(oldW);
    const float oldBelowMenu = static_cast<float>(oldH) - m;
    if (oldBelowMenu > 0.f)
        scale.vertical = (static_cast<float>(newH) - m) / oldBelowMenu;
    return scale;
}

sf::FloatRect rescaleRect(const sf::FloatRect& rect, const LayoutScale& scale) {
    const float h = scale.horizontal;
    const float v = scale.vertical;
    const float m = static_cast<float>(scale.menuBarReserve);
    return {rect.left * h, (rect.top - m) * v + m, rect.width * h, (rect.height - m) * v + m};
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A plain decimal integer (optional sign, digits, blanks around it) that fits
// an int. Anything else is a hand edit the rewrite leaves alone.
bool parseLayoutInt(const std::string& text, int& value) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    std::size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == end)
        return false;
    long long magnitude = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 2147483647LL)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// Truncates a product toward zero; false when it does not fit an int.
bool truncateToInt(float product, long long& value) {
    if (!(product > -2147483649.f && product < 2147483648.f))
        return false;
    value = static_cast<long long>(product);
    return true;
}

bool fitsInt(long long value) { return value >= -2147483648LL && value <= 2147483647LL; }

// The rescaled form of one line without its line end, or false when the line
// is not a "Pos"/"Size" entry that can be rescaled. The values after '=' are
// split at ','; every value before a comma is horizontal, the one after the
// last comma is vertical.
bool rescaleLayoutLine(const std::string& line, const LayoutScale& scale, std::string& out) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string key = line.substr(0, equals);
    if (key != "Pos" && key != "Size")
        return false;

    std::string result = key + "=";
    std::size_t start = equals + 1;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        const bool last = comma == std::string::npos;
        const std::string piece = line.substr(start, last ? std::string::npos : comma - start);
        int n = 0;
        if (!parseLayoutInt(piece, n))
            return false;
        long long scaled = 0;
        if (last) {
            const float m = static_cast<float>(scale.menuBarReserve);
            if (!truncateToInt((static_cast<float>(n) - m) * scale.vertical, scaled))
                return false;
            scaled += scale.menuBarReserve;
            if (!fitsInt(scaled))
                return false;
        } else if (!truncateToInt(static_cast<float>(n) * scale.horizontal, scaled)) {
            return false;
        }
        result += std::to_string(scaled);
        if (last)
            break;
        result += ',';
        start = comma + 1;
    }
    out = result;
    return true;
}

} // namespace

std::string rewriteLayoutText(const std::string& text, const LayoutScale& scale) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            break; // an unterminated last line is not copied
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        std::string rescaled;
        out += rescaleLayoutLine(line, scale, rescaled) ? rescaled : line;

        std::size_t next = lineEnd + 1;
        if (text[lineEnd] == '\r') {
            // "\r\n" stays as it is; a lone '\r' gets its '\n' added, but the
            // character after it belongs to the next line and is kept.
            out += "\r\n";
            if (next < text.size() && text[next] == '\n')
                ++next;
        } else {
            out += '\n';
        }
        lineStart = next;
    }
    return out;
}

fileio::ReadResult readLayoutFile(const std::string& path, std::string& text) {
    return fileio::readFileBounded(path, MaxLayoutFileBytes, text);
}

fileio::WriteResult writeLayoutFile(const std::string& path, const std::string& text) {
    return fileio::writeFileSafely(path, text);
}

bool rewriteLayoutFile(const std::string& path, const LayoutScale& scale) {
    std::string text;
    if (!readLayoutFile(path, text))
        return false;
    return writeLayoutFile(path, rewriteLayoutText(text, scale)).written;
}

bool rewriteLayoutFile(const std::string& path, float horizontal, float vertical, int menuBarReserve) {
    LayoutScale scale;
    scale.horizontal = horizontal;
    scale.vertical = vertical;
    scale.menuBarReserve = menuBarReserve;
    return rewriteLayoutFile(path, scale);
}

void rewriteLayoutFiles(const LayoutScale& scale) {
    for (std::size_t i = 0; i < LayoutNames.size(); ++i)
        rewriteLayoutFile(layoutFileName(static_cast<int>(i)), scale);
}

namespace {

std::string& layoutFolderSetting() {
    static std::string folder;
    return folder;
}

} // namespace

void setLayoutFolder(const std::string& folder) { layoutFolderSetting() = folder; }

const std::string& layoutFolder() { return layoutFolderSetting(); }

std::string layoutFileName(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= LayoutNames.size())
        return {};
    const std::string name = std::string(LayoutNames[index]) + ".ini";
    const std::string& folder = layoutFolder();
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace orn
