#pragma once
// The TMX dialogs ("Import TMX", "Export TMX") and the tileset packing fields
// of "New object", drawn over their state record (TmxDialogState.h), the
// level's scene and the Files model, and the editor as a DialogHost.
#include <SFML/System/Vector2.hpp>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/TmxDialogState.h"

class DialogHost;
class Files;
class Scene;

namespace tmxdialogs {

// What the TMX dialogs work on besides their record.
struct Context {
    DialogHost& host;
    Scene& scene;
    Files& files;
    const std::string& projectPath; // the open level's folder
    sf::Vector2f& dropPosition;     // where a dropped ".tmx" lands; reset by an import
    // A map file at least this large is read on a thread of its own, with
    // its progress shown; `beforeRead` (tests) is called on that thread first.
    std::uint64_t backgroundReadBytes = ~std::uint64_t(0);
    std::function<void(const std::atomic<bool>& stop)> beforeRead;
};

// "Import TMX" for the file selected in the Files panel.
void drawImport(TmxDialogState& d, const Context& c);
// "Export TMX" (the selected tile map) and "Export all tile maps".
void drawExport(TmxDialogState& d, const Context& c);
// "New object" for a tile map made from an image taller than one tile (once
// a tile size other than 1 x 1 is given): margin and spacing fields and a
// preview of the packed palette. True when the image will be packed into a
// strip.
bool drawTilesetPackingFields(TmxDialogState& d, const DialogHost& host, const std::string& imagePath,
                              const std::array<int, 2>& tileSize);
// Packs the image into a strip beside it for "New object"; the strip's path,
// or empty (with the dialog's message set) when packing failed.
std::string packForNewObject(TmxDialogState& d, DialogHost& host, Files& files, const std::string& imagePath);

} // namespace tmxdialogs
