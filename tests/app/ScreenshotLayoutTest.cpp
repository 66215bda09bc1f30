// The README's and the user guide's pictures show the editor as it is: the
// screenshot tool, run now, draws the same menu entries and windows as it
// did for the committed pictures (their layout.txt), at the same sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Width and height from a PNG's header; 0 x 0 when it is not one.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    auto word = [&](int at) {
        return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
               (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
    };
    return {word(16), word(20)};
}

// The pictures a layout file names, in its order.
std::vector<std::string> picturesOf(const std::string& layout) {
    std::vector<std::string> names;
    std::istringstream in(layout);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            names.push_back(line.substr(1, line.size() - 2));
    return names;
}

TEST(Screenshots, TheCommittedPicturesShowTheEditorsCurrentLayout) {
    orntest::TempDir dir;
    const std::string tool = std::string(ORN_BINARY_DIR) + "/orn_screenshot";
    const fs::path docs = fs::path(ORN_SOURCE_DIR) / "docs";
    struct Case {
        const char* what;
        std::string arguments;
        fs::path fresh;     // the layout the tool writes now
        fs::path committed; // the one written with the committed pictures
    } cases[] = {
        {"the README's picture", "'" + (dir.path() / "screenshot.png").string() + "' 0 16",
         dir.path() / "screenshot.layout.txt", docs / "screenshot.layout.txt"},
        {"the user guide's pictures", "--guide '" + (dir.path() / "guide").string() + "'",
         dir.path() / "guide/layout.txt", docs / "guide/layout.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system((tool + " " + c.arguments + " >/dev/null 2>&1").c_str()), 0);
        const std::string fresh = orntest::readFile(c.fresh.string());
        ASSERT_FALSE(fresh.empty());
        EXPECT_EQ(fresh, orntest::readFile(c.committed.string()))
            << "the editor's menus or windows changed: retake the pictures with scripts/screenshot.sh "
               "(and --guide)";
        for (const std::string& picture : picturesOf(fresh)) {
            const auto made = pngSize(c.fresh.parent_path() / picture);
            EXPECT_GT(made.first, 0u) << picture;
            EXPECT_EQ(pngSize(c.committed.parent_path() / picture), made) << picture;
        }
    }
}

} // namespace
