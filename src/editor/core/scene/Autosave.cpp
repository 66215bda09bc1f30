#include "scene/Autosave.h"

#include <ctime>
#include <filesystem>

#include "app/Levels.h"
#include "io/BoundedReader.h"
#include "io/FileTime.h"
#include "io/SafeWriter.h"
#include "model/LoadReport.h"
#include "model/ProjectData.h"
#include "model/ProjectSnapshot.h"
#include "scene/Scene.h"

namespace fs = std::filesystem;

namespace orn {

std::string recoveryPath(const std::string& projectPath) { return projectPath + ".orn.recovery"; }

bool writeSafely(const std::string& path, const std::string& bytes, std::string& reason) {
    const fileio::WriteResult result = fileio::writeFileSafely(path, bytes);
    if (!result)
        reason = result.reason;
    return result.written;
}

Autosave::~Autosave() { wait(); }

void Autosave::wait() {
    if (worker.joinable())
        worker.join();
}

void Autosave::collect() {
    if (busy.load())
        return;
    wait();
    if (!failure.empty())
        haveWritten = false; // the file does not hold these changes: the next period tries again
}

void Autosave::start(const std::string& recoveryFile, sf::Time now) {
    wait();
    recovery = recoveryFile;
    lastWrite = now;
    haveWritten = false;
    failure.clear();
    // A write killed on its way left its temporary file beside the recovery file.
    if (!recovery.empty())
        fileio::removeStaleTemporaries(recovery);
}

void Autosave::stop() { start(std::string(), lastWrite); }

bool Autosave::update(Scene& scene, sf::Time now) {
    collect();
    if (recovery.empty())
        return false;
    const History& history = scene.edits.history;
    if (history.isClean()) {
        // Nothing to keep: the 30 seconds count from the first unsaved change.
        lastWrite = now;
        if (!busy.load())
            failure.clear();
        return false;
    }
    if (haveWritten && history.changeCount() == writtenChange)
        return false; // the recovery file holds the level as it is
    if (now - lastWrite < sf::seconds(IntervalSeconds) || busy.load())
        return false;
    wait();
    lastWrite = now;
    writtenChange = history.changeCount();
    haveWritten = true;
    busy = true;
    // What the text is made of is copied here, on the thread that owns the
    // scene (a cheap snapshot: no number is formatted); making the text and
    // writing it go to the worker, so the frame waits for neither.
    worker = std::thread([this, snapshot = scene.projectSnapshot(), path = recovery]() {
        const std::string text = LevelModel::projectText(snapshot);
        std::string reason;
        if (writer(path, text, reason))
            failure.clear();
        else
            failure = reason.empty() ? std::string("the recovery file could not be written") : reason;
        ++done;
        busy = false;
    });
    return true;
}

bool Autosave::writeNow(Scene& scene) {
    wait();
    collect();
    const History& history = scene.edits.history;
    if (recovery.empty() || history.isClean() || (haveWritten && history.changeCount() == writtenChange))
        return true;
    std::string reason;
    const bool written = writer(recovery, scene.projectText(), reason);
    failure =
        written ? std::string() : (reason.empty() ? std::string("the recovery file could not be written") : reason);
    haveWritten = written;
    writtenChange = history.changeCount();
    ++done;
    return written;
}

void Autosave::removeRecovery() {
    wait();
    haveWritten = false;
    failure.clear();
    if (recovery.empty())
        return;
    std::error_code error;
    fs::remove(recovery, error);
}

std::string Autosave::lastFailure() const { return busy.load() ? std::string() : failure; }

// ---- recovery on open ----

bool recoveryDiffers(const std::string& recoveryFile, const std::string& projectFile) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(recoveryFile, error)) || error)
        return false;
    std::string recovered;
    if (!fileio::readFileBounded(recoveryFile, projectfile::MaxProjectFileBytes, recovered))
        return true; // unreadable: offered, so the dialog says why and keeps it
    std::string saved;
    if (!fileio::readFileBounded(projectFile, projectfile::MaxProjectFileBytes, saved))
        return true; // no project file (a level never saved): the recovery file is all there is
    if (recovered != saved)
        return true;
    fs::remove(recoveryFile, error); // the saved level holds all of it
    return false;
}

std::string fileTimeText(const std::string& path) {
    long long seconds = 0;
    if (!fileio::lastWriteSeconds(path, seconds))
        return std::string();
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return std::string();
    return formatLevelTime(local);
}

bool recoveryIsReadable(const std::string& path, std::string& reason) {
    std::string text;
    const fileio::ReadResult read = fileio::readFileBounded(path, projectfile::MaxProjectFileBytes, text);
    if (!read) {
        reason = read.reason;
        return false;
    }
    projectfile::ProjectData data;
    LoadReport report;
    if (!projectfile::parse(text, data, &report)) {
        reason = report.refusal.empty() ? std::string("it is not a level of this version") : report.refusal;
        return false;
    }
    if (!data.complete) {
        reason = "it ends before the last of its lines";
        return false;
    }
    return true;
}

} // namespace orn
