/*
 * Plays a copy of one particle system from the scene in a window of its own. open() finds the
 * system by item name and hands it to the preview. draw() then runs each frame: it looks the item
 * up again, brings the copy up to date, advances it by the frame time and lays out the controls.
 * drawPicture() renders the copy into an off-screen texture that the window shows as an image. The
 * item is remembered by name, not by pointer, so deleting it closes the window instead of leaving
 * a dangling reference.
 */
#include "particles/ParticlePreviewUI.h"

#include <imgui.h>

#include <SFML/Graphics/View.hpp>
#include <algorithm>
#include <cstdio>

#include "ImGuiSFML.h"
#include "app/UiProbe.h"
#include "scene/Scene.h"

namespace {

constexpr unsigned PictureSide = 256;

// Null both when no item has that name and when the item has no particle system, so callers need
// only one check.
const ParticleSystem* systemOf(const Scene& scene, const std::string& name) {
    const Object* item = scene.items.find(name);
    return item ? item->particleSystem.get() : nullptr;
}

} // namespace

bool ParticlePreviewWindow::open(Scene& scene, const std::string& itemName) {
    const ParticleSystem* source = systemOf(scene, itemName);
    if (!source)
        return false;
    preview.open(*source, itemName);
    scrubSeconds = 0.f;
    return true;
}

void ParticlePreviewWindow::close() { preview.close(); }

void ParticlePreviewWindow::draw(Scene& scene, float uiScale, sf::Time frame) {
    if (!visible())
        return;
    const ParticleSystem* source = systemOf(scene, preview.itemName());
    if (!source) {
        close(); // the item was deleted, or the level closed
        return;
    }
    // A changed system (or texture) is copied again before the copy is drawn.
    preview.follow(*source);
    preview.advance(frame);
    ImGui::SetNextWindowSize(ImVec2(300.f * uiScale, 420.f * uiScale), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(1.f);
    bool keepOpen = true;
    const std::string title = "Particle preview";
    // Begin returns false while the window is collapsed. End is still required then, and the close
    // button in the title bar still works, so keepOpen is checked on this path too.
    if (!ImGui::Begin(title.c_str(), &keepOpen)) {
        ImGui::End();
        if (!keepOpen)
            close();
        return;
    }
    ImGui::Text("%s", preview.itemName().c_str());
    ImGui::BeginDisabled(preview.state() == PreviewState::Playing);
    if (ImGui::Button("Play"))
        preview.play();
    uiprobe::note("Play");
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(preview.state() == PreviewState::Paused);
    if (ImGui::Button("Pause"))
        preview.pause();
    uiprobe::note("Pause");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Restart"))
        preview.restart(*source);
    uiprobe::note("Restart");

    // The scrubber shows the preview's time; moving it sends the preview there.
    if (!ImGui::IsAnyItemActive() || preview.state() == PreviewState::Playing)
        scrubSeconds = preview.seconds();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize("Time").x -
                            ImGui::GetStyle().ItemInnerSpacing.x);
    if (ImGui::SliderFloat("Time", &scrubSeconds, 0.f, ParticlePreview::LongestSeconds, "%.2f s",
                           ImGuiSliderFlags_AlwaysClamp))
        preview.scrub(*source, scrubSeconds);
    uiprobe::note("Time");

    ImGui::Text("Particles: %zu", preview.liveCount());
    uiprobe::note("Particles");
    ImGui::Text("Update: %.3f ms per frame", static_cast<double>(preview.updateCost().asMicroseconds()) / 1000.0);
    uiprobe::note("Update cost");
    drawPicture(scene, uiScale);
    ImGui::End();
    if (!keepOpen)
        close();
}

void ParticlePreviewWindow::drawPicture(const Scene& scene, float uiScale) {
    // At scale 1 the picture is 256 pixels square, at 1.5 it is 384; scales below 0.5 count as
    // 0.5, which gives 128.
    const unsigned side = static_cast<unsigned>(PictureSide * std::max(0.5f, uiScale));
    // The texture is made again only when the side changes; if that fails, this frame shows no
    // picture.
    if (target.getSize().x != side && !target.create(side, side))
        return;
    target.clear(sf::Color(24, 24, 28));
    // The emitter in the middle, one world unit a pixel.
    const ParticleSystem& system = preview.system();
    target.setView(sf::View(system.spawnPosition, sf::Vector2f(static_cast<float>(side), static_cast<float>(side))));
    sf::RenderStates states;
    if (const Object* item = scene.items.find(preview.itemName()))
        states.blendMode = item->blendMode;
    target.draw(system, states);
    target.display();
    ImGui::Image(target, sf::Vector2f(static_cast<float>(side), static_cast<float>(side)));
    uiprobe::note("Picture");
}
