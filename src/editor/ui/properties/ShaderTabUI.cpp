// The "Fragment shader" and "Vertex shader" sections of the Properties panel.
//
// Both sections share one body: remove or reload the item's shader of that
// stage, choose a shader asset, "Auto apply" with its "Apply" button, and one
// widget per uniform bound to the item's value buffer. The body only records
// requests in the panel (itemChanged, the reload flags, applyUniforms); the
// scene's frame update carries them out later in the same frame.
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/UiProbe.h"
#include "model/EntryKind.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanelUI.h"
#include "shaders/ItemShader.h"
#include "shaders/UniformWidgetUI.h"
#include "shaders/Uniforms.h"

namespace {

// "Auto apply": one switch for both stages and every item, never saved.
bool autoApply = false;

// Uniforms of the tab being drawn that get a widget (reused every frame), and
// the length from which the tab says how many there are.
std::vector<int> shownUniforms;
constexpr std::size_t LongUniformList = 64;

// A button that acts when the left button goes down over it, not on release,
// so "Remove shader" and "Reload shader" respond on the press itself.
bool pressedButton(const char* label) {
    ImGui::Button(label);
    uiprobe::note(label);
    return ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
}

} // namespace

void PropertiesPanelUI::showShaderTab(EditorStateValue& editorState, EntryKind stageKind) {
    const bool fragment = stageKind == KindFragmentShader;
    std::string& shownName = fragment ? fragmentShaderName : vertexShaderName;
    Asset*& reference = fragment ? fragmentShader : vertexShader;
    Asset*& lastPick = fragment ? chosenFragmentShader : chosenVertexShader;
    const std::vector<std::uint8_t>* values = fragment ? fragmentValuesRef : vertexValuesRef;
    const ShaderStage stage = fragment ? ShaderStage::Fragment : ShaderStage::Vertex;
    bool& reloaded = fragment ? fragmentReloaded : vertexReloaded;
    const char* comboLabel = fragment ? "Frag. shader" : "Vert. shader";

    if (fragment) {
        if (ImGui::Button("Save frag. shader as image"))
            editorState = StateShaderImage;
        uiprobe::note("Save frag. shader as image");
    }
    ImGui::Spacing();

    // A new choice (or none) reaches the item with the panel's other values,
    // its value buffer starting afresh.
    if (shownName != "None") {
        if (pressedButton("Remove shader")) {
            lastPick = nullptr;
            reference = nullptr;
            shownName = "None";
            itemChanged = true;
        }
        orn::sameLineIfFits(orn::buttonWidth("Reload shader"));
        const std::string* referenceName = assetMap ? assetMap->nameOf(reference) : nullptr;
        if (pressedButton("Reload shader") && referenceName && edits) {
            // Test-compiles the file and rescans its uniforms; a failure keeps
            // the asset as it was and leaves the compiler's message for the
            // "Shader error" dialog.
            if (edits->reloadShader(*referenceName))
                reloaded = true;
        }
    }
    // The new choice or reloaded uniforms are drawn from the next frame on.
    if (reloaded || itemChanged)
        return;

    if (ImGui::BeginCombo(comboLabel, shownName.c_str())) {
        if (assetMap) {
            for (auto& [name, asset] : *assetMap) {
                if (asset.kind != stageKind)
                    continue;
                const bool picked = ImGui::Selectable(name.c_str(), false);
                uiprobe::note(name.c_str());
                if (picked) {
                    lastPick = &asset;
                    reference = &asset;
                    shownName = name;
                    itemChanged = true;
                    ImGui::CloseCurrentPopup();
                    break;
                }
            }
        }
        ImGui::EndCombo();
    }
    uiprobe::note(comboLabel);

    ImGui::Checkbox("Auto apply", &autoApply);
    uiprobe::note("Auto apply");
    ImGui::BeginDisabled(autoApply);
    if (ImGui::Button("Apply"))
        applyUniforms = true;
    uiprobe::note("Apply");
    ImGui::EndDisabled();

    const Asset* asset = assetMap ? assetMap->find(shownName) : nullptr;
    if (!asset || !isShaderKind(asset->kind) || !values)
        return;
    // The widgets edit a copy of the item's values; a change goes to the item
    // through the level's edits.
    std::vector<std::uint8_t> edited = *values;
    int changed = 0;
    const int count = static_cast<int>(std::min(asset->uniformTypes.size(), asset->uniformNames.size()));
    // The uniforms that get a widget: a buffer that does not (yet) match the
    // asset has no slot for some, and those get none rather than an edit
    // outside the buffer.
    shownUniforms.clear();
    for (int i = 0; i < count; ++i)
        if (uniformSlot(edited, *asset, i))
            shownUniforms.push_back(i);
    // A long list says how long it is; only the rows in sight are drawn (all
    // rows are one widget high), so a shader of thousands of uniforms costs
    // a frame no more than one of a few dozen.
    if (shownUniforms.size() > LongUniformList)
        ImGui::Text("%d uniforms", static_cast<int>(shownUniforms.size()));
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(shownUniforms.size()), ImGui::GetFrameHeightWithSpacing());
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const int i = shownUniforms[static_cast<std::size_t>(row)];
            ImGui::PushID(i);
            const int change =
                uniformWidget(asset->uniformNames[i].c_str(), static_cast<UniformType>(asset->uniformTypes[i]),
                              uniformSlot(edited, *asset, i));
            ImGui::PopID();
            if (change == 1)
                applyUniforms = true;
            else if (change == 2 && autoApply)
                applyUniforms = true; // otherwise the values wait for "Apply"
            changed |= change;
        }
    }
    if (changed && edits)
        edits->setUniformValues(itemName, stage, edited);
}
