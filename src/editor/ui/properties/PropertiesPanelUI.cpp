// The "Properties" window: the section headers and the General, Transform,
// Textures and Source code sections. The Tiles, Particle system and shader
// sections are drawn by their own files.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "ImGuiSFML.h"
#include "app/Names.h"
#include "app/Tooltip.h"
#include "app/UiProbe.h"
#include "appearance/DefaultLayoutUI.h"
#include "model/EntryKind.h"
#include "model/Object.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanelUI.h"
#include "properties/PropertyListUI.h"
#include "scene/InputState.h"

namespace {

// Process-wide texture flags behind "Smooth texture" and "Repeat texture".
bool smoothTextures = false;
bool repeatTextures = false;

const ImVec4 InputBackground(80 / 255.f, 80 / 255.f, 80 / 255.f, 1.f);

// The "Item Name" field's 256-character buffer. It takes the item's name
// afresh whenever the panel loaded an item or tried a rename (its stamp
// changed), and otherwise keeps what the user is typing.
struct NameField {
    // InputText edits these bytes in place, so the string has to stay 256 long: 255 bytes of name
    // and the closing zero.
    std::string text = std::string(256, '\0');
    // The loadStamp value for which `text` was last filled; showGeneral refills the text as soon
    // as the two differ.
    unsigned stamp = 0;
};
NameField nameField;

// What a field shows when the selected items hold different values.
constexpr const char* MixedText = "\xE2\x80\x94"; // "—"

// Two floats of several selected items in one row ("<label> x", "<label> y"
// for tests), each shown as "—" while its values differ. The bit of each one
// the user changes goes into `edited`.
bool sharedFloat2(const char* label, float values[2], std::uint32_t mixed, std::uint32_t bitX, std::uint32_t bitY,
                  std::uint32_t& edited) {
    // The row is laid out by hand, x, y and then the label, because each float needs its own
    // format and its own edited bit. With an item width of 208 and an inner spacing of 4 each
    // field is 102 wide; the lower limit of 1 keeps the width positive in a very narrow window.
    const float inner = ImGui::GetStyle().ItemInnerSpacing.x;
    const float each = std::max(1.f, (ImGui::CalcItemWidth() - inner) / 2.f);
    const std::string name(label);
    bool changed = false;
    // The label scopes the "##x" and "##y" ids, which would otherwise be the same for the
    // Position, Scale and Origin rows.
    ImGui::PushID(label);
    ImGui::SetNextItemWidth(each);
    // Equal limits (0, 0) mean no limits to ImGui. MixedText holds no % conversion, so the field
    // prints the dash instead of the number, while dragging still changes the value beneath it.
    if (ImGui::DragFloat("##x", &values[0], 0.1f, 0.f, 0.f, (mixed & bitX) ? MixedText : "%.3f")) {
        edited |= bitX;
        changed = true;
    }
    uiprobe::note((name + " x").c_str());
    ImGui::SameLine(0.f, inner);
    ImGui::SetNextItemWidth(each);
    if (ImGui::DragFloat("##y", &values[1], 0.1f, 0.f, 0.f, (mixed & bitY) ? MixedText : "%.3f")) {
        edited |= bitY;
        changed = true;
    }
    uiprobe::note((name + " y").c_str());
    ImGui::SameLine(0.f, inner);
    ImGui::TextUnformatted(label);
    ImGui::PopID();
    return changed;
}

} // namespace

bool PropertiesPanelUI::acceptTextureDrop(std::string& name) {
    bool accepted = false;
    // ImGui makes the item submitted last the drop target, so a caller has to call this right
    // after the widget that should take the drop. EndDragDropTarget belongs inside the branch: it
    // may be called only when the begin call returned true.
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("addtexture")) {
            // The payload is read by its size, so it needs no closing zero.
            const std::string dropped(static_cast<const char*>(payload->Data),
                                      static_cast<std::size_t>(payload->DataSize));
            const Asset* asset = assetMap ? assetMap->find(dropped) : nullptr;
            // Any asset name may arrive under this payload type. An unknown name or an asset of
            // another kind leaves `name` untouched and returns false.
            if (asset && asset->kind == KindTexture) {
                name = dropped;
                accepted = true;
            }
        }
        ImGui::EndDragDropTarget();
    }
    return accepted;
}

// Draws one frame of the window: keys first, then each section that applies to `kind`, its header
// followed by its body if it is open. The sections change the panel's fields directly and set
// itemChanged to tell that they did.
void PropertiesPanelUI::show(EditorStateValue& editorState, EntryKind kind, float uiScale) {
    InputState& input = InputState::get();
    orn::placePanelOnFirstUse("Properties");
    ImGui::Begin("Properties");
    // This early way out needs its own End, since ImGui wants one for each Begin; the item width
    // is pushed only further down, so there is none to pop here.
    if (kind == KindNone) {
        // Nothing selected: the level's own custom properties.
        if (edits) {
            ImGui::TextUnformatted("Level properties");
            ImGui::Separator();
            propertyui::propertyList(*edits, PropertyOwner::level(), levelFolder);
        }
        ImGui::End();
        return;
    }
    // Leaves room for the labels, which ImGui draws to the right of a widget: of 350 available,
    // 200 go to the widget. The matching PopItemWidth is at the end of the function.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x / 1.75f);

    // A null allowMultiple counts as one section at a time.
    const bool multiple = allowMultiple && *allowMultiple;
    if (multiple) {
        if (ImGui::Button("Collapse all"))
            openSections = 0;
        ImGui::Spacing();
        ImGui::Spacing();
    }

    // Keyboard walking between sections (one open at a time). Neither it nor
    // V acts while a text field takes the keys: typing a name holding a "w",
    // "s" or "v" only types it. With Control held a letter is a shortcut
    // (Ctrl+S saves): it is not also the bare key.
    const bool keysActive = orn::levelKeysActive(editorState) && !input.controlDown();
    // Walking also needs the focus on this window or a child of it, and an open section to start
    // from; with several sections allowed open there is no single one to move.
    if (keysActive && !multiple && openSections != 0 && !input.altDown() &&
        ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        const bool up = input.pressed(sf::Keyboard::Up) || input.pressed(sf::Keyboard::W);
        const bool down = input.pressed(sf::Keyboard::Down) || input.pressed(sf::Keyboard::S);
        // When keys for both directions are pressed in the same frame, up wins.
        if (up || down) {
            openSections = walkSections(openSections, kind, up);
            editMode = false;
        }
    }

    // Unlike walking, V works without focus on this window. The release is consumed only when
    // keysActive holds, as the test stops before the call otherwise.
    if (keysActive && input.consumeRelease(sf::Keyboard::V)) {
        visible = !visible;
        itemChanged = true;
    }

    // Several items: the values they share, in General and Transform.
    const bool shared = sharedCount > 1 && isItemKind(kind);
    if (shared) {
        ImGui::Text("%zu items selected", sharedCount);
        ImGui::Spacing();
    }
    for (int section = 0; section < SectionCount; ++section) {
        if (!sectionApplies(section, kind))
            continue;
        // With several items selected the other sections get no header either, but their bits in
        // openSections stay as they are.
        if (shared && section != General && section != Transform)
            continue;
        // Each section owns one bit of openSections: section 2 is bit 4.
        const std::uint32_t bit = 1u << section;
        const bool clicked = ImGui::Selectable(orn::PropertySectionNames[section], (openSections & bit) != 0);
        uiprobe::note(orn::PropertySectionNames[section]);
        if (clicked) {
            editMode = false;
            // With one section at a time, the mask first closes the others and the toggle then
            // flips the clicked one. With 1 open, a click on bit 4 gives 1 & 4 = 0, then 0 ^ 4 =
            // 4; a second click gives 4 & 4 = 4, then 4 ^ 4 = 0, all closed. With several allowed,
            // only the toggle runs.
            if (!multiple)
                openSections &= bit;
            openSections ^= bit;
        }
        if (!(openSections & bit))
            continue;
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        // Keeps equal widget labels in two open sections from sharing an id.
        ImGui::PushID(section);
        switch (section) {
        case General: showGeneral(kind); break;
        case Transform: showTransform(editorState, kind, uiScale); break;
        case Textures: showTextures(kind, uiScale); break;
        case Tiles: showTiles(editorState, uiScale); break;
        case VertexShader: showShaderTab(editorState, KindVertexShader); break;
        case FragmentShader: showShaderTab(editorState, KindFragmentShader); break;
        case ParticleSection: showParticleSystem(editorState); break;
        case SourceCode: showSourceCode(); break;
        case CustomProperties: showCustomProperties(); break;
        default: break;
        }
        ImGui::PopID();
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

// The General section for several items. A set bit in mixedFields makes a field show that the
// items differ, and each change sets the field's bit in editedFields, so that the fields the user
// left alone can be told from those that were set.
void PropertiesPanelUI::showSharedGeneral(EntryKind kind) {
    // The flag comes from imgui_internal.h and makes the checkbox draw its mixed mark. It has to
    // be popped right after the checkbox or it would reach the widgets below.
    ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, (mixedFields & SharedField::Visible) != 0);
    if (ImGui::Checkbox("Visible", &visible)) {
        editedFields |= SharedField::Visible;
        itemChanged = true;
    }
    ImGui::PopItemFlag();
    uiprobe::note("Visible");
    if (ImGui::DragInt("Z layer", &layer, 0.1f, -100, 100, (mixedFields & SharedField::Layer) ? MixedText : "%d")) {
        editedFields |= SharedField::Layer;
        itemChanged = true;
    }
    uiprobe::note("Z layer");
    orn::labelTooltip("Z layer");
    clampInputs();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    if (kind == KindTileMap || kind == KindSprite) {
        if (orn::compactColorEdit("Color", color, 4)) {
            editedFields |= SharedField::Color;
            itemChanged = true;
        }
        // The dash stands beside the color widget, which is given no format text that could show
        // it.
        if (mixedFields & SharedField::Color) {
            ImGui::SameLine();
            ImGui::TextUnformatted(MixedText);
        }
    }
    // The clamp keeps the index within the four blend names whatever number `blend` holds.
    const char* blendShown =
        (mixedFields & SharedField::Blend) ? MixedText : orn::BlendModeNames[std::clamp(static_cast<int>(blend), 0, 3)];
    if (ImGui::BeginCombo("Blend mode", blendShown)) {
        for (int i = 0; i < 4; ++i) {
            // Choosing the entry that is already highlighted counts as an edit too, so a mixed
            // selection can be given the very value the panel holds.
            if (ImGui::Selectable(orn::BlendModeNames[i], blend == i)) {
                blend = static_cast<BlendChoice>(i);
                editedFields |= SharedField::Blend;
                itemChanged = true;
            }
        }
        ImGui::EndCombo();
    }
    orn::labelTooltip("Blend mode");
}

// Position, scale and origin carry separate bits for x and y: dragging x of a mixed position marks
// PositionX alone and leaves PositionY unmarked.
void PropertiesPanelUI::showSharedTransform() {
    if (sharedFloat2("Position", position, mixedFields, SharedField::PositionX, SharedField::PositionY, editedFields))
        itemChanged = true;
    if (ImGui::DragFloat("Rotation", &rotation, 0.1f, 0.f, 0.f,
                         (mixedFields & SharedField::Rotation) ? MixedText : "%.3f")) {
        editedFields |= SharedField::Rotation;
        itemChanged = true;
    }
    uiprobe::note("Rotation");
    if (sharedFloat2("Scale", scale, mixedFields, SharedField::ScaleX, SharedField::ScaleY, editedFields))
        itemChanged = true;
    if (sharedFloat2("Origin", origin, mixedFields, SharedField::OriginX, SharedField::OriginY, editedFields))
        itemChanged = true;
}

void PropertiesPanelUI::showGeneral(EntryKind kind) {
    if (sharedCount > 1)
        return showSharedGeneral(kind);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
    // Copying the name in every frame would overwrite what is being typed, so it happens only on a
    // new stamp. The resize restores the full buffer length, which the assignment has just cut to
    // that of the name.
    if (nameField.stamp != loadStamp) {
        nameField.text = itemName;
        nameField.text.resize(256, '\0');
        nameField.stamp = loadStamp;
    }
    // EnterReturnsTrue holds the rename back until Enter, so half-typed names never reach rename.
    const bool entered = ImGui::InputText("Item Name", nameField.text.data(), nameField.text.size(),
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    uiprobe::note("Item Name");
    // A zero as first byte means an empty field; Enter does nothing then.
    if (entered && nameField.text[0] != '\0')
        rename(nameField.text);
    ImGui::PopStyleColor();
    ImGui::Spacing();
    if (ImGui::Checkbox("Visible", &visible))
        itemChanged = true;
    if (ImGui::DragInt("Z layer", &layer, 0.1f, -100, 100, "%d"))
        itemChanged = true;
    clampInputs();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    if (kind == KindTileMap || kind == KindSprite || kind == KindMarker) {
        if (orn::compactColorEdit("Color", color, 4))
            itemChanged = true;
    }
    if (kind != KindMarker &&
        ImGui::BeginCombo("Blend mode", orn::BlendModeNames[std::clamp(static_cast<int>(blend), 0, 3)])) {
        for (int i = 0; i < 4; ++i) {
            if (ImGui::Selectable(orn::BlendModeNames[i], blend == i)) {
                blend = static_cast<BlendChoice>(i);
                itemChanged = true;
            }
        }
        ImGui::EndCombo();
    }
    orn::labelTooltip("Blend mode");
    if (kind == KindTileMap) {
        ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
        // The map size waits for Enter, so typing 120 does not pass through 1 and 12, whereas the
        // tile size below follows the drag at once.
        if (ImGui::InputInt2("Map size", mapSize, ImGuiInputTextFlags_EnterReturnsTrue)) {
            commitMapSize();
            itemChanged = true;
        }
        ImGui::PopStyleColor();
        if (ImGui::DragInt2("Tile size", tileSize, 0.1f, 0, 0, "%d"))
            itemChanged = true;
        clampInputs();
    }
}

void PropertiesPanelUI::showTransform(EditorStateValue& editorState, EntryKind kind, float uiScale) {
    if (sharedCount > 1)
        return showSharedTransform();
    const float width = ImGui::GetContentRegionAvail().x;
    // The trailing space in these labels matters: ImGui derives a widget's id from its label, and
    // the reset buttons below are named "Position", "Rotation", "Scale" and "Origin" in the same
    // id scope.
    if (ImGui::DragFloat2("Position ", position, 0.1f, 0.f, 0.f, "%.3f"))
        itemChanged = true;
    if (ImGui::DragFloat("Rotation ", &rotation, 0.1f, 0.f, 0.f, "%.3f"))
        itemChanged = true;
    if (ImGui::DragFloat2("Scale ", scale, 0.1f, 0.f, 0.f, "%.3f"))
        itemChanged = true;
    if (kind == KindSprite) {
        const float side = 15.f * uiScale;
        const bool pick =
            ImGui::ImageButton(originIcon, sf::Vector2f(side, side), -1, sf::Color::Transparent, sf::Color::White);
        uiprobe::note("Set origin");
        // Only the editor's state changes here; the origin itself stays as it is, so itemChanged
        // is not set.
        if (pick)
            editorState = StateSetOrigin;
        ImGui::SameLine();
    }
    if (ImGui::DragFloat2("Origin ", origin, 0.1f, 0.f, 0.f, "%.3f"))
        itemChanged = true;
    ImGui::Text("Reset:");
    // Four buttons W / 4.5 wide and 20 high; a label that needs more room
    // (a large font) widens its button, and a button that no longer fits on
    // the row starts the next one.
    const char* labels[4] = {"Position", "Rotation", "Scale", "Origin"};
    // The height grows with the interface scale, and with the font if that needs more: at scale 1
    // a font of 24 gives 26 instead of 20.
    const float height = std::max(20.f * uiScale, ImGui::GetFontSize() + 2.f);
    for (int i = 0; i < 4; ++i) {
        // A section 360 wide gives buttons of 80, four of which take 320 and leave 40 for the
        // three gaps.
        const float buttonWidth = std::max(width / 4.5f, orn::buttonWidth(labels[i]));
        if (i > 0)
            orn::sameLineIfFits(buttonWidth);
        if (!ImGui::Button(labels[i], ImVec2(buttonWidth, height)))
            continue;
        switch (i) {
        case 0: position[0] = position[1] = 0.f; break;
        case 1: rotation = 0.f; break;
        // The neutral scale is 1, not 0 as for the other three.
        case 2: scale[0] = scale[1] = 1.f; break;
        default: origin[0] = origin[1] = 0.f; break;
        }
        itemChanged = true;
    }
}

// Makes `picked` the panel's texture, for a choice in the combo and for a drop alike.
void PropertiesPanelUI::pickTexture(const std::string& name, const sf::Texture* picked, EntryKind kind) {
    chosenTexture = picked;
    textureName = name;
    // Has to run before `texture` is overwritten below, because the rule is given both the old
    // texture and the new one.
    if (kind == KindSprite)
        applySpriteRectRule(texture, picked);
    texture = chosenTexture;
    itemChanged = true;
}

void PropertiesPanelUI::showTextures(EntryKind kind, float uiScale) {
    const bool shaderAsset = isShaderKind(kind);
    if (texture && !shaderAsset)
        ImGui::Text("Texture size: %u,%u", texture->getSize().x, texture->getSize().y);
    if (kind == KindParticleSystem && textureName != "None") {
        if (ImGui::Button("Remove texture")) {
            // The pointers and the name change together; the name "None" also hides this button
            // from the next frame on.
            chosenTexture = nullptr;
            texture = nullptr;
            textureName = "None";
            itemChanged = true;
        }
    }
    // A choice is only noted in `picked` while the widgets are drawn and applied once afterwards.
    // If a drop arrives in the same frame, it replaces the choice from the list.
    if (isItemKind(kind)) {
        std::string picked;
        const sf::Texture* pickedTexture = nullptr;
        if (ImGui::BeginCombo("Texture", textureName.c_str())) {
            if (assetMap) {
                for (auto& [name, asset] : *assetMap) {
                    if (asset.kind != KindTexture)
                        continue;
                    if (ImGui::Selectable(name.c_str(), false)) {
                        picked = name;
                        // This points into the asset itself and pickTexture stores it in the
                        // panel, so the asset has to outlive its use there.
                        pickedTexture = &asset.texture;
                    }
                }
            }
            ImGui::EndCombo();
        }
        uiprobe::note("Texture");
        std::string dropped;
        if (acceptTextureDrop(dropped)) {
            picked = dropped;
            // Neither assetMap nor the result needs a null test here: acceptTextureDrop returns
            // true only after finding this name in the map.
            pickedTexture = &assetMap->find(dropped)->texture;
        }
        if (!picked.empty())
            pickTexture(picked, pickedTexture, kind);
    }
    const float available = ImGui::GetContentRegionAvail().x;
    if (kind == KindSprite) {
        if (texture)
            ImGui::Image(*texture, sf::Vector2f(70.f * uiScale, 70.f * uiScale));
        if (ImGui::DragInt2("Rect X Y", textureRect, 0.1f, 0, 0, "%d"))
            itemChanged = true;
        // textureRect holds X, Y, W, H in this order, so + 2 starts at the width.
        if (ImGui::DragInt2("Rect W H", textureRect + 2, 0.1f, 0, 0, "%d"))
            itemChanged = true;
        clampInputs();
    }
    if (kind == KindTileMap) {
        if (texture)
            ImGui::Image(*texture, previewSize(texture->getSize(), available, uiScale));
        if (ImGui::DragInt2("Tile texture W H", textureTileSize, 0.1f, 0, 0, "%d"))
            itemChanged = true;
        if (ImGui::DragInt("Texture gap", &gap, 0.1f, 0, 0, "%d"))
            itemChanged = true;
        clampInputs();
    }
    if (kind == KindTexture && texture) {
        ImGui::Image(*texture, previewSize(texture->getSize(), available, uiScale));
        if (ImGui::Checkbox("Smooth texture", &smoothTextures) && edits)
            edits->setTextureSmooth(assetName, smoothTextures);
        if (ImGui::Checkbox("Repeat texture", &repeatTextures) && edits)
            edits->setTextureRepeated(assetName, repeatTextures);
    }
}

// The item's or marker's type and custom properties.
void PropertiesPanelUI::showCustomProperties() {
    // Both calls below work through `edits`; without it the section stays empty.
    if (!edits)
        return;
    propertyui::typeCombo(*edits, itemName);
    propertyui::propertyList(*edits, PropertyOwner::item(itemName), levelFolder);
}

void PropertiesPanelUI::showSourceCode() {
    ImGui::Spacing();
    const Asset* asset = assetMap ? assetMap->find(assetName) : nullptr;
    if (asset && isShaderKind(asset->kind)) {
        // Only the name is left in shaderToEdit as a request; no editor is opened from here.
        if (ImGui::Button("Edit shader"))
            shaderToEdit = assetName;
        uiprobe::note("Edit shader");
    }
    // Unformatted, because a % in the source would be read as a conversion by ImGui::Text.
    if (asset)
        ImGui::TextUnformatted(asset->source.c_str());
}
