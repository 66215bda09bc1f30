// CPU use of the editor left alone on an empty level, beside an event-driven
// peer measured over the same seconds: Tiled, started on the same display
// (when installed), and the editor itself made to draw every pass as it did
// before it could idle. CPU is the whole process's (every thread, the
// software renderer's too) from getrusage and /proc, over wall time.
//
//   idle editor          the real frame loop (60 Hz limit) for 10 s, nothing moving
//   editor drawing       the same loop drawing every pass
//   Tiled                its process over the editor's idle seconds
//
// One benchmark, BM_IdleEditor, with the figures as counters: editor_pct,
// drawing_pct, tiled_pct (percent of one core; -1 without Tiled), the frames
// per second of the first two, and idle_per_drawing.
// Run on a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bench/idle_ui_bench
// The editor's goal: at most 3 % of one core.
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Editor.h"
#include "support/TempDir.h"

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process (user + system), -1 when it cannot be read.
double childCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Tiled on the same display with its own settings folder (no news, no update
// check, no first-run dialog); 0 when it cannot be started.
pid_t startTiled(const std::filesystem::path& home) {
    if (access("/usr/bin/tiled", X_OK) != 0)
        return 0;
    const std::filesystem::path config = home / "config" / "mapeditor.org";
    std::filesystem::create_directories(config);
    std::ofstream(config / "tiled.conf") << "[Install]\nCheckForUpdates=false\nDisplayNews=false\nRunCount=5\n"
                                            "FirstRun=2020-01-01\n";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Tiled's chatter is not the measurement; without /dev/null it goes to ours.
        [[maybe_unused]] FILE* quietOut = freopen("/dev/null", "w", stdout);
        [[maybe_unused]] FILE* quietErr = freopen("/dev/null", "w", stderr);
        execl("/usr/bin/tiled", "tiled", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid > 0 ? pid : 0;
}

struct Measured {
    double seconds = 0.0;
    double cpu = 0.0; // the editor process
    double peerCpu = -1.0;
    unsigned long long frames = 0;
    double percent() const { return 100.0 * cpu / seconds; }
    double peerPercent() const { return peerCpu < 0.0 ? -1.0 : 100.0 * peerCpu / seconds; }
};

Measured runFor(Editor& editor, double seconds, pid_t peer) {
    Measured m;
    const unsigned long long framesBefore = editor.pacer.framesDrawn();
    const double cpuBefore = processCpuSeconds();
    const double peerBefore = peer ? childCpuSeconds(peer) : -1.0;
    sf::Clock wall;
    while (wall.getElapsedTime().asSeconds() < seconds && editor.pass()) {
    }
    m.seconds = wall.getElapsedTime().asSeconds();
    m.cpu = processCpuSeconds() - cpuBefore;
    if (peer && peerBefore >= 0.0)
        m.peerCpu = childCpuSeconds(peer) - peerBefore;
    m.frames = editor.pacer.framesDrawn() - framesBefore;
    return m;
}

// One run of the three measurements; the counters carry the figures
// (percent of one core) into the benchmark's table and JSON.
void BM_IdleEditor(benchmark::State& state) {
    orntest::TempDir dir;
    orntest::copyResources(dir.path());
    orntest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("Projects/bench");
    const pid_t tiled = startTiled(dir.path() / "tiled-home");

    Measured idle, drawing;
    for (auto _ : state) {
        Editor editor;
        editor.updateHostScrambled.clear();
        if (!editor.startUp()) {
            state.SkipWithError("start-up failed");
            break;
        }
        editor.openLevel("Projects/bench", false);
        runFor(editor, 3.0, 0); // settles (and gives Tiled time to start)
        idle = runFor(editor, 10.0, tiled);
        editor.pacer.drawEveryPass = true;
        drawing = runFor(editor, 5.0, 0);
        editor.close();
        editor.shutDown();
    }
    if (tiled) {
        kill(tiled, SIGTERM);
        waitpid(tiled, nullptr, 0);
    }
    state.counters["editor_pct"] = idle.percent();
    state.counters["editor_fps"] = static_cast<double>(idle.frames) / idle.seconds;
    state.counters["drawing_pct"] = drawing.percent();
    state.counters["drawing_fps"] = static_cast<double>(drawing.frames) / drawing.seconds;
    state.counters["tiled_pct"] = idle.peerPercent(); // -1: Tiled is not installed
    state.counters["idle_per_drawing"] = idle.percent() / drawing.percent();
}

BENCHMARK(BM_IdleEditor)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
