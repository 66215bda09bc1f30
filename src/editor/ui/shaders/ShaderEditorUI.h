#pragma once
// The "Shader editor" window: one shader asset of the level open for editing,
// with line numbers, GLSL colouring, the compiler's messages at their lines,
// find, an undo of its own, Ctrl+S saving through the safe writer, a
// preview of the shader (on the selected item, on a chosen texture, or on a
// quad filling the preview) with the "time" uniform running, and beside it
// the widgets of the uniforms of an item using the shader, bound to that
// item's values as in the shader tabs.
//
// Saving rebuilds every item that uses the shader, keeping its uniform
// values as a reload does; with "Auto apply" on, a pause in typing compiles
// the text and, when it compiles, gives it to those items before it is saved.
// The document (text, undo, find, checking) is the editing core's
// ShaderDocument; this file only draws it and hands it what was typed.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "shaders/ShaderDocument.h"

class Scene;
class Object;

// What the preview draws the shader on.
enum class PreviewSource : std::int32_t {
    SelectedItem = 0, // the selected item as the Main view draws it (when it uses the shader)
    Texture,          // a texture asset of the level, on a quad
    FullQuad,         // a quad filling the preview, untextured
};
constexpr const char* PreviewSourceNames[] = {"Selected item", "Texture", "Full-screen quad"};

class ShaderEditorWindow {
public:
    // Opens shader asset `assetName` of `scene` (a fragment or vertex shader
    // whose file can be read); false with `why` otherwise. The window shows
    // from the next frame.
    bool open(Scene& scene, const std::string& assetName, std::string& why);
    // Draws the window while one is open. `seconds` is the editor's time.
    void draw(Scene& scene, float uiScale, double seconds);
    // Whether the window had the keyboard focus in the last frame: Ctrl+S
    // then saves the shader, not the level.
    bool takesSaveKey() const { return visible && focused; }
    // Forgets the document (the level is closing or the asset is gone).
    void close();

    ShaderDocument document;
    bool visible = false;
    bool autoApply = false;
    std::string status; // the last save's outcome, shown under the tool bar
    PreviewSource previewSource = PreviewSource::SelectedItem;
    std::string previewTexture; // the texture asset drawn with PreviewSource::Texture
    // The uniforms the preview's program declares (scanned from the text it
    // was built from): only those are given values.
    std::vector<std::string> previewUniforms;
    sf::RenderTexture previewTarget; // the preview as last drawn

private:
    void save(Scene& scene);
    void applyWhileTyping(Scene& scene, double seconds);
    void drawToolBar(Scene& scene, double seconds);
    void drawCode(double seconds, float uiScale);
    void drawPreview(Scene& scene, float uiScale, double seconds);
    void drawUniforms(Scene& scene);
    void rebuildPreview();
    // The item whose uniform values the window shows and the preview uses:
    // the selected item when it uses the shader, else the first that does.
    const std::string* valuesItem(Scene& scene) const;

    std::string buffer; // the text as the widget edits it
    std::string findText;
    std::size_t findFrom = 0;
    long long selectStart = -1, selectEnd = -1; // a selection to give the widget (find)
    bool focusCode = false;
    bool checkedSinceEdit = true;
    bool focused = false;
    bool tabTyped = false;
    int cursor = 0; // the widget's cursor, byte offset
    bool codeActive = false;
    int scrollToLine = 0;

    sf::Shader previewShader;
    bool previewReady = false;

    friend int shaderEditorCallback(struct ImGuiInputTextCallbackData* data);
};
