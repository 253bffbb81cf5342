// The periodic timer: a thread of the library's own, started while the timer is armed,
// that posts ticks into SDL's queue.
//
// The library times the ticks itself because SDL's timer, classic or over SDL2, waits
// whole 10 ms steps between its calls (an interval of 7 ms waits 10 ms, one of 16 ms
// waits 20 ms) and so cannot tick more often than every 10 ms, nor keep a period that is
// not a multiple of 10 ms. SDL's timer service is never started: classic SDL 1.2 runs it
// as a thread that wakes every millisecond, armed timer or not.

#include <SDL.h>
#include <SDL_thread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/platform.h"
#include "platform/sdl_tags.h"

namespace tavro::detail::platform {

char post_tag;
char tick_tag;

namespace {

// Set by the ticker's thread when it posts a tick, cleared by the reading thread when it
// takes that tick from the queue: while it is set, later periods post nothing.
std::atomic<bool> tick_waiting{false};

// The thread that posts the ticks, and what it shares with the main thread.
struct Ticker {
    std::mutex lock;
    std::condition_variable wake;  // told when `stop` is set
    bool stop = false;
    std::chrono::milliseconds period{0};
    SDL_Thread* thread = nullptr;  // none while the timer is off
} ticker;

// Posts one tick. At most one tick waits unread: a period that finds the last tick still
// queued posts nothing, so ticks never crowd input out of SDL's queue (a reader that keeps
// up still gets every tick). The tick wakes the reader itself, whichever SDL_PushEvent
// the call reaches. Runs on the ticker's thread: it touches no canvas state; the one thing
// it shares with the reading thread besides SDL's queue is the atomic tick_waiting.
void post_tick() {
    if (tick_waiting.exchange(true)) return;
    SDL_Event ev;
    ev.type = SDL_USEREVENT;
    ev.user.code = static_cast<int>(SDL_GetTicks());
    ev.user.data1 = &tick_tag;
    ev.user.data2 = nullptr;
    if (SDL_PushEvent(&ev) == 0)
        wake_reader();
    else
        tick_waiting.store(false);  // queue full: this tick is lost
}

using tick_clock = std::chrono::steady_clock;

// The moment the tick after the one due at `due` is due. Ticks are due a whole number of
// periods after the arming, so lateness in waking does not add up and the period holds on
// average. After a stall of more than a period and more than a second (a process stopped
// or a machine asleep) the ticks missed are passed over; after a shorter one (a busy
// machine) they are made up.
tick_clock::time_point next_due(tick_clock::time_point due, tick_clock::duration period, tick_clock::time_point now) {
    due += period;
    const tick_clock::duration behind = now - due;
    if (behind > std::max(period, tick_clock::duration(std::chrono::seconds(1)))) due += behind / period * period;
    return due;
}

// The ticker's thread: it tries to post a tick at each due moment until it is told to stop,
// but no sooner than half a period after its last try, so that a tick owed because the
// thread woke late comes once the reader has had time to take the one before it.
int run_ticker(void* data) {
    Ticker& t = *static_cast<Ticker*>(data);
    std::unique_lock<std::mutex> hold(t.lock);
    const tick_clock::duration period = t.period;
    tick_clock::time_point due = tick_clock::now();
    tick_clock::time_point tried = due - period;
    for (;;) {
        due = next_due(due, period, tick_clock::now());
        const tick_clock::time_point at = std::max(due, tried + period / 2);
        if (t.wake.wait_until(hold, at, [&t] { return t.stop; })) return 0;
        tried = tick_clock::now();
        post_tick();
    }
}

}  // namespace

void note_tick_read(const void* tag) {
    if (tag == &tick_tag) tick_waiting.store(false);
}

bool start_timer(int period, std::string& error) {
    stop_timer();
    ticker.stop = false;
    ticker.period = std::chrono::milliseconds(period);
    ticker.thread = SDL_CreateThread(run_ticker, &ticker);
    if (!ticker.thread) error = SDL_GetError();
    return ticker.thread != nullptr;
}

void stop_timer() {
    if (!ticker.thread) return;
    {
        std::lock_guard<std::mutex> hold(ticker.lock);
        ticker.stop = true;
    }
    ticker.wake.notify_one();
    SDL_WaitThread(ticker.thread, nullptr);
    ticker.thread = nullptr;
}

}  // namespace tavro::detail::platform
