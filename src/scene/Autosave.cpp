/*
 * Writes a level with unsaved changes to a recovery file on a worker thread and checks such a file
 * when a project is opened. After start() names the project, update() is called with the current
 * time; it turns the scene into text itself and hands that text to the worker. The caller and the
 * worker share failure and busy, and wait() joins the worker before another starts or the recovery
 * file is removed.
 */
#include "scene/Autosave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/core/Levels.h"
#include "files/FileTime.h"
#include "files/RegularFile.h"
#include "scene/ProjectData.h"
#include "scene/Scene.h"

namespace fs = std::filesystem;

namespace orn {

std::string recoveryPath(const std::string& projectPath) { return projectPath + ".orn.recovery"; }

bool writeFileWhole(const std::string& path, const std::string& bytes, std::string& reason) {
    // Beside the target, flushed to disk, then renamed over it: the old file
    // stays whole until the new one is.
    const std::string temporary = path + ".saving";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The earlier result stands last in each && so that flush, sync and close run even after a
    // failed write; otherwise the handle would stay open. The flush comes before fsync, which does
    // not see bytes still in the stdio buffer.
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    const int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // If ok is still true, the rename failed and errno is its own. It is read before
        // std::remove, which may overwrite it.
        reason = std::strerror(ok ? errno : error);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Destroying a joinable std::thread ends the program, and the worker uses this object's members.
Autosave::~Autosave() { wait(); }

void Autosave::wait() {
    if (worker.joinable())
        worker.join();
}

void Autosave::start(const std::string& projectPath, sf::Time now) {
    wait();
    project = projectPath;
    lastWrite = now;
    // The new project's change count may equal the one last written for the old project.
    haveWritten = false;
}

bool Autosave::update(Scene& scene, sf::Time now) {
    if (project.empty())
        return false;
    const History& history = scene.edits.history;
    if (history.isClean()) {
        // Nothing to keep: the 30 seconds count from the first unsaved change.
        lastWrite = now;
        return false;
    }
    if (haveWritten && history.changeCount() == writtenChange)
        return false; // the recovery file holds the level as it is
    // A busy worker leaves lastWrite untouched, so the next call tries again.
    if (now - lastWrite < sf::seconds(IntervalSeconds) || busy.load())
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable one ends the
    // program.
    wait();
    lastWrite = now;
    writtenChange = history.changeCount();
    haveWritten = true;
    busy = true;
    // The text is made here, on the thread that owns the scene; only the
    // writing goes to the worker.
    worker = std::thread([this, text = scene.projectText(), path = recoveryPath(project)]() {
        std::string reason;
        if (writer(path, text, reason))
            failure.clear();
        else
            failure = reason.empty() ? std::string("the recovery file could not be written") : reason;
        ++done;
        // Cleared last, so that lastFailure() reads failure only after the worker has set it.
        busy = false;
    });
    return true;
}

void Autosave::removeRecovery() {
    // A worker still running could put the file back after its removal.
    wait();
    haveWritten = false;
    if (project.empty())
        return;
    std::error_code error;
    fs::remove(recoveryPath(project), error);
}

std::string Autosave::lastFailure() const { return busy.load() ? std::string() : failure; }

// ---- recovery on open ----

bool recoveryIsNewer(const std::string& projectPath) {
    std::error_code error;
    const std::string recovery = recoveryPath(projectPath);
    if (!fs::is_regular_file(recovery, error))
        return false;
    const auto recoveryTime = fs::last_write_time(recovery, error);
    if (error)
        return false;
    const auto projectTime = fs::last_write_time(projectPath + ".orn", error);
    if (error)
        return true; // no project file (a level never saved): the recovery file is all there is
    // Equal times count as not newer.
    return recoveryTime > projectTime;
}

std::string recoveryTimeText(const std::string& projectPath) {
    long long seconds = 0;
    if (!fileentries::lastWriteSeconds(recoveryPath(projectPath), seconds))
        return std::string();
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return std::string();
    return formatLevelTime(local);
}

bool recoveryIsReadable(const std::string& path, std::string& reason) {
    std::ifstream in;
    if (!fileentries::openRegularFile(in, path, std::ios::binary)) {
        reason = "it cannot be opened";
        return false;
    }
    in.imbue(std::locale::classic());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    projectfile::ProjectData data;
    if (!projectfile::parse(in, size, data)) {
        reason = "it is not a level of this version";
        return false;
    }
    // parse() also returns true when it stops early in the asset or item lines; only complete
    // tells a cut-off file from a whole one.
    if (!data.complete) {
        reason = "it ends before the last of its lines";
        return false;
    }
    return true;
}

} // namespace orn
