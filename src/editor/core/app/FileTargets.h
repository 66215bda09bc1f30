#pragma once
// Files that dialogs write: whether a write would replace something, the
// question asked before it does, and the name Export proposes.
#include <string>

namespace orn {

// Whether something already holds the name `path` (a file, a folder, a link,
// even one pointing nowhere): writing there replaces it, so the user is asked.
bool writeWouldReplace(const std::string& path);

// Why a dialog must not write `path`, or empty when it may: files are written
// only inside the level's root folder (the working folder, which holds
// "Projects"; links resolved), unless outside files are allowed.
std::string outsideWriteRefusal(const std::string& path);

// The "Replace" / "Cancel" question of one dialog (an EditorState) about one
// file name. It stands until it is answered, the name in the dialog changes,
// or another dialog shows.
class ReplaceQuestion {
public:
    void ask(int dialog, const std::string& path);
    // Whether the question stands for `dialog` with `path` as its file name
    // now; a question about another name or dialog is dropped.
    bool standsFor(int dialog, const std::string& path);
    // Another dialog `dialog` shows (or none): a question of another one goes.
    void keepOnlyFor(int dialog);
    void clear();

private:
    int dialog_ = 0;
    std::string path_;
};

// The file name Export starts with: `current` when it already ends in
// `extension` (".tmap", ".part"; any case) and lies inside the working
// folder, otherwise `folder`/`itemName` followed by `extension` (the name in
// its safe form: no separator or ".." leads the proposal out of `folder`).
std::string exportFileName(const std::string& current, const std::string& folder, const std::string& itemName,
                           const std::string& extension);

} // namespace orn
