#pragma once
// Autosave and recovery of a level.
//
// While the level has unsaved changes, its whole state (the project file's
// text) is written every 30 seconds of editor time to a recovery file beside
// the project file: for "Projects/forest" the file "Projects/forest.orn.recovery"
// (or one of this editor's own when another editor has the level open, see
// app/LevelLock.h), never the project file itself. The main thread takes a
// snapshot of what the text is made of (LevelModel::projectSnapshot: copies,
// no formatting; the scene itself is not shared with another thread); making
// the text and writing it, which may wait for the disk, happen on a worker
// thread, so the frame waits for neither. A write that fails is tried again a period later,
// and lastFailure() says why until one succeeds. A save, and leaving through
// "Don't save", removes the recovery file.
//
// When a level is opened and a recovery file of it holds something other
// than its project file, the editor offers to recover it (Recovery below).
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

// The recovery file of the level at `projectPath` (the folder path without
// ".orn") that the editor holding the level keeps.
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

    // A level was opened (or recovered) at editor time `now`; its unsaved work
    // goes to `recoveryFile`. The timer starts afresh.
    void start(const std::string& recoveryFile, sf::Time now);
    // No level is open (a question is showing before one opens): nothing is
    // written until the next start.
    void stop();
    // Once per frame. While the level has unsaved changes not yet written and
    // 30 seconds have passed since the last write (or since the level was
    // last clean), the level's snapshot is taken and handed to the worker. Returns
    // whether a write started.
    bool update(Scene& scene, sf::Time now);
    // Writes the level now, on this thread, when it has unsaved changes the
    // recovery file does not hold (the editor is being ended). False when the
    // write failed.
    bool writeNow(Scene& scene);
    // The level was saved, or is being left without saving: the recovery
    // file goes (after any write under way has ended).
    void removeRecovery();
    // Waits for a write under way.
    void wait();

    bool writing() const { return busy.load(); }
    unsigned writesDone() const { return done.load(); }
    // Why the last write failed; empty after a successful one, and once the
    // level is saved or has nothing unsaved.
    std::string lastFailure() const;
    // Where this editor keeps the open level's unsaved work (empty: no level).
    const std::string& file() const { return recovery; }

private:
    // Joins a finished write; a failed one is to be made again.
    void collect();

    FileWriter writer;
    std::string recovery;
    sf::Time lastWrite;
    unsigned long long writtenChange = 0;
    bool haveWritten = false;
    std::thread worker;
    std::atomic<bool> busy{false};
    std::atomic<unsigned> done{0};
    std::string failure; // written by the worker, read after wait()
};

// ---- recovery on open ----

// Whether the recovery file `recoveryFile` holds work that `projectFile` does
// not: it is a regular file (not a link), readable, and its content differs
// from the project file's (or there is no project file). A recovery file that
// equals the project file holds nothing to recover and is removed.
bool recoveryDiffers(const std::string& recoveryFile, const std::string& projectFile);
// A file's last write time as the Setup dialog shows times
// ("14/12/2026 09:05", local time); empty when it cannot be read.
std::string fileTimeText(const std::string& path);
// Whether `path` holds a complete level (a project file of this version,
// every line it announces readable). `reason` says what is wrong otherwise.
bool recoveryIsReadable(const std::string& path, std::string& reason);

} // namespace orn
