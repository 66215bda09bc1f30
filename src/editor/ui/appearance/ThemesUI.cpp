#include "appearance/Themes.h"

#include <imgui.h>

#include <cstddef>
#include <string>

#include "io/BoundedReader.h"

namespace orn {

namespace {

ImVec4 lerp(const ImVec4& a, const ImVec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

void applyTurquoiseLeaf(ImVec4* c) {
    c[ImGuiCol_Text] = {0.95f, 0.95f, 0.95f, 1.f};
    c[ImGuiCol_TextDisabled] = {0.6f, 0.6f, 0.6f, 1.f};
    c[ImGuiCol_WindowBg] = {0.f, 0.f, 0.f, 0.85f};
    c[ImGuiCol_ChildBg] = {0.f, 0.f, 0.f, 0.f};
    c[ImGuiCol_PopupBg] = {0.11f, 0.11f, 0.14f, 0.92f};
    c[ImGuiCol_Border] = {0.5f, 1.f, 0.7f, 0.8f};
    c[ImGuiCol_BorderShadow] = {0.f, 0.f, 0.f, 0.f};
    c[ImGuiCol_FrameBg] = {0.16f, 0.27f, 0.21f, 0.79f};
    c[ImGuiCol_FrameBgHovered] = {0.21f, 0.32f, 0.26f, 0.8f};
    c[ImGuiCol_FrameBgActive] = {0.25f, 0.36f, 0.3f, 1.f};
    c[ImGuiCol_TitleBg] = {0.2f, 0.55f, 0.4f, 0.83f};
    c[ImGuiCol_TitleBgActive] = {0.3f, 0.65f, 0.5f, 0.87f};
    c[ImGuiCol_TitleBgCollapsed] = {0.35f, 0.7f, 0.55f, 0.2f};
    c[ImGuiCol_MenuBarBg] = {0.16f, 0.27f, 0.21f, 0.8f};
    c[ImGuiCol_ScrollbarBg] = {0.2f, 0.3f, 0.25f, 0.6f};
    c[ImGuiCol_ScrollbarGrab] = {0.36f, 0.47f, 0.41f, 0.3f};
    c[ImGuiCol_ScrollbarGrabHovered] = {0.36f, 0.47f, 0.41f, 0.4f};
    c[ImGuiCol_ScrollbarGrabActive] = {0.36f, 0.47f, 0.41f, 0.6f};
    c[ImGuiCol_CheckMark] = {0.9f, 0.9f, 0.9f, 0.5f};
    c[ImGuiCol_SliderGrab] = {1.f, 1.f, 1.f, 0.3f};
    c[ImGuiCol_SliderGrabActive] = {0.65f, 0.84f, 0.56f, 0.6f};
    c[ImGuiCol_Button] = {0.14f, 0.69f, 0.41f, 0.62f};
    c[ImGuiCol_ButtonHovered] = {0.19f, 0.74f, 0.46f, 0.79f};
    c[ImGuiCol_ButtonActive] = {0.24f, 0.79f, 0.51f, 1.f};
    c[ImGuiCol_Header] = {0.34f, 0.69f, 0.56f, 0.45f};
    c[ImGuiCol_HeaderHovered] = {0.34f, 0.69f, 0.56f, 0.8f};
    c[ImGuiCol_HeaderActive] = {0.39f, 0.74f, 0.61f, 0.8f};
    c[ImGuiCol_Separator] = {0.5f, 0.5f, 0.5f, 0.6f};
    c[ImGuiCol_SeparatorHovered] = {0.6f, 0.6f, 0.7f, 1.f};
    c[ImGuiCol_SeparatorActive] = {0.7f, 0.7f, 0.9f, 1.f};
    c[ImGuiCol_ResizeGrip] = {1.f, 1.f, 1.f, 0.1f};
    c[ImGuiCol_ResizeGripHovered] = {0.78f, 0.82f, 1.f, 0.6f};
    c[ImGuiCol_ResizeGripActive] = {0.78f, 0.82f, 1.f, 0.9f};
    // The tab colours blend the header and title colours set above.
    c[ImGuiCol_Tab] = lerp(c[ImGuiCol_Header], c[ImGuiCol_TitleBgActive], 0.8f);
    c[ImGuiCol_TabHovered] = {0.34f, 0.69f, 0.56f, 0.8f};
    c[ImGuiCol_TabActive] = lerp(c[ImGuiCol_HeaderActive], c[ImGuiCol_TitleBgActive], 0.6f);
    c[ImGuiCol_TabUnfocused] = lerp(c[ImGuiCol_Tab], c[ImGuiCol_TitleBg], 0.8f);
    c[ImGuiCol_TabUnfocusedActive] = lerp(c[ImGuiCol_TabActive], c[ImGuiCol_TitleBg], 0.4f);
    c[ImGuiCol_PlotLines] = {1.f, 1.f, 1.f, 1.f};
    c[ImGuiCol_PlotLinesHovered] = {0.9f, 0.7f, 0.f, 1.f};
    c[ImGuiCol_PlotHistogram] = {0.9f, 0.7f, 0.f, 1.f};
    c[ImGuiCol_PlotHistogramHovered] = {1.f, 0.6f, 0.f, 1.f};
    // The table colours are deliberately not set: they keep the values of the
    // theme applied before (ImGui's dark ones at start-up).
    c[ImGuiCol_TextSelectedBg] = {0.f, 1.f, 0.f, 0.35f};
    c[ImGuiCol_DragDropTarget] = {0.67f, 0.92f, 0.75f, 0.9f};
    c[ImGuiCol_NavHighlight] = {0.34f, 0.69f, 0.56f, 0.8f};
    c[ImGuiCol_NavWindowingHighlight] = {1.f, 1.f, 1.f, 0.7f};
    c[ImGuiCol_NavWindowingDimBg] = {0.8f, 0.8f, 0.8f, 0.2f};
    c[ImGuiCol_ModalWindowDimBg] = {0.2f, 0.2f, 0.2f, 0.35f};
}

// The largest font file taken (Montserrat is a few hundred kilobytes).
constexpr std::size_t MaxFontFileBytes = 64u << 20;

// A regular file with something in it, read through the bounded reader: a
// pipe or a device in the font's place would otherwise hold up start-up.
bool fileHasContent(const char* path) {
    std::string bytes;
    return fileio::readFileBounded(path, MaxFontFileBytes, bytes) && !bytes.empty();
}

} // namespace

void applyTheme(int index) {
    ImGuiStyle& style = ImGui::GetStyle();
    switch (index) {
    case 0: applyTurquoiseLeaf(style.Colors); break;
    case 1: ImGui::StyleColorsDark(&style); break;
    case 2: ImGui::StyleColorsClassic(&style); break;
    default: break;
    }
}

void applyFixedStyle() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowMinSize = {128.f, 32.f};
    style.WindowTitleAlign = {0.005f, 0.5f};
    style.WindowMenuButtonPosition = ImGuiDir_None;
    style.FramePadding = {6.f, 4.f};
    style.FrameRounding = 3.f;
}

namespace {

// The character ranges put into the atlas: the Latin scripts the editor font
// covers (file and item names in most European languages), typographic
// punctuation and currency signs. A code point the font lacks is skipped.
// ImGui keeps a pointer to this table until the atlas is built.
const ImWchar EditorFontRanges[] = {
    0x0020, 0x024F, // Basic Latin, Latin-1 Supplement, Latin Extended-A and -B
    0x1E00, 0x1EFF, // Latin Extended Additional
    0x2000, 0x206F, // General Punctuation: dashes, quotation marks, ellipsis
    0x20A0, 0x20CF, // Currency Symbols
    0x2C60, 0x2C7F, // Latin Extended-C
    0xA720, 0xA7FF, // Latin Extended-D
    0,
};

} // namespace

bool loadEditorFont(const char* path, int pixelSize) {
    ImGuiIO& io = ImGui::GetIO();
    const float size = static_cast<float>(pixelSize < 1 ? 1 : pixelSize);
    io.Fonts->Clear();
    io.FontDefault = nullptr; // pointed into the atlas just cleared

    // ImGui treats an unreadable font file as a programming error and
    // asserts, so look first and fall back to the built-in font.
    if (path && fileHasContent(path) && io.Fonts->AddFontFromFileTTF(path, size, nullptr, EditorFontRanges))
        return true;
    ImFontConfig config;
    config.SizePixels = size;
    io.Fonts->AddFontDefault(&config);
    return false;
}

} // namespace orn
