// The "Particle system" section of the Properties panel: live editing of the
// selected particle system.
//
// The widgets edit a copy of the system's parameters (ParticleParameters);
// when one of them changed, the copy goes to the system through the level's
// edits, which take the parameter lock or the system's setters as each
// parameter needs (the system may be updating on a worker thread of its own).
// Reading on this thread needs no lock: only this thread writes parameters.
#include <imgui.h>

#include "app/Tooltip.h"
#include "app/UiProbe.h"

#include <algorithm>
#include <cstddef>

#include "app/Names.h"
#include "particles/ParticleParameters.h"
#include "particles/ParticleSystem.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanelUI.h"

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

void PropertiesPanelUI::showParticleSystem(EditorStateValue& editorState) {
    if (!particleSystem)
        return;
    ParticleSystem& ps = *particleSystem;
    ParticleParameters p = ParticleParameters::of(ps);
    bool changed = false;
    // Two-value fields whose numbers stay readable in a narrow panel.
    auto dragPair = [](const char* label, sf::Vector2f& values) {
        orn::CompactFields compact(2, "-00.000");
        const bool changedNow = ImGui::DragFloat2(label, &values.x, 0.1f, 0.f, 0.f, "%.3f");
        orn::labelTooltip(label);
        return changedNow;
    };
    auto drag = [](const char* label, float& value) {
        const bool changedNow = ImGui::DragFloat(label, &value, 0.1f, 0.f, 0.f, "%.3f");
        uiprobe::note(label);
        orn::labelTooltip(label);
        return changedNow;
    };

    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 2.5f, {"Spawn count when creating", "Min random speed multiplier",
                                                            "Max random speed multiplier", "Create for (x seconds)"}));

    if (ImGui::Button("Export particle system"))
        editorState = StateExport;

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

    // Enter-committed: the panel edits a copy, the system takes it on Enter,
    // raised to at least 1.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
    if (ImGui::InputInt("Max particles", &maxParticlesEdit, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue)) {
        p.maxParticles = static_cast<std::uint32_t>(std::max<std::int32_t>(maxParticlesEdit, 1));
        changed = true;
    }
    orn::labelTooltip("Max particles");
    ImGui::PopStyleColor();

    changed |= drag("Life time (seconds)", p.lifeTime);

    const bool knownType = p.particleType >= 0 && p.particleType < ParticleSystem::TypeCount;
    // An index from a file that names no type is drawn as points.
    const char* typeName = orn::PrimitiveTypeNames[knownType ? static_cast<std::size_t>(p.particleType) : 0];
    if (ImGui::BeginCombo("Particle type", typeName)) {
        for (int i = 0; i < ParticleSystem::TypeCount; ++i) {
            if (ImGui::Selectable(orn::PrimitiveTypeNames[static_cast<std::size_t>(i)], p.particleType == i)) {
                p.particleType = static_cast<ParticleSystem::Type>(i);
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    orn::labelTooltip("Particle type");

    changed |= dragPair("Spawn position", p.spawnPosition);
    changed |= drag("Start rotation", p.startRotation);
    changed |= drag("End rotation", p.endRotation);

    ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
    if (ImGui::InputInt("Spawn count when creating", &spawnCountEdit, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue)) {
        p.spawnCount = spawnCountEdit;
        changed = true;
    }
    orn::labelTooltip("Spawn count when creating");
    if (ImGui::InputFloat("Spawn delay", &spawnDelayEdit, 0.f, 0.f, "%.3f",
                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CharsScientific)) {
        p.spawnDelay = spawnDelayEdit;
        changed = true;
    }
    orn::labelTooltip("Spawn delay");
    ImGui::PopStyleColor();

    changed |= dragPair("Constant force", p.constantForce);
    changed |= dragPair("Start force", p.startForce);
    changed |= drag("Start size", p.startSize);
    changed |= drag("End size", p.endSize);
    changed |= drag("Start speed", p.startSpeed);
    changed |= drag("End speed", p.endSpeed);
    changed |= drag("Min random speed multiplier", p.minSpeedMultiplier);
    changed |= drag("Max random speed multiplier", p.maxSpeedMultiplier);
    changed |= drag("Fire angle", p.fireAngle);
    changed |= drag("Fire rotation", p.fireRotation);
    changed |= ImGui::DragFloat("Fading", &p.fading, 0.01f, 0.f, 1.f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    orn::labelTooltip("Fading");
    ImGui::DragFloat("Create for (x seconds)", &createForSeconds, 0.1f, 0.f, 0.f, "%.3f");
    orn::labelTooltip("Create for (x seconds)");
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 1.7f, {"Start color"}));
    if (orn::compactColorEdit("Start color", startColorEdit, 3, ImGuiColorEditFlags_NoAlpha)) {
        p.startColor = opaqueColor(startColorEdit);
        changed = true;
    }
    if (orn::compactColorEdit("End color", endColorEdit, 3, ImGuiColorEditFlags_NoAlpha)) {
        p.endColor = opaqueColor(endColorEdit);
        changed = true;
    }
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x / 2.5f);
    changed |= ImGui::Checkbox("Random starting rotation", &p.randomStartRotation);
    orn::labelTooltip("Random starting rotation");
    changed |= ImGui::Checkbox("Draw newest on top", &p.drawNewestOnTop);
    orn::labelTooltip("Draw newest on top");
    ImGui::Text("Advanced:");
    changed |= ImGui::Checkbox("Create particles on update", &p.createOnUpdate);
    orn::labelTooltip("Create particles on update");
    changed |= ImGui::Checkbox("Keep up with frame rate", &p.keepUpWithFrameRate);
    orn::labelTooltip("Keep up with frame rate");
    changed |= ImGui::Checkbox("Use new, separate thread", &p.useThread);
    orn::labelTooltip("Use new, separate thread");
    ImGui::PopItemWidth();

    if (changed && edits) {
        edits->setParticleParameters(itemName, p);
        // The committed fields show what the system made of them.
        maxParticlesEdit = panelInt(ps.maxParticles);
        spawnDelayEdit = ps.spawnDelay;
    }
}
