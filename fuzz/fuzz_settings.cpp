// "sett.txt": orn::parseSettings. Whatever the text, the settings that come
// out are usable (a window size, a font size, a camera zoom and indices
// inside their tables), and writing them and reading them back is stable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/Names.h"
#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    orn::SettingsFile file;
    orn::parseSettings(text, file);

    const orn::EditorSettings& s = file.settings;
    ORN_FUZZ_CHECK(s.windowWidth > 0 && s.windowHeight > 0);
    ORN_FUZZ_CHECK(std::isfinite(s.uiScale) && s.fontPixelSize >= 1);
    ORN_FUZZ_CHECK(s.fontPixelSize == orn::fontPixelSizeForScale(s.uiScale));
    ORN_FUZZ_CHECK(file.themeIndex >= 0 && static_cast<std::size_t>(file.themeIndex) < orn::ThemeNames.size());
    ORN_FUZZ_CHECK(s.layoutIndex >= 0 && static_cast<std::size_t>(s.layoutIndex) < orn::LayoutNames.size());
    ORN_FUZZ_CHECK(std::isfinite(file.zoom) && file.zoom > 0.f);
    ORN_FUZZ_CHECK(std::isfinite(file.cameraCentre.x) && std::isfinite(file.cameraCentre.y));

    // What the editor would write back reads as itself.
    const std::string written = orn::formatSettings(file);
    orn::SettingsFile again;
    ORN_FUZZ_CHECK(orn::parseSettings(written, again));
    ORN_FUZZ_CHECK(orn::formatSettings(again) == written);
    return 0;
}
