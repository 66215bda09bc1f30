#pragma once
// What the "Open level" picker shows of a folder: its sub-folders and its
// project files (".orn"), folders first, each in natural order. Hidden
// entries (names starting with ".") are left out.
#include <string>
#include <vector>

namespace orn {

struct PickerEntry {
    std::string name;
    bool folder = false;
};

// The entries of `folder`; an empty list, with `problem` saying why, when it
// cannot be read.
std::vector<PickerEntry> listPickerFolder(const std::string& folder, std::string& problem);

// The folder above `folder` (itself for the file system's root).
std::string parentFolder(const std::string& folder);

} // namespace orn
