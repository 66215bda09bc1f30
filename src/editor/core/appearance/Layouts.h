#pragma once
// Window layouts: the arithmetic that keeps the panels' arrangement in
// proportion when the editor window is re-created with another size, and the
// rewrite of the layout files (ImGui's ".ini" settings text) by the same
// ratios. No ImGui here; LayoutsUI.cpp applies the results to ImGui.
//
// The top m pixels of the window belong to the menu bar, so vertical positions
// and sizes scale around that band: y -> (y - m) * v + m.
#include <SFML/Graphics/Rect.hpp>

#include <cstddef>
#include <string>

#include "io/BoundedReader.h"
#include "io/SafeWriter.h"

namespace orn {

// Ratios for one window re-creation.
struct LayoutScale {
    float horizontal = 1.f; // h = newW / oldW
    float vertical = 1.f;   // v = (newH - m) / (oldH - m)
    int menuBarReserve = 0; // m = int(uiScale * 24)

    // True when nothing changes size (both ratios exactly 1).
    bool isIdentity() const { return horizontal == 1.f && vertical == 1.f; }
};

// Height kept for the menu bar: the integer part of uiScale x 24.
int menuBarReserve(float uiScale);

// Ratios for going from an oldW x oldH window to newW x newH, in single
// precision. A ratio whose old extent is empty (width 0, or a height not above
// the menu bar) is left at 1, as there is nothing to scale from.
LayoutScale layoutScale(unsigned int oldW, unsigned int oldH, unsigned int newW, unsigned int newH, float uiScale);

// A recorded window rectangle moved and sized by `scale`: position
// (x*h, (y-m)*v+m), size (w*h, (height-m)*v+m).
sf::FloatRect rescaleRect(const sf::FloatRect& rect, const LayoutScale& scale);

// The layout text with every "Pos=x,y" and "Size=w,h" line rescaled:
// x -> int(x*h), y -> int((y-m)*v) + m, products truncated toward zero. Every
// other line is copied as it is. Line ends are kept, except that a lone '\r'
// becomes "\r\n". Text after the last line end is dropped (ImGui ends its files
// with a line end). A "Pos"/"Size" line whose values are not all plain
// decimal integers (a hand-edited file), or whose result would not fit an int,
// is copied unchanged.
std::string rewriteLayoutText(const std::string& text, const LayoutScale& scale);

// Rewrites the layout file at `path` in place with rewriteLayoutText. A file
// that cannot be read or written is left alone; returns whether it was written.
bool rewriteLayoutFile(const std::string& path, const LayoutScale& scale);
bool rewriteLayoutFile(const std::string& path, float horizontal, float vertical, int menuBarReserve);

// Rewrites the three layout files of the working folder, in table order;
// files that are missing or cannot be written are skipped.
void rewriteLayoutFiles(const LayoutScale& scale);

// File name of layout `index` ("Level_layout.ini", ...) in the layout folder;
// empty for an index outside the layout table.
std::string layoutFileName(int index);

// The folder of the layout files for this process: empty (the working folder,
// the default) or a per-user configuration folder chosen at start-up.
void setLayoutFolder(const std::string& folder);
const std::string& layoutFolder();

// The largest layout file that is read (ImGui writes a few kilobytes).
constexpr std::size_t MaxLayoutFileBytes = 4 * 1024 * 1024;

// Reads the layout file at `path` whole into `text` when it is a regular file
// of at most MaxLayoutFileBytes; otherwise `text` is left as it was. A pipe,
// a device or a folder of that name is refused without waiting.
fileio::ReadResult readLayoutFile(const std::string& path, std::string& text);
// Writes `text` as the layout file at `path` with the safe writer.
fileio::WriteResult writeLayoutFile(const std::string& path, const std::string& text);

} // namespace orn
