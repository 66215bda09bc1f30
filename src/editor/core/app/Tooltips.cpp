#include "app/Tooltips.h"

#include <utility>

namespace orn {

namespace {

constexpr std::pair<std::string_view, const char*> Tooltips[] = {
    // The Main view's toolbar.
    {"Grid", "Show the grid over the level (F over the Main view)"},
    {"Snap", "Moves, drops, pastes and rubber-band edges land on the grid (N over the Main view)"},
    {"Grid size", "Width and height of one grid cell, in level units"},
    {"Animate shaders", "Give shaders the seconds since start in their \"time\" uniform (G)"},
    {"Update particles", "Let the particle systems run (H)"},
    // The gizmo's tools (buttons of the toolbar, handles in the view).
    {"Gizmo move", "Move tool (E): drag an arrow to move the selection along it, the square to move it freely; "
                   "click again (or Q) to put the tool away"},
    {"Gizmo rotate", "Rotate tool (R): drag the ring left or right to turn the selection (Shift: 15 degree steps); "
                     "click again (or Q) to put the tool away"},
    {"Gizmo scale", "Scale tool (T): drag an arrow to stretch the selection along it, the square to scale it evenly "
                    "(Shift: steps of 0.1); click again (or Q) to put the tool away"},
    {"Gizmo move handle 0", "Drag to move up or down"},
    {"Gizmo move handle 1", "Drag to move left or right"},
    {"Gizmo move handle 2", "Drag to move freely"},
    {"Gizmo rotate handle 0", "Drag left or right to turn (Shift: 15 degree steps)"},
    {"Gizmo scale handle 0", "Drag to stretch up or down (Shift: steps of 0.1)"},
    {"Gizmo scale handle 1", "Drag to stretch left or right (Shift: steps of 0.1)"},
    {"Gizmo scale handle 2", "Drag to scale evenly (Shift: steps of 0.1)"},
    // General.
    {"Blend mode", "How the item's colours meet what is drawn behind it: none (opaque), add (lighter), "
                   "alpha (transparency), multiply (darker)"},
    {"Z layer", "Items on higher layers are drawn over lower ones (-100 ... 100)"},
    // The particle system.
    {"Max particles", "How many particles the system holds at most (Enter applies)"},
    {"Life time (seconds)", "How long each particle lives"},
    {"Particle type", "What each particle is drawn as"},
    {"Spawn position", "Where new particles start, relative to the system's position"},
    {"Start rotation", "Rotation of a particle when it is made, in degrees"},
    {"End rotation", "Rotation of a particle when it dies, in degrees"},
    {"Spawn count when creating", "Particles made at each spawn (Enter applies)"},
    {"Spawn delay", "Seconds between two spawns (Enter applies)"},
    {"Constant force", "A force on every particle all the time, such as gravity"},
    {"Start force", "A push each particle gets when it is made"},
    {"Start size", "Size of a particle when it is made"},
    {"End size", "Size of a particle when it dies"},
    {"Start speed", "Speed of a particle when it is made"},
    {"End speed", "Speed of a particle when it dies"},
    {"Min random speed multiplier", "Each particle's speed is multiplied by a random number from here ..."},
    {"Max random speed multiplier", "... to here"},
    {"Fire angle", "Width of the cone particles leave in, in degrees (360: every direction)"},
    {"Fire rotation", "Direction of the cone's middle, in degrees"},
    {"Fading", "How much particles fade out towards the end of their life (0 none, 1 fully)"},
    {"Create for (x seconds)", "\"Create particle\" makes the particles of this many seconds at once"},
    {"Random starting rotation", "Each particle starts at a random rotation"},
    {"Draw newest on top", "Newer particles are drawn over older ones"},
    {"Create particles on update", "Spawn particles while the system runs"},
    {"Keep up with frame rate", "Spawn as many particles as the time since the last update asks for"},
    {"Use new, separate thread", "Update this system on a thread of its own"},
    {"Preview effect", "Play this system on its own: play, pause, restart, and a time to go to"},
    {"Space", "local: the particles follow the item when it moves; world: they stay where they were made"},
    // The effect design.
    {"Start from preset", "Replace the design with one of the ready-made effects, to change from there"},
    {"Clear design", "Go back to the plain system: one colour, fixed size and speed, from one point"},
    {"Colour over life", "The particle's colour (and transparency) from birth (0) to death (1), blended between stops"},
    {"Gradient stop life", "When in a particle's life this colour is reached: 0 at birth, 1 at death"},
    {"Size over life", "Rows of (life 0 ... 1, size factor): the particle's size, blended between points"},
    {"Speed over life", "Rows of (life 0 ... 1, speed factor): the particle's speed, blended between points"},
    {"Rotation speed", "Degrees per second each particle turns"},
    {"Emitter shape", "Where particles are born: a point, along a line, in a circle, ring or rectangle"},
    {"Emit from edge", "Particles are born on the shape's outline instead of anywhere inside it"},
    {"Bursts", "Extra particles all at once: a count at a time, repeated every so many seconds (0: once)"},
    {"Repeat every", "Seconds between two bursts of this row; 0 bursts once"},
    {"Design gravity", "A pull on every particle, in level units per second squared (x, y)"},
    {"Drag", "How fast particles slow down by themselves (0: never)"},
    {"Random range per particle (+/-)",
     "Each particle varies by up to this fraction either way of the value (rotation: degrees per second)"},
    // The tile tools.
    {"Edit mode", "Paint the map's tiles with the left mouse button; 1 ... 9 choose palette entries"},
    {"Clear [Double click]", "A double click fills the whole map with the selected tile"},
    {"Replace selected", "Then choose a second tile: every cell of the selected tile becomes the second"},
    {"Export tilemap", "Write this map to a .tmap file of its own"},
    {"Import tilemap", "Read a .tmap file into this map (or drop one on this button)"},
    {"Export TMX", "Write this map as a Tiled map (.tmx)"},
    {"Export all tile maps", "Write every tile map of the level as one Tiled map, one layer each"},
    {"Stamp", "Stamp brush (B): paint the brush while the left button is held; Shift + drag marks cells for Ctrl+C"},
    {"Line", "Line (L): drag from one cell to another, the line is painted at the release"},
    {"Rectangle", "Rectangle fill (U): drag over a rectangle of cells, it is filled at the release"},
    {"Bucket", "Bucket fill (K): fill the cells joined to the clicked one that hold its tile; Shift: every cell "
               "of that tile"},
    {"Eraser", "Eraser (O): paint cells empty"},
    {"Picker", "Picker (I): the clicked cell's tile and flips become the brush (Alt + click with any tool)"},
    {"Random", "Random mode (M): each cell gets a random tile of the brush"},
    {"Flip X", "Flip the brush horizontally (X)"},
    {"Flip Y", "Flip the brush vertically (Y)"},
    {"Rotate Z", "Rotate the brush a quarter turn clockwise (Z; Shift + Z: anticlockwise)"},
};

} // namespace

const char* tooltipFor(std::string_view label) {
    for (const auto& [name, text] : Tooltips)
        if (name == label)
            return text;
    return nullptr;
}

} // namespace orn
