#pragma once
// PropertiesPanel: the state record of the "Properties" window.
//
// The panel never edits an item directly: it edits copies of the selected
// item's values held here and raises `itemChanged`; the scene's frame update
// then hands them to the level's edits (itemValues, LevelEdits::applyItemValues)
// in the same frame. Edits the panel makes at once (a rename, uniform values,
// particle parameters, tile undo and redo, texture flags) go through the
// scene's LevelEdits as well. The record also carries the request fields of
// the Tiles section (fill, replace, shift, painting), the Particle system
// section and the shader sections.
//
// Index:
//   fields (in the order the window uses them)
//   sections: which apply to which kind, keyboard walking
//   loadFrom / itemValues / rename (window-free)
//   drawing: PropertiesPanelUI in the editor's UI library, derived from this record
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "app/EditorState.h"
#include "model/Asset.h"
#include "model/BlendChoice.h"
#include "model/Registry.h"
#include "scene/LevelEdits.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileTools.h"

class Object;
class TileMap;
class ParticleSystem;

class PropertiesPanel {
public:
    enum Section {
        General = 0,
        Transform = 1,
        Textures = 2,
        Tiles = 3,
        VertexShader = 4,
        FragmentShader = 5,
        ParticleSection = 6,
        SourceCode = 7,
        CustomProperties = 8, // items and markers: their type and custom properties
        SectionCount = 9
    };

    // Steps of a tile replace: "Replace selected" waits for the second tile,
    // choosing it makes the replace ready for the frame update.
    enum class ReplaceState : std::int32_t { Idle = 0, WaitingForSecondTile = 1, Ready = 2 };

    PropertiesPanel(Registry<Asset>* assets, LevelEdits* edits, bool* allowMultipleTabs, std::string* shaderErrorText);
    virtual ~PropertiesPanel() = default;
    PropertiesPanel(const PropertiesPanel&) = delete;
    PropertiesPanel& operator=(const PropertiesPanel&) = delete;

    sf::Texture originIcon;          // icon of the origin button ("Res/origin.png")
    std::vector<sf::Sprite> palette; // tile palette of the selected tile map
    Registry<Asset>* assetMap;
    LevelEdits* edits; // where the panel's immediate edits go (none: they are dropped)
    std::vector<std::uint8_t>* fragmentValuesRef = nullptr;
    std::vector<std::uint8_t>* vertexValuesRef = nullptr;
    bool* allowMultiple;
    std::uint32_t openSections = 0; // bit i = section i open
    bool nameChanged = false;
    std::string textureName = "None";
    std::string fragmentShaderName = "None";
    std::string vertexShaderName = "None";
    bool visible = true;
    std::int32_t layer = 0;
    float position[2] = {0, 0};
    float rotation = 0;
    float scale[2] = {1, 1};
    float origin[2] = {0, 0};
    bool itemChanged = false;
    bool vertexReloaded = false;
    bool fragmentReloaded = false;
    float color[4] = {1, 1, 1, 1};
    const sf::Texture* texture = nullptr; // the texture currently shown for the entry
    Asset* fragmentShader = nullptr;
    Asset* vertexShader = nullptr;
    std::int32_t textureRect[4] = {0, 0, 0, 0}; // sprite texture rectangle x, y, w, h
    std::int32_t mapSize[2] = {1, 1};
    bool mapSizeEntered = false; // mapSize was entered since the map was loaded
    std::int32_t tileSize[2] = {1, 1};
    std::int32_t textureTileSize[2] = {1, 1};
    std::int32_t gap = 0;
    BlendChoice blend = BlendAlpha;
    std::string itemName;
    std::string levelFolder; // the open level's folder: "file" properties choose from it
    unsigned loadStamp = 0;  // changes whenever the item's values (or name) were loaded
    std::string assetName;
    // A shader asset the user asked to edit (the "Source code" section's
    // button, a double-click in the Scene assets tree); the editor opens its
    // window and clears the request.
    std::string shaderToEdit;
    // A particle-system item the user asked to see in the "Particle preview"
    // window; the editor opens it and clears the request.
    std::string particleToPreview;
    // Tile editing.
    bool editMode = false;
    std::int32_t iconSize = 50;
    std::int32_t iconsPerRow = 4;                       // 1 ... MaxIconsPerRow, for strips that are no grid sheet
    static constexpr std::int32_t MaxIconsPerRow = 256; // a row as wide as a large sheet's
    std::int32_t selectedTile = 0;
    // The brush of tile edit mode (tilemap/TileTools.h). A brush of one cell
    // is `selectedTile` turned by `brushFlip`; a larger one (a rectangle
    // dragged over the palette, or copied from the map with Ctrl+C) is
    // `stamp`, whose first cell's tile is then `selectedTile`.
    TileTool tileTool = TileTool::Stamp;
    std::uint8_t brushFlip = 0;
    TileStamp stamp;
    bool randomMode = false; // paint a random cell of the brush into each cell
    TileRandom tileRandom{1};
    // The brush as a stamp, whatever its size (the eraser's: one empty cell).
    TileStamp brush() const;
    // Makes `stamp` the brush (one cell: the selected tile and its flags).
    void setBrush(const TileStamp& stamp);
    // The tool `tool` (the eraser also chooses the empty tile, so that fill
    // and replace empty cells too).
    void chooseTileTool(TileTool tool);
    // Palette entry `index` (or the empty tile) as a brush of one unturned
    // cell; the eraser and picker give way to the stamp brush.
    void chooseTile(std::int32_t index);
    bool clearRequested = false;
    ReplaceState replaceState = ReplaceState::Idle;
    std::int32_t replaceFrom = 0;
    TileShift moveRequest = TileShift::None; // a whole-map shift asked for
    std::string importFileName;
    ParticleSystem* particleSystem = nullptr;
    // Undo / Redo buttons of the Tiles section: a step of the level's history
    // for the frame update to take.
    enum class HistoryRequest { None, Undo, Redo };
    HistoryRequest historyRequest = HistoryRequest::None;
    TileMap* tileMap = nullptr;
    float startColorEdit[3] = {1, 1, 1};
    float endColorEdit[3] = {1, 1, 1};
    std::int32_t maxParticlesEdit = 100;
    float spawnDelayEdit = 0.1f;
    std::int32_t spawnCountEdit = 1;
    bool applyUniforms = false;
    const sf::Texture* chosenTexture = nullptr; // texture picked in the Textures section
    Asset* chosenVertexShader = nullptr;
    Asset* chosenFragmentShader = nullptr;
    std::string* shaderErrorText;
    // Several selected items: how many the panel edits together (1: just the
    // loaded one), which of the shared values differ among them (shown as
    // "—"; SharedField bits) and which the user set since the last apply.
    std::size_t sharedCount = 1;
    std::uint32_t mixedFields = 0;
    std::uint32_t editedFields = 0;

    // ---- window-free logic ----
    // Loads the origin button's icon. False when "Res/origin.png" is missing.
    bool loadIcon(const std::string& resourceFolder = "Res");
    // Whether section `section` is offered for entry kind `kind`.
    static bool sectionApplies(int section, EntryKind kind);
    // Keyboard walking between sections (one open at a time): the open sections
    // after pressing Up/W (`up`) or Down/S. Returns `open` unchanged when no
    // section is open.
    static std::uint32_t walkSections(std::uint32_t open, EntryKind kind, bool up);
    // Copies an item's values into the panel.
    void loadFrom(Object& item, const std::string& name, const std::string& texture, const std::string& fragment,
                  const std::string& vertex);
    // The panel's values for the item, as the level's edits take them (asset
    // references by name).
    ItemValues itemValues() const;
    // Renames the item `itemName` to `typed` (the text up to its first zero
    // character, spaces to '_'); refused when the text is empty or another
    // item has that name. Sets nameChanged on success; either way the name
    // field is shown afresh (loadStamp changes).
    bool rename(const std::string& typed);
    // The limits of the General, Textures and Tiles fields, applied after the
    // widgets ran each frame: layer -100 ... 100, no negative tile size,
    // texture tile size, gap or rectangle size, icons 1 ... 200 and 1 ... 10
    // per row. (The map size is clamped when entered: commitMapSize.)
    void clampInputs();
    // The user entered `mapSize` in the "Map size" field: each side they
    // changed is clamped to 1 ... 500, a side left as it was keeps the map's
    // own size (an imported map may be larger), and the next apply resizes
    // the map. Only this makes an apply change the map's size.
    void commitMapSize();
    // Preview size of a texture in a panel `width` pixels wide at `uiScale`:
    // the panel's width, or 100 x uiScale high for a tall texture, and never
    // wider than the panel.
    static sf::Vector2f previewSize(const sf::Vector2u& textureSize, float width, float uiScale);
    // The sprite rectangle rule when the texture changes from `previous` to `next`.
    void applySpriteRectRule(const sf::Texture* previous, const sf::Texture* next);
    // Forgets every pointer into `item` (it is about to be erased).
    void forgetItem(Object& item);
    // Forgets every pointer to `asset` (it is about to be erased).
    void forgetAsset(Asset& asset);
    // Loads the palette for `map` (texture strip entries).
    void loadPalette(TileMap& map);
    // Whether Escape chooses a palette entry (entry 9) for a selection of kind
    // `kind`: tile edit mode is on, the Tiles section is open and the palette
    // has a tenth entry. Escape then does not open the save prompt.
    bool escapeChoosesTile(EntryKind kind) const;
};
