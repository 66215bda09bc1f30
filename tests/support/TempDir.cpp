/*
 * Gives a test its own folder, a working folder that is put back afterwards, and helpers that read
 * or write whole files as bytes. Setting up throws when the file system refuses, while the
 * destructors collect errors in an error_code and ignore them. A ScopedCwd inside a TempDir should
 * end first, so that the folder is not current when it is removed.
 */
#include "support/TempDir.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <unistd.h>

namespace orntest {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("orn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                                 std::to_string(rd() % 100000));
        // False means the name is already taken, so the loop tries again with the next counter
        // value. The process id keeps parallel test programs apart.
        if (std::filesystem::create_directory(candidate)) {
            dir = candidate;
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have made the folder read-only, which would stop its entries from being deleted.
    // Only the top folder is changed.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
}

ScopedCwd::ScopedCwd(const std::filesystem::path& to) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
}

void copyResources(const std::filesystem::path& folder) {
    std::filesystem::copy(std::filesystem::path(ORN_SOURCE_DIR) / "Res", folder / "Res",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace orntest
