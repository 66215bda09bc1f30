// The uniform scan of a shader source as an asset gets it (discoverUniforms:
// the lists and the slot offsets), and the value-buffer layout built on what
// it finds, as a project file's stored values meet it.
// (An Asset holds a texture, an OpenGL resource: one asset serves the whole
// run, and a display must be there.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "shaders/Uniforms.h"

namespace {
Asset* asset = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    asset = new Asset;
    asset->kind = KindFragmentShader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    // As a loaded or reloaded shader asset gets its uniforms: the scan, the
    // lists and the slot offsets made once from it.
    ORN_FUZZ_CHECK(discoverUniforms(*asset, source));
    const std::vector<UniformType>& types = asset->uniformTypes;
    ORN_FUZZ_CHECK(types.size() == asset->uniformNames.size());
    ORN_FUZZ_CHECK(types.size() == asset->uniformOffsets.size());
    ORN_FUZZ_CHECK(types.size() <= static_cast<std::size_t>(MaxScanIterations));

    // A stored buffer of any length (here: as long as the source, so shorter
    // and longer ones both occur) never gives a slot that reaches past it,
    // and each slot starts where the sizes before it end (summed as we go:
    // the walk stays linear however many uniforms there are).
    std::vector<std::uint8_t> values(data, data + size);
    const int count = static_cast<int>(types.size());
    ORN_FUZZ_CHECK(uniformSlot(values, *asset, -1) == nullptr);
    ORN_FUZZ_CHECK(uniformSlot(values, *asset, count) == nullptr);
    std::uint64_t expected = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned bytes = uniformTypeSize(types[static_cast<std::size_t>(i)]);
        const std::uint8_t* slot = uniformSlot(values, *asset, i);
        if (bytes == 0 || expected + bytes > values.size())
            ORN_FUZZ_CHECK(slot == nullptr);
        else
            ORN_FUZZ_CHECK(slot == values.data() + expected);
        expected += bytes;
    }
    ORN_FUZZ_CHECK(expected == asset->uniformBytes);
    resizeValues(values, asset->uniformBytes);
    ORN_FUZZ_CHECK(values.size() == asset->uniformBytes);
    return 0;
}
