#pragma once
// Files: the model behind the "Files" panel, a browser over the level folder.
//
// The panel lists one folder (names and kinds, in directory order) and shows a
// 70 x 70 thumbnail per entry: an icon from the atlas "files" or, with
// "Show Images", the picture itself, with the entry's name written across it.
// Thumbnails are rendered by one worker thread, one job at a time.
//
// Hand-over between the threads:
//   - refresh() (main thread) lists the folder once and packs everything the
//     worker reads into a Job it alone owns: the names and kinds, the folder
//     path, its own copy of the icon atlas pixels and its own copy of the label
//     text object. The main thread never changes what the worker reads.
//     refresh() also lays out every entry's label (loading the glyphs into
//     the font's page) and copies the glyph page into the Job.
//   - The worker does no GL work: it decodes each image (or takes its icon
//     from the atlas copy), scales it to the thumbnail's square, writes the
//     label from the glyph page copy, all on the CPU, and publishes the
//     pixels under `resultsMutex`.
//   - poll() (main thread, once per frame) uploads those pixels into the
//     entries' textures within a time budget per frame, updates `progress`,
//     and when the worker has ended and every picture is uploaded joins it and
//     sets `idle`. Only the main thread writes `thumbnails`, `progress` and
//     `idle`.
//   - Navigation while a job runs cancels the job and lists the new folder as
//     soon as the worker has stopped, so the grid never shows one folder's
//     entries under another folder's path.
// Labels are laid out on the main thread with the font "default" of the
// font registry.
//
// Index:
//   FileKind, fileentries:: (extension matching, kinds, atlas cells, listing)
//   Files: open / loadIcons / refresh / poll / navigation / drag and double-click
//   Files::draw is the ImGui window (FilesPanelUI.cpp)
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/String.hpp>
#include <SFML/System/Vector2.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/EditorState.h"

// The category of a folder entry, fixed when the folder is listed.
// TmxFile and TilesetFile (TMX maps and TSX tilesets) extend the list.
enum class FileKind : std::int32_t {
    Folder = 0,
    Image = 1,
    Shader = 2,
    ParticleFile = 3,
    TileMapFile = 4,
    Other = 5,
    TmxFile = 6,
    TilesetFile = 7
};

namespace fileentries {

// Side of one square atlas cell in the artwork, and of a thumbnail.
constexpr int AtlasCellStep = 100;
constexpr unsigned ThumbnailSize = 70;

// Index j of the first entry of orn::FileExtensions that occurs anywhere in
// `name` (plain, case-sensitive substring search), or -1 when none does. A
// name ending in a GLSL stage extension (".frag", ".fs", ".vert", ".vs") is
// matched to ".glsl" first.
int matchExtension(const std::string& name);
// Kind of a file matching extension j: 0 Other, 1-3 Image, 4 Shader,
// 5 ParticleFile, 6 TileMapFile, 7 TmxFile, 8 TilesetFile; a file matching
// nothing (-1) is Other.
FileKind kindOfExtension(int extension);
bool isImageExtension(int extension);
// Kind of a folder entry.
FileKind classify(const std::string& name, bool isDirectory);
// The shader stage a file name tells, as an index into orn::ShaderTypeNames:
// 0 for a name ending in ".frag" or ".fs", 1 for ".vert" or ".vs", also
// before a final ".glsl" ("blur.frag.glsl"); -1 when the name does not tell.
int shaderTypeOfName(const std::string& name);
// Atlas cell of an entry's icon: folder 0, no match 1, extension j 2 + j.
int iconCell(const std::string& name, bool isDirectory);
// Pixel rectangle of atlas cell `cell`: a square as high as the atlas,
// starting at x = 100 * cell.
sf::IntRect atlasCellRect(int cell, unsigned atlasHeight);

// Lists `folder` (not descending into subfolders): folders first, then files,
// each in natural order (files/NaturalOrder.h: "img2" before "img10").
// Returns false when the folder cannot be listed; the lists then hold what
// could be read before the failure (usually nothing).
bool listFolder(const std::string& folder, std::vector<std::string>& names, std::vector<FileKind>& kinds);

// Whether an entry named `name` shows while the Files panel's filter box
// holds `filter`: every entry for an empty filter, otherwise those whose
// name contains it, ignoring case.
bool matchesFilter(const std::string& name, const std::string& filter);

// The text written across an entry's thumbnail for its file name (UTF-8, as
// the folder listing gives it).
sf::String labelText(const std::string& name);

// Number of extra columns in the thumbnail grid: each row holds columns + 1
// entries, as many entries `entryWidth` wide with `spacing` between them as
// fit in `availableWidth` (the grid's visible width, without its scrollbar),
// and at least one.
int extraColumns(float availableWidth, float entryWidth, float spacing);

// One glyph of a label: its quad in the text's own coordinates and its
// rectangle in the font's glyph page (pixels).
struct GlyphQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
};
// A thumbnail's label laid out as sf::Text lays out one line, with the
// horizontal squeeze that fits it into the square and half its height.
struct Label {
    std::vector<GlyphQuad> quads;
    float scaleX = 1.f;
    float originY = 0.f;
};
// Lays `text` out in `font` at `characterSize` (main thread: it loads glyphs
// into the font's page).
Label layOutLabel(const sf::Font& font, unsigned characterSize, const sf::String& text);
// Lays `picture` on black and writes `label` across it in `colour`, sampling
// the glyphs from `glyphs` (a copy of the font's page) as a smooth texture
// would. Any thread.
void writeLabel(sf::Image& picture, const sf::Image& glyphs, const Label& label, sf::Color colour);

// The pixels of `area` of `source` scaled into a `side` x `side` square: the
// mean of the covered source pixels when shrinking, linear interpolation when
// growing. An empty area gives a black square.
sf::Image scalePicture(const sf::Image& source, sf::IntRect area, unsigned side);

} // namespace fileentries

class Files {
public:
    using TextureRegistry = std::unordered_map<std::string, sf::Texture>;
    using TextRegistry = std::unordered_map<std::string, sf::Text>;
    using FontRegistry = std::unordered_map<std::string, sf::Font>;

    // Keeps references to the editor's registries: the icon atlas is
    // textures["files"], the label is texts["fileunder"] drawn with fonts["default"].
    Files(TextureRegistry& textures, TextRegistry& texts, FontRegistry& fonts);
    // Stops a running job and waits for the worker.
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Points the panel at a level folder (relative to the working folder, for
    // example "Projects/forest") and lists it. Resets `depth` to 0.
    void open(const std::string& levelFolder, bool showImagesSetting);
    // Loads the icon atlas into textures["files"]; on failure the texture keeps
    // what it held. Sets `labelColour` to white.
    bool loadIcons(const std::string& path = "Res/FileIcons.png");
    // Lists `currentFolder` and starts a thumbnail job. Refused (returns false,
    // changes nothing) while a job runs.
    bool refresh();
    // A refresh that is not lost: done now when idle, otherwise the running job
    // is cancelled, the grid is emptied and the folder is listed as soon as the
    // worker has stopped (by a later poll()).
    void requestRefresh();
    // Main thread, once per frame: takes the worker's finished pictures into
    // `thumbnails`, updates `progress`, finishes the job when the worker is
    // done, and frees replaced thumbnails for at most `budgetMilliseconds`.
    // True when the panel's picture changed (pictures arrived, the job ended).
    bool poll(float budgetMilliseconds = 4.f);
    // Cancels a running job and waits for the worker to end. Idle afterwards.
    void stop();
    // Shows no folder any more (the level was closed): stops, forgets the listing.
    void close();
    bool busy() const { return !idle.load(); }

    // Enters the subfolder at entry `index` (a Folder entry).
    void enterFolder(std::size_t index);
    // Goes up one folder while `depth` is above 0.
    void back();
    // Flips "Show Images" and lists the folder again.
    void setShowImages(bool show);

    // Double-click on entry `index`: enters a folder; for an image, shader,
    // particle or tile-map file sets `selectedFile`; for a TMX map too. Returns
    // the dialog the UI should open: "New object" for those files, "Import TMX"
    // for a TMX map, "Unknown file" for any other, none for a folder (or no
    // such entry).
    EditorStateValue activate(std::size_t index);
    // A drag starts from entry `index`: sets `selectedKind` and returns the
    // "createobj" payload, the name followed by a terminating zero byte.
    std::string beginDrag(std::size_t index);

    // Atlas rectangle of the icon shown for entry `index` while it has no
    // thumbnail yet.
    sf::IntRect placeholderRect(std::size_t index) const;
    const sf::Texture& iconAtlas() const;

    std::vector<sf::Texture> thumbnails; // one 70 x 70 picture per entry; empty until made
    std::vector<std::string> names;      // entry file names, directory order
    std::vector<FileKind> kinds;         // parallel to names
    std::string currentFolder;           // absolute folder being listed
    std::string relativeFolder;          // the same, relative to the working folder
    sf::Color labelColour = sf::Color::White;
    bool showImages = false;
    int depth = 0;                               // subfolders entered below the level folder
    float progress = 0.f;                        // fraction of thumbnails done; 0 while idle
    std::string filter = std::string(128, '\0'); // the filter box: entries whose names contain it show
    std::string selectedFile;                    // last file double-clicked (or dropped on the Main view)
    FileKind selectedKind = FileKind::Folder;    // kind of the entry last dragged or double-clicked
    std::atomic<bool> idle{true};                // no job runs (written by the main thread only)

private:
    struct Job;
    struct Finished {
        std::size_t index;
        std::unique_ptr<sf::Image> picture; // the finished square
    };

    void makeThumbnails(Job& job); // worker thread
    void finishJob();
    void retireThumbnails();
    bool composeThumbnail(std::size_t index, const sf::Image& picture); // main thread
    void releaseRetired(float budgetMilliseconds);

    TextureRegistry& textures;
    TextRegistry& texts;
    FontRegistry& fonts;

    std::unique_ptr<Job> job; // owned by the worker while it runs
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> workerDone{false};
    std::mutex resultsMutex;
    std::vector<Finished> results; // guarded by resultsMutex
    std::deque<Finished> composing; // arrived, not yet uploaded (main thread)
    std::size_t jobCount = 0;      // entries of the running job
    std::size_t jobDone = 0;       // thumbnails uploaded for it
    bool refreshPending = false;
    // Thumbnails replaced during a frame may still be referenced by that
    // frame's draw data; later polls release them a few at a time.
    std::vector<std::vector<sf::Texture>> retired;
};
