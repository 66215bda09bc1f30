#pragma once
// Helpers shared by the fuzz programs: a scratch file for readers that take a
// path, and checks of what a reader must guarantee (a failed check aborts, so
// the fuzzer reports it with the input that broke it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ornfuzz {

// A file of this process for the current input: in memory (/dev/shm) where
// that exists, so writing it each run costs little.
inline std::string scratchPath(const std::string& name) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/orn-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fclose(file);
}

// Removes the scratch file when the program ends.
struct ScratchFile {
    explicit ScratchFile(const std::string& name) : path(scratchPath(name)) {}
    ~ScratchFile() { std::remove(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string path;
};

[[noreturn]] inline void failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: guarantee broken: %s\n", file, line, condition);
    std::abort();
}

} // namespace ornfuzz

#define ORN_FUZZ_CHECK(condition) ((condition) ? (void)0 : ::ornfuzz::failed(#condition, __FILE__, __LINE__))
