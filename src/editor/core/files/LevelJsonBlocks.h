#pragma once
// The blocks of the project file's section after the item lines
// (model/ProjectSection.h) as typed JSON: each block this editor writes
// becomes an object holding its name and its values under a member of its
// own (properties as name/type/value, types with their defaults, markers
// with shape and vertices, the entries' types and properties, tile sheets,
// locks, flipped cells, particle designs). A block this editor does not
// know, or one whose lines would not be written back as the very same
// lines, keeps its lines: {"name": ..., "lines": [...]}.
#include <string>

#include "files/JsonFields.h"
#include "model/ProjectSection.h"

namespace levelfile {

// The JSON of one block.
jsonfield::json blockJson(const projectfile::SectionBlock& block);

// The block a block's JSON describes (typed or as lines); throws
// jsonfield::Invalid naming the place under `where` when it describes none.
projectfile::SectionBlock blockFromJson(const jsonfield::json& block, const std::string& where);

} // namespace levelfile
