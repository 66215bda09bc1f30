#pragma once
// The editor's own resources (its images and font) and where they are found.
//
// They come from the first complete folder of: the working folder's "Res"
// (a source workspace, the tests), the resources installed with the program
// (<prefix>/share/orn/Res beside <prefix>/bin/orn), and, for a program run
// inside its build folder, the resources of the source tree it was built from. A folder that lacks one of them is
// passed over with a line on standard error saying what is missing where, so
// a working folder with an incomplete "Res" of its own still gets a working
// editor. Once found, every resource is named by its absolute path: the
// editor may change its working folder to the root of the level it opens.
#include <array>
#include <string>
#include <vector>

namespace orn {

// Every file of "Res" the editor loads at start-up.
inline constexpr std::array<const char*, 7> ResourceFiles = {
    "ORNlogo.png", "bg.jpg", "Montserrat.ttf", "FileIcons.png", "origin.png", "arrows.png", "Rotate.png"};

// The folders searched, in order, for a start in `workingFolder` by the
// program at `executable` (both absolute; either may be empty).
std::vector<std::string> resourceCandidates(const std::string& workingFolder, const std::string& executable);

// The names of ResourceFiles missing from `folder` (not a regular file there).
std::vector<std::string> missingResources(const std::string& folder);

struct ResourceChoice {
    std::string folder; // absolute folder holding every resource; empty when none does
    std::string notes;  // lines for standard error: what was missing where, what is used instead
};

// The first candidate holding every resource, with notes on the ones passed over.
ResourceChoice chooseResourceFolder(const std::vector<std::string>& candidates);

} // namespace orn
