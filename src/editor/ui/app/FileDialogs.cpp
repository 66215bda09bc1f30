// Dialogs for the selected item's files: "Export", "Import" (also prepared
// from a file dropped on the Tiles section), "Save shader as image" and the
// "Shader error" message.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Window/Clipboard.hpp>
#include <algorithm>
#include <imgui.h>
#include <malloc.h>

#include "app/DialogLayout.h"
#include "app/DialogText.h"
#include "app/Editor.h"
#include "app/FileTargets.h"
#include "app/UiProbe.h"
#include "io/ImageWriter.h"
#include "io/SafeWriter.h"
#include "model/LevelModel.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/InputState.h"
#include "tilemap/TileMap.h"

namespace {

bool cancelPressed(bool button) { return button || InputState::get().pressed(sf::Keyboard::Escape); }

} // namespace

void Editor::drawExportDialog() {
    Object& item = scene.selectedItem();
    if (!buffers.exportPrepared) {
        // Its own file name, with the extension of what it exports: a name
        // another dialog left (an image) must not be written over with tiles.
        buffers.exportPrepared = true;
        if (item.tileMap || item.particleSystem)
            setBuffer(buffers.exportName, orn::exportFileName(bufferText(buffers.exportName), files.relativeFolder,
                                                              scene.selectedName, item.tileMap ? ".tmap" : ".part"));
    }
    if (item.kind == KindTileMap)
        ImGui::Text("Exporting tilemap");
    else if (item.kind == KindParticleSystem)
        ImGui::Text("Exporting particle system");
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "File name"));
    ImGui::InputText("File name", buffers.exportName.data(), 256);
    uiprobe::note("File name");
    const bool save = ImGui::Button("Save");
    uiprobe::note("Save");
    ImGui::SameLine();
    const bool cancel = cancelPressed(ImGui::Button("Cancel"));
    uiprobe::note("Cancel");
    showDialogMessage();
    const std::string name = bufferText(buffers.exportName);
    const bool exportable = item.tileMap || item.particleSystem;
    if (save && !exportable)
        setDialogMessage("Only tile maps and particle systems can be exported."); // no empty file
    if (writeConfirmed(save && exportable, name)) {
        std::string reason;
        bool written = false;
        if (item.tileMap) {
            written = item.tileMap->exportFile(name, &reason);
        } else {
            const fileio::WriteResult result = exportParticleFile(name, *item.particleSystem);
            written = result.written;
            reason = result.reason;
        }
        if (written)
            state = StateNone;
        else
            setDialogMessage(orn::writeFailureMessage(name, reason));
    } else if (cancel) {
        state = StateNone;
    }
}

void Editor::drawImportDialog() {
    if (state == StateImportDropped) {
        // A file dropped on "Import tilemap": propose it, show the dialog from the next frame.
        state = StateImport;
        setBuffer(buffers.import, files.relativeFolder + "/" + scene.properties.importFileName);
        return;
    }
    Object& item = scene.selectedItem();
    if (item.tileMap)
        ImGui::Text("Importing tilemap");
    ImGui::SetNextItemWidth(dialoglayout::widthBeforeLabel(ImGui::CalcItemWidth(), "File name"));
    ImGui::InputText("File name", buffers.import.data(), 256);
    uiprobe::note("File name");
    const bool import = ImGui::Button("Import");
    uiprobe::note("Import");
    ImGui::SameLine();
    const bool cancel = cancelPressed(ImGui::Button("Cancel"));
    uiprobe::note("Cancel");
    showDialogMessage();
    if (import) {
        const std::string name = bufferText(buffers.import);
        const EditResult imported = item.tileMap ? scene.edits.importTileMap(scene.selectedName, name) : EditResult();
        if (!item.tileMap || imported) {
            // The panel takes the new size, so applying it later does not
            // resize the map back.
            if (item.tileMap)
                scene.refreshProperties();
            state = StateNone;
        } else {
            setDialogMessage(imported.refusal + ".");
        }
    } else if (cancel) {
        state = StateNone;
    }
}

void Editor::drawShaderImageDialog() {
    const int maximum = static_cast<int>(std::min<unsigned>(sf::Texture::getMaximumSize(), 0x7fffffffu));
    {
        const dialoglayout::FieldWidth fields({"Image size", "File name"});
        ImGui::DragInt2("Image size", buffers.imageSizeInput.data(), 1.f, 0, maximum, "%d",
                        ImGuiSliderFlags_AlwaysClamp);
        ImGui::InputText("File name", buffers.location.data(), 256);
    }
    ImGui::Checkbox("Texture size = image size", &buffers.textureSizeIsImageSize);
    bool save = ImGui::Button("Save");
    uiprobe::note("Save");
    ImGui::SameLine();
    const bool cancel = cancelPressed(ImGui::Button("Cancel"));
    uiprobe::note("Cancel");
    showDialogMessage();
    const int w = std::clamp(buffers.imageSizeInput[0], 0, maximum);
    const int h = std::clamp(buffers.imageSizeInput[1], 0, maximum);
    if (save && (w == 0 || h == 0)) {
        setDialogMessage("Give the image a width and a height above 0."); // nothing to draw
        save = false;
    }
    // The picture is drawn on the graphics card and copied to memory before it
    // is written: one beyond the texture memory budget is refused up front.
    const std::uint64_t imageBytes = std::uint64_t(w) * std::uint64_t(h) * 4;
    const std::uint64_t budget = LevelModel::textureMemoryBudget();
    if (save && imageBytes > budget) {
        setDialogMessage("An image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels takes " +
                         std::to_string(imageBytes >> 20) + " MB, more than the texture memory budget of " +
                         std::to_string(budget >> 20) + " MB.");
        save = false;
    }
    const std::string fileName = bufferText(buffers.location);
    save = writeConfirmed(save, fileName);
    if (cancel) {
        state = StateNone;
        return;
    }
    if (!save)
        return;
    Object& item = scene.selectedItem();
    sf::RenderTexture target;
    if (!target.create(static_cast<unsigned>(w), static_cast<unsigned>(h))) {
        setDialogMessage("No image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels could be made.");
        return;
    }
    sf::RenderStates states;
    states.texture = item.texture;
    states.shader = item.hasShader() ? &item.shader : nullptr;
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    float tx = W, ty = H;
    if (buffers.textureSizeIsImageSize && item.texture) {
        tx = static_cast<float>(item.texture->getSize().x);
        ty = static_cast<float>(item.texture->getSize().y);
    }
    sf::VertexArray quad(sf::Quads, 4);
    quad[0] = sf::Vertex(sf::Vector2f(0.f, 0.f), sf::Color::White, sf::Vector2f(0.f, 0.f));
    quad[1] = sf::Vertex(sf::Vector2f(W, 0.f), sf::Color::White, sf::Vector2f(tx, 0.f));
    quad[2] = sf::Vertex(sf::Vector2f(W, H), sf::Color::White, sf::Vector2f(tx, ty));
    quad[3] = sf::Vertex(sf::Vector2f(0.f, H), sf::Color::White, sf::Vector2f(0.f, ty));
    target.clear(sf::Color(0, 0, 0, 255));
    target.draw(quad, states);
    target.display();
    // The dialog stays open when the image cannot be written, to say why.
    fileio::WriteResult result;
    {
        const sf::Image picture = target.getTexture().copyToImage();
        result = fileio::saveImage(picture, fileName);
    }
    if (result) {
        state = StateNone;
    } else {
        setDialogMessage(orn::writeFailureMessage(fileName, result.reason));
        // The picture, its copy and the encoder's buffers are freed by now;
        // give that memory back to the system rather than keep it in the
        // allocator while the dialog stays open.
        ::malloc_trim(0);
    }
}

sf::Vector2f Editor::fitShaderErrorDialog(sf::Vector2f ruleSize) const {
    // The size rule counts 7 x 15 pixels per character, which suits a small
    // font; with a larger one the dialog grows until the message and the
    // buttons show whole, but never beyond the editor's window (a longer
    // message then scrolls above the buttons).
    const std::string& message = scene.shaderErrorText;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 text = ImGui::CalcTextSize(message.c_str(), message.c_str() + message.size());
    const float buttonsWidth = ImGui::CalcTextSize("OK").x + ImGui::CalcTextSize("Copy message").x +
                               4.f * style.FramePadding.x + style.ItemSpacing.x;
    const float titleBar = ImGui::GetFrameHeight();
    const float buttonRow = ImGui::GetFrameHeight();
    const float width =
        std::max({ruleSize.x, text.x + 2.f * style.WindowPadding.x + 2.f, buttonsWidth + 2.f * style.WindowPadding.x});
    const float height =
        std::max(ruleSize.y, titleBar + 2.f * style.WindowPadding.y + text.y + style.ItemSpacing.y + buttonRow);
    return sf::Vector2f(std::min(width, static_cast<float>(getSize().x)),
                        std::min(height, static_cast<float>(getSize().y)));
}

void Editor::drawShaderErrorDialog() {
    const std::string& message = scene.shaderErrorText;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttonRow = ImGui::GetFrameHeight();
    ImGui::BeginChild("##message", ImVec2(0.f, -(style.ItemSpacing.y + buttonRow)), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(message.c_str(), message.c_str() + message.size());
    ImGui::EndChild();
    const bool ok = ImGui::Button("OK");
    uiprobe::note("OK");
    ImGui::SameLine();
    const bool copy = ImGui::Button("Copy message");
    uiprobe::note("Copy message");
    if (copy)
        sf::Clipboard::setString(scene.shaderErrorText);
    if (ok || InputState::get().pressed(sf::Keyboard::Return)) {
        state = StateNone;
        scene.shaderErrorText.clear();
    }
}
