// SDL 1.2's start-up: the choice of video driver and the OpenGL attributes.
//
// SDL 1.2 left to itself with no display, or with a display that it cannot open, goes
// down its list of drivers to those that draw text on the terminal (writing its control
// codes even for --help); none of them can show an OpenGL window. So unless the user
// names a driver, the canvas names one itself: X11 for the display that DISPLAY names
// (SDL 1.2 and SDL2 call it "x11" alike), so that a display that cannot be opened is a
// failure that open() reports; with no display, SDL2's offscreen driver where SDL 1.2
// runs over SDL2 (sdl12-compat), which renders through EGL with no display at all, else
// SDL's dummy driver, which keeps the event stream and timer working and opens no window.
// A failure to start video does not end the process before main(): open() reports it,
// so that a program that never opens the canvas (--help) runs with or without a display.

#include <SDL.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace tavro::detail::platform {

namespace {

// sdl12-compat reports itself as 1.2.50 or later; classic SDL 1.2 ends at 1.2.15.
bool sdl_over_sdl2() { return SDL_Linked_Version()->patch >= 50; }

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The driver that the canvas names itself, or null when SDL's own choice stands: the
// user named one, or there is a Wayland display that sdl12-compat can show a window on.
const char* video_driver_to_choose() {
    if (variable_set("SDL_VIDEODRIVER")) return nullptr;
    if (variable_set("DISPLAY")) return "x11";
    if (sdl_over_sdl2()) return variable_set("WAYLAND_DISPLAY") ? nullptr : "offscreen";
    return "dummy";
}

// Whether SDL's video, started with the driver `driver`, may connect to an X display:
// there is one, and the driver, ours or the user's, is X11 or SDL's own choice.
bool may_connect_to_x(const char* driver) {
    const char* named = driver ? driver : std::getenv("SDL_VIDEODRIVER");
    return variable_set("DISPLAY") && (!named || !*named || strcasecmp(named, "x11") == 0);
}

// A connection of the canvas's own to the X display, held while SDL's video starts or
// stops. SDL 1.2's X11 driver opens the display to see that it answers, closes it and
// opens it again; moving video off screen closes SDL's connections before video starts
// again. An X server that resets when its last client leaves (the one that xvfb-run
// starts) refuses connections while it resets, so a connection opened again failed now
// and then. While this one is held, the server never sees the process's last client
// leave. libX11 is loaded at run time, as SDL's X11 driver loads it anyway: the library
// links nothing more for it.
class DisplayHold {
public:
    explicit DisplayHold(const char* driver) {
        if (!may_connect_to_x(driver)) return;
        // Never unloaded: SDL may still use it.
        libx11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!libx11) return;
        using OpenDisplay = void* (*)(const char*);
        if (auto open = reinterpret_cast<OpenDisplay>(dlsym(libx11, "XOpenDisplay"))) display = open(nullptr);
    }
    ~DisplayHold() {
        using CloseDisplay = int (*)(void*);
        if (display) reinterpret_cast<CloseDisplay>(dlsym(libx11, "XCloseDisplay"))(display);
        if (libx11) dlclose(libx11);
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    void* libx11 = nullptr;
    void* display = nullptr;  // Xlib's Display, or null
};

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
bool start_video_with(VideoState& v, const char* driver) {
    if (driver) setenv("SDL_VIDEODRIVER", driver, 1);
    v.driver = driver;
    v.without_display = driver && std::strcmp(driver, "dummy") == 0;
    v.display = driver && std::strcmp(driver, "x11") == 0 ? std::getenv("DISPLAY") : "";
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
bool can_move_off_screen(const VideoState& v) {
    const bool off_screen = v.driver && std::strcmp(v.driver, "offscreen") == 0;
    return v.started && !off_screen && sdl_over_sdl2() && !variable_set("SDL_VIDEODRIVER");
}

}  // namespace

void start_video(VideoState& v) {
    const char* driver = video_driver_to_choose();
    const DisplayHold hold(driver);
    start_video_with(v, driver);
}

void move_video_off_screen(VideoState& v, bool window_open) {
    if (window_open || !can_move_off_screen(v)) return;
    const DisplayHold hold(v.driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!start_video_with(v, "offscreen")) start_video_with(v, video_driver_to_choose());
}

void shut_down_at_exit() { std::atexit(SDL_Quit); }

}  // namespace tavro::detail::platform
