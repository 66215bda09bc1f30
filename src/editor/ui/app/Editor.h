#pragma once
// Editor: the application object. It is the render window itself, owns every
// long-lived object (scene, panels, settings, resources), performs the
// start-up sequence, runs the frame loop until the window closes, and writes
// the settings and the active window layout back at exit.
//
// Index:
//   lifecycle      run = startUp + mainLoop + shutDown; pass = one loop pass
//   events         processEvent (the one step every window event takes;
//                  tests feed synthetic events through injectEvent)
//   state          EditorState, resources, Main view camera, dialogs' buffers
//   parts          menu bar (MenuBar.cpp), Main view (scene/MainViewUI.cpp),
//                  dialogs (SetupDialog.cpp, ItemDialogs.cpp, ShellDialogs.cpp,
//                  FileDialogs.cpp, SettingsDialog.cpp, TmxDialogs.cpp), window re-creation and
//                  layouts (appearance/WindowUI.cpp)
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Event.hpp>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/BackgroundWork.h"
#include "app/DialogBuffer.h"
#include "app/DialogHost.h"
#include "app/EditorState.h"
#include "app/FileTargets.h"
#include "app/FramePacer.h"
#include "app/LevelLock.h"
#include "app/Settings.h"
#include "app/TmxDialogState.h"
#include "app/TmxDialogs.h"
#include "app/TypesDialog.h"
#include "files/FilesPanelUI.h"
#include "model/TimeSource.h"
#include "particles/ParticlePreviewUI.h"
#include "scene/Autosave.h"
#include "scene/Camera.h"
#include "scene/SceneUI.h"
#include "scene/TileMapLines.h"
#include "scene/TransformType.h"
#include "shaders/ShaderEditorUI.h"
#include "update/UpdateCheck.h"

struct ImGuiContext;

class Editor : public sf::RenderWindow, public DialogHost {
public:
    Editor();
    ~Editor() override;

    // ---- lifecycle ----
    // Start-up, frame loop, shutdown. Returns when the window has closed.
    void run();
    // Start-up steps up to the frame loop. False when a required resource is
    // missing: the process must then end with status 0 without writing anything.
    bool startUp();
    // The frame loop: passes until the window closes.
    void mainLoop();
    // One pass of the frame loop. Returns false once the window is closed.
    bool pass();
    // After the loop: writes "sett.txt" and the active layout, shuts ImGui down.
    void shutDown();
    // Shuts the binding down and destroys the editor's ImGui context (once).
    void releaseImGui();

    // ---- events ----
    // The one step every window event takes: ImGui, the close request, InputState.
    void processEvent(const sf::Event& event);
    // Queues a synthetic event for the next pass (tests drive the editor so).
    void injectEvent(const sf::Event& event) { injectedEvents.push_back(event); }
    // Whether the window's own focus events count (always in the program). A
    // test that drives the editor by injected events alone turns this off: on
    // a display shared with other programs' windows the focus moves at
    // random, and an editor without focus draws nothing.
    bool followWindowFocus = true;

    // ---- settings ("sett.txt") ----
    void loadSettings();
    // Writes "sett.txt"; false, with the reason, when it could not be written.
    bool saveSettings(std::string* reason = nullptr);
    // Where "sett.txt" is: the working folder's, unless start-up chose the
    // per-user configuration folder.
    std::string settingsFile = "sett.txt";

    // ---- window and layouts ----
    // Closes and re-creates the window with the current width, height and
    // borderless settings, rescaling the panels and the three layout files.
    void recreateWindow();
    // Applies the vertical-sync setting to the window.
    void applyVerticalSync();

    // ---- update check ----
    bool checkForUpdate();

    // ---- per-frame parts ----
    void drawMenuBar();
    void drawMainView(sf::RenderTexture& target);
    void drawDialogs();

    // Saves the level; records the result for the menu ("Saved" / "Save failed").
    // Nothing is written while no level is open (a question showing before
    // one opens) or the level is open read-only. When the project file changed
    // on disk since it was read or last saved, the save waits for the user's
    // answer ("Level changed on disk"), unless `overwrite`. True when saved.
    bool saveProject(bool overwrite = false);
    // Leaves the open level (the window is closing): its lock goes.
    void leaveLevel();
    // Gives up the lock taken for the level at `path` that was not opened after all.
    void releaseLockOf(const std::string& path);
    // The selected items to the system clipboard as a level fragment (and,
    // with `cut`, deleted as one step). False when no item is selected.
    bool copySelection(bool cut);
    // Pastes the clipboard's fragment at the mouse in the Main view (its
    // middle when the mouse is elsewhere), or where the items were with
    // `inPlace`; the pasted items are selected. Other text is ignored with a notice.
    bool pasteClipboard(bool inPlace);
    // A paste waiting for the answer to "Copy files into level": the
    // fragment, where it goes, and the files outside the level's folder it
    // names with the places their copies would take.
    struct PendingPaste {
        std::string text;
        bool inPlace = false;
        sf::Vector2f at;
        std::vector<std::string> files;
        std::map<std::string, std::string> places;
    } pendingPaste;
    // Pastes pendingPaste, its files' copies named by `placed`.
    bool finishPaste(const std::map<std::string, std::string>& placed);
    // A line the menu bar shows for NoticeDuration of editor time ("Copied 2
    // items"); its end wakes an idle frame loop, so it goes even without input.
    void showNotice(const std::string& text);
    // The notice while it shows, empty otherwise.
    std::string shownNotice() const;
    static constexpr float NoticeSeconds = 3.f;
    std::string notice;
    sf::Time noticeSince; // editor time it was shown at
    // Opens a level folder: the Files panel, the scene (when `load`), the buffers.
    // A newer recovery file is offered first ("Recover level"). A project file
    // that is not read completely opens with its report (StateLoadReport); one
    // that is refused as a whole opens nothing and the Setup dialog says why.
    void openLevel(const std::string& path, bool load);
    // Makes `path` the open level's folder: project path, Files panel, buffers.
    void enterLevel(const std::string& path);
    // Opens the shader editor on a request of the panels (see Editor.cpp).
    void openShaderEditorOnRequest();
    void openParticlePreviewOnRequest();
    // Reads `fileName` (the project file or its recovery file) as the level
    // at `path`, as openLevel does; the history starts afresh, and a
    // `recovered` level starts with unsaved changes. False when the file was
    // refused (nothing opened; back in the Setup dialog, which says why).
    // A project file of `backgroundReadBytes` or more is read on a thread of
    // its own while "Opening level" shows how far it has come; the level then
    // opens as it would have (the return value is then true: being opened).
    bool loadLevel(const std::string& fileName, const std::string& path, bool recovered);
    // Files at least this large (a project file, a TMX map) are read on a
    // thread of their own, with their progress shown, instead of in one frame.
    std::uint64_t backgroundReadBytes = std::uint64_t(4) << 20;
    // Called on the worker thread before a background read begins, with the
    // work's stop request (tests hold the work there to look at the window
    // while it runs); none in the program.
    std::function<void(const std::atomic<bool>& stop)> beforeBackgroundRead;
    // The level being read on its thread ("Opening level"), and what opens when it is done.
    struct LevelLoading {
        orn::BackgroundWork<LevelModel::ReadFile, projectfile::ParseProgress> work;
        std::string fileName, path;
        bool recovered = false;
    } levelLoading;
    // Shown by "Recover level" once the level being read has opened: its
    // recovery file could not be read.
    std::string recoveryNote;
    // Chooses `resourceFolder` when none is set (app/Resources.h), telling
    // on standard error what was missing where. False when no folder has them all.
    bool findResources();
    // Absolute path of the resource file `name` ("FileIcons.png").
    std::string resourcePath(const std::string& name) const;
    // Rebuilds ImGui's font at the current font pixel size.
    void rebuildFont();

    // ---- levels (LevelMenu.cpp) ----
    // What the Level menu, the Setup dialog and the picker ask for; the save
    // prompt goes first while the open level has unsaved changes.
    enum class LevelAction { None, Open, Create, Close };
    struct PendingLevelAction {
        LevelAction action = LevelAction::None;
        std::string file; // Open: the project file; Create: the "Projects" folder
        std::string name; // Create: the new level's name
    } pendingLevel;
    // Asks for `action`: done now when no level is open or the open one is
    // saved, otherwise after the save prompt ("Save" / "Don't save").
    void requestLevelAction(LevelAction action, const std::string& file = std::string(),
                            const std::string& name = std::string());
    // Carries out the pending action (the open level is left as it is on disk).
    void carryOutLevelAction();
    // Opens the level of project file `file` (absolute, or from the current
    // working folder) wherever it lies: its root becomes the working folder.
    // False (back in the Setup dialog, which says why) when it cannot be opened.
    bool openLevelFile(const std::string& file);
    // Leaves the open level for the Setup dialog (no save: asked before).
    void closeLevel();
    // Makes `root` the process's working folder (the level's files are named
    // from it). False, with `message`, when it cannot be entered.
    bool useLevelRoot(const std::string& root, std::string& message);
    // The open level's project file, absolute; empty without a level.
    std::string openLevelFileName() const;
    std::string levelRoot;                 // the working folder now (absolute)
    std::vector<std::string> recentLevels; // newest first (app/RecentLevels.h)
    std::string recentLevelsFile;          // beside "sett.txt"
    // The "Open level" picker: the folder shown, the entry chosen, the typed path.
    struct LevelPickerState {
        std::string folder;
        std::string chosen;
        std::string typed = std::string(1024, '\0');
        EditorStateValue returnState = StateNone; // where Cancel goes (Setup or the level)
    } picker;
    std::string newLevelFolder = std::string(1024, '\0'); // "New level"'s "Projects" folder
    // "Add files": the folder browsed, the files chosen in it (absolute), and
    // the names a copy would replace while the question stands.
    struct AddFilesState {
        std::string folder;
        std::vector<std::string> chosen;
        std::vector<std::string> inTheWay;
    } addFiles;

    // ---- state (declaration order matters: the scene refers to the gizmo and settings) ----
    sf::RenderTexture renderTexture;
    EditorStateValue state = StateSetup;
    std::unordered_map<std::string, sf::Texture> textures; // "files", "origin"
    std::unordered_map<std::string, sf::Text> texts;       // "fileunder"
    std::unordered_map<std::string, sf::Font> fonts;       // "default"
    FilesPanel files;
    // The "Shader editor" window (one shader of the level at a time).
    ShaderEditorWindow shaderEditor;
    ParticlePreviewWindow particlePreview;
    TileMapLines grid;
    orn::EditorSettings settings;
    TransformType gizmo;
    SceneUI scene;
    Camera camera;                // the Main view's centre, zoom and image rectangle
    bool mainViewHovered = false; // the cursor is over the level's image in the Main view
    sf::Vector2i gridSize{10, 10};
    sf::Vector2i gridSizeEdit{0, 0};
    bool gridSizeEditTaken = false;
    GestureSnap gizmoSnap;       // the gizmo drag under way, snapped
    sf::Vector2f selectionPivot; // centre the gizmo turns and scales several selected items about
    // The items a gizmo drag under way moves, taken when it starts: the
    // selection does not change during a drag, and walking every item for
    // it each frame of a drag of thousands is what made the frames slow.
    std::vector<std::string> gizmoNames;
    std::string projectPath;
    // The folder the editor started in (absolute): the Setup dialog lists its
    // "Projects". A level elsewhere makes its root the working folder while it is open.
    std::string homeFolder;
    // The editor's own images and font (absolute; chosen at start-up).
    std::string resourceFolder;
    bool layoutFolderSetHere = false; // start-up named the layouts' folder (given back at the end)
    // Autosave of the open level, on the editor's time (timeSource).
    orn::Autosave autosave;
    bool recoveryFailed = false; // "Recover level" shows why the recovery file could not be read
    // A question about the level being opened is showing ("Recover level",
    // "Level in use"), or it was refused: no level is open, so nothing saves,
    // autosaves or asks to save on closing until a level is read, recovered or
    // made.
    bool questionPending = false;
    bool levelOpen() const { return !projectPath.empty() && !questionPending; }
    bool holdsLock = false;         // this editor holds the level's lock file
    bool readOnly = false;          // opened read-only beside another editor: saving is refused
    orn::LockOwner lockOwner;       // who holds the lock of the level being opened
    std::string levelInUse;         // the level "Level in use" asks about
    std::string recoveryOffered;    // the recovery file "Recover level" offers
    std::string recoveredFrom;      // the recovery file the open level came from (removed by a save)
    orn::FileFingerprint diskPrint; // the project file as last read or written
    bool closeAfterSave = false;    // "Level changed on disk" was asked by the save prompt
    bool returnToSetup = true;
    sf::Vector2f dropPosition;
    bool fontRebuildRequested = false;
    sf::Image icon;
    std::unique_ptr<sf::Texture> background;
    int addItemKind = 0;
    orn::MarkerShape addMarkerShape = orn::MarkerShape::Point;
    TypesDialogState typesDialog; // "Types" (TypesDialog.h)
    // Markers in the Main view.
    bool showMarkers = true;                          // "Show markers": drawn (while "Grid" is on too)
    std::optional<orn::MarkerShape> placeMarkerShape; // a click in the view adds a marker of this shape
    bool markerLeftHeld = false;                      // the left button was down last frame
    bool placingRelease = false;                      // a click placed a marker: its release is not a pick
    struct HandleDrag {
        enum class Kind { None, Vertex, Size, Point } kind = Kind::None;
        std::string item;
        std::size_t vertex = 0; // Vertex: its index
        std::string property;   // Point: the property's name
    } handleDrag;
    // The vertex of a polygon or polyline marker last pressed (Delete removes
    // it while its marker is the one selected entry); empty item: none.
    struct ChosenVertex {
        std::string item;
        std::size_t vertex = 0;
    } chosenVertex;
    // Delete removes the chosen vertex (a polygon keeps 3, a polyline 2).
    void vertexKeys(bool levelKeys);
    // The edge of the selected polygon or polyline marker within reach of
    // `cursorWorld` (a double-click there inserts a vertex): its index (from
    // vertex `edge` to the next) and the point on it nearest the cursor.
    bool edgeUnder(sf::Vector2f cursorWorld, std::size_t& edge, sf::Vector2f& on) const;
    int addExternalItemKind = 0;

    // Update check: the server (host and path kept scrambled until used) and its answer.
    std::string updateHostScrambled;
    std::string updatePathScrambled;
    unsigned short updatePort = 0;
    sf::Time updateWait = sf::seconds(1.f); // how long the check waits for the answer
    UpdateInfo updateInfo;

    // The editor's time: real in the program; tests drive it by hand. Every
    // clock below and the scene's read it.
    orn::TimeSource timeSource;

    // Menu bar: frame clock and time since the last save; the last save's result.
    orn::Stopwatch menuClock{timeSource};
    bool menuClockStarted = false;
    sf::Time timeSinceSave = sf::seconds(1.f);
    bool lastSaveFailed = false;
    std::string lastSaveReason;            // why the last save failed
    unsigned long long lastSaveChange = 0; // the history's change count at the last save (failed ones too)

    // What the project file's reader left out when the level opened, shown
    // by the "Level report" dialog (once, after any shader error), and the
    // file as it was, written beside it as "<level>.orn.bak" before the first
    // save replaces it.
    std::vector<std::string> loadReportLines;
    bool loadReportPending = false;
    bool loadReportDropsData = false;
    std::string levelBackup;
    std::string statusText;

    // Frame loop.
    bool fullscreen = false;
    int dialogShownLastFrame = StateNone; // the dialog drawn in the previous frame (its content sizes it)
    float anchoredDialogTop = -1.f;       // "New object"'s top while it stays open
    orn::Stopwatch frameClock{timeSource};
    sf::Time frameTime;
    std::deque<sf::Event> injectedEvents;
    // Whether a pass draws: only while something can change the picture
    // (app/core/FramePacer.h); otherwise it runs the paced checks and waits.
    orn::FramePacer pacer;
    ImGuiContext* imguiContext = nullptr; // made in startUp, destroyed by releaseImGui
    bool loopStarted = false;

    // Dialogs' shared 256-character buffers and values (they keep their text between openings).
    // Each text buffer is 256 zero characters from the start, so a level opened
    // before the first frame (given on the command line) keeps its folder in them.
    struct DialogBuffers {
        std::string levelName = std::string(256, '\0');
        std::string location = std::string(256, '\0');
        std::string import = std::string(256, '\0');
        std::string itemName = std::string(256, '\0');
        std::string fileItemName = std::string(256, '\0');
        std::string textureChoice = std::string(256, '\0');
        std::array<int, 2> tileSizeInput{0, 0};
        std::array<int, 2> mapSizeInput{0, 0};
        int assetTypeIndex = 0;
        int shaderTypeIndex = 0;
        std::array<int, 2> imageSizeInput{0, 0};
        bool textureSizeIsImageSize = false;
        std::string exportName = std::string(256, '\0'); // "Export"'s file name, fitted when it opens
        bool exportPrepared = false;                     // the name was fitted for the Export showing now
        std::string message;                             // a line the current dialog shows to explain a refusal
        EditorStateValue messageState = StateNone;       // the dialog the message belongs to
    } buffers;

    // The question a writing dialog asks before replacing a file.
    orn::ReplaceQuestion replaceQuestion;

    // The TMX dialogs and the tileset packing of "New object" (TmxDialogs.cpp).
    TmxDialogState tmxDialogs;

    // "Set origin" picker.
    struct OriginPicker {
        bool ready = false;
        sf::RenderTexture target;
        sf::Sprite preview, marker;
        sf::View view;
        bool hasTexture = false;
        bool pressed = false; // the left button went down while the picker showed
    } originPicker;

private:
    // What the last pass saw of the state the picture shows, for noticing a
    // change no event announced (a dialog opened by a check, a level read).
    struct ShownState {
        std::optional<EditorStateValue> state; // none: nothing seen yet
        sf::Vector2f cameraCentre;
        float zoom = 0.f;
        sf::Vector2u windowSize;
        unsigned long long levelChanges = 0;
        std::size_t items = 0, assets = 0;
        std::optional<EntryKind> selectedKind;
        std::string selectedName, projectPath, folder;
        std::size_t fileEntries = 0, shaderErrorSize = 0;
        bool loadReportPending = false;
        unsigned autosaves = 0;
        bool autosaveWriting = false;
        // The menu bar's warnings: a failed save or autosave, read-only.
        std::string autosaveFailure, saveFailure;
        bool readOnly = false;
        std::size_t selectedItems = 0; // Shift+click and the band change the selection's size
        std::string notice;            // the menu bar's notice comes and goes
        bool operator==(const ShownState& o) const;
    } shown;
    ShownState currentShownState() const;
    // The steps of a pass that keep their own pace whether or not it draws
    // (thumbnails arriving, the shader-file check); each wakes the pacer
    // when it changed what the window shows.
    void pacedChecks(sf::Time now);
    // Whether the picture changes every frame now (particles, shader time, a
    // held button or key).
    bool animating() const;

    // Parts of the Main view (scene/MainViewUI.cpp), in the order drawMainView runs them.
    void drawMainViewToolbar(bool keysOverView);
    // The gizmo's tools as buttons of the toolbar, and the tooltip of the handle under the resting mouse.
    void drawGizmoToolButtons();
    void gizmoHandleTooltip(bool gizmoHovered);
    int restingHandle = -1; // the gizmo handle the mouse rests on, -1 none
    sf::Time handleRest;    // how long it has rested there
    // Markers in the Main view (MarkersUI.cpp): "Show markers" and the shape
    // "Place markers by clicking" puts down (in the "Add item" menu); handles of the selected entry's vertices and
    // point properties, dragged with the left button, and a click placing a marker (true while either takes the mouse);
    // the outlines with their names.
    void drawMarkerMenu();
    // "Types" (TypesDialog.cpp): the level's item types and their default
    // properties; the table saved to or loaded from a types file.
    bool useMarkerHandles(bool windowHovered, sf::Vector2f cursorWorld);
    void drawMarkers(sf::RenderTarget& target);
    // Tile edit mode (TilePreviewUI.cpp): the cells the brush or the gesture
    // under way would paint, drawn lightly over the map, with outlines of the
    // cell under the cursor and of the region marked for Ctrl+C.
    void drawTilePreview(sf::RenderTarget& target);
    std::unique_ptr<TileMap> tilePreviewMap;
    sf::Vector2f placeMainViewImage(sf::RenderTexture& target);
    void moveCamera(bool windowHovered, bool levelKeys);
    void selectionKeys(bool levelKeys);
    void nudgeKeys(bool levelKeys);
    // ---- clipboard (ClipboardUI.cpp) ----
    // Ctrl+C, Ctrl+X, Ctrl+V (at the mouse) and Ctrl+Shift+V (in place).
    void clipboardKeys();
    bool clipboardKeysActive() const;
    bool useGizmo(bool windowHovered, bool levelKeys, sf::Vector2f cursorWorld);
    void renderLevel(sf::RenderTexture& target, bool gizmoShown);
    void acceptFileDrop(sf::Vector2f cursorWorld);

    void drawSetupDialog();

public:
    // The folder holding the example level ("Projects/example.orn"), empty when none is found.
    std::string exampleLevelRoot() const;

private:
    // Level and Help menus and their dialogs (LevelMenu.cpp, HelpMenu.cpp).
    void drawLevelMenu();
    void drawRecentLevels(bool inMenu);
    void drawOpenLevelDialog();
    // The folder pickers' "Up" and "Start folder" buttons: which was pressed.
    struct FolderButtons {
        bool up = false;
        bool home = false;
    };
    FolderButtons drawFolderButtons();
    void drawNewLevelDialog();
    void showOpenLevelPicker();
    void drawHelpMenu();
    void drawShortcutsDialog();
    void drawAddFilesDialog();
    void drawCopyFilesDialog();
    void levelKeys();
    void drawAddItemDialog();
    void drawAddExternalDialog();
    void drawNewObjectDialog();
    void newObjectFromImage(const std::string& path);
    void newObjectFromShader(const std::string& path);
    void newObjectFromItemFile(const std::string& path, FileKind kind);
    void finishNewObject();
    void drawSetOriginDialog();
    void drawSaveDialog();
    void drawRecoverDialog();
    void drawLevelInUseDialog();
    // "Opening level": the progress of a level read on its thread; Cancel (Escape) stops it.
    void drawOpeningLevelDialog();
    // The level read (in this frame, or on its thread) opened as loadLevel describes.
    bool finishLoading(LevelModel::ReadFile read, const std::string& fileName, const std::string& path, bool recovered,
                       bool inBackground);
    // Takes a level read on its thread once it is done.
    void pollLevelLoading();
    void drawDiskChangedDialog();
    // Goes on opening the level at `path` once its lock is settled: offers
    // unsaved work of a recovery file, else reads the project file.
    void continueOpening(const std::string& path);
    void drawAboutDialog();
    void drawUpdateDialog();
    void drawUnknownFileDialog();
    void drawSettingsDialog();
    void drawExportDialog();
    void drawImportDialog();
    void drawShaderImageDialog();
    void drawShaderErrorDialog();
    void drawLoadReportDialog();
    // What the TMX dialogs (TmxDialogs.h) work on.
    tmxdialogs::Context tmxContext();
    // The "Shader error" dialog's size in window pixels: `ruleSize` (the size
    // rule at the UI scale), grown to show the whole message and its buttons in
    // the current font, and at most the window's size.
    sf::Vector2f fitShaderErrorDialog(sf::Vector2f ruleSize) const;
    void closeUpdateNotice();
    // For a dialog about to write `path` (`requested`: its action ran this
    // frame): true when the file is to be written now, because nothing is
    // there or the user chose "Replace". Otherwise it asks, drawing
    // "Replace" / "Cancel" below the dialog's buttons for as long as the
    // question stands. Called every frame the dialog shows.
    bool writeConfirmed(bool requested, const std::string& path) override;
    void showDialogMessage() override;
    void setDialogMessage(const std::string& text) override;
    EditorStateValue shownDialog() const override { return state; }
    void closeDialog() override;
    float uiScale() const override { return settings.uiScale; }
    void toggleFullscreen();
    void createWindow();
};

// The process-wide theme index (an entry of orn::ThemeNames).
int& themeIndex();
