/*
 * Holds one shader stage's text while it is edited, with its undo history and the messages of its
 * last check. Edits change only `current`; `saved` follows when a file is opened or written. Undo
 * steps are whole texts, moved between the two stacks.
 */
#include "shaders/ShaderDocument.h"

#include <algorithm>

#include "io/BoundedReader.h"
#include "shaders/ErrorCapture.h"
#include "shaders/ItemShader.h"

bool ShaderDocument::open(const std::string& asset, EntryKind stageKind, const std::string& file, std::string& why) {
    // Reading into a local first leaves the open document untouched when the file cannot be read.
    std::string content;
    const fileio::ReadResult read = fileio::readFileBounded(file, MaxBytes, content);
    if (!read) {
        why = read.reason;
        return false;
    }
    assetName = asset;
    kind = stageKind;
    path = file;
    current = saved = content;
    undoStack.clear();
    redoStack.clear();
    diagnostics.clear();
    log.clear();
    lastStepOpen = false;
    return true;
}

void ShaderDocument::close() {
    assetName.clear();
    path.clear();
    kind = KindNone;
    current.clear();
    saved.clear();
    undoStack.clear();
    redoStack.clear();
    diagnostics.clear();
    log.clear();
    lastStepOpen = false;
}

void ShaderDocument::edit(const std::string& text, double now) {
    if (text == current)
        return;
    // A new line ends the step it is typed into, so undo goes back line by line.
    const bool newLine = std::count(text.begin(), text.end(), '\n') != std::count(current.begin(), current.end(), '\n');
    // The time runs from the last edit, not from the step's start, so steady typing stays one
    // step. A merged edit pushes nothing, because the top of the stack already holds the text from
    // before the step.
    const bool merge = lastStepOpen && !newLine && now - lastEdit < MergeSeconds;
    if (!merge)
        undoStack.push_back(current);
    redoStack.clear();
    current = text;
    lastEdit = now;
    lastStepOpen = !newLine;
}

bool ShaderDocument::undo() {
    if (undoStack.empty())
        return false;
    redoStack.push_back(current);
    current = undoStack.back();
    undoStack.pop_back();
    // The next edit must start its own step, or the text reached by this undo would not be kept.
    lastStepOpen = false;
    return true;
}

bool ShaderDocument::redo() {
    if (redoStack.empty())
        return false;
    undoStack.push_back(current);
    current = redoStack.back();
    redoStack.pop_back();
    lastStepOpen = false;
    return true;
}

std::size_t ShaderDocument::find(const std::string& query, std::size_t from) const {
    if (query.empty())
        return std::string::npos;
    const std::size_t at = current.find(query, std::min(from, current.size()));
    if (at != std::string::npos)
        return at;
    // Wraps round to the start: "a" in "abc" from 2 is found at 0.
    return current.find(query);
}

int ShaderDocument::lineOf(std::size_t offset) const {
    const std::size_t end = std::min(offset, current.size());
    return 1 + static_cast<int>(std::count(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

fileio::WriteResult ShaderDocument::save() {
    fileio::WriteResult written = fileio::writeFileSafely(path, current);
    if (written)
        saved = current;
    return written;
}

bool ShaderDocument::check() {
    bool compiled = false;
    log.clear();
    {
        ErrorCapture::Silence quiet; // the window shows the messages; none go to the terminal
        ErrorCapture capture(log);
        // Compiles the text as edited, saved or not.
        compiled = testCompileSource(current, kind);
    }
    diagnostics = compiled ? std::vector<shaderlog::Diagnostic>{} : shaderlog::parse(log);
    return compiled;
}
