// Dialogs that put new things into the level: "Add item", "Add ext. item",
// "New object" (a file from the level folder) and "Set origin".
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <imgui.h>

#include "app/DialogLayout.h"
#include "app/Editor.h"
#include "app/UiProbe.h"
#include "app/core/Names.h"
#include "files/RegularFile.h"
#include "imgui-sfml/ImGuiSFML.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/InputState.h"
#include "scene/Naming.h"
#include "shaders/ErrorCapture.h"
#include "tilemap/TileMap.h"

namespace {

// The press is held in a local so that the note can follow the widget; the button is noted in each
// frame it is drawn, pressed or not.
bool probedButton(const char* label) {
    const bool pressed = ImGui::Button(label);
    uiprobe::note(label);
    return pressed;
}

// InputText is told the buffer holds 256 characters, terminator included, so `buffer` must point
// to at least that many; a shorter one would be overrun while typing.
void probedInput(const char* label, char* buffer) {
    ImGui::InputText(label, buffer, 256);
    uiprobe::note(label);
}

// Enter counts as OK, and Escape below as Cancel. The button's result arrives as an argument, so
// the widget has been drawn before the key is looked at.
bool okPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Return); }
bool cancelPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Escape); }

// The tile-map fields shared by "Add item" and "New object"; clamped every frame.
void tileMapFields(std::array<int, 2>& tileSize, std::array<int, 2>& mapSize, float uiScale) {
    // SetNextItemWidth acts on the next widget alone: this width is for the tile size field, and
    // the map size field goes back to the width in force around it.
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(300.f * uiScale, "Texture tile size (pixels)"));
    ImGui::InputInt2("Texture tile size (pixels)", tileSize.data());
    // Zero or less becomes 1, so the casts to unsigned in setUpTileMap cannot wrap to a huge tile.
    for (int& v : tileSize)
        v = std::max(v, 1);
    ImGui::InputInt2("Map size (tiles)", mapSize.data());
    // A typed 0 becomes 1 and 900 becomes 500, which limits a map made here to 500 x 500 = 250000
    // tiles.
    for (int& v : mapSize)
        v = std::clamp(v, 1, 500);
}

// A new tile map draws each tile at the texture's tile size: one texel per
// world unit, so a map made from an image shows at the image's own size.
void setUpTileMap(TileMap& map, const std::array<int, 2>& tileSize, const std::array<int, 2>& mapSize) {
    // Expects values already clamped by tileMapFields: a negative one would turn into a very large
    // unsigned size. With 32 x 32 tiles, a map of 10 x 5 covers 320 x 160 world units.
    map.textureTileWidth = static_cast<std::uint32_t>(tileSize[0]);
    map.textureTileHeight = static_cast<std::uint32_t>(tileSize[1]);
    map.tileWidth = map.textureTileWidth;
    map.tileHeight = map.textureTileHeight;
    map.needsRebuild = true;
    map.resize(sf::Vector2u(static_cast<unsigned>(mapSize[0]), static_cast<unsigned>(mapSize[1])));
}

// Why a file of the level folder `folder` cannot be used: the project file
// keeps paths unquoted, so neither the folder nor the file may hold a space.
std::string unstorablePathMessage(const std::string& folder) {
    // The folder is judged first, as renaming the file would not help if the folder is at fault.
    // Otherwise the file name is taken as the cause, so call this only after the whole path has
    // failed pathIsStorable.
    if (!Scene::pathIsStorable(folder))
        return "The folder \"" + folder + "\" has a space: its files cannot be used.";
    return "Rename the file without spaces to use it in a level.";
}

// Why `name` cannot become an item of `kind`: it names an item of another
// kind, which is never changed into this one. Empty when it can.
std::string otherKindMessage(const Scene& scene, const std::string& name, int kind) {
    if (!scene.nameTakenByOtherKind(name, kind))
        return std::string();
    // The result of find is used without a test: this relies on nameTakenByOtherKind being true
    // only for a name that is in scene.items.
    const Object& item = *scene.items.find(name);
    // An item with a drawable is judged by the drawable's kind; its own kind field counts only
    // when it has none. Whatever is neither tile map nor sprite is worded as a particle system.
    const int held = item.hasDrawable() ? item.drawableKind() : item.kind;
    const char* heldName = held == KindTileMap ? "tile map" : held == KindSprite ? "sprite" : "particle system";
    return "\"" + name + "\" is already the name of a " + heldName + ": choose another name.";
}

// What OK without a name says.
const char* const NameMissing = "Give the item a name.";

// Writes buffer text back with spaces replaced, as the name will be used.
std::string finalName(std::string& buffer) {
    // The name is taken before the buffer is altered. The loop stops at the first NUL, so the
    // padding behind the text stays as it is: "red ball" is left as "red_ball".
    const std::string name = naming::itemNameFromBuffer(buffer);
    for (std::size_t i = 0; i < buffer.size() && buffer[i] != '\0'; ++i)
        if (buffer[i] == ' ')
            buffer[i] = '_';
    return name;
}

} // namespace

// Runs once per frame: fields first, then the buttons, then a refusal, the creation of the item or
// the closing. A refusal leaves `state` alone, so the dialog stays open with what was typed.
void Editor::drawAddItemDialog() {
    const float s = settings.uiScale;
    // Keeps the index into ItemKindNames within 0 ... 2 whatever addItemKind holds.
    const int shownKind = std::clamp(addItemKind, 0, 2);
    const char* nameLabel = shownKind == 0 ? "Sprite name" : shownKind == 1 ? "Tilemap name" : "Particle system name";
    // Names the labels of the fields drawn for the shown kind; a field that kind lacks is passed
    // as an empty string.
    const dialoglayout::FieldWidth fields(
        {"Item", nameLabel, shownKind != 2 ? "Texture" : "", shownKind == 1 ? "Map size (tiles)" : ""});
    if (ImGui::BeginCombo("Item", orn::ItemKindNames[shownKind])) {
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(orn::ItemKindNames[i], addItemKind == i))
                addItemKind = i;
        // ImGui wants EndCombo only when BeginCombo returned true, so it stays inside the branch.
        ImGui::EndCombo();
    }
    auto textureCombo = [&] {
        // The note comes between BeginCombo and the entries, so it is made for a closed combo as
        // well as for an open one.
        const bool open = ImGui::BeginCombo("Texture", bufferText(buffers.textureChoice).c_str());
        uiprobe::note("Texture");
        if (open) {
            // Only assets of kind KindTexture are offered. The choice is kept as a name in the
            // buffer and looked up in scene.assets when OK is accepted.
            for (auto& [name, asset] : scene.assets)
                if (asset.kind == KindTexture && ImGui::Selectable(name.c_str(), false))
                    setBuffer(buffers.textureChoice, name);
            ImGui::EndCombo();
        }
    };
    if (addItemKind == 0) {
        probedInput("Sprite name", buffers.itemName.data());
        textureCombo();
    } else if (addItemKind == 1) {
        probedInput("Tilemap name", buffers.itemName.data());
        textureCombo();
        tileMapFields(buffers.tileSizeInput, buffers.mapSizeInput, s);
    } else {
        probedInput("Particle system name", buffers.itemName.data());
    }

    // Both buttons and the message line are drawn before OK is acted on, so a message set further
    // down is first picked up by showDialogMessage in the next frame.
    const bool ok = okPressed(probedButton("OK"));
    ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    showDialogMessage();
    const int kind = addItemKind == 0 ? KindSprite : addItemKind == 1 ? KindTileMap : KindParticleSystem;
    std::string refusal;
    // The first failing check gives the message: missing name, missing texture (particle systems
    // need none), then a clash with an item of another kind. The scene's items are changed only
    // after all three have passed.
    if (ok && buffers.itemName[0] == '\0')
        refusal = NameMissing;
    else if (ok && kind != KindParticleSystem && buffers.textureChoice[0] == '\0')
        refusal = kind == KindSprite ? "Choose a texture for the sprite." : "Choose a texture for the tile map.";
    else if (ok)
        refusal = otherKindMessage(scene, naming::itemNameFromBuffer(buffers.itemName), kind);
    // OK is handled before Cancel: if both arrive in one frame, the item is made or refused and
    // the cancel is ignored.
    if (!refusal.empty()) {
        setDialogMessage(refusal);
    } else if (ok) {
        const std::string name = finalName(buffers.itemName);
        // The texture is assigned before createItem, so it is already in place when createItem
        // runs.
        if (kind != KindParticleSystem)
            scene.items[name].texture = &scene.assets[bufferText(buffers.textureChoice)].texture;
        scene.createItem(name, kind);
        Object& item = scene.items[name];
        if (kind == KindTileMap && item.tileMap)
            setUpTileMap(*item.tileMap, buffers.tileSizeInput, buffers.mapSizeInput);
        item.selected = true;
        scene.select(name, kind);
        const int section = kind == KindSprite ? PropertiesPanel::General
                            : kind == KindTileMap ? PropertiesPanel::Tiles
                                                  : PropertiesPanel::ParticleSection;
        // openSections is a bit set indexed by section number, so section 2 would be the bit of
        // value 4. OR-ing opens the section that suits the new item and leaves the others as they
        // were.
        scene.properties.openSections |= 1u << section;
        state = StateNone;
    } else if (cancel) {
        state = StateNone;
    }
}

// Writes a generated picture to the typed path: a single white pixel for kind 0, otherwise a 256 x
// 256 colour ramp. After OK the dialog closes only once the file is written; a failure keeps it
// open with a message.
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
    // Asked in every frame, with `requested` telling whether OK was pressed in this one; nothing
    // is built or written until it returns true.
    if (writeConfirmed(requested, path)) {
        sf::Image image;
        if (addExternalItemKind == 0) {
            image.create(1, 1, sf::Color(255, 255, 255, 255));
        } else {
            image.create(256, 256, sf::Color(0, 0, 0, 255));
            // Red grows with x and green with y: the pixel at (10, 200) gets (10, 200, 0). The
            // indices end at 255, so the casts to Uint8 lose nothing, and the loops cover each
            // pixel of the black fill.
            for (unsigned x = 0; x < 256; ++x)
                for (unsigned y = 0; y < 256; ++y)
                    image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 0, 255));
        }
        // An empty path is refused before a write is tried. SFML picks the format from the
        // extension, so a path with an unsupported one ends in the message too.
        if (!path.empty() && image.saveToFile(path))
            state = StateNone;
        else
            setDialogMessage("The image could not be written to \"" + path + "\".");
    } else if (cancel) {
        state = StateNone;
    }
}

// Has one body per kind of selected file: image, shader, or particle and tile map files. Each body
// draws its own OK and acts on it at once, while Cancel is shared at the end, so `state` may
// already have changed when Cancel is read.
void Editor::drawNewObjectDialog() {
    const float s = settings.uiScale;
    const std::string path = files.relativeFolder + "/" + files.selectedFile;
    const FileKind kind = static_cast<FileKind>(files.selectedKind);
    const bool image = kind == FileKind::Image;
    const dialoglayout::FieldWidth fields(
        {image && buffers.assetTypeIndex != 2 ? "Asset Name" : "", image ? "Asset Type" : "",
         image && buffers.assetTypeIndex == 0 ? "Map size (tiles)" : "", kind == FileKind::Shader ? "Shader Type" : "",
         kind == FileKind::ParticleFile ? "Particle system name" : "",
         kind == FileKind::TileMapFile ? "Tilemap name" : ""});
    bool ok = false;
    // Must run after place(), which reads dropPosition. Resetting it keeps the drop point from
    // carrying over to the next object.
    auto finish = [&] {
        dropPosition = sf::Vector2f(0.f, 0.f);
        // Filled with 256 zeros instead of being cleared, because InputText writes into this
        // storage as a buffer of 256 characters.
        buffers.levelName.assign(256, '\0');
        state = StateNone;
    };
    // Takes null for "no item"; an item without a transformable stays where it is.
    auto place = [&](Object* item) {
        if (item)
            if (sf::Transformable* t = item->transformable())
                t->setPosition(dropPosition);
    };

    if (kind == FileKind::Image) {
        // Asset type 2 takes no name, so the field and the name checks on OK are both left out for
        // it.
        if (buffers.assetTypeIndex != 2)
            probedInput("Asset Name", buffers.levelName.data());
        if (ImGui::BeginCombo("Asset Type", orn::AssetTypeNames[std::clamp(buffers.assetTypeIndex, 0, 2)])) {
            for (int i = 0; i < 3; ++i)
                if (ImGui::Selectable(orn::AssetTypeNames[i], buffers.assetTypeIndex == i))
                    buffers.assetTypeIndex = i;
            ImGui::EndCombo();
        }
        bool packing = false;
        if (buffers.assetTypeIndex == 0) {
            tileMapFields(buffers.tileSizeInput, buffers.mapSizeInput, s);
            // A grid image (taller than one tile) is packed into a strip.
            packing = drawTilesetPackingFields(path);
        }
        ok = okPressed(probedButton("OK"));
        std::string refusal;
        if (ok && buffers.assetTypeIndex != 2)
            refusal = buffers.levelName[0] == '\0'
                          ? NameMissing
                          : otherKindMessage(scene, naming::itemNameFromBuffer(buffers.levelName),
                                             buffers.assetTypeIndex + 1);
        if (!refusal.empty()) {
            setDialogMessage(refusal);
        } else if (ok) {
            // Tested before finalName, so a path that cannot be stored leaves the typed name
            // unaltered.
            if (!Scene::pathIsStorable(path)) {
                setDialogMessage(unstorablePathMessage(files.relativeFolder));
            } else {
                const std::string name = buffers.assetTypeIndex == 2 ? std::string() : finalName(buffers.levelName);
                // The combo's order is tied to the kind numbers: index i stands for kind i + 1, so
                // index 0 gives kind 1. Reordering either one breaks this and the check above.
                const int itemKind = buffers.assetTypeIndex + 1;
                // An empty result from packing means there is no texture to use: nothing is
                // created, and the dialog stays open because finish() is skipped as well.
                const std::string texturePath = packing ? packForNewObject(path) : path;
                if (!texturePath.empty() && scene.createFromFile(name, texturePath, itemKind)) {
                    Object* item = itemKind == KindTexture ? nullptr : scene.findItem(name);
                    if (item && itemKind == KindTileMap && item->tileMap)
                        setUpTileMap(*item->tileMap, buffers.tileSizeInput, buffers.mapSizeInput);
                    place(item);
                }
                if (!texturePath.empty())
                    finish();
            }
        }
    } else if (kind == FileKind::Shader) {
        if (ImGui::BeginCombo("Shader Type", orn::ShaderTypeNames[std::clamp(buffers.shaderTypeIndex, 0, 1)])) {
            for (int i = 0; i < 2; ++i)
                if (ImGui::Selectable(orn::ShaderTypeNames[i], buffers.shaderTypeIndex == i))
                    buffers.shaderTypeIndex = i;
            ImGui::EndCombo();
        }
        ok = okPressed(probedButton("OK"));
        if (ok) {
            if (!Scene::pathIsStorable(path)) {
                setDialogMessage(unstorablePathMessage(files.relativeFolder));
            } else {
                // A compile error is shown in the "Shader error" dialog.
                ErrorCapture capture(scene.shaderErrorText);
                // Shaders are created without a name. The capture has to enclose this call to
                // receive the compile error, and it is ended by hand before the dialog's state
                // changes.
                scene.createFromFile(std::string(), path,
                                     buffers.shaderTypeIndex == 0 ? KindFragmentShader : KindVertexShader);
                capture.close();
                buffers.levelName.assign(256, '\0');
                state = StateNone;
            }
        }
    } else if (kind == FileKind::ParticleFile || kind == FileKind::TileMapFile) {
        const bool particles = kind == FileKind::ParticleFile;
        // Uses fileItemName, not levelName, so the text here is not wiped by finish().
        ImGui::InputText(particles ? "Particle system name" : "Tilemap name", buffers.fileItemName.data(), 256);
        ok = okPressed(probedButton("OK"));
        const int itemKind = particles ? KindParticleSystem : KindTileMap;
        std::string refusal;
        if (ok)
            refusal = buffers.fileItemName[0] == '\0'
                          ? NameMissing
                          : otherKindMessage(scene, naming::itemNameFromBuffer(buffers.fileItemName), itemKind);
        if (!refusal.empty()) {
            setDialogMessage(refusal);
        } else if (ok) {
            const std::string name = finalName(buffers.fileItemName);
            // The item is created first and filled from the file afterwards: if the file cannot be
            // opened, the item stays as createItem left it and is still placed.
            if (scene.createItem(name, itemKind)) {
                Object* item = scene.findItem(name);
                if (particles) {
                    std::ifstream in;
                    if (fileentries::openRegularFile(in, path) && item && item->particleSystem)
                        readRecord(in, *item->particleSystem);
                } else if (item && item->tileMap) {
                    item->tileMap->importFile(path);
                }
                place(item);
            }
            finish();
        }
    }
    // Puts Cancel beside OK only for the kinds that drew an OK button; for others Cancel starts
    // its own line.
    if (kind == FileKind::Image || kind == FileKind::Shader || kind == FileKind::ParticleFile ||
        kind == FileKind::TileMapFile)
        ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    showDialogMessage();
    // OK may have closed the dialog or moved to another state earlier in this frame; the test on
    // `state` keeps a simultaneous Escape from overwriting that.
    if (cancel && state == StateNewObject) {
        buffers.levelName.assign(256, '\0');
        state = StateNone;
    }
}

// Shows the sprite's texture stretched over the dialog and turns the mouse position into texture
// pixels. The first frame fills originPicker and sets `ready`; both ways out clear it, so the next
// opening is set up for the item selected then.
void Editor::drawSetOriginDialog() {
    InputState& input = InputState::get();
    Object& item = scene.selectedItem();
    // An item without a sprite counts as having no texture, whatever its texture pointer holds.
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
    // Done once per opening: the render target, marker and preview are then reused by the
    // following frames.
    if (!originPicker.ready) {
        originPicker.ready = true;
        originPicker.target.create(size.x, size.y);
        const sf::Texture& marker = textures["origin"];
        originPicker.marker = sf::Sprite(marker);
        originPicker.marker.setPosition(0.f, 0.f);
        // Whole-number halving puts the marker's origin on a pixel: a width of 15 gives 7.
        originPicker.marker.setOrigin(static_cast<float>(marker.getSize().x / 2),
                                      static_cast<float>(marker.getSize().y / 2));
        originPicker.preview = sf::Sprite(*texture, sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
        // The view spans the texture exactly, so positions drawn in the target are texture pixels
        // and the marker can be placed at `point` directly.
        originPicker.view.setSize(w, h);
        originPicker.view.setCenter(w / 2.f, h / 2.f);
    }
    // Read before the image is submitted, because this cursor position is where its top left
    // corner will be.
    const ImVec2 screen = ImGui::GetCursorScreenPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    // Protects the divisions below when the window has no room left.
    if (region.x <= 0.f || region.y <= 0.f)
        return;
    const sf::Vector2f centre = originPicker.view.getCenter();
    // The share of the region times the texture size, plus the view's left or top edge. For a
    // texture 64 wide shown from x = 100 over 320 pixels, mouse x 260 gives 160 / 320 * 64 = 32.
    const sf::Vector2f point((static_cast<float>(input.mouseX) - screen.x) / region.x * w + (centre.x - w / 2.f),
                             (static_cast<float>(input.mouseY) - screen.y) / region.y * h + (centre.y - h / 2.f));
    if (input.buttonDown(sf::Mouse::Left))
        originPicker.marker.setPosition(point);
    // The release is consumed before the bounds are tested, so one outside the picture is used up
    // too and the dialog stays open. The bounds are strict: a point exactly on an edge is not
    // taken.
    if (input.consumeLeftRelease() && point.x > 0.f && point.x < w && point.y > 0.f && point.y < h) {
        scene.setOrigin(point);
        originPicker.ready = false;
        state = StateNone;
    }
    // Drawn after the input is handled, so the marker shows this frame's position. display() has
    // to come before the target is shown as an image.
    originPicker.target.setView(originPicker.view);
    originPicker.target.clear(sf::Color(0, 0, 0, 255));
    originPicker.target.draw(originPicker.preview);
    originPicker.target.draw(originPicker.marker);
    originPicker.target.display();
    // Fills the whole region without keeping the aspect ratio; `point` scales x and y separately
    // to match.
    ImGui::Image(originPicker.target, sf::Vector2f(region.x, region.y), sf::Color::White, sf::Color::Transparent);
}
