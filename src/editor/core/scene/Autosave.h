#pragma once
// Autosave and recovery of a level.
//
// While the level has unsaved changes, its whole state (the project file's
// text) is written every 30 seconds of editor time to a recovery file beside
// the project file: for "Projects/forest" the file "Projects/forest.orn.recovery",
// never the project file itself. The text is made on the main thread (the
// scene is not shared with another thread); writing it, which may wait for the
// disk, happens on a worker thread, so the frame does not wait for the disk.
// A save, and leaving through "Don't save", removes the recovery file.
//
// When a level is opened and its recovery file is newer than its project file,
// the editor offers to recover it (Recovery below).
//
// Nothing here reads a clock: the caller passes the editor's time, so tests
// step it.
#include <SFML/System/Time.hpp>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class Scene;

namespace orn {

// The recovery file of the level at `projectPath` (the folder path without ".orn").
std::string recoveryPath(const std::string& projectPath);

// How a file is written: all of `bytes` as the whole content of `path`.
// False, with `reason`, when it could not be written; the old file is then
// intact. The editor's is writeSafely: the safe writer (io/SafeWriter.h), as
// a save writes the project file.
using FileWriter = std::function<bool(const std::string& path, const std::string& bytes, std::string& reason)>;
bool writeSafely(const std::string& path, const std::string& bytes, std::string& reason);

class Autosave {
public:
    static constexpr float IntervalSeconds = 30.f;

    explicit Autosave(FileWriter writer = writeSafely) : writer(std::move(writer)) {}
    ~Autosave();
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    // A level was opened (or recovered) at editor time `now`: the timer starts
    // afresh.
    void start(const std::string& projectPath, sf::Time now);
    // Once per frame. While the level has unsaved changes not yet written and
    // 30 seconds have passed since the last write (or since the level was
    // last clean), the level's text is made and handed to the worker. Returns
    // whether a write started.
    bool update(Scene& scene, sf::Time now);
    // The level was saved, or is being left without saving: the recovery
    // file goes (after any write under way has ended).
    void removeRecovery();
    // Waits for a write under way.
    void wait();

    bool writing() const { return busy.load(); }
    unsigned writesDone() const { return done.load(); }
    // Why the last write failed; empty after a successful one.
    std::string lastFailure() const;

private:
    FileWriter writer;
    std::string project;
    sf::Time lastWrite;
    unsigned long long writtenChange = 0;
    bool haveWritten = false;
    std::thread worker;
    std::atomic<bool> busy{false};
    std::atomic<unsigned> done{0};
    std::string failure; // written by the worker, read after wait()
};

// ---- recovery on open ----

// Whether the level at `projectPath` has a recovery file newer than its
// project file (or a recovery file and no project file).
bool recoveryIsNewer(const std::string& projectPath);
// The recovery file's last write time as the Setup dialog shows times
// ("14/12/2026 09:05", local time); empty when it cannot be read.
std::string recoveryTimeText(const std::string& projectPath);
// Whether `path` holds a complete level (a project file of this version,
// every line it announces readable). `reason` says what is wrong otherwise.
bool recoveryIsReadable(const std::string& path, std::string& reason);

} // namespace orn
