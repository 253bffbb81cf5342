// The one canvas of the process: its creation before main(), SDL's start and the choice
// of video driver, and the failure lines that the library writes.

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace tavro {

// =======================================================================================
// Video at start-up
// =======================================================================================
//
// SDL 1.2 left to itself with no display goes down its list of drivers to those that
// draw text on the terminal (writing its control codes even for --help); none of them
// can show an OpenGL window. So with no display and no driver named by the user, the
// canvas names one itself: SDL2's offscreen driver where SDL 1.2 runs over SDL2
// (sdl12-compat), which renders through EGL with no display at all, else SDL's dummy
// driver, which keeps the event stream and timer working and opens no window. A failure
// to start video does not end the process before main(): open() reports it, so that a
// program that never opens the canvas (--help) runs with or without a display.

namespace {

// sdl12-compat reports itself as 1.2.50 or later; classic SDL 1.2 ends at 1.2.15.
bool sdl_over_sdl2() { return SDL_Linked_Version()->patch >= 50; }

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The driver that the canvas names itself, or null when SDL's own choice stands: the
// user named one, or there is a display that the SDL in use can show a window on.
const char* video_driver_to_choose() {
    if (variable_set("SDL_VIDEODRIVER") || variable_set("DISPLAY")) return nullptr;
    if (sdl_over_sdl2()) return variable_set("WAYLAND_DISPLAY") ? nullptr : "offscreen";
    return "dummy";
}

void request_gl_attributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Starts SDL's video with the driver `driver` (null: SDL's own choice), named in the
// environment only while SDL reads it, so that programs started later make their own
// choice. Requests the window's OpenGL attributes, or records SDL's error for open()
// (SDL 1.2 takes no OpenGL attributes without video). True if video runs.
bool start_video(detail::VideoState& v, const char* driver) {
    if (driver) setenv("SDL_VIDEODRIVER", driver, 1);
    v.driver = driver;
    v.without_display = driver && std::strcmp(driver, "dummy") == 0;
    v.started = SDL_Init(SDL_INIT_VIDEO) >= 0;
    if (driver) unsetenv("SDL_VIDEODRIVER");
    if (v.started)
        request_gl_attributes();
    else
        v.start_error = SDL_GetError();
    return v.started;
}

// Video moves off screen for a canvas that only makes pictures where SDL has a driver for
// it (sdl12-compat), video runs elsewhere, and the user named no driver.
bool can_move_off_screen(const detail::VideoState& v) {
    const bool off_screen = v.driver && std::strcmp(v.driver, "offscreen") == 0;
    return v.started && !off_screen && sdl_over_sdl2() && !variable_set("SDL_VIDEODRIVER");
}

}  // namespace

namespace detail {

void move_video_off_screen(CanvasState& s) {
    if (s.window.is_open() || !can_move_off_screen(s.video)) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!start_video(s.video, "offscreen")) start_video(s.video, video_driver_to_choose());
}

void report(const CanvasState& s, const char* format, ...) {
    std::fputs(s.video.error_prefix.c_str(), stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void exit_if_video_missing(const CanvasState& s) {
    if (!s.video.started) {
        report(s, "Couldn't initialize SDL: %s\n", s.video.start_error.c_str());
        std::exit(1);
    }
    if (s.video.without_display) {
        report(s,
               "No display to open a window on (DISPLAY is not set): run the program on a virtual "
               "display, such as xvfb-run -a PROGRAM, or with sdl12-compat, which draws without one\n");
        std::exit(1);
    }
}

}  // namespace detail

// =======================================================================================
// The canvas
// =======================================================================================

GLcanvas& glout = GLcanvas::instance();

GLcanvas& GLcanvas::instance() {
    // Constructed on the first call (during static initialisation, through glout); its
    // destructor is registered at exit after SDL_Quit, so it runs before SDL shuts down.
    static GLcanvas single_inst;
    return single_inst;
}

GLcanvas::GLcanvas() : state(new detail::CanvasState) {
    // SDL's timer service starts with the first timer (see timer()): classic SDL 1.2 runs
    // it as a thread that wakes every millisecond, armed timer or not. A failure to start
    // video is reported by open(): a program that opens no window runs on.
    start_video(state->video, video_driver_to_choose());
    std::atexit(SDL_Quit);
}

GLcanvas::~GLcanvas() = default;

void GLcanvas::error_prefix(const std::string& Prefix) { state->video.error_prefix = Prefix; }

GLcanvas::operator const void*() const { return state->input.quit ? nullptr : this; }

}  // namespace tavro
