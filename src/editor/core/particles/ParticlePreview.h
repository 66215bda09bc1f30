#pragma once
// ParticlePreview: one particle system of the level played on its own, away
// from the level, to design its effect: play, pause, restart and a time to
// go to. It plays a copy of the item's system (record, design, texture)
// taken when it starts again, so the level's system is never touched.
//
// Time goes in fixed steps of 1/60 s, and before step k the random sequence
// is started from (seed + k): what the copy shows after the same steps is
// the same whether it played there or was sent there, and whatever else
// drew random numbers in between.
#include <SFML/System/Time.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "particles/ParticleSystem.h"

enum class PreviewState : std::int32_t { Closed = 0, Playing, Paused };

class ParticlePreview {
public:
    static constexpr std::int64_t StepMicroseconds = 16667; // one step: 1/60 s
    // The longest time the scrubber reaches: how far a preview can be sent.
    static constexpr float LongestSeconds = 10.f;

    // Starts previewing `source` (the item `itemName`) from time 0, playing.
    void open(const ParticleSystem& source, const std::string& itemName, unsigned seed = 1);
    void close();
    void play();
    void pause();
    // A new copy of `source` from time 0; keeps playing or paused.
    void restart(const ParticleSystem& source);
    // A new copy of `source` moved to `seconds` (0 ... LongestSeconds) in
    // steps; paused there.
    void scrub(const ParticleSystem& source, float seconds);
    // When the parameters, design or texture of `source` differ from those
    // of the copy: a new copy brought to the same time (its state kept), so
    // the preview follows what the user changes. Returns whether it did.
    bool follow(const ParticleSystem& source);
    // While playing: moves on by `frame` of editor time (whole steps; the
    // rest waits for the next frame).
    void advance(sf::Time frame);

    PreviewState state() const { return state_; }
    const std::string& itemName() const { return itemName_; }
    float seconds() const { return static_cast<float>(steps_ * StepMicroseconds) / 1e6f; }
    std::int64_t steps() const { return steps_; }
    std::size_t liveCount() const { return system_.liveParticleCount(); }
    // The processor time one update of the effect (1/60 s of it) took, as
    // last measured (to be shown to the user: no test relies on its value).
    sf::Time updateCost() const { return updateCost_; }
    const ParticleSystem& system() const { return system_; }
    unsigned seed() const { return seed_; }

private:
    void copyFrom(const ParticleSystem& source);
    static std::string describe(const ParticleSystem& source);
    void stepTo(std::int64_t steps);

    ParticleSystem system_;
    PreviewState state_ = PreviewState::Closed;
    std::string itemName_;
    unsigned seed_ = 1;
    std::int64_t steps_ = 0;
    sf::Int64 pending_ = 0; // editor time not yet stepped, in microseconds
    sf::Time updateCost_;
    std::string copied_; // describe() of the source the copy was made from
};
