// Selecting and moving many items at once in a running editor: 10,000
// sprites on 20 layers, spread over 1280 x 720 level units, seen whole.
//
//   idle frame                 nothing selected, nothing happening: the peer
//   rubber band, drag frames   a band growing over every item
//   rubber band, release       the frame that selects all 10,000
//   idle frame, all selected   the frames after it, nothing happening
//   Control drag of 10,000     frames moving every selected item
//   gizmo drag of 10,000       frames of a move-tool drag of every selected item
//
// Each figure is the mean CPU time of the editor's own thread per frame
// (CLOCK_THREAD_CPUTIME_ID: the software renderer's worker threads are left
// out, what the driver does on this thread is in), with its ratio to the
// idle frame measured in the same run (every pass draws, so the peer is a
// whole frame of the level with nothing selected). A frame of the gestures
// should stay within one 120 Hz frame (8 ms); the program prints each
// figure's ratio to that bound. Each drag is one step of the history.
// Run on a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bench/selection_ui_bench
#include <SFML/Graphics/Image.hpp>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Editor.h"
#include "support/TempDir.h"

namespace {

constexpr int ItemCount = 10000;
constexpr int Frames = 60;
constexpr double FrameBudgetMs = 8.0;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Workspace {
    Workspace() : cwd(dir.path()) {
        orntest::copyResources(dir.path());
        std::filesystem::create_directories("Projects/bench");
    }
    orntest::TempDir dir;
    orntest::ScopedCwd cwd;
};

class Bench {
public:
    bool start() {
        editor.updateHostScrambled.clear();
        if (!editor.startUp())
            return false;
        editor.setFramerateLimit(0);
        editor.setVerticalSyncEnabled(false);
        editor.pacer.drawEveryPass = true; // whole frames, even when nothing moves: the idle peer draws too
        editor.openLevel("Projects/bench", false);
        sf::Image image;
        image.create(32, 32, sf::Color(200, 120, 60));
        image.saveToFile("Projects/bench/box.png");
        for (int i = 0; i < ItemCount; ++i) {
            const std::string name = "box" + std::to_string(i);
            editor.scene.createFromFile(name, "Projects/bench/box.png", KindSprite);
            Object& item = editor.scene.items[name];
            item.layer = static_cast<std::int8_t>(i % 20 - 10);
            item.sprite->setPosition(static_cast<float>((i * 37) % 1280), static_cast<float>((i * 53) % 720));
        }
        editor.scene.edits.history.clear();
        // Every item in view.
        editor.camera.zoom = 2.5f;
        editor.camera.centreOn(sf::Vector2f(660.f, 380.f));
        frames(5);
        return true;
    }
    ~Bench() {
        editor.close();
        editor.shutDown();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            editor.pass();
    }
    // Mean CPU per frame of `n` frames, `before` giving each frame its events.
    double timed(int n, const std::function<void(int)>& before) {
        double total = 0.0;
        for (int i = 0; i < n; ++i) {
            before(i);
            const double start = threadCpuMs();
            editor.pass();
            total += threadCpuMs() - start;
        }
        return total / n;
    }

    sf::Vector2i window(sf::Vector2f world) const {
        const sf::Vector2f w = editor.camera.worldToWindow(world);
        return sf::Vector2i(static_cast<int>(w.x), static_cast<int>(w.y));
    }
    void mouse(sf::Event::EventType type, sf::Vector2i at) {
        sf::Event event;
        event.type = type;
        if (type == sf::Event::MouseMoved) {
            event.mouseMove.x = at.x;
            event.mouseMove.y = at.y;
        } else {
            event.mouseButton.button = sf::Mouse::Left;
            event.mouseButton.x = at.x;
            event.mouseButton.y = at.y;
        }
        editor.injectEvent(event);
    }
    void key(sf::Event::EventType type, sf::Keyboard::Key code) {
        sf::Event event;
        event.type = type;
        event.key.code = code;
        event.key.control = code == sf::Keyboard::LControl && type == sf::Event::KeyPressed;
        event.key.alt = event.key.shift = event.key.system = false;
        editor.injectEvent(event);
    }

    Workspace workspace;
    Editor editor;
};

void report(const char* what, double ms, double peer) {
    std::printf("%-34s %8.3f ms  %6.2f x idle  %5.2f x 8 ms  %s\n", what, ms, ms / peer, ms / FrameBudgetMs,
                ms <= FrameBudgetMs ? "within 8 ms" : "OVER 8 ms");
}

} // namespace

int main() {
    Bench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    Scene& scene = bench.editor.scene;
    const double idle = bench.timed(Frames, [](int) {});

    // The band: from empty space above and left of every item to beyond the last.
    const sf::Vector2i from = bench.window({-20.f, -20.f}), to = bench.window({1320.f, 760.f});
    bench.mouse(sf::Event::MouseMoved, from);
    bench.frames(2);
    bench.mouse(sf::Event::MouseButtonPressed, from);
    bench.frames(1);
    const double band =
        bench.timed(Frames, [&](int i) { bench.mouse(sf::Event::MouseMoved, from + (to - from) * (i + 1) / Frames); });
    bench.mouse(sf::Event::MouseButtonReleased, to);
    const double release = bench.timed(1, [](int) {});
    const std::size_t selected = scene.selectedItemCount();
    bench.frames(2);
    const double selectedIdle = bench.timed(Frames, [](int) {});

    // Control drag by one selected item.
    const sf::Vector2i grab = bench.window(scene.items["box0"].sprite->getPosition() + sf::Vector2f(4.f, 4.f));
    bench.mouse(sf::Event::MouseMoved, grab);
    bench.key(sf::Event::KeyPressed, sf::Keyboard::LControl);
    bench.frames(2);
    bench.mouse(sf::Event::MouseButtonPressed, grab);
    bench.frames(1);
    const double drag = bench.timed(
        Frames, [&](int i) { bench.mouse(sf::Event::MouseMoved, grab + sf::Vector2i(i + 1, (i + 1) / 2)); });
    bench.mouse(sf::Event::MouseButtonReleased, grab + sf::Vector2i(Frames, Frames / 2));
    bench.key(sf::Event::KeyReleased, sf::Keyboard::LControl);
    bench.frames(2);
    const sf::Vector2f moved = scene.items["box0"].sprite->getPosition();

    // The move tool's centre square, at the centre of the selection.
    bench.editor.gizmo.mode = TransformType::Move;
    bench.frames(2);
    const sf::FloatRect bounds = scene.selectionBounds();
    const sf::Vector2f centre(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f);
    const sf::Vector2i square = bench.window(centre + sf::Vector2f(7.f, 7.f) * bench.editor.camera.zoom * 3.f);
    bench.mouse(sf::Event::MouseMoved, square);
    bench.frames(2);
    bench.mouse(sf::Event::MouseButtonPressed, square);
    bench.frames(1);
    const double gizmo =
        bench.timed(Frames, [&](int i) { bench.mouse(sf::Event::MouseMoved, square + sf::Vector2i(i + 1, 0)); });
    bench.mouse(sf::Event::MouseButtonReleased, square + sf::Vector2i(Frames, 0));
    bench.frames(2);

    std::printf("%d sprites, %zu selected by the band; box0 moved to (%.0f, %.0f); history steps: %zu\n", ItemCount,
                selected, moved.x, moved.y, scene.edits.history.size());
    report("idle frame (peer)", idle, idle);
    report("idle frame, all selected", selectedIdle, idle);
    report("rubber band, drag frame", band, idle);
    report("rubber band, release frame", release, idle);
    report("Control drag of all, per frame", drag, idle);
    report("gizmo drag of all, per frame", gizmo, idle);
    return 0;
}
