// Floods: many records through the event stream, and a fast timer with a slow reader.
//
// SDL 1.2 keeps at most 127 events in its queue (128 slots, one always left free) and
// refuses the rest, so synthetic records go in bursts of 100, each read back before the
// next burst is pushed.
// Every record carries its sequence number, so a lost, repeated, reordered or altered
// record shows as a mismatch. Real X events (focus, exposure) may arrive in between;
// the stream passes most of them over and the reader skips any record that does not
// carry a synthetic marker.
#include <SDL.h>
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "frame_capture.h"
#include "sdl_input.h"
#include "stream_reading.h"  // its hang guard: a lost close request would hang the loop

namespace {

using tavro::event;
using tavro::glout;

constexpr int kQueueSlots = 128;  // SDL 1.2's event queue; it holds one event fewer
constexpr int kRecords = 100000;
constexpr int kBurst = 100;
constexpr int kSyntheticKeyBase = 400;  // above every real SDL 1.2 key symbol (0..322)
constexpr int kSyntheticRowBase = 1000;  // below the 64-pixel window: no real pointer row

// One synthetic record: what goes into SDL's queue and what the stream must deliver.
struct Record {
    SDL_Event sdl{};
    event expected{};
};

// Kinds in turn: key, motion, button, user event (delivered as a timer record).
Record record_for(int seq) {
    Record r;
    const bool pressed = (seq / 4) % 2 == 0;
    const int x = seq & 0xFFFF;
    const int row = kSyntheticRowBase + (seq >> 16);
    switch (seq % 4) {
    case 0: {
        const int sym = kSyntheticKeyBase + (seq / 8) % 100;
        r.sdl.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        r.sdl.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        r.sdl.key.keysym.sym = static_cast<SDLKey>(sym);
        r.expected = {pressed ? sym : -sym, 0, 0, 0, 0, tavro::ev_key, 0, 0};
        break;
    }
    case 1: {
        const int xrel = x - 32768, yrel = -(seq % 30000);
        r.sdl.type = SDL_MOUSEMOTION;
        r.sdl.motion.x = static_cast<Uint16>(x);
        r.sdl.motion.y = static_cast<Uint16>(row);
        r.sdl.motion.xrel = static_cast<Sint16>(xrel);
        r.sdl.motion.yrel = static_cast<Sint16>(yrel);
        r.expected = {0, x, row, 0, 0, tavro::ev_mouse, xrel, yrel};
        break;
    }
    case 2: {
        const int button = 1 + (seq / 8) % 255;
        r.sdl.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        r.sdl.button.button = static_cast<Uint8>(button);
        r.sdl.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        r.sdl.button.x = static_cast<Uint16>(x);
        r.sdl.button.y = static_cast<Uint16>(row);
        r.expected = {0, x, row, pressed ? button : -button, 0, tavro::ev_mouse, 0, 0};
        break;
    }
    default:
        r.sdl.type = SDL_USEREVENT;
        r.sdl.user.code = seq;
        r.expected = {0, 0, 0, 0, seq, tavro::ev_timer, 0, 0};
        break;
    }
    return r;
}

bool is_synthetic(const event& ev) {
    const int key = ev.keycode < 0 ? -ev.keycode : ev.keycode;
    return ev.type == tavro::ev_timer || (ev.type == tavro::ev_key && key >= kSyntheticKeyBase) ||
           (ev.type == tavro::ev_mouse && ev.pos_y >= kSyntheticRowBase);
}

// The next record that carries a synthetic marker; false if the stream ended first.
bool next_synthetic(event& ev) {
    while (glout >> ev)
        if (is_synthetic(ev)) return true;
    return false;
}

bool same(const event& a, const event& b) {
    return a.keycode == b.keycode && a.pos_x == b.pos_x && a.pos_y == b.pos_y && a.button == b.button &&
           a.time == b.time && a.type == b.type && a.rel_x == b.rel_x && a.rel_y == b.rel_y;
}

TEST(StreamFlood, HundredThousandRecordsComeBackInOrderUnchanged) {
    glout.open(64, 64);
    int pushed = 0, read = 0;
    for (int start = 0; start < kRecords; start += kBurst) {
        const int end = std::min(start + kBurst, kRecords);
        for (int seq = start; seq < end; ++seq) {
            SDL_Event e = record_for(seq).sdl;
            ASSERT_EQ(SDL_PushEvent(&e), 0) << "SDL refused record " << seq;
            ++pushed;
        }
        for (int seq = start; seq < end; ++seq) {
            event ev{};
            ASSERT_TRUE(next_synthetic(ev)) << "stream ended before record " << seq;
            const event want = record_for(seq).expected;
            ASSERT_TRUE(same(ev, want)) << "record " << seq << ": type " << ev.type << " keycode " << ev.keycode
                                        << " pos " << ev.pos_x << "," << ev.pos_y << " button " << ev.button
                                        << " time " << ev.time << " rel " << ev.rel_x << "," << ev.rel_y;
            ++read;
        }
    }
    EXPECT_EQ(pushed, kRecords);
    EXPECT_EQ(read, kRecords);
    std::printf("records pushed: %d, read back in order and unchanged: %d\n", pushed, read);
}

// Ticks waiting in SDL's queue.
int ticks_waiting() {
    SDL_Event peek[kQueueSlots];
    SDL_PumpEvents();
    return SDL_PeepEvents(peek, kQueueSlots, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
}

// A 1 ms timer read by a loop that spends 50 ms on every record (a frame far slower than
// the timer), while a key is pushed after every record: at most one tick ever waits,
// every key arrives, in order, and the close request pushed after the last one ends the
// loop. A timer that queued a tick every period would fill SDL's queue within a few
// records and SDL would refuse the keys and the close request.
TEST(StreamFlood, FastTimerWithSlowReaderLosesNoInput) {
    glout.open(64, 64);
    glout.timer(1);
    constexpr int kKeys = 30;
    int pushed = 0, arrived = 0, ticks = 0, most_ticks_waiting = 0;
    bool close_pushed = false;
    std::uint32_t last = 0;
    event ev{};
    while (next_synthetic(ev)) {
        if (ev.type == tavro::ev_timer) {
            const auto t = static_cast<std::uint32_t>(ev.time);
            ASSERT_GE(t, last) << "tick " << ticks;
            last = t;
            ++ticks;
        } else {
            ASSERT_EQ(ev.type, tavro::ev_key);
            ASSERT_EQ(ev.keycode, kSyntheticKeyBase + arrived) << "a key was lost or came out of order";
            ++arrived;
        }
        glout.refresh();
        SDL_Delay(50);
        most_ticks_waiting = std::max(most_ticks_waiting, ticks_waiting());
        if (pushed < kKeys) {
            SDL_Event e = record_for(0).sdl;
            e.key.keysym.sym = static_cast<SDLKey>(kSyntheticKeyBase + pushed);
            ASSERT_EQ(SDL_PushEvent(&e), 0) << "SDL refused key " << pushed;
            ++pushed;
        } else if (arrived == kKeys && !close_pushed) {
            tavro_test::push_quit();
            close_pushed = true;
        }
    }
    glout.timer(0);
    EXPECT_TRUE(close_pushed) << "the stream ended before the close request";
    EXPECT_EQ(arrived, kKeys);
    EXPECT_LE(most_ticks_waiting, 1);
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(static_cast<bool>(glout));
    std::printf("keys pushed: %d, arrived in order: %d, ticks read: %d, most ticks waiting: %d\n", pushed,
                arrived, ticks, most_ticks_waiting);
}

}  // namespace
