#pragma once
// Test helpers: a temporary folder removed at the end of the test, and small
// file utilities.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orntest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return dir; }
    std::string file(const std::string& name) const { return (dir / name).string(); }

private:
    std::filesystem::path dir;
};

// Changes the working folder for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& to);
    ~ScopedCwd();

private:
    std::filesystem::path previous;
};

// Copies the project's Res/ folder into `folder`.
void copyResources(const std::filesystem::path& folder);

std::string readFile(const std::string& path);
std::vector<std::uint8_t> readBytes(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace orntest
