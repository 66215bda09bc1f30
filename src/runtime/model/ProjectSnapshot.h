#pragma once
// What a project file's text is made from, copied out of a level: plain
// values with no pointer into the level, so the text can be made on another
// thread while the level goes on changing (the autosave's worker). Taking it
// costs copies of names, uniform bytes and tile grids, not the formatting
// of a single number; LevelModel::projectText() is the snapshot's text.
#include <cstdint>
#include <string>
#include <vector>

#include "tilemap/TileMap.h"

struct ProjectSnapshot {
    struct AssetLine {
        bool named = false; // false: written as a line naming no asset
        int kind = 0;
        std::string path;
        bool smooth = false, repeated = false;
    };
    struct ShaderRef {
        int index = -1; // asset line, -1 for none
        std::vector<std::uint8_t> values;
    };
    struct ItemLine {
        std::string name; // as stored (white space made '_')
        int color[4] = {0, 0, 0, 0};
        int kind = 0;
        int texture = -1;
        ShaderRef fragment, vertex;
        int visible = 1, layer = 0, blend = 0;
        float transform[7] = {0, 0, 0, 1, 1, 0, 0}; // finite: what cannot be read back is 0
        // Tile map: gap, texture tile size, grid size, world tile size, and the grid.
        std::uint32_t map[7] = {0, 0, 0, 0, 0, 0, 0};
        TileGrid tiles;
        int rect[4] = {0, 0, 0, 0}; // sprite
        std::string record;         // particle system: the record's text
    };
    std::vector<AssetLine> assets;
    std::vector<ItemLine> items;
    std::string section; // the section after the item lines (model/ProjectSection.h), made when taken
};
