// The event stream: SDL's events turned into records, the reader's wait, the periodic
// timer and the records a program sends itself (post_event()).

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iostream>
#include <mutex>

#include "internal.h"

namespace tavro {

namespace {

// Records sent with post_event(). Each one waits here while a marker (an SDL_USEREVENT
// carrying &post_tag and the record's number) waits in SDL's queue, so that it is read
// in its place among the other events. SDL's queue holds at most 128 events, so 128
// places are enough and nothing is allocated. A record whose marker was taken from the
// queue by other code is passed over when a later marker is read.
char post_tag;

struct Posted {
    std::mutex lock;
    event records[128] = {};
    std::uint32_t numbers[128] = {};
    std::size_t first = 0, count = 0;
    std::uint32_t next_number = 0;
} posted;

bool is_posted(const SDL_Event& se) { return se.type == SDL_USEREVENT && se.user.data1 == &post_tag; }

// Takes the record whose marker carries `number`, and those left before it; false if it
// is gone.
bool take_posted(int number, event& ev) {
    std::lock_guard<std::mutex> hold(posted.lock);
    while (posted.count > 0) {
        const std::size_t at = posted.first;
        posted.first = (posted.first + 1) % 128;
        --posted.count;
        if (posted.numbers[at] == static_cast<std::uint32_t>(number)) {
            ev = posted.records[at];
            return true;
        }
    }
    return false;
}

// Fills `ev` from one SDL event; true if the event is a record of the stream. Key events
// with symbol 0 and every kind that the stream does not report are passed over and leave
// `ev` untouched. SDL_QUIT is not a record: the caller ends the stream on it.
bool fill_record(const SDL_Event& se, event& ev) {
    switch (se.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A key without a symbol (0) is passed over and leaves the record untouched.
        const auto symbol = static_cast<std::int32_t>(se.key.keysym.sym);
        if (symbol == 0) return false;
        ev.type = ev_key;
        ev.keycode = se.type == SDL_KEYUP ? -symbol : symbol;
        return true;
    }
    case SDL_MOUSEMOTION:
        ev.type = ev_mouse;
        ev.pos_x = se.motion.x;
        ev.pos_y = se.motion.y;
        ev.rel_x = se.motion.xrel;
        ev.rel_y = se.motion.yrel;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.type = ev_mouse;
        ev.button = se.button.button * (se.button.state ? 1 : -1);
        ev.pos_x = se.button.x;
        ev.pos_y = se.button.y;
        return true;
    case SDL_USEREVENT:
        if (is_posted(se)) return take_posted(se.user.code, ev);
        ev.type = ev_timer;
        ev.time = se.user.code;
        return true;
    default:
        return false;
    }
}

// The pointer's place in the last mouse record read (for the pick key).
void note_pointer(detail::InputState& in, const event& ev) {
    if (ev.type != ev_mouse) return;
    in.pointer_seen = true;
    in.pointer_x = ev.pos_x;
    in.pointer_y = ev.pos_y;
}

// True if reading `se` makes `glout >> ev` return: a record, or the close request.
bool ends_a_read(const SDL_Event& se) {
    event scratch{};
    return se.type == SDL_QUIT || se.type == SDL_USEREVENT || fill_record(se, scratch);
}

// The library's own ticks carry this address in data1, so that a tick taken from the
// queue can be told from an SDL_USEREVENT that other code posted.
char tick_tag;

// Set by the timer thread when it posts a tick, cleared by the reading thread when it
// takes that tick from the queue: while it is set, later periods post nothing.
std::atomic<bool> tick_waiting{false};

void note_tick_read(const SDL_Event& se) {
    if (se.type == SDL_USEREVENT && se.user.data1 == &tick_tag) tick_waiting.store(false);
}

// SDL_WaitEvent without its polling: SDL 1.2 looks at its queue every 10 ms while it
// waits. What SDL already holds is read first; only then does the thread sleep on the
// window's display connection. Without one, SDL's own wait is used.
bool next_sdl_event(int display_fd, SDL_Event& se) {
    if (!detail::can_sleep_on(display_fd)) return SDL_WaitEvent(&se) != 0;
    for (;;) {
        SDL_PumpEvents();  // reads everything the connection holds into SDL's queue
        const int n = SDL_PeepEvents(&se, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (n != 0) return n > 0;
        detail::sleep_until_input(display_fd);
    }
}

}  // namespace

namespace detail {

bool take_queued(Uint32 mask, SDL_Event& last) {
    bool took = false;
    while (SDL_PeepEvents(&last, 1, SDL_GETEVENT, mask) > 0) took = true;
    return took;
}

}  // namespace detail

GLcanvas& GLcanvas::wait_event(event& ev) {
    static const event nullev = {};
    ev = nullev;
    detail::InputState& in = state->input;
    bool got = false;
    while (!got && !in.quit) {
        SDL_Event se;
        if (!next_sdl_event(state->window.display_fd, se) || se.type == SDL_QUIT) {
            in.quit = true;
            break;
        }
        note_tick_read(se);
        got = fill_record(se, ev);
        if (got)
            note_pointer(in, ev);
        else
            detail::window_event(*this, *state, se);
    }
    return *this;
}

bool GLcanvas::pending() {
    if (state->input.quit) return true;
    // SDL holds at most 128 waiting events, so one look sees the whole queue. Events that
    // the stream passes over stay where they are: the next read skips them as usual.
    SDL_Event waiting[128];
    SDL_PumpEvents();
    const int n = SDL_PeepEvents(waiting, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    return std::any_of(waiting, waiting + std::max(n, 0), ends_a_read);
}

namespace {

// SDL's timer service runs only while a timer is armed: classic SDL 1.2 runs it as a
// thread that wakes every millisecond whether a timer is armed or not.
bool start_timer_service() {
    return SDL_WasInit(SDL_INIT_TIMER) || SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
}

void stop_timer_service() {
    if (SDL_WasInit(SDL_INIT_TIMER)) SDL_QuitSubSystem(SDL_INIT_TIMER);
}

// Runs on SDL's timer thread: it touches no canvas state and only posts an event, which
// SDL's own locking carries over to the thread that reads the stream; the one thing it
// shares with that thread besides SDL's queue is the atomic tick_waiting. At most one tick
// waits unread: a period that finds the last tick still queued posts nothing, so ticks
// never crowd input out of SDL's queue (a reader that keeps up still gets every tick).
// The tick wakes the reader itself, whichever SDL_PushEvent the call reaches.
Uint32 timer_event(Uint32 interval, void*) {
    if (tick_waiting.exchange(true)) return interval;
    SDL_Event ev;
    ev.type = SDL_USEREVENT;
    ev.user.code = static_cast<int>(SDL_GetTicks());
    ev.user.data1 = &tick_tag;
    ev.user.data2 = nullptr;
    if (SDL_PushEvent(&ev) == 0)
        detail::wake_reader();
    else
        tick_waiting.store(false);  // queue full: this tick is lost
    return interval;
}

}  // namespace

void GLcanvas::timer(int wait) {
    SDL_TimerID& timer_id = state->input.timer;
    if (timer_id) {
        SDL_RemoveTimer(timer_id);
        timer_id = nullptr;
    }
    if (wait <= 0) {
        stop_timer_service();
        return;
    }
    if (start_timer_service()) timer_id = SDL_AddTimer(static_cast<Uint32>(wait), timer_event, nullptr);
    if (!timer_id) {
        const char* error = SDL_GetError();
        std::cout << "err:" << std::endl << error << std::endl << std::endl;
    }
}

bool GLcanvas::post_event(const event& ev) {
    std::lock_guard<std::mutex> hold(posted.lock);
    if (posted.count == 128) return false;
    SDL_Event marker{};
    marker.type = SDL_USEREVENT;
    marker.user.code = static_cast<int>(posted.next_number);
    marker.user.data1 = &post_tag;
    if (SDL_PushEvent(&marker) != 0) return false;
    const std::size_t at = (posted.first + posted.count) % 128;
    posted.records[at] = ev;
    posted.numbers[at] = posted.next_number++;
    ++posted.count;
    detail::wake_reader();
    return true;
}

}  // namespace tavro
