// The project file reader, window-free part: the whole file parsed into
// records (projectfile::parse), which is everything Scene::load reads before
// it changes the scene.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "model/EntryKind.h"
#include "model/ProjectData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    projectfile::ProjectData project;
    if (!projectfile::parse(text, project))
        return 0;

    // What was read is backed by the file: no count, grid or byte block
    // larger than the file itself.
    std::uint64_t heldBytes = 0;
    ORN_FUZZ_CHECK(project.assets.size() <= size);
    ORN_FUZZ_CHECK(project.items.size() <= size);
    for (const projectfile::ItemLine& item : project.items) {
        ORN_FUZZ_CHECK(isItemKind(item.kind));
        heldBytes += item.fragment.bytes.size() + item.vertex.bytes.size();
        if (item.kind == KindTileMap) {
            ORN_FUZZ_CHECK(item.tiles.size() == item.values.mapSize.x);
            for (const auto& column : item.tiles) {
                ORN_FUZZ_CHECK(column.size() == item.values.mapSize.y);
                heldBytes += 2 * column.size();
            }
        }
    }
    ORN_FUZZ_CHECK(heldBytes <= size);
    return 0;
}
