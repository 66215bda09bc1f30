/*
 * Checks a level's project file and the assets it names without opening a window, and reports in
 * the same LoadResult form as Level::load. The project text is read and parsed first; if that
 * works, its asset lines are walked one by one. Images are judged from their bytes alone, and
 * shader sources go to a validator the caller supplies. The texture memory used so far and the
 * files already seen are carried from line to line, so the order of the assets can affect the
 * result. Level.cpp also uses the root folder rule and the compiler log helpers.
 */
#include "model/LevelCheck.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "io/BoundedReader.h"
#include "io/ImageDecoder.h"
#include "io/ImageLoading.h"
#include "io/Paths.h"
#include "model/EntryKind.h"
#include "model/LevelModel.h"
#include "model/ProjectData.h"
#include "shaders/Uniforms.h"

namespace fs = std::filesystem;

namespace orn {

// The root is the folder above the one holding the project file: "game/levels/a" gives "game",
// "levels/a" gives "." and a bare "a" gives "..".
std::string defaultLevelRoot(const std::string& projectFile) {
    const fs::path folder = fs::path(projectFile).parent_path();
    if (folder.empty())
        return "..";
    return folder.has_parent_path() ? folder.parent_path().string() : std::string(".");
}

// Finds the source line in a shader compiler's log: both "0:12(5): error" and "ERROR: 0:12: ..."
// give 12. Returns 0 when no such place is found.
std::size_t firstLogLine(const std::string& log) {
    // Both forms put the line after "0:" (the source string's number).
    for (std::size_t at = log.find("0:"); at != std::string::npos; at = log.find("0:", at + 1)) {
        // A digit before the match means it is the tail of a longer number, as in "10:", and not
        // the source string's number.
        if (at > 0 && std::isdigit(static_cast<unsigned char>(log[at - 1])))
            continue;
        std::size_t end = at + 2;
        std::size_t line = 0;
        // The limit keeps the number below a thousand million, so it cannot overflow. A longer run
        // of digits stops at a digit and then fails the test below.
        while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end])) && line < 100000000)
            line = line * 10 + static_cast<std::size_t>(log[end++] - '0');
        if (end > at + 2 && end < log.size() && (log[end] == '(' || log[end] == ':'))
            return line;
    }
    return 0;
}

// Puts up to `count` lines of the log into one, joined by " | ". Blank lines are skipped and do
// not count. The result is never empty, so a message built from it always says something.
std::string firstLogLines(const std::string& log, std::size_t count) {
    std::istringstream in(log);
    std::string line, out;
    std::size_t taken = 0;
    while (taken < count && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        out += (out.empty() ? "" : " | ") + line;
        ++taken;
    }
    return out.empty() ? std::string("the compiler gave no message") : out;
}

namespace {

// Turns Windows separators into '/', which underRoot relies on; it has to run first.
std::string platformPath(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string underRoot(const std::string& root, const std::string& path) {
    // An absolute path is left alone, as is any path when the root is empty. Otherwise "game" and
    // "img/a.png" give "game/img/a.png", with no second slash if the root already ends in one.
    if (root.empty() || path.empty() || path.front() == '/')
        return path;
    return root.back() == '/' ? root + path : root + "/" + path;
}

std::string budgetText(std::uint64_t budget) {
    // Whole megabytes, rounded down: 1572864 bytes read as "1 MB". Below 1048576 the exact bytes
    // are given, so a small budget does not show as 0 MB.
    return budget >= (1u << 20) ? std::to_string(budget >> 20) + " MB" : std::to_string(budget) + " bytes";
}

// The reason an image file would not become a texture, from its bytes
// alone; empty when it would. `pixels` gets its stated size.
std::string imageFault(const std::string& bytes, std::uint64_t& pixels) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0;
    if (!imagedecoder::statedSize(data, bytes.size(), width, height))
        return "not an image of a known format";
    // The signs are tested before the casts, which would turn a negative side into a huge one. The
    // product is taken in 64 bits so that it cannot wrap and slip under the limit.
    if (width <= 0 || height <= 0 || unsigned(width) > fileio::MaxImageSide ||
        unsigned(height) > fileio::MaxImageSide ||
        std::uint64_t(width) * std::uint64_t(height) > fileio::MaxImagePixels)
        return "its header states " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
               "an image may have";
    std::string why;
    if (!imagedecoder::structureIsSound(data, bytes.size(), &why))
        return why.empty() ? std::string("its structure is damaged") : why;
    // Set only for an image that passed, so a faulty one adds nothing to the total.
    pixels = std::uint64_t(width) * std::uint64_t(height);
    return std::string();
}

// Reports at most one problem for a file and adds its memory to `textureBytes` only when it passes
// every test.
void checkTexture(const std::string& path, LoadResult& result, std::uint64_t& textureBytes,
                  std::map<fileio::FileIdentity, bool>& seen) {
    std::string bytes;
    const fileio::ReadResult read = fileio::readFileBounded(path, fileio::MaxImageFileBytes, bytes);
    if (read.status == fileio::ReadStatus::Missing) {
        result.problems.push_back({LoadProblem::Kind::MissingFile, path, "missing file: " + path});
        return;
    }
    if (!read) {
        result.problems.push_back(
            {LoadProblem::Kind::UnreadableImage, path, "unreadable image: " + path + " (" + read.reason + ")"});
        return;
    }
    fileio::FileIdentity identity;
    // Comes before the image tests, so a damaged file listed under two names is reported once. If
    // the identity cannot be had, the file is treated as a new one.
    if (fileio::fileIdentity(path, identity) && !seen.emplace(identity, true).second)
        return; // one file under two names is one texture
    std::uint64_t pixels = 0;
    const std::string fault = imageFault(bytes, pixels);
    if (!fault.empty()) {
        result.problems.push_back(
            {LoadProblem::Kind::UnreadableImage, path, "unreadable image: " + path + " (" + fault + ")"});
        return;
    }
    const std::uint64_t budget = LevelModel::textureMemoryBudget();
    // Counts four bytes a pixel: 1024x1024 takes 4194304 bytes. A texture that does not fit is not
    // added, so a smaller one later in the list may still pass.
    if (textureBytes + pixels * 4 > budget) {
        result.problems.push_back({LoadProblem::Kind::UnreadableImage, path,
                                   "unreadable image: " + path +
                                       " (the textures would take more than the texture memory budget of " +
                                       budgetText(budget) + ")"});
        return;
    }
    textureBytes += pixels * 4;
}

} // namespace

WindowFreeCheck checkLevelWithoutGraphics(const std::string& projectFile, const std::string& rootFolder,
                                          const ShaderValidator& validator) {
    WindowFreeCheck check;
    LoadResult& result = check.result;
    const std::string root = rootFolder.empty() ? defaultLevelRoot(projectFile) : rootFolder;
    std::string text;
    // The path is converted only for opening; the messages keep the name as the caller wrote it.
    const fileio::ReadResult read =
        fileio::readFileBounded(platformPath(projectFile), projectfile::MaxProjectFileBytes, text);
    if (!read) {
        result.problems.push_back(
            {LoadProblem::Kind::Unreadable, projectFile,
             projectFile + ": " +
                 (read.status == fileio::ReadStatus::Missing ? std::string("no such file") : read.reason)});
        return check;
    }
    projectfile::ProjectData data;
    LoadReport report;
    // Without parsed data there are no assets to look at, so the check ends here with this one
    // problem.
    if (!projectfile::parse(text, data, &report)) {
        result.problems.push_back({LoadProblem::Kind::Unreadable, projectFile,
                                   projectFile + ": " + (report.refusal.empty() ? "no level" : report.refusal)});
        return check;
    }
    result.opened = true;
    // The same rule as in Level::load: the general message about a short file is added only when
    // no dropped line has been named.
    bool leftOut = false;
    for (const LoadNote& note : report.notes) {
        if (!note.dropped)
            continue;
        leftOut = true;
        result.problems.push_back({LoadProblem::Kind::DroppedItem, projectFile,
                                   projectFile + ":" + std::to_string(note.line) + ": left out: " + note.text,
                                   note.line});
    }
    if (!data.complete && !leftOut)
        result.problems.push_back(
            {LoadProblem::Kind::DroppedItem, projectFile,
             projectFile + ": the file ends before every line it announces; the rest was left out"});

    std::uint64_t textureBytes = 0;
    std::map<fileio::FileIdentity, bool> seenTextures;
    std::map<std::string, bool> seenShaders;
    for (const projectfile::AssetLine& line : data.assets) {
        const std::string path = underRoot(root, platformPath(line.path));
        if (line.kind != KindTexture && line.kind != KindFragmentShader && line.kind != KindVertexShader)
            continue;
        // As the level's reader: nothing outside the root folder is opened.
        if (!fileio::liesInside(path, root) && !fileio::outsideFilesAllowed()) {
            result.problems.push_back(
                {LoadProblem::Kind::OutsideRoot, path, "outside the level's root folder: " + path});
            continue;
        }
        // The error code keeps exists from throwing. A missing file passes this test on purpose
        // and is reported as missing by the reads below.
        std::error_code ec;
        if (fs::exists(path, ec) && !fileio::isRegularFile(path)) {
            result.problems.push_back({LoadProblem::Kind::NotRegularFile, path, "not a regular file: " + path});
            continue;
        }
        if (line.kind == KindTexture) {
            checkTexture(path, result, textureBytes, seenTextures);
            continue;
        }
        // Shaders are told apart by path text, and a path listed again is neither read nor
        // validated a second time.
        if (!isShaderKind(static_cast<EntryKind>(line.kind)) || !seenShaders.emplace(path, true).second)
            continue;
        std::string source;
        const fileio::ReadResult shader = readShaderFile(path, source);
        if (!shader) {
            result.problems.push_back(
                {LoadProblem::Kind::MissingFile, path,
                 (shader.status == fileio::ReadStatus::Missing ? "missing file: " : "unreadable shader: ") + path +
                     (shader.status == fileio::ReadStatus::Missing ? std::string() : " (" + shader.reason + ")")});
            continue;
        }
        const ShaderVerdict verdict =
            validator ? validator(path, source, line.kind == KindFragmentShader) : ShaderVerdict{};
        // A shader that could not be judged is counted and not listed as a problem, so an empty
        // problem list means the shaders compile only if this count is 0.
        if (!verdict.validated) {
            ++check.unvalidatedShaders;
            continue;
        }
        if (!verdict.compiles)
            result.problems.push_back({LoadProblem::Kind::ShaderError, path,
                                       "shader error: " + path + ": " + firstLogLines(verdict.log),
                                       firstLogLine(verdict.log)});
    }
    return check;
}

} // namespace orn
