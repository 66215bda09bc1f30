/*
 * Supplies time either from the running clocks or from a value that only advance() moves, and
 * measures durations on top of it. Stopwatch keeps a pointer to its source, which must therefore
 * outlive it.
 */
#include "model/TimeSource.h"

namespace orn {

sf::Time TimeSource::now() const { return manual_ ? manualNow_ : clock_.getElapsedTime(); }

TimeSource::Calendar TimeSource::calendarNow() const {
    if (!manual_)
        return std::chrono::system_clock::now();
    return calendarAtZero_ +
           std::chrono::duration_cast<Calendar::duration>(std::chrono::microseconds(manualNow_.asMicroseconds()));
}

void TimeSource::setManual(Calendar calendarStart) {
    // Read before manual_ is set: afterwards now() would return the old manualNow_ instead of the
    // clock.
    manualNow_ = now();
    manual_ = true;
    // Switching at 5 s stores calendarStart minus 5 s, so calendarNow() gives calendarStart at
    // once.
    calendarAtZero_ = calendarStart - std::chrono::duration_cast<Calendar::duration>(
                                          std::chrono::microseconds(manualNow_.asMicroseconds()));
}

void TimeSource::advance(sf::Time step) {
    if (manual_ && step > sf::Time::Zero)
        manualNow_ += step;
}

const TimeSource& TimeSource::real() {
    static const TimeSource source;
    return source;
}

Stopwatch::Stopwatch(const TimeSource& source) : source_(&source), start_(source.now()) {}

void Stopwatch::use(const TimeSource& source) {
    source_ = &source;
    start_ = source.now();
}

sf::Time Stopwatch::getElapsedTime() const { return source_->now() - start_; }

sf::Time Stopwatch::restart() {
    const sf::Time now = source_->now();
    const sf::Time elapsed = now - start_;
    start_ = now;
    return elapsed;
}

} // namespace orn
