// The project file reader as the editor runs it: Scene::load on a level folder
// that holds a texture and two shaders, then one frame of the loaded scene
// (drawn, particle systems updated). A file that is not a project file leaves
// the scene as it was. Needs a display for its OpenGL context.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Err.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>

#include "FuzzSupport.h"
#include "io/Paths.h"
#include "model/Naming.h"
#include "model/ProjectData.h"
#include "model/ProjectSection.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"

namespace fs = std::filesystem;

namespace {

fs::path folder;
std::unique_ptr<sf::RenderTexture> target;

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void removeFolder() {
    std::error_code ec;
    fs::current_path(folder.parent_path(), ec);
    fs::remove_all(folder, ec);
}

// Shader compile errors of hostile files are expected; they go nowhere.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
} quiet;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fs::path(ornfuzz::scratchPath("level"));
    fs::create_directories(folder / "Projects" / "lvl");
    fs::current_path(folder);
    std::atexit(removeFolder);
    sf::Image image;
    image.create(16, 16, sf::Color::Red);
    image.saveToFile("Projects/lvl/t.png");
    writeText("Projects/lvl/f.glsl", "uniform float a;\nuniform vec2 b;\nuniform float time;\n"
                                     "void main() { gl_FragColor = vec4(a, b, time); }\n");
    writeText("Projects/lvl/v.glsl",
              "uniform ivec3 c;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;"
              " gl_FrontColor = gl_Color * float(c.x); gl_TexCoord[0] = gl_MultiTexCoord0; }\n");
    sf::err().rdbuf(&quiet);
    target = std::make_unique<sf::RenderTexture>();
    if (!target->create(64, 64))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ornfuzz::writeInput("Projects/fuzz.orn", data, size);

    TransformType gizmo;
    bool flags[3] = {false, false, false};
    Scene scene(&gizmo, &flags[0], &flags[1], &flags[2]);
    // Something already open.
    ORN_FUZZ_CHECK(scene.createFromFile("kept", "Projects/lvl/t.png", KindSprite));
    Object* kept = scene.findItem("kept");

    const bool loaded = scene.load("Projects/fuzz.orn");
    projectfile::ProjectData records;
    if (!projectfile::parse(text, records)) {
        ORN_FUZZ_CHECK(!loaded);
        ORN_FUZZ_CHECK(scene.items.size() == 1 && scene.assets.size() == 1);
        ORN_FUZZ_CHECK(scene.findItem("kept") == kept && kept->sprite && kept->texture);
        return 0;
    }
    // A load is complete when every item line and the section after them read.
    bool sectionReads = true;
    if (!records.section.empty()) {
        std::vector<projectfile::SectionBlock> blocks;
        LoadReport sectionNotes;
        sectionReads = projectfile::splitSection(records.section, records.sectionLine, blocks, sectionNotes);
    }
    ORN_FUZZ_CHECK(loaded == (records.complete && sectionReads));
    // No item name leads a file name out of the level, and no file outside
    // the level's root (the scratch folder) was opened: its assets hold nothing.
    for (const auto& [name, item] : scene.items)
        ORN_FUZZ_CHECK(naming::isSafeItemName(name));
    for (const auto& [name, asset] : scene.assets) {
        if (!asset.outsideRoot)
            continue;
        ORN_FUZZ_CHECK(!fileio::liesInside(asset.path, std::string()));
        ORN_FUZZ_CHECK(asset.texture.getSize().x == 0 && asset.source.empty() && asset.uniformNames.empty());
    }

    // One frame of the loaded level.
    target->clear();
    target->draw(scene);
    for (auto& [name, item] : scene.items)
        if (item.particleSystem)
            item.particleSystem->update(sf::milliseconds(16));
    target->draw(scene);
    target->display();
    return 0;
}
