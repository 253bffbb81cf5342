// tavro — one OpenGL window, a stream of input events, a scene of meshes, mouse navigation.
//
// Usage, in ten lines:
//
//     #include <OpenGL_lib.h>
//     using namespace tavro;
//     int main() {
//         glout.open(640, 480);                          // the window (640 x 480 pixels)
//         glout.setVertices({0,0,0, 1,0,0, 0,1,0},       // positions, (x, y, z) per vertex
//                           {1,0,0, 0,1,0, 0,0,1},       // colours, (r, g, b) from 0 to 1
//                           {0, 1, 2}, DRAW_TRIANGLES);  // indices, three per triangle
//         glout.show();                                  // mouse navigation until closed
//     }
//
// Or run your own loop instead of show():
//
//     event ev;
//     while (glout >> ev) {                              // blocks; ends when the window closes
//         if (ev.type == ev_key && ev.keycode == 'q') break;
//         glout.mouseEventHandler(ev);                   // the built-in navigation, if wanted
//         glout.keyEventHandler(ev);                     // and the viewer's keys (l, s, w, a, p, i, + -)
//         if (!glout.pending()) glout.refresh();         // draw once the waiting input is read
//     }
//
// What a pixel shows: glout.pick_pixel(ev.pos_x, ev.pos_y) gives the point of the mesh
// under a mouse record's position (or hit = false over the background) with the nearest
// vertex's number and colour; in show() the key 'i' prints it.
//
// The window. While the stream is read (show(), or a loop like the one above), the
// library looks after the window by itself, without a record for the program: a picture
// damaged by another window, an icon or the screen's edge is drawn again at once; a window
// that the user resizes or maximises gets the picture at its new size (see resizable());
// the title is the program's name unless title() sets another. A waiting read sleeps in
// the kernel: while no input arrives and no timer is armed, no thread of the process wakes
// up, and input is taken the moment it arrives.
//
// Keeping up with the mouse. A mouse reports about 125 motions a second, and a frame of a
// large mesh takes longer than 8 ms, so input arrives faster than frames can follow.
// Reading every record that waits and then drawing one frame (show() does that, and so
// does the loop above through pending()) keeps the picture at most about two frames
// behind the hand, with every record handled in order.
// SDL keeps at most 128 waiting events and silently drops the rest, whatever they are:
// button releases, key presses, the close request. 128 events are about one second of a
// 125 Hz mouse, so no single frame (or other work between two reads) may take longer
// than about one second while the mouse moves. Beyond that, draw less while the user
// navigates: a coarser mesh, DRAW_TRIANGLES rather than the costlier DRAW_WIREFRAME, or
// a smaller window; and split long work of your own into pieces that each end with a
// read of the waiting records.
//
// Pictures without a screen (a server, CI, ssh): open_offscreen() (or open()) and
// screenshot() with no show() and no loop; the program never waits for input:
//
//     glout.open_offscreen(320, 240);                    // the picture's size
//     glout.setVertices(...);
//     glout.translate_abs(0, 0, -5);                     // the model in front of the eye
//     return glout.screenshot("picture.png") ? 0 : 1;
//
// With no display (DISPLAY unset) the canvas draws off screen where the SDL in use can:
// sdl12-compat (SDL 1.2 over SDL2) does, through SDL2's offscreen driver (EGL), with no X
// server at all. Classic SDL 1.2 cannot: there open() ends the program with one line
// saying so; run it on a virtual display (xvfb-run -a PROGRAM). examples/picture.cpp is
// a whole program.
//
// The canvas exists before main() starts: `glout` is the one GLcanvas of the process and
// SDL is already initialised when main() runs. Everything here is declared in namespace
// tavro. The names mix styles on purpose (setVertices, wait_event, DRAW_POINTS, ev_key,
// rotate_abs_OC): they are the library's established interface and are kept as they are.
//
// Threads: every operation belongs to the thread that runs main() and reads the event
// stream; only the library's own timer callback runs elsewhere, and it only posts events.
// Another thread of the program sends records of its own with post_event(), which wakes
// the reading thread however the program is linked (SDL_PushEvent wakes it only in some
// link orders: see post_event()).
//
// This header needs nothing but the C++ standard library: SDL and OpenGL stay inside the
// library, so a program that only uses tavro compiles without their headers.
//
// Building with it, once installed (cmake --install): in CMake, find_package(tavro) (or
// find_package(tavro 0.2) to ask for a version) and target_link_libraries(prog PRIVATE
// tavro::tavro); otherwise `pkg-config --cflags --libs tavro`, for the static libtavro.a
// and the shared libtavro.so alike.

#ifndef TAVRO_OPENGL_LIB_H
#define TAVRO_OPENGL_LIB_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The library's version, major.minor.patch. These three lines are the only place where
// it is written: the build reads it from here, so the CMake package version, the
// pkg-config version and the shared library's version always match these numbers.
// A program can test them at compile time:
//     static_assert(TAVRO_VERSION_MAJOR == 0 && TAVRO_VERSION_MINOR >= 2, "tavro 0.2 or later");
// find_package(tavro X.Y) accepts an installed X.Y.z of any patch level z, and no other
// major.minor.
#define TAVRO_VERSION_MAJOR 0
#define TAVRO_VERSION_MINOR 2
#define TAVRO_VERSION_PATCH 0

namespace tavro {

// ---------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------

// The kind of an event record, stored in event::type. No kind has the value 0. The
// library never makes ev_user records: that kind is the program's own, for records it
// sends itself with post_event() (a worker thread telling the reader that its work is
// done, say).
enum event_type { ev_key = 1, ev_mouse = 2, ev_timer = 3, ev_user = 4 };

// Mouse button numbers as SDL 1.2 reports them; higher numbers (extra buttons) arrive
// unchanged, outside this enum. One wheel notch is a press and a release of 4 or 5.
enum button_t { btn_left = 1, btn_middle = 2, btn_right = 3, btn_wheelup = 4, btn_wheeldown = 5 };

// Key codes, as event::keycode gives them (negated on release). A key that types a
// character (letters, digits, signs, the space bar) has the code of its character without
// Shift, so a program compares with 'q' or ' '; the other keys have the names below.
// The values are SDL 1.2's key symbols.
enum key_code {
    key_backspace = 8, key_tab = 9, key_return = 13, key_escape = 27, key_space = 32, key_delete = 127,
    key_kp0 = 256, key_kp1, key_kp2, key_kp3, key_kp4, key_kp5, key_kp6, key_kp7, key_kp8, key_kp9,
    key_kp_period = 266, key_kp_divide, key_kp_multiply, key_kp_minus, key_kp_plus, key_kp_enter, key_kp_equals,
    key_up = 273, key_down, key_right, key_left, key_insert, key_home, key_end, key_page_up, key_page_down,
    key_f1 = 282, key_f2, key_f3, key_f4, key_f5, key_f6, key_f7, key_f8, key_f9, key_f10, key_f11, key_f12,
    key_f13, key_f14, key_f15,
    key_right_shift = 303, key_left_shift, key_right_ctrl, key_left_ctrl, key_right_alt, key_left_alt,
};

// One input record, filled by `glout >> ev`. Fields that the kind does not use are 0.
//
//   kind            keycode   pos_x, pos_y       button    time         rel_x, rel_y
//   key press       +symbol   0                  0         0            0
//   key release     -symbol   0                  0         0            0
//   mouse motion    0         pointer position   0         0            movement
//   button press    0         pointer position   +number   0            0
//   button release  0         pointer position   -number   0            0
//   timer tick      0         0                  0         tick count   0
//
// keycode: the key's code (key_code below: a letter, digit or sign key is its character
//          in lower case, 'a' is 97, 'l' is 108); Shift and the other modifiers are not
//          reported, so Shift+l is 108 as well.
// pos_x, pos_y: window pixels, origin at the top left corner, y growing downward.
// rel_x, rel_y: pixels moved since the previous motion report; right and down positive.
// time: SDL's millisecond tick count (since SDL started) when the tick was posted.
// A mouse record with button 0 is a motion record.
struct event {
    std::int32_t keycode;
    std::int32_t pos_x;
    std::int32_t pos_y;
    std::int32_t button;
    std::int32_t time;
    std::int32_t type;
    std::int32_t rel_x;
    std::int32_t rel_y;
};

// ---------------------------------------------------------------------------------------
// Mesh
// ---------------------------------------------------------------------------------------

// How setVertices reads the index array and how refresh draws the mesh.
//
//   DRAW_POINTS     every vertex is a point; the index array is not read
//   DRAW_LINES      every pair of indices is a line segment
//   DRAW_TRIANGLES  every triple of indices is a filled triangle, drawn from both sides,
//                   lit when lighting is on
//   DRAW_WIREFRAME  the same triangles as faces in the background's colour (black unless
//                   background() sets another) with edges in the vertex colours;
//                   edges hidden behind nearer faces are not drawn; never lit
//
//   DRAW_SURFACE_EDGES  meshes of the scene only (add_mesh()): the filled triangles,
//                   lit as DRAW_TRIANGLES, with their edges drawn over them in the
//                   style's edge colour
//
// Any other value (and DRAW_SURFACE_EDGES, for setVertices) is kept as given and drawn
// as DRAW_POINTS.
enum DrawModeType : std::int32_t {
    DRAW_POINTS = 0,
    DRAW_LINES = 1,
    DRAW_TRIANGLES = 2,
    DRAW_WIREFRAME = 3,
    DRAW_SURFACE_EDGES = 4
};
typedef DrawModeType DrawMode;  // the name that setVertices takes

// Where the light of lit triangles comes from (see GLcanvas::light()).
enum light_place {
    light_beside = 1,  // from the direction (1, 0, 1) in eye space, the right front (the default)
    light_at_eye       // from the eye, along the line of sight
};

// The standard views of GLcanvas::standard_view(): the side of the model that faces the
// viewer.
enum view_side {
    view_front = 1,  // the model's +z side (the view that open() leaves)
    view_back,       // -z
    view_left,       // -x
    view_right,      // +x
    view_top,        // +y
    view_bottom,     // -y
    view_three_quarter
};

// What a window pixel shows, as pick_pixel finds it. All fields are 0 when hit is false.
struct pick_result {
    bool hit;              // true: the pixel shows a point of the mesh; false: the background
    float x, y, z;         // that point, in model units (the coordinates given to setVertices)
    std::uint32_t vertex;  // the mesh vertex nearest to it, numbered as given to setVertices
    float r, g, b;         // that vertex's colour, from 0 to 1
    std::uint32_t mesh;    // the mesh it belongs to: 0 for the canvas's own (setVertices),
                           // else the number add_mesh() gave; its vertex is numbered as
                           // given there, its point is in the scene's coordinates
};

// A mesh of the scene, as add_mesh() numbers it: from 1 up, never used twice in a run.
// 0 is the canvas's own mesh (setVertices) and no mesh of the scene.
typedef std::uint32_t mesh_id;

// How a mesh of the scene is drawn (see add_mesh() and set_mesh_style()).
struct mesh_style {
    // DRAW_POINTS, DRAW_LINES, or one of the three triangle modes (DRAW_TRIANGLES,
    // DRAW_WIREFRAME, DRAW_SURFACE_EDGES), which a mesh of triangles may switch between.
    DrawMode mode = DRAW_TRIANGLES;
    float point_size = 4;  // pixels across each point, drawn as a round disc (1 to 64)
    float line_width = 1;  // pixels across segments and edges (1 to 16)
    bool lit = true;       // filled triangles lit by the canvas's light while lighting() is on
    // Smooth shading, as smooth_shading() does it: one normal per corner, the sum of the
    // faces at the corner's position (whatever their vertex numbers) that meet its own at
    // less than crease_degrees, so a sharper edge stays sharp; off: flat faces. A vertex
    // whose corners get different normals is drawn as one vertex for each.
    bool smooth = false;
    float crease_degrees = 60;  // 0 to 180
    float edge_rgb[3] = {0, 0, 0};  // the edges' colour in DRAW_SURFACE_EDGES, from 0 to 1
    // Above 0: each point a disc as large on the screen as a ball of this radius in the
    // mesh's own units, growing as it nears the eye (point_size is then not used); 0: the
    // disc point_size pixels across whatever its distance.
    float point_radius = 0;
};

// One row of the viewer's key table (see viewer_keys()) or mouse table (viewer_mouse()).
struct key_binding {
    const char* keys;    // the key or keys, as their caps show them: "l", "+ ="; or the
                         // buttons and what they do: "left drag"
    const char* action;  // what they do, one line of English
};

// The viewer's keys: the ones that keyEventHandler() acts on (and so show()), in the
// order a help text lists them. This is the table:
//
//   l     lighting on and off (it shows on filled triangles)
//   s     smooth or flat shading (it shows on lit filled triangles)
//   w     filled triangles or the hidden-line wireframe
//   a     smooth edges on and off (anti-aliasing: in pictures, and in a window made
//         with samples)
//   p     save the picture as tavro-0001.png, tavro-0002.png... (the first free name)
//         in the current directory, and print "saved picture <name>"
//   i     print what is under the pointer: point X Y Z vertex N colour R G B, or
//         point none over the background
//   b     hide or show the colour bar (when the program set one)
//   + =   points one pixel larger (also the keypad's +)
//   -     points one pixel smaller (also the keypad's -)
//   1     front view: the model's +z side, fitted (also the keypad's 1)
//   2     back view: the -z side
//   3     left view: the -x side
//   4     right view: the +x side
//   5     top view: the +y side
//   6     bottom view: the -y side
//   7     three-quarter view: the front, the right and the top
//   f     fit the mesh in the window, keeping its turn
//   0     back to the first view (also Home)
//   h     show or hide these keys and the mouse's buttons over the picture
//
// The digits work on the keypad as well; the views are those of standard_view(), and
// the first view is the one the viewer started from (the view when keyEventHandler() or
// mouseEventHandler() first saw a record after open()).
//
// Programs print it in their help (tavro-view --help does) instead of writing it again.
// Thread: any thread; the table never changes.
const std::vector<key_binding>& viewer_keys();

// The viewer's mouse: what mouseEventHandler() (and so show()) does with the buttons, in
// the order a help text lists them. This is the table:
//
//   left drag           turns the model about its pivot, half a degree per pixel: the
//                       mesh's centre once fitted (f, 1 to 7), the model's origin before
//   middle drag         rolls the model about the viewing axis through the pivot
//   right drag          pans: the pivot follows the pointer
//   left + right drag   turns the view about the eye point
//   wheel up / down     moves the model one unit nearer / farther
//
// The pivot is the model's origin after open() and reset_view(); fit_view(), the
// standard views and the keys f and 1 to 7 make it the centre of the mesh's box as they
// fit it (model units; it stays there, through set_view() and a new mesh, until the next
// fit or reset_view()). The transforms that a program calls keep their own meaning:
// rotate_abs_OC() turns about the model's origin, whatever the pivot.
// Programs print it beside viewer_keys() (tavro-view --help does); the key h shows both
// over the picture.
// Thread: any thread; the table never changes.
const std::vector<key_binding>& viewer_mouse();

namespace detail {
struct CanvasState;  // the library's own
struct ViewerState;
}  // namespace detail

// ---------------------------------------------------------------------------------------
// The canvas
// ---------------------------------------------------------------------------------------

// The one window of the process with its OpenGL context, event stream, mesh and view.
// There is no public constructor: use `glout`. Not copyable.
class GLcanvas {
public:
    // Returns the one canvas of the process, the object that `glout` refers to.
    // The canvas is created by the library's static initialisation, before main(); it
    // starts SDL's video service then (never SDL's timer service: the timer has a thread
    // of its own, see timer()). A video driver that the user names in
    // SDL_VIDEODRIVER is used as named. Otherwise the canvas names one itself instead of
    // letting SDL 1.2 fall back to a driver that draws text on the terminal (no such
    // driver can show an OpenGL window, and it writes terminal control codes): "x11" for
    // the display that DISPLAY names, also when it cannot be opened; with no display
    // (DISPLAY unset, and for sdl12-compat WAYLAND_DISPLAY too), SDL2's "offscreen"
    // under sdl12-compat, which draws without a display, else SDL's "dummy", which opens
    // no window. Nothing is written and the process does not end here when video cannot
    // start: open() reports it, so that a program that never opens the canvas (--help)
    // runs anywhere.
    // Thread: safe to call from any thread; the canvas itself belongs to the main thread.
    static GLcanvas& instance();

    // Opens the window, Width x Height pixels, with a double-buffered OpenGL context,
    // and sets up the fixed-function pipeline: viewport, a 45 degree vertical
    // perspective (near 0.1, far 1000), depth test, counter-clockwise front faces with
    // back faces culled (culling itself follows the draw mode), light 1 placed as light()
    // says (by default shining from the direction (1, 0, 1) in eye space), colour
    // material. The model-view matrix and
    // InvProjMat become the identity. The window carries the title (see title()) and can
    // be resized by the user unless resizable(false) was called.
    // Expects: any sizes; a width or height below 1 is taken as 1, so the projection
    //          figures stay finite.
    // Leaves: the mesh, the draw mode, the lighting switch, the button flags and the
    //         event stream as they were (a stream that ended when the user closed the
    //         window stays ended: see show()); face culling and lighting are set to suit the
    //         current draw mode (both off on a fresh canvas). May be called again: the
    //         window and the whole OpenGL set-up are made anew.
    // With no display: under sdl12-compat the window is an off-screen surface that
    //         nobody sees, and refresh() and screenshot() work as on a display; under
    //         classic SDL 1.2 the line "No display to open a window on (DISPLAY is not
    //         set): run the program on a virtual display, such as xvfb-run -a PROGRAM, or
    //         with sdl12-compat, which draws without one" goes to stderr and the process
    //         exits with status 1.
    // Errors: if the display that DISPLAY names could not be opened, the line "Couldn't
    //         open the display <DISPLAY> named by DISPLAY: no X server there accepted a
    //         connection (SDL: <SDL's error>)" goes to stderr; if SDL's video could not
    //         start otherwise, "Couldn't initialize SDL: <SDL's error>"; if SDL has no video information or cannot make the
    //         window, "Couldn't get video information: <SDL's error>" or "Couldn't set
    //         video mode: <SDL's error>"; the process exits with status 1.
    // Thread: main thread.
    void open(int Width, int Height);

    // open() for a program that only makes pictures (screenshot) and shows nothing: where
    // the SDL in use can draw off screen (sdl12-compat, through SDL2's offscreen driver),
    // the canvas draws there even when a display is present, and no window appears; the
    // event stream then delivers only pushed events and timer ticks. Elsewhere (classic
    // SDL 1.2, a driver named in SDL_VIDEODRIVER, a canvas already open) it is open().
    // Expects, leaves, errors: as open().
    // Thread: main thread.
    void open_offscreen(int Width, int Height);

    // Names the window: the title that the title bar and the task list show. Without a
    // call the title is the program's name. The window class that window managers and
    // tools match (WM_CLASS on X) is the program's name whatever the title, unless the
    // environment variable SDL_VIDEO_X11_WMCLASS names another one before open().
    // Expects: any text in UTF-8; the empty text goes back to the program's name.
    // Leaves: everything else as it was; works before open() (the window gets the title
    //         when it is made) and after it (the title changes at once).
    // Thread: main thread.
    void title(const std::string& Title);

    // Whether the user may resize the window with the window manager (drag a border,
    // maximise, tile); on by default. When the window takes a new size, the library
    // follows while it reads the event stream: the viewport, the projection and the
    // navigation's pixel scaling follow the new size (the vertical view stays 45 degrees,
    // the horizontal one follows the aspect), the picture is drawn again at once, and
    // screenshot() and the 'p' key save the new size; the view, the mesh, the draw mode
    // and the lighting switch are kept. No record joins the stream for it. A window made
    // 0 pixels wide or high is taken as 1.
    // A program that needs a fixed size calls resizable(false), best before open(): the
    // window then keeps the size that open() gave it (a window manager that ignores the
    // request may still draw a larger frame around it).
    // Leaves: everything else as it was. After open() the window is made again at its
    //         current size with the new setting.
    // Thread: main thread.
    void resizable(bool on);

    // Replaces the mesh. InputVertices holds (x, y, z) per vertex in model units,
    // InputColors (r, g, b) per vertex from 0 to 1, InputIndices vertex numbers read by
    // InputMode (see DrawModeType). The arrays are taken by value; the caller's are not
    // changed.
    // Triangles are stored two-sided: each one twice, with opposite windings and
    // opposite flat face normals, so that it is lit correctly from either side.
    // Expects: open() called before, for the OpenGL switches to take effect at once
    //          (before open() the mesh is stored and open() applies the switches).
    // Bad input is dropped, never read out of bounds:
    //   - a triangle with a corner that has no whole position or no whole colour;
    //   - a line segment with such an end (a trailing odd index likewise);
    //   - in DRAW_POINTS, vertices past the last one that has both a whole position and
    //     a whole colour;
    //   - one or two indices left after the last whole triangle.
    //   A triangle whose corners lie on one line gets the normal (0, 0, 0).
    // Values are not checked: empty arrays give an empty mesh (a black frame);
    // NaN or infinite coordinates are kept and drawn as OpenGL draws them (such
    // primitives usually show nothing); colours outside 0 to 1 are clamped when drawn.
    // Leaves: face culling on exactly in DRAW_TRIANGLES and DRAW_WIREFRAME, lighting on
    //         exactly in DRAW_TRIANGLES with the lighting switch set.
    // Thread: main thread.
    void setVertices(std::vector<float> InputVertices, std::vector<float> InputColors,
                     std::vector<std::uint32_t> InputIndices, DrawMode InputMode);

    // The scene: meshes beside the canvas's own. The canvas's mesh (setVertices) stays
    // as it is and is drawn first; the meshes of the scene are drawn after it, in the
    // order they were added, each in its own style, and all of them hide one another by
    // depth as one picture (a point behind a surface is hidden; the wireframe's faces
    // hide other meshes' lines behind them). fit_view(), the standard views, pick_pixel(),
    // pictures, smooth edges, backgrounds and overlays take every visible mesh.
    // A mesh of the scene is stored as people store meshes: shared vertices and the
    // index list, in the GL's buffer objects (OpenGL 1.5 and later), so that a frame does
    // not send the mesh again. The fixed-function renderer's flat shading splits the lit
    // triangles' corners (three vertices a triangle, a face normal each); everything else
    // keeps vertices shared. About 26 bytes a triangle smooth and 22 flat in a large
    // grid (86 flat where the corners are split), indices included
    // (docs/performance.md). The library keeps beside them the colours, and the index
    // list only where the corners are split; update_positions(), a new style,
    // pick_pixel() and fit_view() read the positions and the index list back from the
    // GL when they need them.

    // Adds a mesh to the scene and returns its number (from 1), or 0 when the mode is not
    // one of DrawModeType's. `positions` holds (x, y, z) per vertex, in the mesh's own
    // units (placed in the scene by mesh_transform(), the identity until then);
    // `indices` vertex numbers read by `mode`: every one a point (DRAW_POINTS; an empty
    // list draws every vertex), two a segment (DRAW_LINES), three a triangle (the
    // triangle modes). `colours` is (r, g, b) from 0 to 1 per vertex, or one (r, g, b)
    // for the whole mesh; none gives white. `normals`, (x, y, z) per vertex, are used by
    // smooth shading in place of the computed ones.
    // Bad input is dropped, never read out of bounds, as setVertices drops it: a trailing
    // partial vertex; an index past the last vertex drops its point, segment or triangle;
    // one or two indices left after the last whole segment or triangle. Colours of
    // another count than one or one per vertex give white; normals of another count than
    // one per vertex are not used. Values outside 0 to 1 are clamped; NaN colours are 0.
    // The style is mesh_style's default with `mode`; set_mesh_style() changes it.
    // Works before open() as well: the mesh is drawn once the window is open.
    // Costs: the arrays are taken by value (std::move them in to avoid a copy).
    // Thread: main thread.
    mesh_id add_mesh(std::vector<float> positions, std::vector<std::uint32_t> indices, DrawMode mode,
                     std::vector<float> colours = {}, std::vector<float> normals = {});

    // add_mesh() in a style of its own from the start (see set_mesh_style()): the mesh is
    // built once, for that style, where add_mesh() and then set_mesh_style() build a lit
    // mesh twice (smooth shading, say: a file of a million triangles). style.mode reads
    // the indices as `mode` does above; the style is clamped as set_mesh_style() clamps
    // it. Returns 0 when style.mode is not one of DrawModeType's.
    // Thread: main thread.
    mesh_id add_mesh(std::vector<float> positions, std::vector<std::uint32_t> indices, const mesh_style& style,
                     std::vector<float> colours = {}, std::vector<float> normals = {});

    // New positions for a mesh's vertices, the same count as before (an animation): the
    // index list, colours and style stay, and are not read again. False (nothing changes)
    // for an unknown mesh or another count of vertices.
    // Thread: main thread.
    bool update_positions(mesh_id mesh, std::vector<float> positions);

    // New colours: (r, g, b) per vertex or one for the whole mesh, read as add_mesh()
    // reads them. False for an unknown mesh or another count (nothing changes).
    // Thread: main thread.
    bool update_colours(mesh_id mesh, std::vector<float> colours);

    // Takes the mesh out of the scene and frees what it holds; its number is not given
    // again. False for an unknown mesh.
    // Thread: main thread.
    bool remove_mesh(mesh_id mesh);

    // Shows or hides the mesh (shown from add_mesh() on): a hidden mesh is neither drawn
    // nor picked nor fitted, and keeps everything it holds. False for an unknown mesh.
    // Thread: main thread.
    bool mesh_visible(mesh_id mesh, bool shown);
    bool mesh_visible(mesh_id mesh) const;  // false for an unknown mesh

    // Places the mesh in the scene: `model` (16 floats, column-major as get_view() gives
    // the view) takes its own coordinates to the scene's, and the view then takes the
    // scene's to the eye. The identity from add_mesh() on. A matrix with a NaN or
    // infinite element, or one that is not affine (a last row other than 0, 0, 0, w) or
    // has no inverse, is refused (false), as is an unknown mesh.
    // Thread: main thread.
    bool mesh_transform(mesh_id mesh, const float model[16]);

    // The mesh's style (see mesh_style): point size and line width are clamped to their
    // ranges, the crease angle to 0 to 180 degrees, colours to 0 to 1. False (nothing
    // changes) for an unknown mesh, and for a mode of another kind than the mesh's: a
    // mesh of triangles takes the three triangle modes, segments DRAW_LINES, points
    // DRAW_POINTS. While lighting() is off nothing is lit (the viewer's key l); the
    // viewer's keys w and s switch every mesh of triangles too.
    // Thread: main thread.
    bool set_mesh_style(mesh_id mesh, const mesh_style& style);
    mesh_style get_mesh_style(mesh_id mesh) const;  // the default style for an unknown mesh

    // The meshes of the scene, in the order they were added.
    // Thread: main thread.
    std::vector<mesh_id> meshes() const;

    // The draw mode of the mesh as it is drawn now: the mode given to setVertices, or the
    // other triangle mode after the key 'w' (see keyEventHandler()).
    // Thread: main thread.
    DrawMode drawMode() const;

    // The built-in mouse navigation, for one record; show() calls it, and so may your
    // own loop. Records of other kinds than ev_mouse are ignored. What the buttons do is
    // the table of viewer_mouse(); the middle drag's roll follows horizontal motion. The
    // turns and the pan act about the pivot (see viewer_mouse()): the model's origin, or
    // after a fit the fitted mesh's centre, which keeps its place on the screen while the
    // mesh turns and follows the pointer when it pans.
    // Presses and releases of buttons 1 to 3 set and clear the held flags; buttons above
    // 5 change nothing. Does not redraw. Before open() only the held flags change (the
    // view transforms do nothing then).
    // Thread: main thread.
    void mouseEventHandler(const event& ev);

    // The viewer's keys (see viewer_keys()) for one record, as show() applies them; your
    // own loop may call it beside mouseEventHandler. Key presses of the table act; every
    // other record (releases, other keys, the mouse, ticks) changes nothing.
    //   'l' switches lighting (see lighting()).
    //   'w' switches between DRAW_TRIANGLES and DRAW_WIREFRAME (other modes stay).
    //   's' switches smooth shading (see smooth_shading()), keeping the crease angle.
    //   'a' switches smooth edges (see smooth_edges()): pictures always show it; the
    //       window where it was made with samples (smooth_edges(true) before open()).
    //   'p' saves the picture (see screenshot()) in the current directory under the first
    //       free name of tavro-0001.png, tavro-0002.png, ... and prints "saved picture
    //       <name>" on stdout.
    //   'b' hides the colour bar (see colour_bar()), and shows it again; without one it
    //       does nothing.
    //   '+' (also '=' and the keypad's +) and '-' (also the keypad's -) make points one
    //       pixel larger and smaller (see setPointSize()).
    //   'i' prints what is under the pointer (see pick_pixel()) as one line on stdout,
    //           point X Y Z vertex N colour R G B     for a point of the mesh,
    //           point X Y Z vertex N colour R G B mesh M  for one of a mesh of the scene, or
    //           point none                            over the background,
    //       X Y Z the point in model units, N the nearest vertex's number, R G B its
    //       colour from 0 to 1, M pick_result::mesh (numbers as printf's %.7g writes
    //       them; fields separated by one space); the pointer is where the last mouse
    //       record read from the stream put it (before the first one, where SDL saw it
    //       last inside the window, or outside). `to_user` may rewrite each picked point
    //       (hit true) into the program's own coordinates before it is printed
    //       (tavro-view gives the file's), and set its mesh to 0 for the line without M
    //       (tavro-view names the file itself).
    //   'h' shows the list of viewer_mouse(), viewer_keys() and the program's help_keys()
    //       over the picture, in the window and in pictures, or hides it again (see
    //       "Text"; clear_text() leaves it).
    // Returns: true if the record was one of the table's keys.
    // Expects: open() called before, for anything to change on the screen.
    // Leaves: the view and the held flags as they are; does not redraw.
    // Thread: main thread; to_user is called on it.
    bool keyEventHandler(const event& ev, const std::function<void(pick_result&)>& to_user = {});

    // Draws the mesh in the current draw mode, then the texts and labels over it (see
    // "Text"), and presents the frame (buffer swap). A frame that screenshot() has just
    // drawn is presented as it is, without drawing it again, while nothing that shapes it
    // has changed since (the mesh, normals, view, draw mode, lighting, the light, point
    // size, background, smooth edges, texts, labels, the colour bar, the window); any change, a
    // pick_pixel() or a present in between makes it draw the frame anew.
    // Expects: open() called before; before it, refresh does nothing.
    // Leaves: no client array enabled, both faces filled, polygon offset off. Allocates
    //         nothing (but for a text or label at a size that no frame has drawn yet,
    //         which is rasterised once). A canvas without a mesh presents a black frame.
    // Thread: main thread.
    void refresh();

    // Saves the picture that the window shows as a PNG file (8-bit RGB, or 8-bit RGBA
    // with a see-through background (see background()), Width x Height pixels, rows from
    // the top of the window down): the current mesh, view, draw mode,
    // lighting switch and text, exactly as the next refresh() presents them, whether or not that
    // frame has been presented yet. FileName is a path as fopen takes it, relative to the
    // current directory; an existing file of that name is replaced. The picture is first
    // written under a temporary name beside it (FileName.part, or FileName.part2, ...
    // where that name is taken) and then renamed, so the folder must be writable.
    // Returns: true once the whole file is written. Otherwise false, and one line
    //   "could not save picture <FileName>: <reason>" goes to stderr (no such folder,
    //   permission denied, disk full, ..., the window not being open yet, no memory for the
    //   picture's pixels, or "the GL ran out of memory drawing it"); no file or part of one
    //   is left behind (an existing file keeps its old contents) and the canvas goes on
    //   working. Never a black picture in place of one that could not be drawn.
    // Expects: open() called before.
    // Leaves: everything as it was; the frame is drawn into the back buffer but not
    //         presented, so the window shows what it showed before until the next
    //         refresh(), which presents this frame without drawing it again if nothing
    //         changed in between (so a picture taken before refresh() costs no second
    //         frame, as the key 'p' in show() does; one taken after it draws the frame
    //         again, since a presented frame cannot be read back everywhere).
    // Costs: one frame's drawing (none for a second picture of an unchanged canvas; with
    //         smooth edges or a see-through background the picture is drawn apart, in a
    //         framebuffer object, and the window's next frame is drawn as usual), the
    //         read-back and a fast PNG compression (zlib level 1, "up" filter: about 10 ms
    //         at 800 x 600 on one core; docs/performance.md has the file sizes). A picture
    //         drawn off screen that is larger than the GL draws at once (its largest
    //         renderbuffer and viewport) or than 2048 pixels across at its scale is drawn
    //         in tiles, the mesh's drawing once per tile, through the same perspective
    //         narrowed to each (the same picture but for a few samples along edges). Memory:
    //         the picture's bytes (3 a pixel, 4 with alpha), the window's own buffers and at
    //         most 200 MB of tiles beyond what a small picture of the mesh takes; the PNG
    //         goes to the file as it is made.
    // Needs no display and no refresh() before it: open(), the mesh and the view are
    // enough (see "Pictures without a screen" at the top).
    // Thread: main thread.
    bool screenshot(const std::string& FileName);

    // What the frame shows at the window pixel (x, y): the point of the mesh there, and the
    // mesh vertex nearest to that point with its number and colour; or hit = false over the
    // background. The frame is the one refresh() draws: the current mesh, view, draw mode
    // and window size, after any navigation. Hidden surfaces stay hidden in every mode: in
    // DRAW_WIREFRAME the black faces hide what is behind them, and the point lies on those
    // faces (a pixel that only an outline edge touches, outside every face, is background).
    // Points and lines are found on the pixels they cover. The meshes of the scene count
    // as well: `mesh` names the one the pixel shows (0 for the canvas's own), and the
    // vertex is that mesh's, numbered as add_mesh() got it; hidden meshes are passed over.
    // Units: x, y in window pixels as events give them, origin at the top left, y down;
    //        the point in model units (the scene's coordinates, where a mesh's transform
    //        placed it). The point is the one seen at the pixel's centre.
    // Expects: any x and y, at any time; open() before, for anything to be found. Uses
    //        the window's current size and the current view.
    // Precision: the point lies on the line of sight through the pixel's centre; its
    //        distance from the eye comes from the depth buffer, whose steps grow with the
    //        square of the distance z from the eye: one step is z * z * 10 / 2^b model
    //        units, b being the depth buffer's bits (at most 24 count: depth is
    //        interpolated in single precision), and the point is within about two steps
    //        along that line. With 24 bits (Mesa gives 24 or 32) that is 0.00004 at z = 6
    //        and 0.001 at z = 30; with 16 bits 0.01 at z = 6. The nearest vertex is
    //        exact for that point (the first in the mesh's order among equally near
    //        ones); it is one of the drawn vertices: corners of kept triangles, ends of
    //        drawn segments, drawn points.
    // Returns hit = false: before open(), for a pixel outside the window (x or y below 0,
    //        x >= width, y >= height), with no mesh or an empty one, over the background
    //        and behind the far plane (1000 units).
    // Costs: one frame's vertex work for the mesh, unlit and with the drawing cut to this
    //        one pixel, a wait for OpenGL to finish it, and a pass over the drawn vertices
    //        for the nearest one; both grow linearly with the mesh. On Mesa's software
    //        renderer that is a third to a half of a lit frame: about 6 ms for 100k
    //        triangles, 55 ms for 1M (docs/performance.md). Allocates nothing for the
    //        canvas's mesh. Triangle meshes keep their index array for it: 12 bytes per
    //        triangle beside the 216 that are drawn. On the fixed-function renderer each
    //        visible mesh of the scene is drawn at the pixel in a pass of its own, and a
    //        hit on one reads its positions back from the GL (12 bytes a vertex, for the
    //        time of the pick). The shader renderer (with GLSL 1.50) draws every mesh in
    //        one pass around the pixel, writing each pixel's mesh and primitive, and
    //        reads the primitive's corners alone: a point of the scene is picked exactly
    //        (its own position, whatever part of its disc the pixel shows), and a segment
    //        or triangle gives the nearest of its own ends or corners.
    // Leaves: the presented picture, the back buffer's colours and every OpenGL state as
    //         they were; only the back buffer's depth value at this pixel changes, which
    //         the next frame clears. Nothing is presented.
    // Thread: main thread.
    pick_result pick_pixel(int x, int y);

    // Rows of the program's own keys or buttons, listed by the key h after the viewer's
    // mouse and keys, in the order given (tavro-view lists F1 ... F9 so). They replace
    // the rows given before; {} removes them. The texts are copied. The viewer acts on
    // none of these keys: the program reads them itself (show()'s `other` gets them). A
    // null text is taken as empty.
    // A list on the screen shows the new rows at the next frame.
    // Thread: main thread.
    void help_keys(const std::vector<key_binding>& rows);

    // The ready-made viewer: places the model 6 units in front of the eye (unless the
    // program placed the view itself: see fit_view()), draws it, switches lighting on,
    // then follows the input until the window is closed. Records are handled one by one,
    // in order, exactly as they arrive; a new frame is drawn as soon as no further record
    // waits, so a burst of mouse motion costs one frame, not one per motion, and the last
    // frame always shows the last record. A damaged picture or a new window size is drawn
    // again at once by the read itself (see wait_event); focus changes draw nothing.
    // Each record goes to mouseEventHandler() and then to keyEventHandler(): the mouse
    // and the keys of viewer_keys().
    // Expects: open() called before; before it, show returns at once.
    // Leaves: the view, the mode, the lighting switch, the held flags and any timer as
    //         they are when the stream ends. After the stream has ended, show draws one
    //         frame and returns.
    // Once: the stream ends for good when the user closes the window. A second open()
    //         after that makes a window, but show() then draws one frame and returns at
    //         once, and the program goes on past it: nobody gets to see or use that
    //         window. To show one thing after another, keep the window open and change
    //         what it shows (setVertices(), add_mesh(), remove_mesh()).
    // Thread: main thread.
    void show();

    // show() for a program that scaled or moved its mesh before handing it over: the
    // key 'i' passes each picked point (hit true) to `to_user` before printing it, which
    // may rewrite x, y, z into the program's own coordinates (tavro-view gives the file's).
    // Everything else is show(). An empty function changes nothing.
    // Thread: main thread; to_user is called on it, from inside show().
    void show(const std::function<void(pick_result&)>& to_user);

    // show() for a program that also reads records of its own: every record that the
    // viewer does not use (ev_user records from post_event(), timer ticks, keys that are
    // not among viewer_keys()) goes to `other`, in its place in the stream, before the
    // frame that follows it is drawn; mouse records and the viewer's keys do not.
    // `to_user` is as above; an empty function of either kind changes nothing.
    // Thread: main thread; both functions are called on it, from inside show().
    void show(const std::function<void(pick_result&)>& to_user, const std::function<void(const event&)>& other);

    // Arms the periodic timer: every `wait` milliseconds an ev_timer record joins the
    // event stream, unless the last tick is still waiting unread: then that period posts
    // nothing (it is skipped, not kept for later), so at most one tick ever waits and
    // ticks never crowd input out of SDL's queue. A reader that keeps up gets every tick;
    // a slow one finds one tick waiting whenever it reads, and its `time` (the moment it
    // was posted) tells how late the reading is. Replaces a timer already armed; 0 or
    // less only disarms (a tick already queued is still delivered).
    // The period is kept on average: ticks are due a whole number of periods after the
    // arming, however late each wake-up is, and a tick owed because the timer woke late
    // comes as soon as half a period after the one before it. (Before open() a reader is
    // woken only every 10 ms, so it gets at most about 100 ticks a second.) The ticks come
    // from a thread that runs only while the timer is armed, so that a program without a
    // timer has no thread waking up for it. If SDL cannot start that thread, "err:", SDL's
    // error and an empty line go to stdout and the timer stays off.
    // Works before open() and may be called any number of times; after the event stream
    // has ended it still arms, but no tick is delivered.
    // Thread: main thread.
    void timer(int wait);

    // The size in which DRAW_POINTS draws each vertex: a square of Pixels x Pixels window
    // pixels, centred on the vertex. The default is 1 pixel, which shows a dense cloud
    // well but a cloud of a few points hardly at all.
    // Expects: any value; it is rounded to a whole number of pixels from 1 to 64 (below 1,
    //          and NaN, give 1; above 64 gives 64).
    // Leaves: the mesh, the mode and the view as they are; lines and triangles are not
    //         affected. Does not redraw. Before open() the size is recorded and open()
    //         applies it; a second open() keeps it.
    // Thread: main thread.
    void setPointSize(float Pixels);

    // The point size last set (1 to 64 pixels; 1 on a fresh canvas).
    // Thread: main thread.
    float pointSize() const;

    // The lighting switch. Lighting shows only in DRAW_TRIANGLES; in the other modes the
    // choice is kept and takes effect when the mesh is next drawn as filled triangles.
    // Does not redraw. Before open() the choice is recorded and open() applies it.
    // Thread: main thread.
    void lighting(bool on);

    // Places the one light of lit triangles and sets its ambient part. The light stays
    // fixed relative to the eye as the view turns. light_beside (the default) shines from
    // the direction (1, 0, 1) in eye space, the right front, with diffuse strength 1: a
    // surface gets `ambient` of its colour plus as much again as the cosine of the angle
    // between its normal and that direction, clamped at the full colour. light_at_eye
    // shines from the eye along the line of sight with diffuse strength 1 - ambient, so a
    // surface that faces the viewer shows exactly its own colour (a colour map's colour
    // stays true) and one turned by an angle shows ambient + (1 - ambient) x its cosine.
    // Units: ambient is the share of its colour that a surface shows where no light falls
    //        on it, from 0 to 1; values outside are clamped, NaN gives 0.4. A canvas starts
    //        with light(light_beside, 0.4) (OpenGL's global ambient 0.2 and the light's
    //        own 0.2).
    // Expects: any values, before or after open(); a place that is not one of the enum's
    //        gives light_beside.
    // Leaves: the lighting switch, the mesh and the view as they are; shows only with
    //         lighting on in DRAW_TRIANGLES. Does not redraw. A second open() keeps it.
    // Thread: main thread.
    void light(light_place where, float ambient);

    // The light's specular part: a white highlight where a lit surface turns the light
    // towards the eye (the half-way rule of Blinn and Phong, the eye far away), on top of
    // the ambient and diffuse parts of light(). The shader renderer works it out at each
    // pixel; the fixed-function one at each vertex, as OpenGL's own light does.
    // Units: strength is the highlight's brightness at its peak, from 0 (none: the
    //        default) to 1 (full white); shininess its tightness, from 1 (broad) to 128
    //        (a small bright spot), 32 by default. Values outside are clamped; NaN gives
    //        0 and 32.
    // Expects: any values, before or after open().
    // Leaves: the light's place and ambient part, the lighting switch, the mesh and the
    //         view as they are; shows only on lit triangles. Does not redraw. A second
    //         open() keeps it.
    // Thread: main thread.
    void specular(float strength, float shininess = 32);

    // The background: the colour that every frame starts from, in the window and in
    // every picture. Black and opaque until it is called.
    // Units: r, g, b and alpha from 0 to 1; values outside are clamped, NaN gives 0 (1 for
    // alpha). An alpha below 1 makes the background see-through in pictures: screenshot()
    // (and the key 'p') then writes an RGBA PNG whose background pixels carry that alpha
    // and the colour r, g, b, while the mesh stays opaque (alpha 1). Its smoothed edges
    // and text are straight alpha, as PNG keeps it: an edge pixel has the colour of what
    // covers it and the part it covers as alpha, not mixed with the background's colour,
    // so that composited over any backdrop it shows no fringe. The window shows the
    // colour r, g, b; what is behind a window does not show through it.
    // Expects: any values, before or after open(); a see-through picture is drawn into a
    // framebuffer object (EXT_framebuffer_object) with an alpha channel whatever the
    // window's visual; a GL without one gives the window's picture with alpha 1.
    // Leaves: the mesh, view and switches as they are; DRAW_WIREFRAME's faces take the
    //         background's colour (and alpha) so that they still hide only what is behind
    //         them. Does not redraw.
    // Thread: main thread.
    void background(float r, float g, float b, float alpha = 1);

    // A colour bar: the key to a mesh coloured by a value. A strip of the colours, from the
    // low end at the bottom to the high end at the top, with a thin outline; beside it the
    // two ends' values and a few round values between them (steps of 1, 2 or 5 times a
    // power of ten, written as shortly as tells them apart: 0.2, -1, 2e11, 1.5e-9); the
    // title above. It stands at the window's right edge, its strip 60 % of the window's
    // height, and follows the window's size; its text, strip width, marks and margins grow
    // with overlay_scale(). It is part of every frame and picture
    // (refresh(), screenshot(), the key 'p'); its text takes the text's colour, which reads
    // on the background. While it is shown, fit_view() and the standard views fit the mesh
    // into the part of the window left of it (unless the bar takes more than half of it).
    // Units: Colours holds (r, g, b) from 0 to 1 per colour, evenly spread from Low to
    //        High (colormap::strip(map) gives a map's own, see tavro_colormap.h); Low and
    //        High in the program's own units; Title in UTF-8, such as the value's name.
    // Expects: Low <= High, both finite; equal ends show one value. Components outside 0
    //        to 1 are clamped, NaN gives 0; a last colour of fewer than three floats is
    //        left out.
    // Returns: true once the bar is set; false for an end that is NaN or infinite or for
    //        Low > High, and the bar stays as it was. Colours without one whole colour (an
    //        empty array) remove the bar, as hide_colour_bar() does (true).
    // Small windows: what does not fit gives way: marks between the ends whose labels
    //        would crowd, the title where the height is short, the labels and title where
    //        they would take more than half the width; below 36 x 60 pixels no bar.
    // Leaves: the mesh, view and switches as they are; a bar that the user hid with the
    //        key 'b' stays hidden when replaced. Does not redraw. Works before open().
    // Thread: main thread.
    bool colour_bar(const std::vector<float>& Colours, double Low, double High, const std::string& Title = "");

    // Removes the colour bar: nothing is left for the key 'b' to show again, and the next
    // colour_bar() is shown. Does not redraw.
    // Thread: main thread.
    void hide_colour_bar();

    // Whether a colour bar is set and shown (not hidden with the key 'b'); the window may
    // still be too small to draw it.
    // Thread: main thread.
    bool colour_bar_shown() const;

    // Smooth or flat shading of lit triangles. Flat (the default) gives
    // each triangle its face normal, so every facet shows. Smooth gives each corner a normal
    // of its own, which lighting blends across the triangle: the normal that setNormals()
    // gave its vertex, or else the sum of the face normals (weighted by area) of the
    // triangles that meet at the corner's position and lie within `crease_degrees` of the
    // corner's own triangle; where faces meet at a sharper angle the edge stays sharp (a
    // cube's edges, at 90 degrees, with the default 60). Corners at one position are
    // shared whatever their vertex numbers, so a mesh that repeats each vertex for every
    // triangle (as STL files do) is smoothed as well.
    // Units: degrees from 0 (every edge sharp) to 180 (no edge sharp); values outside are
    //        clamped, NaN gives 60.
    // Expects: any mesh; it shows in DRAW_TRIANGLES with lighting on, and changes nothing
    //          in the other modes. A triangle with a corner at an infinite or NaN
    //          position adds nothing to the normals beside it. Costs a few passes over
    //          the triangles' corners and a hash table of their positions when switched
    //          on and for each new mesh while it is on (about a fifth of a second for a
    //          million triangles), and, where faces meet at a sharp crease, a comparison
    //          of each two faces at that position.
    // Leaves: the stored positions, colours and the corners' order as they are: only the
    //         normals change, one per stored corner (the second winding's copy gets the
    //         opposite normal), so drawing does not change shape; switched off, the
    //         normals are again exactly those of setVertices(). Does not redraw.
    // Thread: main thread.
    void smooth_shading(bool on, float crease_degrees = 60);

    // Whether smooth shading is on (false on a fresh canvas).
    // Thread: main thread.
    bool smooth_shading() const;

    // Normals of the program's own for smooth shading: (x, y, z) per vertex of the mesh
    // last given to setVertices(), numbered as its vertices (a file's normals:
    // meshfile::Mesh::normals). They need not be of unit length. setVertices() forgets
    // them; an empty array, or one without a normal for every vertex that a triangle uses,
    // leaves the normals computed as smooth_shading() says.
    // Leaves: the mesh as it is; with smooth shading off nothing shows until it is
    //         switched on. Does not redraw.
    // Thread: main thread.
    void setNormals(std::vector<float> InputNormals);

    // Smooth edges (anti-aliasing): silhouettes and the wireframe's lines blend into what
    // is behind them over a pixel instead of stepping. Off by default.
    // Pictures (screenshot(), the key 'p', with or without a display) are drawn into a
    // multisampled framebuffer object (EXT_framebuffer_object, EXT_framebuffer_multisample
    // and EXT_framebuffer_blit; 4 samples a pixel, or as many as the GL gives) at twice
    // the window's size, in tiles where that is larger than the GL draws at once (see
    // screenshot()), and resolved. The window is multisampled where the GL offers it (4 samples; Mesa's
    // software renderer does): the window asks for it when it is made, so switch it on
    // before open() for the window; switched after open(), the window follows at its next
    // making (resizable(), a new size) where SDL can give a new visual, and at once where
    // the window already has samples. A GL without these gives unsmoothed pictures and
    // window, and nothing fails.
    // Costs: on Mesa's software renderer about 3.5 times a frame's drawing in the window
    // at a million triangles (1.6 times at 100k), and a picture's drawing about as much
    // (docs/performance.md).
    // Leaves: the mesh, view and other switches as they are. Does not redraw.
    // Thread: main thread.
    void smooth_edges(bool on);

    // Whether smooth edges are on (false on a fresh canvas).
    // Thread: main thread.
    bool smooth_edges() const;

    // Text
    //
    // Text drawn over the mesh in every frame: in the window, in screenshot() and the key
    // 'p', with or without a display, on classic SDL 1.2 and sdl12-compat alike. It is
    // set in DejaVu Sans, a font built into the library (no font file is read at run
    // time), rasterised by FreeType on the CPU at the size it is drawn, so it is crisp at
    // any size and the same wherever OpenGL draws; a picture drawn larger than the window
    // (smooth_edges()) rasterises it at that scale. Its colour follows the background:
    // black on a light one, white on a dark one, with a thin halo of the background's
    // colour so that it reads over the mesh too; over a see-through background (alpha
    // below 1) text and halo are opaque, their soft edges partly see-through, in
    // straight alpha (the colour of text and halo, with the part they cover as alpha).
    // Costs: the first frame that draws a string rasterises it (about a millisecond for a
    // line, 6 ms for the key h's list); it is kept, and a later frame draws it with one
    // copy of its pixels and no allocation. Every string the last frame drew is kept, so a
    // frame's cost grows with the texts and labels it shows, however many; strings no
    // longer drawn are kept while there are at most 512 strings.
    // Size: pixels a line (the font's ascender to its descender) in a window up to 800 x
    //       600, times overlay_scale() in larger ones (see there); lines split at '\n';
    //       sizes below 1 are taken as 1, above 1024 as 1024, NaN as 16.
    // Text: UTF-8; a byte that starts no valid sequence shows as U+FFFD, a character the
    //       font lacks as its empty box.
    // Expects: any values, before or after open() (the first frame draws what was given).
    // Leaves: the mesh, the view and the switches as they are; none of them redraws.
    // Thread: main thread.

    // Text at a place in the window, until clear_text(). Its box's top-left corner is at
    // (x, y) window pixels from the window's top-left; a negative x puts the box's right
    // edge -x pixels left of the window's right edge, a negative y its bottom edge -y
    // pixels above the bottom edge, so text(8, -8, ...) stays at the bottom-left corner
    // when the window is resized. Text outside the window is cut off there.
    void text(int x, int y, const std::string& Text, float Size = 16);

    // Text beside a point of the model, until clear_text(): (x, y, z) in model units,
    // projected with the view of each frame, so it follows turns, pans and zoom. A small
    // square marks the point and the text stands right of it, centred on it vertically;
    // both are hidden while the point lies behind the eye, and while a surface of the mesh
    // lies in front of the point at its pixel (a point on a surface itself, within 1 % of
    // its distance from the eye, stays shown); label_style() can show them always. Mark
    // and text are drawn whole over the mesh. Costs, for each label in front of the eye,
    // one pixel drawn and counted (an occlusion query), which waits for the mesh to be
    // drawn; a GL without occlusion queries (before OpenGL 1.5) shows every label.
    void label(float x, float y, float z, const std::string& Text, float Size = 14);

    // How every label is drawn, those given before and after: always_shown shows labels
    // over surfaces in front of their points too (only the eye's plane hides them);
    // mark = false leaves out the square at the point (the text keeps its place); r, g, b
    // (0 to 1; above 1 is taken as 1) colour the text and the mark, where a component
    // below 0 or NaN (the default) gives the text's colour for the background. The halo
    // keeps the background's colour. A canvas starts with label_style(false, true).
    void label_style(bool always_shown, bool mark = true, float r = -1, float g = -1, float b = -1);

    // Removes every text() and label(). The viewer's own overlays (the key 'h') stay.
    void clear_text();

    // How large the overlays are drawn: texts, labels with their marks, the colour bar
    // (its text, strip, marks and margins) and the key h's list are drawn `factor` times
    // their own sizes, so that they stay readable in a large picture. 0 (the default)
    // follows the window's size: max(1, min(width / 800, height / 600)), so 1 up to
    // 800 x 600 and 3 at 2400 x 1800, changing as the window is resized.
    // Units: a factor of sizes in window pixels; a Size given to text() or label() is
    //        drawn Size x factor pixels a line. Positions given to text() and label() stay
    //        where they were given (only the text's size changes).
    // Expects: any value; 0, below 0 and NaN give the automatic factor; above 16 is
    //        taken as 16.
    // Returns (the second form): the factor in effect now, the one set or the automatic
    //        one for the window's current size (1 before open() unless one was set).
    // Leaves: the mesh, the view and the switches as they are; does not redraw (the next
    //         frame draws the overlays at the new size). Works before open().
    // Thread: main thread.
    void overlay_scale(float factor);
    float overlay_scale() const;

    // Whether the next read (`glout >> ev`) returns at once: true if a record waits, or
    // the close request, or the stream has already ended; false if the read would wait.
    // Events that the stream passes over (focus, exposure, keys with symbol 0) do not
    // count. Never waits: `if (!glout.pending()) glout.refresh();` in a loop draws once
    // the waiting input is handled, and draws no last frame for a window that is being
    // closed (the next read ends the loop at once).
    // Works before open() as well (only pushed events and timer ticks can wait then).
    // Leaves: the waiting events in place. Allocates nothing.
    // Thread: main thread.
    bool pending();

    // Sends a record of the program's own to the reader: the next reads deliver `ev`
    // exactly as given, after the records already waiting. It wakes a reader that is
    // asleep in `glout >> ev`, whichever thread calls it and however the program is
    // linked. Give it type ev_user (the library makes none) to tell it from input.
    // Returns: true once the record waits; false when SDL's queue is full (it holds 128
    // events, classic SDL 1.2 127: read more often), and the record is dropped. After the
    // stream has ended a record still waits, but no read delivers it.
    // Expects: any record; works before open() as well.
    // Leaves: everything else as it was. Allocates nothing.
    // Thread: any thread. (SDL_PushEvent from another thread is read as well, as a timer
    //         tick for an SDL_USEREVENT, but it wakes a sleeping reader only where the
    //         program links libtavro statically, or names tavro before SDL when it links
    //         the shared library: `-ltavro -lSDL`, tavro::tavro before SDL::SDL in CMake.
    //         With SDL named first it waits in SDL's queue until other input or a tick
    //         comes. post_event() has no such limit.)
    bool post_event(const event& ev);

    // The window's size in pixels as it is now: open()'s size, or the size the user
    // resized the window to (see resizable()). 0 before open().
    // Thread: main thread.
    int width() const;
    int height() const;

    // The renderer that draws: "shader" (GLSL 1.20 or later: the meshes of the scene drawn
    // by programs, lit per pixel) or "fixed-function" (OpenGL's fixed pipeline); "" before
    // open(). The canvas's own mesh, texts and pictures are drawn alike by both. Chosen
    // when the first window is made: the environment variable TAVRO_RENDERER=fixed (or
    // shader, where the GL has GLSL) forces a choice; else the shader renderer wherever
    // the context has GLSL 1.20. Its programs are compiled with the first mesh of the
    // scene (a few milliseconds); should the GL fail to make them, the fixed pipeline
    // draws the scene instead, lighting each flat face as a plane facing the viewer, and
    // the first frame that does says so once in the process, on stderr: "the shader
    // renderer's program did not compile (<the first line of the GL's log>): drawing
    // with the fixed-function renderer".
    // Where the GL has GLSL 1.50 and texture buffers (OpenGL 3.2), the shader renderer
    // draws DRAW_WIREFRAME and DRAW_SURFACE_EDGES in one pass with anti-aliased edges,
    // and picks by drawing ids (see pick_pixel()); else in two passes, as the fixed
    // pipeline does.
    // Thread: main thread.
    const char* renderer() const;

    // Puts `Prefix` before each failure line that the library writes on stderr (the
    // lines of open() and screenshot()), so that a program's own lines and the library's
    // read alike: tavro-view gives "tavro-view: ". Empty by default.
    // Thread: main thread, before the operation whose line it should change.
    void error_prefix(const std::string& Prefix);

    // Null once the event stream has ended (the window was closed), else the canvas's
    // address; so `while (glout >> ev)` runs until the window is closed.
    // Thread: main thread.
    operator const void*() const;

    // View transforms. They move the model in front of the fixed eye and keep InvProjMat
    // the inverse of the model-view matrix; none of them redraws.
    // Axes: "abs" means the viewer's axes (x right, y up, z towards the viewer),
    //       "rel" the model's own axes; "OC" turns about the model origin, "Viewer"
    //       about the eye point. Angles in degrees, counter-clockwise seen from the
    //       positive end of the axis; distances in model units; "pixel" arguments in
    //       window pixels.
    // Expects: open() called before; before it they do nothing.
    // Thread: main thread.

    // Turns the model about its origin by z, then y, then x degrees about axes parallel
    // to the viewer's z, y and x axes. The origin keeps its place on the screen. (The
    // viewer's left drag turns about its pivot instead, which a fit moves to the mesh's
    // centre: see viewer_mouse().)
    void rotate_abs_OC(float x, float y, float z);
    // Turns the scene about the eye point by z, then y, then x degrees about the viewer's
    // axes. The eye's position in model coordinates stays the same.
    void rotate_abs_Viewer(float x, float y, float z);
    // rotate_abs_Viewer with pixels: x pixels of vertical motion turn about the viewer's
    // x axis by x / Height * fovy * 2 degrees, y pixels of horizontal motion about its y
    // axis by y / Width * fovx * 2 degrees.
    void rotate_abs_Viewer_pixel(float x, float y);
    // Turns the model about its origin by x, then y, then z degrees about its own axes.
    void rotate_rel_OC(float x, float y, float z);
    // Moves the model by (x, y, z) along its own axes.
    void translate_rel(float x, float y, float z);
    // Moves the model by (x, y, z) along the viewer's axes, whatever turns came before.
    void translate_abs(float x, float y, float z);
    // Moves the model so that its origin moves x pixels right and y pixels up on the
    // screen. Does nothing while the origin lies in the eye's plane.
    void translate_abs_pixel(float x, float y);

    // The view as a whole: fit, reset, standard views, and the pose to keep and give back.
    // None of them redraws. Before open() they do nothing (get_view() gives 16 zeros).
    // show() places the model 6 units in front of the eye when it starts, unless the
    // program has placed the view itself since open(): after fit_view(), set_view() or
    // standard_view() show() keeps the view as it is; after reset_view() it adds its step
    // again.

    // Places the current mesh in view: centred in the window and wholly inside it with a
    // margin, whatever its size and however far from the origin, keeping the current turn
    // (the model's axes keep their directions on the screen). It comes as near as the
    // margin lets it: the mesh's width or height on the screen, whichever limits it, fills
    // 90 % of the window's (of the part left of a shown colour bar), its vertices' points
    // counted at their size in pixels (setPointSize()) and lines at half a pixel; no
    // vertex comes nearer to the eye than an eighth of the mesh's size. A turn afterwards
    // may show the mesh wider than it was fitted (a box's corners come round), so part of
    // it may reach past the margin; fit again to see it whole. The model-view matrix gets a
    // uniform scale for it, so that the mesh is about 4 units across in front of the eye
    // (as show() places a model of that size): then the navigation works the same for a
    // mesh of a thousandth of a unit and one of ten thousand units (a wheel notch moves a
    // quarter of the mesh's size), and the mesh stays between the near and far planes.
    // Lighting is kept right under that scale (GL_RESCALE_NORMAL is on).
    // Counts the drawn vertices with finite coordinates; with none (no mesh) the model's
    // origin goes 6 units in front of the eye.
    // Leaves: the pivot of the viewer's drags (see viewer_mouse()) at the centre of the
    // drawn vertices' box (the model's origin without a mesh): after a fit the left drag
    // turns the mesh about its own centre, wherever the model's origin lies.
    // Thread: main thread.
    void fit_view();

    // Back to the view that open() leaves: the identity model-view, the eye at the model's
    // origin looking down the model's -z axis; the viewer's pivot is the model's origin
    // again.
    // Thread: main thread.
    void reset_view();

    // Turns the model so that the side `side` faces the viewer (top and bottom with the
    // model's -z and +z axes pointing up on the screen; the three-quarter view shows the
    // front, the right and the top: turned 30 degrees about the vertical and tipped 25
    // towards the viewer), then fits it (fit_view()).
    // Thread: main thread.
    void standard_view(view_side side);

    // The pose: the model-view matrix, 16 floats in OpenGL's column-major order (element
    // 4c + r is row r of column c), taking model coordinates to eye coordinates (the eye
    // at the origin looking down -z, x right, y up, in model units scaled by fit_view()).
    // set_view(m) after get_view(m) restores exactly the same floats, in this run or in
    // another (save the 16 numbers as "%.9g" text, or as bytes); the navigation then goes
    // on from that pose.
    // set_view expects an invertible matrix; one that has none, or a NaN or infinite
    // element, is refused (false) and the view stays.
    // Thread: main thread.
    void get_view(float ModelView[16]) const;
    bool set_view(const float ModelView[16]);

    // Waits for the next input record and fills `ev` (see event); returns the canvas.
    // The record is cleared first. Key, mouse and timer events are delivered; focus,
    // exposure, resize, joystick and window-manager events are passed over, but not
    // ignored: when the window's picture is damaged (covered and uncovered, back from an
    // icon) the read draws the current frame again (as refresh() would) and keeps
    // waiting, and when the window gets a new size the read makes the picture that size
    // first (see resizable()). Everything that SDL already holds is read before the
    // thread sleeps; while it sleeps, it wakes only for input on the window's display
    // connection or an event pushed into SDL's queue (a timer tick, SDL_PushEvent from
    // any thread); with a video driver that has no such connection, SDL's own wait is
    // used, which looks at the queue every 10 ms. When the window is
    // closed (or SDL's wait fails) the stream ends for good: the canvas converts to null
    // and every later call returns at once with a cleared record.
    // Works before open() as well: with no window, only pushed events and timer ticks
    // arrive. Allocates nothing.
    // Thread: main thread; blocks.
    GLcanvas& wait_event(event& ev);

    GLcanvas(const GLcanvas&) = delete;
    GLcanvas& operator=(const GLcanvas&) = delete;

    ~GLcanvas();

private:
    GLcanvas();

    // Everything the canvas holds: window, view, mesh, drawing switches and input, in the
    // library's own struct, so that the public interface does not change with it; and
    // what the built-in viewer (show() and the two handlers) remembers, apart from it.
    const std::unique_ptr<detail::CanvasState> state;
    const std::unique_ptr<detail::ViewerState> viewer;
};

// The canvas of the process, bound before main() runs.
extern GLcanvas& glout;

// Reads the next record: `glout >> ev` is `glout.wait_event(ev)`, so it can stand as the
// condition of a loop that runs until the window is closed.
inline GLcanvas& operator>>(GLcanvas& inp, event& ev) { return inp.wait_event(ev); }

}  // namespace tavro

#endif  // TAVRO_OPENGL_LIB_H
