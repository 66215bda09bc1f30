#include "app/Settings.h"

#include "app/Names.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <istream>
#include <locale>
#include <sstream>

namespace orn {

void fitWindowToScreen(EditorSettings& settings, unsigned screenWidth, unsigned screenHeight) {
    auto fit = [](unsigned size, unsigned screen, unsigned minimum) {
        if (screen == 0)
            return size;
        return std::clamp(size, std::min(minimum, screen), screen);
    };
    settings.windowWidth = fit(settings.windowWidth, screenWidth, MinWindowWidth);
    settings.windowHeight = fit(settings.windowHeight, screenHeight, MinWindowHeight);
}

int fontPixelSizeForScale(float uiScale) {
    const float size = uiScale * static_cast<float>(BaseFontPixelSize);
    if (!(size >= 0.f)) // negative or NaN
        return 0;
    if (size >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(size);
}

float uiScaleForFontPixelSize(int pixelSize) {
    return static_cast<float>(pixelSize) / static_cast<float>(BaseFontPixelSize);
}

std::string formatSettings(const SettingsFile& file) {
    const EditorSettings& s = file.settings;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    auto put = [&out](const auto& value) { out << value << ' '; };
    auto flag = [&put](bool value) { put(value ? 1 : 0); };

    put(file.themeIndex);
    put(s.windowWidth);
    put(s.windowHeight);
    flag(s.borderless);
    put(s.uiScale);
    flag(s.showFileImages);
    flag(s.autoUpdateShaders);
    flag(s.saveCamera);
    if (s.saveCamera) {
        put(file.cameraCentre.x);
        put(file.cameraCentre.y);
        put(file.zoom);
    }
    flag(s.saveActiveLayout);
    if (s.saveActiveLayout)
        put(s.layoutIndex);
    flag(s.quietAutoUpdate);
    flag(s.allowMultipleTabs);
    flag(s.verticalSync);
    return out.str();
}

namespace {

// Reads one value of the settings text. Each read goes into a local first, so
// a value that fails to parse or to validate never reaches the settings; once
// one read fails, every later read fails too and the rest keep their values.
class SettingsReader {
public:
    explicit SettingsReader(std::istream& in) : in(in) {}

    bool ok() const { return good; }

    template <typename T, typename Valid>
    bool read(T& target, Valid valid) {
        if (!good)
            return false;
        T value{};
        if (!(in >> value) || !valid(value)) {
            good = false;
            return false;
        }
        target = value;
        return true;
    }

    template <typename T>
    bool read(T& target) {
        return read(target, [](const T&) { return true; });
    }

    // Booleans are written as 0 or 1; anything else stops the reading.
    bool readFlag(bool& target) {
        int value = 0;
        bool ok = read(value, [](int v) { return v == 0 || v == 1; });
        if (ok)
            target = value == 1;
        return ok;
    }

    bool readFloat(float& target) {
        return read(target, [](float v) { return std::isfinite(v); });
    }

private:
    std::istream& in;
    bool good = true;
};

bool inTable(int index, std::size_t tableSize) { return index >= 0 && static_cast<std::size_t>(index) < tableSize; }

} // namespace

bool parseSettings(std::istream& in, SettingsFile& file) {
    EditorSettings& s = file.settings;
    const std::locale previous = in.imbue(std::locale::classic());
    SettingsReader reader(in);

    reader.read(file.themeIndex, [](int v) { return inTable(v, ThemeNames.size()); });

    // Width and height form one setting (the resolution): both are taken or
    // neither. They are read as signed numbers so that "-5" is refused rather
    // than wrapped into a huge unsigned size.
    long long width = 0;
    long long height = 0;
    auto validSize = [](long long v) { return v > 0 && v <= static_cast<long long>(UINT_MAX); };
    if (reader.read(width, validSize) && reader.read(height, validSize)) {
        s.windowWidth = static_cast<unsigned int>(width);
        s.windowHeight = static_cast<unsigned int>(height);
    }

    reader.readFlag(s.borderless);
    // The scale must give a font of at least one pixel. A scale far from the
    // slider's range (3 or 40 makes every panel larger than the window) is
    // brought to the nearest scale the slider offers.
    if (reader.read(s.uiScale, [](float v) {
            return std::isfinite(v) && fontPixelSizeForScale(v) >= 1 && fontPixelSizeForScale(v) < INT_MAX;
        }))
        s.uiScale =
            std::clamp(s.uiScale, uiScaleForFontPixelSize(MinFontPixelSize), uiScaleForFontPixelSize(MaxFontPixelSize));
    reader.readFlag(s.showFileImages);
    reader.readFlag(s.autoUpdateShaders);

    bool saveCamera = s.saveCamera;
    if (reader.readFlag(saveCamera)) {
        s.saveCamera = saveCamera;
        if (saveCamera) {
            reader.readFloat(file.cameraCentre.x);
            reader.readFloat(file.cameraCentre.y);
            reader.read(file.zoom, [](float v) { return std::isfinite(v) && v > 0.f; });
        }
    }

    bool saveLayout = s.saveActiveLayout;
    if (reader.readFlag(saveLayout)) {
        s.saveActiveLayout = saveLayout;
        if (saveLayout)
            reader.read(s.layoutIndex, [](int v) { return inTable(v, LayoutNames.size()); });
    }

    reader.readFlag(s.quietAutoUpdate);
    reader.readFlag(s.allowMultipleTabs);
    reader.readFlag(s.verticalSync);

    s.fontPixelSize = fontPixelSizeForScale(s.uiScale);
    in.imbue(previous);
    return reader.ok();
}

bool parseSettings(const std::string& text, SettingsFile& file) {
    std::istringstream in(text);
    return parseSettings(in, file);
}

fileio::ReadResult readSettingsFile(const std::string& path, SettingsFile& file) {
    std::string text;
    const fileio::ReadResult result = fileio::readFileBounded(path, MaxSettingsFileBytes, text);
    if (result)
        parseSettings(text, file);
    return result;
}

fileio::WriteResult writeSettingsFile(const std::string& path, const SettingsFile& file) {
    return fileio::writeFileSafely(path, formatSettings(file));
}

} // namespace orn
