#pragma once
// A level as JSON, for engines and tools that read JSON rather than the
// project file: every asset line, every item with all its fields (colour,
// kind, texture, shader stages with their uniform bytes, visibility, layer,
// blend, transform, tile grid, sprite rectangle, particle record) and every
// block of the section after the item lines. The JSON is made from the
// parsed project records and turned back into project text by the same
// record layout, so .orn -> .json -> .orn gives the same bytes.
// The layout is described by share/orn/schema/level.schema.json.
#include <cstddef>
#include <string>

namespace levelfile {

// The largest JSON level read: a tile is a few bytes more than in the
// project file, so this is a few times the project file's limit.
constexpr std::size_t MaxLevelJsonBytes = std::size_t(2) << 30;

// The JSON text of a project file's text. False with `reason` when the text
// is not a project file read to its end (a level with lines that cannot be
// read is refused rather than written without them).
bool projectToJson(const std::string& projectText, std::string& json, std::string& reason);

// The project file's text of a JSON level. False with `reason` (what is
// wrong and where) when the JSON is malformed or does not describe a level.
bool jsonToProject(const std::string& json, std::string& projectText, std::string& reason);

} // namespace levelfile
