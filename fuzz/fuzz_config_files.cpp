// "sett.txt" and the layout files as the editor reads them at start-up: by
// name, through orn::readSettingsFile and orn::readLayoutFile (the bounded
// reader). The first byte chooses what stands under the name: the input as a
// regular file, a named pipe with no writer, a folder, a link to /dev/zero, a
// link to the input, a file larger than the limit (sparse), a file under
// /proc that states no size, or nothing. Whatever it is, reading returns at
// once (a pipe or a device would block or never end), nothing but a regular
// file within its limit is taken, and the settings that come out are usable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "app/Names.h"
#include "app/Settings.h"
#include "appearance/Layouts.h"

namespace {

enum class Form { Regular, Pipe, Folder, DevZero, Link, Oversized, Proc, Missing, Count };

// Puts `form` under `path`, with `bytes` as the content where it has one.
// Returns the path to read (the /proc form names a file of its own).
std::string place(Form form, const std::string& path, const std::string& bytes, std::size_t limit) {
    switch (form) {
    case Form::Regular:
        ornfuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        break;
    case Form::Pipe:
        if (mkfifo(path.c_str(), 0600) != 0)
            std::abort();
        break;
    case Form::Folder:
        if (mkdir(path.c_str(), 0700) != 0)
            std::abort();
        break;
    case Form::DevZero:
        if (symlink("/dev/zero", path.c_str()) != 0)
            std::abort();
        break;
    case Form::Link: {
        const std::string target = path + ".target";
        ornfuzz::writeInput(target, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (symlink(target.c_str(), path.c_str()) != 0)
            std::abort();
        break;
    }
    case Form::Oversized: {
        // The input, then holes up to one byte past the limit.
        ornfuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (truncate(path.c_str(), static_cast<off_t>(std::max(bytes.size(), limit + 1))) != 0)
            std::abort();
        break;
    }
    case Form::Proc: return "/proc/self/status";
    case Form::Missing:
    case Form::Count: break;
    }
    return path;
}

void clear(const std::string& path) {
    std::remove(path.c_str()); // a file, a link or a pipe
    rmdir(path.c_str());       // a folder
    std::remove((path + ".target").c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::string settingsPath = ornfuzz::scratchPath("sett.txt");
    static const std::string layoutPath = ornfuzz::scratchPath("Level_layout.ini");
    const Form form = static_cast<Form>(data[0] % static_cast<unsigned>(Form::Count));
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool fits = form == Form::Regular || form == Form::Link;

    clear(settingsPath);
    const std::string settingsName = place(form, settingsPath, bytes, orn::MaxSettingsFileBytes);
    orn::SettingsFile file;
    const fileio::ReadResult settings = orn::readSettingsFile(settingsName, file);
    ORN_FUZZ_CHECK(static_cast<bool>(settings) == (fits || (form == Form::Proc)));
    const orn::EditorSettings& s = file.settings;
    ORN_FUZZ_CHECK(s.windowWidth > 0 && s.windowHeight > 0);
    ORN_FUZZ_CHECK(std::isfinite(s.uiScale) && s.fontPixelSize >= orn::MinFontPixelSize &&
                   s.fontPixelSize <= orn::MaxFontPixelSize);
    ORN_FUZZ_CHECK(file.themeIndex >= 0 && static_cast<std::size_t>(file.themeIndex) < orn::ThemeNames.size());
    ORN_FUZZ_CHECK(s.layoutIndex >= 0 && static_cast<std::size_t>(s.layoutIndex) < orn::LayoutNames.size());
    ORN_FUZZ_CHECK(std::isfinite(file.zoom) && file.zoom > 0.f);
    // Whatever the file asks for, the window fits a screen.
    orn::EditorSettings fitted = s;
    orn::fitWindowToScreen(fitted, 1920, 1080);
    ORN_FUZZ_CHECK(fitted.windowWidth >= 1 && fitted.windowWidth <= 1920);
    ORN_FUZZ_CHECK(fitted.windowHeight >= 1 && fitted.windowHeight <= 1080);
    clear(settingsPath);

    clear(layoutPath);
    const std::string layoutName = place(form, layoutPath, bytes, orn::MaxLayoutFileBytes);
    std::string text = "untouched";
    const fileio::ReadResult layout = orn::readLayoutFile(layoutName, text);
    if (fits) {
        ORN_FUZZ_CHECK(layout && text == bytes);
    } else if (form != Form::Proc) {
        ORN_FUZZ_CHECK(!layout && text == "untouched");
    }
    ORN_FUZZ_CHECK(text.size() <= orn::MaxLayoutFileBytes);
    // What was read goes through the rewrite a window re-creation makes.
    orn::rewriteLayoutText(text, orn::layoutScale(1280, 720, 1920, 1080, 1.f));
    clear(layoutPath);
    return 0;
}
