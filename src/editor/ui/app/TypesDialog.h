#pragma once
// "Types": the level's item types ("Door", "Enemy", "Spawn") with their
// default properties, drawn over its state record, the level's edits and
// the editor as a DialogHost.
#include <string>

class DialogHost;
class LevelEdits;

struct TypesDialogState {
    std::string newType;                 // name for "Add type"
    std::string shown;                   // the type whose defaults are shown
    std::string file = "types.orntypes"; // the types file, relative to the level folder
    std::string message;                 // what the last save or load did
};

namespace typesdialog {

// The dialog for the level whose folder is `levelFolder` (the types file is a
// path inside it); "Close" and Escape close it.
void draw(TypesDialogState& d, LevelEdits& edits, const std::string& levelFolder, DialogHost& host);

} // namespace typesdialog
