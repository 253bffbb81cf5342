// tavro — implementation. Sections: canvas and window, events and timer, mesh, drawing,
// pictures, view, viewer.

#include "OpenGL_lib.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <png.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <utility>

namespace tavro {

namespace {

SDL_TimerID timer_id = nullptr;  // the armed periodic timer, or none

std::string error_line_prefix;  // before each failure line on stderr (error_prefix())

// Writes one failure line on stderr, after the program's prefix.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
    std::fputs(error_line_prefix.c_str(), stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// Units of polygon offset that push the wireframe's black faces behind their own edges,
// measured once per window by depth_step_units().
GLfloat wireframe_offset_units = 1;

Uint32 timer_event(Uint32 interval, void*);

// Written by every SDL_PushEvent of the process (see below), so that a reader asleep on
// the display connection wakes up for an event that another thread pushed; -1 until the
// first window is made.
std::atomic<int> wake_fd{-1};

// Wakes the reading thread if it sleeps on the display connection. Safe on any thread;
// extra wake-ups cost one look at SDL's queue.
void wake_reader() {
    const int fd = wake_fd.load();
    if (fd >= 0) eventfd_write(fd, 1);
}

// The window's title, set by GLcanvas::title(); empty means the program's name.
std::string window_title;

// Whether the window manager may resize the window (GLcanvas::resizable()).
bool window_resizable = true;

// The file descriptor of the window's display connection, on which the reading thread
// sleeps while no event waits; -1 where the video driver offers none (no window yet, or
// a driver without a connection), and SDL's own wait is used instead.
int display_fd = -1;

// One unit of polygon offset is one step of the depth buffer. Up to 24 depth bits that
// step is at least the rounding of single-precision depth values, and one unit is enough.
// Deeper buffers (llvmpipe gives 32 bits) have steps far below that rounding: one unit
// would leave faces that squarely face the viewer at their edges' depth, hiding those
// edges. There the offset is widened to 2^-24 of the depth range.
GLfloat depth_step_units() {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    return bits > 24 ? std::ldexp(1.0f, bits - 24) : 1.0f;
}

}  // namespace

// =======================================================================================
// Canvas and window
// =======================================================================================

namespace {

// Video at start-up. SDL 1.2 left to itself with no display goes down its list of drivers
// to those that draw text on the terminal (writing its control codes even for --help);
// none of them can show an OpenGL window. So with no display and no driver named by the
// user, the canvas names one itself: SDL2's offscreen driver where SDL 1.2 runs over SDL2
// (sdl12-compat), which renders through EGL with no display at all, else SDL's dummy
// driver, which keeps the event stream and timer working and opens no window. A failure
// to start video does not end the process before main(): open() reports it, so that a
// program that never opens the canvas (--help) runs with or without a display.

// Plain data, set before any dynamic initialisation could run (the canvas may be made
// from another file's static initialisation).
bool video_started = true;
char video_start_error[512];         // SDL's error if video did not start
bool video_without_display = false;  // the dummy driver stands in for a missing display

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

const char* video_driver = nullptr;  // the driver named at the last start, or null

void request_gl_attributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// SDL_Init of `flags` with the video driver `driver` (null: SDL's own choice), named in
// the environment only while SDL reads it, so that programs started later make their own
// choice. Requests the window's OpenGL attributes, or records SDL's error for open() (SDL
// 1.2 takes no OpenGL attributes without video). True if video runs.
bool start_sdl(Uint32 flags, const char* driver) {
    if (driver) setenv("SDL_VIDEODRIVER", driver, 1);
    video_driver = driver;
    video_without_display = driver && std::strcmp(driver, "dummy") == 0;
    video_started = SDL_Init(flags) >= 0;
    if (driver) unsetenv("SDL_VIDEODRIVER");
    if (video_started)
        request_gl_attributes();
    else
        std::snprintf(video_start_error, sizeof video_start_error, "%s", SDL_GetError());
    return video_started;
}

// Video moves off screen for a canvas that only makes pictures where SDL has a driver for
// it (sdl12-compat), video runs elsewhere, and the user named no driver.
bool can_move_off_screen() {
    const bool off_screen = video_driver && std::strcmp(video_driver, "offscreen") == 0;
    return video_started && !off_screen && sdl_over_sdl2() && !variable_set("SDL_VIDEODRIVER");
}

// Ends the process with one line on stderr and status 1 if there is no video to open a
// window with.
void exit_if_video_missing() {
    if (!video_started) {
        report("Couldn't initialize SDL: %s\n", video_start_error);
        std::exit(1);
    }
    if (video_without_display) {
        report("No display to open a window on (DISPLAY is not set): run the program on a virtual "
                     "display, such as xvfb-run -a PROGRAM, or with sdl12-compat, which draws without one\n");
        std::exit(1);
    }
}

}  // namespace

GLcanvas& glout = GLcanvas::instance();

GLcanvas& GLcanvas::instance() {
    // Constructed on the first call (during static initialisation, through glout); its
    // destructor is registered at exit after SDL_Quit, so it runs before SDL shuts down.
    static GLcanvas single_inst;
    return single_inst;
}

GLcanvas::GLcanvas() {
    setup_sdl();
    timer_id = nullptr;
}

void GLcanvas::setup_sdl() {
    // SDL's timer service starts with the first timer (see timer()): classic SDL 1.2 runs
    // it as a thread that wakes every millisecond, armed timer or not. A failure to start
    // video is reported by open(): a program that opens no window runs on.
    start_sdl(SDL_INIT_VIDEO, video_driver_to_choose());
    std::atexit(SDL_Quit);
}

void GLcanvas::open_offscreen(int Width, int Height) {
    if (!is_open() && can_move_off_screen()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!start_sdl(SDL_INIT_VIDEO, "offscreen")) start_sdl(SDL_INIT_VIDEO, video_driver_to_choose());
    }
    open(Width, Height);
}

namespace {

// The program's name, as the shell started it (without its folder).
const char* program_name() { return program_invocation_short_name; }

// The display connection of the window that SDL has just made, or -1.
int window_display_fd() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

void apply_title() {
    const char* name = window_title.empty() ? program_name() : window_title.c_str();
    SDL_WM_SetCaption(name, name);
}

}  // namespace

void GLcanvas::open(int Width, int Height) {
    make_window(Width, Height);
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(identity, identity + 16, InvProjMat);
    setup_opengl(identity);
}

void GLcanvas::make_window(int width, int height) {
    // Sizes below one pixel would divide by zero in the projection figures.
    Width = std::max(width, 1);
    Height = std::max(height, 1);
    exit_if_video_missing();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) {
        report("Couldn't get video information: %s\n", SDL_GetError());
        std::exit(1);
    }
    // The window class that window managers and tools match: the program's name, unless
    // the environment names another one.
    setenv("SDL_VIDEO_X11_WMCLASS", program_name(), 0);
    apply_title();
    const Uint32 flags = SDL_OPENGL | (window_resizable ? SDL_RESIZABLE : 0);
    if (!SDL_SetVideoMode(Width, Height, info->vfmt->BitsPerPixel, flags)) {
        report("Couldn't set video mode: %s\n", SDL_GetError());
        std::exit(1);
    }
    if (wake_fd.load() < 0) wake_fd.store(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    display_fd = window_display_fd();
}

void GLcanvas::resize(int width, int height) {
    // The view survives the new window; everything else is set again by setup_opengl(),
    // as SDL may give the new size a new OpenGL context.
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    make_window(width, height);
    setup_opengl(view);
    refresh();
}

int GLcanvas::width() const { return Width; }
int GLcanvas::height() const { return Height; }

void GLcanvas::error_prefix(const std::string& Prefix) { error_line_prefix = Prefix; }

void GLcanvas::title(const std::string& Title) {
    window_title = Title;
    apply_title();
}

void GLcanvas::resizable(bool on) {
    window_resizable = on;
    if (is_open()) resize(Width, Height);
}

void GLcanvas::setup_opengl(const float* view) {
    // OpenGL state contract. Set here whenever the window is made (open, and again at
    // every new size, which may come with a new context) and relied on by every frame:
    // viewport and projection, GL_MODELVIEW as the current matrix mode holding `view`,
    // smooth shading, black clear colour, depth test with the default depth function,
    // counter-clockwise front faces with back faces as the culled side, filled polygons,
    // points of PointSize pixels (changed otherwise only by setPointSize()), light 1 fixed
    // in eye space and colour material for both faces; GL_CULL_FACE and GL_LIGHTING as the
    // draw mode and the lighting switch want them (switched otherwise only by
    // apply_mode_switches()); light 0, GL_NORMALIZE and blending stay off.
    // Every piece of state that a window needs belongs here, nowhere else.
    const float aspect = static_cast<float>(Width) / static_cast<float>(Height);
    glViewport(0, 0, Width, Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double pi = 3.141592653589793;
    fovy = 45;
    fovx = static_cast<float>(std::atan(std::tan(fovy * pi / 180) * Width / Height) * 180 / pi);
    gluPerspective(fovy, aspect, 0.1, 1000);
    DistancePerPixel = static_cast<float>(2 * std::tan(fovy / 180 * pi / 2) / Height);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Given while the model-view matrix is the identity: the light stays fixed relative
    // to the eye, shining from the direction (1, 0, 1).
    const GLfloat LightPosition[4] = {2, 0, 2, 0};
    glLightfv(GL_LIGHT1, GL_POSITION, LightPosition);
    glLoadMatrixf(view);

    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPointSize(PointSize);
    wireframe_offset_units = depth_step_units();

    const GLfloat LightAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat LightDiffuse[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT1, GL_AMBIENT, LightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, LightDiffuse);
    glEnable(GL_LIGHT1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    apply_mode_switches();
}

void GLcanvas::apply_mode_switches() {
    // OpenGL state contract: GL_CULL_FACE is on exactly in the two triangle modes, and
    // GL_LIGHTING exactly in DRAW_TRIANGLES with the lighting switch set.
    if (!is_open()) return;
    const bool triangles = Mode == DRAW_TRIANGLES || Mode == DRAW_WIREFRAME;
    if (triangles)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (Mode == DRAW_TRIANGLES && Lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

// =======================================================================================
// Events and timer
// =======================================================================================

namespace {

// Records sent with post_event(). Each one waits here while a marker (an SDL_USEREVENT
// carrying &post_tag and the record's number) waits in SDL's queue, so that it is read
// in its place among the other events. SDL's queue holds at most 128 events, so 128
// places are enough and nothing is allocated. A record whose marker was taken from the
// queue by other code is passed over when a later marker is read.
char post_tag;

struct Posted {
    std::mutex lock;
    event records[128];
    std::uint32_t numbers[128];
    std::size_t first = 0, count = 0;
    std::uint32_t next_number = 0;
} posted;

bool is_posted(const SDL_Event& se) { return se.type == SDL_USEREVENT && se.user.data1 == &post_tag; }

// Takes the record whose marker carries `number`, and those left before it; false if it
// is gone.
bool take_posted(int number, event& ev) {
    std::lock_guard<std::mutex> hold(posted.lock);
    while (posted.count > 0) {
        const std::size_t at = posted.first;
        posted.first = (posted.first + 1) % 128;
        --posted.count;
        if (posted.numbers[at] == static_cast<std::uint32_t>(number)) {
            ev = posted.records[at];
            return true;
        }
    }
    return false;
}

// Fills `ev` from one SDL event; true if the event is a record of the stream. Key events
// with symbol 0 and every kind that the stream does not report are passed over and leave
// `ev` untouched. SDL_QUIT is not a record: the caller ends the stream on it.
bool fill_record(const SDL_Event& se, event& ev) {
    switch (se.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A key without a symbol (0) is passed over and leaves the record untouched.
        const auto symbol = static_cast<std::int32_t>(se.key.keysym.sym);
        if (symbol == 0) return false;
        ev.type = ev_key;
        ev.keycode = se.type == SDL_KEYUP ? -symbol : symbol;
        return true;
    }
    case SDL_MOUSEMOTION:
        ev.type = ev_mouse;
        ev.pos_x = se.motion.x;
        ev.pos_y = se.motion.y;
        ev.rel_x = se.motion.xrel;
        ev.rel_y = se.motion.yrel;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.type = ev_mouse;
        ev.button = se.button.button * (se.button.state ? 1 : -1);
        ev.pos_x = se.button.x;
        ev.pos_y = se.button.y;
        return true;
    case SDL_USEREVENT:
        if (is_posted(se)) return take_posted(se.user.code, ev);
        ev.type = ev_timer;
        ev.time = se.user.code;
        return true;
    default:
        return false;
    }
}

// The pointer's place in the last mouse record read (for the pick key).
bool pointer_seen = false;
int pointer_x = -1, pointer_y = -1;

void note_pointer(const event& ev) {
    if (ev.type != ev_mouse) return;
    pointer_seen = true;
    pointer_x = ev.pos_x;
    pointer_y = ev.pos_y;
}

// True if reading `se` makes `glout >> ev` return: a record, or the close request.
bool ends_a_read(const SDL_Event& se) {
    event scratch{};
    return se.type == SDL_QUIT || se.type == SDL_USEREVENT || fill_record(se, scratch);
}

// The library's own ticks carry this address in data1, so that a tick taken from the
// queue can be told from an SDL_USEREVENT that other code posted.
char tick_tag;

// Set by the timer thread when it posts a tick, cleared by the reading thread when it
// takes that tick from the queue: while it is set, later periods post nothing.
std::atomic<bool> tick_waiting{false};

void note_tick_read(const SDL_Event& se) {
    if (se.type == SDL_USEREVENT && se.user.data1 == &tick_tag) tick_waiting.store(false);
}

// Sleeps in the kernel until the display connection has input or some thread has pushed
// an event into SDL's queue.
void sleep_until_input() {
    pollfd fds[2] = {{display_fd, POLLIN, 0}, {wake_fd.load(), POLLIN, 0}};
    if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
        eventfd_t count;
        eventfd_read(fds[1].fd, &count);
    }
}

// SDL_WaitEvent without its polling: SDL 1.2 looks at its queue every 10 ms while it
// waits. What SDL already holds is read first; only then does the thread sleep on the
// window's display connection. Without one, SDL's own wait is used.
bool next_sdl_event(SDL_Event& se) {
    if (display_fd < 0 || wake_fd.load() < 0) return SDL_WaitEvent(&se) != 0;
    for (;;) {
        SDL_PumpEvents();  // reads everything the connection holds into SDL's queue
        const int n = SDL_PeepEvents(&se, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (n != 0) return n > 0;
        sleep_until_input();
    }
}

}  // namespace

void GLcanvas::window_event(const SDL_Event& se) {
    // A burst of new sizes (a border being dragged) is made once, at the last size. A size
    // of 0 leaves the choice to the program (some window managers say so): it keeps its own.
    if (se.type == SDL_VIDEORESIZE) {
        SDL_Event last = se;
        while (SDL_PeepEvents(&last, 1, SDL_GETEVENT, SDL_VIDEORESIZEMASK) > 0) {
        }
        if (last.resize.w > 0 && last.resize.h > 0) resize(last.resize.w, last.resize.h);
    }
    if (se.type == SDL_VIDEOEXPOSE) refresh();
}

GLcanvas& GLcanvas::wait_event(event& ev) {
    static const event nullev = {};
    ev = nullev;
    bool got = false;
    while (!got && !quit) {
        SDL_Event se;
        if (!next_sdl_event(se)) {
            quit = true;
            break;
        }
        if (se.type == SDL_QUIT) {
            quit = true;
            break;
        }
        note_tick_read(se);
        got = fill_record(se, ev);
        if (got)
            note_pointer(ev);
        else
            window_event(se);
    }
    return *this;
}

bool GLcanvas::pending() {
    if (quit) return true;
    // SDL holds at most 128 waiting events, so one look sees the whole queue. Events that
    // the stream passes over stay where they are: the next read skips them as usual.
    SDL_Event waiting[128];
    SDL_PumpEvents();
    const int n = SDL_PeepEvents(waiting, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    return std::any_of(waiting, waiting + std::max(n, 0), ends_a_read);
}

namespace {

// SDL's timer service runs only while a timer is armed: classic SDL 1.2 runs it as a
// thread that wakes every millisecond whether a timer is armed or not.
bool start_timer_service() {
    return SDL_WasInit(SDL_INIT_TIMER) || SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
}

void stop_timer_service() {
    if (SDL_WasInit(SDL_INIT_TIMER)) SDL_QuitSubSystem(SDL_INIT_TIMER);
}

}  // namespace

void GLcanvas::timer(int wait) {
    if (timer_id) {
        SDL_RemoveTimer(timer_id);
        timer_id = nullptr;
    }
    if (wait <= 0) {
        stop_timer_service();
        return;
    }
    if (start_timer_service()) timer_id = SDL_AddTimer(static_cast<Uint32>(wait), timer_event, nullptr);
    if (!timer_id) {
        const char* error = SDL_GetError();
        std::cout << "err:" << std::endl << error << std::endl << std::endl;
    }
}

bool GLcanvas::post_event(const event& ev) {
    std::lock_guard<std::mutex> hold(posted.lock);
    if (posted.count == 128) return false;
    SDL_Event marker{};
    marker.type = SDL_USEREVENT;
    marker.user.code = static_cast<int>(posted.next_number);
    marker.user.data1 = &post_tag;
    if (SDL_PushEvent(&marker) != 0) return false;
    const std::size_t at = (posted.first + posted.count) % 128;
    posted.records[at] = ev;
    posted.numbers[at] = posted.next_number++;
    ++posted.count;
    wake_reader();
    return true;
}

namespace {

// Runs on SDL's timer thread: it touches no canvas state and only posts an event, which
// SDL's own locking carries over to the thread that reads the stream; the one thing it
// shares with that thread besides SDL's queue is the atomic tick_waiting. At most one tick
// waits unread: a period that finds the last tick still queued posts nothing, so ticks
// never crowd input out of SDL's queue (a reader that keeps up still gets every tick).
Uint32 timer_event(Uint32 interval, void*) {
    if (tick_waiting.exchange(true)) return interval;
    SDL_Event ev;
    ev.type = SDL_USEREVENT;
    ev.user.code = static_cast<int>(SDL_GetTicks());
    ev.user.data1 = &tick_tag;
    ev.user.data2 = nullptr;
    if (SDL_PushEvent(&ev) == 0)
        wake_reader();
    else
        tick_waiting.store(false);  // queue full: this tick is lost
    return interval;
}

}  // namespace

}  // namespace tavro

// SDL_PushEvent of the whole program (the library's timer, the program's own code on any
// thread) comes here first: SDL's own, then a word to the reader, which may be asleep on
// the display connection, where SDL's queue cannot wake it.
extern "C" int SDL_PushEvent(SDL_Event* event) {
    static const auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_NEXT, "SDL_PushEvent"));
    if (!push) {
        SDL_SetError("SDL_PushEvent not found");
        return -1;
    }
    const int result = push(event);
    if (result == 0) tavro::wake_reader();
    return result;
}

namespace tavro {

// =======================================================================================
// Mesh
// =======================================================================================

namespace {

// Number of vertices that have both a whole position and a whole colour.
std::size_t usable_vertices(const std::vector<float>& positions, const std::vector<float>& colours) {
    return std::min(positions.size(), colours.size()) / 3;
}

inline float* put3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return out + 3;
}

// Three floats of one input vertex (its position or its colour), read into locals once.
// The output arrays are float arrays like the inputs, so the compiler must assume that
// every store may change the input: copying straight from the input pointers would read
// each value again after every store.
struct Triple {
    float x, y, z;
};

inline Triple triple_at(const float* a, std::uint32_t k) {
    const float* p = a + 3 * std::size_t(k);
    return {p[0], p[1], p[2]};
}

inline float* put3(float* out, const Triple& t) { return put3(out, t.x, t.y, t.z); }

inline void put_corners(std::uint32_t* out, std::uint32_t k1, std::uint32_t k2, std::uint32_t k3) {
    out[0] = k1;
    out[1] = k2;
    out[2] = k3;
}

// Corners 1, 2, 3, then 2, 1, 3: the two windings of one input triangle.
inline float* put_both_windings(float* out, const Triple& t1, const Triple& t2, const Triple& t3) {
    return put3(put3(put3(put3(put3(put3(out, t1), t2), t3), t2), t1), t3);
}

}  // namespace

void GLcanvas::setVertices(std::vector<float> InputVertices, std::vector<float> InputColors,
                           std::vector<std::uint32_t> InputIndices, DrawMode InputMode) {
    Mode = InputMode;
    apply_mode_switches();
    const std::size_t usable = usable_vertices(InputVertices, InputColors);

    if (Mode == DRAW_TRIANGLES || Mode == DRAW_WIREFRAME) {
        // Two stored triangles per input triangle, unindexed and parallel: corners
        // 1, 2, 3 with the face normal N, then corners 2, 1, 3 with -N.
        const std::size_t triangles = InputIndices.size() / 3;
        Normals.clear();
        Vertices.clear();
        Colors.clear();
        Normals.resize(18 * triangles);
        Vertices.resize(18 * triangles);
        Colors.resize(18 * triangles);
        float* n = Normals.data();
        float* v = Vertices.data();
        float* c = Colors.data();
        const std::uint32_t* Ind = InputIndices.data();
        std::uint32_t* kept_corners = InputIndices.data();  // the kept triangles' vertex numbers
        const float* pos = InputVertices.data();
        const float* col = InputColors.data();
        for (std::size_t i = 0; i < triangles; ++i, Ind += 3) {
            const std::uint32_t k1 = Ind[0], k2 = Ind[1], k3 = Ind[2];
            if (k1 >= usable || k2 >= usable || k3 >= usable) continue;  // dropped
            if (kept_corners != Ind) put_corners(kept_corners, k1, k2, k3);  // only after a drop
            kept_corners += 3;
            // Positions and normal first, colours after: fewer values live at once, so
            // none of them has to leave a register.
            const Triple p1 = triple_at(pos, k1), p2 = triple_at(pos, k2), p3 = triple_at(pos, k3);
            v = put_both_windings(v, p1, p2, p3);

            // Face normal: (corner 2 - corner 1) x (corner 3 - corner 2).
            const float x1 = p1.x, y1 = p1.y, z1 = p1.z;
            const float x2 = p2.x, y2 = p2.y, z2 = p2.z;
            const float x3 = p3.x, y3 = p3.y, z3 = p3.z;
            float Nx = (y2 - y1) * (z3 - z2) - (z2 - z1) * (y3 - y2);
            float Ny = (z2 - z1) * (x3 - x2) - (x2 - x1) * (z3 - z2);
            float Nz = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
            float len = std::sqrt(Nx * Nx + Ny * Ny + Nz * Nz);
            if (len == 0) len = 1;
            Nx /= len;
            Ny /= len;
            Nz /= len;
            n = put3(put3(put3(n, Nx, Ny, Nz), Nx, Ny, Nz), Nx, Ny, Nz);
            n = put3(put3(put3(n, -Nx, -Ny, -Nz), -Nx, -Ny, -Nz), -Nx, -Ny, -Nz);

            c = put_both_windings(c, triple_at(col, k1), triple_at(col, k2), triple_at(col, k3));
        }
        const std::size_t kept = static_cast<std::size_t>(v - Vertices.data());
        Normals.resize(kept);
        Vertices.resize(kept);
        Colors.resize(kept);
        // Kept for picking, which numbers vertices as the caller does: stored vertex 6t + c
        // (c = 0, 1, 2) is input vertex Corners[3t + c]. The caller's copy is moved, not copied.
        InputIndices.resize(static_cast<std::size_t>(kept_corners - InputIndices.data()));
        Corners = std::move(InputIndices);
        return;
    }

    std::vector<std::uint32_t>().swap(Corners);  // vertex numbers are those of Vertices

    Vertices.assign(InputVertices.begin(), InputVertices.end());
    Colors.assign(InputColors.begin(), InputColors.end());
    Indices.clear();
    if (Mode == DRAW_LINES) {
        // Segments with an end that lacks a position or a colour are dropped whole.
        Indices.reserve(InputIndices.size());
        const std::size_t pairs = InputIndices.size() / 2;
        for (std::size_t s = 0; s < pairs; ++s) {
            const std::uint32_t a = InputIndices[2 * s], b = InputIndices[2 * s + 1];
            if (a < usable && b < usable) {
                Indices.push_back(a);
                Indices.push_back(b);
            }
        }
        if (InputIndices.size() % 2 && InputIndices.back() < usable) Indices.push_back(InputIndices.back());
        return;
    }

    // Points, and every mode value outside the four.
    Indices.reserve(usable);
    for (std::uint32_t k = 0; k < usable; ++k) Indices.push_back(k);
}

// =======================================================================================
// Drawing
// =======================================================================================

namespace {

template <class Array>
const void* start_of(const Array& a) {
    return a.empty() ? nullptr : static_cast<const void*>(a.data());
}

}  // namespace

void GLcanvas::refresh() {
    if (!is_open()) return;
    draw_frame();
    SDL_GL_SwapBuffers();
    // The whole window has just been drawn: damage that SDL reported before needs no
    // other frame.
    SDL_Event exposure;
    while (SDL_PeepEvents(&exposure, 1, SDL_GETEVENT, SDL_VIDEOEXPOSEMASK) > 0) {
    }
}

void GLcanvas::draw_frame() {
    // OpenGL state contract: a frame is drawn into the back buffer; it enables the client
    // arrays it needs and leaves every client array disabled, both faces in GL_FILL and
    // polygon offset off.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, start_of(Vertices));
    glColorPointer(3, GL_FLOAT, 0, start_of(Colors));

    const GLsizei triangle_count = static_cast<GLsizei>(Vertices.size() / 9 * 3);
    switch (Mode) {
    case DRAW_TRIANGLES:
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, start_of(Normals));
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glDisableClientState(GL_NORMAL_ARRAY);
        break;
    case DRAW_WIREFRAME:
        // Black faces pushed back in depth, then the edges at the faces' own depth:
        // edges behind nearer faces fail the depth test.
        glDisableClientState(GL_COLOR_ARRAY);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0, wireframe_offset_units);
        glColor3f(0, 0, 0);
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnableClientState(GL_COLOR_ARRAY);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case DRAW_LINES: {
        const GLsizei line_count = static_cast<GLsizei>(Indices.size() / 2 * 2);
        if (line_count) glDrawElements(GL_LINES, line_count, GL_UNSIGNED_INT, start_of(Indices));
        break;
    }
    default: {
        const GLsizei point_count = static_cast<GLsizei>(Indices.size());
        if (point_count) glDrawElements(GL_POINTS, point_count, GL_UNSIGNED_INT, start_of(Indices));
        break;
    }
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void GLcanvas::setPointSize(float Pixels) {
    constexpr float kLargest = 64;  // a driver that draws no points this large uses its largest
    PointSize = Pixels >= 1 ? std::round(std::min(Pixels, kLargest)) : 1;
    if (is_open()) glPointSize(PointSize);
}

void GLcanvas::lighting(bool on) {
    Lighting = on;
    apply_mode_switches();
}

// =======================================================================================
// Pictures
// =======================================================================================
//
// A picture is the frame that refresh() would present, drawn into the back buffer and
// read from there before any swap: once presented, a frame cannot be read back on every
// driver (Mesa's llvmpipe gives black from the front buffer). The PNG is made in memory
// first and then written whole, so a failure leaves no part of a file behind.

namespace {

// Always false, after one line on stderr naming the file and the reason.
bool picture_failed(const std::string& path, const std::string& reason) {
    report("could not save picture %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

// The back buffer's pixels, 3 bytes each, rows from the bottom up as OpenGL reads them.
std::vector<unsigned char> read_back_buffer(int width, int height) {
    // OpenGL state contract: reads the buffer that frames are drawn into (GL_BACK of a
    // window; sdl12-compat may give a framebuffer object's colour attachment instead,
    // which has no GL_BACK) with rows packed tight, and leaves the read buffer and
    // GL_PACK_ALIGNMENT as it found them.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    GLint alignment = 4;
    GLint read_buffer = GL_BACK;
    GLint draw_buffer = GL_BACK;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(static_cast<GLenum>(draw_buffer));
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadBuffer(static_cast<GLenum>(read_buffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return rgb;
}

// The PNG file of bottom-up RGB rows, or an empty array with libpng's reason in `error`.
std::vector<unsigned char> encode_png(const std::vector<unsigned char>& bottom_up, int width, int height,
                                      std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    // A negative row stride tells libpng that the rows run from the bottom up; the file
    // gets them from the top down.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, bottom_up.data(), stride, nullptr)) {
        error = image.message;
        return {};
    }
    png.resize(size);
    return png;
}

int last_error() { return errno ? errno : EIO; }

std::string reason(int error) { return error ? std::strerror(error) : std::string(); }

// fopen that gives the errno of a failure in `error` (0 once the file is open).
std::FILE* open_file(const std::string& path, const char* mode, int& error) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), mode);
    error = f ? 0 : last_error();
    return f;
}

// Writes `bytes` to `f` and closes it; returns 0 or the errno of the failure. Errors of
// buffered writes show only when the file is closed, so the close is checked too.
int write_and_close(std::FILE* f, const std::vector<unsigned char>& bytes) {
    int error = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = last_error();
    errno = 0;
    if (std::fclose(f) != 0 && !error) error = last_error();
    return error;
}

// Creates the temporary file beside `path`: path.part, or path.part2, path.part3, ...
// while a file of that name exists, so that no file of the user's is overwritten. Gives
// its name in `part` and the errno of a failure in `error`.
std::FILE* create_part_file(const std::string& path, std::string& part, int& error) {
    std::FILE* f = nullptr;
    error = EEXIST;
    for (int n = 1; !f && error == EEXIST && n <= 100; ++n) {
        part = path + ".part" + (n > 1 ? std::to_string(n) : std::string());
        f = open_file(part, "wbx", error);
    }
    return f;
}

// Puts `bytes` in the file `path` whole or not at all; returns the reason of a failure,
// or an empty string. A regular file (or a new one) is written under a temporary name
// beside it and then renamed, so that a failure leaves an existing file as it was. Other
// existing files (devices, pipes) are written in place, and a directory fails to open.
std::string replace_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (path.empty()) return "no file name given";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    int error = 0;
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::FILE* f = open_file(path, "wb", error);
        return reason(f ? write_and_close(f, bytes) : error);
    }
    std::string part;
    std::FILE* f = create_part_file(path, part, error);
    if (!f) return reason(error);
    error = write_and_close(f, bytes);
    if (!error && std::rename(part.c_str(), path.c_str()) != 0) error = last_error();
    if (error) std::remove(part.c_str());
    return reason(error);
}

}  // namespace

bool GLcanvas::screenshot(const std::string& FileName) {
    if (!is_open()) return picture_failed(FileName, "the window is not open (call open() first)");
    draw_frame();
    std::string error;
    const std::vector<unsigned char> png = encode_png(read_back_buffer(Width, Height), Width, Height, error);
    if (png.empty()) return picture_failed(FileName, error);
    error = replace_file(FileName, png);
    return error.empty() || picture_failed(FileName, error);
}

// =======================================================================================
// Picking
// =======================================================================================
//
// The depth of the frame at one pixel, read back before any swap, gives the distance of
// what the pixel shows; OpenGL's own matrices take it back to model coordinates. Only
// that pixel is drawn, and only its depth: the presented frame and the back buffer's
// colours stay as they are.

float GLcanvas::frame_depth_at(int x, int row) {
    // OpenGL state contract: colour writes and lighting off (no colour is kept, so none is
    // worked out) and the scissor box around the one pixel while the frame is drawn; all
    // three are put back as they were. The wireframe is drawn as its faces without their
    // polygon offset: its edges lie on those faces, so the depth is that of the surface
    // the frame shows, without the offset's error.
    GLboolean colour_writes[4];
    GLint box[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_writes);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glScissor(x, row, 1, 1);
    glEnable(GL_SCISSOR_TEST);

    const DrawMode shown = Mode;
    if (Mode == DRAW_WIREFRAME) Mode = DRAW_TRIANGLES;
    draw_frame();
    Mode = shown;
    GLfloat depth = 1;
    glReadPixels(x, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);

    if (!scissor) glDisable(GL_SCISSOR_TEST);
    if (lit) glEnable(GL_LIGHTING);
    glScissor(box[0], box[1], box[2], box[3]);
    glColorMask(colour_writes[0], colour_writes[1], colour_writes[2], colour_writes[3]);
    return depth;
}

namespace {

// The model point at window position (wx, wy) (OpenGL's window coordinates, y up) and
// window depth `depth`, through the current model-view and projection matrices and viewport.
bool unproject(double wx, double wy, double depth, double (&point)[3]) {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    return gluUnProject(wx, wy, depth, model, projection, viewport, &point[0], &point[1], &point[2]) == GL_TRUE;
}

double squared_distance(const float* p, const double (&q)[3]) {
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

// The nearest of the candidates so far: `stored` is its place in the drawn arrays.
struct Nearest {
    double squared = std::numeric_limits<double>::infinity();
    std::size_t stored = 0;
    std::uint32_t vertex = 0;
    void consider(const float* positions, std::size_t j, std::uint32_t number, const double (&q)[3]) {
        const double d = squared_distance(positions + 3 * j, q);
        if (d < squared) squared = d, stored = j, vertex = number;
    }
};

}  // namespace

pick_result GLcanvas::nearest_vertex(const double (&point)[3]) const {
    Nearest n;
    const float* positions = Vertices.data();
    if (Mode == DRAW_TRIANGLES || Mode == DRAW_WIREFRAME) {
        // Stored vertices 6t, 6t+1, 6t+2 are the corners of kept triangle t (the other
        // three are the same corners again).
        const std::size_t triangles = std::min(Vertices.size() / 18, Corners.size() / 3);
        for (std::size_t t = 0; t < triangles; ++t)
            for (std::size_t c = 0; c < 3; ++c) n.consider(positions, 6 * t + c, Corners[3 * t + c], point);
    } else {
        // The drawn index list: segment ends, or every point. It numbers input vertices.
        const std::size_t drawn = Mode == DRAW_LINES ? Indices.size() / 2 * 2 : Indices.size();
        for (std::size_t i = 0; i < drawn; ++i) n.consider(positions, Indices[i], Indices[i], point);
    }
    if (!(n.squared < std::numeric_limits<double>::infinity())) return {};
    const float* colour = Colors.data() + 3 * n.stored;
    return {true,
            static_cast<float>(point[0]),
            static_cast<float>(point[1]),
            static_cast<float>(point[2]),
            n.vertex,
            colour[0],
            colour[1],
            colour[2]};
}

pick_result GLcanvas::pick_pixel(int x, int y) {
    if (!is_open() || x < 0 || y < 0 || x >= Width || y >= Height || Vertices.empty()) return {};
    const int row = Height - 1 - y;  // OpenGL counts rows from the bottom
    const float depth = frame_depth_at(x, row);
    double point[3];
    if (!(depth < 1) || !unproject(x + 0.5, row + 0.5, depth, point)) return {};
    return nearest_vertex(point);
}

// =======================================================================================
// View
// =======================================================================================
//
// Every change of the model-view matrix V is made in two halves: V is multiplied on the
// right by the forward steps, then InvProjMat is brought up to date by loading the
// inverse steps in reverse order onto a pushed identity, multiplying by the old inverse
// and reading the product back. OpenGL does the arithmetic; no matrix is ever inverted.

namespace {

template <class Steps>
void update_inverse(float* InvProjMat, Steps inverse_steps) {
    glPushMatrix();
    glLoadIdentity();
    inverse_steps();
    glMultMatrixf(InvProjMat);
    glGetFloatv(GL_MODELVIEW_MATRIX, InvProjMat);
    glPopMatrix();
}

// Translation by a times column `col` of m (the viewer's axis `col` in model units).
void translate_along(const float* m, int col, float a) {
    glTranslatef(a * m[4 * col], a * m[4 * col + 1], a * m[4 * col + 2]);
}

void rotate_about(const float* m, int col, float angle) {
    glRotatef(angle, m[4 * col], m[4 * col + 1], m[4 * col + 2]);
}

double axis_length(const float* m, int col) {
    const double a = m[4 * col], b = m[4 * col + 1], c = m[4 * col + 2];
    return std::sqrt(a * a + b * b + c * c);
}

}  // namespace

void GLcanvas::rotate_abs_OC(float x, float y, float z) {
    if (!is_open()) return;
    float m[16];
    std::copy(InvProjMat, InvProjMat + 16, m);  // the axes as they stood on entry
    rotate_about(m, 0, x);
    rotate_about(m, 1, y);
    rotate_about(m, 2, z);
    update_inverse(InvProjMat, [&] {
        rotate_about(m, 2, -z);
        rotate_about(m, 1, -y);
        rotate_about(m, 0, -x);
    });
}

void GLcanvas::rotate_abs_Viewer(float x, float y, float z) {
    if (!is_open()) return;
    const float dx = InvProjMat[12], dy = InvProjMat[13], dz = InvProjMat[14];
    glTranslatef(dx, dy, dz);
    update_inverse(InvProjMat, [&] { glTranslatef(-dx, -dy, -dz); });
    rotate_abs_OC(x, y, z);
    glTranslatef(-dx, -dy, -dz);
    update_inverse(InvProjMat, [&] { glTranslatef(dx, dy, dz); });
}

void GLcanvas::rotate_abs_Viewer_pixel(float x, float y) {
    rotate_abs_Viewer(static_cast<float>(static_cast<double>(x) / Height * fovy * 2),
                      static_cast<float>(static_cast<double>(y) / Width * fovx * 2), 0);
}

void GLcanvas::rotate_rel_OC(float x, float y, float z) {
    if (!is_open()) return;
    glRotatef(x, 1, 0, 0);
    glRotatef(y, 0, 1, 0);
    glRotatef(z, 0, 0, 1);
    update_inverse(InvProjMat, [&] {
        glRotatef(-z, 0, 0, 1);
        glRotatef(-y, 0, 1, 0);
        glRotatef(-x, 1, 0, 0);
    });
}

void GLcanvas::translate_rel(float x, float y, float z) {
    if (!is_open()) return;
    glTranslatef(x, y, z);
    update_inverse(InvProjMat, [&] { glTranslatef(-x, -y, -z); });
}

void GLcanvas::translate_abs(float x, float y, float z) {
    if (!is_open()) return;
    float m[16];
    std::copy(InvProjMat, InvProjMat + 16, m);
    translate_along(m, 0, x);
    translate_along(m, 1, y);
    translate_along(m, 2, z);
    update_inverse(InvProjMat, [&] {
        translate_along(m, 2, -z);
        translate_along(m, 1, -y);
        translate_along(m, 0, -x);
    });
}

void GLcanvas::translate_abs_pixel(float x, float y) {
    if (!is_open()) return;
    float M[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, M);
    const float ZDistance = -M[14];
    const float X = static_cast<float>(static_cast<double>(x) * ZDistance * DistancePerPixel / axis_length(InvProjMat, 0));
    const float Y = static_cast<float>(static_cast<double>(y) * ZDistance * DistancePerPixel / axis_length(InvProjMat, 1));
    translate_abs(X, Y, 0);
}

// =======================================================================================
// Viewer
// =======================================================================================

void GLcanvas::mouseEventHandler(const event& ev) {
    if (ev.type != ev_mouse) return;
    switch (ev.button) {
    case btn_left: LeftButtonHeldDown = true; break;
    case btn_middle: MiddleButtonHeldDown = true; break;
    case btn_right: RightButtonHeldDown = true; break;
    case btn_wheelup: translate_abs(0, 0, 1); break;
    case btn_wheeldown: translate_abs(0, 0, -1); break;
    case -btn_left: LeftButtonHeldDown = false; break;
    case -btn_middle: MiddleButtonHeldDown = false; break;
    case -btn_right: RightButtonHeldDown = false; break;
    default: break;
    }
    if (ev.button != 0) return;

    if (LeftButtonHeldDown && RightButtonHeldDown) {
        rotate_abs_Viewer_pixel(static_cast<float>(-0.5 * ev.rel_y), static_cast<float>(-0.5 * ev.rel_x));
        return;
    }
    if (LeftButtonHeldDown)
        rotate_abs_OC(static_cast<float>(0.5 * ev.rel_y), static_cast<float>(0.5 * ev.rel_x), 0);
    if (MiddleButtonHeldDown) rotate_abs_OC(0, 0, static_cast<float>(-0.5 * ev.rel_x));
    if (RightButtonHeldDown)
        translate_abs_pixel(static_cast<float>(ev.rel_x), static_cast<float>(-ev.rel_y));
}

namespace {

// tavro-0001.png, tavro-0002.png, ...: the first of these names that no file in the
// current directory has.
std::string first_free_picture_name() {
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tavro-%04d.png", n);
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

// The viewer's picture key: the picture goes to the current directory, the place where
// a program run from a shell leaves its files.
void save_numbered_picture(GLcanvas& canvas) {
    const std::string name = first_free_picture_name();
    if (canvas.screenshot(name)) std::cout << "saved picture " << name << std::endl;
}

// The viewer's pick key: what is under the pointer, as one line on stdout.
void print_pick(pick_result p, const std::function<void(pick_result&)>& to_user) {
    if (!p.hit) {
        std::cout << "point none" << std::endl;
        return;
    }
    if (to_user) to_user(p);
    char line[160];
    std::snprintf(line, sizeof line, "point %.7g %.7g %.7g vertex %u colour %.7g %.7g %.7g", p.x, p.y, p.z,
                  static_cast<unsigned>(p.vertex), p.r, p.g, p.b);
    std::cout << line << std::endl;
}

// Where the pointer was last seen: the last mouse record read from the stream, or
// before the first one where SDL saw it last inside the window; (-1, -1) outside.
void pointer_position(int& x, int& y) {
    if (pointer_seen) {
        x = pointer_x;
        y = pointer_y;
        return;
    }
    x = y = -1;
    if (SDL_GetAppState() & SDL_APPMOUSEFOCUS) SDL_GetMouseState(&x, &y);
}

// The viewer's key table: what each key does, the key symbols that do it and the words
// that document it. viewer_keys() and keyEventHandler() both read it.
enum class ViewerAction { lighting, wireframe, picture, pick, larger, smaller };

struct ViewerKey {
    ViewerAction action;
    SDLKey symbols[3];  // SDLK_UNKNOWN where a key has fewer
    key_binding words;
};

const ViewerKey kViewerKeys[] = {
    {ViewerAction::lighting, {SDLK_l}, {"l", "lighting on and off (it shows on filled triangles)"}},
    {ViewerAction::wireframe, {SDLK_w}, {"w", "filled triangles or the hidden-line wireframe"}},
    {ViewerAction::picture, {SDLK_p},
     {"p", "save the picture as tavro-0001.png, tavro-0002.png... (the first free name) in the current "
           "directory, and print \"saved picture <name>\""}},
    {ViewerAction::pick, {SDLK_i},
     {"i", "print what is under the pointer: point X Y Z vertex N colour R G B, or point none over the "
           "background"}},
    {ViewerAction::larger, {SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS}, {"+ =", "points one pixel larger (also the keypad's +)"}},
    {ViewerAction::smaller, {SDLK_MINUS, SDLK_KP_MINUS}, {"-", "points one pixel smaller (also the keypad's -)"}},
};

// The row of a key press, or null.
const ViewerKey* viewer_key_for(std::int32_t keycode) {
    for (const ViewerKey& key : kViewerKeys)
        for (SDLKey symbol : key.symbols)
            if (symbol != SDLK_UNKNOWN && keycode == symbol) return &key;
    return nullptr;
}

}  // namespace

const std::vector<key_binding>& viewer_keys() {
    static const std::vector<key_binding> table = [] {
        std::vector<key_binding> words;
        for (const ViewerKey& key : kViewerKeys) words.push_back(key.words);
        return words;
    }();
    return table;
}

bool GLcanvas::keyEventHandler(const event& ev, const std::function<void(pick_result&)>& to_user) {
    const ViewerKey* key = ev.type == ev_key ? viewer_key_for(ev.keycode) : nullptr;
    if (!key) return false;
    int x, y;
    switch (key->action) {
    case ViewerAction::lighting: lighting(!Lighting); break;
    case ViewerAction::wireframe:
        if (Mode != DRAW_TRIANGLES && Mode != DRAW_WIREFRAME) break;
        Mode = Mode == DRAW_WIREFRAME ? DRAW_TRIANGLES : DRAW_WIREFRAME;
        apply_mode_switches();
        break;
    case ViewerAction::picture: save_numbered_picture(*this); break;
    case ViewerAction::pick:
        pointer_position(x, y);
        print_pick(pick_pixel(x, y), to_user);
        break;
    case ViewerAction::larger: setPointSize(PointSize + 1); break;
    case ViewerAction::smaller: setPointSize(PointSize - 1); break;
    }
    return true;
}

void GLcanvas::show() { show(nullptr); }

void GLcanvas::show(const std::function<void(pick_result&)>& to_user) {
    if (!is_open()) return;
    translate_abs(0, 0, -6);
    rotate_abs_OC(0, 0, 0);
    refresh();
    lighting(true);

    // Every record is handled in order; a frame is drawn once no more input waits, so a
    // frame that the next waiting record would replace at once is never drawn.
    event ev;
    while (glout >> ev) {
        mouseEventHandler(ev);
        keyEventHandler(ev, to_user);
        if (!pending()) refresh();
    }
}

}  // namespace tavro
