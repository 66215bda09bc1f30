#pragma once
// State of the TMX dialogs ("Import TMX", "Export TMX") and of the tileset
// packing fields of "New object": a record the Editor holds. The dialogs
// themselves are Editor members drawn in TmxDialogs.cpp.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <string>
#include <vector>

#include "app/BackgroundWork.h"
#include "app/EditorState.h"
#include "tilemap/TilesetPacking.h"
#include "tilemap/TmxImport.h"

struct TmxDialogState {
    // "Import TMX": the map read when the dialog opened, and what it will make.
    bool importLoaded = false;
    std::string importPath;
    std::string importError; // why the file cannot be imported; empty when it can
    orn::TmxImport plan;
    std::vector<std::string> stripFiles;  // files the import writes into the level folder
    std::vector<std::string> itemNames;   // tile maps it makes, one per layer
    std::vector<std::string> objectNames; // markers and sprites it makes, one per object
    // A large map is read on a thread of its own while the dialog shows how
    // far it has come; the plan is taken from it once it is done.
    struct Reading {
        bool read = false;
        orn::TmxImport plan;
        std::string reason;
    };
    orn::BackgroundWork<Reading, orn::WorkProgress> reading;

    // "Export TMX": the file name (a 256-character buffer) and, after a
    // written export, what a TMX reader shows differently.
    EditorStateValue exportOpenedFor = StateNone; // the state the buffer was prepared for
    std::string exportBuffer = std::string(256, '\0');
    bool exportWritten = false;
    std::vector<std::string> exportNotes;

    // "New object" tileset packing: the image, its size, and the preview strip.
    std::string packImagePath;
    bool packImageLoaded = false;
    sf::Image packImage;
    int margin = 0;
    int spacing = 0;
    orn::GridLayout previewLayout;
    bool previewValid = false;
    std::uint32_t previewCount = 0;
    sf::Texture preview;
};
