// Builds a small demo level in a temporary working folder, runs the real
// editor on it for a few frames and writes screenshots of the window.
//
// Usage: orn_screenshot <output.png> [theme 0-2] [font pixel size 12-24]
//                       [selected item] [open sections mask] [window height] [dialog]
//        (items: ground, tree1-3, sparks; mask bits follow PropertiesPanel's
//        sections; dialogs: import-tmx, import-tmx-outside, export-tmx, pack, the TMX dialogs and
//        the tileset packing of "New object", on the demo level's "town.tmx"
//        and "dungeon.png"; update, the update notice with a long About text;
//        load-report, the report of a level whose file repeated a name;
//        settings-current, add-item-missing, shader-image-zero, dialogs
//        showing their refusal message; export-replace, Export asking before
//        it replaces a file) writes the picture of the README;
//        orn_screenshot --guide <folder> writes the pictures of the user
//        guide (docs/guide.md) into the folder, one per step of a first level.
// Run it on a display (Xvfb is fine); scripts/screenshot.sh does that.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "DemoLevel.h"
#include "app/Editor.h"
#include "app/Names.h"
#include "app/UiProbe.h"
#include "appearance/Themes.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"
#include "shaders/Uniforms.h"
#include "tilemap/TileMap.h"

namespace fs = std::filesystem;

namespace {

void writeDemoFiles(const fs::path& level) {
    fs::create_directories(level / "shaders");
    // A tile strip of four 16 x 16 tiles: grass, dirt, water, stone.
    demolevel::tiles(4, 4).saveToFile((level / "tiles.png").string());
    demolevel::tree().saveToFile((level / "tree.png").string());
    // A grid tileset of 6 x 3 tiles (16 x 16, margin 1, spacing 2) and a map using it.
    sf::Image dungeon;
    dungeon.create(2 + 6 * 16 + 5 * 2, 2 + 3 * 16 + 2 * 2, sf::Color(255, 0, 255));
    for (unsigned k = 0; k < 18; ++k)
        for (unsigned x = 0; x < 16; ++x)
            for (unsigned y = 0; y < 16; ++y) {
                const unsigned left = 1 + (k % 6) * 18, top = 1 + (k / 6) * 18;
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                dungeon.setPixel(left + x, top + y,
                                 edge ? sf::Color(40, 40, 50)
                                      : sf::Color(static_cast<sf::Uint8>(60 + 10 * k),
                                                  static_cast<sf::Uint8>(90 + 5 * k),
                                                  static_cast<sf::Uint8>(200 - 8 * k)));
            }
    dungeon.saveToFile((level / "dungeon.png").string());
    if (std::FILE* map = std::fopen((level / "town.tmx").string().c_str(), "w")) {
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                   "width=\"4\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">\n <tileset firstgid=\"1\" "
                   "name=\"dungeon walls\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" margin=\"1\" "
                   "tilecount=\"18\" columns=\"6\"><image source=\"dungeon.png\" width=\"108\" height=\"54\"/>"
                   "</tileset>\n <layer name=\"Floor\" width=\"4\" height=\"2\"><data encoding=\"csv\">"
                   "1,2,3,4,5,6,7,8</data></layer>\n <layer name=\"Walls and doors\" width=\"4\" height=\"2\">"
                   "<data encoding=\"csv\">2147483657,0,10,0,0,11,0,12</data></layer>\n <objectgroup "
                   "name=\"Spawn points\"/>\n <imagelayer name=\"Sky\"/>\n</map>\n",
                   map);
        std::fclose(map);
    }
    sf::Image ramp;
    ramp.create(256, 256);
    for (unsigned x = 0; x < 256; ++x)
        for (unsigned y = 0; y < 256; ++y)
            ramp.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 0));
    ramp.saveToFile((level / "ramp.png").string());
    if (std::FILE* shader = std::fopen((level / "shaders" / "glow.glsl").string().c_str(), "w")) {
        std::fputs(demolevel::GlowShader, shader);
        std::fclose(shader);
    }
}

// The files the guide works with: those of the example level that ships
// with the editor (examples/level, made by tools/examplegen.cpp).
void copyExampleFiles(const fs::path& level) {
    fs::create_directories(level);
    const fs::path example = fs::path(ORN_SOURCE_DIR) / "examples/level/Projects/example";
    for (const char* file : {"tree.png", "tiles.png", "tiles_strip.png", "glow.glsl"})
        fs::copy_file(example / file, level / file, fs::copy_options::overwrite_existing);
}

// A fresh working folder with the editor's resources and (when `demoLevel`)
// the demo level's files; the process changes into it.
fs::path makeWorkFolder(int theme, int fontSize, int height, bool demoLevel = true) {
    const fs::path work = fs::temp_directory_path() / ("orn-shot-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(fs::path(ORN_SOURCE_DIR) / "Res", work / "Res", fs::copy_options::recursive);
    fs::current_path(work);
    if (demoLevel)
        writeDemoFiles("Projects/meadow");
    std::FILE* settings = std::fopen("sett.txt", "w");
    if (settings) {
        std::fprintf(settings, "%d 1280 %d 0 %g 1 0 0 0 0 0 0 ", theme, height, fontSize / 16.0);
        std::fclose(settings);
    }
    return work;
}

// One frame of the editor, 1/60 s of its time later: the pictures do not
// depend on how fast the machine draws ("Saved", particles, the shader's time).
void step(Editor& editor) {
    editor.timeSource.advance(sf::microseconds(16667));
    editor.pass();
}

// The layout of the window as one frame draws it: the menu bar's entries and
// the titles of the windows shown. A test compares it with the committed
// pictures' (docs/**/layout.txt), so they are retaken when the editor changes.
std::string layoutText(Editor& editor, const std::string& picture) {
    uiprobe::setRecording(true);
    step(editor);
    auto joined = [](const std::vector<std::string>& parts) {
        std::string line;
        for (const std::string& part : parts)
            line += (line.empty() ? "" : " | ") + part;
        return line;
    };
    return "[" + picture + "]\nmenu: " + joined(uiprobe::labels("##MainMenuBar")) +
           "\nwindows: " + joined(uiprobe::windowTitles()) + "\n";
}

// Writes what the editor's window shows.
bool grab(Editor& editor, const fs::path& output) {
    sf::Texture shown;
    shown.create(editor.getSize().x, editor.getSize().y);
    shown.update(editor);
    return shown.copyToImage().saveToFile(output.string());
}

int readmeShot(int argc, char** argv) {
    const fs::path output = fs::absolute(argv[1]);
    const int theme = argc > 2 ? std::atoi(argv[2]) : 0;
    const int fontSize = argc > 3 ? std::atoi(argv[3]) : 16;
    const std::string selected = argc > 4 ? argv[4] : "tree2";
    const long sections = argc > 5 ? std::strtol(argv[5], nullptr, 0) : -1;
    const int height = argc > 6 ? std::atoi(argv[6]) : 720;
    const std::string dialog = argc > 7 ? argv[7] : "";

    const fs::path work = makeWorkFolder(theme, fontSize, height);

    int status = 0;
    {
        Editor editor;
        editor.updateHostScrambled.clear();
        editor.timeSource.setManual(orn::TimeSource::Calendar(std::chrono::hours(24 * 365 * 57)));
        // Every pass draws: the tool sets the editor's state directly between
        // passes, and each picture must show the state as it is.
        editor.pacer.drawEveryPass = true;
        if (!editor.startUp())
            return 1;
        step(editor);
        editor.openLevel("Projects/meadow", false);
        Scene& scene = editor.scene;
        scene.createFromFile("", "Projects/meadow/tiles.png", KindTexture);
        scene.createFromFile("", "Projects/meadow/tree.png", KindTexture);
        scene.createFromFile("", "Projects/meadow/shaders/glow.glsl", KindFragmentShader);
        scene.items["ground"].texture = &scene.assets["meadow/tiles.png"].texture;
        scene.createItem("ground", KindTileMap);
        TileMap& map = *scene.items["ground"].tileMap;
        map.textureTileWidth = map.textureTileHeight = 16;
        map.tileWidth = map.tileHeight = 24;
        map.resize({14, 7});
        for (unsigned x = 0; x < 14; ++x)
            for (unsigned y = 0; y < 7; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>(y < 2 ? 0 : (y == 2 ? 1 : ((x + y) % 5 == 0 ? 3 : 2)));
        map.needsRebuild = true;
        map.setPosition(-170.f, -60.f);
        for (int i = 0; i < 3; ++i) {
            const std::string name = "tree" + std::to_string(i + 1);
            scene.createFromFile(name, "Projects/meadow/tree.png", KindSprite);
            scene.items[name].sprite->setPosition(-150.f + 90.f * i, -110.f + 8.f * i);
            scene.items[name].layer = 2;
        }
        scene.createItem("sparks", KindParticleSystem);
        scene.items["sparks"].particleSystem->setPosition(120.f, -40.f);
        scene.items["sparks"].particleSystem->startColor = sf::Color(255, 220, 120);
        scene.items["sparks"].particleSystem->endColor = sf::Color(255, 80, 40);
        scene.items["sparks"].layer = 5;
        Object& tree = scene.items["tree2"];
        // The glow shader on tree2, as the panel sets it: a strength of 0.6
        // and an orange tint.
        scene.edits.setShader("tree2", ShaderStage::Fragment, "meadow/shaders/glow.glsl");
        scene.edits.setUniformValues("tree2", ShaderStage::Fragment,
                                     demolevel::glowValues(*tree.fragmentShader, tree.fragmentValues));
        scene.properties.openSections = (1u << PropertiesPanel::General) | (1u << PropertiesPanel::FragmentShader);
        editor.settings.allowMultipleTabs = true;
        tree.selected = true;
        scene.select("tree2", KindSprite);
        scene.properties.applyUniforms = true;
        if (selected != "tree2" && scene.items.find(selected)) {
            tree.selected = false;
            scene.items[selected].selected = true;
            scene.select(selected, scene.items[selected].kind);
        }
        if (sections >= 0)
            scene.properties.openSections = static_cast<unsigned>(sections);
        editor.gizmo.mode = TransformType::Move;
        if (dialog == "import-tmx") {
            editor.files.selectedFile = "town.tmx";
            editor.files.selectedKind = FileKind::TmxFile;
            editor.state = StateImportTmx;
        } else if (dialog == "import-tmx-outside") {
            // A map whose tileset lies outside the level's root: the reason shown.
            if (std::FILE* map = std::fopen("Projects/meadow/outside.tmx", "w")) {
                std::fputs("<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"16\" "
                           "tileheight=\"16\"><tileset firstgid=\"1\" source=\"../../../elsewhere/desert.tsx\"/>"
                           "<layer name=\"Ground\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data>"
                           "</layer></map>",
                           map);
                std::fclose(map);
            }
            editor.files.selectedFile = "outside.tmx";
            editor.files.selectedKind = FileKind::TmxFile;
            editor.state = StateImportTmx;
        } else if (dialog == "export-tmx") {
            editor.state = scene.items.find(selected) ? StateExportTmx : StateExportAllTmx;
        } else if (dialog == "pack") {
            editor.files.selectedFile = "dungeon.png";
            editor.files.selectedKind = FileKind::Image;
            editor.buffers.assetTypeIndex = 0;
            editor.buffers.tileSizeInput = {16, 16};
            editor.buffers.mapSizeInput = {20, 12};
            setBuffer(editor.buffers.levelName, "dungeon");
            editor.tmxDialogs.margin = 1;
            editor.tmxDialogs.spacing = 2;
            editor.tmxDialogs.packImagePath = "Projects/meadow/dungeon.png";
            editor.tmxDialogs.packImageLoaded = editor.tmxDialogs.packImage.loadFromFile("Projects/meadow/dungeon.png");
            editor.state = StateNewObject;
        } else if (dialog == "update") {
            editor.updateInfo.latestVersion = {1, 4, 0};
            for (int i = 1; i <= 40; ++i)
                editor.updateInfo.updateAbout += "Change " + std::to_string(i) + ": faster tiles, new particles.\n";
            editor.state = StateUpdate;
        } else if (dialog == "load-report") {
            editor.loadReportLines = {"The name \"tree\" is used by more than one item: the tile map is now \"tree4\".",
                                      "The name \"sparks\" is used by more than one item: the particle system is now "
                                      "\"sparks2\"."};
            editor.state = StateLoadReport;
        } else if (dialog == "settings-current") {
            editor.state = StateSettings;
            editor.buffers.message = "ORN " + orn::VersionText + " is the latest version.";
        } else if (dialog == "add-item-missing") {
            editor.addItemKind = 0;
            editor.state = StateAddItem;
            editor.buffers.message = "Choose a texture for the sprite.";
        } else if (dialog == "shader-image-zero") {
            editor.state = StateShaderImage;
            editor.buffers.message = "Give the image a width and a height above 0.";
        } else if (dialog == "open-level") {
            editor.picker.returnState = StateNone;
            editor.picker.folder = (work / "Projects").string();
            editor.picker.chosen = "meadow.orn";
            std::ofstream("Projects/meadow.orn") << "#1.3\n#texture_loc\n0\n#other_objects\n0\n";
            for (const char* name : {"cave2", "cave10", "cave1"}) {
                fs::create_directories(std::string("Projects/") + name);
                std::ofstream(std::string("Projects/") + name + ".orn") << "#1.3\n";
            }
            editor.state = StateOpenLevel;
        } else if (dialog == "new-level") {
            editor.picker.returnState = StateNone;
            setBuffer(editor.buffers.levelName, "cave");
            setBuffer(editor.newLevelFolder, (work / "Projects").string());
            editor.newLevelFolder.resize(1024, '\0');
            editor.state = StateNewLevel;
        } else if (dialog == "setup-recent") {
            editor.recentLevels = {"/home/ann/game/assets/Projects/meadow.orn",
                                   (work / "Projects/meadow.orn").string()};
            editor.state = StateSetup;
        } else if (dialog == "add-files") {
            editor.addFiles.folder = (work / "Projects/meadow").string();
            editor.addFiles.chosen = {(work / "Projects/meadow/tree.png").string()};
            editor.state = StateAddFiles;
        } else if (dialog == "shortcuts") {
            editor.state = StateShortcuts;
        } else if (dialog == "level-menu" || dialog == "help-menu") {
            // Opened as a click on the menu bar opens it.
            uiprobe::setRecording(true);
            step(editor);
            ImVec2 min, max;
            if (uiprobe::rect("##MainMenuBar", dialog == "level-menu" ? "Level" : "Help", min, max)) {
                sf::Event event;
                event.type = sf::Event::MouseMoved;
                event.mouseMove.x = static_cast<int>((min.x + max.x) / 2);
                event.mouseMove.y = static_cast<int>((min.y + max.y) / 2);
                editor.injectEvent(event);
                step(editor);
                event.type = sf::Event::MouseButtonPressed;
                event.mouseButton.button = sf::Mouse::Left;
                event.mouseButton.x = static_cast<int>((min.x + max.x) / 2);
                event.mouseButton.y = static_cast<int>((min.y + max.y) / 2);
                editor.injectEvent(event);
                step(editor);
                event.type = sf::Event::MouseButtonReleased;
                editor.injectEvent(event);
            }
        } else if (dialog == "export-replace") {
            // Export of the selected tile map onto a file that is there: the question it asks.
            const std::string path = editor.files.relativeFolder + "/taken.tmap";
            std::ofstream(path) << "taken";
            setBuffer(editor.buffers.exportName, path);
            editor.buffers.exportPrepared = true;
            editor.replaceQuestion.ask(StateExport, path);
            editor.state = StateExport;
        }
        editor.buffers.messageState = editor.state;
        for (int i = 0; i < 40; ++i)
            step(editor);
        const std::string layout = layoutText(editor, output.filename().string());
        if (!grab(editor, output))
            status = 1;
        if (dialog.empty()) // the README's picture
            std::ofstream(fs::path(output).replace_extension(".layout.txt")) << layout;
        editor.close();
        editor.shutDown();
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return status;
}

// ---- the user guide's pictures ----

constexpr int GuideHeight = 880;

// Selects item `name` as a click on it in the Main view does.
void selectItem(Scene& scene, const std::string& name) {
    for (auto& [itemName, item] : scene.items)
        item.selected = itemName == name;
    scene.select(name, scene.items[name].kind);
}

// Runs `passes` frames, then writes the window to `folder`/`name`.
bool shoot(Editor& editor, const fs::path& folder, const std::string& name, int passes = 30) {
    for (int i = 0; i < passes; ++i)
        step(editor);
    std::ofstream(folder / "layout.txt", std::ios::app) << layoutText(editor, name);
    const bool written = grab(editor, folder / name);
    std::cout << (written ? "Wrote " : "Could not write ") << (folder / name).string() << "\n";
    return written;
}

// One picture per step of docs/guide.md, taken as the level grows: the Setup
// dialog, a sprite from the Files panel, painting a tile map, a particle
// system, a fragment shader with its uniforms, and the Export dialog.
int guideShots(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "layout.txt", std::ios::trunc); // written afresh, picture by picture
    // Taller than the README's picture, so the Tiles section shows its palette.
    const fs::path work = makeWorkFolder(0, 16, GuideHeight, false);
    // An older level, so the Setup dialog shows how levels are listed.
    fs::create_directories("Projects/forest");
    if (std::FILE* project = std::fopen("Projects/forest.orn", "w")) {
        std::fputs("#1.3\n#texture_loc\n0\n#other_objects\n0\n", project);
        std::fclose(project);
    }
    bool ok = true;
    {
        Editor editor;
        editor.updateHostScrambled.clear();
        editor.timeSource.setManual(orn::TimeSource::Calendar(std::chrono::hours(24 * 365 * 57)));
        // Every pass draws: the tool sets the editor's state directly between
        // passes, and each picture must show the state as it is.
        editor.pacer.drawEveryPass = true;
        if (!editor.startUp())
            return 1;
        Scene& scene = editor.scene;

        // 1. The Setup dialog with a new level's name typed.
        setBuffer(editor.buffers.levelName, "meadow");
        ok &= shoot(editor, folder, "setup.png");

        // 2. The level is open and the user has put images and a shader into
        // its folder; tree.png dropped on the Main view asks what to make of it.
        copyExampleFiles("Projects/meadow");
        editor.buffers.levelName.assign(256, '\0');
        editor.openLevel("Projects/meadow", false);
        editor.files.selectedFile = "tree.png";
        editor.files.selectedKind = FileKind::Image;
        editor.buffers.assetTypeIndex = 1; // "Sprite-objects"
        setBuffer(editor.buffers.levelName, "tree1");
        editor.state = StateNewObject;
        ok &= shoot(editor, folder, "new-sprite.png", 60);
        editor.state = StateNone;
        editor.buffers.levelName.assign(256, '\0');

        // 3. Three trees; the middle one selected with the move tool.
        for (int i = 0; i < 3; ++i) {
            const std::string name = "tree" + std::to_string(i + 1);
            scene.createFromFile(name, "Projects/meadow/tree.png", KindSprite);
            scene.items[name].sprite->setPosition(-150.f + 90.f * i, -110.f + 8.f * i);
            scene.items[name].layer = 2;
        }
        selectItem(scene, "tree2");
        editor.gizmo.mode = TransformType::Move;
        scene.properties.openSections = 1u << PropertiesPanel::Transform;
        ok &= shoot(editor, folder, "sprite.png");

        // 4. A tile map made from the tile strip, half painted, in edit mode.
        scene.createFromFile("ground", "Projects/meadow/tiles_strip.png", KindTileMap);
        Object& ground = scene.items["ground"];
        TileMap& map = *ground.tileMap;
        map.textureTileWidth = map.textureTileHeight = 16;
        map.tileWidth = map.tileHeight = 24;
        map.resize({14, 7});
        for (unsigned x = 0; x < 14; ++x)
            for (unsigned y = 0; y < 7; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>(y < 2 ? 0 : y == 2 ? 1 : x < 8 ? 2 : 0);
        map.needsRebuild = true;
        map.setPosition(-170.f, -60.f);
        selectItem(scene, "ground");
        editor.gizmo.mode = TransformType::NoTool;
        scene.properties.openSections = 1u << PropertiesPanel::Tiles;
        scene.properties.editMode = true;
        scene.properties.selectedTile = 2;
        ok &= shoot(editor, folder, "tiles.png");
        // 4b. The tile tools: a 2 x 2 stamp as the brush, shown under the
        // cursor over the map (the mouse then leaves the window again).
        {
            TileStamp stamp;
            stamp.width = stamp.height = 2;
            stamp.cells = {TileCell(3), TileCell(2), TileCell(3), TileCell(2)};
            scene.properties.setBrush(stamp);
            const sf::Vector2f at =
                editor.camera.worldToWindow(map.getTransform().transformPoint(24.f * 10.f, 24.f * 1.5f));
            sf::Event event;
            event.type = sf::Event::MouseMoved;
            event.mouseMove.x = static_cast<int>(at.x);
            event.mouseMove.y = static_cast<int>(at.y);
            editor.injectEvent(event);
            ok &= shoot(editor, folder, "tile-tools.png");
            event.type = sf::Event::MouseLeft;
            editor.injectEvent(event);
            step(editor);
            scene.properties.chooseTile(2);
        }
        // (Selecting another item below leaves edit mode, as a click does.)
        for (unsigned x = 8; x < 14; ++x)
            for (unsigned y = 3; y < 7; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x + y) % 5 == 0 ? 3 : 2);
        map.needsRebuild = true;

        // 5. A particle system, its section open, the particles running.
        scene.createItem("sparks", KindParticleSystem);
        Object& sparks = scene.items["sparks"];
        sparks.particleSystem->setPosition(120.f, -40.f);
        ParticleSystem& system = *sparks.particleSystem;
        system.startColor = sf::Color(255, 220, 120);
        system.endColor = sf::Color(255, 80, 40);
        system.startSize = 4.f;
        system.endSize = 1.f;
        system.startSpeed = 60.f;
        system.endSpeed = 20.f;
        system.lifeTime = 1.5f;
        system.spawnCount = 3;
        system.maxParticles = 300;
        sparks.layer = 5;
        selectItem(scene, "sparks");
        scene.properties.openSections = 1u << PropertiesPanel::ParticleSection;
        ok &= shoot(editor, folder, "particles.png", 60);

        // 5a. The particle designer: the sparks given the "magic" preset with
        // random ranges, the Properties panel scrolled to the design, and the
        // "Particle preview" window sent to 1.5 s of the effect.
        {
            ParticleDesign magic = effectPreset(5);
            magic.ranges = {0.3f, 0.4f, 0.3f, 60.f, 0.f};
            scene.edits.setParticleDesign("sparks", magic);
            editor.particlePreview.open(scene, "sparks");
            editor.particlePreview.preview.scrub(system, 1.5f);
            for (int i = 0; i < 3; ++i)
                step(editor);
            if (ImGuiWindow* properties = ImGui::FindWindowByName("Properties"))
                ImGui::SetScrollY(properties, properties->ScrollMax.y);
            ok &= shoot(editor, folder, "particle-designer.png", 2);
            editor.particlePreview.close();
            scene.edits.setParticleDesign("sparks", ParticleDesign{});
            for (int i = 0; i < 3; ++i)
                step(editor);
            if (ImGuiWindow* properties = ImGui::FindWindowByName("Properties"))
                ImGui::SetScrollY(properties, 0.f);
        }

        // 5b. The three trees selected together with a rubber band, the move
        // tool at their centre, the Properties panel showing what they share.
        scene.selectItems({"tree1", "tree2", "tree3"}, false);
        editor.gizmo.mode = TransformType::Move;
        scene.properties.openSections = (1u << PropertiesPanel::General) | (1u << PropertiesPanel::Transform);
        ok &= shoot(editor, folder, "multi-select.png");
        editor.gizmo.mode = TransformType::NoTool;

        // 5c. The Layers view: the trees' layer locked, the particles hidden.
        scene.clearSelection();
        scene.edits.setItemsLocked({"tree1", "tree2", "tree3"}, true);
        scene.edits.setItemsVisible({"sparks"}, false);
        editor.scene.bringLayersViewForward = true;
        ok &= shoot(editor, folder, "layers.png");
        scene.edits.setItemsLocked({"tree1", "tree2", "tree3"}, false);
        scene.edits.setItemsVisible({"sparks"}, true);

        // 6. The glow shader on the middle tree, its uniforms set in the panel.
        scene.createFromFile("", "Projects/meadow/glow.glsl", KindFragmentShader);
        Object& tree = scene.items["tree2"];
        Asset& glow = scene.assets["meadow/glow.glsl"];
        // As picking the shader in the panel and typing the values does: the
        // shader set, then the uniforms' values (one edit each).
        scene.edits.setShader("tree2", ShaderStage::Fragment, "meadow/glow.glsl");
        scene.edits.setUniformValues("tree2", ShaderStage::Fragment, demolevel::glowValues(glow, tree.fragmentValues));
        selectItem(scene, "tree2");
        scene.properties.openSections = 1u << PropertiesPanel::FragmentShader;
        for (int i = 0; i < 3; ++i)
            step(editor);
        ok &= shoot(editor, folder, "shader.png");

        // 6b. The same shader open in the shader editor, a mistake marked at its line.
        {
            std::string why;
            if (editor.shaderEditor.open(scene, "meadow/glow.glsl", why)) {
                std::string text = editor.shaderEditor.document.text();
                const std::size_t mainAt = text.find("void main");
                if (mainAt != std::string::npos)
                    text.insert(mainAt, "float wobble = ;\n");
                editor.shaderEditor.document.edit(text, 0.0);
                editor.shaderEditor.document.check(); // as a pause in typing with "Auto apply" does
                ok &= shoot(editor, folder, "shader-editor.png");
                editor.shaderEditor.close();
            } else {
                std::fprintf(stderr, "shader editor: %s\n", why.c_str());
                ok = false;
            }
        }

        // 7. Saved, then the particle system exported to a file of its own.
        ok &= editor.saveProject();
        selectItem(scene, "sparks");
        scene.properties.openSections = 1u << PropertiesPanel::ParticleSection;
        setBuffer(editor.buffers.location, "Projects/meadow/sparks.part");
        editor.state = StateExport;
        ok &= shoot(editor, folder, "export.png");
        editor.state = StateNone;

        editor.close();
        editor.shutDown();
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--guide")
        return guideShots(fs::absolute(argv[2]));
    if (argc < 2 || argv[1][0] == '-') {
        std::cerr << "usage: orn_screenshot <output.png> [theme] [font size] [item] [sections] [height]\n"
                     "       orn_screenshot --guide <folder>\n";
        return 2;
    }
    return readmeShot(argc, argv);
}
