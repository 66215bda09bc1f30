// The Editor's lifecycle: start-up, the frame loop, the dialog dispatch and
// shutdown. The per-frame parts and the dialogs live in their own files.
#include "app/Editor.h"
#include "properties/PanelLayoutUI.h"

#include <SFML/System/Sleep.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <imgui.h>
#include <imgui_internal.h>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "ImGuiSFML.h"
#include "app/DialogLayout.h"
#include "app/DialogText.h"
#include "app/FileTargets.h"
#include "app/ModalRules.h"
#include "app/Names.h"
#include "app/RecentLevels.h"
#include "app/Resources.h"
#include "app/Termination.h"
#include "app/TmxDialogs.h"
#include "app/TypesDialog.h"
#include "app/UiProbe.h"
#include "appearance/Layouts.h"
#include "appearance/LayoutsUI.h"
#include "appearance/Themes.h"
#include "io/SafeWriter.h"
#include "scene/InputState.h"

namespace {

constexpr ImGuiWindowFlags DialogFlags =
    ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse;

// Read between frames, so "now" is what the last frame showed.
// A text field has the keys: Escape leaves it (ImGui reverts the edit).
bool textFieldActive() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    return g && g->ActiveId != 0 && g->ActiveId == g->InputTextState.ID;
}

// A popup other than a modal dialog (a combo's list, a menu) is showing:
// Escape closes it.
bool popupShowing() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g)
        return false;
    for (const ImGuiPopupData& popup : g->OpenPopupStack)
        if (popup.Window && popup.Window->Active && !(popup.Window->Flags & ImGuiWindowFlags_Modal))
            return true;
    return false;
}

} // namespace

int& themeIndex() {
    static int index = 0;
    return index;
}

Editor::Editor()
    : files(textures, texts, fonts),
      scene(&gizmo, &settings.autoUpdateShaders, &settings.quietAutoUpdate, &settings.allowMultipleTabs) {
    scene.useTimeSource(timeSource);
    const UpdateServer server = configuredUpdateServer();
    updateHostScrambled = scrambleText(server.host);
    updatePathScrambled = scrambleText(server.path);
    updatePort = server.port;
}

Editor::~Editor() {
    releaseImGui();
    if (layoutFolderSetHere)
        orn::setLayoutFolder(std::string());
}

// ---- lifecycle --------------------------------------------------------------

void Editor::run() {
    if (!startUp())
        return;
    mainLoop();
    shutDown();
}

void Editor::createWindow() {
    const sf::Uint32 style = settings.borderless ? sf::Style::None : sf::Style::Close;
    create(sf::VideoMode(settings.windowWidth, settings.windowHeight, 32), orn::WindowTitle, style);
    if (icon.getSize().x > 0 && icon.getSize().y > 0)
        setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
    applyVerticalSync();
}

void Editor::applyVerticalSync() {
    if (settings.verticalSync) {
        setFramerateLimit(0);
        setVerticalSyncEnabled(true);
    } else {
        setVerticalSyncEnabled(false);
        setFramerateLimit(60);
    }
}

bool Editor::startUp() {
    // A write beyond the process's file-size limit (ulimit -f) fails with
    // EFBIG and is reported, rather than ending the editor with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    // A logout, a shutdown or `kill` ends the editor through the frame loop,
    // which keeps the unsaved work, the settings and the layout first.
    orn::catchTerminationSignals();
    // Camera, theme and the settings of "sett.txt".
    camera.centreOn(sf::Vector2f(0.f, 0.f));
    themeIndex() = 0;
    // The folder the editor started in: its "Projects" are the levels the
    // Setup dialog lists, whatever level root the editor moves to later.
    std::error_code cwdError;
    if (homeFolder.empty())
        homeFolder = std::filesystem::current_path(cwdError).string();
    if (!findResources())
        return false;
    // Settings and layouts stay where they are when the working folder changes.
    settingsFile = std::filesystem::absolute(settingsFile, cwdError).lexically_normal().string();
    if (orn::layoutFolder().empty()) {
        orn::setLayoutFolder(homeFolder);
        layoutFolderSetHere = true;
    }
    loadSettings();
    levelRoot = homeFolder;
    recentLevelsFile = orn::recentLevelsFile(settingsFile);
    recentLevels = orn::readRecentLevels(recentLevelsFile);
    // The icon and the window.
    icon.loadFromFile(resourcePath("ORNlogo.png"));
    createWindow();
    // The Setup dialog's background.
    background = std::make_unique<sf::Texture>();
    if (!background->loadFromFile(resourcePath("bg.jpg")))
        background->create(3, 3);
    // ImGui (the editor owns its context) and the active layout.
    imguiContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(imguiContext);
    ImGui::SFML::Init(*this, false);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // layouts are loaded and saved by the editor only
    orn::loadLayout(settings.layoutIndex);
    // Font, theme and the fixed style values.
    settings.fontPixelSize = orn::fontPixelSizeForScale(settings.uiScale);
    orn::loadEditorFont(resourcePath("Montserrat.ttf").c_str(), settings.fontPixelSize);
    ImGui::SFML::UpdateFontTexture();
    orn::applyTheme(themeIndex());
    orn::applyFixedStyle();
    // The Files panel's icons.
    files.loadIcons(resourcePath("FileIcons.png"));
    // ImGui's input and output settings.
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    io.FontGlobalScale = settings.uiScale;
    // Shared textures and font; any of them missing ends the program.
    const bool resourcesLoaded = textures["files"].loadFromFile(resourcePath("FileIcons.png")) &&
                                 textures["origin"].loadFromFile(resourcePath("origin.png")) &&
                                 fonts["default"].loadFromFile(resourcePath("Montserrat.ttf")) &&
                                 scene.properties.loadIcon(resourceFolder);
    // Grid overlay and gizmo (whose images are required as well).
    grid.prepare(&camera.zoom);
    if (!resourcesLoaded || !gizmo.setUp(resourceFolder)) {
        std::cerr << "ORN: the resources in " << resourceFolder << " could not be loaded." << std::endl;
        releaseImGui();
        close();
        return false;
    }
    // The update check.
    if (checkForUpdate())
        state = StateUpdate;
    // The folder of levels (a failure must not stop the editor).
    std::error_code ec;
    if (!std::filesystem::is_directory("Projects", ec))
        std::filesystem::create_directory("Projects", ec);
    // Gamepad navigation.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    return true;
}

void Editor::mainLoop() {
    while (pass()) {
    }
}

void Editor::toggleFullscreen() {
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    if (fullscreen) {
        settings.windowWidth = 1280;
        settings.windowHeight = 720;
        settings.borderless = false;
    } else {
        settings.windowWidth = desktop.width;
        settings.windowHeight = desktop.height;
        settings.borderless = true;
    }
    fullscreen = !fullscreen;
    recreateWindow();
}

bool Editor::pass() {
    if (!loopStarted) {
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        fullscreen = settings.borderless && getSize() == sf::Vector2u(desktop.width, desktop.height);
        frameClock.restart();
        frameTime = sf::Time::Zero;
        loopStarted = true;
        pacer.wake(orn::WakeCause::Change, timeSource.now());
    }
    if (!isOpen())
        return false;

    InputState& input = InputState::get();
    input.resetPass();
    bool eventsArrived = false;
    sf::Event event;
    while (pollEvent(event)) {
        if (!followWindowFocus && (event.type == sf::Event::LostFocus || event.type == sf::Event::GainedFocus))
            continue;
        processEvent(event);
        eventsArrived = true;
    }
    while (!injectedEvents.empty()) {
        const sf::Event injected = injectedEvents.front();
        injectedEvents.pop_front();
        processEvent(injected);
        eventsArrived = true;
    }
    if (!isOpen())
        return false;
    if (orn::terminationRequested()) {
        // Ended from outside: what is unsaved goes to the recovery file
        // (shutDown then writes the settings and the layout).
        if (levelOpen())
            autosave.writeNow(scene);
        close();
        return false;
    }

    if (!input.hasFocus) {
        // Nothing is drawn, but the work is still kept on the editor's time:
        // a crash while the user is in another program loses no more than
        // one autosave period.
        autosave.update(scene, timeSource.now());
        sf::sleep(sf::milliseconds(100));
        return true;
    }
    const sf::Time now = timeSource.now();
    if (eventsArrived)
        pacer.wake(orn::WakeCause::Input, now);
    pacedChecks(now);
    if (animating())
        pacer.wake(orn::WakeCause::Animation, now);
    const ShownState seen = currentShownState();
    if (!(seen == shown)) {
        shown = seen;
        pacer.wake(orn::WakeCause::Change, now);
    }
    if (!pacer.shouldDraw(now)) {
        // Nothing on screen would change: wait a little (the editor's own
        // time when it is driven by hand), then look at the events again. The
        // frame clock restarts, so the next frame is not given the idle time
        // as its duration.
        autosave.update(scene, now);
        if (!timeSource.isManual())
            sf::sleep(orn::FramePacer::idleWait());
        frameTime = frameClock.restart();
        return isOpen();
    }
    if (fontRebuildRequested) {
        rebuildFont();
        fontRebuildRequested = false;
    }
    bool escapeClosesPopup = false;
    if (input.pressed(sf::Keyboard::Escape)) {
        if (state == StateSetup || state == StateUpdate) {
            close();
            return false;
        }
        // Escape that closes a popup or leaves a text field is used up there;
        // in tile edit mode it may be the hotkey of palette entry 9 (acted on
        // when released). Then it must not also ask to save and quit.
        escapeClosesPopup = state == StateNone && popupShowing();
        const bool taken =
            escapeClosesPopup || textFieldActive() || scene.properties.escapeChoosesTile(scene.selectedKind);
        if (orn::escapeOpensSavePrompt(state, taken)) {
            state = StateSave;
            pendingLevel = PendingLevelAction(); // the prompt is about quitting
        }
    }
    if (!input.buttonDown(sf::Mouse::Right))
        camera.panFrom = sf::Vector2f(static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
    // Ctrl+C, Ctrl+X and Ctrl+V take their releases first: the clipboard.
    clipboardKeys();
    // In tile edit mode Ctrl+C takes the marked cells into the brush.
    if (scene.properties.editMode && orn::levelKeysActive(state) && input.controlDown() &&
        input.consumeRelease(sf::Keyboard::C))
        scene.copyTilesToBrush();
    // C re-centres the camera, unless the key is being typed into a text field.
    if (!ImGui::GetIO().WantTextInput && !input.controlDown() && input.consumeRelease(sf::Keyboard::C) &&
        mainViewHovered)
        camera.centreOn(sf::Vector2f(0.f, 0.f));

    ImGui::SFML::Update(*this, frameTime);
    if (escapeClosesPopup)
        ImGui::ClosePopupsExceptModals(); // ImGui leaves Escape to us without keyboard navigation
    drawMenuBar();
    drawMainView(renderTexture);
    scene.frameUpdate(state, camera, mainViewHovered, settings.uiScale, frameTime);
    autosave.update(scene, timeSource.now());
    if (!scene.shaderErrorText.empty())
        state = StateShaderError;
    else if (state == StateShaderError)
        state = StateNone;
    // A shader error of the level just opened goes first; its report follows.
    if (state == StateNone && loadReportPending)
        state = StateLoadReport;
    files.draw(settings.uiScale, state);
    openShaderEditorOnRequest();
    shaderEditor.draw(scene, settings.uiScale, timeSource.now().asSeconds());
    openParticlePreviewOnRequest();
    particlePreview.draw(scene, settings.uiScale, frameTime);
    if (input.consumeRelease(sf::Keyboard::F11))
        toggleFullscreen();
    drawDialogs();

    if (isOpen()) {
        clear(sf::Color::Black);
        ImGui::SFML::Render(*this);
        display();
    } else {
        ImGui::EndFrame(); // the window closed during the frame (save prompt)
    }
    frameTime = frameClock.restart();
    return isOpen();
}

bool Editor::ShownState::operator==(const ShownState& o) const {
    return state == o.state && cameraCentre == o.cameraCentre && zoom == o.zoom && windowSize == o.windowSize &&
           levelChanges == o.levelChanges && items == o.items && assets == o.assets && selectedKind == o.selectedKind &&
           selectedName == o.selectedName && projectPath == o.projectPath && folder == o.folder &&
           fileEntries == o.fileEntries && shaderErrorSize == o.shaderErrorSize &&
           loadReportPending == o.loadReportPending && autosaves == o.autosaves &&
           autosaveWriting == o.autosaveWriting && autosaveFailure == o.autosaveFailure &&
           saveFailure == o.saveFailure && readOnly == o.readOnly && selectedItems == o.selectedItems &&
           notice == o.notice;
}

Editor::ShownState Editor::currentShownState() const {
    ShownState s;
    s.state = state;
    s.cameraCentre = camera.center();
    s.zoom = camera.zoom;
    s.windowSize = getSize();
    s.levelChanges = scene.edits.history.changeCount();
    s.items = scene.items.size();
    s.assets = scene.assets.size();
    s.selectedKind = scene.selectedKind;
    s.selectedName = scene.selectedName;
    s.projectPath = projectPath;
    s.folder = files.currentFolder;
    s.fileEntries = files.names.size();
    s.shaderErrorSize = scene.shaderErrorText.size();
    s.loadReportPending = loadReportPending;
    s.autosaves = autosave.writesDone();
    s.autosaveWriting = autosave.writing();
    s.autosaveFailure = autosave.lastFailure();
    s.saveFailure = lastSaveFailed ? lastSaveReason : std::string();
    s.readOnly = readOnly;
    s.selectedItems = scene.selectedItemCount();
    s.notice = shownNotice();
    return s;
}

void Editor::pacedChecks(sf::Time now) {
    if (files.poll())
        pacer.wake(orn::WakeCause::Worker, now);
    if (scene.checkShaderFilesEverySecond())
        pacer.wake(orn::WakeCause::FileChange, now);
    if (levelLoading.work.finished()) {
        pollLevelLoading();
        pacer.wake(orn::WakeCause::Worker, now);
    }
}

bool Editor::animating() const {
    const InputState& input = InputState::get();
    for (bool down : input.mouseDown)
        if (down)
            return true;
    for (bool down : input.keyDown)
        if (down)
            return true;
    // A progress bar moves while a file is read on its thread.
    if (levelLoading.work.running() || tmxDialogs.reading.running())
        return true;
    return scene.animatesPicture() || particlePreview.animating();
}

void Editor::shutDown() {
    autosave.wait();
    leaveLevel();
    files.stop();
    // Back where the editor started (a level elsewhere made its root the working folder).
    if (!homeFolder.empty() && levelRoot != homeFolder && ::chdir(homeFolder.c_str()) == 0)
        levelRoot = homeFolder;
    // The window is gone: a failure can only be told on the error stream.
    std::string reason;
    if (!saveSettings(&reason))
        std::cerr << orn::writeFailureMessage(settingsFile, reason) << std::endl;
    if (imguiContext) {
        orn::saveLayout(settings.layoutIndex);
        releaseImGui();
    }
}

void Editor::releaseImGui() {
    if (!imguiContext)
        return;
    ImGui::SetCurrentContext(imguiContext);
    ImGui::SFML::Shutdown();
    ImGui::DestroyContext(imguiContext);
    imguiContext = nullptr;
}

void Editor::processEvent(const sf::Event& event) {
    ImGui::SFML::ProcessEvent(event);
    if (event.type == sf::Event::Closed) {
        // With no level open yet (a question about the level being opened is
        // showing) closing leaves every file as it is.
        if (state == StateSetup || state == StateUpdate || !levelOpen()) {
            close();
        } else {
            state = StateSave;
            pendingLevel = PendingLevelAction(); // the prompt is about quitting
        }
    }
    InputState::get().handle(event);
}

// ---- settings -----------------------------------------------------------------

void Editor::loadSettings() {
    orn::SettingsFile file;
    file.settings = settings;
    file.themeIndex = themeIndex();
    file.cameraCentre = camera.center();
    file.zoom = camera.zoom;
    // A pipe, a device or a huge file of that name is refused without waiting.
    if (!orn::readSettingsFile(settingsFile, file))
        return;
    settings = file.settings;
    // A size the screen cannot show would make a window the graphics cannot
    // draw into.
    const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
    orn::fitWindowToScreen(settings, screen.width, screen.height);
    themeIndex() = file.themeIndex;
    if (settings.saveCamera) {
        camera.centreOn(file.cameraCentre);
        camera.zoom = file.zoom;
    }
}

bool Editor::saveSettings(std::string* reason) {
    orn::SettingsFile file;
    file.settings = settings;
    file.themeIndex = themeIndex();
    file.cameraCentre = camera.center();
    file.zoom = camera.zoom;
    const fileio::WriteResult result = orn::writeSettingsFile(settingsFile, file);
    if (!result && reason)
        *reason = result.reason;
    return result.written;
}

// ---- update check ---------------------------------------------------------------

bool Editor::checkForUpdate() {
    UpdateServer server;
    server.host = unscrambleText(updateHostScrambled);
    server.path = unscrambleText(updatePathScrambled);
    server.port = updatePort;
    return ::checkForUpdate(server, updateInfo, updateWait);
}

// ---- levels -----------------------------------------------------------------------

void Editor::openLevel(const std::string& path, bool load) {
    leaveLevel();
    readOnly = false;
    holdsLock = false;
    recoveredFrom.clear();
    if (!load) {
        // A new level: nobody else can have it open yet.
        holdsLock = orn::takeLevelLock(path, lockOwner) == orn::LockOutcome::Taken;
        enterLevel(path);
        state = StateNone;
        scene.edits.history.clear();
        questionPending = false;
        diskPrint = orn::fingerprintOf(path + ".orn");
        autosave.start(orn::recoveryFileFor(projectPath, holdsLock), timeSource.now());
        return;
    }
    const orn::LockOutcome lock = orn::takeLevelLock(path, lockOwner);
    if (lock == orn::LockOutcome::HeldElsewhere) {
        // Another editor has it open: the user chooses (read-only, anyway, or not).
        questionPending = true;
        autosave.stop();
        levelInUse = path;
        state = StateLevelInUse;
        return;
    }
    holdsLock = lock == orn::LockOutcome::Taken;
    continueOpening(path);
}

void Editor::continueOpening(const std::string& path) {
    questionPending = true;
    autosave.stop();
    // Unsaved work of an earlier run is offered before the saved level
    // opens: any recovery file no running editor keeps whose content is not
    // the project file's.
    recoveryOffered.clear();
    for (const std::string& candidate : orn::orphanedRecoveryFiles(path)) {
        fileio::removeStaleTemporaries(candidate);
        if (recoveryOffered.empty() && orn::recoveryDiffers(candidate, path + ".orn"))
            recoveryOffered = candidate;
    }
    if (!recoveryOffered.empty()) {
        enterLevel(path);
        state = StateRecover;
        return;
    }
    loadLevel(path + ".orn", path, false);
}

void Editor::leaveLevel() {
    if (holdsLock && !projectPath.empty())
        orn::releaseLevelLock(projectPath);
    holdsLock = false;
}

void Editor::releaseLockOf(const std::string& path) {
    // The lock taken for a level that did not open (projectPath may still
    // name none, or the level before it).
    if (holdsLock)
        orn::releaseLevelLock(path);
    holdsLock = false;
}

void Editor::enterLevel(const std::string& path) {
    shaderEditor.close();
    particlePreview.close();
    projectPath = path;
    scene.properties.levelFolder = path;
    // Listed first under "Recent levels" from now on (a list that cannot be
    // written only costs the list).
    recentLevels = orn::withRecentLevel(recentLevels, openLevelFileName());
    orn::writeRecentLevels(recentLevelsFile, recentLevels);
    files.open(projectPath, settings.showFileImages);
    setBuffer(buffers.location, files.relativeFolder);
    setBuffer(buffers.import, files.relativeFolder);
}

// Opens the shader editor on what the Properties panel or the Scene assets
// tree asked for, or on a shader file of the Files panel that is already one
// of the level's shaders (a file that is not one goes to "New object" to
// become one).
void Editor::openShaderEditorOnRequest() {
    std::string asset;
    std::swap(asset, scene.properties.shaderToEdit);
    if (asset.empty() && state == StateNewObject && files.selectedKind == FileKind::Shader) {
        const std::string path = files.relativeFolder + "/" + files.selectedFile;
        for (const auto& [name, entry] : scene.assets)
            if (isShaderKind(entry.kind) && entry.path == path)
                asset = name;
        if (!asset.empty())
            state = StateNone;
    }
    if (asset.empty())
        return;
    std::string why;
    if (!shaderEditor.open(scene, asset, why))
        std::cerr << "cannot edit shader " << asset << ": " << why << std::endl;
}

void Editor::openParticlePreviewOnRequest() {
    std::string item;
    std::swap(item, scene.properties.particleToPreview);
    if (!item.empty() && !particlePreview.open(scene, item))
        std::cerr << "cannot preview " << item << ": it is not a particle system of the level" << std::endl;
}

bool Editor::loadLevel(const std::string& fileName, const std::string& path, bool recovered) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (!ec && size >= backgroundReadBytes) {
        // Read on a thread of its own; the window shows how far it has come
        // and the level opens on this thread once it is read.
        levelLoading.fileName = fileName;
        levelLoading.path = path;
        levelLoading.recovered = recovered;
        levelLoading.work.start(
            [fileName, gate = beforeBackgroundRead](LevelModel::ReadFile& read, projectfile::ParseProgress& progress) {
                if (gate)
                    gate(progress.stop);
                LevelModel::readFile(fileName, read, &progress);
            });
        state = StateOpeningLevel;
        return true;
    }
    LevelModel::ReadFile read;
    LevelModel::readFile(fileName, read);
    return finishLoading(std::move(read), fileName, path, recovered, false);
}

void Editor::pollLevelLoading() {
    if (!levelLoading.work.finished())
        return;
    LevelModel::ReadFile read = levelLoading.work.take();
    const bool noticeShowing = state == StateUpdate; // opened from the command line under the update notice
    finishLoading(std::move(read), levelLoading.fileName, levelLoading.path, levelLoading.recovered, true);
    if (noticeShowing && state != StateSetup)
        state = StateUpdate;
}

bool Editor::finishLoading(LevelModel::ReadFile read, const std::string& fileName, const std::string& path,
                           bool recovered, bool inBackground) {
    LoadReport report;
    const std::string note = std::move(recoveryNote);
    recoveryNote.clear();
    if (!scene.applyRead(std::move(read), std::string(), &report) && report.refused) {
        // Opening it anyway would let the first save replace the user's file
        // with an empty level: back to the Setup dialog, which says why.
        state = StateSetup;
        questionPending = true;
        releaseLockOf(path);
        leaveLevel();
        const std::string why = "\"" + fileName + "\" was not opened: " + report.refusal + ".";
        if (inBackground) {
            // As openLevelFile does for a refusal in the same frame: the
            // Setup dialog lists the levels of the folder the editor started in.
            std::string message;
            useLevelRoot(homeFolder, message);
        }
        setDialogMessage(why);
        return false;
    }
    setTitle(orn::WindowTitle);
    enterLevel(path);
    state = StateNone;
    loadReportLines = report.lines();
    loadReportPending = !loadReportLines.empty();
    loadReportDropsData = report.dropsData();
    // The copy kept before the first save is of the project file; a recovered
    // level was not read from it.
    levelBackup = recovered ? std::string() : std::move(report.original);
    if (loadReportPending)
        state = StateLoadReport;
    scene.edits.history.clear();
    // A recovered level is not the saved one until the user saves it.
    if (recovered)
        scene.edits.history.markNeverClean();
    recoveredFrom = recovered ? fileName : std::string();
    questionPending = false;
    // What a save must find on disk to replace it without asking.
    diskPrint = orn::fingerprintOf(path + ".orn");
    autosave.start(orn::recoveryFileFor(projectPath, holdsLock), timeSource.now());
    if (!note.empty()) {
        // Kept for the user to look at; the saved level opened instead, and
        // "Recover level" stays to say so (its report, if any, comes next).
        state = StateRecover;
        recoveryFailed = true;
        setDialogMessage(note);
    }
    return true;
}

void Editor::drawOpeningLevelDialog() {
    const projectfile::ParseProgress* progress = levelLoading.work.progress();
    const double total = progress ? static_cast<double>(progress->total.load(std::memory_order_relaxed)) : 0.0;
    const double read = progress ? static_cast<double>(progress->read.load(std::memory_order_relaxed)) : 0.0;
    ImGui::TextWrapped("Reading %s", levelLoading.fileName.c_str());
    const double mb = 1024.0 * 1024.0;
    char overlay[64];
    if (total > 0.0)
        std::snprintf(overlay, sizeof overlay, "%.1f of %.1f MB", read / mb, total / mb);
    else
        std::snprintf(overlay, sizeof overlay, "reading the file");
    ImGui::ProgressBar(total > 0.0 ? static_cast<float>(read / total) : 0.f, ImVec2(-1.f, 0.f), overlay);
    uiprobe::note("Reading progress");
    const bool cancel = ImGui::Button("Cancel") || InputState::get().pressed(sf::Keyboard::Escape);
    uiprobe::note("Cancel");
    if (!cancel)
        return;
    // Nothing of the level was applied yet: back to the Setup dialog, as
    // after a file that could not be opened.
    levelLoading.work.stop();
    recoveryNote.clear();
    state = StateSetup;
    questionPending = true;
    releaseLockOf(levelLoading.path);
    leaveLevel();
    std::string message;
    useLevelRoot(homeFolder, message);
    setDialogMessage("Opening \"" + levelLoading.fileName + "\" was cancelled.");
}

bool Editor::saveProject(bool overwrite) {
    if (!levelOpen())
        return false; // nothing was read: writing now would replace the user's file with less
    if (readOnly) {
        lastSaveFailed = true;
        lastSaveReason = "the level is open read-only";
        lastSaveChange = scene.edits.history.changeCount();
        timeSinceSave = sf::Time::Zero;
        return false;
    }
    const orn::FileFingerprint onDisk = orn::fingerprintOf(projectPath + ".orn");
    if (!overwrite && onDisk.exists && onDisk != diskPrint) {
        // Another editor or program wrote it since: the user decides. (One
        // that is gone has nothing to lose: the save puts the level back.)
        state = StateDiskChanged;
        return false;
    }
    if (!levelBackup.empty()) {
        // The file as it was opened, before anything of it is replaced.
        const fileio::WriteResult copy = fileio::writeFileSafely(projectPath + ".orn.bak", levelBackup);
        if (!copy) {
            lastSaveFailed = true;
            lastSaveReason = "the copy of the file as it was could not be written (" + copy.reason + ")";
            lastSaveChange = scene.edits.history.changeCount();
            timeSinceSave = sf::Time::Zero;
            return false;
        }
        levelBackup.clear();
    }
    std::string reason;
    const bool saved = scene.save(projectPath, &reason);
    lastSaveReason = saved ? std::string() : reason;
    lastSaveFailed = !saved;
    lastSaveChange = scene.edits.history.changeCount();
    timeSinceSave = sf::Time::Zero;
    if (saved) {
        scene.edits.history.markClean();
        diskPrint = orn::fingerprintOf(projectPath + ".orn");
        autosave.removeRecovery();
        if (!recoveredFrom.empty() && recoveredFrom != autosave.file()) {
            std::error_code ignored;
            std::filesystem::remove(recoveredFrom, ignored);
        }
        recoveredFrom.clear();
    }
    return saved;
}

bool Editor::findResources() {
    if (resourceFolder.empty()) {
        std::error_code ec;
        const std::string executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        const orn::ResourceChoice choice = orn::chooseResourceFolder(orn::resourceCandidates(homeFolder, executable));
        if (!choice.notes.empty())
            std::cerr << choice.notes << std::flush;
        resourceFolder = choice.folder;
    }
    return !resourceFolder.empty();
}

std::string Editor::resourcePath(const std::string& name) const { return resourceFolder + "/" + name; }

void Editor::rebuildFont() {
    orn::loadEditorFont(resourcePath("Montserrat.ttf").c_str(), settings.fontPixelSize);
    ImGui::SFML::UpdateFontTexture();
}

// ---- dialogs ------------------------------------------------------------------------

tmxdialogs::Context Editor::tmxContext() {
    return {*this, scene, files, projectPath, dropPosition, backgroundReadBytes, beforeBackgroundRead};
}

void Editor::closeDialog() { state = StateNone; }

void Editor::setDialogMessage(const std::string& text) {
    buffers.message = text;
    buffers.messageState = state;
}

bool Editor::writeConfirmed(bool requested, const std::string& path) {
    if (requested) {
        const std::string refusal = orn::outsideWriteRefusal(path);
        if (!refusal.empty()) {
            replaceQuestion.clear();
            setDialogMessage(refusal);
            return false;
        }
        if (!orn::writeWouldReplace(path)) {
            replaceQuestion.clear();
            return true;
        }
        replaceQuestion.ask(state, path);
    }
    if (!replaceQuestion.standsFor(state, path))
        return false;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.f, 0.75f, 0.35f, 1.f));
    ImGui::TextWrapped("\"%s\" already exists. Replace it?", path.c_str());
    ImGui::PopStyleColor();
    const bool replace = ImGui::Button("Replace");
    uiprobe::note("Replace");
    ImGui::SameLine();
    const bool keep = ImGui::Button("Cancel##replace");
    uiprobe::note("Cancel##replace");
    if (replace || keep)
        replaceQuestion.clear();
    return replace;
}

void Editor::showDialogMessage() {
    if (buffers.message.empty() || buffers.messageState != state)
        return;
    // Wrapped at the dialog's edge: a long path makes the dialog taller, not wider.
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.f, 0.55f, 0.45f, 1.f));
    ImGui::TextWrapped("%s", buffers.message.c_str());
    ImGui::PopStyleColor();
}

void Editor::drawDialogs() {
    if (state != StateSetOrigin)
        originPicker.ready = false; // the picker is set up afresh every time the dialog opens
    // A refusal message belongs to one showing of its dialog: it goes once
    // the dialog closes or another one opens.
    if (buffers.messageState != state)
        buffers.message.clear();
    replaceQuestion.keepOnlyFor(state); // so is a question about replacing a file
    if (state != StateExport)
        buffers.exportPrepared = false; // Export fits its file name afresh each time it opens
    const int shownLastFrame = dialogShownLastFrame;
    dialogShownLastFrame = StateNone;
    if (state == StateNone)
        return;
    const char* name = orn::dialogName(state);
    if (!name) {
        state = StateNone;
        return;
    }
    if (!ImGui::IsPopupOpen(name))
        ImGui::OpenPopup(name);
    // Size and centre the dialog before it is drawn, so it never appears for a
    // frame at another place. A dialog whose content outgrew its size (large
    // fonts) is grown to hold it, within the window.
    // Dialogs are centred. "New object" grows and shrinks while a tile size is
    // typed (the tileset rows come and go): it keeps the top it opened with,
    // so its rows stay where they are under the cursor.
    auto dialogTop = [&](float height) {
        const float centred = static_cast<int>(getSize().y / 2) - height * 0.5f;
        if (state != StateNewObject)
            return centred;
        if (shownLastFrame != state || anchoredDialogTop < 0.f)
            anchoredDialogTop = centred;
        return std::max(0.f, std::min(anchoredDialogTop, static_cast<float>(getSize().y) - height));
    };
    const sf::Vector2f base = orn::dialogBaseSize(state, scene.shaderErrorText);
    if (base.x > 0.f && base.y > 0.f) {
        sf::Vector2f scaled = base * settings.uiScale;
        ImVec2 size(scaled.x, scaled.y);
        if (state == StateShaderError) {
            // Fitted to its message, which scrolls when the window is too small.
            scaled = fitShaderErrorDialog(scaled);
            size = ImVec2(scaled.x, scaled.y);
        } else {
            size =
                dialoglayout::grownToContent(name, size, shownLastFrame == state,
                                             ImVec2(static_cast<float>(getSize().x), static_cast<float>(getSize().y)));
        }
        ImGui::SetNextWindowSize(size);
        ImGui::SetNextWindowPos(ImVec2(static_cast<int>(getSize().x / 2) - size.x * 0.5f, dialogTop(size.y)));
    }
    if (!ImGui::BeginPopupModal(name, nullptr, DialogFlags))
        return;
    dialogShownLastFrame = state;

    switch (state) {
    case StateAddItem: drawAddItemDialog(); break;
    case StateSave: drawSaveDialog(); break;
    case StateSettings: drawSettingsDialog(); break;
    case StateNewObject: drawNewObjectDialog(); break;
    case StateUnknownFile: drawUnknownFileDialog(); break;
    case StateSetOrigin: drawSetOriginDialog(); break;
    case StateSetup: drawSetupDialog(); break;
    case StateShaderImage: drawShaderImageDialog(); break;
    case StateShaderError: drawShaderErrorDialog(); break;
    case StateAbout: drawAboutDialog(); break;
    case StateExport: drawExportDialog(); break;
    case StateImport:
    case StateImportDropped: drawImportDialog(); break;
    case StateAddExternal: drawAddExternalDialog(); break;
    case StateUpdate: drawUpdateDialog(); break;
    case StateLoadReport: drawLoadReportDialog(); break;
    case StateImportTmx: tmxdialogs::drawImport(tmxDialogs, tmxContext()); break;
    case StateExportTmx:
    case StateExportAllTmx: tmxdialogs::drawExport(tmxDialogs, tmxContext()); break;
    case StateRecover: drawRecoverDialog(); break;
    case StateLevelInUse: drawLevelInUseDialog(); break;
    case StateDiskChanged: drawDiskChangedDialog(); break;
    case StateTypes: typesdialog::draw(typesDialog, scene.edits, projectPath, *this); break;
    case StateOpenLevel: drawOpenLevelDialog(); break;
    case StateNewLevel: drawNewLevelDialog(); break;
    case StateShortcuts: drawShortcutsDialog(); break;
    case StateAddFiles: drawAddFilesDialog(); break;
    case StateOpeningLevel: drawOpeningLevelDialog(); break;
    case StateCopyFiles: drawCopyFilesDialog(); break;
    default: break; // "Open": only the common frame
    }

    const ImVec2 size = ImGui::GetWindowSize();
    const int halfWidth = static_cast<int>(getSize().x / 2);
    ImGui::SetWindowPos(ImVec2(halfWidth - size.x * 0.5f, dialogTop(size.y)));
    ImGui::EndPopup();
}
