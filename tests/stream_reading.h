// Reading the canvas's event stream in tests: one record at a time, compared field by
// field, with user events pushed as markers behind the input under test.
#pragma once

#include <OpenGL_lib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sdl_input.h"

namespace tavro_test {

// A read that never returns would hang the test: a watchdog thread ends the process after
// 20 seconds and says why, before CTest's time limit for the test (30 s) fails it without
// a word. (SDL takes SIGALRM for itself, so alarm() cannot do this.) Each test runs in a
// process of its own.
[[maybe_unused]] const bool kHangGuard = [] {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::fputs("the test hung: a read of the event stream never returned\n", stderr);
        std::_Exit(3);
    }).detach();
    return true;
}();

// The eight fields in declaration order, so a mismatch prints every field.
inline std::array<std::int32_t, 8> fields(const tavro::event& e) {
    return {e.keycode, e.pos_x, e.pos_y, e.button, e.time, e.type, e.rel_x, e.rel_y};
}

// Reads the next record into a record filled with non-zero bytes, so clearing shows.
inline tavro::event next_record() {
    tavro::event ev;
    std::memset(&ev, 0x5a, sizeof ev);
    tavro::glout >> ev;
    return ev;
}

// Any SDL_USEREVENT arrives as a timer record carrying its code: tests push one behind the
// input under test to see what arrives before it.
constexpr int kMarker = 424242;

inline void push_marker(int code = kMarker) { push_user(SDL_USEREVENT, code); }

inline std::array<std::int32_t, 8> marker_fields(int code = kMarker) {
    return {0, 0, 0, 0, code, tavro::ev_timer, 0, 0};
}

}  // namespace tavro_test
