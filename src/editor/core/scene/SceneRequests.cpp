// The steps of the scene's frame update that carry out what the Properties
// panel asked for during the frame (its request fields), and the particle
// update. None of them needs a window: each hands the request to the level's
// edits and clears it.
#include <chrono>

#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

TileMap* Scene::selectedTileMap() { return selectedKind == KindTileMap ? selectedItem().tileMap.get() : nullptr; }

bool Scene::checkShaderFilesEverySecond() {
    if (!autoUpdateShaders || !*autoUpdateShaders || reloadTimer.getElapsedTime() <= sf::seconds(1.f))
        return false;
    reloadTimer.restart();
    // The calendar of the editor's time: a file counts as just written when
    // its time is within a second of it.
    const long long now =
        std::chrono::floor<std::chrono::seconds>(reloadTimer.source().calendarNow().time_since_epoch()).count();
    if (edits.checkShaderFiles(now, quietAutoUpdate && *quietAutoUpdate).empty())
        return false;
    properties.applyUniforms = true;
    return true;
}

bool Scene::animatesPicture() const {
    // Only particle systems and items with shaders can move by themselves:
    // the lists kept with the draw order, not every item.
    const AnimatedItems animated = animatedItems();
    if (updateParticles)
        for (const Object* item : animated.particles)
            if (item->visible)
                return true;
    if (animateShaders)
        for (const Object* item : animated.shaded)
            if (item->visible && ((item->fragmentShader && declaresUniform(*item->fragmentShader, "time")) ||
                                  (item->vertexShader && declaresUniform(*item->vertexShader, "time"))))
                return true;
    return false;
}

void Scene::rebuildReloadedShaders() {
    if (!properties.fragmentReloaded && !properties.vertexReloaded)
        return;
    for (const Asset* asset : {properties.fragmentShader, properties.vertexShader})
        if (const std::string* name = assets.nameOf(asset))
            edits.rebuildShaderUsers(*name);
    properties.fragmentReloaded = false;
    properties.vertexReloaded = false;
    properties.applyUniforms = true;
}

void Scene::followRename() {
    if (!properties.nameChanged)
        return;
    selectedName = properties.itemName;
    refreshProperties();
    properties.nameChanged = false;
}

void Scene::fillAndReplaceTiles() {
    using ReplaceState = PropertiesPanel::ReplaceState;
    TileMap* map = selectedTileMap();
    if (properties.clearRequested) {
        if (map)
            edits.fillTiles(selectedName,
                            TileCell(static_cast<std::uint16_t>(properties.selectedTile), properties.brushFlip));
        properties.clearRequested = false;
    }
    if (properties.replaceState == ReplaceState::Ready) {
        if (map)
            edits.replaceTiles(selectedName, static_cast<std::uint16_t>(properties.replaceFrom),
                               TileCell(static_cast<std::uint16_t>(properties.selectedTile), properties.brushFlip));
        properties.replaceState = ReplaceState::Idle;
    }
}

void Scene::sendUniformValues() {
    if (!properties.applyUniforms)
        return;
    properties.applyUniforms = false;
    if (!isAssetKind(selectedKind))
        if (Object* item = items.find(selectedName))
            applyItemUniforms(*item);
}

void Scene::shiftTiles() {
    if (properties.moveRequest == TileShift::None)
        return;
    if (selectedTileMap())
        edits.shiftTiles(selectedName, properties.moveRequest);
    properties.moveRequest = TileShift::None;
}

// ---- history ----------------------------------------------------------------------

void Scene::stepHistoryOnRequest() {
    const PropertiesPanel::HistoryRequest request = properties.historyRequest;
    properties.historyRequest = PropertiesPanel::HistoryRequest::None;
    if (request == PropertiesPanel::HistoryRequest::Undo)
        undo();
    else if (request == PropertiesPanel::HistoryRequest::Redo)
        redo();
}

EditResult Scene::undo() {
    const EditResult step = edits.undo();
    showHistoryStep(step);
    return step;
}

EditResult Scene::redo() {
    const EditResult step = edits.redo();
    showHistoryStep(step);
    return step;
}

void Scene::showHistoryStep(const EditResult& step) {
    if (!step)
        return;
    // A stroke still under way ended with the step.
    strokeActive = false;
    draggingItem = false;
    dragNames.clear();
    Object* shown = step.name.empty() ? nullptr : items.find(step.name);
    if (shown && !(selectedName == step.name && selectedKind == shown->kind && shown->selected)) {
        clearSelection();
        shown->selected = true;
        select(step.name, shown->kind);
        return;
    }
    // The selection may name an entry the step took away.
    const bool selectionGone = isAssetKind(selectedKind) ? !assets.contains(selectedName)
                                                         : selectedKind != KindNone && !items.contains(selectedName);
    if (selectionGone)
        clearSelection();
    else
        refreshProperties();
}

void Scene::applyPanelValues() {
    if (properties.sharedCount > 1 && !isAssetKind(selectedKind) && selectedKind != KindNone) {
        // Several items: only the values the user set go to all of them.
        if (properties.editedFields != 0)
            edits.applySharedValues(selectedItemNames(), properties.itemValues(), properties.editedFields);
        refreshProperties();
    } else if (!isAssetKind(selectedKind) && selectedKind != KindNone && items.contains(selectedName)) {
        const EditResult result =
            edits.applyItemValues(selectedName, properties.itemValues(),
                                  properties.mapSizeEntered ? MapSizeEdit::Entered : MapSizeEdit::Kept);
        // A new texture, texture tile size or gap changes what the panel
        // shows (the palette, the texture's name).
        if (result.aspects & (ItemAspect::Texture | ItemAspect::TilePalette))
            refreshProperties();
    }
    properties.itemChanged = false;
    properties.editedFields = 0;
    properties.mapSizeEntered = false;
}

void Scene::updateParticleSystems(sf::Time frameTime) { stepParticleSystems(frameTime, updateParticles); }
