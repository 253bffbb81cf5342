// The periodic timer: its ticks in the event stream, replacing it and disarming it. The
// stream is read before open(), so it holds only ticks and the markers the tests push.
// No assertion measures speed: the bounds are wide and only tell one timer from two.
#include <gtest/gtest.h>

#include <algorithm>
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

// Waits, without reading the stream, until SDL's queue holds `n` ticks.
void wait_until_queued(int n) {
    SDL_Event peeked[8];
    while (SDL_PeepEvents(peeked, 8, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT)) < n) SDL_Delay(5);
}

TEST(Timer, TicksCarryTheTimeTheyWerePosted) {
    const std::int32_t armed_at = sdl_ticks();
    glout.timer(100);
    wait_until_queued(3);
    const std::int32_t queued_at = sdl_ticks();
    // Read back to back: spacing between them can only come from the posting times.
    std::vector<std::int32_t> times;
    for (int i = 0; i < 3; ++i) times.push_back(next_tick_time());

    EXPECT_GE(times[0], armed_at + 50);  // the first tick comes a period after arming
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 50) << "tick " << i;
        EXPECT_LT(times[i] - times[i - 1], 1000) << "tick " << i;
    }
    EXPECT_LE(times.back(), queued_at);
}

TEST(Timer, ArmingAgainReplacesTheTimer) {
    glout.timer(100);
    glout.timer(50);
    // Ticks over one second of tick time. The 50 ms timer alone gives about 21 and never
    // two within 40 ms (SDL's timer thread sees to that), so at most 26; with the 100 ms
    // timer still beside it there would be about 31. A slow machine only lowers the count.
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
    wait_until_queued(2);
    glout.timer(GetParam().wait);
    SDL_Delay(60);  // three periods: a tick being posted during the call lands now
    push_marker(1);
    int queued = 0;
    while (next_tick_time() != 1) ++queued;
    EXPECT_GE(queued, 2) << "ticks queued before disarming are delivered";

    SDL_Delay(100);  // five periods
    push_marker(2);
    EXPECT_EQ(fields(next_record()), marker_fields(2)) << "a tick arrived after disarming";
}

INSTANTIATE_TEST_SUITE_P(Wait, TimerDisarm, ::testing::ValuesIn(kDisarms), tavro_test::ParamName());

}  // namespace
