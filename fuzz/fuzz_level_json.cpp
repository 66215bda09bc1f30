// The JSON level reader: any text either is refused with a reason or gives
// project text that reads back whole, and converting that text to JSON and
// back gives the same project text again (the game data's typed blocks and
// the blocks kept as lines alike; the seeds hold both).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "files/LevelJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string project, reason;
    if (!levelfile::jsonToProject(text, project, reason)) {
        ORN_FUZZ_CHECK(!reason.empty());
        return 0;
    }
    std::string json, again;
    ORN_FUZZ_CHECK(levelfile::projectToJson(project, json, reason));
    ORN_FUZZ_CHECK(levelfile::jsonToProject(json, again, reason));
    ORN_FUZZ_CHECK(again == project);
    return 0;
}
