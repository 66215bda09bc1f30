/*
 * Works out which asset files a pasted fragment needs copied, where each one goes in the level's
 * folder, and copies them. filesToCopy picks the sources, plannedPlaces gives each a destination
 * without writing anything, and filesToWrite narrows the list to destinations that do not exist
 * yet. copyIntoFolder makes its own plan, so it follows the folder as it is at that moment rather
 * than an earlier plan.
 */
#include "scene/FragmentFiles.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "io/BoundedReader.h"
#include "io/Paths.h"
#include "io/SafeWriter.h"
#include "model/LevelModel.h"

namespace fs = std::filesystem;

namespace fragmentfiles {

namespace {

// The largest asset file a paste copies (as "Add files" does).
constexpr std::size_t MaxCopiedFileBytes = std::size_t(512) << 20;

// `folder` + "/" + `name` in the form the level stores paths ('/' separators).
std::string inFolder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).lexically_normal().generic_string();
}

// Sizes are compared first, so files of different length are not read at all. A file that cannot
// be read counts as different.
bool sameBytes(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::string first, second;
    return fileio::readFileBounded(a, MaxCopiedFileBytes, first) &&
           fileio::readFileBounded(b, MaxCopiedFileBytes, second) && first == second;
}

} // namespace

std::vector<std::string> filesToCopy(const LevelModel& target, const std::string& fragment,
                                     const std::string& levelFolder) {
    std::vector<std::string> files;
    LevelModel pieces;
    LoadReport report;
    if (!pieces.loadText(fragment, std::string(), &report) || report.refused)
        return files;
    for (const auto& [name, asset] : pieces.assets) {
        if (asset.kind == KindNone || asset.outsideRoot || target.assets.contains(name))
            continue;
        if (fileio::liesInside(asset.path, levelFolder) || !fileio::isRegularFile(asset.path))
            continue;
        if (std::find(files.begin(), files.end(), asset.path) == files.end())
            files.push_back(asset.path);
    }
    return files;
}

std::map<std::string, std::string> plannedPlaces(const std::vector<std::string>& files,
                                                 const std::string& levelFolder) {
    std::map<std::string, std::string> places;
    std::set<std::string> taken; // names earlier files of the list go to
    for (const std::string& file : files) {
        const fs::path source(file);
        const std::string stem = source.stem().string(), extension = source.extension().string();
        // The first try keeps the file's own name and numbering starts at 2: when a different
        // "rock.png" is in the folder, the next try is "rock_2.png".
        for (int n = 1;; ++n) {
            const std::string name = n == 1 ? source.filename().string() : stem + "_" + std::to_string(n) + extension;
            const std::string place = inFolder(levelFolder, name);
            // Places given out in this call may not be on disk yet, so looking at the disk alone
            // could send "a/rock.png" and "b/rock.png" to one name. The second moves on to a
            // numbered name even when the bytes are equal.
            if (taken.count(place))
                continue;
            std::error_code ec;
            const bool there = fs::exists(place, ec) || ec;
            if (!there || sameBytes(file, place)) {
                places[file] = place;
                taken.insert(place);
                break;
            }
        }
    }
    return places;
}

std::vector<std::string> filesToWrite(const std::vector<std::string>& files,
                                      const std::map<std::string, std::string>& places) {
    std::vector<std::string> writes;
    for (const std::string& file : files) {
        const auto place = places.find(file);
        std::error_code ec;
        // A file that has no entry in the plan is listed as well.
        if (place == places.end() || !fs::exists(place->second, ec))
            writes.push_back(file);
    }
    return writes;
}

bool copyIntoFolder(const std::vector<std::string>& files, const std::string& levelFolder,
                    std::map<std::string, std::string>& placed, std::string& reason) {
    const std::map<std::string, std::string> places = plannedPlaces(files, levelFolder);
    for (const std::string& file : files) {
        const std::string& place = places.at(file);
        std::error_code ec;
        // The plan names an existing file only when its bytes match the source, so there is
        // nothing to copy in that case.
        if (!fs::exists(place, ec)) {
            std::string bytes;
            const fileio::ReadResult read = fileio::readFileBounded(file, MaxCopiedFileBytes, bytes);
            if (!read) {
                reason = "\"" + file + "\" could not be read: " + read.reason;
                return false;
            }
            const fileio::WriteResult written = fileio::writeFileSafely(place, bytes);
            if (!written) {
                reason = "\"" + place + "\" could not be written: " + written.reason;
                return false;
            }
        }
        // Recorded once the file is in place, so after a failure the entries added here name only
        // files that are there.
        placed[file] = place;
    }
    return true;
}

} // namespace fragmentfiles
