#pragma once
// ShaderDocument: one shader file open in the shader editor — its text, an
// undo history of its own (the level's history holds level edits, not
// keystrokes), find, the compiler's messages by line, and saving through the
// safe writer. Window-free: the editor window draws it and hands it what the
// user typed.
#include <cstddef>
#include <string>
#include <vector>

#include "io/SafeWriter.h"
#include "model/EntryKind.h"
#include "shaders/ShaderLog.h"

class ShaderDocument {
public:
    // Typing that pauses less than this (editor seconds) joins one undo step.
    static constexpr double MergeSeconds = 1.0;
    // The largest shader file opened.
    static constexpr std::size_t MaxBytes = std::size_t(4) << 20;

    // Opens the shader asset `asset` (of `kind`) stored at `path`; false with
    // `why` when the file cannot be read (the document is then unchanged).
    bool open(const std::string& asset, EntryKind kind, const std::string& path, std::string& why);
    bool isOpen() const { return !assetName.empty(); }
    void close();

    const std::string& text() const { return current; }
    // The text after the user changed it at editor time `now` (seconds).
    // Typing without a pause of MergeSeconds, and without a new line, is one
    // undo step. An unchanged text does nothing.
    void edit(const std::string& text, double now);
    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    bool undo();
    bool redo();
    // Whether the text differs from the file as last read or saved.
    bool dirty() const { return current != saved; }
    // Editor time of the last change (for a pause before an automatic check).
    double lastEditTime() const { return lastEdit; }

    // Byte offset of the first `query` at or after `from`, searching on from
    // the start when none follows; npos when the text holds none.
    std::size_t find(const std::string& query, std::size_t from) const;
    // Line (1 = first) of byte offset `offset`.
    int lineOf(std::size_t offset) const;

    // Writes the text to the file through the safe writer; the document is
    // clean afterwards when it was written.
    fileio::WriteResult save();

    // Compiles the text as its stage; the compiler's messages become
    // `diagnostics` (empty when it compiled clean). Needs a graphics context.
    bool check();

    std::string assetName; // the level's asset, "" when nothing is open
    EntryKind kind = KindNone;
    std::string path;
    std::vector<shaderlog::Diagnostic> diagnostics;
    std::string log; // the compiler's whole text of the last check

private:
    std::string current, saved;
    std::vector<std::string> undoStack, redoStack;
    double lastEdit = -1e9;
    bool lastStepOpen = false; // the newest undo step may still take more typing
};
