// "Types": the level's item types ("Door", "Enemy", "Spawn") with their
// default properties. A type is added by name, renamed, removed; its
// defaults are edited like any custom properties. The whole table can be
// saved to a types file in the level folder and loaded from one, so that the
// levels of a game share their types. Every change is a step of the level's
// history; loading a file is one step.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/TypesDialog.h"

#include "app/DialogHost.h"
#include "app/UiProbe.h"
#include "io/BoundedReader.h"
#include "io/SafeWriter.h"
#include "model/ProjectSection.h"
#include "properties/PropertyListUI.h"
#include "scene/EditableLevel.h"
#include "scene/InputState.h"
#include "scene/LevelEdits.h"

namespace {

bool probedButton(const char* label) {
    const bool pressed = ImGui::Button(label);
    uiprobe::note(label);
    return pressed;
}

// A types file holds a few types: anything far larger is not one.
constexpr std::size_t MaxTypesFileBytes = std::size_t(16) << 20;

} // namespace

namespace typesdialog {

void draw(TypesDialogState& d, LevelEdits& edits, const std::string& levelFolder, DialogHost& host) {
    const orn::TypeTable& types = edits.level().types;
    if (!d.shown.empty() && !orn::findType(types, d.shown))
        d.shown.clear();
    if (d.shown.empty() && !types.empty())
        d.shown = types.front().name;

    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    ImGui::InputTextWithHint("##new type", "type name", &d.newType);
    uiprobe::note("New type name");
    ImGui::SameLine();
    if (probedButton("Add type") && !d.newType.empty()) {
        const EditResult added = edits.addType(d.newType);
        d.message = added ? std::string() : added.refusal;
        if (added) {
            d.shown = d.newType;
            d.newType.clear();
        }
    }

    // The types, one selectable each; the chosen one's defaults below.
    ImGui::BeginChild("types",
                      ImVec2(ImGui::GetContentRegionAvail().x * 0.3f, -ImGui::GetFrameHeightWithSpacing() * 3.f), true);
    for (const orn::ItemType& type : types) {
        if (ImGui::Selectable(type.name.c_str(), type.name == d.shown))
            d.shown = type.name;
        uiprobe::note(type.name.c_str());
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("defaults", ImVec2(0.f, -ImGui::GetFrameHeightWithSpacing() * 3.f), true);
    if (!d.shown.empty()) {
        const std::string shown = d.shown; // the edits below may rename or remove it
        std::string name = shown;
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
        if (ImGui::InputText("Type name", &name, ImGuiInputTextFlags_EnterReturnsTrue) && name != shown) {
            const EditResult renamed = edits.renameType(shown, name);
            d.message = renamed ? std::string() : renamed.refusal;
            if (renamed)
                d.shown = name;
        }
        uiprobe::note("Type name");
        ImGui::SameLine();
        if (probedButton("Remove type")) {
            edits.removeType(shown);
            d.shown.clear();
        } else {
            ImGui::TextUnformatted("Defaults");
            propertyui::propertyList(edits, PropertyOwner::type(shown), levelFolder);
        }
    }
    ImGui::EndChild();

    // The types file: a path inside the level folder.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    ImGui::InputText("Types file", &d.file);
    uiprobe::note("Types file");
    ImGui::SameLine();
    const std::string path = levelFolder + "/" + d.file;
    const bool storable = !d.file.empty() && d.file.find("..") == std::string::npos && d.file.front() != '/';
    if (probedButton("Save types")) {
        if (!storable) {
            d.message = "The types file must be a path inside the level folder.";
        } else {
            const fileio::WriteResult written = fileio::writeFileSafely(path, projectfile::typesFileText(types));
            d.message =
                written ? "Saved " + d.file + "." : "\"" + d.file + "\" could not be written: " + written.reason;
        }
    }
    ImGui::SameLine();
    if (probedButton("Load types")) {
        std::string text, reason;
        orn::TypeTable read;
        const fileio::ReadResult loaded =
            storable ? fileio::readFileBounded(path, MaxTypesFileBytes, text) : fileio::ReadResult{};
        if (!storable)
            d.message = "The types file must be a path inside the level folder.";
        else if (!loaded)
            d.message = "\"" + d.file + "\" could not be read: " + loaded.reason;
        else if (!projectfile::readTypesFile(text, read, reason))
            d.message = "\"" + d.file + "\" was not loaded: " + reason;
        else {
            const EditResult set = edits.setTypes(read);
            d.message = set || set.refusal.empty() ? "Loaded " + std::to_string(read.size()) + " types." : set.refusal;
        }
    }
    if (!d.message.empty())
        ImGui::TextWrapped("%s", d.message.c_str());
    if (probedButton("Close") || InputState::get().pressed(sf::Keyboard::Escape)) {
        d.message.clear();
        host.closeDialog();
    }
}

} // namespace typesdialog
