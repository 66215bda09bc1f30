#pragma once
// FilesPanel: the "Files" window drawn with ImGui over the Files model (the
// listing, thumbnails and what a double-click does live in the editing
// core); the editor keeps one of these as its Files panel.
#include "files/Files.h"

class FilesPanel : public Files {
public:
    using Files::Files;

    // Draws the window; a double-click or a drop may set `editorState`.
    void draw(float uiScale, EditorStateValue& editorState);
};
