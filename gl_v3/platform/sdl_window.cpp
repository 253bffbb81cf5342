// SDL 1.2's window: its making with an OpenGL context, title, buffer swap, the GL's
// functions and the pointer.

#include <SDL.h>

#include <cstdlib>

#include "platform/platform.h"

namespace tavro::detail::platform {

namespace {

// The samples a pixel that the next window asks for: 4 (what Mesa's software renderer
// offers) or none, SDL's default.
void ask_for_samples(bool smooth) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, smooth ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, smooth ? 4 : 0);
}

bool failed(WindowFailure& failure, const char* what) {
    failure.line = std::string(what) + SDL_GetError();
    return false;
}

}  // namespace

bool make_window(const WindowRequest& request, WindowFailure& failure) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) return failed(failure, "Couldn't get video information: ");
    // The window class that window managers and tools match: the program's name, unless
    // the environment names another one.
    setenv("SDL_VIDEO_X11_WMCLASS", request.program, 0);
    set_title(request.title);
    const Uint32 flags = SDL_OPENGL | (request.resizable ? SDL_RESIZABLE : 0);
    // Where the GL has no multisampled window, the window is made without.
    ask_for_samples(request.multisampled);
    bool made = SDL_SetVideoMode(request.width, request.height, info->vfmt->BitsPerPixel, flags) != nullptr;
    if (!made && request.multisampled) {
        ask_for_samples(false);
        made = SDL_SetVideoMode(request.width, request.height, info->vfmt->BitsPerPixel, flags) != nullptr;
    }
    if (!made) return failed(failure, "Couldn't set video mode: ");
    make_wake_descriptor();
    return true;
}

void set_title(const char* title) { SDL_WM_SetCaption(title, title); }

void swap_buffers() { SDL_GL_SwapBuffers(); }

void* gl_function(const char* name) { return SDL_GL_GetProcAddress(name); }

bool pointer_in_window(int& x, int& y) {
    if (!(SDL_GetAppState() & SDL_APPMOUSEFOCUS)) return false;
    SDL_GetMouseState(&x, &y);
    return true;
}

}  // namespace tavro::detail::platform
