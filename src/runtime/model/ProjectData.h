#pragma once
// The project file read into plain records, before anything of it reaches a
// scene. Scene::load (ProjectFile.cpp) parses the whole file with parse() and
// only then applies the records, so a file that is not a project file changes
// nothing; the parse itself opens no window and touches no graphics state.
//
// The layout of the file is described in ProjectFile.cpp.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/EntryKind.h"
#include "model/ItemValues.h"
#include "model/LoadReport.h"
#include "tilemap/TileMap.h"

namespace projectfile {

// The largest project file read. Tile maps take most of a level's text (a
// few bytes per tile), so this leaves room for many large maps.
constexpr std::size_t MaxProjectFileBytes = std::size_t(512) << 20;

// One line of the asset list: kind, path and the texture switches.
struct AssetLine {
    std::size_t line = 0; // where the line starts in the file (1 = the first)
    int kind = 0;         // as stored: an unknown number is reported when the asset is applied
    std::string path;
    bool smooth = false;
    bool repeated = false;
};

// A shader reference of an item line: the asset index (-1 for none) and the
// raw bytes of the item's uniform values.
struct ShaderBlock {
    int index = -1;
    std::vector<std::uint8_t> bytes;
};

// One item line, with the data of its kind. `values` holds what the line
// stores as the reader found it: the colour channels as bytes (the low 8 bits
// of the number), the layer and the blend mode as their numbers (the apply
// reports a number outside -128 ... 127 or outside the blend table), no asset
// names. A tile map's sizes and a sprite's rectangle are set for that kind.
struct ItemLine {
    std::size_t line = 0; // where the line starts in the file (1 = the first)
    std::string name;
    EntryKind kind = KindNone;
    ItemValues values;
    int texture = -1; // the texture's index in the asset list, -1 for none
    ShaderBlock fragment, vertex;
    // Tile map: the grid (values.mapSize.x columns of values.mapSize.y tiles).
    TileGrid tiles;
    // Particle system: the record's 33 values, kept as text for the record reader.
    std::string record;
};

struct ProjectData {
    std::vector<AssetLine> assets;
    std::vector<ItemLine> items;
    // The section after the item lines (runtime/ProjectSection.h), from its
    // marker to the end of the file, and the line it starts on; empty without one.
    std::string section;
    std::size_t sectionLine = 0;
    bool complete = false; // every line the counts promise was read, and nothing after them but the section
};

// How far a parse has come, for a thread other than the parsing one (a
// progress bar): the bytes of the text read so far and the text's size. A
// `stop` request ends the parse at the next item or tile-map column, as a
// refusal ("the reading was stopped").
struct ParseProgress {
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> stop{false};
};

// Reads a project file's text. False when it is not a project file of this
// version (or its asset count cannot be read or backed): `data` is then to be
// ignored and `report` says why (refused). Otherwise `data` holds every line
// read before the first one that could not be read, and `report` gets a note
// (with its line) for what was not read: a line that could not be read and
// everything after it, text after the last item. Counts and grid sizes the
// remaining bytes cannot back are refused, so what is allocated stays
// proportional to the file's size.
// `progress`, when given, is kept up to date while it reads.
bool parse(const std::string& text, ProjectData& data, LoadReport* report = nullptr, ParseProgress* progress = nullptr);

} // namespace projectfile
