#pragma once
// LevelModel: a level as its project file describes it — every item (Object:
// sprite, tile map, particle system) and every asset (Asset: texture,
// fragment shader, vertex shader) in two registries keyed by unique names —
// with the project file's reader and writer and the drawing of the items.
//
// It is the one model the editor and games share: the editor's Scene builds
// on it (selection, the Properties panel, edit operations), and games reach
// it through orn::Level (include/orn/Level.hpp). Both read levels with the
// same reader and draw them with the same code, so a game shows a level as
// the editor's Main view does.
//
// Drawing goes by z layer (-128 ... 126; layer 127 is never drawn), registry
// order within a layer, with each item's blend mode and shader; a shader that
// declares "time" gets the seconds of `shaderClock` (or `fixedShaderTime`)
// while `animateShaders` is on.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Time.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Asset.h"
#include "model/EntryKind.h"
#include "model/GameData.h"
#include "model/LoadReport.h"
#include "model/Object.h"
#include "model/ProjectData.h"
#include "model/ProjectSection.h"
#include "model/Registry.h"
#include "model/SpriteBatch.h"
#include "model/TimeSource.h"

struct ProjectSnapshot;

class LevelModel : public sf::Drawable {
public:
    LevelModel();
    ~LevelModel() override;
    LevelModel(const LevelModel&) = delete;
    LevelModel& operator=(const LevelModel&) = delete;

    Registry<Object> items;
    Registry<Asset> assets;
    orn::Stopwatch shaderClock;           // source of the "time" uniform; never restarted
    std::optional<float> fixedShaderTime; // when set, "time" is this many seconds instead of the clock's
    bool animateShaders = true;           // "time" is sent while drawing (Main view "Animate shaders")
    std::string shaderErrorText;          // what the graphics library printed during the last shader build

    // ---- game data (GameData.h; stored in the section after the item lines) ----
    orn::PropertyList levelProperties;                 // the level's own custom properties
    orn::TypeTable types;                              // item types with their default properties
    std::vector<projectfile::SectionBlock> keptBlocks; // section blocks this editor does not know, written back as read

    // The seconds a shader's "time" uniform gets when the level is drawn now.
    float shaderTime() const;

    // ---- project file (ProjectFile.cpp) ----
    // Writes projectPath + ".orn" with the safe writer (io/SafeWriter.h),
    // first removing temporary files a killed save left. False (old file
    // intact) on any failure, with the reason.
    bool save(const std::string& projectPath, std::string* reason = nullptr);
    // The text save() writes: the whole level as a project file.
    std::string projectText() const;
    // The same in two steps: the values the text is made of, copied out of
    // the level (on the thread that owns it), and their text (on any thread:
    // it reads nothing of the level).
    ProjectSnapshot projectSnapshot() const;
    static std::string projectText(const ProjectSnapshot& snapshot);
    // A level fragment in the same form: the items named (in registry order)
    // and only the assets they use. What the editor's clipboard carries.
    std::string projectText(const std::vector<std::string>& itemNames) const;
    // Reads a project file into the level (adding to the registries). True
    // when the whole file was read. `report` gets what was not read or was
    // changed, line by line, the files outside the root folder it names (never
    // opened unless fileio::outsideFilesAllowed()),
    // and whether the file was refused as a whole (then nothing in the level
    // changed); see LoadReport.h.
    bool load(const std::string& fileName, LoadReport* report = nullptr);
    // The same, with the files the level names opened relative to
    // `rootFolder` (the working folder when empty, as in the editor); the
    // paths stored in the assets are then the ones opened, the names the
    // same as with any root.
    bool load(const std::string& fileName, const std::string& rootFolder, LoadReport* report = nullptr);
    // The same for a project file's text already read (a game's packed
    // assets, a test, the editor's clipboard): `text` is what the file would
    // hold; a text larger than a project file may be is refused.
    bool loadText(std::string text, const std::string& rootFolder = std::string(), LoadReport* report = nullptr);

    // load() in two steps, for a level read on another thread: the file read
    // and parsed into plain records, and then those records applied to the
    // level. The first opens no window, touches no graphics state and no
    // level, so it may run on any thread; the second loads the textures and
    // builds the shaders, on the thread that draws. load() is the two in a row.
    struct ReadFile {
        std::string text;              // the file as read
        projectfile::ProjectData data; // what parsing it gave
        LoadReport report;             // what reading and parsing noted (refused: nothing to apply)
        bool parsed = false;           // false: the file is missing or was refused
    };
    static void readFile(const std::string& fileName, ReadFile& read, projectfile::ParseProgress* progress = nullptr);
    // Applies what readFile read, as load() does (the same return value and report).
    bool applyRead(ReadFile read, const std::string& rootFolder, LoadReport* report = nullptr);

    // ---- time ----
    // Tells every particle system whether updating is on and, when it is,
    // moves every visible one without a thread of its own by `elapsed`.
    void stepParticleSystems(sf::Time elapsed, bool enabled = true);

    // ---- drawing ----
    // The visible items by layer and registry order, as described above;
    // only those of layers firstLayer ... lastLayer (both included) when given.
    void drawItems(sf::RenderTarget& target, sf::RenderStates states, int firstLayer = -128, int lastLayer = 126) const;

    // The key under which an asset loaded from `path` is registered: the path
    // without everything up to and including its first slash or backslash
    // (at most `maxRemovals` characters removed); empty without any separator.
    static std::string assetKey(const std::string& path, std::size_t maxRemovals = 256);
    // Whether a file path can be stored in a project file (one token: not
    // empty, no whitespace). Files with other paths are refused as assets.
    static bool pathIsStorable(const std::string& path);
    // An item's name as its item line stores it: white space becomes '_'.
    static std::string storableItemName(std::string name);

    // ---- texture memory ----
    // Bytes the textures of the level's texture assets take (4 per pixel).
    std::uint64_t textureMemory() const;
    // What they may take together: a texture that would go beyond it is not
    // loaded (a level opens without it and says so). 1 GiB unless changed.
    static std::uint64_t textureMemoryBudget();
    static void setTextureMemoryBudget(std::uint64_t bytes);
    static constexpr std::uint64_t DefaultTextureMemoryBudget = std::uint64_t(1) << 30;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override { drawItems(target, states); }

    // Items whose drawing changes over time without an edit: particle
    // systems (visible or not), in registry order. Kept with the draw order.
    const std::vector<Object*>& particleItems() const;
    // The same list and the items with a fragment or a vertex shader
    // (visible or not), in registry order, with one check of the draw order.
    struct AnimatedItems {
        const std::vector<Object*>& particles;
        const std::vector<Object*>& shaded;
    };
    AnimatedItems animatedItems() const;

private:
    // The draw order kept between frames: every item by layer (-128 ... 127),
    // registry order within a layer, hidden ones included (showing one does
    // not reorder anything). Each entry keeps what its place was decided by
    // (the layer) and which drawable the item had; the list is made again
    // when the registry changed or any entry's key no longer holds. A new
    // field that decides the order goes into DrawKey.
    struct DrawKey {
        std::int8_t layer = 0;
        const void* drawable = nullptr;  // the item's sprite, map or system
        const Asset* fragment = nullptr; // its shaders: whether it is one of shaderItems()
        const Asset* vertex = nullptr;
        bool operator==(const DrawKey& o) const {
            return layer == o.layer && drawable == o.drawable && fragment == o.fragment && vertex == o.vertex;
        }
    };
    struct DrawEntry {
        Object* item = nullptr;
        DrawKey key;
    };
    // Inline: every frame compares each entry's key with its item's.
    static DrawKey drawKeyOf(const Object& item) {
        DrawKey key;
        key.layer = item.layer;
        key.drawable = item.sprite    ? static_cast<const void*>(item.sprite.get())
                       : item.tileMap ? static_cast<const void*>(item.tileMap.get())
                                      : static_cast<const void*>(item.particleSystem.get());
        key.fragment = item.fragmentShader;
        key.vertex = item.vertexShader;
        return key;
    }
    // Makes the list again when it no longer matches the registry.
    void refreshDrawOrder() const;
    mutable std::vector<DrawEntry> drawOrder;
    mutable std::vector<Object*> particles;
    mutable std::vector<Object*> shaded;
    mutable unsigned long long drawOrderRevision = ~0ull;
    mutable SpriteBatch spriteBatch;               // reused by drawItems()
    mutable sf::VertexArray highlights{sf::Lines}; // thin frames of many selected sprites, drawn last
    // More selected sprites than this are drawn in the batch with thin frames.
    static constexpr std::size_t ThickHighlightLimit = 64;
    // More than this are drawn tinted (highlightTint), without frames.
    static constexpr std::size_t ThinHighlightLimit = 1000;
    static sf::Color highlightTint(const Object& item);
    // Adds the thin frame of a selected sprite to `highlights`.
    void addHighlight(const Object& item, const sf::Transform& transform) const;
};

namespace orn {
class Level;
// The model behind an orn::Level, for the parts of the runtime's public face
// kept in source files of their own.
struct LevelModelAccess {
    static const LevelModel& of(const Level& level);
};
} // namespace orn
