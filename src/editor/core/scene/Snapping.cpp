#include "scene/Snapping.h"

#include <cmath>

sf::Vector2f Snapping::moveStep(float zoom) const {
    if (enabled)
        return step;
    return zoom >= 1.f ? sf::Vector2f(1.f, 1.f) : sf::Vector2f(0.f, 0.f);
}

float Snapping::round(float value, float step) {
    if (!(step > 0.f) || !std::isfinite(value))
        return value;
    return std::round(value / step) * step;
}

sf::Vector2f Snapping::round(sf::Vector2f point, sf::Vector2f step) {
    return sf::Vector2f(round(point.x, step.x), round(point.y, step.y));
}

namespace {

// The move along one axis: `d` (-1, 0, 1) times `times` units, or with a grid
// `step` from `at` to the next line that way and on by whole steps.
float nudgeAxis(float at, float d, float times, float step, bool snapped) {
    if (d == 0.f)
        return 0.f;
    if (!snapped || !(step > 0.f) || !std::isfinite(at))
        return d * times * (snapped && step > 0.f ? step : 1.f);
    // A position a float's breadth off a line counts as on it.
    const float slack = 1e-4f;
    const float line =
        d > 0.f ? (std::floor(at / step + slack) + 1.f) * step : (std::ceil(at / step - slack) - 1.f) * step;
    return line + d * (times - 1.f) * step - at;
}

} // namespace

sf::Vector2f Snapping::nudge(sf::Vector2f reference, sf::Vector2f direction, float times) const {
    return sf::Vector2f(nudgeAxis(reference.x, direction.x, times, step.x, enabled),
                        nudgeAxis(reference.y, direction.y, times, step.y, enabled));
}

sf::Vector2f GestureSnap::move(sf::Vector2f rawDelta, sf::Vector2f position, sf::Vector2f step) {
    if (step.x <= 0.f && step.y <= 0.f)
        return rawDelta;
    pendingMove += rawDelta;
    movedX = movedX || rawDelta.x != 0.f;
    movedY = movedY || rawDelta.y != 0.f;
    const sf::Vector2f wanted = position + pendingMove;
    sf::Vector2f applied;
    // An axis the drag has not moved along stays where it is, on a step or not.
    applied.x = movedX ? Snapping::round(wanted.x, step.x) - position.x : 0.f;
    applied.y = movedY ? Snapping::round(wanted.y, step.y) - position.y : 0.f;
    pendingMove -= applied;
    return applied;
}

float GestureSnap::rotate(float rawDegrees, float rotation, float step) {
    pendingTurn += rawDegrees;
    const float applied = Snapping::round(rotation + pendingTurn, step) - rotation;
    pendingTurn -= applied;
    return applied;
}

sf::Vector2f GestureSnap::scale(sf::Vector2f rawFactors, sf::Vector2f scale, float step) {
    pendingScale.x *= rawFactors.x;
    pendingScale.y *= rawFactors.y;
    sf::Vector2f applied(1.f, 1.f);
    // A scale of 0 cannot be multiplied back onto a step: it is left as it is.
    if (scale.x != 0.f && rawFactors.x != 1.f) {
        const float wanted = Snapping::round(scale.x * pendingScale.x, step);
        if (wanted != 0.f) {
            applied.x = wanted / scale.x;
            pendingScale.x /= applied.x;
        }
    }
    if (scale.y != 0.f && rawFactors.y != 1.f) {
        const float wanted = Snapping::round(scale.y * pendingScale.y, step);
        if (wanted != 0.f) {
            applied.y = wanted / scale.y;
            pendingScale.y /= applied.y;
        }
    }
    return applied;
}

void GestureSnap::reset() {
    hasReference = false;
    pendingMove = sf::Vector2f();
    movedX = movedY = false;
    pendingTurn = 0.f;
    pendingScale = sf::Vector2f(1.f, 1.f);
}
