// SDL 1.2's timer: the periodic tick, posted from SDL's timer thread.

#include <SDL.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/sdl_tags.h"

namespace tavro::detail::platform {

char post_tag;
char tick_tag;

namespace {

SDL_TimerID armed = nullptr;

// Set by the timer thread when it posts a tick, cleared by the reading thread when it
// takes that tick from the queue: while it is set, later periods post nothing.
std::atomic<bool> tick_waiting{false};

// SDL's timer service runs only while a timer is armed: classic SDL 1.2 runs it as a
// thread that wakes every millisecond whether a timer is armed or not.
bool start_timer_service() { return SDL_WasInit(SDL_INIT_TIMER) || SDL_InitSubSystem(SDL_INIT_TIMER) == 0; }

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
        wake_reader();
    else
        tick_waiting.store(false);  // queue full: this tick is lost
    return interval;
}

void remove_armed() {
    if (armed) SDL_RemoveTimer(armed);
    armed = nullptr;
}

}  // namespace

void note_tick_read(const void* tag) {
    if (tag == &tick_tag) tick_waiting.store(false);
}

bool start_timer(int period, std::string& error) {
    remove_armed();
    if (start_timer_service()) armed = SDL_AddTimer(static_cast<Uint32>(period), timer_event, nullptr);
    if (!armed) error = SDL_GetError();
    return armed != nullptr;
}

void stop_timer() {
    remove_armed();
    stop_timer_service();
}

}  // namespace tavro::detail::platform
