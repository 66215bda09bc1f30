/*
 * Runs a window for editing a shader with a live preview. Text flows from the ImGui widget's copy
 * into the document, which keeps the undo steps and compiler messages; a pause in typing or a save
 * then compiles it and passes it on to the items that use the shader. The toolbar and the code
 * area talk through fields rather than calls: a search leaves a selection, a focus request and a
 * line to scroll to, which the code area and its input callback pick up later. The drawing order
 * matters, because the toolbar may replace the text before the code area draws it, and the
 * automatic compile comes last so that it sees this frame's edit.
 */
#include "shaders/ShaderEditorUI.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <SFML/Graphics/RectangleShape.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ImGuiSFML.h"
#include "app/UiProbe.h"
#include "particles/ParticleSystem.h"
#include "scene/InputState.h"
#include "scene/Scene.h"
#include "shaders/ErrorCapture.h"
#include "shaders/GlslSyntax.h"
#include "shaders/ItemShader.h"
#include "shaders/UniformWidgetUI.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

namespace {

// A pause in typing this long (editor seconds) lets "Auto apply" compile.
constexpr double ApplyPauseSeconds = 0.5;
// Side of the square preview at a UI scale of 1. The window layout and the render target both
// multiply it by the scale, with a floor of 0.5, so the two must keep the same formula.
constexpr unsigned PreviewSide = 192;

// The switch has no default label, so a compiler can warn when a token kind is added without a
// colour. Plain leaves the switch and takes the colour after it, as does a value outside the enum.
ImU32 colourOf(glsl::TokenKind kind) {
    switch (kind) {
    case glsl::TokenKind::Keyword: return IM_COL32(198, 120, 221, 255);
    case glsl::TokenKind::Type: return IM_COL32(97, 175, 239, 255);
    case glsl::TokenKind::Builtin: return IM_COL32(86, 182, 194, 255);
    case glsl::TokenKind::Number: return IM_COL32(209, 154, 102, 255);
    case glsl::TokenKind::Comment: return IM_COL32(127, 132, 142, 255);
    case glsl::TokenKind::Preprocessor: return IM_COL32(229, 192, 123, 255);
    case glsl::TokenKind::Plain: break;
    }
    return IM_COL32(220, 223, 228, 255);
}

// Start offsets of the lines of `text`.
std::vector<std::size_t> lineStarts(const std::string& text) {
    // There is at least one line: an empty text gives {0}. A trailing newline adds an empty last
    // line, so "a\n" gives {0, 2}, which is where the cursor can stand after it.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

// Compares addresses, so the asset has to be the scene's own object and not a copy. Callers check
// it for null first, since null would match an item whose stage pointer is null.
bool usesAsset(const Object& item, const Asset* asset) {
    return item.fragmentShader == asset || item.vertexShader == asset;
}

} // namespace

// ImGui calls this from inside the text widget, for each typed character and once per frame while
// the widget is active. It is the only place where the selection and cursor of the active widget
// can be read or set, so the window's requests wait in its fields until this runs.
int shaderEditorCallback(ImGuiInputTextCallbackData* data) {
    auto* window = static_cast<ShaderEditorWindow*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        // Tab indents by four spaces: a tab character would draw at another
        // width than the colouring measures.
        if (data->EventChar == '\t') {
            // The character filter can only change or drop the one character, not insert four.
            // Returning 1 drops the tab, and the flag has the CallbackAlways branch insert the
            // spaces.
            window->tabTyped = true;
            return 1;
        }
        return 0;
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        if (window->tabTyped) {
            window->tabTyped = false;
            // A selection is replaced, as with any typed character. With 10 to 14 selected,
            // DeleteChars removes four bytes and leaves the cursor at 10, where the spaces then go
            // in.
            if (data->HasSelection())
                data->DeleteChars(std::min(data->SelectionStart, data->SelectionEnd),
                                  std::abs(data->SelectionEnd - data->SelectionStart));
            data->InsertChars(data->CursorPos, "    ");
        }
        // A start of -1 means no request. Both ends are clamped to the current length, because the
        // text may have become shorter since the search, and the request is cleared so that it
        // moves the cursor only once.
        if (window->selectStart >= 0) {
            const int length = data->BufTextLen;
            data->SelectionStart = static_cast<int>(std::min<long long>(window->selectStart, length));
            data->SelectionEnd = static_cast<int>(std::min<long long>(window->selectEnd, length));
            data->CursorPos = data->SelectionEnd;
            window->selectStart = window->selectEnd = -1;
        }
        window->cursor = data->CursorPos;
    }
    return 0;
}

// Refuses a name that is no shader asset or whose file is outside the root, with the reason in
// `why`. The window's own fields are set only after the document has opened. A shader that does
// not compile still opens, since the result of check() does not decide the return value.
bool ShaderEditorWindow::open(Scene& scene, const std::string& assetName, std::string& why) {
    const Asset* asset = scene.assets.find(assetName);
    if (!asset || !isShaderKind(asset->kind)) {
        why = "\"" + assetName + "\" is no shader of this level";
        return false;
    }
    if (asset->outsideRoot) {
        why = "\"" + asset->path + "\" lies outside the level's root folder";
        return false;
    }
    if (!document.open(assetName, asset->kind, asset->path, why))
        return false;
    buffer = document.text();
    visible = true;
    status.clear();
    // Freshly loaded text counts as already checked, so auto apply stays idle until the first
    // edit.
    checkedSinceEdit = true;
    findFrom = 0;
    document.check();
    rebuildPreview();
    return true;
}

void ShaderEditorWindow::close() {
    document.close();
    visible = false;
    previewReady = false;
    buffer.clear();
}

// The file is written first, and a failed write returns before any item or asset is touched. The
// unsaved text then stays in the editor and the reason appears in the toolbar.
void ShaderEditorWindow::save(Scene& scene) {
    const fileio::WriteResult written = document.save();
    if (!written) {
        status = "Save failed: " + written.reason;
        return;
    }
    // The asset and every item using it are rebuilt from the file now on disk;
    // a compile error goes to the "Shader error" dialog, named by the file.
    document.check();
    rebuildPreview();
    // Items are rebuilt only when the asset itself reloaded, as they take their shader from it.
    const EditResult reloaded = scene.edits.reloadShader(document.assetName);
    if (reloaded)
        scene.edits.rebuildShaderUsers(document.assetName);
    // rfind with position 0 tests for a prefix, so a message that already begins with the path
    // does not get it twice.
    if (!scene.shaderErrorText.empty() && scene.shaderErrorText.rfind(document.path, 0) != 0)
        scene.shaderErrorText = document.path + ":\n" + scene.shaderErrorText;
    // The toolbar picks its colour from this wording: the word "errors" makes it red.
    status = shaderlog::hasError(document.diagnostics) ? "Saved, with errors" : "Saved";
    checkedSinceEdit = true;
}

// Called each frame, and acts once per edit after the pause. With the last edit at 12.0, a call at
// 12.3 returns and one at 12.5 compiles. The items receive the text from memory; the file on disk
// is not written.
void ShaderEditorWindow::applyWhileTyping(Scene& scene, double seconds) {
    if (!autoApply || checkedSinceEdit || seconds - document.lastEditTime() < ApplyPauseSeconds)
        return;
    // Set before the compile, so text with errors is tried once and not again on every frame until
    // the next edit.
    checkedSinceEdit = true;
    if (!document.check())
        return; // the messages show at their lines; the items keep what they had
    rebuildPreview();
    Asset* asset = scene.assets.find(document.assetName);
    if (!asset)
        return;
    for (auto& [name, item] : scene.items) {
        if (!usesAsset(item, asset))
            continue;
        std::string ignored; // the text compiled alone; linking with the other stage may still say more
        loadItemShaderWithSource(ignored, item, document.kind, document.text());
    }
}

// Compiles the current text as a single stage for the preview. The flag is cleared first, so each
// early return leaves the preview without a shader rather than with an outdated one. The messages
// captured here are dropped, because the ones shown to the user come from document.diagnostics.
void ShaderEditorWindow::rebuildPreview() {
    previewReady = false;
    if (!sf::Shader::isAvailable() || document.kind == KindNone)
        return;
    const sf::Shader::Type type = document.kind == KindVertexShader ? sf::Shader::Vertex : sf::Shader::Fragment;
    std::string ignored;
    ErrorCapture::Silence quiet;
    ErrorCapture capture(ignored);
    previewReady = previewShader.loadFromMemory(document.text(), type);
    // These are the names in the text being edited, which may differ from the uniforms the asset
    // had when it was last loaded. drawPreview uses the list to skip values this text does not
    // declare.
    previewUniforms = scanUniforms(document.text()).names;
}

void ShaderEditorWindow::drawToolBar(Scene& scene, double seconds) {
    if (ImGui::Button("Save"))
        save(scene);
    uiprobe::note("Save");
    ImGui::SameLine();
    ImGui::BeginDisabled(!document.canUndo());
    // The widget has its own copy of the text, so it is refreshed by hand here. Clearing
    // checkedSinceEdit lets auto apply compile the restored text just like a typed edit.
    if (ImGui::Button("Undo") && document.undo()) {
        buffer = document.text();
        checkedSinceEdit = false;
    }
    uiprobe::note("Undo");
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!document.canRedo());
    if (ImGui::Button("Redo") && document.redo()) {
        buffer = document.text();
        checkedSinceEdit = false;
    }
    uiprobe::note("Redo");
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::Checkbox("Auto apply", &autoApply);
    uiprobe::note("Auto apply");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 10.f);
    // With this flag the field returns true only when Enter is pressed, so Enter acts like the
    // Next button.
    const bool enter = ImGui::InputTextWithHint("##find", "Find", &findText, ImGuiInputTextFlags_EnterReturnsTrue);
    uiprobe::note("Find");
    ImGui::SameLine();
    if ((ImGui::Button("Next") || enter) && !findText.empty()) {
        const std::size_t at = document.find(findText, findFrom);
        if (at == std::string::npos) {
            status = "\"" + findText + "\" is not in the shader";
        } else {
            // The selection is left for the callback, which runs only once the code widget is
            // active; focusCode asks for that. A hit for "uv" at 40 selects 40 to 42, and the next
            // search starts at 42, past this hit.
            selectStart = static_cast<long long>(at);
            selectEnd = static_cast<long long>(at + findText.size());
            findFrom = at + findText.size();
            focusCode = true;
            scrollToLine = document.lineOf(at);
            status.clear();
        }
    }
    uiprobe::note("Next");
    (void)seconds;
    ImGui::TextUnformatted((document.path + (document.dirty() ? "  (unsaved)" : "")).c_str());
    if (!status.empty()) {
        ImGui::SameLine();
        // The colour depends on the words in the status, so rewording a message can change it.
        const bool bad = status.rfind("Save failed", 0) == 0 || status.find("errors") != std::string::npos;
        ImGui::TextColored(bad ? ImVec4(1.f, 0.35f, 0.3f, 1.f) : ImVec4(0.5f, 0.9f, 0.5f, 1.f), "%s", status.c_str());
    }
}

// Draws the source in layers: a text widget with invisible text handles the input, and the
// coloured text, line numbers, error marks and cursor are painted over it. Both layers must use
// the same font, line height and origin, or the cursor and clicks would no longer match the
// visible letters.
void ShaderEditorWindow::drawCode(double seconds, float uiScale) {
    // The document holds the text; the widget's copy follows it whenever the
    // user is not typing into it (undo, redo, a reopened file).
    if (!codeActive && buffer != document.text())
        buffer = document.text();
    const std::vector<std::size_t> starts = lineStarts(buffer);
    const int lines = static_cast<int>(starts.size());
    const float lineHeight = ImGui::GetFontSize();
    const ImGuiStyle& style = ImGui::GetStyle();
    char digits[16];
    // Measuring at least "99" keeps the gutter from changing width between 9 and 10 lines; it
    // grows from 100 lines on.
    std::snprintf(digits, sizeof digits, "%d", std::max(lines, 99));
    const float gutter = ImGui::CalcTextSize(digits).x + lineHeight * 1.2f;

    float longest = 0.f;
    for (int i = 0; i < lines; ++i) {
        // Each line ends before its newline, and the last one ends with the buffer. For "ab\ncd"
        // the starts are 0 and 3, so the lines are 0 to 2 and 3 to 5.
        const std::size_t end = i + 1 < lines ? starts[i + 1] - 1 : buffer.size();
        longest = std::max(longest, ImGui::CalcTextSize(buffer.data() + starts[i], buffer.data() + end).x);
    }

    // Code reads on an opaque ground whatever the theme's window alpha.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(30, 32, 38, 255));
    ImGui::BeginChild("##code", ImVec2(0.f, 0.f), true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PopStyleColor();
    const ImVec2 area = ImGui::GetContentRegionAvail();
    const ImVec2 topLeft = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // The widget is as large as the text, so it never scrolls itself: this
    // region scrolls, and the colouring drawn here stays where the widget
    // draws its (invisible) text.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + gutter);
    // Fills the visible region at least. The extra line heights leave room for what is typed in
    // this frame, since the size was measured before the widget ran.
    const ImVec2 size(std::max(area.x - gutter, longest + lineHeight * 4.f),
                      std::max(area.y, lines * lineHeight + style.FramePadding.y * 2.f + lineHeight * 2.f));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    // Must directly precede the widget, because the focus request applies to the next item
    // submitted.
    if (focusCode) {
        ImGui::SetKeyboardFocusHere();
        focusCode = false;
    }
    const bool changed = ImGui::InputTextMultiline(
        "##source", &buffer, size,
        ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackCharFilter,
        shaderEditorCallback, this);
    ImGui::PopStyleColor(2);
    uiprobe::note("Code");
    codeActive = ImGui::IsItemActive();
    const ImVec2 textOrigin(ImGui::GetItemRectMin().x + style.FramePadding.x,
                            ImGui::GetItemRectMin().y + style.FramePadding.y);
    // The document takes the edit before anything below is drawn, because the cursor code asks
    // document.lineOf and needs it to match the buffer.
    if (changed) {
        document.edit(buffer, seconds);
        checkedSinceEdit = false;
    }

    // Only the lines in view are coloured.
    const float scrollY = ImGui::GetScrollY();
    // Starts one line early and ends a few late, so partly visible lines are drawn too. With a
    // line height of 13, a scroll of 260 and a text offset of 3, 257 / 13 gives 19 and `first` is
    // 18.
    const int first =
        std::max(0, static_cast<int>((scrollY - (textOrigin.y - topLeft.y - scrollY * 0.f)) / lineHeight) - 1);
    const int last = std::min(lines, first + static_cast<int>(area.y / lineHeight) + 3);
    // Whether a line begins inside a block comment depends on the lines before it. The lines above
    // the view are therefore run through colourLine for this state alone, and their runs are
    // discarded.
    bool inComment = false;
    // Computed again because the widget may have changed the buffer since `starts` was made. The
    // old offsets could point past the end, so the loops below are bounded by this list.
    const std::vector<std::size_t> now = lineStarts(buffer);
    for (int i = 0; i < std::min(first, static_cast<int>(now.size())); ++i) {
        const std::size_t end = i + 1 < static_cast<int>(now.size()) ? now[i + 1] - 1 : buffer.size();
        glsl::colourLine(buffer.substr(now[i], end - now[i]), inComment);
    }
    const ImU32 lineNumberColour = IM_COL32(120, 125, 135, 255);
    for (int i = first; i < std::min(last, static_cast<int>(now.size())); ++i) {
        const std::size_t end = i + 1 < static_cast<int>(now.size()) ? now[i + 1] - 1 : buffer.size();
        const std::string line = buffer.substr(now[i], end - now[i]);
        const float y = textOrigin.y + i * lineHeight;
        float x = textOrigin.x;
        for (const glsl::Run& run : glsl::colourLine(line, inComment)) {
            draw->AddText(ImVec2(x, y), colourOf(run.kind), line.data() + run.begin, line.data() + run.end);
            x += ImGui::CalcTextSize(line.data() + run.begin, line.data() + run.end).x;
        }
        // The gutter: the line's number, and a marker where the compiler spoke.
        char number[16];
        std::snprintf(number, sizeof number, "%d", i + 1);
        // topLeft moves left as the region scrolls sideways. Adding the scroll back keeps the
        // gutter at the visible left edge.
        const float gutterX = topLeft.x + ImGui::GetScrollX();
        draw->AddText(ImVec2(gutterX + gutter - lineHeight * 0.9f - ImGui::CalcTextSize(number).x, y), lineNumberColour,
                      number);
        const std::string messages = shaderlog::messagesAt(document.diagnostics, i + 1);
        if (!messages.empty()) {
            // The disc fits to the right of the number. At a line height of 20 the number ends 18
            // pixels before the gutter's right edge, and the disc covers 15 to 3 pixels before it.
            const ImVec2 centre(gutterX + gutter - lineHeight * 0.45f, y + lineHeight * 0.5f);
            draw->AddCircleFilled(centre, lineHeight * 0.3f, IM_COL32(230, 70, 60, 255));
            draw->AddRectFilled(ImVec2(textOrigin.x, y), ImVec2(textOrigin.x + size.x, y + lineHeight),
                                IM_COL32(230, 70, 60, 40));
            const std::string probe = "error line " + std::to_string(i + 1);
            ImGui::SetCursorScreenPos(ImVec2(gutterX, y));
            // Drawn shapes cannot be hovered, so an invisible button over the gutter carries the
            // tooltip. The line number in its label gives each marked line its own ImGui ID.
            ImGui::InvisibleButton(probe.c_str(), ImVec2(gutter, lineHeight));
            uiprobe::note(probe.c_str());
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", messages.c_str());
        }
    }
    // The widget draws its cursor in the text colour, which is hidden: draw it here.
    if (codeActive) {
        // lineOf counts from 1, while `now` is indexed from 0.
        const int cursorLine = document.lineOf(static_cast<std::size_t>(cursor)) - 1;
        if (cursorLine >= 0 && cursorLine < static_cast<int>(now.size())) {
            const std::size_t start = now[cursorLine];
            const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(cursor), buffer.size());
            const float cx = textOrigin.x + ImGui::CalcTextSize(buffer.data() + start, buffer.data() + at).x;
            const float cy = textOrigin.y + cursorLine * lineHeight;
            // Visible for the first 0.6 of every second: shown at 12.5, hidden at 12.7.
            const bool blinkOn = std::fmod(seconds, 1.0) < 0.6;
            if (blinkOn)
                draw->AddLine(ImVec2(cx, cy), ImVec2(cx, cy + lineHeight), IM_COL32(240, 240, 240, 255),
                              std::max(1.f, uiScale));
            // Keep the cursor's line in view as the user types or moves.
            const float top = cy - topLeft.y;
            // Subtracting topLeft.y, which already contains the scroll, turns the screen position
            // into one within the content, so it can be compared with scrollY.
            if (top < scrollY || top + lineHeight > scrollY + area.y)
                scrollToLine = cursorLine + 1;
        }
    }
    if (scrollToLine > 0) {
        const float target = (scrollToLine - 1) * lineHeight + (textOrigin.y - topLeft.y);
        if (target < scrollY || target + lineHeight > scrollY + area.y)
            ImGui::SetScrollY(std::max(0.f, target - area.y * 0.5f));
        scrollToLine = 0;
    }
    ImGui::EndChild();
}

// Picks the item whose uniform values are shown and edited: the selected one if it uses this
// shader, otherwise the first user in the map's order, or null if there is none. The pointer
// refers to the scene's own string, so copy the name before changing the items.
const std::string* ShaderEditorWindow::valuesItem(Scene& scene) const {
    const Asset* asset = scene.assets.find(document.assetName);
    if (!asset)
        return nullptr;
    const Object* selected = scene.items.find(scene.selectedName);
    if (selected && usesAsset(*selected, asset))
        return &scene.selectedName;
    for (const auto& [name, item] : scene.items)
        if (usesAsset(item, asset))
            return &name;
    return nullptr;
}

void ShaderEditorWindow::drawPreview(Scene& scene, float uiScale, double seconds) {
    const unsigned side = static_cast<unsigned>(PreviewSide * std::max(0.5f, uiScale));
    ImGui::SetNextItemWidth(static_cast<float>(side));
    const int source = static_cast<int>(previewSource);
    if (ImGui::BeginCombo("##preview on", PreviewSourceNames[source])) {
        for (int i = 0; i < 3; ++i) {
            if (ImGui::Selectable(PreviewSourceNames[i], i == source))
                previewSource = static_cast<PreviewSource>(i);
            uiprobe::note(PreviewSourceNames[i]);
        }
        ImGui::EndCombo();
    }
    uiprobe::note("Preview on");
    if (previewSource == PreviewSource::Texture) {
        // Forgets a chosen texture whose asset no longer exists, so the combo falls back to its
        // placeholder.
        if (!scene.assets.find(previewTexture))
            previewTexture.clear();
        ImGui::SetNextItemWidth(static_cast<float>(side));
        if (ImGui::BeginCombo("##preview texture", previewTexture.empty() ? "(texture)" : previewTexture.c_str())) {
            for (const auto& [name, entry] : scene.assets) {
                if (entry.kind != KindTexture)
                    continue;
                if (ImGui::Selectable(name.c_str(), name == previewTexture))
                    previewTexture = name;
                uiprobe::note(name.c_str());
            }
            ImGui::EndCombo();
        }
        uiprobe::note("Preview texture");
    }

    // The target is recreated only when the UI scale changes its size. If that fails, no image is
    // drawn in this frame.
    if (previewTarget.getSize().x != side && !previewTarget.create(side, side))
        return;
    previewTarget.clear(sf::Color(40, 40, 46));
    // The target outlives the frame, so the view fitted to an item last time has to be reset
    // before a plain quad is drawn.
    previewTarget.setView(previewTarget.getDefaultView());
    sf::RenderStates states;
    if (previewReady) {
        // The values of the item the window shows, for the uniforms the
        // previewed text declares; "time" runs.
        const Asset* asset = scene.assets.find(document.assetName);
        const std::string* itemName = valuesItem(scene);
        if (Object* item = itemName ? scene.items.find(*itemName) : nullptr; item && asset) {
            const std::vector<std::uint8_t>& values =
                document.kind == KindVertexShader ? item->vertexValues : item->fragmentValues;
            // The stored values follow the asset's uniform lists, not the edited text. The shorter
            // list sets the limit, so that an index is valid in both.
            const int count = static_cast<int>(std::min(asset->uniformNames.size(), asset->uniformTypes.size()));
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* slot = uniformSlot(values, *asset, i);
                if (slot && std::find(previewUniforms.begin(), previewUniforms.end(), asset->uniformNames[i]) !=
                                previewUniforms.end())
                    applyUniform(*asset, i, slot, previewShader);
            }
        }
        // Set after the stored values, so the running clock replaces a value stored for "time".
        if (std::find(previewUniforms.begin(), previewUniforms.end(), "time") != previewUniforms.end())
            previewShader.setUniform("time", static_cast<float>(seconds));
        states.shader = &previewShader;
    }
    const float edge = static_cast<float>(side);
    sf::RectangleShape quad(sf::Vector2f(edge, edge));
    const Object* selected = scene.items.find(scene.selectedName);
    const Asset* asset = scene.assets.find(document.assetName);
    bool drawn = false;
    if (previewSource == PreviewSource::SelectedItem && selected && asset && usesAsset(*selected, asset) &&
        selected->hasDrawable()) {
        // The item itself, fitted into the preview: its bounds under its transform.
        sf::FloatRect bounds;
        if (selected->sprite)
            bounds = selected->sprite->getGlobalBounds();
        else
            bounds = selected->drawableTransform().transformRect(selected->outline.getLocalBounds());
        // Something without an area, such as a system with no particles yet, would give a view of
        // size zero. A 128 by 128 square around the item's origin is used instead: an origin at
        // (300, 200) gives a corner at (236, 136).
        if (bounds.width <= 0.f || bounds.height <= 0.f)
            bounds = sf::FloatRect(selected->drawableTransform().transformPoint(0.f, 0.f) - sf::Vector2f(64.f, 64.f),
                                   sf::Vector2f(128.f, 128.f));
        // The view is square like the target, so the item is not stretched, and 1.1 leaves a
        // margin: 100 by 40 gives a view of 110 by 110.
        const float size = std::max(bounds.width, bounds.height) * 1.1f;
        previewTarget.setView(
            sf::View(sf::Vector2f(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f), {size, size}));
        states.blendMode = selected->blendMode;
        // The last case takes the particle system without a test and so relies on hasDrawable()
        // above meaning that one of the three is set.
        const sf::Drawable* drawable = selected->sprite ? static_cast<const sf::Drawable*>(selected->sprite.get())
                                       : selected->tileMap
                                           ? static_cast<const sf::Drawable*>(selected->tileMap.get())
                                           : static_cast<const sf::Drawable*>(selected->particleSystem.get());
        previewTarget.draw(*drawable, states);
        drawn = true;
    } else if (previewSource == PreviewSource::Texture) {
        if (const Asset* texture = scene.assets.find(previewTexture))
            quad.setTexture(&texture->texture, true);
    } else if (previewSource == PreviewSource::SelectedItem && selected && selected->texture && asset &&
               usesAsset(*selected, asset)) {
        quad.setTexture(selected->texture, true);
    }
    // Reached when the item itself was not drawn. Without a texture the quad is plain white, so
    // the shader still has a surface to colour.
    if (!drawn)
        previewTarget.draw(quad, states);
    previewTarget.display();
    ImGui::TextUnformatted(previewReady ? "Preview" : "Preview (does not compile)");
    ImGui::Image(previewTarget, sf::Vector2f(edge, edge));
    uiprobe::note("Preview");
}

// The widgets write into a copy of the item's value bytes, and the whole copy goes through
// scene.edits when something changed. The item is never altered directly, so the edit layer sees
// each change.
void ShaderEditorWindow::drawUniforms(Scene& scene) {
    const Asset* asset = scene.assets.find(document.assetName);
    const std::string* itemName = valuesItem(scene);
    Object* item = itemName ? scene.items.find(*itemName) : nullptr;
    if (!asset || !item) {
        ImGui::TextDisabled("No item uses this shader");
        return;
    }
    const std::string name = *itemName; // the edit below may change the map
    ImGui::Text("Uniforms of %s", name.c_str());
    const ShaderStage stage = document.kind == KindVertexShader ? ShaderStage::Vertex : ShaderStage::Fragment;
    std::vector<std::uint8_t> edited = stage == ShaderStage::Vertex ? item->vertexValues : item->fragmentValues;
    int changed = 0;
    const int count = static_cast<int>(std::min(asset->uniformNames.size(), asset->uniformTypes.size()));
    for (int i = 0; i < count; ++i) {
        // The slot points into `edited`, which must therefore keep its size during the loop.
        std::uint8_t* slot = uniformSlot(edited, *asset, i);
        if (!slot)
            continue;
        ImGui::PushID(i);
        // Unlike ||, |= does not short-circuit, so the remaining widgets are still drawn after one
        // reports a change.
        changed |=
            uniformWidget(asset->uniformNames[i].c_str(), static_cast<UniformType>(asset->uniformTypes[i]), slot);
        ImGui::PopID();
    }
    // The item is looked up again by name, because the pointer from before the edit may no longer
    // be valid.
    if (changed && scene.edits.setUniformValues(name, stage, edited).changed)
        if (Object* target = scene.items.find(name))
            applyItemUniforms(*target); // the item shows the value at once
}

void ShaderEditorWindow::draw(Scene& scene, float uiScale, double seconds) {
    // Cleared before the early returns, so a hidden or collapsed window does not go on reporting
    // focus.
    focused = false;
    if (!visible)
        return;
    if (!scene.assets.find(document.assetName)) {
        close(); // the asset was deleted
        return;
    }
    ImGui::SetNextWindowSize(ImVec2(760.f * uiScale, 460.f * uiScale), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(1.f);
    bool keepOpen = true;
    // ImGui needs End() even when Begin() returns false. While the window is collapsed nothing
    // below runs, so a waiting auto apply stays pending until it is expanded.
    if (!ImGui::Begin("Shader editor", &keepOpen)) {
        ImGui::End();
        visible = keepOpen;
        return;
    }
    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    InputState& input = InputState::get();
    if (focused && input.controlDown() && input.pressed(sf::Keyboard::S))
        save(scene);
    drawToolBar(scene, seconds);
    // Reserves the preview's width plus two spacings for the right column; at scale 1 with a
    // spacing of 8 that is 208. The code takes the rest, but at least 100.
    const float previewWidth = PreviewSide * std::max(0.5f, uiScale) + ImGui::GetStyle().ItemSpacing.x * 2.f;
    ImGui::BeginChild("##left", ImVec2(std::max(100.f, ImGui::GetContentRegionAvail().x - previewWidth), 0.f));
    drawCode(seconds, uiScale);
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("##right", ImVec2(0.f, 0.f));
    drawPreview(scene, uiScale, seconds);
    drawUniforms(scene);
    ImGui::EndChild();
    ImGui::End();
    // The title bar's close button only hides the window. The document is not closed here, unlike
    // in close().
    visible = keepOpen;
    applyWhileTyping(scene, seconds);
}
