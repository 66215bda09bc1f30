#pragma once
// The files a pasted level fragment brings along.
//
// A fragment names its assets (images, shaders) by their paths under the
// level root. Pasted into another level, an asset file that lies outside
// that level's folder is copied into it first (after the user agreed), so
// each level keeps the files it uses in its own folder: the copy takes the
// file's name, or the next free one ("rock_2.png") when a different file has
// it there; a file with the same bytes already there is used as it is. A
// paste then names the copies (LevelEdits::pasteFragment's `placed`).
//
// Files outside the level root are never opened here unless outside files
// are allowed (fileio::outsideFilesAllowed): such an asset pastes as named,
// not loaded, as it would open in a level.
#include <map>
#include <string>
#include <vector>

class LevelModel;

namespace fragmentfiles {

// The files of `fragment`'s assets that a paste into the level `target`
// (its folder `levelFolder`, relative to the working folder) should copy in:
// those the level has no asset of the same name for, that lie outside the
// folder, and that can be read. In the fragment's asset order, each once.
// Empty when `fragment` is no level fragment.
std::vector<std::string> filesToCopy(const LevelModel& target, const std::string& fragment,
                                     const std::string& levelFolder);

// Where each file would go in `levelFolder`: its own name, the next free
// numbered name when a different file has it there (or an earlier file of
// `files` takes it), or the file already there holding the same bytes.
std::map<std::string, std::string> plannedPlaces(const std::vector<std::string>& files, const std::string& levelFolder);

// The files of `places` (plannedPlaces) whose copy is not in the folder yet:
// what a copy would write, in `files`' order.
std::vector<std::string> filesToWrite(const std::vector<std::string>& files,
                                      const std::map<std::string, std::string>& places);

// Copies `files` into `levelFolder` as plannedPlaces says (a file already
// in place is not written). `placed` gets each source path with its path in
// the folder. False, with `reason`, when a file cannot be read or written;
// the files copied before it stay (they are whole).
bool copyIntoFolder(const std::vector<std::string>& files, const std::string& levelFolder,
                    std::map<std::string, std::string>& placed, std::string& reason);

} // namespace fragmentfiles
