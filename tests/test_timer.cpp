// The periodic timer: its ticks in the event stream, their rate, replacing it and disarming
// it. The stream is read before open(), so it holds only ticks and the markers the tests
// push; only the rate table opens a window, as a program that animates does. Most bounds
// are wide and only tell one timer from two; the rate table holds the ticks to the period
// asked, on average over ten seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "param_name.h"
#include "stream_reading.h"

namespace {

using namespace tavro_test;
using tavro::glout;

std::int32_t sdl_ticks() { return static_cast<std::int32_t>(SDL_GetTicks()); }

// Reads the next record and checks that it is a tick: a timer record with only `time` set.
std::int32_t next_tick_time() {
    const tavro::event ev = next_record();
    EXPECT_EQ(fields(ev), marker_fields(ev.time)) << "not a tick";
    return ev.time;
}

// SDL_USEREVENTs waiting in SDL's queue: the timer's ticks and any marker pushed.
int queued_user_events() {
    SDL_Event peeked[128];
    return SDL_PeepEvents(peeked, 128, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
}

// Waits, without reading the stream, until SDL's queue holds `n` user events.
void wait_until_queued(int n) {
    while (queued_user_events() < n) SDL_Delay(5);
}

TEST(Timer, ReaderThatKeepsUpGetsTicksAPeriodApart) {
    const std::int32_t armed_at = sdl_ticks();
    glout.timer(100);
    std::vector<std::int32_t> times;
    for (int i = 0; i < 3; ++i) times.push_back(next_tick_time());

    EXPECT_GE(times[0], armed_at + 50);  // the first tick comes a period after arming
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 50) << "tick " << i;
        EXPECT_LT(times[i] - times[i - 1], 1000) << "tick " << i;
    }
    EXPECT_LE(times.back(), sdl_ticks());
}

// A reader that does not read: the first tick waits, the periods after it post nothing,
// and the tick keeps the time it was posted, so the reader can tell how late it is.
TEST(Timer, OneTickWaitsWithTheTimeItWasPosted) {
    glout.timer(5);
    wait_until_queued(1);
    const std::int32_t seen_at = sdl_ticks();
    SDL_Delay(200);  // forty periods
    EXPECT_EQ(queued_user_events(), 1);
    const std::int32_t read_at = sdl_ticks();
    EXPECT_LE(next_tick_time(), seen_at);
    // Once it is read the timer posts again: the next tick comes after the reading.
    EXPECT_GE(next_tick_time(), read_at);
    glout.timer(0);
}

// Any SDL_USEREVENT arrives as a tick, but reading one that other code posted does not
// make room for a second tick of the timer's own.
TEST(Timer, UserEventsOfOtherCodeDoNotCountAsTheWaitingTick) {
    push_marker(7);
    glout.timer(5);
    wait_until_queued(2);  // the marker and a tick behind it
    EXPECT_EQ(fields(next_record()), marker_fields(7));
    SDL_Delay(100);  // twenty periods
    EXPECT_EQ(queued_user_events(), 1);
    next_tick_time();
    glout.timer(0);
}

// A tick that SDL refuses because its queue is full is lost, but not the timer: once
// the reader has made room, ticks come again. A timer that still took the refused tick
// for the one waiting would post nothing ever after, and the read below would hang.
TEST(Timer, ATickRefusedByAFullQueueDoesNotStopTheTimer) {
    int markers = 0;
    for (;; ++markers) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = markers + 1;
        if (SDL_PushEvent(&e) != 0) break;
        ASSERT_LT(markers, 1000) << "SDL's queue never fills";
    }
    glout.timer(1);
    SDL_Delay(100);  // periods that find the queue full
    for (int k = 1; k <= markers; ++k) EXPECT_EQ(fields(next_record()), marker_fields(k));
    next_tick_time();
    glout.timer(0);
}

TEST(Timer, ArmingAgainReplacesTheTimer) {
    glout.timer(100);
    glout.timer(50);
    // Ticks over one second of tick time. The 50 ms timer alone gives about 21 (a tick that
    // comes late is made up no sooner than 25 ms after it, and only for ticks owed), so at
    // most 26; with the 100 ms timer still beside it there would be about 31.
    const std::int32_t first = next_tick_time();
    std::int32_t last = first;
    std::int32_t shortest = 1000;
    int count = 1;
    while (last - first < 1000) {
        const std::int32_t t = next_tick_time();
        shortest = std::min(shortest, t - last);
        last = t;
        ++count;
    }
    EXPECT_LE(count, 26);
    EXPECT_LT(shortest, 80) << "no tick faster than the 100 ms timer: the 50 ms one is not armed";
}

struct DisarmCase {
    const char* name;
    int wait;
};

const DisarmCase kDisarms[] = {{"Zero", 0}, {"Negative", -5}};

class TimerDisarm : public ::testing::TestWithParam<DisarmCase> {};

TEST_P(TimerDisarm, QueuedTicksArriveThenNoMore) {
    glout.timer(20);
    wait_until_queued(1);
    glout.timer(GetParam().wait);
    SDL_Delay(60);  // three periods: a tick being posted during the call lands now
    push_marker(1);
    int queued = 0;
    while (next_tick_time() != 1) ++queued;
    EXPECT_EQ(queued, 1) << "the tick queued before disarming is delivered, and only it";

    SDL_Delay(100);  // five periods
    push_marker(2);
    EXPECT_EQ(fields(next_record()), marker_fields(2)) << "a tick arrived after disarming";
}

INSTANTIATE_TEST_SUITE_P(Wait, TimerDisarm, ::testing::ValuesIn(kDisarms), tavro_test::ParamName());

struct RateCase {
    const char* name;
    int period;                  // ms, as asked of timer()
    double expected_per_second;  // 1000 / period
};

// 16 ms is a frame at 60 frames a second; 7 ms is finer than the 10 ms steps in which
// SDL 1.2's own timer counts.
const RateCase kRates[] = {{"Frame16ms", 16, 62.5}, {"Fine7ms", 7, 1000.0 / 7}};

class TimerRate : public ::testing::TestWithParam<RateCase> {};

// A tick as the reader got it: when it was posted (its `time`) and when it was read, both
// in SDL's milliseconds.
struct ReadTick {
    std::int32_t posted, read;
};

// The most ticks that the timer may rightly have passed over among `ticks`, with period
// `period`. A period finds the last tick unread only between that tick's posting and its
// reading, and the timer tries no sooner than half a period after its last try, so a tick
// read within half a period of its posting had no later one passed over. Read later (the
// reader was held up, as on a busy machine), at most one tick per half period in between
// was passed over. A gap of over a second between two ticks is a stall whose ticks the
// timer passes over on purpose. Both clocks count whole milliseconds, so each reading
// may be up to 1 ms late against its posting.
double passed_over_at_most(const std::vector<ReadTick>& ticks, int period) {
    double most = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double waited = ticks[i].read - ticks[i].posted + 1;
        if (2 * waited > period) most += 2 * waited / period;
        if (i + 1 < ticks.size() && ticks[i + 1].posted - ticks[i].posted > 1000)
            most += double(ticks[i + 1].posted - ticks[i].posted) / period;
    }
    return most;
}

// A reader that keeps up gets every tick, so over ten seconds of tick time it gets the
// periods in them, within 1 %, however SDL rounds its own timer's intervals. A reader held
// up by a busy machine may miss ticks, never get more: the count may then fall short by
// the ticks that were passed over while one waited unread, as the ticks' own times
// bound them, and no further. On a quiet machine that bound is 0. The window is open and
// its start-up events handled, as in a program that animates: the reader then wakes the
// moment a tick comes (without a window SDL 1.2's wait looks at its queue only every
// 10 ms) and no first frame holds it up.
TEST_P(TimerRate, ReaderThatKeepsUpGetsThePeriodOnAverage) {
    const RateCase& c = GetParam();
    glout.open(64, 48);
    push_marker();
    while (next_record().time != kMarker) {
        // the window's first records (sdl12-compat reports the pointer at its centre)
    }
    glout.timer(c.period);
    // The window's records may still come among the ticks (sdl12-compat reports the
    // pointer when it likes): they are passed over.
    const auto next_tick = [] {
        tavro::event ev = next_record();
        while (ev.type != tavro::ev_timer) ev = next_record();
        return ReadTick{ev.time, sdl_ticks()};
    };
    std::vector<ReadTick> ticks = {next_tick()};
    for (ReadTick t = next_tick(); t.posted - ticks.front().posted <= 10000; t = next_tick()) ticks.push_back(t);
    glout.timer(0);

    const double periods = 10000.0 / c.period;
    const auto after_first = static_cast<double>(ticks.size() - 1);
    const double passed_over = passed_over_at_most(ticks, c.period);
    EXPECT_LE(after_first, 1.01 * periods) << after_first << " ticks in 10 s at " << c.period << " ms";
    EXPECT_GE(after_first + passed_over, 0.99 * periods)
        << after_first << " ticks in 10 s at " << c.period << " ms, of which at most " << passed_over
        << " may have been passed over while the reader was held up";
}

INSTANTIATE_TEST_SUITE_P(Period, TimerRate, ::testing::ValuesIn(kRates), tavro_test::ParamName());

}  // namespace
