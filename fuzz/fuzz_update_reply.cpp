// The update-check reply: parseUpdateReply on whatever body a server sends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "update/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    UpdateInfo info;
    info.updateAbout = "left from an earlier check";
    const bool newer = parseUpdateReply(body, info);
    // A notice exactly when the version read is newer; the text shown is
    // part of the body, never left over from before.
    ORN_FUZZ_CHECK(newer == (info.latestVersion > RunningVersion));
    ORN_FUZZ_CHECK(info.updateAbout.size() <= body.size());
    ORN_FUZZ_CHECK(info.updateAbout.size() <= MaxUpdateAboutBytes);
    ORN_FUZZ_CHECK(body.find(info.updateAbout) != std::string::npos);
    return 0;
}
