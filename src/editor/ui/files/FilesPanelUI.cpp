// The "Files" window: a grid of thumbnails over the model in Files.h. All
// decisions (kinds, navigation, what a double-click does) live in the core;
// this file only lays out widgets and forwards clicks and drags.
#include "files/FilesPanelUI.h"

#include "ImGuiSFML.h"
#include "app/Tooltip.h"
#include "app/UiProbe.h"
#include "appearance/DefaultLayoutUI.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace {

// Frame padding of a thumbnail button, in pixels on each side.
constexpr int ThumbnailFrame = 2;

} // namespace

void FilesPanel::draw(float uiScale, EditorStateValue& editorState) {
    // Pictures the worker finished since the last frame become textures here,
    // before any widget refers to them.
    poll();

    orn::placePanelOnFirstUse("Files");
    ImGui::Begin("Files", nullptr, 0);

    if (depth > 0) {
        if (ImGui::ArrowButton("Back", ImGuiDir_Up))
            back();
        ImGui::SameLine();
    }
    bool show = showImages;
    if (ImGui::Checkbox("Show Images", &show))
        setShowImages(show);
    orn::tooltip("Show pictures of the images instead of their icons");
    ImGui::SameLine();
    if (ImGui::Button("Refresh"))
        refresh();
    orn::tooltip("List the folder again (after files were added outside ORN)");
    ImGui::SameLine();
    const bool addFiles = ImGui::Button("Add files...");
    uiprobe::note("Add files...");
    orn::tooltip("Copy images, shaders, tile-map, particle and TMX files from anywhere into this folder");
    if (addFiles && !currentFolder.empty() && editorState == StateNone)
        editorState = StateAddFiles;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160.f * uiScale);
    ImGui::InputTextWithHint("##filter", "Filter", filter.data(), filter.size());
    uiprobe::note("Filter");
    orn::tooltip("Show only the entries whose names contain this text");
    if (progress > 0.01f) {
        // Thumbnails still being made: how far the folder is.
        ImGui::SameLine();
        ImGui::ProgressBar(progress, ImVec2(150.f * uiScale, 20.f * uiScale), "");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Making the pictures of %zu entries", names.size());
    }
    const std::string filterText = filter.substr(0, filter.find('\0'));

    ImGui::BeginChild("Scrolling", ImVec2(0, 0), false, 0);
    const ImVec2 region = ImGui::GetWindowSize();
    const bool placeInRows = region.x > 70.f && region.y > 0.f;
    const float side = static_cast<float>(fileentries::ThumbnailSize) * uiScale;
    // Columns from the grid's own width, which leaves out its scrollbar when
    // one shows, and from the buttons' real width (picture and a frame of 2
    // pixels on each side), so the last column is never cut.
    const int columns = fileentries::extraColumns(ImGui::GetContentRegionAvail().x, side + 2.f * ThumbnailFrame,
                                                  ImGui::GetStyle().ItemSpacing.x);
    const sf::Texture& atlas = iconAtlas();

    // A double-clicked folder changes the listing; act on it after the loop so
    // the loop never walks lists that changed under it.
    std::size_t activated = names.size();
    int placedOnLine = 0;
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (!fileentries::matchesFilter(names[n], filterText))
            continue;
        ImGui::PushID(static_cast<int>(n));
        const sf::Texture& thumbnail = thumbnails[n];
        if (thumbnail.getSize().x > 0)
            ImGui::ImageButton(thumbnail, sf::Vector2f(side, side), ThumbnailFrame, sf::Color::Transparent,
                               sf::Color::White);
        else if (atlas.getSize().x > 0) // not made yet: the entry's icon
            ImGui::ImageButton(atlas, sf::Vector2f(side, side), sf::FloatRect(placeholderRect(n)), ThumbnailFrame,
                               sf::Color::Transparent, sf::Color::White);
        else
            ImGui::Button(names[n].c_str(), ImVec2(side + 2.f * ThumbnailFrame, side + 2.f * ThumbnailFrame));
        uiprobe::note(names[n].c_str());

        if (ImGui::BeginDragDropSource()) {
            const std::string payload = beginDrag(n);
            ImGui::SetDragDropPayload("createobj", payload.data(), payload.size());
            ImGui::TextUnformatted(names[n].c_str());
            ImGui::EndDragDropSource();
        }
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            activated = n;
        // A long name is squeezed into its thumbnail: resting on it shows it whole.
        if (ImGui::IsItemHovered() && !ImGui::GetDragDropPayload() && ImGui::GetCurrentContext()->HoveredIdTimer > 0.5f)
            ImGui::SetTooltip("%s", names[n].c_str());
        ImGui::PopID();

        if (placeInRows && placedOnLine < columns) {
            ImGui::SameLine();
            ++placedOnLine;
        } else {
            placedOnLine = 0;
        }
    }
    if (activated < names.size()) {
        const EditorStateValue dialog = activate(activated);
        if (dialog != StateNone)
            editorState = dialog;
    }

    ImGui::EndChild();
    ImGui::End();
}
