#pragma once
// Snapping: where moves, drops, pastes and rubber-band edges land.
//
// With "Snap" on, points land on the grid (its step in world units); without
// it, a move still lands on whole level units while the view shows one unit
// per pixel or more (zoom 1 and above), so positions do not collect
// fractions such as -9.5 that the eye cannot place. Rotation snaps to 15
// degree steps and scale to steps of 0.1 while Shift is held in a gizmo drag.
//
// A drag arrives as many small deltas; GestureSnap keeps the part of the raw
// drag not yet applied, so a slow drag still moves once it has crossed the
// next step, and the item lands exactly on it.
#include <SFML/System/Vector2.hpp>

struct Snapping {
    static constexpr float RotationStep = 15.f; // degrees
    static constexpr float ScaleStep = 0.1f;

    bool enabled = false;          // the Main view's "Snap"
    sf::Vector2f step{10.f, 10.f}; // the grid's size

    // The step moves land on at `zoom` (world units per pixel): the grid's with
    // snapping, whole units at zoom 1 and above without it, none (0) otherwise.
    sf::Vector2f moveStep(float zoom) const;
    // `point` on the nearest multiple of `step` (an axis with step 0 is left as it is).
    static sf::Vector2f round(sf::Vector2f point, sf::Vector2f step);
    static float round(float value, float step);
    // A point placed with snapping on (drops, pastes, band edges); as it is otherwise.
    sf::Vector2f place(sf::Vector2f point) const { return enabled ? round(point, step) : point; }
    // The move an Alt+arrow nudge makes along `direction` (-1, 0 or 1 per
    // axis), `times` steps: whole units without snapping; with it the
    // reference (the selection's, Scene::moveReference) goes to the next grid
    // line that way, then on by whole grid steps, so a nudge ends on the grid.
    sf::Vector2f nudge(sf::Vector2f reference, sf::Vector2f direction, float times) const;
};

// One drag of the gizmo or of the mouse, snapped: each call takes the raw
// change of this frame and the reference value now (the position, rotation
// or scale of the item the drag is measured on) and returns the change to
// apply, which puts the reference on a step.
class GestureSnap {
public:
    // Move: only the axes the drag moved along are snapped.
    sf::Vector2f move(sf::Vector2f rawDelta, sf::Vector2f position, sf::Vector2f step);
    // The same, measured on a point that moves with the items (a selection's
    // bounds corner): `start` gives it once, on the gesture's first move;
    // after that it follows the moves applied, without measuring again.
    template <typename Start>
    sf::Vector2f moveFrom(sf::Vector2f rawDelta, const Start& start, sf::Vector2f step) {
        if (!hasReference) {
            reference = start();
            hasReference = true;
        }
        const sf::Vector2f applied = move(rawDelta, reference, step);
        reference += applied;
        return applied;
    }
    float rotate(float rawDegrees, float rotation, float step);
    // Scale factors (multipliers) putting each axis of `scale` on a step.
    sf::Vector2f scale(sf::Vector2f rawFactors, sf::Vector2f scale, float step);
    // The drag ended: nothing is carried over.
    void reset();

private:
    sf::Vector2f pendingMove;
    bool movedX = false, movedY = false;
    float pendingTurn = 0.f;
    sf::Vector2f pendingScale{1.f, 1.f};
    bool hasReference = false;
    sf::Vector2f reference;
};
