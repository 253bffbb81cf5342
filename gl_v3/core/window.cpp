// The window: open(), its size, title and resizing, and the figures that follow its size.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/output.h"
#include "core/core.h"
#include "platform/platform.h"
#include "render/renderer.h"

namespace tavro {

namespace {

// The program's name, as the shell started it (without its folder).
const char* program_name() { return program_invocation_short_name; }

const char* title_of(const detail::WindowState& w) { return w.title.empty() ? program_name() : w.title.c_str(); }

// Ends the process with one line and status 1 when there is no video to make a window.
void exit_if_video_missing(const detail::CanvasState& s) {
    if (!s.video.started) {
        if (s.video.display.empty())
            detail::report(s, "Couldn't initialize SDL: %s\n", s.video.start_error.c_str());
        else
            detail::report(s,
                           "Couldn't open the display %s named by DISPLAY: no X server there accepted a connection "
                           "(SDL: %s)\n",
                           s.video.display.c_str(), s.video.start_error.c_str());
        std::exit(1);
    }
    if (s.video.without_display) {
        detail::report(s,
                       "No display to open a window on (DISPLAY is not set): run the program on a virtual "
                       "display, such as xvfb-run -a PROGRAM, or with sdl12-compat, which draws without one\n");
        std::exit(1);
    }
}

// Makes the window (or makes it again) at width x height pixels, at least 1 x 1: sizes
// below one pixel would divide by zero in the projection figures. Smooth edges ask for
// a multisampled window; where the GL has none, the window is made without (pictures are
// smoothed all the same).
void make_window(detail::CanvasState& s, int width, int height) {
    detail::WindowState& w = s.window;
    ++w.made;
    w.width = std::max(width, 1);
    w.height = std::max(height, 1);
    exit_if_video_missing(s);
    if (s.renderer) s.renderer->window_going();  // the context may go with the old window
    const detail::platform::WindowRequest request{w.width, w.height, w.resizable, s.drawing.smooth_edges,
                                                  title_of(w), program_name()};
    detail::platform::WindowFailure failure;
    if (!detail::platform::make_window(request, failure)) {
        detail::report(s, "%s\n", failure.line.c_str());
        std::exit(1);
    }
    w.display_fd = detail::platform::window_display_fd();
}

// The perspective projection of `fovy` degrees vertically, `aspect` (width / height),
// near 0.1 and far 1000, as the GL holds it (single precision).
void set_projection(double (&m)[16], double fovy, double aspect) {
    const double near = 0.1, far = 1000;
    const double half = fovy / 2 * 3.141592653589793 / 180;
    const double cotangent = std::cos(half) / std::sin(half);
    std::fill(m, m + 16, 0.0);
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(far + near) / (far - near);
    m[11] = -1;
    m[14] = -2 * near * far / (far - near);
    for (double& v : m) v = static_cast<float>(v);
}

// The projection figures of a window of w.width x w.height pixels.
void set_figures(detail::WindowState& w) {
    const double pi = 3.141592653589793;
    w.fovy = 45;
    w.fovx = static_cast<float>(std::atan(std::tan(w.fovy * pi / 180) * w.width / w.height) * 180 / pi);
    w.distance_per_pixel = static_cast<float>(2 * std::tan(w.fovy / 180 * pi / 2) / w.height);
    const float aspect = static_cast<float>(w.width) / static_cast<float>(w.height);
    set_projection(w.projection, w.fovy, aspect);
}

// The renderer of a new window: the one chosen for the first window's context.
void set_up_renderer(detail::CanvasState& s) {
    if (!s.renderer) s.renderer = detail::make_renderer();
    set_figures(s.window);
    s.renderer->window_made(s);
    detail::hand_scene_to_renderer(s);
}

}  // namespace

void GLcanvas::open(int Width, int Height) {
    make_window(*state, Width, Height);
    detail::start_view(*state);
    set_up_renderer(*state);
}

void GLcanvas::open_offscreen(int Width, int Height) {
    detail::platform::move_video_off_screen(state->video, state->window.is_open());
    open(Width, Height);
}

namespace detail {

void resize(GLcanvas& canvas, CanvasState& s, int width, int height) {
    // The view survives the new window; everything else is set again, as the platform may
    // give the new size a new OpenGL context.
    make_window(s, width, height);
    set_up_renderer(s);
    canvas.refresh();
}

}  // namespace detail

const char* GLcanvas::renderer() const { return state->renderer ? state->renderer->name() : ""; }

int GLcanvas::width() const { return state->window.width; }
int GLcanvas::height() const { return state->window.height; }

void GLcanvas::title(const std::string& Title) {
    state->window.title = Title;
    detail::platform::set_title(title_of(state->window));
}

void GLcanvas::resizable(bool on) {
    state->window.resizable = on;
    if (state->window.is_open()) detail::resize(*this, *state, state->window.width, state->window.height);
}

}  // namespace tavro
