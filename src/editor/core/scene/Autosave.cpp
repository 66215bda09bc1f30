#include "scene/Autosave.h"

#include <ctime>
#include <filesystem>

#include "app/Levels.h"
#include "io/BoundedReader.h"
#include "io/FileTime.h"
#include "io/SafeWriter.h"
#include "model/LoadReport.h"
#include "model/ProjectData.h"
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

void Autosave::start(const std::string& projectPath, sf::Time now) {
    wait();
    project = projectPath;
    lastWrite = now;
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
    if (now - lastWrite < sf::seconds(IntervalSeconds) || busy.load())
        return false;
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
        busy = false;
    });
    return true;
}

void Autosave::removeRecovery() {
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
    return recoveryTime > projectTime;
}

std::string recoveryTimeText(const std::string& projectPath) {
    long long seconds = 0;
    if (!fileio::lastWriteSeconds(recoveryPath(projectPath), seconds))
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
