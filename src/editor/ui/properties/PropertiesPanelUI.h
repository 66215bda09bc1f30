#pragma once
// PropertiesPanelUI: the "Properties" window drawn with ImGui over the
// panel's state record (PropertiesPanel, in the editing core). The scene of
// the editor holds one of these as its panel; the sections are drawn by
// PropertiesPanelUI.cpp and the section files beside it (tiles, particle
// system, shader tabs).
#include "properties/PropertiesPanel.h"

class PropertiesPanelUI : public PropertiesPanel {
public:
    using PropertiesPanel::PropertiesPanel;

    // Draws the window. `kind` is the selected entry's kind.
    void show(EditorStateValue& editorState, EntryKind kind, float uiScale);
    // Drop target for a texture asset dragged from the Scene assets tree
    // ("addtexture"). True with `name` set when a texture asset was dropped.
    bool acceptTextureDrop(std::string& name);

private:
    void showGeneral(EntryKind kind);
    // General and Transform with several items selected: the values they share.
    void showSharedGeneral(EntryKind kind);
    void showSharedTransform();
    void showTransform(EditorStateValue& editorState, EntryKind kind, float uiScale);
    void showTextures(EntryKind kind, float uiScale);
    void showSourceCode();
    void showCustomProperties();
    void showTiles(EditorStateValue& editorState, float uiScale);
    void showTileTools(bool keysForTiles);
    TileStamp paletteStamp(sf::IntRect region, std::size_t columns) const;
    // A rectangle being dragged over the palette (in palette cells), and the
    // one the brush was made from.
    bool paletteDrag = false;
    sf::Vector2i paletteAnchor;
    sf::IntRect chosenRegion, stampRegion;
    void showParticleSystem(EditorStateValue& editorState);
    void showShaderTab(EditorStateValue& editorState, EntryKind stageKind);
    void pickTexture(const std::string& name, const sf::Texture* picked, EntryKind kind);
};
