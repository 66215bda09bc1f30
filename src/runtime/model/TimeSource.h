#pragma once
// TimeSource and Stopwatch: the editor's time.
//
// Every duration the editor acts on (the frame duration handed to ImGui and to
// particle systems, the second the "Saved" label stays, the pacing of the
// shader-file check and the calendar time it compares file times with, the
// "time" uniform) is read through the Editor's one TimeSource. The program
// runs it in real mode: the steady clock and the system calendar. In manual
// mode time stands still until advance() moves it on, so whoever drives the
// frame loop decides how long each pass takes, whatever the machine's speed
// (the tests' harness steps it by a fixed amount per pass).
//
// Both are used on the main thread only; real() may be read from any thread.
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>
#include <chrono>

namespace orn {

class TimeSource {
public:
    using Calendar = std::chrono::system_clock::time_point;

    TimeSource() = default;
    TimeSource(const TimeSource&) = delete;
    TimeSource& operator=(const TimeSource&) = delete;

    // Time since the source was made; never goes back, in either mode.
    sf::Time now() const;
    // Calendar time: the system's in real mode; in manual mode the calendar
    // given to setManual, moved on by every advance since.
    Calendar calendarNow() const;

    // From now on time moves only by advance(). now() goes on from where it
    // is; the calendar reads `calendarStart` at this moment.
    void setManual(Calendar calendarStart);
    bool isManual() const { return manual_; }
    // Manual mode: moves time on by `step` (a negative step does nothing).
    // Real mode: nothing, time moves by itself.
    void advance(sf::Time step);

    // A source in real mode for code that runs without an editor.
    static const TimeSource& real();

private:
    sf::Clock clock_;
    bool manual_ = false;
    sf::Time manualNow_;
    Calendar calendarAtZero_; // manual mode: the calendar when now() read zero
};

// Elapsed time on a TimeSource, where an sf::Clock would otherwise measure it
// (getElapsedTime and restart behave as sf::Clock's do).
class Stopwatch {
public:
    explicit Stopwatch(const TimeSource& source = TimeSource::real());

    // Reads `source` from now on and starts again at zero.
    void use(const TimeSource& source);
    const TimeSource& source() const { return *source_; }

    sf::Time getElapsedTime() const;
    // The elapsed time; the stopwatch starts again at zero.
    sf::Time restart();

private:
    const TimeSource* source_;
    sf::Time start_;
};

} // namespace orn
