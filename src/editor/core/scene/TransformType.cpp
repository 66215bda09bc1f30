/*
 * Turns the cursor and the left button into per-frame changes for a selected item, and draws the
 * handles that are dragged. Each update reads the tool keys, works out the drag from the cursor's
 * movement, counts the release, and only then places the handles and looks for a new grab. A
 * handle grabbed in one frame therefore gives its first change in the next. The results stay set
 * until resetResults, so the caller has to apply and clear them between updates.
 */
#include "scene/TransformType.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include "scene/InputState.h"

const sf::Color TransformType::ArrowHover(255, 255, 255, 255);
const sf::Color TransformType::ArrowIdle(224, 224, 224, 255);
const sf::Color TransformType::SquareHover(255, 255, 0, 128);
const sf::Color TransformType::SquareIdle(224, 224, 0, 128);

bool TransformType::setUp(const std::string& resourceFolder) {
    // The shapes keep pointers to these textures, so the map entries must outlive them, and a copy
    // of this object would still point at the first one's textures. Adding "rotate" does not move
    // "arrow", since an unordered_map keeps its elements in place.
    if (!textures["arrow"].loadFromFile(resourceFolder + "/arrows.png"))
        return false;
    if (!textures["rotate"].loadFromFile(resourceFolder + "/Rotate.png"))
        return false;

    rotateHandle.setTexture(&textures["rotate"]);
    rotateHandle.setSize(sf::Vector2f(40.f, 40.f));
    rotateHandle.setOrigin(20.f, 20.f);

    for (int i = 0; i < 2; ++i) {
        handles[i].setTexture(&textures["arrow"]);
        handles[i].setTextureRect(sf::IntRect(10 * i, 0, 10, 20));
        handles[i].setSize(sf::Vector2f(10.f, 20.f));
        handles[i].setOrigin(5.f, 20.f);
    }
    handles[0].setRotation(180.f); // extends from the anchor along +y
    handles[1].setRotation(90.f);  // extends along +x

    handles[2].setSize(sf::Vector2f(10.f, 10.f));
    // The negative origin starts the square 2 units from the anchor towards +x and +y, before
    // scaling.
    handles[2].setOrigin(-2.f, -2.f);
    handles[2].setFillColor(SquareIdle);
    return true;
}

void TransformType::setMode(Mode tool) {
    mode = tool;
    if (tool == Move)
        useArrowCells(0);
    else if (tool == Scale)
        useArrowCells(2);
}

// The cells lie side by side, 10 by 20 pixels each: with firstCell 2 the arrows show the pixels
// from x = 20 and x = 30.
void TransformType::useArrowCells(int firstCell) {
    for (int i = 0; i < 2; ++i)
        handles[i].setTextureRect(sf::IntRect(10 * (firstCell + i), 0, 10, 20));
}

namespace {

// A factor of zero would collapse the item for good (no later factor could
// bring it back); the drag passes from a small positive to a small negative
// factor instead, which mirrors the item.
float awayFromZero(float factor) {
    constexpr float smallest = 0.01f;
    if (factor >= 0.f && factor < smallest)
        return smallest;
    if (factor < 0.f && factor > -smallest)
        return -smallest;
    return factor;
}

} // namespace

void TransformType::startDrag(const sf::Vector2f& cursor) {
    pressCursor = cursor;
    dragScale = sf::Vector2f(1.f, 1.f);
}

// A drag frame writes only the active tool's fields, so without this reset an old delta would be
// applied again. dragScale is left alone, because a running drag still divides by it.
void TransformType::resetResults() {
    moveDelta = sf::Vector2f(0.f, 0.f);
    rotationDelta = 0.f;
    scaleFactor = sf::Vector2f(1.f, 1.f);
}

void TransformType::update(bool windowHovered, const sf::Vector2f& anchor, const sf::Vector2f& cursor, float zoom,
                           bool toolKeys) {
    InputState& input = InputState::get();

    // Tool keys.
    if (windowHovered && toolKeys) {
        if (input.consumeRelease(sf::Keyboard::E))
            setMode(Move);
        if (input.consumeRelease(sf::Keyboard::R))
            setMode(Rotate);
        if (input.consumeRelease(sf::Keyboard::T))
            setMode(Scale);
    }

    const bool leftDown = input.buttonDown(sf::Mouse::Left);

    // Dragging a handle.
    if (leftDown && dragging()) {
        const float dx = cursor.x - lastCursor.x;
        const float dy = cursor.y - lastCursor.y;
        if (mode == Move) {
            if (activeHandle == VerticalArrow)
                moveDelta.y = dy;
            else if (activeHandle == HorizontalArrow)
                moveDelta.x = dx;
            else
                moveDelta = sf::Vector2f(dx, dy);
        } else if (mode == Scale) {
            // The factor for the whole drag so far, from the offset since the
            // press; this frame applies what the earlier frames have not.
            const float offsetX = cursor.x - pressCursor.x;
            const float offsetY = cursor.y - pressCursor.y;
            sf::Vector2f total = dragScale;
            if (activeHandle == VerticalArrow) {
                total.y = 1.f + offsetY / 10.f;
            } else if (activeHandle == HorizontalArrow) {
                total.x = 1.f + offsetX / 10.f;
            } else {
                const float uniform = 1.f + (offsetX + offsetY) / 20.f;
                total = sf::Vector2f(uniform, uniform);
            }
            total = sf::Vector2f(awayFromZero(total.x), awayFromZero(total.y));
            // An arrow offset of 5 gives a total of 1.5 and a factor of 1.5; at 10 the total is 2
            // and the factor 2 / 1.5, so the factors multiply back to the total. The total has to
            // be kept off zero first, because it is the next frame's divisor.
            scaleFactor = sf::Vector2f(total.x / dragScale.x, total.y / dragScale.y);
            dragScale = total;
        } else if (mode == Rotate) {
            rotationDelta = dx;
            rotateHandle.rotate(dx);
        }
    }

    // The button's release ends a drag.
    if (!leftDown)
        activeHandle = dragging() ? ReleasedThisFrame : activeHandle - 1;
    if (activeHandle < -1000000)
        activeHandle = LongReleased; // stays "long released" without ever overflowing

    // Placement and hover: the handles keep three times their pixel size on screen.
    const float s = zoom * 3.f;
    const bool canGrab = windowHovered && leftDown && !dragging();
    hoveredHandle = -1;
    if (mode == Move || mode == Scale) {
        bool grabbed = false;
        for (int i = 0; i < 3; ++i) {
            handles[i].setPosition(anchor);
            handles[i].setScale(s, s);
            // The bounds are axis-aligned boxes, which fit these shapes because they are turned
            // only by quarter turns.
            const bool hovered = handles[i].getGlobalBounds().contains(cursor);
            if (hovered && hoveredHandle < 0)
                hoveredHandle = i;
            if (i != CentreSquare)
                handles[i].setFillColor(hovered ? ArrowHover : ArrowIdle);
            else
                handles[i].setFillColor(hovered ? SquareHover : SquareIdle);
            // canGrab was worked out before the loop and stays true after a grab, so `grabbed`
            // keeps the first handle hit: where the square overlaps an arrow, the arrow wins.
            if (hovered && canGrab && !grabbed) {
                activeHandle = i;
                grabbed = true;
                startDrag(cursor);
            }
        }
    } else if (mode == Rotate) {
        rotateHandle.setPosition(anchor);
        rotateHandle.setScale(s, s);
        // At zoom 1 the scale is 3, so the radius is 20 * 3 + 1 = 61.
        const float radius = rotateHandle.getSize().x * 0.5f * s + 1.f;
        const float ddx = cursor.x - anchor.x;
        const float ddy = cursor.y - anchor.y;
        const bool hovered = ddx * ddx + ddy * ddy <= radius * radius;
        rotateHandle.setFillColor(hovered ? ArrowHover : ArrowIdle);
        if (hovered)
            hoveredHandle = VerticalArrow;
        if (hovered && canGrab) {
            activeHandle = VerticalArrow;
            startDrag(cursor);
        }
    }

    // Stored in frames without a drag too, so the first drag step is measured from the frame of
    // the grab.
    lastCursor = cursor;
}

void TransformType::draw(sf::RenderTarget& target, sf::RenderStates) const {
    if (mode == Move || mode == Scale) {
        target.draw(handles[0]);
        target.draw(handles[1]);
        target.draw(handles[2]);
    } else if (mode == Rotate) {
        target.draw(rotateHandle);
    }
}
