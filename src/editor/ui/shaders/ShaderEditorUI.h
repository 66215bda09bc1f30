#pragma once
// The "Shader editor" window: one shader asset of the level open for editing,
// with line numbers, GLSL colouring, the compiler's messages at their lines,
// find, an undo of its own, Ctrl+S saving through the safe writer, and a
// preview of the shader on a quad with the "time" uniform running.
//
// Saving rebuilds every item that uses the shader, keeping its uniform
// values as a reload does; with "Auto apply" on, a pause in typing compiles
// the text and, when it compiles, gives it to those items before it is saved.
// The document (text, undo, find, checking) is the editing core's
// ShaderDocument; this file only draws it and hands it what was typed.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <string>

#include "shaders/ShaderDocument.h"

class Scene;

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

private:
    void save(Scene& scene);
    void applyWhileTyping(Scene& scene, double seconds);
    void drawToolBar(Scene& scene, double seconds);
    void drawCode(double seconds, float uiScale);
    void drawPreview(Scene& scene, float uiScale, double seconds);
    void rebuildPreview();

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

    sf::RenderTexture previewTarget;
    sf::Shader previewShader;
    bool previewReady = false;

    friend int shaderEditorCallback(struct ImGuiInputTextCallbackData* data);
};
