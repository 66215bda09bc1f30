#pragma once
// The editor's look: the colour themes, the style values that stay fixed
// whatever the theme, and the ImGui font. All of these act on the current
// ImGui context (implemented in ThemesUI.cpp).

namespace orn {

// Writes the colours of theme `index` into the current ImGui style:
// 0 "Turquoise leaf", 1 ImGui's dark colours, 2 ImGui's classic colours; any
// other index changes nothing. The table colours are left as the previous
// theme set them.
void applyTheme(int index);

// The style values set once at start-up and kept across theme switches:
// minimum window size, title alignment, no collapse button, frame padding and
// rounding.
void applyFixedStyle();

// Replaces every font of ImGui's atlas with the TrueType file `path` at
// `pixelSize` (at least 1), with the Latin scripts, punctuation and currency
// signs the file has. When the file cannot be opened, ImGui's built-in
// font is used at that size instead and false is returned. Must be called
// outside an ImGui frame; the caller then uploads the atlas
// (ImGui::SFML::UpdateFontTexture).
bool loadEditorFont(const char* path, int pixelSize);

} // namespace orn
