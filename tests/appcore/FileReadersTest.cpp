// Every reader of a file the editor is given (by a level, a project file or
// the working folder) refuses what is not a regular file without waiting, and
// stops at its size limit: a named pipe with no writer, a link to /dev/zero,
// a file under /proc that states no size and never ends, a sparse file far
// larger than the format needs, a folder.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "app/Settings.h"
#include "appearance/Layouts.h"
#include "io/ImageLoading.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "shaders/ItemShader.h"
#include "shaders/Uniforms.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace fs = std::filesystem;

namespace {

struct Reader {
    const char* what;
    // Reads the file at `path` the way the editor does; true when it took it.
    std::function<bool(const std::string& path)> read;
};

std::vector<Reader> readers() {
    return {
        {"sett.txt",
         [](const std::string& path) {
             orn::SettingsFile file;
             return orn::readSettingsFile(path, file).status == fileio::ReadStatus::Read;
         }},
        {"layout file",
         [](const std::string& path) {
             std::string text;
             return orn::readLayoutFile(path, text).status == fileio::ReadStatus::Read;
         }},
        {"project file",
         [](const std::string& path) {
             TransformType gizmo;
             bool flags[3] = {false, false, false};
             Scene scene(&gizmo, &flags[0], &flags[1], &flags[2]);
             return scene.load(path);
         }},
        {"tile-map import",
         [](const std::string& path) {
             TileMap map;
             return map.importFile(path);
         }},
        {"particle file",
         [](const std::string& path) {
             ParticleSystem system;
             return importParticleFile(path, system).status == fileio::ReadStatus::Read;
         }},
        {"shader source",
         [](const std::string& path) {
             std::string text;
             return readSource(path, text);
         }},
        {"shader uniforms",
         [](const std::string& path) {
             Asset asset;
             asset.kind = KindFragmentShader;
             asset.path = path;
             return discoverUniforms(asset);
         }},
        {"shader compile", [](const std::string& path) { return testCompile(path, KindFragmentShader); }},
        {"image",
         [](const std::string& path) {
             sf::Image image;
             return fileio::loadImageChecked(path, image);
         }},
    };
}

} // namespace

TEST(FileReaders, SpecialFilesAndEndlessFilesAreRefusedWithoutWaiting) {
    orntest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("zeros"));
    fs::create_directory(dir.file("folder"));
    orntest::writeFile(dir.file("sparse"), "");
    fs::resize_file(dir.file("sparse"), std::uintmax_t(8) << 30);
    const std::string names[] = {dir.file("pipe"), dir.file("zeros"), "/proc/self/pagemap", dir.file("sparse"),
                                 dir.file("folder")};
    for (const Reader& r : readers()) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(r.what) + ": " + name);
            EXPECT_FALSE(r.read(name));
        }
    }
}
