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
#include "particles/ParticleDesign.h"
#include "particles/ParticleParameters.h"
#include "particles/ParticleSystem.h"
#include "properties/PanelLayoutUI.h"
#include "properties/PropertiesPanelUI.h"
#include "scene/LevelEdits.h"

namespace {

// "Create for (x seconds)": how long "Create particle" keeps spawning. One
// value for the whole run, shared by all systems, never saved.
float createForSeconds = 0.f;

// Marks the fields that commit on Enter, so they look different from those that act while being
// dragged.
const ImVec4 InputBackground(80 / 255.f, 80 / 255.f, 80 / 255.f, 1.f);

// A colour component 0 ... 1 as a byte: times 255, truncated.
sf::Uint8 componentByte(float unit) {
    const float value = unit * 255.f;
    // Written as a negated test so that NaN also ends up as 0; converting NaN or an out-of-range
    // float to a byte is undefined. In range the fraction is dropped: 0.5 gives 127.5, stored as
    // 127.
    if (!(value > 0.f))
        return 0;
    if (value >= 255.f)
        return 255;
    return static_cast<sf::Uint8>(value);
}

// Alpha is fixed at 255 because the start and end colours are edited with three components only.
sf::Color opaqueColor(const float rgb[3]) {
    return sf::Color(componentByte(rgb[0]), componentByte(rgb[1]), componentByte(rgb[2]), 255);
}

// ImGui's integer fields take a signed int, so larger counts stop at its maximum: 3000000000
// becomes 2147483647 rather than a negative number.
std::int32_t panelInt(std::uint32_t value) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, 0x7fffffff));
}

// A list of curve points as rows of (life fraction, value), with "Remove"
// per row and an add button below. True when the list changed.
bool curveRows(const char* title, const char* addLabel, std::vector<CurvePoint>& curve, float step) {
    bool changed = false;
    ImGui::Text("%s", title);
    orn::labelTooltip(title);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        // The rows share the same labels, and ImGui tells widgets apart by ID, so the row index
        // goes on the ID stack.
        ImGui::PushID(static_cast<int>(i));
        float values[2] = {curve[i].t, curve[i].value};
        // Equal minimum and maximum mean no limits in ImGui, which leaves the value free; the life
        // fraction is therefore clamped by hand below.
        if (ImGui::DragFloat2("Life, value", values, step, 0.f, 0.f, "%.3f")) {
            curve[i] = {std::clamp(values[0], 0.f, 1.f), values[1]};
            changed = true;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Remove")) {
            // Erasing shifts the later points down and changes the size, so the loop stops here,
            // after popping the row's ID. The remaining rows are missing for this one frame and
            // return on the next.
            curve.erase(curve.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            ImGui::PopID();
            break;
        }
        ImGui::PopID();
    }
    if (ImGui::Button(addLabel)) {
        // The new point sits at the end of life and repeats the last value, or 1 for an empty
        // list: after (0, 2) and (0.5, 3) it is (1, 3).
        curve.push_back({1.f, curve.empty() ? 1.f : curve.back().value});
        changed = true;
    }
    return changed;
}

// The design of the system: presets, colour over life, curves, emitter,
// bursts and forces. Each change goes through the level's edits.
void showDesign(ParticleSystem& ps, LevelEdits* edits, const std::string& itemName) {
    // All widgets below edit this copy. It reaches the system only through the call at the end, so
    // without `edits` a change is lost when the next frame copies the design again.
    ParticleDesign d = ps.design();
    bool changed = false;
    ImGui::Separator();
    ImGui::Text("Effect design:");
    // The preview text is constant because the design does not record which preset it came from.
    if (ImGui::BeginCombo("Start from preset", "(choose)")) {
        for (int i = 0; i < EffectPresetCount; ++i)
            if (ImGui::Selectable(EffectPresetNames[i])) {
                // Replaces the whole design, not just the parts the preset is about; widgets
                // further down already show the new values in this frame.
                d = effectPreset(i);
                changed = true;
            }
        ImGui::EndCombo();
    }
    orn::labelTooltip("Start from preset");
    ImGui::SameLine();
    if (ImGui::Button("Clear design")) {
        d = ParticleDesign{};
        changed = true;
    }
    orn::labelTooltip("Clear design");

    // This scope and the later \"size\", \"speed\" and \"bursts\" scopes keep equal row numbers
    // and equal labels such as \"Remove\" from colliding between the lists.
    ImGui::PushID("gradient");
    ImGui::Text("Colour over life");
    orn::labelTooltip("Colour over life");
    for (std::size_t i = 0; i < d.gradient.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // A reference into the vector, valid only until the erase below; nothing may touch `stop`
        // after that.
        GradientStop& stop = d.gradient[i];
        ImGui::SetNextItemWidth(ImGui::GetFontSize() * 4.f);
        // AlwaysClamp makes the 0 to 1 limits hold for numbers typed with Ctrl+click as well,
        // which plain drag limits do not cover.
        changed |= ImGui::DragFloat("##life", &stop.t, 0.005f, 0.f, 1.f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
        orn::labelTooltip("Gradient stop life");
        ImGui::SameLine();
        float rgba[4] = {stop.color.r / 255.f, stop.color.g / 255.f, stop.color.b / 255.f, stop.color.a / 255.f};
        if (ImGui::ColorEdit4("Stop", rgba, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaBar)) {
            stop.color = sf::Color(componentByte(rgba[0]), componentByte(rgba[1]), componentByte(rgba[2]),
                                   componentByte(rgba[3]));
            changed = true;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Remove")) {
            // Same rule as in curveRows: pop the row's ID and leave the loop, since the indices
            // have shifted.
            d.gradient.erase(d.gradient.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            ImGui::PopID();
            break;
        }
        ImGui::PopID();
    }
    if (ImGui::Button("Add gradient stop")) {
        // A new stop goes at the end of life with the last stop's colour, or white when there is
        // none.
        d.gradient.push_back({1.f, d.gradient.empty() ? sf::Color::White : d.gradient.back().color});
        changed = true;
    }
    ImGui::PopID();

    ImGui::PushID("size");
    // Both curves go through curveRows, which edits the vector inside `d` directly, so the result
    // only has to be added to `changed`.
    changed |= curveRows("Size over life", "Add size point", d.sizeCurve, 0.01f);
    ImGui::PopID();
    ImGui::PushID("speed");
    changed |= curveRows("Speed over life", "Add speed point", d.speedCurve, 0.01f);
    ImGui::PopID();
    changed |= ImGui::DragFloat("Rotation speed", &d.rotationSpeed, 1.f, 0.f, 0.f, "%.1f");
    orn::labelTooltip("Rotation speed");

    // Taken before the combo, so the list highlights the shape the frame began with. The fields
    // after it test d.shape instead and follow a new choice at once.
    const int shape = static_cast<int>(d.shape);
    if (ImGui::BeginCombo("Emitter shape", EmitterShapeNames[shape])) {
        for (int i = 0; i < EmitterShapeCount; ++i)
            if (ImGui::Selectable(EmitterShapeNames[i], i == shape)) {
                d.shape = static_cast<EmitterShape>(i);
                changed = true;
            }
        ImGui::EndCombo();
    }
    orn::labelTooltip("Emitter shape");
    if (d.shape == EmitterShape::Rectangle) {
        // DragFloat2 reads and writes two floats in a row from the given address, here x and then
        // y of the vector.
        changed |= ImGui::DragFloat2("Emitter size", &d.size.x, 0.5f, 0.f, 100000.f, "%.1f");
    } else if (d.shape != EmitterShape::Point) {
        // Line, Circle and Ring need one number and all keep it in size.x, the same place as the
        // rectangle's width, so it carries over when the shape is switched.
        changed |= ImGui::DragFloat(d.shape == EmitterShape::Line ? "Emitter length" : "Emitter radius", &d.size.x,
                                    0.5f, 0.f, 100000.f, "%.1f");
    }
    if (d.shape == EmitterShape::Ring)
        changed |= ImGui::DragFloat("Inner radius", &d.inner, 0.5f, 0.f, 100000.f, "%.1f");
    if (d.shape == EmitterShape::Circle || d.shape == EmitterShape::Ring || d.shape == EmitterShape::Rectangle)
        changed |= ImGui::Checkbox("Emit from edge", &d.fromEdge);
    if (d.shape == EmitterShape::Circle || d.shape == EmitterShape::Ring || d.shape == EmitterShape::Rectangle)
        orn::labelTooltip("Emit from edge");

    ImGui::PushID("bursts");
    ImGui::Text("Bursts");
    orn::labelTooltip("Bursts");
    for (std::size_t i = 0; i < d.bursts.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        Burst& b = d.bursts[i];
        changed |= ImGui::DragFloat("At (seconds)", &b.time, 0.01f, 0.f, 100000.f, "%.2f");
        changed |= ImGui::DragInt("Count", &b.count, 1.f, 0, 100000);
        changed |= ImGui::DragFloat("Repeat every", &b.interval, 0.01f, 0.f, 100000.f, "%.2f");
        orn::labelTooltip("Repeat every");
        if (ImGui::SmallButton("Remove burst")) {
            // `b` refers to the erased element from here on, so the loop ends without using it
            // again.
            d.bursts.erase(d.bursts.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            ImGui::PopID();
            break;
        }
        ImGui::PopID();
    }
    if (ImGui::Button("Add burst")) {
        d.bursts.push_back(Burst{});
        changed = true;
    }
    ImGui::PopID();

    changed |= ImGui::DragFloat2("Gravity", &d.gravity.x, 0.5f, 0.f, 0.f, "%.1f");
    orn::labelTooltip("Design gravity");
    changed |= ImGui::DragFloat("Drag", &d.drag, 0.01f, 0.f, 100.f, "%.2f", ImGuiSliderFlags_AlwaysClamp);
    orn::labelTooltip("Drag");

    // Each particle's own variation: a fraction either way of the value
    // (degrees per second for the rotation speed).
    ImGui::PushID("ranges");
    ImGui::Text("Random range per particle (+/-)");
    orn::labelTooltip("Random range per particle (+/-)");
    const ImGuiSliderFlags clamp = ImGuiSliderFlags_AlwaysClamp;
    // Life stops at 0.9 while the other fractions reach 1, so a particle keeps at least a tenth of
    // its life: 2 seconds with 0.9 varies from 0.2 to 3.8.
    changed |= ImGui::DragFloat("Life", &d.ranges.life, 0.005f, 0.f, 0.9f, "%.3f", clamp);
    orn::labelTooltip("Random range per particle (+/-)");
    changed |= ImGui::DragFloat("Size", &d.ranges.size, 0.005f, 0.f, 1.f, "%.3f", clamp);
    orn::labelTooltip("Random range per particle (+/-)");
    changed |= ImGui::DragFloat("Speed", &d.ranges.speed, 0.005f, 0.f, 1.f, "%.3f", clamp);
    orn::labelTooltip("Random range per particle (+/-)");
    changed |= ImGui::DragFloat("Rotation", &d.ranges.rotation, 1.f, 0.f, 100000.f, "%.1f", clamp);
    orn::labelTooltip("Random range per particle (+/-)");
    // ImGui hides what follows ##, so the label reads \"Gravity\" while the ID differs from the
    // design's own gravity field.
    changed |= ImGui::DragFloat("Gravity##range", &d.ranges.gravity, 0.005f, 0.f, 1.f, "%.3f", clamp);
    orn::labelTooltip("Random range per particle (+/-)");
    ImGui::PopID();

    const int space = static_cast<int>(d.space);
    if (ImGui::BeginCombo("Space", ParticleSpaceNames[space])) {
        for (int i = 0; i < 2; ++i)
            if (ImGui::Selectable(ParticleSpaceNames[i], i == space)) {
                d.space = static_cast<ParticleSpace>(i);
                changed = true;
            }
        ImGui::EndCombo();
    }
    orn::labelTooltip("Space");

    // However many widgets changed, the complete design is sent once, after the last of them.
    if (changed && edits)
        edits->setParticleDesign(itemName, d);
}

} // namespace

// Draws the section for the selected system, or nothing when there is none. Widgets write to the
// copy `p` and raise `changed`; the copy is sent in one call at the end. Fields that commit on
// Enter keep their unfinished input in members such as maxParticlesEdit, because `p` is rebuilt
// each frame and would discard it.
void PropertiesPanelUI::showParticleSystem(EditorStateValue& editorState) {
    if (!particleSystem)
        return;
    ParticleSystem& ps = *particleSystem;
    ParticleParameters p = ParticleParameters::of(ps);
    bool changed = false;
    // Two-value fields whose numbers stay readable in a narrow panel.
    auto dragPair = [](const char* label, sf::Vector2f& values) {
        // Must stay alive until the lambda returns: its destructor pops the padding that its
        // constructor may have pushed.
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

    // Asks for 40 % of the panel: with 300 pixels available that is 120, narrowed for the listed
    // labels but never below 72. The matching PopItemWidth comes before the colours.
    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 2.5f, {"Spawn count when creating", "Min random speed multiplier",
                                                             "Max random speed multiplier", "Create for (x seconds)"}));

    if (ImGui::Button("Export particle system"))
        editorState = StateExport;

    ImGui::Text("Active particles:");
    ImGui::SameLine();
    ImGui::Text("%zu", ps.liveParticleCount());
    ImGui::Text("Update time:");
    ImGui::SameLine();
    // The system may be updating on another thread, hence the load(). Microseconds are divided by
    // 1000, so 1234 shows as 1.234 ms.
    ImGui::Text("%.3f", static_cast<double>(ps.updateTime.load().asMicroseconds()) / 1000.0);
    ImGui::SameLine();
    ImGui::Text("ms");

    // Acts on the system directly, not through the level's edits: it spawns particles and changes
    // no parameter.
    if (ImGui::Button("Create particle"))
        ps.createParticles(createForSeconds);

    // Enter-committed: the panel edits a copy, the system takes it on Enter,
    // raised to at least 1.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, InputBackground);
    if (ImGui::InputInt("Max particles", &maxParticlesEdit, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue)) {
        // Clamped while still signed; converting first would turn a typed -5 into a huge unsigned
        // count instead of 1.
        p.maxParticles = static_cast<std::uint32_t>(std::max<std::int32_t>(maxParticlesEdit, 1));
        changed = true;
    }
    orn::labelTooltip("Max particles");
    ImGui::PopStyleColor();

    changed |= drag("Life time (seconds)", p.lifeTime);

    // The name table is indexed by this value, so it is checked first. An unknown type only
    // borrows the first name: no entry is highlighted, and `p` keeps the original index until the
    // user picks one.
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
    // A step of 0 leaves out the plus and minus buttons, and CharsScientific lets input such as
    // 1e-3 through.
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
    // Left out of `changed` on purpose: the value belongs to the panel, not to the system, and is
    // read by \"Create particle\".
    ImGui::DragFloat("Create for (x seconds)", &createForSeconds, 0.1f, 0.f, 0.f, "%.3f");
    orn::labelTooltip("Create for (x seconds)");
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 1.7f, {"Start color"}));
    // The float array outlives the frame and holds what the user picked; the system receives it
    // cut to bytes by opaqueColor.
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

    ImGui::PushItemWidth(orn::labelFittingWidth(1.f / 2.5f, {"Start from preset", "Rotation speed", "Emitter radius"}));
    // Only notes the item's name; the preview is not opened here.
    if (ImGui::Button("Preview effect"))
        particleToPreview = itemName;
    orn::labelTooltip("Preview effect");
    // The design has its own copy and its own change flag and is sent from inside this call, so
    // editing only the design does not send `p`.
    showDesign(ps, edits, itemName);
    ImGui::PopItemWidth();

    if (changed && edits) {
        edits->setParticleParameters(itemName, p);
        // The committed fields show what the system made of them.
        maxParticlesEdit = panelInt(ps.maxParticles);
        // Read back after the edit, so a value the system adjusted replaces what was typed.
        spawnDelayEdit = ps.spawnDelay;
    }
}
