#pragma once
// The editor's fixed name tables and version texts. Other parts index these
// tables, so their order never changes. Header-only, so every library can use
// them without linking the application.
#include <array>
#include <string>

#include "app/EditorState.h"
#include "model/Version.h"

namespace orn {

// Dialog of EditorState n is DialogNames[n - 1]; states 13 and 14 share "Import".
// States 17 to 19, the TMX dialogs, extend the table; 18 and 19 share "Export TMX".
// State 20 shows what was left out or changed when a level opened; state 21
// offers the recovery file of a level being opened. States 22 to 24 belong to
// the Level and Help menus. State 25 says that a level being opened is open in
// another editor; state 26 asks before a save replaces a project file that
// changed on disk; state 27 edits the item types; state 28 is the Files
// panel's "Add files..."; state 29 shows the progress of a large level being
// read; state 30 asks before a paste copies files into the level's folder.
inline constexpr std::array<const char*, 30> DialogNames = {"Add item",
                                                            "Open",
                                                            "Save",
                                                            "Settings",
                                                            "New object",
                                                            "Unknown file",
                                                            "Set origin",
                                                            "Setup",
                                                            "Save shader as image",
                                                            "Shader error",
                                                            "About ORN",
                                                            "Export",
                                                            "Import",
                                                            "Import",
                                                            "Add ext. item",
                                                            "New update!",
                                                            "Import TMX",
                                                            "Export TMX",
                                                            "Export TMX",
                                                            "Level report",
                                                            "Recover level",
                                                            "Open level",
                                                            "New level",
                                                            "Keyboard shortcuts",
                                                            "Level in use",
                                                            "Level changed on disk",
                                                            "Types",
                                                            "Add files",
                                                            "Opening level",
                                                            "Copy files into level"};
// Shown in the menu bar while the level differs from its saved file.
inline constexpr const char* UnsavedMark = "Unsaved changes";
// "Custom properties" (an item's or marker's type and game data) extends the table.
inline constexpr std::array<const char*, 9> PropertySectionNames = {
    "General",         "Transform",   "Textures",         "Tiles", "Vertex shader", "Fragment shader",
    "Particle system", "Source code", "Custom properties"};
// "Marker" extends the table: an entry that draws nothing in a game (a point,
// rectangle, polygon or polyline; MarkerShapeNames).
inline constexpr std::array<const char*, 4> ItemKindNames = {"Sprite", "Tilemap", "Particle system", "Marker"};
inline constexpr std::array<const char*, 4> MarkerShapeNames = {"Point", "Rectangle", "Polygon", "Polyline"};
inline constexpr std::array<const char*, 2> ExternalItemNames = {"White texture", "Test texture"};
inline constexpr std::array<const char*, 8> PrimitiveTypeNames = {
    "Points", "Lines", "Line strip", "Triangles", "Triangle strip", "Triangle fan", "Quads", "Quads(triangles)"};
inline constexpr std::array<const char*, 3> LayoutNames = {"Level_layout", "Custom_layout1", "Custom_layout2"};
// The last two, TMX maps and tilesets, extend the table; earlier indices keep their meaning.
inline constexpr std::array<const char*, 9> FileExtensions = {".txt",  ".png",  ".jpg", ".bmp", ".glsl",
                                                              ".part", ".tmap", ".tmx", ".tsx"};
inline constexpr std::array<const char*, 4> BlendModeNames = {"Blend none", "Blend add", "Blend alpha",
                                                              "Blend multiply"};
inline constexpr std::array<const char*, 3> AssetTypeNames = {"Tilemap", "Sprite-objects", "Texture"};
inline constexpr std::array<const char*, 2> ShaderTypeNames = {"Fragment", "Vertex"};
inline constexpr std::array<const char*, 3> ThemeNames = {"Turquoise leaf", "Dark", "Classic"};

// The entries of ItemKindNames, ExternalItemNames and AssetTypeNames, as the
// dialogs' choices hold them.
enum ItemKindChoice : int { SpriteChoice = 0, TileMapChoice = 1, ParticleSystemChoice = 2, MarkerChoice = 3 };
enum ExternalItemChoice : int { WhiteTextureChoice = 0, TestTextureChoice = 1 };
enum AssetTypeChoice : int { TileMapAsset = 0, SpriteAsset = 1, TextureAsset = 2 };

// Name of the dialog opened by `state`, or nullptr for 0 and unknown states.
inline const char* dialogName(EditorStateValue state) {
    if (state < 1 || state > static_cast<int>(DialogNames.size()))
        return nullptr;
    return DialogNames[state - 1];
}

} // namespace orn
