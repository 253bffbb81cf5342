// The platform seam: everything the canvas needs from the system's windowing, input and
// timer service. This is the only header whose implementation calls SDL (SDL 1.2, in
// platform/sdl_*.cpp); another platform (SDL2, GLFW, a browser) implements the same
// functions and nothing above this line changes.
//
// Every function runs on the main thread, but for wake_reader(), which any thread may
// call, and the timer's own callback, which runs on the platform's timer thread.
#pragma once

#include "OpenGL_lib.h"
#include "base/state.h"

#include <string>

namespace tavro::detail::platform {

// ---- Start-up (sdl_video.cpp) ---------------------------------------------------------

// Starts video before main(): on the display when there is one, else off screen where
// the platform can draw there, else a driver without windows that keeps the event stream
// and the timer (open() then says there is no display). Records a failure for open().
void start_video(VideoState& v);
// Restarts video off screen (open_offscreen()) where the platform can draw there and
// the user named no driver; does nothing while a window is open.
void move_video_off_screen(VideoState& v, bool window_open);
// Shuts the platform down at exit, after the canvas's own destructor.
void shut_down_at_exit();

// ---- The window (sdl_window.cpp) -------------------------------------------------------

// What a window is made with.
struct WindowRequest {
    int width, height;    // pixels, at least 1
    bool resizable;
    bool multisampled;    // asks for 4 samples a pixel; made without where none are offered
    const char* title;    // the title bar's text and the window class's name
    const char* program;  // the program's name, the window class where the user sets none
};
// The reason a window could not be made, as one failure line (without the newline).
struct WindowFailure {
    std::string line;
};
// Makes the window (or makes it again) with an OpenGL context; false with the failure line.
bool make_window(const WindowRequest& request, WindowFailure& failure);
// The display connection that the reader may sleep on for the window just made, or -1.
int window_display_fd();
// Names the window.
void set_title(const char* title);
// Presents the frame drawn into the back buffer; the back buffer is undefined after it.
void swap_buffers();
// The address of an OpenGL function of the current context, or null.
void* gl_function(const char* name);
// Where the pointer is inside the window (pixels from the top-left); false outside it.
bool pointer_in_window(int& x, int& y);

// ---- Events (sdl_events.cpp) ----------------------------------------------------------

// One event of the platform, as the stream sees it.
struct Event {
    enum Kind {
        other,    // nothing for the stream (focus, key without a symbol...)
        input,    // a record of input or a tick: `record` is filled
        posted,   // the marker of a record sent with post_event(): `number` names it
        quit,     // the window was closed: the stream ends
        resized,  // the user gave the window a new size: width x height (0: the program's choice)
        exposed,  // the window's picture was damaged and must be drawn again
    } kind = other;
    event record{};
    unsigned number = 0;
    int width = 0, height = 0;
};
// Waits for the next event, sleeping on `display_fd` (or the platform's own wait where it
// is -1); false when the wait failed.
bool next_event(int display_fd, Event& e);
// Takes every waiting new size of the window; true with the last one in `e`.
bool take_waiting_resizes(Event& e);
// Takes every waiting damage report: a whole frame has just been drawn.
void drop_waiting_exposures();
// Whether an event waits that ends a read of the stream (a record, a marker, the close).
bool record_waiting();
// Puts the marker of posted record `number` in the queue; false when the queue is full.
bool post_marker(unsigned number);

// ---- Timer (sdl_timer.cpp) ------------------------------------------------------------

// Arms the periodic tick every `period` milliseconds, kept on average (replacing one that
// runs); false, with the platform's reason in `error`, when no timer can be made.
bool start_timer(int period, std::string& error);
// Disarms it: its thread is stopped and joined, so that no thread wakes for it. Safe when
// no timer runs.
void stop_timer();

// ---- Waking the reader (wakeup.cpp) ----------------------------------------------------

// Made with the first window; written by anything that puts an event in the queue from
// any thread; slept on with the display connection.
void make_wake_descriptor();
void wake_reader();
bool can_sleep_on(int display_fd);
// Sleeps until `display_fd` has input or wake_reader() is called.
void sleep_until_input(int display_fd);

}  // namespace tavro::detail::platform
