// A library user's program that other threads and the timer must wake, whatever the
// order in which it was linked: it opens a small window and reads
// 1. 10 ticks of a 50 ms timer;
// 2. with the timer off, a record that another thread sends with post_event();
// 3. with the timer off, an SDL_USEREVENT that another thread pushes with SDL_PushEvent
//    (read as a timer record whose time is the event's code). A second record sent with
//    post_event() a second later ends the wait if the push did not wake the reader.
// It prints one line of what it got, such as
//     ticks 10/10, post_event: arrived, SDL_PushEvent: woke the reader (0 ms)
// and ends with status 0 if the ticks and the posted record came and, with the argument
// --push-must-wake, the push woke the reader within half a second. Otherwise, and after
// 10 s at the latest, it ends with status 1 and a line saying what was missing.
#include <OpenGL_lib.h>
#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace tavro;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

constexpr int wanted_ticks = 10;
constexpr int push_code = -4242;  // a tick's time is never negative
constexpr int posted_key = 1;     // keycode of the record sent with post_event()
constexpr int give_up_key = 2;    // keycode of the record that ends the wait for the push
constexpr milliseconds wake_bound{500};

std::atomic<int> ticks{0};
std::atomic<const char*> awaited{"the window"};

// write() only: this runs in the SIGALRM handler.
void say(const char* text) {
    ssize_t written = write(STDOUT_FILENO, text, std::strlen(text));
    (void)written;
}

void on_alarm(int) {
    const int got = ticks.load();
    char count[] = {static_cast<char>('0' + got / 10), static_cast<char>('0' + got % 10), 0};
    say("wake: gave up after 10 s waiting for ");
    say(awaited.load());
    say("; ticks ");
    say(got < 10 ? count + 1 : count);
    say("/10\n");
    _exit(1);
}

[[noreturn]] void fail(const char* what) {
    std::printf("wake: %s; ticks %d/%d\n", what, ticks.load(), wanted_ticks);
    std::fflush(stdout);
    std::_Exit(1);
}

// The next record; the stream must not end.
event next_record() {
    event ev{};
    if (!(glout >> ev)) fail("the event stream ended");
    return ev;
}

void read_ticks() {
    awaited = "the timer's ticks";
    glout.timer(50);
    while (ticks < wanted_ticks)
        if (next_record().type == ev_timer) ++ticks;
    glout.timer(0);
}

void post_user_record(int key) {
    event ev{};
    ev.type = ev_user;
    ev.keycode = key;
    if (!glout.post_event(ev)) fail("post_event() refused its record");
}

// Reads until the record of the program's own with keycode `key`.
void read_user_record(int key) {
    for (;;) {
        event ev = next_record();
        if (ev.type == ev_user && ev.keycode == key) return;
    }
}

void read_posted_record() {
    awaited = "the record sent with post_event() from another thread";
    std::thread sender([] {
        std::this_thread::sleep_for(milliseconds(200));
        post_user_record(posted_key);
    });
    read_user_record(posted_key);
    sender.join();
}

// How long after SDL_PushEvent from another thread the reader got the event.
milliseconds read_pushed_event() {
    awaited = "SDL_PushEvent's event and the record sent after it";
    std::atomic<steady_clock::time_point> pushed_at{};
    std::thread pusher([&pushed_at] {
        std::this_thread::sleep_for(milliseconds(200));
        SDL_Event se{};
        se.type = SDL_USEREVENT;
        se.user.code = push_code;
        pushed_at = steady_clock::now();
        if (SDL_PushEvent(&se) != 0) fail("SDL_PushEvent refused its event");
        std::this_thread::sleep_for(milliseconds(1000));
        post_user_record(give_up_key);
    });
    for (;;) {
        event ev = next_record();
        if (ev.type == ev_timer && ev.time == push_code) break;
    }
    auto late = std::chrono::duration_cast<milliseconds>(steady_clock::now() - pushed_at.load());
    pusher.join();
    return late;
}

}  // namespace

int main(int argc, char** argv) {
    const bool push_must_wake = argc > 1 && std::strcmp(argv[1], "--push-must-wake") == 0;
    std::signal(SIGALRM, on_alarm);
    alarm(10);
    if (!glout) fail("no canvas");
    glout.open(64, 48);
    read_ticks();
    read_posted_record();
    const milliseconds late = read_pushed_event();
    const bool woke = late < wake_bound;
    std::printf("ticks %d/%d, post_event: arrived, SDL_PushEvent: %s (%lld ms)\n", ticks.load(), wanted_ticks,
                woke ? "woke the reader" : "did not wake the reader, read with the next record",
                static_cast<long long>(late.count()));
    return woke || !push_must_wake ? 0 : 1;
}
