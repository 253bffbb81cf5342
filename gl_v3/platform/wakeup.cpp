// Waking the reader. The reading thread sleeps in poll() on the window's display
// connection and on an eventfd; anything that puts an event into SDL's queue from
// another thread writes the eventfd, since SDL's queue itself cannot wake a thread that
// sleeps on the connection.

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <atomic>

#include "platform/platform.h"

namespace tavro::detail::platform {

namespace {

// -1 until the first window is made. Shared with every thread that pushes events (the
// timer's, the program's own), hence atomic; it lives here, not in the canvas, because
// SDL_PushEvent below may be called before the canvas exists.
std::atomic<int> wake_fd{-1};

}  // namespace

void make_wake_descriptor() {
    if (wake_fd.load() < 0) wake_fd.store(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

void wake_reader() {
    // Extra wake-ups cost one look at SDL's queue.
    const int fd = wake_fd.load();
    if (fd >= 0) eventfd_write(fd, 1);
}

bool can_sleep_on(int display_fd) { return display_fd >= 0 && wake_fd.load() >= 0; }

void sleep_until_input(int display_fd) {
    pollfd fds[2] = {{display_fd, POLLIN, 0}, {wake_fd.load(), POLLIN, 0}};
    if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
        eventfd_t count;
        eventfd_read(fds[1].fd, &count);
    }
}

int window_display_fd() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

}  // namespace tavro::detail::platform

// SDL_PushEvent of the program's own code comes here first, where the dynamic linker
// finds this definition before SDL's: always with the static library, and with the
// shared one when the program names tavro before SDL. SDL's own push, then a word to the
// reader. The library's own pushes (ticks, post_event()) wake the reader themselves and
// do not depend on this.
extern "C" int SDL_PushEvent(SDL_Event* event) {
    static const auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_NEXT, "SDL_PushEvent"));
    if (!push) {
        SDL_SetError("SDL_PushEvent not found");
        return -1;
    }
    const int result = push(event);
    if (result == 0) tavro::detail::platform::wake_reader();
    return result;
}
