#include "files/Files.h"

#include "app/Names.h"
#include "files/NaturalOrder.h"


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
    sf::Image atlas;            // copy of the icon atlas pixels
    sf::Image glyphs;           // copy of the label font's glyph page
    std::vector<fileentries::Label> labels; // each entry's label, laid out on the main thread
    sf::Color labelColour;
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
    composing.clear();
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
    job->labelColour = labelColour;
    if (label.getFont()) {
        // Laying the names out loads their glyphs into the font's page; the
        // page is copied after the last one, for the worker to draw from.
        job->labels.reserve(names.size());
        for (const std::string& name : names)
            job->labels.push_back(fileentries::layOutLabel(fonts["default"], label.getCharacterSize(),
                                                           fileentries::labelText(name)));
        job->glyphs = fonts["default"].getTexture(label.getCharacterSize()).copyToImage();
    }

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
    bool changed = false;
    if (refreshPending) {
        // Pictures of a listing that is gone.
        composing.clear();
    } else {
        for (Finished& finished : arrived)
            if (finished.index < thumbnails.size() && finished.picture)
                composing.push_back(std::move(finished));
        // Pictures become textures a few at a time, so that a folder of many
        // images never takes one long frame; at least one per frame.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const auto budget = std::chrono::duration<float, std::milli>(budgetMilliseconds);
        std::size_t used = 0;
        while (!composing.empty() && (used == 0 || Clock::now() - start < budget)) {
            composeThumbnail(composing.front().index, *composing.front().picture); // a failure leaves the icon
            composing.pop_front();
            ++used;
            ++jobDone;
        }
        changed = used > 0;
        progress = jobCount ? static_cast<float>(jobDone) / static_cast<float>(jobCount) : 0.f;
    }
    if (done && composing.empty()) {
        finishJob();
        return true;
    }
    return changed;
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
    composing.clear();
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

namespace {

// One output pixel's sources along one axis: the first source index and the
// weights of it and the ones after it (summing to 1).
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// How `from` source pixels map onto `to` output pixels along one axis: a box
// (the mean of the source pixels each output pixel covers, partial pixels
// weighted) when shrinking, linear interpolation between the two nearest
// source pixels when growing, as a smooth texture would show it.
std::vector<Taps> axisTaps(unsigned from, unsigned to) {
    std::vector<Taps> taps(to);
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    for (unsigned o = 0; o < to; ++o) {
        Taps& t = taps[o];
        if (scale >= 1.0) {
            const double begin = o * scale, end = (o + 1) * scale;
            t.first = static_cast<int>(begin);
            const int last = std::min(static_cast<int>(std::ceil(end)) - 1, static_cast<int>(from) - 1);
            for (int i = t.first; i <= last; ++i) {
                const double covered = std::min(end, i + 1.0) - std::max(begin, static_cast<double>(i));
                t.weights.push_back(static_cast<float>(covered / scale));
            }
        } else {
            const double centre = std::clamp((o + 0.5) * scale - 0.5, 0.0, static_cast<double>(from - 1));
            t.first = static_cast<int>(centre);
            const float frac = static_cast<float>(centre - t.first);
            t.weights.push_back(1.f - frac);
            if (t.first + 1 < static_cast<int>(from))
                t.weights.push_back(frac);
        }
    }
    return taps;
}

} // namespace

fileentries::Label fileentries::layOutLabel(const sf::Font& font, unsigned characterSize, const sf::String& text) {
    // The layout sf::Text gives one line of text, placed as the thumbnails
    // always placed their names: the left edge 5 pixels in, the middle of the
    // text's height at y = 50, squeezed horizontally to fit the square.
    Label label;
    float x = 0.f;
    const float y = static_cast<float>(characterSize);
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    bool any = false;
    sf::Uint32 previous = 0;
    const float whitespace = font.getGlyph(U' ', characterSize, false).advance;
    for (std::size_t i = 0; i < text.getSize(); ++i) {
        const sf::Uint32 c = text[i];
        x += font.getKerning(previous, c, characterSize);
        previous = c;
        if (c == U' ' || c == U'\t') {
            const float advance = c == U' ' ? whitespace : whitespace * 4.f;
            if (!any) {
                minX = minY = maxX = maxY = 0.f;
                any = true;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + advance);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            x += advance;
            continue;
        }
        const sf::Glyph& glyph = font.getGlyph(c, characterSize, false);
        GlyphQuad quad;
        // sf::Text pads each quad by one pixel of the glyph's page.
        const float padding = 1.f;
        quad.left = x + glyph.bounds.left - padding;
        quad.top = y + glyph.bounds.top - padding;
        quad.right = x + glyph.bounds.left + glyph.bounds.width + padding;
        quad.bottom = y + glyph.bounds.top + glyph.bounds.height + padding;
        quad.u0 = static_cast<float>(glyph.textureRect.left) - padding;
        quad.v0 = static_cast<float>(glyph.textureRect.top) - padding;
        quad.u1 = static_cast<float>(glyph.textureRect.left + glyph.textureRect.width) + padding;
        quad.v1 = static_cast<float>(glyph.textureRect.top + glyph.textureRect.height) + padding;
        label.quads.push_back(quad);
        const float left = glyph.bounds.left, top = glyph.bounds.top;
        const float right = glyph.bounds.left + glyph.bounds.width, bottom = glyph.bounds.top + glyph.bounds.height;
        if (!any) {
            minX = x + left;
            maxX = x + right;
            minY = y + top;
            maxY = y + bottom;
            any = true;
        }
        minX = std::min(minX, x + left);
        maxX = std::max(maxX, x + right);
        minY = std::min(minY, y + top);
        maxY = std::max(maxY, y + bottom);
        x += glyph.advance;
    }
    const float width = maxX - minX, height = maxY - minY;
    const float side = static_cast<float>(ThumbnailSize);
    label.scaleX = width > side ? side / (width + 10.f) : 1.f;
    label.originY = height / 2.f;
    return label;
}

void fileentries::writeLabel(sf::Image& picture, const sf::Image& glyphs, const Label& label, sf::Color colour) {
    // The picture first lies on black, as the square is shown opaque.
    const sf::Vector2u size = picture.getSize();
    std::vector<sf::Uint8> pixels(picture.getPixelsPtr(), picture.getPixelsPtr() + size.x * size.y * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<sf::Uint8>((pixels[i + c] * a + 127) / 255);
        pixels[i + 3] = 255;
    }
    const sf::Vector2u page = glyphs.getSize();
    const sf::Uint8* glyphPixels = glyphs.getPixelsPtr();
    // The glyph page's coverage at (u, v), between texel centres as a smooth
    // texture samples it; 0 outside the page.
    auto coverage = [&](float u, float v) {
        const float fx = u - 0.5f, fy = v - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        auto at = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= static_cast<int>(page.x) || y >= static_cast<int>(page.y))
                return 0.f;
            return glyphPixels[(static_cast<std::size_t>(y) * page.x + static_cast<std::size_t>(x)) * 4 + 3];
        };
        const float top = at(x0, y0) * (1.f - tx) + at(x0 + 1, y0) * tx;
        const float bottom = at(x0, y0 + 1) * (1.f - tx) + at(x0 + 1, y0 + 1) * tx;
        return (top * (1.f - ty) + bottom * ty) / 255.f;
    };
    if (glyphPixels && page.x > 0 && page.y > 0 && label.scaleX > 0.f)
        for (const GlyphQuad& quad : label.quads) {
            // The quad's place in the square: x' = 5 + x * scale, y' = 50 + y - originY.
            const float left = 5.f + quad.left * label.scaleX, right = 5.f + quad.right * label.scaleX;
            const float top = 50.f + quad.top - label.originY, bottom = 50.f + quad.bottom - label.originY;
            const int x0 = std::max(0, static_cast<int>(std::floor(left)));
            const int x1 = std::min(static_cast<int>(size.x), static_cast<int>(std::ceil(right)));
            const int y0 = std::max(0, static_cast<int>(std::floor(top)));
            const int y1 = std::min(static_cast<int>(size.y), static_cast<int>(std::ceil(bottom)));
            for (int py = y0; py < y1; ++py) {
                const float cy = static_cast<float>(py) + 0.5f;
                if (cy < top || cy >= bottom)
                    continue;
                const float v = quad.v0 + (cy - top) / (bottom - top) * (quad.v1 - quad.v0);
                for (int px = x0; px < x1; ++px) {
                    const float cx = static_cast<float>(px) + 0.5f;
                    if (cx < left || cx >= right)
                        continue;
                    const float u = quad.u0 + (cx - left) / (right - left) * (quad.u1 - quad.u0);
                    const float a = coverage(u, v) * static_cast<float>(colour.a) / 255.f;
                    if (a <= 0.f)
                        continue;
                    sf::Uint8* out = &pixels[(static_cast<std::size_t>(py) * size.x + static_cast<std::size_t>(px)) * 4];
                    const sf::Uint8 ink[3] = {colour.r, colour.g, colour.b};
                    for (int c = 0; c < 3; ++c)
                        out[c] = static_cast<sf::Uint8>(
                            std::lround(static_cast<float>(out[c]) * (1.f - a) + static_cast<float>(ink[c]) * a));
                }
            }
        }
    picture.create(size.x, size.y, pixels.data());
}

sf::Image fileentries::scalePicture(const sf::Image& source, sf::IntRect area, unsigned side) {
    sf::Image out;
    out.create(side, side, sf::Color::Black);
    if (area.width <= 0 || area.height <= 0)
        return out;
    const std::vector<Taps> columns = axisTaps(static_cast<unsigned>(area.width), side);
    const std::vector<Taps> rows = axisTaps(static_cast<unsigned>(area.height), side);
    const sf::Vector2u size = source.getSize();
    const sf::Uint8* pixels = source.getPixelsPtr();
    // Rows of the area first, into floats, then columns of that.
    std::vector<float> horizontal(static_cast<std::size_t>(area.height) * side * 4, 0.f);
    for (int y = 0; y < area.height; ++y) {
        const sf::Uint8* line = pixels + (static_cast<std::size_t>(area.top + y) * size.x + area.left) * 4;
        float* target = &horizontal[static_cast<std::size_t>(y) * side * 4];
        for (unsigned x = 0; x < side; ++x) {
            const Taps& t = columns[x];
            float sum[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const sf::Uint8* px = line + (static_cast<std::size_t>(t.first) + k) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += t.weights[k] * px[c];
            }
            for (int c = 0; c < 4; ++c)
                target[x * 4 + c] = sum[c];
        }
    }
    std::vector<sf::Uint8> result(static_cast<std::size_t>(side) * side * 4);
    for (unsigned y = 0; y < side; ++y) {
        const Taps& t = rows[y];
        for (unsigned x = 0; x < side; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const float* px = &horizontal[((static_cast<std::size_t>(t.first) + k) * side + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += t.weights[k] * px[c];
            }
            for (int c = 0; c < 4; ++c)
                result[(static_cast<std::size_t>(y) * side + x) * 4 + c] =
                    static_cast<sf::Uint8>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
    out.create(side, side, result.data());
    return out;
}

void Files::makeThumbnails(Job& work) {
    // Everything happens here on the CPU: decoding, scaling and writing the
    // label. A GL context on this thread made the driver serialise its work
    // with the main thread's drawing (frames of over 100 ms) and, in Mesa's
    // software renderer, could crash while mipmaps were made. The main thread
    // only uploads the finished squares in poll(), a few per frame.
    const unsigned side = fileentries::ThumbnailSize;
    const sf::Vector2u atlasSize = work.atlas.getSize();
    std::unordered_map<int, sf::Image> icons; // scaled atlas cells, made once per job
    for (std::size_t n = 0; n < work.names.size() && !cancel.load(); ++n) {
        const std::string& name = work.names[n];
        const bool isFolder = work.kinds[n] == FileKind::Folder;
        const int extension = isFolder ? -1 : fileentries::matchExtension(name);

        Finished finished{n, std::make_unique<sf::Image>()};
        bool made = false;
        if (!isFolder && work.showImages && fileentries::isImageExtension(extension)) {
            // The whole picture is stretched into the square; a file that
            // cannot be decoded keeps its extension's icon.
            sf::Image decoded;
            if (fileio::loadImageChecked(work.folder + "/" + name, decoded) && decoded.getSize().x > 0 &&
                decoded.getSize().y > 0) {
                const sf::Vector2u size = decoded.getSize();
                *finished.picture = fileentries::scalePicture(
                    decoded, sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)), side);
                made = true;
            }
        }
        if (!made) {
            const int cell = fileentries::iconCell(name, isFolder);
            auto icon = icons.find(cell);
            if (icon == icons.end()) {
                sf::IntRect rect = fileentries::atlasCellRect(cell, atlasSize.y);
                // A cell beyond the atlas's width (or no atlas) shows black.
                if (rect.left + rect.width > static_cast<int>(atlasSize.x))
                    rect = sf::IntRect();
                icon = icons.emplace(cell, fileentries::scalePicture(work.atlas, rect, side)).first;
            }
            *finished.picture = icon->second;
        }
        fileentries::writeLabel(*finished.picture, work.glyphs, n < work.labels.size() ? work.labels[n] : fileentries::Label(),
                                work.labelColour);
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.push_back(std::move(finished));
    }
    workerDone = true;
}

bool Files::composeThumbnail(std::size_t index, const sf::Image& picture) {
    // One small upload: the picture was made whole by the worker.
    sf::Texture made;
    if (!made.loadFromImage(picture))
        return false;
    made.setSmooth(true);
    thumbnails[index].swap(made);
    return true;
}
