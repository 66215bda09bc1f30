#pragma once
// The editor's preferences and their one-line text form kept in "sett.txt".
//
// The text is a row of whitespace-separated values, each written followed by
// one space: theme index, width, height, borderless, UI scale, the file-image,
// shader-update and save-camera switches, the camera (centre x, centre y, zoom;
// only when the camera is saved), the save-layout switch, the layout index
// (only when the layout is saved), then the quiet-update, multiple-tabs and
// vertical-sync switches. Booleans are 0 or 1, floats use the stream's default
// formatting ("1", "1.25", "-35.5").
//
// Opening and replacing the file is the Editor's business; this file only
// turns values into text and back.
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <iosfwd>
#include <string>

#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

namespace orn {

// Font pixel size used when the UI scale is 1; the two are tied by this factor.
constexpr int BaseFontPixelSize = 16;
// The font sizes the "Font size" slider offers; a UI scale read from the file
// is kept to the scales they give (0.75 to 1.5).
constexpr int MinFontPixelSize = 12;
constexpr int MaxFontPixelSize = 24;
// The smallest window the editor makes (a smaller screen: the whole screen).
constexpr unsigned MinWindowWidth = 640;
constexpr unsigned MinWindowHeight = 360;

struct EditorSettings {
    int layoutIndex = 0;             // active window layout, index into LayoutNames
    unsigned int windowWidth = 1280; // window size in pixels
    unsigned int windowHeight = 720;
    bool borderless = false;               // window without decoration
    float uiScale = 1.0f;                  // factor for every dialog and panel size and the font
    int fontPixelSize = BaseFontPixelSize; // not stored: derived from uiScale when read
    bool showFileImages = false;           // Files panel starts with image previews on
    bool autoUpdateShaders = false;        // watch shader files and rebuild changed ones
    bool saveCamera = false;               // the text also keeps the Main view's centre and zoom
    bool saveActiveLayout = false;         // the text also keeps layoutIndex
    bool quietAutoUpdate = false;          // errors of the automatic shader check open no dialog
    bool allowMultipleTabs = false;        // several Properties sections may be open at once
    bool verticalSync = false;             // vsync on, frame-rate limit off
};

// Everything "sett.txt" holds: the settings plus the process-wide theme index
// and the Main view's camera.
struct SettingsFile {
    EditorSettings settings;
    int themeIndex = 0;
    sf::Vector2f cameraCentre{0.f, 0.f};
    float zoom = 1.0f;
};

// The text of "sett.txt" for `file` (ends with a space, no line end).
std::string formatSettings(const SettingsFile& file);

// Reads the values of "sett.txt" from `in` into `file`, in file order.
// Reading stops at the first value that is missing, does not parse or is not
// usable (a width or height of 0, a UI scale that gives no font, a zoom that is
// not positive, a theme or layout index outside its table); the values read
// before it are kept in `file`, that value and every later one keep what
// `file` held before (the defaults at start-up). Width and height are taken
// together. A usable UI scale outside the slider's range is brought to its
// nearest end. fontPixelSize is recomputed from the UI scale in every case.
// Returns true when every value was read.
bool parseSettings(std::istream& in, SettingsFile& file);
bool parseSettings(const std::string& text, SettingsFile& file);

// The largest "sett.txt" that is read: the file holds one short line.
constexpr std::size_t MaxSettingsFileBytes = 64 * 1024;

// Reads "sett.txt" at `path` into `file` (parseSettings) when it is a regular
// file of at most MaxSettingsFileBytes; otherwise `file` is left as it was.
// A pipe, a device or a folder of that name is refused without waiting.
fileio::ReadResult readSettingsFile(const std::string& path, SettingsFile& file);
// Writes the text of `file` to `path` with the safe writer.
fileio::WriteResult writeSettingsFile(const std::string& path, const SettingsFile& file);

// Keeps the window size within what a screen of screenWidth x screenHeight
// offers and at least MinWindowWidth x MinWindowHeight (the screen's size
// when that is smaller). A screen size of 0 leaves that side alone.
void fitWindowToScreen(EditorSettings& settings, unsigned screenWidth, unsigned screenHeight);

// Font pixel size for a UI scale: the integer part of uiScale x 16.
int fontPixelSizeForScale(float uiScale);
// UI scale for a font pixel size chosen on the "Font size" slider: pixelSize / 16.
float uiScaleForFontPixelSize(int pixelSize);

} // namespace orn
