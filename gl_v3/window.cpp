// The window: open(), its size, title and resizing, and the OpenGL state that every
// frame relies on.

#include <SDL.h>
#include <SDL_opengl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "internal.h"

namespace tavro {

namespace {

// The program's name, as the shell started it (without its folder).
const char* program_name() { return program_invocation_short_name; }

void apply_title(const detail::WindowState& w) {
    const char* name = w.title.empty() ? program_name() : w.title.c_str();
    SDL_WM_SetCaption(name, name);
}

// The samples a pixel that the next window asks for: 4 (what Mesa's software renderer
// offers) or none, SDL's default.
void ask_for_samples(bool smooth) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, smooth ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, smooth ? 4 : 0);
}

// Makes the window (or makes it again) at width x height pixels, at least 1 x 1: sizes
// below one pixel would divide by zero in the projection figures.
void make_window(detail::CanvasState& s, int width, int height) {
    detail::WindowState& w = s.window;
    ++w.made;
    w.width = std::max(width, 1);
    w.height = std::max(height, 1);
    detail::exit_if_video_missing(s);
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) {
        detail::report(s, "Couldn't get video information: %s\n", SDL_GetError());
        std::exit(1);
    }
    // The window class that window managers and tools match: the program's name, unless
    // the environment names another one.
    setenv("SDL_VIDEO_X11_WMCLASS", program_name(), 0);
    apply_title(w);
    const Uint32 flags = SDL_OPENGL | (w.resizable ? SDL_RESIZABLE : 0);
    // Smooth edges ask for a multisampled window; where the GL has none, the window is
    // made without (pictures are smoothed all the same, see framebuffer.cpp).
    ask_for_samples(s.drawing.smooth_edges);
    bool made = SDL_SetVideoMode(w.width, w.height, info->vfmt->BitsPerPixel, flags) != nullptr;
    if (!made && s.drawing.smooth_edges) {
        ask_for_samples(false);
        made = SDL_SetVideoMode(w.width, w.height, info->vfmt->BitsPerPixel, flags) != nullptr;
    }
    if (!made) {
        detail::report(s, "Couldn't set video mode: %s\n", SDL_GetError());
        std::exit(1);
    }
    detail::make_wake_descriptor();
    w.display_fd = detail::window_display_fd();
}

// The projection figures of a window of w.width x w.height pixels.
void set_figures(detail::WindowState& w) {
    const double pi = 3.141592653589793;
    w.fovy = 45;
    w.fovx = static_cast<float>(std::atan(std::tan(w.fovy * pi / 180) * w.width / w.height) * 180 / pi);
    w.distance_per_pixel = static_cast<float>(2 * std::tan(w.fovy / 180 * pi / 2) / w.height);
}

void setup_opengl(detail::CanvasState& s) {
    // OpenGL state contract. Set here whenever the window is made (open, and again at
    // every new size, which may come with a new context) and relied on by every frame:
    // viewport and projection, GL_MODELVIEW as the current matrix mode holding the view,
    // smooth shading, the background as the clear colour (black until background() sets
    // another; changed otherwise only by background()), depth test with the default depth function,
    // counter-clockwise front faces with back faces as the culled side, filled polygons,
    // points of the point size (changed otherwise only by setPointSize()), light 1 fixed
    // in eye space and colour material for both faces; GL_CULL_FACE and GL_LIGHTING as the
    // draw mode and the lighting switch want them (switched otherwise only by
    // apply_mode_switches()); GL_MULTISAMPLE on exactly while smooth edges are on (it acts
    // only in a multisampled window or picture; changed otherwise only by smooth_edges());
    // GL_RESCALE_NORMAL on; light 0, GL_NORMALIZE and blending stay off.
    // Every piece of state that a window needs belongs here, nowhere else.
    detail::WindowState& w = s.window;
    set_figures(w);
    const float aspect = static_cast<float>(w.width) / static_cast<float>(w.height);
    glViewport(0, 0, w.width, w.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(w.fovy, aspect, 0.1, 1000);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Given while the model-view matrix is the identity: the light stays fixed relative
    // to the eye, shining from the direction (1, 0, 1).
    const GLfloat LightPosition[4] = {2, 0, 2, 0};
    glLightfv(GL_LIGHT1, GL_POSITION, LightPosition);
    detail::load_view(s);

    glShadeModel(GL_SMOOTH);
    detail::apply_background(s);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPointSize(s.drawing.point_size);
    s.drawing.wireframe_offset_units = detail::depth_step_units();

    const GLfloat LightAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat LightDiffuse[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT1, GL_AMBIENT, LightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, LightDiffuse);
    glEnable(GL_LIGHT1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Normals are unit length in model units; a view that fit_view() scaled would scale
    // them too, and the light with them. Exact for a view without scale.
    glEnable(GL_RESCALE_NORMAL);
    detail::apply_mode_switches(s);
    detail::apply_smooth_edges(s);
}

}  // namespace

namespace detail {

void apply_mode_switches(const CanvasState& s) {
    // OpenGL state contract: GL_CULL_FACE is on exactly in the two triangle modes, and
    // GL_LIGHTING exactly in DRAW_TRIANGLES with the lighting switch set.
    if (!s.window.is_open()) return;
    if (s.mesh.triangles())
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (s.mesh.mode == DRAW_TRIANGLES && s.drawing.lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

}  // namespace detail

void GLcanvas::open(int Width, int Height) {
    make_window(*state, Width, Height);
    detail::start_view(*state);
    setup_opengl(*state);
}

void GLcanvas::open_offscreen(int Width, int Height) {
    detail::move_video_off_screen(*state);
    open(Width, Height);
}

namespace detail {

void resize(GLcanvas& canvas, CanvasState& s, int width, int height) {
    // The view survives the new window; everything else is set again, as SDL may give the
    // new size a new OpenGL context.
    make_window(s, width, height);
    setup_opengl(s);
    canvas.refresh();
}

void window_event(GLcanvas& canvas, CanvasState& s, const SDL_Event& se) {
    // A burst of new sizes (a border being dragged) is made once, at the last size. A size
    // of 0 leaves the choice to the program (some window managers say so): it keeps its own.
    if (se.type == SDL_VIDEORESIZE) {
        SDL_Event last = se;
        take_queued(SDL_VIDEORESIZEMASK, last);
        if (last.resize.w > 0 && last.resize.h > 0) resize(canvas, s, last.resize.w, last.resize.h);
    }
    if (se.type == SDL_VIDEOEXPOSE) canvas.refresh();
}

}  // namespace detail

int GLcanvas::width() const { return state->window.width; }
int GLcanvas::height() const { return state->window.height; }

void GLcanvas::title(const std::string& Title) {
    state->window.title = Title;
    apply_title(state->window);
}

void GLcanvas::resizable(bool on) {
    state->window.resizable = on;
    if (state->window.is_open()) detail::resize(*this, *state, state->window.width, state->window.height);
}

}  // namespace tavro
