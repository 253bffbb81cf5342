// SDL 1.2's start-up: the choice of video driver and the OpenGL attributes.
//
// SDL 1.2 left to itself with no display goes down its list of drivers to those that
// draw text on the terminal (writing its control codes even for --help); none of them
// can show an OpenGL window. So with no display and no driver named by the user, the
// canvas names one itself: SDL2's offscreen driver where SDL 1.2 runs over SDL2
// (sdl12-compat), which renders through EGL with no display at all, else SDL's dummy
// driver, which keeps the event stream and timer working and opens no window. A failure
// to start video does not end the process before main(): open() reports it, so that a
// program that never opens the canvas (--help) runs with or without a display.

#include <SDL.h>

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
bool start_video_with(VideoState& v, const char* driver) {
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
bool can_move_off_screen(const VideoState& v) {
    const bool off_screen = v.driver && std::strcmp(v.driver, "offscreen") == 0;
    return v.started && !off_screen && sdl_over_sdl2() && !variable_set("SDL_VIDEODRIVER");
}

}  // namespace

void start_video(VideoState& v) { start_video_with(v, video_driver_to_choose()); }

void move_video_off_screen(VideoState& v, bool window_open) {
    if (window_open || !can_move_off_screen(v)) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!start_video_with(v, "offscreen")) start_video_with(v, video_driver_to_choose());
}

void shut_down_at_exit() { std::atexit(SDL_Quit); }

}  // namespace tavro::detail::platform
