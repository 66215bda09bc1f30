#include "shaders/UniformWidgetUI.h"

#include <imgui.h>

#include <cstring>

#include "app/UiProbe.h"

namespace {

struct DragFormat {
    ImGuiDataType dataType;
    int components;
    float speed;
    const char* format;
};

// Drag widget of each uniform type (Bool is a checkbox, Unsupported has none).
bool dragFormatOf(UniformType type, DragFormat& out) {
    switch (type) {
    case UniformType::Float: out = {ImGuiDataType_Float, 1, 0.01f, "%.5f"}; return true;
    case UniformType::Int: out = {ImGuiDataType_S32, 1, 1.0f, "%d"}; return true;
    case UniformType::Vec2: out = {ImGuiDataType_Float, 2, 0.1f, "%.4f"}; return true;
    case UniformType::Vec3: out = {ImGuiDataType_Float, 3, 0.1f, "%.3f"}; return true;
    case UniformType::Vec4: out = {ImGuiDataType_Float, 4, 0.1f, "%.2f"}; return true;
    case UniformType::Ivec2: out = {ImGuiDataType_S32, 2, 1.0f, "%d"}; return true;
    case UniformType::Ivec3: out = {ImGuiDataType_S32, 3, 1.0f, "%d"}; return true;
    case UniformType::Ivec4: out = {ImGuiDataType_S32, 4, 1.0f, "%d"}; return true;
    default: return false;
    }
}

} // namespace

int uniformWidget(const char* label, UniformType type, std::uint8_t* slot) {
    if (type == UniformType::Bool) {
        bool on = slot[0] != 0;
        const bool changed = ImGui::Checkbox(label, &on);
        uiprobe::note(label);
        if (!changed)
            return 0;
        slot[0] = on ? 1 : 0;
        return 1;
    }
    DragFormat drag;
    if (!dragFormatOf(type, drag))
        return 0;
    // Slots are packed (a float may follow a one-byte bool at an odd offset):
    // the widget edits an aligned copy that is written back when it changes.
    // Minimum and maximum both zero leave the values unclamped.
    const std::size_t bytes = static_cast<std::size_t>(drag.components) * 4;
    union {
        float f[4];
        std::int32_t i[4];
    } value;
    std::memcpy(&value, slot, bytes);
    const float zeroFloat = 0.f;
    const std::int32_t zeroInt = 0;
    const void* limit = drag.dataType == ImGuiDataType_Float ? static_cast<const void*>(&zeroFloat)
                                                             : static_cast<const void*>(&zeroInt);
    const bool changed =
        drag.components == 1
            ? ImGui::DragScalar(label, drag.dataType, &value, drag.speed, limit, limit, drag.format)
            : ImGui::DragScalarN(label, drag.dataType, &value, drag.components, drag.speed, limit, limit, drag.format);
    uiprobe::note(label);
    if (!changed)
        return 0;
    std::memcpy(slot, &value, bytes);
    return 2;
}
