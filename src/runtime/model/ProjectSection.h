#pragma once
// The project file's section after the item lines: data the level carries
// beyond what the item lines describe (custom properties, item types,
// markers, and whatever later needs a place of its own).
//
// A project file announces how many item lines it holds; a reader of the
// item-line format stops after the last of them, so everything written after
// it is ignored there and a level keeps opening in any reader of that format.
// The section is written only when there is something to keep: a level
// without such data is byte for byte the file the item-line format describes.
//
//   "#level_data 1\n"
//   then blocks, each:  "#block " name " " L "\n"  followed by L lines
//
// A block's lines are its own business; no line holds a raw line feed (text
// is quoted, GameData.h quoted()). A reader skips a block it does not know by
// its line count and keeps it: the next save writes it back unchanged after
// the blocks it knows, so data added by a newer editor survives an older one.
//
// Adding a block: one entry in the block table of ProjectSection.cpp with a
// writer (the lines for a level; none means no block) and a reader (applies
// the lines, noting what it cannot read). The blocks this editor writes:
//
//   level_properties  one line per property of the level:  "name" type value
//   types             type "Door"  /  default "Door" "name" type value
//   markers           "name" layer visible shape px py rotation sx sy ox oy <geometry>
//                     geometry: rectangle w h; polygon/polyline n x1 y1 ... xn yn; point: none
//   entries           type "item" "Type"  /  property "item" "name" type value
//                     (items and markers alike, by their registry names)
//   tilemap_sheets    "map" columns: the columns of the tileset sheet a tile
//                     map's strip was packed from (its palette's grid)
//   locks             "name": an entry (item or marker) locked in the editor
//   tilemap_flips     "map" x y bits: a flipped or rotated cell (bits 1
//                     horizontal, 2 vertical, 4 diagonal, as Tiled's)
//   particle_designs  "system" <design text> (particles/ParticleDesign.h):
//                     what a particle system does beyond its record
//
//   value: bool 0|1; int decimal; float, point x y: shortest text that reads
//   back the same number; string, file, item: quoted; color r g b a.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "model/GameData.h"
#include "model/LoadReport.h"

class LevelModel;

namespace projectfile {

// The token that opens the section.
extern const char* const SectionMarker; // "#level_data"

struct SectionBlock {
    std::string name;
    std::vector<std::string> lines;
    std::size_t line = 0; // line of the file the block's header is on (0: not from a file)
    bool operator==(const SectionBlock& o) const { return name == o.name && lines == o.lines; }
};

// The section's text for `level` (empty when it has nothing to keep).
std::string sectionText(const LevelModel& level);
// The section of a level fragment holding the entries `entryNames` (items
// and markers by registry name): their markers, types, properties and the
// rest of their data, and the types they use; not the level's own
// properties, locks or blocks this editor does not know.
std::string sectionText(const LevelModel& level, const std::vector<std::string>& entryNames);
// The same text appended to `out` (the project file's writer makes the whole
// file in one buffer).
void appendSectionText(std::string& out, const LevelModel& level);

// Splits the section (starting at its marker, `firstLine` the file's line it
// is on) into blocks. False when it is not a section this editor reads (an
// unknown version, a block header that cannot be read or promises more lines
// than there are): `report` says so and the blocks read before are kept.
bool splitSection(const std::string& text, std::size_t firstLine, std::vector<SectionBlock>& blocks,
                  LoadReport& report);

// Applies the blocks this editor knows to `level` (markers are added to its
// items, renamed when their name is taken or unsafe) and keeps the others in
// `level.keptBlocks`. Lines that cannot be read are noted and left out.
// `renamedItems` maps the names of item lines the reader renamed to their new
// names: the data and the references naming them follow, as do those naming
// renamed markers.
void applySection(LevelModel& level, const std::vector<SectionBlock>& blocks, LoadReport& report,
                  const std::map<std::string, std::string>& renamedItems = {});

// One property as the section's lines hold it: "name" type value.
// readPropertyText reads one from `at` to the end of `line` (false when the
// rest of the line is not exactly one property); tools that turn the
// section's lines into other forms (the JSON of a level) read and write the
// values through these, so the text stays the section's own.
void appendPropertyText(std::string& out, const orn::Property& property);
bool readPropertyText(const std::string& line, std::size_t at, orn::Property& property);

// A types file (shared by the levels of a game): "#orn_types 1\n" and the
// lines of a types block. Reading replaces `types` only when the whole file
// reads; otherwise false with the reason.
std::string typesFileText(const orn::TypeTable& types);
bool readTypesFile(const std::string& text, orn::TypeTable& types, std::string& reason);

} // namespace projectfile
