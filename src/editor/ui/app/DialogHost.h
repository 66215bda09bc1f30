#pragma once
// DialogHost: what a dialog drawn outside the Editor class asks of the editor
// showing it. Such a dialog works on its own state record and on the level's
// core objects it is handed; for the rest (which dialog shows, closing it, the
// message line under its buttons, the question before a file is replaced) it
// has this, and never the Editor itself. The Editor implements it.
#include <string>

#include "app/EditorState.h"

class DialogHost {
public:
    // The dialog showing now.
    virtual EditorStateValue shownDialog() const = 0;
    // Closes the dialog showing: no dialog shows afterwards.
    virtual void closeDialog() = 0;
    // The line the dialog showing explains a refusal or a failure with; it
    // goes when the dialog closes or another one opens.
    virtual void setDialogMessage(const std::string& text) = 0;
    // Draws that line (nothing when the dialog has none).
    virtual void showDialogMessage() = 0;
    // For a dialog about to write `path` (`requested`: its action ran this
    // frame): true when the file is to be written now, because nothing is
    // there or the user chose "Replace"; otherwise asks, for as long as the
    // question stands. Called every frame the dialog shows.
    virtual bool writeConfirmed(bool requested, const std::string& path) = 0;
    // The editor's UI scale (fields and previews grow with it).
    virtual float uiScale() const = 0;

protected:
    ~DialogHost() = default;
};
