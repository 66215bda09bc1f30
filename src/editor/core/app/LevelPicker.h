#pragma once
// What the file pickers show of a folder: its sub-folders and the files the
// picker is for — project files (".orn") for "Open level", the files a level
// uses (images, shaders, tile-map, particle, TMX and TSX files) for "Add
// files" — folders first, each in natural order. Hidden entries (names
// starting with ".") are left out. Also the copying "Add files" does.
#include <string>
#include <vector>

namespace orn {

struct PickerEntry {
    std::string name;
    bool folder = false;
};

enum class PickerFiles { Levels, LevelFiles };

// The entries of `folder`; an empty list, with `problem` saying why, when it
// cannot be read.
std::vector<PickerEntry> listPickerFolder(const std::string& folder, std::string& problem,
                                          PickerFiles files = PickerFiles::Levels);

// The names of `files` (paths) that a copy into `folder` would replace.
std::vector<std::string> filesInTheWay(const std::vector<std::string>& files, const std::string& folder);
// Copies `files` into `folder` under their own names, each written safely (a
// file replaced is whole before or after). A file already there is replaced
// only with `replace`; a file that is itself the target is left alone.
// Returns how many were copied; `problems` gets one line per file not copied
// for a reason other than being kept.
std::size_t copyFilesInto(const std::vector<std::string>& files, const std::string& folder, bool replace,
                          std::vector<std::string>& problems);

// The folder above `folder` (itself for the file system's root).
std::string parentFolder(const std::string& folder);

} // namespace orn
