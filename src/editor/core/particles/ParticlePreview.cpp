/*
 * Plays a copy of a particle system by replay: a moment is reached by stepping forward from time
 * 0, since stepTo cannot go back. copyFrom makes the copy and returns the time to 0; open,
 * restart, scrub and follow build on it, while advance turns frame time into steps. Once closed,
 * the playing calls do nothing until open runs again.
 */
#include "particles/ParticlePreview.h"

#include <SFML/System/Clock.hpp>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "particles/ParticleDesign.h"
#include "particles/ParticleRecord.h"

void ParticlePreview::open(const ParticleSystem& source, const std::string& itemName, unsigned seed) {
    itemName_ = itemName;
    seed_ = seed;
    copyFrom(source);
    state_ = PreviewState::Playing;
}

void ParticlePreview::close() {
    state_ = PreviewState::Closed;
    itemName_.clear();
    system_.clear();
}

void ParticlePreview::play() {
    if (state_ != PreviewState::Closed)
        state_ = PreviewState::Playing;
}

void ParticlePreview::pause() {
    if (state_ != PreviewState::Closed)
        state_ = PreviewState::Paused;
}

void ParticlePreview::restart(const ParticleSystem& source) {
    if (state_ == PreviewState::Closed)
        return;
    copyFrom(source);
}

void ParticlePreview::scrub(const ParticleSystem& source, float seconds) {
    if (state_ == PreviewState::Closed)
        return;
    const float to = std::clamp(seconds, 0.f, LongestSeconds); // NaN stays NaN: clamped below
    // Rounded to the nearest step: 1 s gives 59.99 + 0.5, cut to 60. NaN fails the comparison and
    // goes to step 0.
    const auto steps = static_cast<std::int64_t>(to >= 0.f ? to * 1e6f / StepMicroseconds + 0.5f : 0.f);
    copyFrom(source);
    state_ = PreviewState::Paused;
    stepTo(steps);
}

void ParticlePreview::advance(sf::Time frame) {
    if (state_ != PreviewState::Playing)
        return;
    pending_ += std::max<sf::Int64>(0, frame.asMicroseconds());
    std::int64_t steps = pending_ / StepMicroseconds;
    // The whole backlog is taken off before the cap below, so time beyond 15 steps is dropped, not
    // caught up later: with nothing pending, a 1 s frame holds 59 steps, plays 15 and leaves 16647
    // microseconds.
    pending_ -= steps * StepMicroseconds;
    // A long stall of the machine plays on by at most a quarter second.
    steps = std::min<std::int64_t>(steps, 15);
    const std::int64_t longest = static_cast<std::int64_t>(LongestSeconds * 1e6f) / StepMicroseconds;
    if (steps_ + steps > longest) {
        // At the end of the scrubber's range it starts over.
        steps_ = 0;
        system_.clear();
        system_.restartEffectClock();
    }
    stepTo(steps_ + steps);
}

bool ParticlePreview::follow(const ParticleSystem& source) {
    if (state_ == PreviewState::Closed || describe(source) == copied_)
        return false;
    // copyFrom zeroes both, so they are kept here while the new copy is replayed from the start to
    // the same step.
    const std::int64_t at = steps_;
    const sf::Int64 pending = pending_;
    copyFrom(source);
    stepTo(at);
    pending_ = pending;
    return true;
}

std::string ParticlePreview::describe(const ParticleSystem& source) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    writeRecord(out, source);
    out << effectText(source.design()) << ' ' << source.createOnUpdate << ' '
        << static_cast<const void*>(source.texture);
    return out.str();
}

void ParticlePreview::copyFrom(const ParticleSystem& source) {
    copied_ = describe(source);
    // The record, the design and the texture: the fields the item is drawn
    // from; never the worker thread (the preview steps the copy itself).
    std::stringstream record;
    record.imbue(std::locale::classic());
    {
        std::lock_guard<std::recursive_mutex> lock(source.updateMutex);
        writeRecord(record, source);
        system_.createOnUpdate = source.createOnUpdate;
    }
    readRecord(record, system_);
    system_.setDesign(source.design());
    system_.setTexture(source.texture);
    system_.clear();
    system_.resetPool();
    system_.spawnTimer = sf::Time::Zero;
    system_.createForTimer = sf::Time::Zero;
    system_.restartEffectClock();
    steps_ = 0;
    pending_ = 0;
}

void ParticlePreview::stepTo(std::int64_t steps) {
    // Also keeps count above 0 for the division at the end.
    if (steps <= steps_)
        return;
    const std::int64_t count = steps - steps_;
    sf::Clock clock;
    for (; steps_ < steps; ++steps_) {
        // Ties the random numbers of a step to its index alone: with seed 1, steps 0, 1 and 2
        // start from 1, 2 and 3. The sequence is process-wide, so other users of std::rand are
        // reseeded too.
        std::srand(seed_ + static_cast<unsigned>(steps_));
        system_.update(sf::microseconds(StepMicroseconds));
    }
    updateCost_ = clock.getElapsedTime() / static_cast<sf::Int64>(count);
}
