#pragma once
// Starting the editor from the command line: the folders it runs in (see
// app/core/StartFolders.h) and the level given to open at start.
#include <string>

#include "app/StartFolders.h"

class Editor;

namespace orn {

// Points the editor's settings file and the layout files at the folders
// chosen; called before its start-up reads them.
void useStartFolders(Editor& editor, const StartFolders& folders);

// Called after start-up: opens the level chosen at start, or has the Setup
// dialog say why the level given could not be opened. The level is read as
// choosing it in the Setup dialog reads it; an update notice found at
// start-up is still shown first and then leads to the level.
void openStartLevel(Editor& editor, const StartFolders& folders);

// The whole run of the editor for `levelFile` (may be empty): chooses and
// prepares the folders, changes into the working folder, runs the editor.
// Returns the process's exit status.
int runEditor(const std::string& levelFile);

} // namespace orn
