// TMX maps in and out of the level: "Import TMX" (a ".tmx" double-clicked in
// the Files panel or dropped on the Main view), "Export TMX" (the selected
// tile map, or every tile map of the level), and the tileset packing fields
// of "New object" for tile maps made from grid images.
#include <SFML/Graphics/Texture.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <imgui.h>

#include "ImGuiSFML.h"
#include "app/DialogBuffer.h"
#include "app/DialogHost.h"
#include "app/DialogLayout.h"
#include "app/TmxDialogs.h"
#include "app/UiProbe.h"
#include "files/Files.h"
#include "io/ImageLoading.h"
#include "io/Paths.h"
#include "scene/InputState.h"
#include "scene/Scene.h"
#include "scene/TmxScene.h"
#include "tilemap/TileMap.h"

namespace fs = std::filesystem;

namespace {

// The note directly follows the button, before another widget is drawn, and is made on every
// frame, pressed or not.
bool probedButton(const char* label) {
    const bool pressed = ImGui::Button(label);
    uiprobe::note(label);
    return pressed;
}

// The argument is evaluated before the call, so a button passed in is drawn even when the key
// decides. Passing false tests the key alone, as drawExport does for Escape.
bool okPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Return); }
bool cancelPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Escape); }

// The widest strip a texture of this graphics card can hold.
std::uint32_t maxStripWidth() { return std::min<std::uint32_t>(sf::Texture::getMaximumSize(), orn::MaxStripWidth); }

// Marks import errors, packing problems and whatever an import or export leaves out or changes.
const ImVec4 NoteColour(1.f, 0.75f, 0.35f, 1.f);

// Lines in a scrolling child region `height` pixels high (0: the rest of the window).
void lineList(const char* id, const std::vector<std::string>& lines, float height, const ImVec4* colour = nullptr) {
    ImGui::BeginChild(id, ImVec2(0.f, height), true);
    // Push and pop test the same pointer, so ImGui's style stack stays balanced with or without a
    // colour.
    if (colour)
        ImGui::PushStyleColor(ImGuiCol_Text, *colour);
    // The text goes through "%s" because layer and file names may contain a percent sign.
    for (const std::string& line : lines)
        ImGui::TextWrapped("%s", line.c_str());
    if (colour)
        ImGui::PopStyleColor();
    ImGui::EndChild();
}

// What the dialog shows of a map read: the plan, or why it cannot be imported.
void takeTmxPlan(TmxDialogState& d, bool read, const std::string& reason) {
    // The caller must have put the plan into d.plan already, except after a failed read. The
    // direct path passes d.importError itself as the reason, so the assignment below may be a
    // self-assignment, which std::string allows. A plan with anything to import leaves importError
    // untouched.
    if (!read) {
        d.importError = reason;
        d.plan = orn::TmxImport();
    } else if (d.plan.layers.empty() && d.plan.objects.empty() && d.plan.properties.list.empty()) {
        // Every layer was left out: say why each was.
        d.importError = "it has no layer or object that can be imported";
        // Two reasons "a" and "b" give "it has no layer or object that can be imported: a; b"; the
        // dialog adds the final full stop.
        for (std::size_t i = 0; i < d.plan.leftOut.size(); ++i)
            d.importError += (i == 0 ? ": " : "; ") + d.plan.leftOut[i];
    }
}

} // namespace

namespace tmxdialogs {

// Runs once per frame and passes through stages: start a read when the file is new, collect a
// finished background read, show progress while one runs, and otherwise show the plan with its
// buttons. The order matters: a read that has just finished is collected before the progress test,
// so its plan can be shown in the same frame.
void drawImport(TmxDialogState& d, const Context& c) {
    Files& files = c.files;
    Scene& scene = c.scene;
    const std::string& projectPath = c.projectPath;
    const std::string path = files.relativeFolder + "/" + files.selectedFile;
    // Every way out of the dialog goes through here. Clearing importLoaded makes the next opening
    // read the file again, even for the same path, and resetting the plan releases the strips it
    // holds.
    auto close = [&] {
        d.reading.stop();
        d.importLoaded = false;
        d.plan = orn::TmxImport();
        c.host.closeDialog();
    };
    // A different selected file also starts over; the read still going on for the earlier one is
    // stopped first, so its result cannot be taken for the new file's.
    if (!d.importLoaded || d.importPath != path) {
        // Read once per opening: the plan holds the packed strips.
        d.reading.stop();
        // Set before the read, whatever its outcome: a file that fails keeps showing its error
        // instead of being read again on every frame.
        d.importLoaded = true;
        d.importPath = path;
        d.importError.clear();
        d.plan = orn::TmxImport();
        // Files the map names may lie anywhere inside the level's root (the
        // working folder, which holds "Projects"): Tiled keeps tilesets in a
        // sibling folder ("../tilesets/desert.tsx").
        const std::string root = fileio::outsideFilesAllowed() ? "/" : ".";
        // Asked for here rather than in the background task, since the texture limit comes from
        // the graphics context. The task gets the number by copy.
        const std::uint32_t widest = maxStripWidth();
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        // A file whose size cannot be found goes the direct way, where loadTmxImport gives the
        // reason. A size equal to the limit already counts as large.
        if (!ec && size >= c.backgroundReadBytes) {
            // The task captures copies and writes only to its own Reading and progress, never to
            // the dialog state or the scene, which the window goes on using meanwhile.
            d.reading.start(
                [path, root, widest, gate = c.beforeRead](TmxDialogState::Reading& r, orn::WorkProgress& progress) {
                    // The gate is optional. It receives the stop flag, so it can notice that the
                    // reading is to end.
                    if (gate)
                        gate(progress.stop);
                    r.read = orn::loadTmxImport(path, r.plan, r.reason, widest, root, &progress);
                });
        } else {
            const bool read = orn::loadTmxImport(path, d.plan, d.importError, widest, root);
            takeTmxPlan(d, read, d.importError);
            // The names depend on the scene, so they are worked out on this thread, after the plan
            // is settled. The lists run parallel to the plan: itemNames to its layers, objectNames
            // to its objects and stripFiles to its strips. The loops below index them together, so
            // a new plan always needs new names.
            orn::plannedNames(scene, d.plan, projectPath, d.stripFiles, d.itemNames, d.objectNames);
        }
    }
    if (d.reading.finished()) {
        TmxDialogState::Reading r = d.reading.take();
        // The plan is moved into place before takeTmxPlan, which judges d.plan and not the
        // Reading.
        d.plan = std::move(r.plan);
        takeTmxPlan(d, r.read, r.reason);
        orn::plannedNames(scene, d.plan, projectPath, d.stripFiles, d.itemNames, d.objectNames);
    }
    if (d.reading.running()) {
        // The window goes on drawing while the map is read.
        const orn::WorkProgress* progress = d.reading.progress();
        ImGui::TextWrapped("Reading %s", files.selectedFile.c_str());
        // Progress may be null; the dialog then shows an empty stage and 0%.
        const std::string stage = progress ? progress->stage() : std::string();
        ImGui::TextUnformatted(stage.c_str());
        const float fraction = progress ? static_cast<float>(progress->fraction()) : 0.f;
        char overlay[16];
        // The cast cuts off decimals, so 0.999 shows as 99% and 100% appears only at a full 1.0.
        std::snprintf(overlay, sizeof overlay, "%d%%", static_cast<int>(fraction * 100.f));
        ImGui::ProgressBar(fraction, ImVec2(-1.f, 0.f), overlay);
        uiprobe::note("Reading progress");
        if (cancelPressed(probedButton("Cancel")))
            close();
        // Nothing below may run yet: the plan is still empty, and Import would act on it.
        return;
    }

    ImGui::TextWrapped("Importing %s", files.selectedFile.c_str());
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttonRow = ImGui::GetFrameHeightWithSpacing();
    if (!d.importError.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, NoteColour);
        ImGui::TextWrapped("This file cannot be imported: %s.", d.importError.c_str());
        ImGui::PopStyleColor();
    } else {
        std::vector<std::string> created;
        // The shown z layer stops at 100, so layer 130 of the map is listed as 100. The strip is
        // an index, so several layers can name the same image.
        for (std::size_t i = 0; i < d.plan.layers.size(); ++i) {
            const orn::TmxLayerImport& layer = d.plan.layers[i];
            created.push_back("Tile map " + d.itemNames[i] + ": " + std::to_string(layer.width) + " x " +
                              std::to_string(layer.height) + " tiles, z layer " +
                              std::to_string(std::min<std::size_t>(layer.layer, 100)) +
                              (layer.visible ? "" : ", hidden") + ", tiles from " + d.stripFiles[layer.strip]);
        }
        for (std::size_t i = 0; i < d.plan.objects.size(); ++i) {
            const orn::TmxObjectImport& object = d.plan.objects[i];
            // A marker reads like "Marker door (<shape>), z layer 2, type exit, 1 property"; a
            // sprite has no shape. Type and property count are left out when empty.
            created.push_back(
                (object.sprite ? "Sprite " : std::string("Marker ")) + d.objectNames[i] +
                (object.sprite ? std::string() : std::string(" (") + orn::markerShapeName(object.shape) + ")") +
                ", z layer " + std::to_string(std::min<std::size_t>(object.layer, 100)) +
                (object.type.empty() ? std::string() : ", type " + object.type) +
                (object.properties.list.empty()
                     ? std::string()
                     : ", " + std::to_string(object.properties.list.size()) +
                           (object.properties.list.size() == 1 ? " property" : " properties")));
        }
        if (!d.plan.properties.list.empty())
            created.push_back("Level properties: " + std::to_string(d.plan.properties.list.size()));
        for (std::size_t i = 0; i < d.plan.strips.size(); ++i)
            created.push_back("Image " + d.stripFiles[i] + ": " + std::to_string(d.plan.strips[i].tileCount) +
                              " tiles of tileset \"" + d.plan.strips[i].tilesetName + "\" in one strip");
        // The two lists share the room above the buttons.
        const float room = ImGui::GetContentRegionAvail().y - buttonRow - 2.f * ImGui::GetTextLineHeightWithSpacing() -
                           style.ItemSpacing.y;
        // A room of 400 splits into 180 for the created list and 220 for the left-out one; a room
        // of 100 splits into 60 and 40. The floors of 40 also keep a height from reaching 0 or
        // below, which BeginChild would take as "fill the window" and so cover the buttons.
        const float createdHeight = d.plan.leftOut.empty() ? room : std::max(room * 0.45f, 60.f);
        ImGui::TextUnformatted("Will be created:");
        lineList("##created", created, std::max(createdHeight, 40.f));
        if (d.plan.leftOut.empty()) {
            ImGui::TextUnformatted("Nothing is left out.");
        } else {
            ImGui::TextUnformatted("Left out or shown differently:");
            lineList("##leftout", d.plan.leftOut, std::max(room - createdHeight, 40.f), &NoteColour);
        }
    }

    ImGui::BeginDisabled(!d.importError.empty());
    // BeginDisabled blocks the button but not the keyboard, so the Return key needs its own test
    // of importError. The button stands first in the condition so that it is drawn on every frame.
    const bool import =
        probedButton("Import") || (d.importError.empty() && InputState::get().pressed(sf::Keyboard::Return));
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    // Drawn before the import is tried, so a message set below appears from the next frame on.
    c.host.showDialogMessage();
    if (import && d.importError.empty()) {
        orn::TmxImportResult result;
        std::string reason;
        const EditResult imported = scene.edits.importTmx(d.plan, projectPath, c.dropPosition, result, reason);
        // An empty refusal means success. Otherwise the dialog stays open with its plan and drop
        // position, and the user can try again or cancel.
        if (imported.refusal.empty()) {
            // Reset so that the next import does not land where this one was dropped. The context
            // is const, but this member refers to the caller's value.
            c.dropPosition = sf::Vector2f(0.f, 0.f);
            files.requestRefresh(); // the strips are new files of the level
            close();
        } else {
            c.host.setDialogMessage("The import stopped: " + reason + ".");
        }
    } else if (cancel) {
        close();
    }
}

// Serves two dialogs, told apart by the state the host reports: one tile map, or the whole level.
// It prepares the file name once per opening, then shows the form, and after a write with notes
// shows those until they are acknowledged.
void drawExport(TmxDialogState& d, const Context& c) {
    Files& files = c.files;
    Scene& scene = c.scene;
    const std::string& projectPath = c.projectPath;
    const EditorStateValue state = c.host.shownDialog();
    const bool all = state == StateExportAllTmx;
    Object& item = scene.selectedItem();
    const std::string itemName = scene.selectedName;
    // Compared with the state, not with the selection, so typing is not overwritten on later
    // frames. close() puts StateNone back, which makes the next opening propose a fresh name.
    if (d.exportOpenedFor != state) {
        // Proposed name: the item's (or the level's) name in the level folder.
        d.exportOpenedFor = state;
        d.exportWritten = false;
        d.exportNotes.clear();
        // The project path has no extension: "Projects/demo" proposes "demo.tmx" for the whole
        // level. An empty stem becomes "map.tmx".
        const std::string stem = all ? fs::path(projectPath).filename().string() : itemName;
        setBuffer(d.exportBuffer, files.relativeFolder + "/" + (stem.empty() ? std::string("map") : stem) + ".tmx");
    }
    auto close = [&] {
        d.exportOpenedFor = StateNone;
        c.host.closeDialog();
    };
    // Reached only after a successful export that produced notes; one without notes has closed the
    // dialog already.
    if (d.exportWritten) {
        ImGui::TextWrapped("Written. A TMX reader shows these differently:");
        lineList("##notes", d.exportNotes,
                 std::max(ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing(), 40.f), &NoteColour);
        if (okPressed(probedButton("OK")) || cancelPressed(false))
            close();
        return;
    }

    // Gathered anew on every frame, so the counts and the Save button follow the scene. A selected
    // item without a tile map gives an empty list, which disables Save.
    const std::vector<orn::TmxExportLayer> layers =
        all ? orn::tmxExportLayers(scene)
            : (item.tileMap ? orn::tmxExportLayers(scene, itemName) : std::vector<orn::TmxExportLayer>());
    // The whole level also takes its markers, sprites, particle systems and properties along.
    std::size_t entries = 0;
    // Each comparison adds 0 or 1. Tile maps are skipped because the layer list covers them.
    if (all)
        for (const auto& [entryName, entry] : scene.items)
            entries += entry.holdsEntry() && !entry.tileMap;
    // For the whole level, one entry or one level property is enough: two markers and no tile map
    // can still be exported. A single export needs a layer.
    const bool nothing = layers.empty() && !(all && (entries > 0 || !scene.levelProperties.empty()));
    if (all)
        ImGui::Text("Exporting all tile maps (%d) and other entries (%d) as one TMX map",
                    static_cast<int>(layers.size()), static_cast<int>(entries));
    else if (item.tileMap)
        ImGui::Text("Exporting tilemap %s as a TMX map", itemName.c_str());
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "File name"));
    ImGui::InputText("File name", d.exportBuffer.data(), 256);
    uiprobe::note("File name");
    ImGui::BeginDisabled(nothing);
    const bool save = probedButton("Save");
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancel = cancelPressed(probedButton("Cancel"));
    c.host.showDialogMessage();
    const std::string name = bufferText(d.exportBuffer);
    // Asked on every frame, not only on a press, because the host decides when the write may go
    // ahead. The name is read from the buffer just before, so it includes this frame's typing.
    if (c.host.writeConfirmed(save && !nothing, name)) {
        std::string reason;
        const orn::TmxGameData data = orn::tmxGameData(scene, projectPath);
        // Only a whole-level export hands over the game data; a single tile map is written without
        // it. The notes go straight into the dialog state for the view above.
        if (!orn::exportTmx(layers, name, d.exportNotes, reason, all ? &data : nullptr)) {
            c.host.setDialogMessage("The map was not written: " + reason + ".");
        } else {
            files.requestRefresh();
            // With notes the dialog stays and switches to the notes view on the next frame.
            if (d.exportNotes.empty())
                close();
            else
                d.exportWritten = true;
        }
    } else if (cancel) {
        close();
    }
}

// Returns true when the image is a grid that needs packing, even if the present numbers allow no
// strip, and false when it can be used as it is or could not be loaded. It also leaves the chosen
// layout in d.previewLayout, which packForNewObject uses, so that call must come after this one
// has returned true for the same image.
bool drawTilesetPackingFields(TmxDialogState& d, const DialogHost& host, const std::string& imagePath,
                              const std::array<int, 2>& tile) {
    // The image is loaded once per path, and a failed load is remembered too, so the disk is not
    // read on every frame. Margin and spacing belong to the former image and start again at 0.
    if (d.packImagePath != imagePath) {
        d.packImagePath = imagePath;
        d.packImageLoaded = fileio::loadImageChecked(imagePath, d.packImage);
        d.previewValid = false;
        d.margin = d.spacing = 0;
    }
    // Raised to at least 1 before the cast: a typed -3 would otherwise become a huge unsigned
    // number, and 0 would be no tile at all.
    const unsigned tileWidth = static_cast<unsigned>(std::max(tile[0], 1));
    const unsigned tileHeight = static_cast<unsigned>(std::max(tile[1], 1));
    // A strip one tile high needs no packing, and until a tile size is given
    // (it starts at 1 x 1) every image would be a grid of single pixels.
    if (!d.packImageLoaded || d.packImage.getSize().y <= tileHeight || (tileWidth == 1 && tileHeight == 1))
        return false;

    const float uiScale = host.uiScale();
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(140.f * uiScale, "Margin (pixels)"));
    ImGui::InputInt("Margin (pixels)", &d.margin);
    uiprobe::note("Margin (pixels)");
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(140.f * uiScale, "Spacing (pixels)"));
    ImGui::InputInt("Spacing (pixels)", &d.spacing);
    uiprobe::note("Spacing (pixels)");
    // InputInt accepts any integer, so the limits are applied before the values become unsigned in
    // the layout.
    d.margin = std::clamp(d.margin, 0, 4096);
    d.spacing = std::clamp(d.spacing, 0, 4096);

    const orn::GridLayout layout{tileWidth, tileHeight, static_cast<std::uint32_t>(d.margin),
                                 static_cast<std::uint32_t>(d.spacing), 0};
    // Packing and uploading a texture are too slow for every frame, so the preview is rebuilt only
    // when one of the four numbers differs. The fifth is a constant 0 and needs no comparison.
    const bool changed = !d.previewValid || layout.tileWidth != d.previewLayout.tileWidth ||
                         layout.tileHeight != d.previewLayout.tileHeight || layout.margin != d.previewLayout.margin ||
                         layout.spacing != d.previewLayout.spacing;
    if (changed) {
        d.previewLayout = layout;
        // Valid means "worked out for this layout", not "succeeded"; a failure is therefore not
        // tried again until a number changes.
        d.previewValid = true;
        d.previewCount = orn::gridTileCount(d.packImage.getSize().x, d.packImage.getSize().y, layout);
        sf::Image strip;
        // The steps stop at the first failure, and the preview becomes an empty texture. Its width
        // of 0 is what the test below recognises; without the reset the strip of the previous
        // layout would stay on view.
        if (d.previewCount == 0 || !orn::packWholeGrid(d.packImage, layout, strip, maxStripWidth()) ||
            !d.preview.loadFromImage(strip))
            d.preview = sf::Texture();
    }
    const sf::Vector2u size = d.preview.getSize();
    if (d.previewCount == 0 || size.x == 0) {
        ImGui::PushStyleColor(ImGuiCol_Text, NoteColour);
        ImGui::TextWrapped(d.previewCount == 0 ? "No whole tile of this size fits the image."
                                               : "These tiles make a strip wider than a texture can be.");
        ImGui::PopStyleColor();
        // Still true: the fields have to stay so that the user can correct margin or spacing.
        return true;
    }
    const unsigned columns = orn::gridColumns(d.packImage.getSize().x, layout);
    // With 40 tiles in 8 columns this reads "40 tiles (8 x 5)". The max() keeps the division from
    // meeting a zero.
    ImGui::Text("Palette: %u tiles (%u x %u), packed into one strip", d.previewCount, columns,
                d.previewCount / std::max(columns, 1u));
    // The whole strip, scaled to the dialog's width, at most 48 pixels high.
    const float width = ImGui::GetContentRegionAvail().x;
    // The smaller factor wins, which keeps the proportions. At UI scale 1 and 400 pixels of room,
    // a 1280 x 32 strip is scaled by 0.3125 to 400 x 10, while a 64 x 16 strip is enlarged by 3 to
    // 192 x 48.
    const float scale = std::min(width / static_cast<float>(size.x), 48.f * uiScale / static_cast<float>(size.y));
    ImGui::Image(d.preview, sf::Vector2f(static_cast<float>(size.x) * scale, static_cast<float>(size.y) * scale),
                 sf::Color::White, sf::Color(128, 128, 128, 160));
    uiprobe::note("Palette preview");
    return true;
}

// Packs from the image file with the layout last previewed and returns the strip's path. An empty
// string means failure, with the reason already handed to the host, so callers must test for it.
std::string packForNewObject(TmxDialogState& d, DialogHost& host, Files& files, const std::string& imagePath) {
    const fs::path image(imagePath);
    const std::string folder = image.parent_path().string();
    // "<image>_strip.png" beside the image, never over another file.
    const std::string name = orn::stripFileName(image.stem().string() + "_strip", [&](const std::string& candidate) {
        std::error_code ec;
        // Tells whether a candidate name is taken. On an error exists() returns false, so the
        // error itself counts as taken: a name that cannot be checked is not used.
        return fs::exists(folder + "/" + candidate, ec) || ec;
    });
    const std::string stripPath = folder + "/" + name;
    std::string reason;
    if (!orn::packImageToStrip(imagePath, d.previewLayout, stripPath, maxStripWidth(), reason)) {
        host.setDialogMessage("The image was not packed: " + reason + ".");
        return std::string();
    }
    // Only after a successful write, so that the Files panel picks up the new strip.
    files.requestRefresh();
    return stripPath;
}

} // namespace tmxdialogs
