// CPU time of whole editor frames (events, ImGui, scene update, drawing,
// rendering) on the main thread, for levels of different content:
//
//   BM_FrameEmptyLevel            nothing in the level
//   BM_Frame2000Sprites20Layers   2,000 sprites on one texture, 20 layers
//   BM_Frame10000Sprites20Layers  10,000 sprites on 20 layers, one of four textures per layer
//   BM_FrameSprites20Layers/count the same with 20,000 and 40,000 sprites
//   BM_FrameBigLevel              a 500 x 500 map, 2,000 sprites, 20 particle systems
//   BM_FrameMapAlone/side         one map of side x side 16-pixel tiles (100, 500, 2000),
//                                 always seen through the same view: the cost should not
//                                 follow the map's size
//   BM_FirstFrameAfterImport2000  the frame after a 2000 x 2000 map was read from a tile-map
//                                 file into the level's map (as the import dialog does)
//   BM_FrameShaderTab60000Uniforms a sprite whose fragment shader declares 60,000 uniforms,
//                                 selected, with its shader section open
//
// Peers, plain SFML programs measured in the same run (the floor the editor's
// frames are compared with; scripts/bench.sh prints the ratios):
//   BM_PeerBareWindow             a window and a render texture of the Main view's size,
//                                 cleared and shown each frame
//   BM_PeerSprites/count          `count` sprites on 20 layers (textures as in
//                                 BM_Frame10000Sprites20Layers), one vertex array per layer
//                                 rebuilt from the sprites every frame, drawn into the
//                                 render texture, which the window shows
//
// The CPU column is the benchmark thread's own CPU time: it leaves out the
// software renderer's worker threads (llvmpipe rasterises on threads of its
// own) but holds what the driver does on the calling thread (vertex
// processing, triangle set-up). scripts/bench.sh splits it further with perf.
// Run on a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bench/frame_ui_bench
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include "app/Editor.h"
#include "particles/ParticleSystem.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

namespace {

// One timed frame. Kept out of line so that a profiler can collect exactly the
// timed frames (valgrind --tool=callgrind --collect-atstart=no --toggle-collect=timedFrame*).
__attribute__((noinline)) void timedFrame(Editor& editor) {
    editor.pass();
    benchmark::ClobberMemory();
}

// Where every level is looked at from: the map's first 80 x 45 tiles fill the view.
const sf::Vector2f CameraCentre(640.f, 360.f);

// A working folder with the editor's resources, entered for the editor's lifetime.
struct Workspace {
    Workspace() : cwd(dir.path()) {
        orntest::copyResources(dir.path());
        std::filesystem::create_directories("Projects/bench");
    }
    orntest::TempDir dir;
    orntest::ScopedCwd cwd;
};

class BenchEditor {
public:
    bool start() {
        editor.updateHostScrambled.clear();
        if (!editor.startUp())
            return false;
        editor.setFramerateLimit(0); // measure the frame, not the 60 Hz cap
        editor.setVerticalSyncEnabled(false);
        editor.pacer.drawEveryPass = true; // whole frames, even when nothing moves
        editor.openLevel("Projects/bench", false);
        return true;
    }

    ~BenchEditor() {
        editor.close();
        editor.shutDown();
    }

    // A texture asset from a solid image with a darker frame.
    std::string texture(const std::string& name, unsigned width, unsigned height, sf::Color color) {
        sf::Image image;
        image.create(width, height, color);
        for (unsigned x = 0; x < width; ++x)
            for (unsigned y = 0; y < height; ++y)
                if (x % 16 == 0 || y % 16 == 0)
                    image.setPixel(x, y, sf::Color(color.r / 2, color.g / 2, color.b / 2));
        const std::string path = "Projects/bench/" + name + ".png";
        image.saveToFile(path);
        editor.scene.createFromFile("", path, KindTexture);
        return path;
    }

    TileMap& map(const std::string& name, unsigned side) {
        const std::string strip = texture("tiles", 64, 16, sf::Color(90, 160, 70));
        editor.scene.createFromFile(name, strip, KindTileMap);
        TileMap& map = *editor.scene.items[name].tileMap;
        map.resize({side, side});
        map.tileWidth = map.tileHeight = 16;
        map.textureTileWidth = map.textureTileHeight = 16;
        for (unsigned x = 0; x < side; ++x)
            for (unsigned y = 0; y < side; ++y)
                map.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 4);
        map.needsRebuild = true;
        return map;
    }

    // Sprites spread over the view, `layers` layers, textures chosen by layer.
    void sprites(int count, int layers, const std::vector<std::string>& textures) {
        for (int i = 0; i < count; ++i) {
            const int layer = i % layers;
            const std::string name = "box" + std::to_string(i);
            editor.scene.createFromFile(name, textures[static_cast<std::size_t>(layer) % textures.size()], KindSprite);
            Object& item = editor.scene.items[name];
            item.layer = static_cast<std::int8_t>(layer - layers / 2);
            item.sprite->setPosition(static_cast<float>((i * 37) % 1280), static_cast<float>((i * 53) % 720));
        }
    }

    void particleSystems(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "fire" + std::to_string(i);
            editor.scene.createItem(name, KindParticleSystem);
            ParticleSystem& ps = *editor.scene.items[name].particleSystem;
            ps.setPosition(static_cast<float>(60 + (i % 5) * 250), static_cast<float>(80 + (i / 5) * 170));
            ps.spawnCount = 5;
            ps.lifeTime = 2.f;
        }
    }

    void look() {
        editor.camera.centreOn(CameraCentre);
        for (int i = 0; i < 5; ++i)
            editor.pass();
    }

    void run(benchmark::State& state) {
        look();
        for (auto _ : state)
            timedFrame(editor);
        state.counters["view_w"] = editor.camera.imageRect.width;
        state.counters["view_h"] = editor.camera.imageRect.height;
    }

    Workspace workspace; // before the editor, which reads its resources from there
    Editor editor;
};

#define START_OR_SKIP(bench)                                                                                           \
    if (!(bench).start()) {                                                                                            \
        state.SkipWithError("start-up failed");                                                                        \
        return;                                                                                                        \
    }

void BM_FrameEmptyLevel(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    bench.run(state);
}

void BM_Frame2000Sprites20Layers(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    bench.sprites(2000, 20, {bench.texture("box", 32, 32, sf::Color(200, 120, 60))});
    bench.run(state);
}

void BM_Frame10000Sprites20Layers(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    bench.sprites(10000, 20,
                  {bench.texture("box", 32, 32, sf::Color(200, 120, 60)),
                   bench.texture("leaf", 24, 24, sf::Color(60, 200, 90)),
                   bench.texture("rock", 40, 28, sf::Color(120, 120, 140)),
                   bench.texture("coin", 16, 16, sf::Color(230, 210, 40))});
    bench.run(state);
}

// The same at other counts: the cost should grow in step with the sprites.
void BM_FrameSprites20Layers(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    bench.sprites(static_cast<int>(state.range(0)), 20,
                  {bench.texture("box", 32, 32, sf::Color(200, 120, 60)),
                   bench.texture("leaf", 24, 24, sf::Color(60, 200, 90)),
                   bench.texture("rock", 40, 28, sf::Color(120, 120, 140)),
                   bench.texture("coin", 16, 16, sf::Color(230, 210, 40))});
    bench.run(state);
}

void BM_FrameBigLevel(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    bench.map("ground", 500);
    bench.sprites(2000, 20, {bench.texture("box", 32, 32, sf::Color(200, 120, 60))});
    bench.particleSystems(20);
    bench.run(state);
}

void BM_FrameMapAlone(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    bench.map("ground", static_cast<unsigned>(state.range(0)));
    bench.run(state);
}

void BM_FirstFrameAfterImport2000(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    const std::string file = "Projects/bench/big.tmap";
    {
        TileMap source;
        source.resize({2000, 2000});
        for (unsigned x = 0; x < 2000; ++x)
            for (unsigned y = 0; y < 2000; ++y)
                source.tiles[x][y] = static_cast<std::uint16_t>((x * 5 + y * 11) % 4);
        if (!source.exportFile(file)) {
            state.SkipWithError("cannot write the tile-map file");
            return;
        }
    }
    TileMap& map = bench.map("ground", 500);
    bench.look();
    for (auto _ : state) {
        state.PauseTiming();
        // The level's map as it was before the import, drawn once.
        map.resize({500, 500});
        map.needsRebuild = true;
        bench.editor.pass();
        if (!map.importFile(file)) {
            state.SkipWithError("import failed");
            return;
        }
        state.ResumeTiming();
        timedFrame(bench.editor);
    }
}

// A fragment shader declaring `count` float uniforms it does not use.
void writeManyUniformShader(const std::string& path, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "uniform float u" + std::to_string(i) + ";\n";
    text += "uniform sampler2D texture;\nvoid main() { gl_FragColor = texture2D(texture, gl_TexCoord[0].xy); }\n";
    orntest::writeFile(path, text);
}

void BM_FrameShaderTab60000Uniforms(benchmark::State& state) {
    BenchEditor bench;
    START_OR_SKIP(bench);
    Editor& editor = bench.editor;
    const std::string box = bench.texture("box", 32, 32, sf::Color(200, 120, 60));
    writeManyUniformShader("Projects/bench/many.glsl", 60000);
    if (!editor.scene.createFromFile("s", box, KindSprite) ||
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
    bench.run(state);
}

// ---- plain SFML peers ----

// The window and the Main view's render texture (size and 4x multisampling),
// as the editor has them.
struct BareWindow {
    BareWindow() {
        window.create(sf::VideoMode(1280, 720, 32), "peer", sf::Style::Close);
        window.setFramerateLimit(0);
        window.setVerticalSyncEnabled(false);
        sf::ContextSettings multisampled; // as the Main view's target: the same picture
        multisampled.antialiasingLevel = 4;
        target.create(803, 405, multisampled);
        target.setView(sf::View(CameraCentre, sf::Vector2f(803.f, 405.f)));
    }
    ~BareWindow() { window.close(); }
    void show() {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        target.display();
        window.clear(sf::Color::Black);
        sf::Sprite image(target.getTexture());
        image.setPosition(240.f, 60.f);
        window.draw(image);
        window.display();
    }
    sf::RenderWindow window;
    sf::RenderTexture target;
};

void BM_PeerBareWindow(benchmark::State& state) {
    BareWindow bare;
    for (auto _ : state) {
        bare.target.clear(sf::Color(40, 40, 40));
        bare.show();
    }
}

sf::Texture peerTexture(unsigned width, unsigned height, sf::Color color) {
    sf::Image image;
    image.create(width, height, color);
    sf::Texture texture;
    texture.loadFromImage(image);
    return texture;
}

void BM_PeerSprites(benchmark::State& state) {
    BareWindow bare;
    const int count = static_cast<int>(state.range(0));
    constexpr int Layers = 20;
    const sf::Texture textures[4] = {
        peerTexture(32, 32, sf::Color(200, 120, 60)), peerTexture(24, 24, sf::Color(60, 200, 90)),
        peerTexture(40, 28, sf::Color(120, 120, 140)), peerTexture(16, 16, sf::Color(230, 210, 40))};
    std::vector<std::vector<sf::Sprite>> layers(Layers);
    for (int i = 0; i < count; ++i) {
        sf::Sprite sprite(textures[(i % Layers) % 4]);
        sprite.setPosition(static_cast<float>((i * 37) % 1280), static_cast<float>((i * 53) % 720));
        layers[static_cast<std::size_t>(i % Layers)].push_back(sprite);
    }
    std::vector<sf::VertexArray> arrays(Layers, sf::VertexArray(sf::Triangles));
    for (auto _ : state) {
        bare.target.clear(sf::Color(40, 40, 40));
        for (int layer = 0; layer < Layers; ++layer) {
            sf::VertexArray& array = arrays[static_cast<std::size_t>(layer)];
            array.clear();
            for (const sf::Sprite& sprite : layers[static_cast<std::size_t>(layer)]) {
                const sf::Transform& t = sprite.getTransform();
                const sf::IntRect r = sprite.getTextureRect();
                const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
                const sf::Vertex a(t.transformPoint(0.f, 0.f), sf::Vector2f(0.f, 0.f));
                const sf::Vertex b(t.transformPoint(0.f, h), sf::Vector2f(0.f, h));
                const sf::Vertex c(t.transformPoint(w, 0.f), sf::Vector2f(w, 0.f));
                const sf::Vertex d(t.transformPoint(w, h), sf::Vector2f(w, h));
                array.append(a);
                array.append(b);
                array.append(c);
                array.append(c);
                array.append(b);
                array.append(d);
            }
            bare.target.draw(array, sf::RenderStates(&textures[layer % 4]));
        }
        bare.show();
    }
}

BENCHMARK(BM_PeerBareWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerSprites)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameEmptyLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Frame2000Sprites20Layers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Frame10000Sprites20Layers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameSprites20Layers)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameBigLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameMapAlone)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstFrameAfterImport2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FrameShaderTab60000Uniforms)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
