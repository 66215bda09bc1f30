/*
 * Takes the editor from a level file name to an exit status. runEditor settles the folders and
 * enters the working folder before an Editor exists, then hands the same StartFolders to
 * useStartFolders before startUp and to openStartLevel after it. A failure up to the folder change
 * returns 1; the later paths return 0.
 */
#include "app/Launch.h"

#include <iostream>
#include <unistd.h>

#include "app/Editor.h"
#include "appearance/Layouts.h"

namespace orn {

void useStartFolders(Editor& editor, const StartFolders& folders) {
    editor.settingsFile = folders.settingsFile();
    setLayoutFolder(folders.layoutFolder());
}

void openStartLevel(Editor& editor, const StartFolders& folders) {
    if (!folders.levelMessage.empty()) {
        editor.buffers.message = folders.levelMessage;
        editor.buffers.messageState = StateSetup;
    }
    // In a state other than Setup or the update notice, the level is not opened and the state
    // stays as start-up left it.
    if ((folders.levelPath.empty() && folders.levelFile.empty()) ||
        (editor.state != StateSetup && editor.state != StateUpdate))
        return;
    // Remembered now because opening changes the state; when openLevelFile fails, the function
    // returns in StateSetup and the notice is not put back.
    const bool updateNotice = editor.state == StateUpdate;
    if (!folders.levelFile.empty()) {
        if (!editor.openLevelFile(folders.levelFile)) {
            std::cerr << "ORN: " << editor.buffers.message << '\n';
            return;
        }
    } else {
        editor.openLevel(folders.levelPath, true);
    }
    if (updateNotice) {
        // The notice closes onto the level instead of the Setup dialog.
        editor.state = StateUpdate;
        editor.returnToSetup = false;
    }
}

int runEditor(const std::string& levelFile) {
    const StartFolders folders = chooseStartFolders(currentEnvironment(), levelFile);
    if (!folders.notice.empty())
        std::cerr << folders.notice << '\n';
    if (!folders.levelMessage.empty())
        std::cerr << "ORN: " << folders.levelMessage << '\n';
    std::string problem;
    if (!prepareStartFolders(folders, problem)) {
        std::cerr << problem << '\n';
        return 1;
    }
    if (chdir(folders.workingFolder.c_str()) != 0) {
        std::cerr << "ORN cannot work in " << folders.workingFolder << ".\n";
        return 1;
    }
    Editor editor;
    useStartFolders(editor, folders);
    if (!editor.startUp())
        return 0; // a required resource is missing: the editor ends quietly, as always
    openStartLevel(editor, folders);
    editor.mainLoop();
    editor.shutDown();
    return 0;
}

} // namespace orn
