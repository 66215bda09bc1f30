#pragma once
// The program's version and the marker that opens every project file. The
// runtime reads and writes project files, so the marker lives with the model;
// the editor's name tables (app/Names.h) build their texts from it.
#include <string>

namespace orn {

constexpr int VersionMajor = 1;
constexpr int VersionMinor = 3;
constexpr int VersionPatch = 1;

inline const std::string VersionText = "v." + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." +
                                       std::to_string(VersionPatch); // "v.1.3.1"
inline const std::string WindowTitle = "ORN " + VersionText;         // "ORN v.1.3.1"
inline const std::string ProjectFileVersion =
    "#" + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor); // "#1.3"

} // namespace orn
