// Input under load, measured in a process of its own (the event stream ends for good when
// the window closes, so each run needs a fresh canvas).
//   tavro_bench_input drag T lit|wireframe M
//       show() on T grid triangles; another thread feeds a left drag as SDL would: the
//       press, M motions 8 ms apart (a 125 Hz mouse), the release. Prints the ms from the
//       moment the last motion was queued to the end of the frame that shows it, the
//       median ms of the frames drawn meanwhile, how many frames ended from that moment
//       up to the one that shows it (that one included), the records SDL refused, and
//       the records sent.
//   tavro_bench_input keys T K
//       a loop of its own (read, handle, draw once nothing waits) with a 1 ms timer and
//       frames of T lit triangles; another thread presses a key K times, 100 ms apart.
//       Prints the key presses lost (refused by SDL or never read) and the presses sent.
// The frames and the reads are seen through SDL_PeepEvents, SDL_WaitEvent, glClear and
// SDL_GL_SwapBuffers, which this program takes the place of (each calls the real one).
#include <OpenGL_lib.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "clock.h"
#include "ingest.h"

namespace {

using tavro::glout;
using tavro_bench::now_ns;

constexpr int kLastMotionRow = 479;  // only the drag's last motion has this row

std::atomic<int> g_frames{0};                       // frames presented
std::atomic<std::int64_t> g_completed_start{0};     // when the last presented frame began
std::atomic<std::int64_t> g_last_motion_queued{0};  // when the drag's last motion was pushed
std::int64_t g_frame_start = 0;                     // main thread only, from here down
bool g_last_motion_read = false;
bool g_showing_frame_marked = false;  // the frame that shows the last motion has begun
std::int64_t g_lag_end = 0;           // when that frame was presented
int g_frames_to_show = 0;  // frames presented from the last motion's queueing to that one
std::vector<double> g_frame_ms;       // frames drawn while the drag was being fed

template <class Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// SDL's queue may be full: the program's own control events are pushed until SDL takes them.
void push_until_taken(SDL_Event e) {
    for (int tries = 0; SDL_PushEvent(&e) != 0; ++tries) {
        if (tries == 60000) {
            std::fputs("SDL refused the close request for a minute\n", stderr);
            std::_Exit(1);
        }
        sleep_ms(1);
    }
}

void push_close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push_until_taken(e);
}

void wait_for_first_frame() {
    while (g_frames.load() == 0) sleep_ms(1);
}

// Pushes one event; true if SDL took it.
bool pushed(SDL_Event e) { return SDL_PushEvent(&e) == 0; }

SDL_Event button(bool pressed) {
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 320;
    e.button.y = 240;
    return e;
}

// Back and forth, so that the view stays in range whatever the number of motions.
SDL_Event motion(int k, bool last) {
    const int sign = k % 2 ? -1 : 1;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = static_cast<Uint16>(320 + 3 * sign);
    e.motion.y = static_cast<Uint16>(last ? kLastMotionRow : 240);
    e.motion.xrel = static_cast<Sint16>(3 * sign);
    e.motion.yrel = static_cast<Sint16>(2 * sign);
    return e;
}

struct Feed {
    int sent = 0;
    int refused = 0;
    void push(const SDL_Event& e) {
        ++sent;
        if (!pushed(e)) ++refused;
    }
};

// The drag, paced by the clock from its start (not from the previous push), then the
// close request once a frame begun after the release has been presented.
void feed_drag(int motions, Feed& feed) {
    wait_for_first_frame();
    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::milliseconds(8);
    feed.push(button(true));
    for (int k = 0; k < motions; ++k) {
        std::this_thread::sleep_until(start + (k + 1) * period);
        const bool last = k == motions - 1;
        if (last) g_last_motion_queued.store(now_ns());
        feed.push(motion(k, last));
    }
    std::this_thread::sleep_until(start + (motions + 1) * period);
    const std::int64_t released = now_ns();
    feed.push(button(false));
    for (int waited = 0; g_completed_start.load() <= released && waited < 60000; ++waited) sleep_ms(1);
    push_close();
}

void feed_keys(int keys, Feed& feed) {
    wait_for_first_frame();
    for (int k = 0; k < keys; ++k) {
        sleep_ms(100);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_a;
        feed.push(e);
    }
    sleep_ms(200);
    push_close();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The grid surface seen as the benchmark's other window figures see it: 3 units away,
// tilted. show() moves the model 6 units away first, so it starts 3 units nearer.
void open_with_grid(std::size_t triangles, tavro::DrawMode mode) {
    glout.open(640, 480);
    tavro_bench::ingest(tavro_bench::grid_triangles(triangles, tavro_bench::Order::coherent), mode);
    glout.translate_abs(0, 0, 3);
    glout.rotate_abs_OC(-35, 0, 20);
}

int drag(std::size_t triangles, tavro::DrawMode mode, int motions) {
    open_with_grid(triangles, mode);
    g_frame_ms.reserve(100000);
    Feed feed;
    std::thread feeder(feed_drag, motions, std::ref(feed));
    glout.show();
    feeder.join();
    if (!g_lag_end) {
        std::fputs("no frame showed the drag's last motion\n", stderr);
        return 1;
    }
    std::printf("%.3f %.3f %d %d %d\n", (g_lag_end - g_last_motion_queued.load()) * 1e-6, median(g_frame_ms),
                g_frames_to_show, feed.refused, feed.sent);
    return 0;
}

int keys(std::size_t triangles, int count) {
    open_with_grid(triangles, tavro::DRAW_TRIANGLES);
    glout.translate_abs(0, 0, -6);
    glout.lighting(true);
    glout.refresh();
    glout.timer(1);
    Feed feed;
    std::thread feeder(feed_keys, count, std::ref(feed));
    int read = 0;
    tavro::event ev;
    while (glout >> ev) {
        if (ev.type == tavro::ev_key && ev.keycode == SDLK_a) ++read;
        if (!glout.pending()) glout.refresh();
    }
    feeder.join();
    std::printf("%d %d\n", feed.sent - read, feed.sent);
    return 0;
}

}  // namespace

namespace {

void note_read(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION && e.motion.y == kLastMotionRow) g_last_motion_read = true;
}

}  // namespace

// The library reads with SDL_PeepEvents while it can sleep on the display connection, and
// with SDL_WaitEvent where it cannot.
extern "C" int SDL_PeepEvents(SDL_Event* events, int n, SDL_eventaction action, Uint32 mask) {
    static const auto peep = real<int (*)(SDL_Event*, int, SDL_eventaction, Uint32)>("SDL_PeepEvents");
    const int got = peep(events, n, action, mask);
    if (action == SDL_GETEVENT) std::for_each(events, events + std::max(got, 0), note_read);
    return got;
}

extern "C" int SDL_WaitEvent(SDL_Event* e) {
    static const auto wait = real<int (*)(SDL_Event*)>("SDL_WaitEvent");
    const int got = wait(e);
    if (got) note_read(*e);
    return got;
}

extern "C" void glClear(GLbitfield mask) {
    static const auto clear = real<void (*)(GLbitfield)>("glClear");
    g_frame_start = now_ns();
    if (g_last_motion_read && !g_showing_frame_marked) g_showing_frame_marked = true;
    clear(mask);
}

extern "C" void SDL_GL_SwapBuffers(void) {
    static const auto swap = real<void (*)(void)>("SDL_GL_SwapBuffers");
    swap();
    glFinish();
    const std::int64_t end = now_ns();
    // The frames after the first, up to the one that shows the last motion.
    if (g_frames.load() > 0 && !g_lag_end) g_frame_ms.push_back((end - g_frame_start) * 1e-6);
    const std::int64_t queued = g_last_motion_queued.load();
    if (queued && end > queued && !g_lag_end) ++g_frames_to_show;
    if (g_showing_frame_marked && !g_lag_end) g_lag_end = end;
    g_completed_start.store(g_frame_start);
    g_frames.fetch_add(1);
}

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "drag" && argc == 5)
        return drag(std::stoul(argv[2]), std::string(argv[3]) == "wireframe" ? tavro::DRAW_WIREFRAME : tavro::DRAW_TRIANGLES,
                    std::stoi(argv[4]));
    if (what == "keys" && argc == 4) return keys(std::stoul(argv[2]), std::stoi(argv[3]));
    std::fputs("usage: tavro_bench_input drag TRIANGLES lit|wireframe MOTIONS | keys TRIANGLES KEYS\n", stderr);
    return 2;
}
