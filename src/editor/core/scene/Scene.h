#pragma once
// Scene: the level being edited.
//
// The level itself — every item (Object: sprite, tile map, particle system),
// every asset (Asset: texture, fragment shader, vertex shader), the project
// file's reader and writer and the drawing — is the LevelModel games load
// too (runtime/LevelModel.h). The Scene adds what editing needs: the
// selection, the Properties panel's state, the edit operations and the
// per-frame update; in tile edit mode it draws only the map being edited.
//
// Index:
//   registries and selection state
//   selection: select / selectAsset / selectedItem / asset names
//   creation: createItem / createFromFile / duplicateItem
//   deletion: eraseItem / eraseAsset / deleteSelection (references are cleared)
//   edits: every change the user makes goes through `edits` (LevelEdits.h);
//          the operations above are the pieces those edits and the project
//          reader are made of
//   project file: save / load (LevelModel, ProjectFile.cpp)
//   per-frame update: the window-free steps (SceneRequests.cpp); the steps
//          that read input or draw, and the "Scene assets" window, belong to
//          SceneUI in the editor's UI library, which derives from Scene
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/EditorState.h"
#include "model/Asset.h"
#include "model/EntryKind.h"
#include "model/LevelModel.h"
#include "model/LoadReport.h"
#include "model/Object.h"
#include "model/Registry.h"
#include "model/SpriteBatch.h"
#include "model/TimeSource.h"
#include "properties/PropertiesPanel.h"
#include "scene/EditableLevel.h"
#include "scene/LevelEdits.h"
#include "scene/Snapping.h"

class Camera;
class TileMap;
class TransformType;

class Scene : public EditableLevel {
public:
    // Makes the Properties panel's state record for a scene; the editor's UI
    // gives one that also draws the window (derived from the record).
    using PanelMaker = std::unique_ptr<PropertiesPanel> (*)(Registry<Asset>* assets, LevelEdits* edits,
                                                            bool* allowMultipleTabs, std::string* shaderErrorText);
    Scene(TransformType* gizmo, bool* autoUpdateShaders, bool* quietAutoUpdate, bool* allowMultipleTabs,
          PanelMaker makePanel = nullptr);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    LevelEdits edits; // every change to the level goes through these
    std::string selectedName;

private:
    std::unique_ptr<PropertiesPanel> panel; // owned here; reached as `properties`

public:
    PropertiesPanel& properties;
    orn::Stopwatch reloadTimer; // paces the shader-file poll; its source gives the check's calendar
    bool* autoUpdateShaders;    // editor setting "Auto update shaders"
    bool* quietAutoUpdate;      // editor setting "Don't print errors when auto updating"
    bool pressInView = false;   // the current left press began over the Main view
    bool viewHovered = false;   // the Main view was hovered last frame while the left button was up
    bool draggingItem = false;  // the selected item follows the mouse
    sf::Vector2f lastMouse;     // mouse window position of the previous frame
    TransformType* gizmo;
    sf::Vector2f savedViewCenter; // Main view centre saved when tile edit mode is switched on
    // Markers are drawn, picked and caught by the band only while shown (the
    // Main view's "Grid" and "Markers" both on; the editor sets this each frame).
    bool markersShown = true;
    bool handleDragging = false;       // a marker vertex or point handle follows the mouse (no band, no pick)
    bool updateParticles = true;       // Main view "Update particles"
    EntryKind selectedKind = KindNone; // kind of the selection; KindNone = nothing selected
    bool strokeActive = false;         // the left button has painted since it was pressed (tile editing)
    sf::Vector2f paintFrom;            // where the stroke last painted (map coordinates)
    bool paintFromValid = false;       // paintFrom belongs to the stroke under way

    // Reads the "time" uniform, the shader-file check's pacing and its
    // calendar from `source` (the editor's time) from now on.
    void useTimeSource(const orn::TimeSource& source);

    // ---- selection ----
    // The selected item; a default, empty item when an asset (or nothing
    // existing) is selected.
    Object& selectedItem();
    // Names of the selected item's texture / vertex / fragment shader assets, "None" when absent.
    std::string selectedTextureName();
    std::string selectedVertexShaderName();
    std::string selectedFragmentShaderName();
    // Name of the texture asset whose texture is `texture`, "None" when none matches.
    std::string textureAssetName(const sf::Texture* texture) const override;
    std::string shaderAssetName(const Asset* asset) const;

    // Applies a selection change to item `name`, whose `selected` flag the caller has just toggled.
    void select(const std::string& name, EntryKind kind);
    // Toggles the selection of an asset (a click in the tree).
    void selectAsset(const std::string& name);
    // Clears `selected` on every item and asset and sets selectedKind to 0.
    void clearSelection();
    // ---- several selected items ----
    // The selection is every item whose `selected` flag is set; selectedName
    // and selectedKind name the one the Properties panel and the gizmo follow
    // (the last one added).
    // The selected items' names in registry order.
    std::vector<std::string> selectedItemNames() const;
    std::size_t selectedItemCount() const;
    // The selected items gestures move and delete: the unlocked ones.
    std::vector<std::string> gestureItemNames() const;
    // Shift+click, Ctrl+click in the tree: adds item `name` to the selection
    // (it becomes the one the panel shows) or takes it out (the panel then
    // shows the first selected item left, or nothing). Assets leave the selection.
    void toggleInSelection(const std::string& name);
    // Rubber band, "Select all", tree ranges: items `names` become selected,
    // added to the selection with `add`, replacing it otherwise. The last one
    // becomes the one the panel shows; with no names and no `add` nothing stays selected.
    void selectItems(const std::vector<std::string>& names, bool add);
    // Every visible item with a drawable.
    void selectAllItems();
    // World rectangle around every selected item (zero size when none).
    sf::FloatRect selectionBounds() const;
    // Visible items whose world bounds touch `area` (edges included), in registry order.
    std::vector<std::string> itemsTouching(const sf::FloatRect& area) const;
    // The point snapped moves, pastes and nudges of items `names` measure
    // from: one item's position, or the top-left corner of several items'
    // bounds (whichever item the panel shows).
    sf::Vector2f moveReference(const std::vector<std::string>& names) const;

    // Where moves, drops, pastes and band edges land (the Main view's "Snap").
    Snapping snapping;
    GestureSnap dragSnap;               // the Control drag under way
    std::vector<std::string> dragNames; // the items it moves, taken on its first move

    // The rubber band being drawn in the Main view (world corners), shown while `bandActive`.
    bool bandActive = false;
    sf::Vector2f bandStart, bandEnd;
    bool bandPending = false;     // a press on empty space that may become a band
    sf::Vector2f bandPressWindow; // where that press was, in window pixels
    bool leftHeld = false;        // the left button was down last frame (a press is its first frame)

    // Reloads the Properties panel from the selected item.
    void refreshProperties();
    // The same after the items were moved together: the shown item's values
    // again, which fields differ among the selected items left as they were
    // (a move of all of them by one offset changes none of that).
    void refreshMovedProperties();
    // Sets the origin of the selected item's drawable (nothing when an asset is selected).
    void setOrigin(const sf::Vector2f& point);

    // ---- creation ----
    // Kind 1, 2 or 6: makes item `name` (created if absent) that kind with the
    // item's current texture. True when a drawable was created.
    bool createItem(const std::string& name, EntryKind kind) override;
    // Whether `name` is an item of another kind than `kind` (creating `kind`
    // under that name is refused).
    bool nameTakenByOtherKind(const std::string& name, EntryKind kind) const override;
    // Kinds 1, 2, 6: an item textured with the image at `path`; kind 3: a texture
    // asset; kinds 4, 5: a shader asset (test-compiled first). True on success.
    bool createFromFile(const std::string& name, const std::string& path, EntryKind kind) override;
    // Duplicates an item under the next free numbered name (written to
    // `newName`). False when the source is missing or no name could be made.
    bool duplicateItem(const std::string& name, std::string* newName = nullptr) override;

    // ---- deletion (never leaves anything pointing at the erased entry) ----
    bool eraseItem(const std::string& name) override;
    bool eraseAsset(const std::string& name) override;
    // Ctrl+Delete: erases the selected asset (kinds 3-5) or item; selectedKind = 0.
    void deleteSelection();
    // Empties the level for another one to be opened in the same run: every
    // item and asset, the selection, the history, the Properties panel's
    // requests and references (its icon and the editor's switches stay),
    // gestures under way.
    void clearLevel();

    // ---- the Properties panel's requests (window-free; SceneRequests.cpp) ----
    // The apply step: the panel's values go to the selected item (an edit);
    // the panel is reloaded when the texture or the palette changed. Clears
    // itemChanged.
    void applyPanelValues();
    // Undoes / redoes one step of the level's history; the item the step
    // concerned is shown selected (tile edit mode stays on when it is the
    // map being edited) and the Properties panel shows the values as they are
    // now. An undone creation leaves nothing selected.
    EditResult undo();
    EditResult redo();
    // Updates every visible particle system without its own thread by
    // `frameTime`, and tells every system whether updating is on.
    void updateParticleSystems(sf::Time frameTime);

    // With "Auto update shaders" on, once a second of editor time: reloads
    // the shader files changed on disk (the uniforms are sent again by the
    // next frame). True when a shader was reloaded. The frame loop runs it
    // every pass, drawn or not, before the frame update.
    bool checkShaderFilesEverySecond();
    // Whether drawing the level again would show something else even with
    // nothing changed: a visible particle system being updated, or a visible
    // item whose shader gets the "time" uniform while shaders animate.
    bool animatesPicture() const;

    // Picking in the Main view at a world point: the topmost visible item
    // (layers 127 down to -127, registry order within a layer) whose outline
    // contains the point; nullptr and no name when nothing is hit.
    Object* pickItem(const sf::Vector2f& worldPoint, std::string* name = nullptr);

    // Sets the selection highlight of an item (yellow outline of the drawable's size).
    static void setHighlight(Object& item);

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

    // Steps of the frame update carrying out the panel's requests (SceneRequests.cpp).
    void stepHistoryOnRequest();
    void showHistoryStep(const EditResult& step);
    void rebuildReloadedShaders();
    void followRename();
    void fillAndReplaceTiles();
    void sendUniformValues();
    void shiftTiles();
    // The tile map selected in the scene, or null.
    TileMap* selectedTileMap();
    // Loads the Properties panel from item `name`.
    void loadPanelFrom(Object& item, const std::string& name);

private:
    Object emptyItem; // what selectedItem() returns when no item is selected
};
