// Dialogs that put new things into the level: "Add item", "Add ext. item",
// "New object" (a file from the level folder) and "Set origin".
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <imgui.h>

#include "ImGuiSFML.h"
#include "app/DialogLayout.h"
#include "app/DialogText.h"
#include "app/Editor.h"
#include "app/Names.h"
#include "app/UiProbe.h"
#include "io/ImageWriter.h"
#include "model/Naming.h"
#include "scene/Camera.h"
#include "scene/InputState.h"

namespace {

bool probedButton(const char* label) {
    const bool pressed = ImGui::Button(label);
    uiprobe::note(label);
    return pressed;
}

void probedInput(const char* label, char* buffer) {
    ImGui::InputText(label, buffer, 256);
    uiprobe::note(label);
}

bool okPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Return); }
bool cancelPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Escape); }

// The tile-map fields shared by "Add item" and "New object"; clamped every frame.
void tileMapFields(std::array<int, 2>& tileSize, std::array<int, 2>& mapSize, float uiScale) {
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(300.f * uiScale, "Texture tile size (pixels)"));
    ImGui::InputInt2("Texture tile size (pixels)", tileSize.data());
    uiprobe::note("Texture tile size (pixels)");
    for (int& v : tileSize)
        v = std::max(v, 1);
    ImGui::InputInt2("Map size (tiles)", mapSize.data());
    for (int& v : mapSize)
        v = std::clamp(v, 1, 500);
}

// The shape a new tile map takes from the dialog's fields.
TileMapShape tileMapShape(const std::array<int, 2>& tileSize, const std::array<int, 2>& mapSize) {
    TileMapShape shape;
    shape.textureTile = sf::Vector2i(tileSize[0], tileSize[1]);
    shape.mapSize = sf::Vector2i(mapSize[0], mapSize[1]);
    return shape;
}

// Why a file of the level folder `folder` cannot be used: the project file
// keeps paths unquoted, so neither the folder nor the file may hold a space.
std::string unstorablePathMessage(const std::string& folder) {
    if (!Scene::pathIsStorable(folder))
        return "The folder \"" + folder + "\" has a space: its files cannot be used.";
    return "Rename the file without spaces to use it in a level.";
}

// Why `name` cannot become an item of `kind`: it names an item of another
// kind, which is never changed into this one. Empty when it can.
std::string otherKindMessage(const Scene& scene, const std::string& name, EntryKind kind) {
    if (!scene.nameTakenByOtherKind(name, kind))
        return std::string();
    const Object& item = *scene.items.find(name);
    const int held = item.hasDrawable() ? item.drawableKind() : item.kind;
    const char* heldName = held == KindTileMap ? "tile map" : held == KindSprite ? "sprite" : "particle system";
    return "\"" + name + "\" is already the name of a " + heldName + ": choose another name.";
}

// What OK without a name says.
const char* const NameMissing = "Give the item a name.";

// Writes buffer text back with spaces replaced, as the name will be used.
std::string finalName(std::string& buffer) {
    const std::string name = naming::itemNameFromBuffer(buffer);
    for (std::size_t i = 0; i < buffer.size() && buffer[i] != '\0'; ++i)
        if (buffer[i] == ' ')
            buffer[i] = '_';
    return name;
}

} // namespace

void Editor::drawAddItemDialog() {
    const float s = settings.uiScale;
    using namespace orn;
    const int shownKind = std::clamp(addItemKind, 0, 3);
    const char* nameLabel = shownKind == SpriteChoice    ? "Sprite name"
                            : shownKind == TileMapChoice ? "Tilemap name"
                            : shownKind == MarkerChoice  ? "Marker name"
                                                         : "Particle system name";
    const bool textured = shownKind == SpriteChoice || shownKind == TileMapChoice;
    const dialoglayout::FieldWidth fields({"Item", nameLabel, textured ? "Texture" : "",
                                           shownKind == TileMapChoice ? "Map size (tiles)" : "",
                                           shownKind == MarkerChoice ? "Shape" : ""});
    if (ImGui::BeginCombo("Item", orn::ItemKindNames[shownKind])) {
        for (int i = 0; i < 4; ++i)
            if (ImGui::Selectable(orn::ItemKindNames[i], addItemKind == i))
                addItemKind = i;
        ImGui::EndCombo();
    }
    auto textureCombo = [&] {
        const bool open = ImGui::BeginCombo("Texture", bufferText(buffers.textureChoice).c_str());
        uiprobe::note("Texture");
        if (open) {
            for (auto& [name, asset] : scene.assets)
                if (asset.kind == KindTexture && ImGui::Selectable(name.c_str(), false))
                    setBuffer(buffers.textureChoice, name);
            ImGui::EndCombo();
        }
    };
    if (addItemKind == SpriteChoice) {
        probedInput("Sprite name", buffers.itemName.data());
        textureCombo();
    } else if (addItemKind == TileMapChoice) {
        probedInput("Tilemap name", buffers.itemName.data());
        textureCombo();
        tileMapFields(buffers.tileSizeInput, buffers.mapSizeInput, s);
    } else if (addItemKind == MarkerChoice) {
        probedInput("Marker name", buffers.itemName.data());
        const int shape = std::clamp(static_cast<int>(addMarkerShape), 0, 3);
        if (ImGui::BeginCombo("Shape", orn::MarkerShapeNames[shape])) {
            for (int i = 0; i < 4; ++i)
                if (ImGui::Selectable(orn::MarkerShapeNames[i], shape == i))
                    addMarkerShape = static_cast<orn::MarkerShape>(i);
            ImGui::EndCombo();
        }
        uiprobe::note("Shape");
    } else {
        probedInput("Particle system name", buffers.itemName.data());
    }

    const bool ok = okPressed(probedButton("OK"));
    ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    showDialogMessage();
    if (addItemKind == MarkerChoice) {
        // A marker: at the middle of the view, selected, with its Custom properties open.
        std::string refusal;
        const std::string typed = naming::itemNameFromBuffer(buffers.itemName);
        if (ok && buffers.itemName[0] == '\0')
            refusal = NameMissing;
        else if (ok && scene.items.contains(typed))
            refusal = "\"" + typed + "\" is already the name of an item: choose another name.";
        if (!refusal.empty()) {
            setDialogMessage(refusal);
        } else if (ok) {
            const std::string name = finalName(buffers.itemName);
            const EditResult added = scene.edits.addMarker(
                name, static_cast<orn::MarkerShape>(std::clamp(static_cast<int>(addMarkerShape), 0, 3)),
                camera.center());
            if (added) {
                scene.selectItems({name}, false);
                scene.properties.openSections |= 1u << PropertiesPanel::CustomProperties;
                showMarkers = true;
                grid.enabled = true;
                state = StateNone;
            } else {
                setDialogMessage(added.refusal);
            }
        } else if (cancel) {
            state = StateNone;
        }
        return;
    }
    const EntryKind kind = addItemKind == SpriteChoice    ? KindSprite
                           : addItemKind == TileMapChoice ? KindTileMap
                                                          : KindParticleSystem;
    std::string refusal;
    if (ok && buffers.itemName[0] == '\0')
        refusal = NameMissing;
    else if (ok && kind != KindParticleSystem && buffers.textureChoice[0] == '\0')
        refusal = kind == KindSprite ? "Choose a texture for the sprite." : "Choose a texture for the tile map.";
    else if (ok)
        refusal = otherKindMessage(scene, naming::itemNameFromBuffer(buffers.itemName), kind);
    if (!refusal.empty()) {
        setDialogMessage(refusal);
    } else if (ok) {
        const std::string name = finalName(buffers.itemName);
        const EditResult added = scene.edits.addItem(name, kind, bufferText(buffers.textureChoice),
                                                     tileMapShape(buffers.tileSizeInput, buffers.mapSizeInput));
        if (added) {
            // The new item is selected and its first section opened.
            scene.items[name].selected = true;
            scene.select(name, kind);
            const int section = kind == KindSprite    ? PropertiesPanel::General
                                : kind == KindTileMap ? PropertiesPanel::Tiles
                                                      : PropertiesPanel::ParticleSection;
            scene.properties.openSections |= 1u << section;
        }
        state = StateNone;
    } else if (cancel) {
        state = StateNone;
    }
}

void Editor::drawAddExternalDialog() {
    const dialoglayout::FieldWidth fields({"Item", "Item location"});
    if (ImGui::BeginCombo("Item", orn::ExternalItemNames[std::clamp(addExternalItemKind, 0, 1)])) {
        for (int i = 0; i < 2; ++i)
            if (ImGui::Selectable(orn::ExternalItemNames[i], addExternalItemKind == i))
                addExternalItemKind = i;
        ImGui::EndCombo();
    }
    probedInput("Item location", buffers.location.data());
    const bool requested = okPressed(probedButton("OK"));
    ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    showDialogMessage();
    const std::string path = bufferText(buffers.location);
    if (writeConfirmed(requested, path)) {
        sf::Image image;
        if (addExternalItemKind == orn::WhiteTextureChoice) {
            image.create(1, 1, sf::Color(255, 255, 255, 255));
        } else {
            image.create(256, 256, sf::Color(0, 0, 0, 255));
            for (unsigned x = 0; x < 256; ++x)
                for (unsigned y = 0; y < 256; ++y)
                    image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 0, 255));
        }
        const fileio::WriteResult result = fileio::saveImage(image, path);
        if (result)
            state = StateNone;
        else
            setDialogMessage(orn::writeFailureMessage(path, result.reason));
    } else if (cancel) {
        state = StateNone;
    }
}

// "New object": the fields and OK of the file's kind, then Cancel. The item
// or asset itself is made by the level's edits; a new item goes where the
// file was dropped (the world origin after a double-click).
void Editor::drawNewObjectDialog() {
    const FileKind kind = static_cast<FileKind>(files.selectedKind);
    const bool image = kind == FileKind::Image;
    const dialoglayout::FieldWidth fields(
        {image && buffers.assetTypeIndex != orn::TextureAsset ? "Asset Name" : "", image ? "Asset Type" : "",
         image && buffers.assetTypeIndex == orn::TileMapAsset ? "Map size (tiles)" : "",
         kind == FileKind::Shader ? "Shader Type" : "", kind == FileKind::ParticleFile ? "Particle system name" : "",
         kind == FileKind::TileMapFile ? "Tilemap name" : ""});
    const std::string path = files.relativeFolder + "/" + files.selectedFile;
    switch (kind) {
    case FileKind::Image: newObjectFromImage(path); break;
    case FileKind::Shader: newObjectFromShader(path); break;
    case FileKind::ParticleFile:
    case FileKind::TileMapFile: newObjectFromItemFile(path, kind); break;
    default: break; // a folder or another file: nothing to make, only Cancel
    }
    if (kind == FileKind::Image || kind == FileKind::Shader || kind == FileKind::ParticleFile ||
        kind == FileKind::TileMapFile)
        ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    showDialogMessage();
    if (cancel && state == StateNewObject) {
        buffers.levelName.assign(256, '\0');
        state = StateNone;
    }
}

// The dialog is done: the drop position is used up and the name field emptied.
void Editor::finishNewObject() {
    dropPosition = sf::Vector2f(0.f, 0.f);
    buffers.levelName.assign(256, '\0');
    state = StateNone;
}

// An image becomes a tile map, a sprite or a texture asset.
void Editor::newObjectFromImage(const std::string& path) {
    if (buffers.assetTypeIndex != orn::TextureAsset)
        probedInput("Asset Name", buffers.levelName.data());
    if (ImGui::BeginCombo("Asset Type", orn::AssetTypeNames[std::clamp(buffers.assetTypeIndex, 0, 2)])) {
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(orn::AssetTypeNames[i], buffers.assetTypeIndex == i))
                buffers.assetTypeIndex = i;
        ImGui::EndCombo();
    }
    bool packing = false;
    if (buffers.assetTypeIndex == orn::TileMapAsset) {
        tileMapFields(buffers.tileSizeInput, buffers.mapSizeInput, settings.uiScale);
        // A grid image (taller than one tile) is packed into a strip.
        packing = tmxdialogs::drawTilesetPackingFields(tmxDialogs, *this, path, buffers.tileSizeInput);
    }
    const bool ok = okPressed(probedButton("OK"));
    if (!ok)
        return;
    const bool texture = buffers.assetTypeIndex == orn::TextureAsset;
    const EntryKind kind = texture                                       ? KindTexture
                           : buffers.assetTypeIndex == orn::TileMapAsset ? KindTileMap
                                                                         : KindSprite;
    if (!texture) {
        const std::string refusal = buffers.levelName[0] == '\0'
                                        ? NameMissing
                                        : otherKindMessage(scene, naming::itemNameFromBuffer(buffers.levelName), kind);
        if (!refusal.empty()) {
            setDialogMessage(refusal);
            return;
        }
    }
    if (!Scene::pathIsStorable(path)) {
        setDialogMessage(unstorablePathMessage(files.relativeFolder));
        return;
    }
    const std::string texturePath = packing ? tmxdialogs::packForNewObject(tmxDialogs, *this, files, path) : path;
    if (texturePath.empty())
        return; // the packing said why
    const std::string name = texture ? std::string() : finalName(buffers.levelName);
    scene.edits.createFromFile(name, texturePath, kind, tileMapShape(buffers.tileSizeInput, buffers.mapSizeInput),
                               dropPosition);
    finishNewObject();
}

// A shader file becomes a fragment or vertex shader asset; a compile error
// is shown in the "Shader error" dialog.
void Editor::newObjectFromShader(const std::string& path) {
    // Each file starts from the stage its name tells ("glow.frag" a fragment
    // shader), or the first entry: a choice made for the last file must not
    // register this one as the wrong stage.
    if (ImGui::IsWindowAppearing())
        buffers.shaderTypeIndex = std::max(0, fileentries::shaderTypeOfName(files.selectedFile));
    if (ImGui::BeginCombo("Shader Type", orn::ShaderTypeNames[std::clamp(buffers.shaderTypeIndex, 0, 1)])) {
        for (int i = 0; i < 2; ++i)
            if (ImGui::Selectable(orn::ShaderTypeNames[i], buffers.shaderTypeIndex == i))
                buffers.shaderTypeIndex = i;
        ImGui::EndCombo();
    }
    if (!okPressed(probedButton("OK")))
        return;
    if (!Scene::pathIsStorable(path)) {
        setDialogMessage(unstorablePathMessage(files.relativeFolder));
        return;
    }
    scene.edits.addAsset(path, buffers.shaderTypeIndex == 0 ? KindFragmentShader : KindVertexShader);
    buffers.levelName.assign(256, '\0');
    state = StateNone;
}

// A ".part" file becomes a particle system, a ".tmap" file a tile map.
void Editor::newObjectFromItemFile(const std::string& path, FileKind kind) {
    const bool particles = kind == FileKind::ParticleFile;
    ImGui::InputText(particles ? "Particle system name" : "Tilemap name", buffers.fileItemName.data(), 256);
    if (!okPressed(probedButton("OK")))
        return;
    const std::string refusal = buffers.fileItemName[0] == '\0'
                                    ? NameMissing
                                    : otherKindMessage(scene, naming::itemNameFromBuffer(buffers.fileItemName),
                                                       particles ? KindParticleSystem : KindTileMap);
    if (!refusal.empty()) {
        setDialogMessage(refusal);
        return;
    }
    const std::string name = finalName(buffers.fileItemName);
    if (particles)
        scene.edits.createFromParticleFile(name, path, dropPosition);
    else
        scene.edits.createFromTileMapFile(name, path, dropPosition);
    finishNewObject();
}

void Editor::drawSetOriginDialog() {
    InputState& input = InputState::get();
    Object& item = scene.selectedItem();
    const sf::Texture* texture = item.sprite ? item.texture : nullptr;
    if (!texture || texture->getSize().x == 0 || texture->getSize().y == 0) {
        // Nothing to click on: say so and offer a way out.
        ImGui::TextWrapped("The selected item has no texture to pick an origin on.");
        if (ImGui::Button("OK") || input.pressed(sf::Keyboard::Return) || input.pressed(sf::Keyboard::Escape)) {
            originPicker.ready = false;
            state = StateNone;
        }
        return;
    }
    const sf::Vector2u size = texture->getSize();
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    if (!originPicker.ready) {
        originPicker.ready = true;
        // The click that opened the picker (its release came this pass) is
        // not a choice: only a press made while the picker shows counts.
        input.consumeLeftRelease();
        originPicker.pressed = false;
        originPicker.target.create(size.x, size.y);
        const sf::Texture& marker = textures["origin"];
        originPicker.marker = sf::Sprite(marker);
        originPicker.marker.setPosition(0.f, 0.f);
        originPicker.marker.setOrigin(static_cast<float>(marker.getSize().x / 2),
                                      static_cast<float>(marker.getSize().y / 2));
        originPicker.preview =
            sf::Sprite(*texture, sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
        originPicker.view.setSize(w, h);
        originPicker.view.setCenter(w / 2.f, h / 2.f);
    }
    const ImVec2 screen = ImGui::GetCursorScreenPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    if (region.x <= 0.f || region.y <= 0.f)
        return;
    // The mouse in texture pixels: the picture shows the picker's view of the texture.
    const sf::Vector2f point =
        mapWindowToWorld(sf::Vector2f(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY)),
                         sf::FloatRect(screen.x, screen.y, region.x, region.y), originPicker.view);
    if (input.buttonDown(sf::Mouse::Left)) {
        originPicker.marker.setPosition(point);
        originPicker.pressed = true;
    }
    if (originPicker.pressed && input.consumeLeftRelease() && point.x > 0.f && point.x < w && point.y > 0.f &&
        point.y < h) {
        scene.setOrigin(point);
        originPicker.ready = false;
        state = StateNone;
    }
    originPicker.target.setView(originPicker.view);
    originPicker.target.clear(sf::Color(0, 0, 0, 255));
    originPicker.target.draw(originPicker.preview);
    originPicker.target.draw(originPicker.marker);
    originPicker.target.display();
    ImGui::Image(originPicker.target, sf::Vector2f(region.x, region.y), sf::Color::White, sf::Color::Transparent);
}
