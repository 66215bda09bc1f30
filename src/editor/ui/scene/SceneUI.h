#pragma once
#include <string>
#include <vector>
// SceneUI: the editor's scene with its per-frame update, the part of the
// frame that reads keys and the mouse or draws (ImGui): the Properties
// window, tile painting, dragging and picking in the Main view, and the
// "Scene assets" tree. What the level is and how it is edited stays in Scene
// (the window-free editing core); this adds only the widgets.
#include "properties/PropertiesPanelUI.h"
#include "scene/Scene.h"

class SceneUI : public Scene {
public:
    SceneUI(TransformType* gizmo, bool* autoUpdateShaders, bool* quietAutoUpdate, bool* allowMultipleTabs);

    // The steps in the order the frame needs them; each sees what the steps
    // before it did.
    void frameUpdate(EditorStateValue& editorState, Camera& camera, bool viewHoveredNow, float uiScale,
                     sf::Time frameTime);

    // The Properties window (the scene's panel, made as one that draws).
    PropertiesPanelUI& panelUI() { return static_cast<PropertiesPanelUI&>(properties); }

    // Brings the Layers view of "Scene assets" to the front in the next frame.
    bool bringLayersViewForward = false;

    // What tile edit mode shows over the map: the cells the brush (or the
    // line or rectangle being dragged) would paint, the cell under the
    // cursor, and the region marked with Shift and the stamp brush (what
    // Ctrl+C copies).
    std::vector<CellValue> tilePreview;
    bool tileCursorShown = false;
    sf::Vector2i tileCursor;
    bool tileRegionShown = false;
    sf::IntRect tileRegion; // in cells
    // Ctrl+C in tile edit mode: the marked region (or the cell under the
    // cursor) becomes the brush.
    void copyTilesToBrush();

private:
    void duplicateOnKey(bool levelKeys);
    void toggleVisibilityOnKey(bool levelKeys);
    void stepHistoryOnKey(bool levelKeys);
    void showPropertiesPanel(EditorStateValue& editorState, float uiScale, Camera& camera);
    void deleteOnKey(bool levelKeys);
    void paintTiles(const Camera& camera, bool viewHoveredNow);
    // The gesture of the tile tools under way (a press over the Main view
    // starts it, the release ends it).
    enum class TileGesture { None, Paint, Line, Rectangle, Region, Done };
    TileGesture tileGesture = TileGesture::None;
    sf::Vector2i gestureStart, gestureLast;
    bool tileLeftHeld = false;
    void dragAndPick(const Camera& camera, bool viewHoveredNow);
    void drawAssetsTree();
    // What a click in the Layers view asks for, carried out after the window.
    struct LayerToggle {
        std::vector<std::string> names;
        bool lock = false; // the lock toggle; otherwise the eye
        bool on = false;   // the new state: visible / locked
    };
    void drawLayersView(std::string& clickedItem, EntryKind& clickedKind, std::vector<LayerToggle>& toggles);
    std::string layersFilter = std::string(64, '\0'); // the Layers view's "Filter" text
};
