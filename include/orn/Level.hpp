#pragma once
// orn::Level — a level made in the ORN editor, loaded and drawn by a game.
//
//     #include <orn/Level.hpp>
//
//     orn::Level level;
//     const orn::LoadResult result = level.loadFromFile("assets/Projects/forest.orn");
//     if (!result)
//         std::cerr << result.text();          // nothing could be read
//     else if (!result.problems.empty())
//         std::cerr << result.text();          // opened, but something is missing
//     ...
//     level.update(frameTime);                 // particle systems
//     window.draw(level);                      // as the editor's Main view draws it
//
// A level is a project file ("Projects/forest.orn") and the files it names
// (images, shaders) by paths relative to the editor's working folder, the
// folder that holds "Projects". loadFromFile opens them relative to a root
// folder: the one given, or by default the folder above the project file's.
//
// Drawing is the editor's own: items by z layer, then in the order the level
// lists them, each with its blend mode, colour, transform, texture and
// shaders (with the uniform values saved in the level). A shader that
// declares a uniform "time" gets the seconds of the level's clock (started
// when the level was loaded) or the time the game sets with setShaderTime.
// Particle systems move when the game calls update, or on worker threads of
// their own after runParticleThreads(true).
//
// Everything that draws or loads textures and shaders needs an OpenGL
// context: create the game's window (or an sf::Context) first. The class
// throws nothing; failures are described in the LoadResult.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace orn {

// One thing loading a level could not do as the level says.
struct LoadProblem {
    enum class Kind {
        Unreadable,      // the project file cannot be read or is no level (nothing was loaded)
        MissingFile,     // a file the level names does not exist
        UnreadableImage, // an image exists but cannot be loaded as a texture
        ShaderError,     // a shader does not compile or link; `message` holds the compiler's first lines
        DroppedItem,     // a line of the project file was left out or changed while reading
        OutsideRoot,     // a file the level names lies outside its root folder: not opened
        NotRegularFile   // a file the level names is a pipe, a device or a folder: not read
    };
    Kind kind = Kind::Unreadable;
    std::string file;    // the file concerned (as opened), empty for an item
    std::string message; // one line (ShaderError: a few lines) saying what went wrong
};

// What loadFromFile did: whether the level was read, and every problem met.
struct LoadResult {
    bool opened = false;               // the project file was read (items may still be missing)
    std::vector<LoadProblem> problems; // in the order they were met

    // True when the level was read (problems or not).
    explicit operator bool() const { return opened; }
    // True when the level was read and nothing was missing or broken.
    bool clean() const { return opened && problems.empty(); }
    // One line per problem ("missing file: ...", "shader error: ..."), ready to print.
    std::string text() const;
};

// The colour the editor's Main view clears to behind a level.
const sf::Color EditorBackground(16, 16, 16, 255);

// The editor's Main view camera: the world point at the image's centre and the
// world units per pixel (zoom 1 shows the level at its own size; 2 shows
// twice as much of it).
struct ViewPoint {
    sf::Vector2f center{0.f, 0.f};
    float zoom = 1.f;
};

class Level : public sf::Drawable {
public:
    Level();
    ~Level() override;
    Level(Level&&) noexcept;
    Level& operator=(Level&&) noexcept;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Loads the project file `projectFile`, replacing whatever the level held.
    // Files it names are opened relative to `rootFolder`; empty means the
    // folder above the project file's ("assets" for "assets/Projects/a.orn").
    // Never throws and never crashes on a damaged file: what was wrong is in
    // the result, and what could be read is shown.
    //
    // Only files inside the root folder (links resolved) are opened: a level
    // naming "/etc/passwd" or "../../secret.png" gets an OutsideRoot problem
    // for it instead, unless outside files are allowed.
    LoadResult loadFromFile(const std::string& projectFile, const std::string& rootFolder = std::string());
    // Lets every level loaded from now on open files outside its root folder
    // too (off by default; for levels whose files are knowingly kept elsewhere).
    static void allowOutsideFiles(bool allowed);

    // ---- items, by the names given in the editor ----
    // The items' names in the level's order.
    std::vector<std::string> itemNames() const;
    bool hasItem(const std::string& name) const;
    // The item's position, rotation, scale and origin, to read or change; null
    // when there is no such item. Valid until the next load.
    sf::Transformable* transformOf(const std::string& name);
    const sf::Transformable* transformOf(const std::string& name) const;
    // Shows or hides an item; false when there is no such item.
    bool setVisible(const std::string& name, bool visible);
    bool isVisible(const std::string& name) const;

    // ---- time ----
    // Moves every particle system that has no thread of its own by `elapsed`
    // (call once per frame with the frame's time).
    void update(sf::Time elapsed);
    // true: every particle system runs on a worker thread of its own (at most
    // 60 updates a second, by its own clock) and update() leaves it alone;
    // false: threads stop and update() moves the systems again.
    void runParticleThreads(bool run);
    // The value of the shaders' "time" uniform from now on, in seconds.
    void setShaderTime(float seconds);
    // Back to the level's own clock for "time" (the default).
    void useShaderClock();

    // ---- pictures ----
    // The level as the editor's Main view shows it for that camera, in an
    // image of `size` pixels (cleared to EditorBackground, drawn with 4x
    // multisampling as the Main view). Needs an OpenGL context (a display);
    // an empty image when the off-screen target cannot be made.
    sf::Image render(sf::Vector2u size, const ViewPoint& camera) const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace orn
