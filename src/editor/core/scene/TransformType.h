#pragma once
// TransformType: the move / rotate / scale gizmo of the Main view.
//
// It never touches an item: each frame it produces a move delta, a rotation
// delta and scale factors, which the Main view applies to the selected item's
// drawable and then resets. A scale drag multiplies the item's scale by
// 1 + offset / 10 along an arrow (1 + (dx + dy) / 20 on the centre square),
// where the offset is the cursor's from the press; each frame hands out the
// part of that factor not yet applied. Handles keep a constant size on screen
// (scale zoom × 3). `activeHandle` is -1 in the frame a drag ends and lower
// after it; picking in the view only happens at -2 or lower, so the release
// that ends a drag never also picks an item.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <string>
#include <unordered_map>

class TransformType : public sf::Drawable {
public:
    enum Mode { NoTool = 0, Move = 1, Rotate = 2, Scale = 3 };
    // The handles of the move and scale tools (indices into `handles`); the
    // rotate tool's single handle counts as the first.
    enum Handle : int { VerticalArrow = 0, HorizontalArrow = 1, CentreSquare = 2 };
    // `activeHandle` while no handle is dragged: ReleasedThisFrame in the frame
    // a drag ends, then one less every frame the button stays up. Picking in
    // the view happens only from LongReleased down.
    static constexpr int ReleasedThisFrame = -1;
    static constexpr int LongReleased = -2;

    sf::RectangleShape handles[3]; // VerticalArrow, HorizontalArrow, CentreSquare
    sf::RectangleShape rotateHandle;
    std::unordered_map<std::string, sf::Texture> textures; // "arrow", "rotate"
    sf::Vector2f lastCursor;
    int activeHandle = LongReleased; // a Handle while dragged
    Mode mode = NoTool;
    sf::Vector2f moveDelta;
    float rotationDelta = 0.f;
    sf::Vector2f scaleFactor{1.f, 1.f};
    // Where the current drag began, and the scale factor handed out since then
    // (the product of the frames' scaleFactor): a scale drag follows the
    // cursor's offset from the press, whatever the number of frames.
    sf::Vector2f pressCursor;
    sf::Vector2f dragScale{1.f, 1.f};

    // Loads "arrows.png" and "Rotate.png" of the resource folder and shapes the handles.
    // False when an image is missing (the editor then stops).
    bool setUp(const std::string& resourceFolder = "Res");

    // Once per frame while something is selected. Reads E/R/T releases (only
    // while `windowHovered` and `toolKeys`: not while the keys go into a text
    // field) and the left button from InputState.
    void update(bool windowHovered, const sf::Vector2f& anchor, const sf::Vector2f& cursor, float zoom,
                bool toolKeys = true);

    // Chooses the tool as its key does (E, R, T; NoTool as Q does with a tool active).
    void setMode(Mode tool);
    // The handle under the cursor at the last update (a Handle; the rotate
    // tool's ring counts as VerticalArrow), or -1 for none.
    int hoveredHandle = -1;

    // Clears the per-frame results.
    void resetResults();
    // A handle is being dragged.
    bool dragging() const { return activeHandle >= 0; }
    // No drag ended in this frame or the one before: a release may pick.
    bool idleForPicking() const { return activeHandle <= LongReleased; }

    // Hover colours of the handles.
    static const sf::Color ArrowHover, ArrowIdle, SquareHover, SquareIdle;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void useArrowCells(int firstCell);
    void startDrag(const sf::Vector2f& cursor);
};
