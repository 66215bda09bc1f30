// The layout-file rewrite (orn::rewriteLayoutText) at the ratios of a window
// re-creation: the first bytes choose the old and new window sizes and the UI
// scale, the rest is the file's text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "appearance/Layouts.h"

namespace {

std::size_t lineEnds(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            ++count;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i; // "\r\n" ends one line
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    orn::LayoutScale scale;
    if (input.ConsumeBool()) {
        // Ratios as a window re-creation makes them.
        const unsigned oldW = input.ConsumeIntegral<unsigned>(), oldH = input.ConsumeIntegral<unsigned>();
        const unsigned newW = input.ConsumeIntegral<unsigned>(), newH = input.ConsumeIntegral<unsigned>();
        scale = orn::layoutScale(oldW, oldH, newW, newH, input.ConsumeFloatingPoint<float>());
    } else {
        // Any ratios at all (infinite and NaN included).
        scale.horizontal = input.ConsumeFloatingPoint<float>();
        scale.vertical = input.ConsumeFloatingPoint<float>();
        scale.menuBarReserve = input.ConsumeIntegral<int>();
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    const std::string out = orn::rewriteLayoutText(text, scale);

    // Every line of the file is kept, each with one line end; nothing else is added.
    std::size_t outLines = 0;
    for (char c : out)
        outLines += c == '\n';
    ORN_FUZZ_CHECK(outLines == lineEnds(text));
    ORN_FUZZ_CHECK(out.empty() || out.back() == '\n');
    return 0;
}
