#include "files/Files.h"

#include "app/Names.h"
#include "files/NaturalOrder.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>

#include "io/ImageLoading.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

// ---- entries: kinds, icons, listing -----------------------------------------

namespace fileentries {

namespace {

// ".glsl" in the extension table: the kind and the icon of every shader file.
constexpr int GlslExtension = 4;
static_assert(std::string_view(orn::FileExtensions[GlslExtension]) == ".glsl");

// The extensions GLSL files commonly carry for one stage, and that stage (an
// index into orn::ShaderTypeNames). They count only at the end of a name:
// ".fs" and ".vs" occur inside many other names.
struct StageExtension {
    std::string_view ending;
    int type;
};
constexpr StageExtension StageExtensions[] = {{".frag", 0}, {".fs", 0}, {".vert", 1}, {".vs", 1}};

bool endsWith(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

int stageOfEnding(std::string_view name) {
    for (const StageExtension& stage : StageExtensions)
        if (endsWith(name, stage.ending))
            return stage.type;
    return -1;
}

} // namespace

int matchExtension(const std::string& name) {
    // A name ending in a stage extension is a shader, whatever else it holds.
    if (stageOfEnding(name) >= 0)
        return GlslExtension;
    for (std::size_t j = 0; j < orn::FileExtensions.size(); ++j)
        if (name.find(orn::FileExtensions[j]) != std::string::npos)
            return static_cast<int>(j);
    return -1;
}

FileKind kindOfExtension(int extension) {
    switch (extension) {
    case 1:
    case 2:
    case 3: return FileKind::Image;
    case 4: return FileKind::Shader;
    case 5: return FileKind::ParticleFile;
    case 6: return FileKind::TileMapFile;
    case 7: return FileKind::TmxFile;
    case 8: return FileKind::TilesetFile;
    default: // ".txt" and no match
        return FileKind::Other;
    }
}

bool isImageExtension(int extension) { return extension >= 1 && extension <= 3; }

int shaderTypeOfName(const std::string& name) {
    const std::string_view view(name);
    const int stage = stageOfEnding(view);
    if (stage >= 0)
        return stage;
    if (endsWith(view, ".glsl"))
        return stageOfEnding(view.substr(0, view.size() - 5));
    return -1;
}

FileKind classify(const std::string& name, bool isDirectory) {
    return isDirectory ? FileKind::Folder : kindOfExtension(matchExtension(name));
}

int iconCell(const std::string& name, bool isDirectory) {
    if (isDirectory)
        return 0;
    return 2 + matchExtension(name); // no match (-1) gives cell 1
}

sf::IntRect atlasCellRect(int cell, unsigned atlasHeight) {
    const int side = static_cast<int>(atlasHeight);
    return sf::IntRect(AtlasCellStep * cell, 0, side, side);
}

bool listFolder(const std::string& folder, std::vector<std::string>& names, std::vector<FileKind>& kinds) {
    names.clear();
    kinds.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        const bool isDirectory = it->is_directory(typeError); // follows links, as a user expects
        names.push_back(name);
        kinds.push_back(classify(name, isDirectory && !typeError));
        if (ec)
            break;
    }
    // Folders first, then names in natural order.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool folderA = kinds[a] == FileKind::Folder, folderB = kinds[b] == FileKind::Folder;
        if (folderA != folderB)
            return folderA;
        return naturalLess(names[a], names[b]);
    });
    std::vector<std::string> sortedNames;
    std::vector<FileKind> sortedKinds;
    for (std::size_t i : order) {
        sortedNames.push_back(std::move(names[i]));
        sortedKinds.push_back(kinds[i]);
    }
    names = std::move(sortedNames);
    kinds = std::move(sortedKinds);
    if (ec) // the folder vanished or became unreadable while listing
        return false;
    return true;
}

bool matchesFilter(const std::string& name, const std::string& filter) {
    if (filter.empty())
        return true;
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    return lower(name).find(lower(filter)) != std::string::npos;
}

namespace {

// Decodes `text` as UTF-8 into `out`; false at the first malformed sequence
// (bad lead byte, missing continuation, overlong form, surrogate, beyond U+10FFFF).
bool decodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        out.push_back(code);
        i += length;
    }
    return true;
}

} // namespace

sf::String labelText(const std::string& name) {
    // Names are listed as the file system stores them: UTF-8 on this
    // platform. Converting through the C locale turned every byte above 127
    // into an invalid character, drawn as a box. A name that is not UTF-8 is
    // taken as Latin-1, the older encoding most such names use.
    std::u32string decoded;
    if (!decodeUtf8(name, decoded)) {
        decoded.clear();
        for (char c : name)
            decoded.push_back(static_cast<unsigned char>(c));
    }
    sf::String label;
    for (char32_t c : decoded)
        label += static_cast<sf::Uint32>(c);
    return label;
}

int extraColumns(float availableWidth, float entryWidth, float spacing) {
    const float pitch = entryWidth + spacing;
    if (!(pitch > 0.f) || !(availableWidth > entryWidth))
        return 0;
    const float fitting = std::min(std::floor((availableWidth + spacing) / pitch), 1e6f);
    return static_cast<int>(fitting) - 1;
}

} // namespace fileentries

// ---- Files ------------------------------------------------------------------

// Everything a thumbnail job reads. Built by the main thread before the worker
// starts and owned by the job; the main thread does not touch it until the
// worker has been joined.
struct Files::Job {
    std::string folder;
    std::vector<std::string> names;
    std::vector<FileKind> kinds;
    bool showImages = false;
    sf::Image atlas; // copy of the icon atlas pixels
    sf::Text label;  // copy of the "fileunder" text
};

Files::Files(TextureRegistry& textureRegistry, TextRegistry& textRegistry, FontRegistry& fontRegistry)
    : textures(textureRegistry),
      texts(textRegistry),
      fonts(fontRegistry) {}

Files::~Files() { stop(); }

void Files::open(const std::string& levelFolder, bool showImagesSetting) {
    showImages = showImagesSetting;
    labelColour = sf::Color::White;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    currentFolder = (ec ? std::string(".") : cwd.string()) + "/" + levelFolder;
    relativeFolder = levelFolder;
    // A new level starts at its own folder; a depth left from another folder
    // would let "Back" climb above the level.
    depth = 0;
    requestRefresh();
}

bool Files::loadIcons(const std::string& path) {
    labelColour = sf::Color::White;
    // sf::Texture::loadFromFile leaves the texture unchanged when it fails. A
    // running job is unaffected: it draws from its own copy of the atlas.
    return textures["files"].loadFromFile(path);
}

const sf::Texture& Files::iconAtlas() const {
    static const sf::Texture none;
    auto found = textures.find("files");
    return found == textures.end() ? none : found->second;
}

sf::IntRect Files::placeholderRect(std::size_t index) const {
    const unsigned height = iconAtlas().getSize().y;
    if (index >= names.size())
        return fileentries::atlasCellRect(1, height);
    return fileentries::atlasCellRect(fileentries::iconCell(names[index], kinds[index] == FileKind::Folder), height);
}

void Files::retireThumbnails() {
    if (thumbnails.empty())
        return;
    retired.emplace_back();
    retired.back().swap(thumbnails);
}

bool Files::refresh() {
    if (!idle.load())
        return false;
    if (worker.joinable()) // a finished worker not yet joined (idle is only set after joining)
        worker.join();

    sf::Text& label = texts["fileunder"];
    label.setCharacterSize(24);
    label.setFillColor(labelColour);
    label.setFont(fonts["default"]);

    fileentries::listFolder(currentFolder, names, kinds); // an unreadable folder lists as empty
    retireThumbnails();
    thumbnails = std::vector<sf::Texture>(names.size());
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.clear();
    }
    refreshPending = false;
    progress = 0.f;
    jobCount = names.size();
    jobDone = 0;
    if (names.empty())
        return true; // nothing to draw: no job, no progress bar

    job = std::make_unique<Job>();
    job->folder = currentFolder;
    job->names = names;
    job->kinds = kinds;
    job->showImages = showImages;
    job->atlas = iconAtlas().copyToImage();
    job->label = label;

    cancel = false;
    workerDone = false;
    idle = false;
    worker = std::thread(&Files::makeThumbnails, this, std::ref(*job));
    return true;
}

void Files::requestRefresh() {
    if (idle.load()) {
        refresh();
        return;
    }
    // Stop the running job; its pictures belong to the old listing.
    cancel = true;
    refreshPending = true;
    names.clear();
    kinds.clear();
    retireThumbnails();
    progress = 0.f;
}

void Files::releaseRetired(float budgetMilliseconds) {
    // Deleting GL textures while the worker renders can stall the main thread
    // for tens of milliseconds (the driver serialises work on shared objects),
    // and deleting hundreds at once stalls a frame anyway: they go between
    // jobs, a few at a time.
    if (!idle.load())
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto budget = std::chrono::duration<float, std::milli>(budgetMilliseconds);
    while (!retired.empty() && Clock::now() - start < budget) {
        std::vector<sf::Texture>& batch = retired.back();
        for (int i = 0; i < 8 && !batch.empty(); ++i)
            batch.pop_back();
        if (batch.empty())
            retired.pop_back();
    }
}

bool Files::poll(float budgetMilliseconds) {
    releaseRetired(budgetMilliseconds);
    if (idle.load())
        return false;
    // Read the done flag before taking the results: once it is seen set, every
    // picture the worker made is already in `results`.
    const bool done = workerDone.load();
    std::vector<Finished> arrived;
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        arrived.swap(results);
    }
    if (refreshPending) {
        // Pictures of a listing that is gone; freed with the other replaced ones.
        retired.emplace_back();
        retired.back().reserve(arrived.size()); // sf::Texture has no move: never let the vector grow
        for (Finished& finished : arrived)
            if (finished.picture) {
                retired.back().emplace_back();
                retired.back().back().swap(*finished.picture);
            }
    } else {
        for (Finished& finished : arrived) {
            if (finished.index >= thumbnails.size() || !finished.picture)
                continue;
            thumbnails[finished.index].swap(*finished.picture);
            ++jobDone;
        }
        progress = jobCount ? static_cast<float>(jobDone) / static_cast<float>(jobCount) : 0.f;
    }
    if (done)
        finishJob();
    return done || !arrived.empty();
}

void Files::finishJob() {
    if (worker.joinable())
        worker.join();
    job.reset();
    progress = 0.f;
    idle = true;
    if (refreshPending) {
        refreshPending = false;
        refresh();
    }
}

void Files::stop() {
    cancel = true;
    if (worker.joinable())
        worker.join();
    job.reset();
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.clear();
    }
    refreshPending = false;
    progress = 0.f;
    idle = true;
}

void Files::close() {
    stop();
    retireThumbnails();
    names.clear();
    kinds.clear();
    currentFolder.clear();
    relativeFolder.clear();
    selectedFile.clear();
    depth = 0;
}

void Files::enterFolder(std::size_t index) {
    if (index >= names.size() || kinds[index] != FileKind::Folder)
        return;
    const std::string name = names[index];
    currentFolder += "/" + name;
    relativeFolder += "/" + name;
    ++depth;
    requestRefresh();
}

void Files::back() {
    if (depth <= 0)
        return;
    --depth;
    // Drop the last folder component from both paths; relativeFolder is the
    // tail of currentFolder, so both lose the same characters.
    for (int step = 0; step < 65535 && !currentFolder.empty() && currentFolder.back() != '/'; ++step) {
        currentFolder.pop_back();
        if (!relativeFolder.empty())
            relativeFolder.pop_back();
    }
    if (!currentFolder.empty() && currentFolder.back() == '/') {
        currentFolder.pop_back();
        if (!relativeFolder.empty())
            relativeFolder.pop_back();
    }
    requestRefresh();
}

void Files::setShowImages(bool show) {
    showImages = show;
    requestRefresh();
}

EditorStateValue Files::activate(std::size_t index) {
    if (index >= names.size())
        return StateNone;
    const FileKind kind = kinds[index];
    selectedKind = kind;
    switch (kind) {
    case FileKind::Folder: enterFolder(index); return StateNone;
    case FileKind::Image:
    case FileKind::Shader:
    case FileKind::ParticleFile:
    case FileKind::TileMapFile: selectedFile = names[index]; return StateNewObject;
    case FileKind::TmxFile: selectedFile = names[index]; return StateImportTmx;
    case FileKind::Other:
    case FileKind::TilesetFile: // a tileset is imported with the map that uses it
        return StateUnknownFile;
    }
    return StateNone;
}

std::string Files::beginDrag(std::size_t index) {
    if (index >= names.size())
        return std::string(1, '\0');
    selectedKind = kinds[index];
    return std::string(names[index].c_str(), names[index].size() + 1);
}

// ---- the worker -------------------------------------------------------------

void Files::makeThumbnails(Job& work) {
    // The worker's own GL context, active for the whole job. Without one,
    // SFML borrows its shared context for every GL call, under a global lock
    // that the main thread's resource handling takes as well.
    sf::Context context;
    const unsigned size = fileentries::ThumbnailSize;
    const float side = static_cast<float>(size);
    sf::RenderTexture target;
    if (!target.create(size, size)) {
        workerDone = true; // no GL: entries keep their icons
        return;
    }
    sf::Texture atlas;
    if (work.atlas.getSize().x > 0 && atlas.loadFromImage(work.atlas))
        atlas.setSmooth(true);
    const unsigned atlasHeight = atlas.getSize().y;

    sf::RectangleShape shape(sf::Vector2f(side, side));
    sf::Texture picture;
    for (std::size_t n = 0; n < work.names.size() && !cancel.load(); ++n) {
        const std::string& name = work.names[n];
        const bool isFolder = work.kinds[n] == FileKind::Folder;
        const int extension = isFolder ? -1 : fileentries::matchExtension(name);

        shape.setTexture(&atlas);
        shape.setTextureRect(fileentries::atlasCellRect(fileentries::iconCell(name, isFolder), atlasHeight));
        if (!isFolder && work.showImages && fileentries::isImageExtension(extension)) {
            // The whole picture is stretched into the square; a file that
            // cannot be decoded keeps its extension's icon.
            sf::Image decoded;
            if (fileio::loadImageChecked(work.folder + "/" + name, decoded) && picture.loadFromImage(decoded)) {
                picture.setSmooth(true);
                picture.generateMipmap();
                shape.setTexture(&picture);
                const sf::Vector2u pictureSize = picture.getSize();
                shape.setTextureRect(
                    sf::IntRect(0, 0, static_cast<int>(pictureSize.x), static_cast<int>(pictureSize.y)));
            }
        }
        target.clear(sf::Color::Black);
        target.draw(shape);

        // The name across the lower part; names wider than the square are
        // squeezed horizontally to fit.
        sf::Text& label = work.label;
        label.setString(fileentries::labelText(name));
        const sf::FloatRect bounds = label.getLocalBounds();
        label.setOrigin(0.f, bounds.height / 2.f);
        label.setPosition(5.f, 50.f);
        label.setScale(1.f, 1.f);
        if (bounds.width > side)
            label.setScale(side / (bounds.width + 10.f), 1.f);
        target.draw(label);
        target.display();

        // A texture of its own for the main thread; a render texture's own
        // texture cannot leave this object.
        auto picture = std::make_unique<sf::Texture>();
        if (picture->loadFromImage(target.getTexture().copyToImage()))
            picture->setSmooth(true);
        Finished finished{n, std::move(picture)};
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.push_back(std::move(finished));
    }
    workerDone = true;
}
