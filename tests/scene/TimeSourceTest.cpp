// The editor's time source in manual mode (as the tests' harness runs it) and
// the stopwatches that read it.
#include <gtest/gtest.h>

#include <chrono>

#include "model/TimeSource.h"

namespace {

using orn::Stopwatch;
using orn::TimeSource;

const TimeSource::Calendar Start = TimeSource::Calendar(std::chrono::seconds(1700000000));

TEST(TimeSource, ManualTimeMovesOnlyByItsStepsAndCarriesTheCalendar) {
    TimeSource time;
    Stopwatch watch(time);
    time.setManual(Start);
    const sf::Time switched = time.now();
    const sf::Time watchAtSwitch = watch.getElapsedTime();
    EXPECT_EQ(time.calendarNow(), Start);

    const struct {
        sf::Time step;
        sf::Time total; // since the switch
    } steps[] = {
        {sf::microseconds(16667), sf::microseconds(16667)},
        {sf::Time::Zero, sf::microseconds(16667)},
        {sf::seconds(-5.f), sf::microseconds(16667)}, // time never goes back
        {sf::seconds(2.5f), sf::microseconds(2516667)},
    };
    for (const auto& s : steps) {
        time.advance(s.step);
        EXPECT_EQ(time.now() - switched, s.total) << s.step.asMicroseconds();
        EXPECT_EQ(time.calendarNow() - Start, std::chrono::microseconds(s.total.asMicroseconds()));
    }
    // The stopwatch started before the switch and runs on without a jump.
    EXPECT_EQ(watch.getElapsedTime(), watchAtSwitch + sf::microseconds(2516667));
}

TEST(TimeSource, StopwatchRestartsAndChangesItsSource) {
    TimeSource time;
    time.setManual(Start);
    Stopwatch watch(time);
    time.advance(sf::milliseconds(300));
    EXPECT_EQ(watch.getElapsedTime(), sf::milliseconds(300));
    EXPECT_EQ(watch.restart(), sf::milliseconds(300));
    EXPECT_EQ(watch.getElapsedTime(), sf::Time::Zero);
    time.advance(sf::milliseconds(40));
    EXPECT_EQ(watch.restart(), sf::milliseconds(40));

    // Moved to another source, it starts at zero on that one's time.
    TimeSource other;
    other.setManual(Start);
    other.advance(sf::seconds(9.f));
    watch.use(other);
    EXPECT_EQ(&watch.source(), &other);
    EXPECT_EQ(watch.getElapsedTime(), sf::Time::Zero);
    other.advance(sf::seconds(1.f));
    time.advance(sf::seconds(4.f));
    EXPECT_EQ(watch.getElapsedTime(), sf::seconds(1.f));
}

TEST(TimeSource, RealModeIgnoresStepsAndTheSharedSourceIsReal) {
    TimeSource time;
    const sf::Time before = time.now();
    time.advance(sf::seconds(3600.f));
    EXPECT_FALSE(time.isManual());
    EXPECT_LT(time.now() - before, sf::seconds(3600.f));
    EXPECT_FALSE(TimeSource::real().isManual());
    EXPECT_EQ(&Stopwatch().source(), &TimeSource::real());
}

} // namespace
