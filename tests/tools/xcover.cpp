// Covers part of the screen with a plain window, then removes it: what another window
// passing over a window does to it. Prints "covered" once the cover is on the screen and
// removes it when its standard input ends. The cover is an override-redirect window, so a
// window manager neither moves nor decorates it.
// Usage: tavro_xcover X Y WIDTH HEIGHT
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const unsigned w = static_cast<unsigned>(std::atoi(argv[3])), h = static_cast<unsigned>(std::atoi(argv[4]));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00c08040;  // a colour no test picture has
    const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput(dpy, cover, ExposureMask);
    XMapRaised(dpy, cover);
    XEvent ev;
    XWindowEvent(dpy, cover, ExposureMask, &ev);  // on the screen now
    XSync(dpy, False);
    std::printf("covered\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
