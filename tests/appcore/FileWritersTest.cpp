// Every file the editor writes goes through the safe writer: a link at the
// target is replaced, never written through; a link at the name a temporary
// file could have is never followed; a write that fails (here under a
// file-size limit, as on a full disk) reports it and keeps the old file.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Settings.h"
#include "appearance/Layouts.h"
#include "io/ImageWriter.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TmxScene.h"
#include "scene/TransformType.h"
#include "support/TempDir.h"
#include "support/WriteLimit.h"
#include "tilemap/TileMap.h"
#include "tilemap/TmxExport.h"

namespace fs = std::filesystem;

namespace {

struct Writer {
    const char* what;
    const char* file; // the target's name in the test folder
    // Writes the file at `path` the way the editor does; true when it says it did.
    std::function<bool(const std::string& path)> write;
};

// What each writer of the editor is handed to write.
std::vector<Writer> writers() {
    return {
        {"project file", "lvl.orn",
         [](const std::string& path) {
             TransformType gizmo;
             bool flags[3] = {false, false, false};
             Scene scene(&gizmo, &flags[0], &flags[1], &flags[2]);
             scene.createItem("s", KindSprite);
             return scene.save(path.substr(0, path.size() - 4));
         }},
        {"sett.txt", "sett.txt",
         [](const std::string& path) { return orn::writeSettingsFile(path, orn::SettingsFile{}).written; }},
        {"layout file", "Level_layout.ini",
         [](const std::string& path) {
             return orn::writeLayoutFile(path, "[Window][Files]\nPos=0,24\nSize=400,300\n").written;
         }},
        {"layout rewrite after a window re-creation", "Custom_layout1.ini",
         [](const std::string& path) {
             orn::LayoutScale scale;
             scale.horizontal = 2.f;
             return orn::rewriteLayoutFile(path, scale);
         }},
        {"tile-map export", "river.tmap",
         [](const std::string& path) {
             TileMap map;
             map.resize({3, 2});
             return map.exportFile(path);
         }},
        {"particle export", "smoke.part",
         [](const std::string& path) {
             ParticleSystem system;
             return exportParticleFile(path, system).written;
         }},
        {"image (Add ext. item, Save shader as image)", "ramp.png",
         [](const std::string& path) {
             sf::Image image;
             image.create(64, 64, sf::Color(10, 200, 0));
             return fileio::saveImage(image, path).written;
         }},
        {"TMX export", "river.tmx",
         [](const std::string& path) {
             TileMap map;
             map.resize({3, 2});
             orn::TmxExportLayer layer;
             layer.name = "river";
             layer.map = &map;
             std::vector<std::string> notes;
             std::string reason;
             return orn::exportTmx({layer}, path, notes, reason);
         }},
        {"tileset strip packed from a TMX map or a grid image", "tiles.png",
         [](const std::string& path) {
             sf::Image image;
             image.create(32, 16, sf::Color(200, 10, 0));
             return orn::saveImageWhole(image, path);
         }},
    };
}

// A layout rewrite reads the file it rewrites: every target starts as one.
const std::string OldContent = "[Window][Main view]\nPos=100,24\nSize=400,300\n";

} // namespace

TEST(FileWriters, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        orntest::TempDir dir;
        orntest::writeFile(dir.file("outside"), OldContent);
        fs::create_symlink(dir.file("outside"), dir.file(w.file));
        EXPECT_TRUE(w.write(dir.file(w.file)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(w.file))));
        EXPECT_EQ(orntest::readFile(dir.file("outside")), OldContent);
    }
}

TEST(FileWriters, ALinkAtATemporaryNameIsNotFollowed) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        orntest::TempDir dir;
        orntest::writeFile(dir.file("outside"), OldContent);
        orntest::writeFile(dir.file(w.file), OldContent);
        for (const char* suffix : {".saving", ".tmp", "~", ".new"})
            fs::create_symlink(dir.file("outside"), dir.file(std::string(w.file) + suffix));
        EXPECT_TRUE(w.write(dir.file(w.file)));
        EXPECT_EQ(orntest::readFile(dir.file("outside")), OldContent);
        EXPECT_NE(orntest::readFile(dir.file(w.file)), OldContent);
    }
}

TEST(FileWriters, AFailingWriteIsReportedAndKeepsTheOldFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        orntest::TempDir dir;
        orntest::writeFile(dir.file(w.file), OldContent);
        const orntest::ChildResult child = orntest::runWithWriteLimit(0, [&] { return !w.write(dir.file(w.file)); });
        EXPECT_TRUE(child.succeeded) << child.what;
        EXPECT_EQ(orntest::readFile(dir.file(w.file)), OldContent);
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
    }
}
