/*
 * Moves one item's values into editable fields and back. loadFrom fills the fields, clampInputs
 * and commitMapSize bring typed numbers within limits, and itemValues turns the fields into an
 * ItemValues with assets given by name. The panel keeps raw pointers into the loaded item and into
 * assets, so forgetItem and forgetAsset have to run before either is erased. The tile brush is
 * spread over the tool, the selected tile, its flip and the stamp; setBrush, chooseTile and
 * chooseTileTool change these together so that brush can read them as one.
 */
#include "properties/PropertiesPanel.h"

#include <algorithm>
#include <cmath>

#include "model/EntryKind.h"
#include "model/Naming.h"
#include "model/Object.h"
#include "particles/ParticleSystem.h"
#include "shaders/ItemShader.h"
#include "tilemap/TileEditing.h"
#include "tilemap/TileMap.h"

namespace {

// Stamps of loads, unique in the process: the name field of whichever panel
// is shown knows when to take the name afresh.
unsigned loadCount = 0;

// Maps a colour channel from 0 ... 1 to 0 ... 255 and holds values outside that range at the ends:
// 0.5 gives 127.5, cut to 127.
std::uint8_t toByte(float unit) {
    const float value = unit * 255.f;
    // Written as a negated comparison so that NaN gives 0 too; converting NaN to an integer is
    // undefined.
    if (!(value > 0.f))
        return 0;
    if (value >= 255.f)
        return 255;
    return static_cast<std::uint8_t>(value); // truncated
}

} // namespace

PropertiesPanel::PropertiesPanel(Registry<Asset>* assets, LevelEdits* levelEdits, bool* allowMultipleTabs,
                                 std::string* errorText)
    : assetMap(assets),
      edits(levelEdits),
      allowMultiple(allowMultipleTabs),
      shaderErrorText(errorText) {}

bool PropertiesPanel::loadIcon(const std::string& resourceFolder) {
    return originIcon.loadFromFile(resourceFolder + "/origin.png");
}

bool PropertiesPanel::sectionApplies(int section, EntryKind kind) {
    switch (section) {
    case General:
    case Transform:
    case CustomProperties: return isEntryKind(kind);
    case VertexShader:
    case FragmentShader: return kind == KindTileMap || kind == KindSprite || kind == KindParticleSystem;
    case Textures:
        return kind == KindTileMap || kind == KindSprite || kind == KindTexture || kind == KindParticleSystem;
    case Tiles: return kind == KindTileMap;
    case ParticleSection: return kind == KindParticleSystem;
    case SourceCode: return kind == KindFragmentShader || kind == KindVertexShader;
    default: return false;
    }
}

// Goes round the sections in walking order, closes the open ones it meets and opens the first
// closed one after them. For a sprite with Textures (bit 2) open, Down clears bit 2, passes Tiles,
// which a sprite lacks, and opens VertexShader (bit 4). Up from General wraps round to
// CustomProperties. An open section that does not apply to the kind is skipped and stays open.
std::uint32_t PropertiesPanel::walkSections(std::uint32_t open, EntryKind kind, bool up) {
    if (open == 0)
        return open;
    // Starting at the end the walk comes from means that a closed section seen before the open one
    // is passed over until the second round.
    int index = up ? SectionCount - 1 : 0;
    bool metOpen = false;
    // Two full rounds always suffice: one to meet an open section, one to find
    // the next closed one (with a single applicable section it reopens itself).
    for (int step = 0; step < 2 * SectionCount + 1; ++step) {
        if (sectionApplies(index, kind)) {
            const std::uint32_t bit = 1u << index;
            if (open & bit) {
                open &= ~bit;
                metOpen = true;
            } else if (metOpen) {
                open |= bit;
                break;
            }
        }
        index = up ? (index == 0 ? SectionCount - 1 : index - 1) : (index == SectionCount - 1 ? 0 : index + 1);
    }
    return open;
}

void PropertiesPanel::loadPalette(TileMap& map) { palette = buildPalette(map); }

bool PropertiesPanel::escapeChoosesTile(EntryKind kind) const {
    return kind == KindTileMap && editMode && (openSections & (1u << Tiles)) != 0 &&
           paletteEntryForKey(sf::Keyboard::Escape, palette.size()) >= 0;
}

void PropertiesPanel::loadFrom(Object& item, const std::string& name, const std::string& textureAsset,
                               const std::string& fragment, const std::string& vertex) {
    // Copies first: the names may be this panel's own fields.
    const std::string newName = name, newTexture = textureAsset, newFragment = fragment, newVertex = vertex;
    textureName = newTexture;
    fragmentShaderName = newFragment;
    vertexShaderName = newVertex;
    // The shown and the chosen shader start out equal. itemValues reports the chosen one, so an
    // apply without a new choice names the shader the item already has.
    fragmentShader = chosenFragmentShader = item.fragmentShader;
    vertexShader = chosenVertexShader = item.vertexShader;
    // These point into the item itself, not at copies, and are valid just as long as the item
    // lives; forgetItem clears them.
    fragmentValuesRef = &item.fragmentValues;
    vertexValuesRef = &item.vertexValues;

    const ItemValues values = valuesOf(item);
    visible = values.visible;
    layer = values.layer;
    blend = values.blend;

    color[0] = values.color.r / 255.f;
    color[1] = values.color.g / 255.f;
    color[2] = values.color.b / 255.f;
    color[3] = values.color.a / 255.f;
    texture = chosenTexture = item.texture;

    itemName = newName;
    // Counting up before storing makes the first stamp 1, which differs from the 0 of a panel that
    // has loaded nothing.
    loadStamp = ++loadCount;

    // For an item that is not transformable, the position, rotation, scale and origin fields keep
    // what was in them before.
    if (item.transformable()) {
        position[0] = values.position.x;
        position[1] = values.position.y;
        rotation = values.rotation;
        scale[0] = values.scale.x;
        scale[1] = values.scale.y;
        origin[0] = values.origin.x;
        origin[1] = values.origin.y;
    }

    // Either is null when the item has no such part, which also drops the pointer left from the
    // item loaded before.
    tileMap = item.tileMap.get();
    particleSystem = item.particleSystem.get();
    if (item.tileMap) {
        TileMap& map = *item.tileMap;
        // The fields are ImGui's signed integers.
        const auto field = [](unsigned v) { return static_cast<std::int32_t>(std::min(v, 0x7fffffffu)); };
        mapSize[0] = field(values.mapSize.x);
        mapSize[1] = field(values.mapSize.y);
        // The size just loaded is the map's own, so it does not count as entered until
        // commitMapSize runs.
        mapSizeEntered = false;
        tileSize[0] = field(values.tileSize.x);
        tileSize[1] = field(values.tileSize.y);
        textureTileSize[0] = field(values.textureTileSize.x);
        textureTileSize[1] = field(values.textureTileSize.y);
        gap = field(values.gap);
        loadPalette(map);
    } else if (item.sprite) {
        const sf::IntRect& rect = values.textureRect;
        textureRect[0] = rect.left;
        textureRect[1] = rect.top;
        textureRect[2] = rect.width;
        textureRect[3] = rect.height;
    } else if (item.particleSystem) {
        ParticleSystem& system = *item.particleSystem;
        startColorEdit[0] = system.startColor.r / 255.f;
        startColorEdit[1] = system.startColor.g / 255.f;
        startColorEdit[2] = system.startColor.b / 255.f;
        endColorEdit[0] = system.endColor.r / 255.f;
        endColorEdit[1] = system.endColor.g / 255.f;
        endColorEdit[2] = system.endColor.b / 255.f;
        // The field is signed: a larger count is shown as 2147483647 instead of turning negative.
        maxParticlesEdit = static_cast<std::int32_t>(std::min<std::uint32_t>(system.maxParticles, 0x7fffffff));
        spawnDelayEdit = system.spawnDelay;
        spawnCountEdit = system.spawnCount;
    }
}

void PropertiesPanel::clampInputs() {
    layer = std::clamp(layer, -100, 100);
    for (int i = 0; i < 2; ++i) {
        tileSize[i] = std::max(tileSize[i], 0);
        textureTileSize[i] = std::max(textureTileSize[i], 0);
        // Indices 2 and 3 are width and height; left and top are not limited here.
        textureRect[2 + i] = std::max(textureRect[2 + i], 0);
    }
    gap = std::max(gap, 0);
    iconSize = std::clamp(iconSize, 1, 200);
    iconsPerRow = std::clamp(iconsPerRow, 1, MaxIconsPerRow);
}

// A side is clamped when it differs from the map's current size, so an 800 x 20 map entered as 800
// x 0 becomes 800 x 1, its width kept though above 500. Without a map both sides are clamped. The
// negative test comes before the cast, which would turn -1 into a huge unsigned number.
void PropertiesPanel::commitMapSize() {
    const std::uint32_t current[2] = {tileMap ? tileMap->width : 0u, tileMap ? tileMap->height : 0u};
    for (int i = 0; i < 2; ++i)
        if (!tileMap || mapSize[i] < 0 || static_cast<std::uint32_t>(mapSize[i]) != current[i])
            mapSize[i] = std::clamp(mapSize[i], 1, 500);
    mapSizeEntered = true;
}

// Fits the width first and falls back to a height of 100 when that comes out too tall. In a panel
// 200 wide at scale 1, a 400 x 100 texture gives 200 x 50, and a 100 x 400 one would be 800 high,
// so it becomes 25 x 100. At scale 2 the first grows to 400 x 100 and is brought back to 200 x 50.
sf::Vector2f PropertiesPanel::previewSize(const sf::Vector2u& size, float width, float uiScale) {
    // Each of these is a divisor below, directly or through the ratio.
    if (size.x == 0 || size.y == 0 || width <= 0.f)
        return sf::Vector2f(0.f, 0.f);
    const float ratio = static_cast<float>(size.x) / width;
    const float h = static_cast<float>(size.y) / ratio;
    sf::Vector2f preview =
        h > 100.f
            ? sf::Vector2f(static_cast<float>(size.x) / (static_cast<float>(size.y) / 100.f) * uiScale, 100.f * uiScale)
            : sf::Vector2f(width * uiScale, h * uiScale);
    // `width` is already in screen pixels: at a UI scale above 1 the preview
    // would run out of the panel, so it shrinks (keeping its proportions) to
    // the width there is.
    if (preview.x > width) {
        preview.y *= width / preview.x;
        preview.x = width;
    }
    return preview;
}

// A rectangle that covered the whole previous texture, or was still empty, grows or shrinks to
// cover the whole next one: 0, 0, 64, 64 on a 64 x 64 texture becomes 0, 0, 128, 32 on a 128 x 32
// one. A part the user picked, such as 0, 0, 32, 32, is kept, as is a rectangle that does not
// start at 0, 0.
void PropertiesPanel::applySpriteRectRule(const sf::Texture* previous, const sf::Texture* next) {
    if (!next || textureRect[0] != 0 || textureRect[1] != 0)
        return;
    const bool allZero = textureRect[2] == 0 && textureRect[3] == 0;
    const bool wasWholePrevious = previous && textureRect[2] == static_cast<std::int32_t>(previous->getSize().x) &&
                                  textureRect[3] == static_cast<std::int32_t>(previous->getSize().y);
    if (allZero || wasWholePrevious) {
        textureRect[2] = static_cast<std::int32_t>(next->getSize().x);
        textureRect[3] = static_cast<std::int32_t>(next->getSize().y);
    }
}

namespace {

// Name of the asset whose texture is `texture`; empty when none is.
std::string textureAssetKey(const Registry<Asset>* assets, const sf::Texture* texture) {
    if (!assets || !texture)
        return std::string();
    for (const auto& [name, asset] : *assets)
        if (&asset.texture == texture)
            return name;
    return std::string();
}

std::string shaderAssetKey(const Registry<Asset>* assets, const Asset* asset) {
    const std::string* name = assets ? assets->nameOf(asset) : nullptr;
    return name ? *name : std::string();
}

} // namespace

ItemValues PropertiesPanel::itemValues() const {
    ItemValues values;
    values.position = sf::Vector2f(position[0], position[1]);
    values.rotation = rotation;
    values.scale = sf::Vector2f(scale[0], scale[1]);
    values.origin = sf::Vector2f(origin[0], origin[1]);
    values.layer = layer;
    values.visible = visible;
    values.blend = blend;
    values.color = sf::Color(toByte(color[0]), toByte(color[1]), toByte(color[2]), toByte(color[3]));
    // Names are looked up from the chosen pointers, not taken from the name fields, which may hold
    // "None"; with nothing chosen the texture name is empty.
    values.texture = textureAssetKey(assetMap, chosenTexture);
    values.fragmentShader = shaderAssetKey(assetMap, chosenFragmentShader);
    values.vertexShader = shaderAssetKey(assetMap, chosenVertexShader);
    values.textureRect = sf::IntRect(textureRect[0], textureRect[1], textureRect[2], textureRect[3]);
    // The size fields are never negative once clamped (clampInputs,
    // commitMapSize); a negative one reaches the map as 0.
    const auto size = [](std::int32_t v) { return static_cast<unsigned>(std::max(v, 0)); };
    values.mapSize = sf::Vector2u(size(mapSize[0]), size(mapSize[1]));
    values.tileSize = sf::Vector2u(size(tileSize[0]), size(tileSize[1]));
    values.textureTileSize = sf::Vector2u(size(textureTileSize[0]), size(textureTileSize[1]));
    values.gap = size(gap);
    return values;
}

bool PropertiesPanel::rename(const std::string& typed) {
    const std::string newName = naming::itemNameFromBuffer(typed);
    bool renamed = false;
    // itemName is still the old name here, the key the level knows the item by, and changes once
    // the rename has succeeded. Without edits the rename is refused.
    if (!newName.empty() && edits && edits->renameItem(itemName, newName)) {
        itemName = newName;
        nameChanged = true;
        renamed = true;
    }
    // Stamped on refusal too, so that the name field drops the typed text and shows the item's
    // name again.
    loadStamp = ++loadCount;
    return renamed;
}

void PropertiesPanel::forgetItem(Object& item) {
    // The null test matters: an item without a tile map yields null, which would equal a null
    // tileMap and end edit mode for nothing.
    if (tileMap == item.tileMap.get() && tileMap) {
        tileMap = nullptr;
        palette.clear();
        editMode = false;
    }
    if (particleSystem && particleSystem == item.particleSystem.get())
        particleSystem = nullptr;
    if (fragmentValuesRef == &item.fragmentValues)
        fragmentValuesRef = nullptr;
    if (vertexValuesRef == &item.vertexValues)
        vertexValuesRef = nullptr;
}

void PropertiesPanel::forgetAsset(Asset& asset) {
    if (texture == &asset.texture)
        texture = nullptr;
    // The chosen texture can differ from the shown one, so each is tested on its own, and the name
    // goes back to "None" together with the choice it describes. The shaders below follow the same
    // rule.
    if (chosenTexture == &asset.texture) {
        chosenTexture = nullptr;
        textureName = "None";
    }
    // An sf::Sprite holds a pointer to its texture, so one match drops the whole palette. The loop
    // has to end there, as clearing invalidates its iterators.
    for (sf::Sprite& sprite : palette) {
        if (sprite.getTexture() == &asset.texture) {
            palette.clear();
            break;
        }
    }
    if (fragmentShader == &asset)
        fragmentShader = nullptr;
    if (vertexShader == &asset)
        vertexShader = nullptr;
    if (chosenFragmentShader == &asset) {
        chosenFragmentShader = nullptr;
        fragmentShaderName = "None";
    }
    if (chosenVertexShader == &asset) {
        chosenVertexShader = nullptr;
        vertexShaderName = "None";
    }
}

// The eraser comes first and hides any stamp. A stamp counts when it has more than one cell and as
// many cells as its sides say; otherwise the brush is the selected tile with its flip.
TileStamp PropertiesPanel::brush() const {
    if (tileTool == TileTool::Eraser)
        return TileStamp::single(TileCell(TileMap::EmptyTile));
    if (stamp.width * stamp.height > 1 && stamp.cells.size() == std::size_t(stamp.width) * stamp.height)
        return stamp;
    return TileStamp::single(TileCell(static_cast<std::uint16_t>(selectedTile), brushFlip));
}

void PropertiesPanel::setBrush(const TileStamp& brush) {
    // An empty brush, or one whose cell count does not fit its sides, leaves the current brush as
    // it was.
    if (brush.cells.empty() || brush.cells.size() != std::size_t(brush.width) * brush.height)
        return;
    selectedTile = brush.cells[0].tile;
    if (brush.cells.size() == 1) {
        brushFlip = brush.cells[0].flip;
        // An empty stamp makes brush() fall through to the selected tile and its flip.
        stamp = TileStamp();
    } else {
        brushFlip = 0;
        stamp = brush;
    }
    // Under the eraser, brush() would go on returning the empty cell instead of the new brush.
    if (tileTool == TileTool::Eraser || tileTool == TileTool::Picker)
        tileTool = TileTool::Stamp;
}

void PropertiesPanel::chooseTileTool(TileTool tool) {
    tileTool = tool;
    if (tool == TileTool::Eraser) {
        selectedTile = TileMap::EmptyTile;
        stamp = TileStamp();
        brushFlip = 0;
        // Choosing the eraser answers a replace that waits for its second tile: the empty tile
        // becomes that tile.
        if (replaceState == ReplaceState::WaitingForSecondTile)
            replaceState = ReplaceState::Ready;
    }
}

void PropertiesPanel::chooseTile(std::int32_t index) {
    selectedTile = index;
    brushFlip = 0;
    // A larger stamp left in place would win over the new tile in brush().
    stamp = TileStamp();
    if (tileTool == TileTool::Eraser || tileTool == TileTool::Picker)
        tileTool = TileTool::Stamp;
    if (replaceState == ReplaceState::WaitingForSecondTile)
        replaceState = ReplaceState::Ready;
}
