// The uniform scan of a shader source (scanUniforms), and the value-buffer
// layout built on what it finds, as a project file's stored values meet it.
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
    const UniformScan scan = scanUniforms(source);
    ORN_FUZZ_CHECK(scan.types.size() == scan.names.size());
    ORN_FUZZ_CHECK(scan.types.size() <= static_cast<std::size_t>(MaxScanIterations));

    std::uint64_t bytes = 0;
    for (UniformType type : scan.types)
        bytes += uniformTypeSize(type);
    ORN_FUZZ_CHECK(bytes == scan.bytes);

    asset->uniformTypes = scan.types;
    asset->uniformNames = scan.names;
    asset->uniformBytes = scan.bytes;
    // A stored buffer of any length (here: as long as the source, so shorter
    // and longer ones both occur) never gives a slot that reaches past it.
    std::vector<std::uint8_t> values(data, data + size);
    const int count = static_cast<int>(scan.types.size());
    for (int i = -1; i <= count; ++i) {
        const std::uint8_t* slot = uniformSlot(values, *asset, i);
        if (!slot)
            continue;
        const std::size_t offset = static_cast<std::size_t>(slot - values.data());
        ORN_FUZZ_CHECK(offset == static_cast<std::size_t>(uniformOffset(scan.types, i)));
        ORN_FUZZ_CHECK(offset + uniformTypeSize(scan.types[static_cast<std::size_t>(i)]) <= values.size());
    }
    resizeValues(values, scan.bytes);
    ORN_FUZZ_CHECK(values.size() == scan.bytes);
    return 0;
}
