// The "Particle system" section of the Properties panel: live editing of the
// selected particle system.
//
// The system may be running on a worker thread of its own, which reads the
// parameters during every update. So every parameter the widgets write is
// written either while the system's parameter lock is held (drawMutex, then
// updateMutex) or through one of the system's setters, which lock for
// themselves and also do the follow-up work (timer resets, pool rebuilds).
// Reading on this thread needs no lock: only this thread writes parameters.
#include <imgui.h>

#include <algorithm>
#include <cstddef>

#include "app/core/Names.h"
#include "particles/ParticleSystem.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanel.h"

namespace {

// "Create for (x seconds)": how long "Create particle" keeps spawning. One
// value for the whole run, shared by all systems, never saved.
float createForSeconds = 0.f;

const ImVec4 InputBackground(80 / 255.f, 80 / 255.f, 80 / 255.f, 1.f);

// A colour component 0 ... 1 as a byte: times 255, truncated.
sf::Uint8 componentByte(float unit) {
    const float value = unit * 255.f;
    if (!(value > 0.f))
        return 0;
    if (value >= 255.f)
        return 255;
    return static_cast<sf::Uint8>(value);
}

sf::Color opaqueColor(const float rgb[3]) {
    return sf::Color(componentByte(rgb[0]), componentByte(rgb[1]), componentByte(rgb[2]), 255);
}

std::int32_t panelInt(std::uint32_t value) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, 0x7fffffff));
}

} // namespace

void PropertiesPanel::showParticleSystem(int& editorState) {
    if (!particleSystem)
        return;
    ParticleSystem& ps = *particleSystem;
    // Two-value fields whose numbers stay readable in a narrow panel.
    auto dragPair = [](const char* label, float* values) {
        orn::CompactFields compact(2, "-00.000");
        ImGui::DragFloat2(label, values, 0.1f, 0.f, 0.f, "%.3f");
    };

    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 2.5f, {"Spawn count when creating", "Min random speed multiplier",
                                                            "Max random speed multiplier", "Create for (x seconds)"}));

    if (ImGui::Button("Export particle system"))
        editorState = 12;

    ImGui::Text("Active particles:");
    ImGui::SameLine();
    ImGui::Text("%zu", ps.liveParticleCount());
    ImGui::Text("Update time:");
    ImGui::SameLine();
    ImGui::Text("%.3f", static_cast<double>(ps.updateTime.load().asMicroseconds()) / 1000.0);
    ImGui::SameLine();
    ImGui::Text("ms");

    if (ImGui::Button("Create particle"))
        ps.createParticles(createForSeconds);

    // Enter-committed: the panel edits a copy, the system takes it on Enter.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
    if (ImGui::InputInt("Max particles", &maxParticlesEdit, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue)) {
        ps.setMaxParticles(maxParticlesEdit);
        maxParticlesEdit = panelInt(ps.maxParticles);
    }
    ImGui::PopStyleColor();

    {
        auto lock = ps.lockParameters();
        ImGui::DragFloat("Life time (seconds)", &ps.lifeTime, 0.1f, 0.f, 0.f, "%.3f");
    }

    const bool knownType = ps.particleType >= 0 && ps.particleType < ParticleSystem::TypeCount;
    // An index from a file that names no type is drawn as points.
    const char* typeName = orn::PrimitiveTypeNames[knownType ? static_cast<std::size_t>(ps.particleType) : 0];
    if (ImGui::BeginCombo("Particle type", typeName)) {
        for (int i = 0; i < ParticleSystem::TypeCount; ++i) {
            if (ImGui::Selectable(orn::PrimitiveTypeNames[static_cast<std::size_t>(i)], ps.particleType == i))
                ps.setParticleType(i);
        }
        ImGui::EndCombo();
    }

    {
        auto lock = ps.lockParameters();
        dragPair("Spawn position", &ps.spawnPosition.x);
        ImGui::DragFloat("Start rotation", &ps.startRotation, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("End rotation", &ps.endRotation, 0.1f, 0.f, 0.f, "%.3f");
    }

    ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
    if (ImGui::InputInt("Spawn count when creating", &spawnCountEdit, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue))
        ps.setSpawnCount(spawnCountEdit);
    if (ImGui::InputFloat("Spawn delay", &spawnDelayEdit, 0.f, 0.f, "%.3f",
                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CharsScientific)) {
        ps.setSpawnDelay(spawnDelayEdit);
        spawnDelayEdit = ps.spawnDelay;
    }
    ImGui::PopStyleColor();

    {
        auto lock = ps.lockParameters();
        dragPair("Constant force", &ps.constantForce.x);
        dragPair("Start force", &ps.startForce.x);
        ImGui::DragFloat("Start size", &ps.startSize, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("End size", &ps.endSize, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("Start speed", &ps.startSpeed, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("End speed", &ps.endSpeed, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("Min random speed multiplier", &ps.minSpeedMultiplier, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("Max random speed multiplier", &ps.maxSpeedMultiplier, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("Fire angle", &ps.fireAngle, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("Fire rotation", &ps.fireRotation, 0.1f, 0.f, 0.f, "%.3f");
        ImGui::DragFloat("Fading", &ps.fading, 0.01f, 0.f, 1.f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    }
    ImGui::DragFloat("Create for (x seconds)", &createForSeconds, 0.1f, 0.f, 0.f, "%.3f");
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 1.7f, {"Start color"}));
    if (orn::compactColorEdit("Start color", startColorEdit, 3, ImGuiColorEditFlags_NoAlpha)) {
        auto lock = ps.lockParameters();
        ps.startColor = opaqueColor(startColorEdit);
    }
    if (orn::compactColorEdit("End color", endColorEdit, 3, ImGuiColorEditFlags_NoAlpha)) {
        auto lock = ps.lockParameters();
        ps.endColor = opaqueColor(endColorEdit);
    }
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x / 2.5f);
    {
        auto lock = ps.lockParameters();
        ImGui::Checkbox("Random starting rotation", &ps.randomStartRotation);
    }
    bool newestOnTop = ps.drawNewestOnTop;
    if (ImGui::Checkbox("Draw newest on top", &newestOnTop))
        ps.setDrawNewestOnTop(newestOnTop);
    ImGui::Text("Advanced:");
    {
        auto lock = ps.lockParameters();
        ImGui::Checkbox("Create particles on update", &ps.createOnUpdate);
    }
    bool keepUp = ps.keepUpWithFrameRate;
    if (ImGui::Checkbox("Keep up with frame rate", &keepUp))
        ps.setKeepUpWithFrameRate(keepUp);
    bool ownThread = ps.useThread;
    if (ImGui::Checkbox("Use new, separate thread", &ownThread))
        ps.setUseThread(ownThread);
    ImGui::PopItemWidth();
}
