#pragma once
// The editor's modal state: which dialog is open. Every panel that opens a
// dialog sets one of these; the values are fixed (0 no dialog, n the dialog
// named by orn::DialogNames[n - 1]). Header-only, so the window-free parts
// can name the dialog they ask for without linking the application.
enum EditorStateValue : int {
    StateNone = 0,
    StateAddItem = 1,
    StateOpen = 2,
    StateSave = 3,
    StateSettings = 4,
    StateNewObject = 5,
    StateUnknownFile = 6,
    StateSetOrigin = 7,
    StateSetup = 8,
    StateShaderImage = 9,
    StateShaderError = 10,
    StateAbout = 11,
    StateExport = 12,
    StateImport = 13,
    StateImportDropped = 14,
    StateAddExternal = 15,
    StateUpdate = 16,
    StateImportTmx = 17,    // a TMX map of the level folder into tile maps
    StateExportTmx = 18,    // the selected tile map as a TMX map
    StateExportAllTmx = 19, // every tile map of the level as one TMX map
    StateLoadReport = 20,   // what the reader left out or changed when a level opened
    StateRecover = 21,      // a level being opened has unsaved work in a recovery file
    StateOpenLevel = 22,    // "Open level": a project file from anywhere on disk
    StateNewLevel = 23,     // "New level": a name and the folder it goes in
    StateShortcuts = 24,    // "Keyboard shortcuts": every key of the editor
    StateLevelInUse = 25,   // a level being opened is open in another editor
    StateDiskChanged = 26,  // the project file changed on disk since it was read or saved
    StateTypes = 27,        // the level's item types with their defaults; a types file saved or loaded
    StateAddFiles = 28,     // "Add files": files from anywhere copied into the Files panel's folder
    StateOpeningLevel = 29, // a large project file is being read: its progress
    StateCopyFiles = 30     // a paste names files outside the level's folder: copy them in first?
};
