/*
 * Draws the rows that edit a list of custom properties, and the combo that gives an item its type.
 * Each frame starts again from the level: propertyList finds the owner's list, copies what is to
 * be shown, draws the add row and then one row per property, with valueWidget editing a copy of
 * each value. Changes go back as calls on LevelEdits, so the level itself is only read here. The
 * one state kept between frames is the unfinished input of the add rows.
 */
#include "properties/PropertyListUI.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/UiProbe.h"
#include "scene/EditableLevel.h"

namespace propertyui {

namespace {

// Stands for an empty path, item name or type name; the text itself is never stored as a value.
const char* const NoneText = "(none)";

// The add row's fields, kept between frames (one add row is shown at a time per owner).
struct AddRow {
    std::string name;
    // The number of an orn::PropertyType, cast back where it is used.
    int type = 0;
};
// The key joins the owner's kind and name, so an item and a type both called "Door" keep separate
// input. The returned reference stays valid while rows are added, as std::map does not move its
// entries.
AddRow& addRowOf(const PropertyOwner& owner) {
    static std::map<std::string, AddRow> rows;
    return rows[std::to_string(static_cast<int>(owner.kind)) + ":" + owner.name];
}

// Files inside the level folder, as paths relative to it (sorted; at most a few thousand).
std::vector<std::string> levelFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // An empty or missing folder gives an empty list. The error_code overloads used in this
    // function report failures in `error` instead of throwing in the middle of a frame.
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return files;
    // Stops at the end, at 4000 files or when a step of the walk fails. An error from the loop
    // body does not end it, since a successful increment clears `error`. The limit applies before
    // sorting, so in a larger folder the walk decides which files are listed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator() && files.size() < 4000; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(std::filesystem::relative(it->path(), folder, error).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// The widget of one value; true with `value` changed when the user changed it.
bool valueWidget(const EditableLevel& scene, const std::string& levelFolder, orn::PropertyValue& value) {
    // The variant's index is read as the PropertyType, so the enum has to keep the order of the
    // variant's alternatives; if they differed, std::get would throw. Every widget is called
    // "##value", which relies on the caller having pushed an id for the row.
    switch (static_cast<orn::PropertyType>(value.index())) {
    case orn::PropertyType::Bool: return ImGui::Checkbox("##value", &std::get<bool>(value));
    case orn::PropertyType::Int: return ImGui::DragInt("##value", &std::get<int>(value), 0.2f);
    case orn::PropertyType::Float:
        return ImGui::DragScalar("##value", ImGuiDataType_Double, &std::get<double>(value), 0.05f, nullptr, nullptr,
                                 "%.4g");
    case orn::PropertyType::String:
        return ImGui::InputTextMultiline("##value", &std::get<std::string>(value),
                                         ImVec2(0.f, ImGui::GetTextLineHeight() * 2.6f));
    case orn::PropertyType::Color: {
        sf::Color& c = std::get<sf::Color>(value);
        // ImGui edits colors as floats from 0 to 1, so the bytes are converted both ways, and the
        // color is written back only after a change.
        float rgba[4] = {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
        if (!ImGui::ColorEdit4("##value", rgba))
            return false;
        // Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5 =
        // 128. The clamp comes first because a float outside the byte range must not be cast.
        auto byte = [](float f) { return static_cast<sf::Uint8>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
        c = sf::Color(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
        return true;
    }
    case orn::PropertyType::Point: {
        sf::Vector2f& p = std::get<sf::Vector2f>(value);
        float xy[2] = {p.x, p.y};
        if (!ImGui::DragFloat2("##value", xy, 0.5f))
            return false;
        p = sf::Vector2f(xy[0], xy[1]);
        return true;
    }
    case orn::PropertyType::File: {
        std::string& path = std::get<orn::FilePath>(value).path;
        bool changed = false;
        if (ImGui::BeginCombo("##value", path.empty() ? NoneText : path.c_str())) {
            if (ImGui::Selectable(NoneText, path.empty())) {
                path.clear();
                changed = true;
            }
            // The folder is walked in every frame in which this list is open, and not at all while
            // it is closed.
            for (const std::string& file : levelFiles(levelFolder)) {
                if (ImGui::Selectable(file.c_str(), file == path)) {
                    path = file;
                    changed = true;
                }
                uiprobe::note(file.c_str());
            }
            ImGui::EndCombo();
        }
        return changed;
    }
    case orn::PropertyType::Item: {
        std::string& target = std::get<orn::ItemRef>(value).name;
        bool changed = false;
        // The stored name is shown as it is, even if no item in the level bears it any more.
        if (ImGui::BeginCombo("##value", target.empty() ? NoneText : target.c_str())) {
            if (ImGui::Selectable(NoneText, target.empty())) {
                target.clear();
                changed = true;
            }
            for (const auto& [name, item] : scene.items) {
                if (!item.holdsEntry())
                    continue;
                if (ImGui::Selectable(name.c_str(), name == target)) {
                    target = name;
                    changed = true;
                }
                uiprobe::note(name.c_str());
            }
            ImGui::EndCombo();
        }
        return changed;
    }
    }
    // Reached only by an index that matches no case; such a row gets no widget and reports no
    // change.
    return false;
}

} // namespace

void propertyList(LevelEdits& edits, const PropertyOwner& owner, const std::string& levelFolder) {
    const EditableLevel& scene = edits.level();
    // What the owner shows: its own list (and, for an item, the defaults it does not override).
    orn::PropertyList shown;
    // Runs parallel to `shown`: inherited[i] tells whether row i is a type's default. The level
    // and type branches have nothing to inherit and fill it with false, so the loop can index it
    // for any owner.
    std::vector<bool> inherited;
    // Points at the list in the level, while `shown` is a copy, so the loop over the rows keeps
    // its length and names when an edit is made halfway through.
    const orn::PropertyList* own = nullptr;
    const orn::ItemType* itemType = nullptr;
    if (owner.kind == PropertyOwner::Kind::Item) {
        const Object* item = scene.items.find(owner.name);
        if (!item)
            return;
        own = &item->properties;
        itemType = orn::findType(scene.types, item->type);
        shown = orn::effectiveProperties(scene.types, item->type, item->properties, &inherited);
    } else if (owner.kind == PropertyOwner::Kind::Level) {
        own = &scene.levelProperties;
        shown = *own;
        inherited.assign(shown.size(), false);
    } else {
        const orn::ItemType* type = orn::findType(scene.types, owner.name);
        if (!type)
            return;
        own = &type->defaults;
        shown = *own;
        inherited.assign(shown.size(), false);
    }
    const float rowWidth = ImGui::GetContentRegionAvail().x;
    // The add row first, where it stays in reach however long the list grows.
    AddRow& add = addRowOf(owner);
    ImGui::PushID("add");
    // The name takes 0.45 of the row and the type 0.25, leaving 0.3 for the button: 180, 100 and
    // 120 of 400, less the gaps.
    ImGui::SetNextItemWidth(rowWidth * 0.45f);
    ImGui::InputTextWithHint("##new name", "new property", &add.name);
    uiprobe::note("New property name");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(rowWidth * 0.25f);
    if (ImGui::BeginCombo("##new type", orn::propertyTypeName(static_cast<orn::PropertyType>(add.type)))) {
        // The 8 matches the eight cases of valueWidget; a new property type needs both extended.
        for (int t = 0; t < 8; ++t) {
            const char* typeName = orn::propertyTypeName(static_cast<orn::PropertyType>(t));
            if (ImGui::Selectable(typeName, add.type == t))
                add.type = t;
            uiprobe::note(typeName);
        }
        ImGui::EndCombo();
    }
    uiprobe::note("New property type");
    ImGui::SameLine();
    if (ImGui::Button("Add") && !add.name.empty()) {
        // The name is cleared only when the property was added, so a refused one stays in the
        // field to be corrected. The chosen type stays in either case.
        if (edits.addProperty(owner, add.name, static_cast<orn::PropertyType>(add.type)))
            add.name.clear();
    }
    uiprobe::note("Add property");
    ImGui::PopID();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        orn::Property p = shown[i];
        // Every row uses the same widget labels, so its property name keeps the ids apart; this
        // needs names to be unique within the list.
        ImGui::PushID(p.name.c_str());
        ImGui::Separator();
        if (inherited[i])
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // Filled again from the property each frame, yet typing is not lost: ImGui keeps the text
        // of the active field itself until Enter.
        std::string name = p.name;
        ImGui::SetNextItemWidth(rowWidth * 0.45f);
        const bool renamed = ImGui::InputText("##name", &name, ImGuiInputTextFlags_EnterReturnsTrue);
        uiprobe::note(("Property name " + p.name).c_str());
        ImGui::SameLine();
        ImGui::TextUnformatted(orn::propertyTypeName(p.type()));
        // An inherited name belongs to the type and cannot be changed from the item. An empty or
        // unchanged name is ignored.
        if (renamed && !inherited[i] && !name.empty() && name != p.name)
            edits.renameProperty(owner, p.name, name);
        ImGui::SetNextItemWidth(rowWidth * 0.7f);
        orn::PropertyValue value = p.value;
        if (valueWidget(scene, levelFolder, value))
            edits.setProperty(owner, p.name, value);
        uiprobe::note(("Property value " + p.name).c_str());
        if (inherited[i]) {
            ImGui::PopStyleColor();
        } else {
            // The position is looked up in the owner's own list, since `shown` may also hold
            // defaults: with rows "health" (inherited) and "speed" (own), "speed" has i = 1 but at
            // = 0.
            const std::size_t at = static_cast<std::size_t>(
                std::find_if(own->begin(), own->end(), [&](const orn::Property& o) { return o.name == p.name; }) -
                own->begin());
            // The first property gets no "Up" and the last no "Down", so the target index stays
            // inside the list; a single property gets neither.
            if (at > 0) {
                if (ImGui::SmallButton("Up"))
                    edits.moveProperty(owner, p.name, at - 1);
                ImGui::SameLine();
            }
            if (at + 1 < own->size()) {
                if (ImGui::SmallButton("Down"))
                    edits.moveProperty(owner, p.name, at + 1);
                ImGui::SameLine();
            }
            // itemType is set only for items, so the rows of a level or a type always say
            // "Remove". Both labels make the same call; only the label tells that a default of the
            // type remains behind.
            const bool hasDefault = itemType && orn::findProperty(itemType->defaults, p.name);
            const char* removeLabel = hasDefault ? "Reset" : "Remove";
            if (ImGui::SmallButton(removeLabel))
                edits.removeProperty(owner, p.name);
            uiprobe::note((std::string(removeLabel) + " " + p.name).c_str());
        }
        ImGui::PopID();
    }
}

void typeCombo(LevelEdits& edits, const std::string& itemName) {
    const EditableLevel& scene = edits.level();
    const Object* item = scene.items.find(itemName);
    // A name that is not in the level draws nothing.
    if (!item)
        return;
    if (ImGui::BeginCombo("Type", item->type.empty() ? NoneText : item->type.c_str())) {
        // Choosing "(none)" passes an empty type name, which is also what the preview above tests
        // for.
        if (ImGui::Selectable(NoneText, item->type.empty()))
            edits.setItemType(itemName, std::string());
        for (const orn::ItemType& type : scene.types) {
            if (ImGui::Selectable(type.name.c_str(), type.name == item->type))
                edits.setItemType(itemName, type.name);
            uiprobe::note(("type " + type.name).c_str());
        }
        ImGui::EndCombo();
    }
    uiprobe::note("Type");
}

} // namespace propertyui
