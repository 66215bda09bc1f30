// CPU time of one full editor frame (events, ImGui, scene update, drawing,
// rendering) for an empty level, for 2,000 sprites on 20 layers, and for a
// sprite whose fragment shader declares 60,000 uniforms, with its section open.
// Run on a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bench/frame_ui_bench
#include <SFML/Graphics/Image.hpp>
#include <benchmark/benchmark.h>
#include <filesystem>

#include "app/Editor.h"
#include "support/TempDir.h"

namespace {

// A fragment shader declaring `count` float uniforms it does not use.
void writeManyUniformShader(const std::string& path, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "uniform float u" + std::to_string(i) + ";\n";
    text += "uniform sampler2D texture;\nvoid main() { gl_FragColor = texture2D(texture, gl_TexCoord[0].xy); }\n";
    orntest::writeFile(path, text);
}

void runFrames(benchmark::State& state, int sprites, int uniforms = 0) {
    orntest::TempDir dir;
    orntest::copyResources(dir.path());
    orntest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("Projects/bench");
    Editor editor;
    editor.updateHostScrambled.clear();
    if (!editor.startUp()) {
        state.SkipWithError("start-up failed");
        return;
    }
    editor.setFramerateLimit(0); // measure the frame, not the 60 Hz cap
    editor.openLevel("Projects/bench", false);
    if (sprites > 0) {
        sf::Image image;
        image.create(32, 32, sf::Color(200, 120, 60));
        image.saveToFile("Projects/bench/box.png");
        editor.scene.createFromFile("", "Projects/bench/box.png", KindTexture);
        for (int i = 0; i < sprites; ++i) {
            const std::string name = "box" + std::to_string(i);
            editor.scene.createFromFile(name, "Projects/bench/box.png", KindSprite);
            Object& item = editor.scene.items[name];
            item.layer = static_cast<std::int8_t>(i % 20 - 10);
            item.sprite->setPosition(static_cast<float>((i * 37) % 800 - 400), static_cast<float>((i * 53) % 500 - 250));
        }
    }
    if (uniforms > 0) {
        sf::Image image;
        image.create(32, 32, sf::Color(200, 120, 60));
        image.saveToFile("Projects/bench/box.png");
        writeManyUniformShader("Projects/bench/many.glsl", uniforms);
        if (!editor.scene.createFromFile("s", "Projects/bench/box.png", KindSprite) ||
            !editor.scene.createFromFile("", "Projects/bench/many.glsl", KindFragmentShader)) {
            state.SkipWithError("the shader was not registered");
            return;
        }
        Object& item = editor.scene.items["s"];
        item.fragmentShader = editor.scene.assets.find("bench/many.glsl");
        item.fragmentValues.assign(item.fragmentShader->uniformBytes, 0);
        item.selected = true;
        editor.scene.select("s", KindSprite);
        editor.scene.properties.openSections = 1u << PropertiesPanel::FragmentShader;
    }
    for (int i = 0; i < 5; ++i)
        editor.pass();
    for (auto _ : state)
        editor.pass();
    editor.close();
    editor.shutDown();
}

void BM_FrameEmptyLevel(benchmark::State& state) { runFrames(state, 0); }
void BM_Frame2000Sprites20Layers(benchmark::State& state) { runFrames(state, 2000); }
void BM_FrameShaderTab60000Uniforms(benchmark::State& state) { runFrames(state, 0, 60000); }

BENCHMARK(BM_FrameEmptyLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Frame2000Sprites20Layers)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FrameShaderTab60000Uniforms)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
