// The canvas's state, in one place. Every field has one owner: the file named beside its
// group, which alone writes it (the others may read). The public header declares the
// canvas only; this header is the library's own and is not installed.
#pragma once

#include "OpenGL_lib.h"
#include "storage.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace tavro::detail {

// Allocator whose resize() leaves new elements uninitialised: ingestion writes every
// element it makes room for, so zero-filling first would cost a second pass. Its memory
// comes from allocate_storage() (huge pages for large arrays).
template <class T>
struct uninitialised_allocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = uninitialised_allocator<U>;
    };
    uninitialised_allocator() noexcept = default;
    template <class U>
    uninitialised_allocator(const uninitialised_allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_storage(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { release_storage(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
};

template <class T>
using array = std::vector<T, uninitialised_allocator<T>>;

// window.cpp: the window and the figures that follow its size.
struct WindowState {
    int width = 0;  // pixels; 0 until open()
    int height = 0;
    float fovx = 0;              // horizontal view angle value, degrees
    float fovy = 0;              // vertical field of view, degrees (45 once open)
    float distance_per_pixel = 0;  // model units per pixel at distance 1 from the eye
    std::string title;           // empty: the program's name
    bool resizable = true;
    int display_fd = -1;  // the display connection the reader sleeps on, or -1 (none)
    std::uint64_t made = 0;  // windows made so far: each may come with a new OpenGL context
    bool is_open() const { return width > 0; }
};

// canvas.cpp: how SDL's video started (the canvas may restart it off screen).
struct VideoState {
    bool started = false;
    std::string start_error;        // SDL's error if video did not start
    const char* driver = nullptr;   // the driver the canvas named, or null: SDL's choice
    bool without_display = false;   // the dummy driver stands in for a missing display
    std::string error_prefix;       // before each failure line on stderr
};

// view.cpp: the model-view matrix V and its inverse, column-major (element 4c + r is row
// r of column c). OpenGL's model-view matrix is loaded from `modelview` whenever it
// changes; the library never reads it back.
struct ViewState {
    float modelview[16] = {};
    float inverse[16] = {};  // the viewer's axes and position in model coordinates
    bool placed = false;     // placed by the program (fit_view(), set_view()): show() keeps it
    bool home_set = false;   // the viewer's first view is recorded in `home`
    float home[16] = {};     // the view the viewer started from (the key 0 goes back to it)
};

// mesh.cpp: the arrays that are drawn.
struct MeshState {
    DrawMode mode = DRAW_POINTS;
    array<float> colors;                 // (r, g, b) per drawn vertex
    array<float> vertices;               // (x, y, z) per drawn vertex
    array<float> normals;                // (x, y, z) per drawn vertex, DRAW_TRIANGLES;
                                         // rewritten in place by shading.cpp
    std::vector<std::uint32_t> indices;  // drawn in DRAW_POINTS and DRAW_LINES
    std::vector<std::uint32_t> corners;  // input vertex numbers of the kept triangles
    std::uint64_t version = 0;           // counts the writes of the drawn arrays (shading.cpp too)
    bool triangles() const { return mode == DRAW_TRIANGLES || mode == DRAW_WIREFRAME; }
};

// What a frame is drawn from, beside the OpenGL state that window.cpp sets for each new
// window: two frames of equal shapes are the same picture.
struct FrameShape {
    std::uint64_t window_made;
    std::uint64_t mesh_version;
    std::uint64_t overlay_version;
    float modelview[16];
    DrawMode mode;
    bool lighting;
    bool smooth_edges;
    float point_size;
    float background[4];
};

// drawing.cpp: the switches that shape a frame.
struct DrawingState {
    bool lighting = false;  // the lighting switch last chosen with lighting()
    float point_size = 1;   // pixels across a point
    // Units of polygon offset that push the wireframe's black faces behind their own
    // edges, measured for each new window.
    float wireframe_offset_units = 1;
    // The colour every frame starts from, (r, g, b, alpha) from 0 to 1; black and opaque
    // until background() is called.
    float background[4] = {0, 0, 0, 1};
    bool transparent() const { return background[3] < 1; }
    bool smooth_edges = false;  // smooth_edges(): multisampling in the window and pictures
    // The frame that a picture left in the back buffer, not yet presented: refresh()
    // presents it without drawing it again while the canvas still has its shape.
    std::optional<FrameShape> kept;
};

// shading.cpp: flat or smooth normals.
struct ShadingState {
    bool smooth = false;         // smooth_shading(); flat by default
    float crease_degrees = 60;   // faces meeting at a sharper angle keep an edge
    std::vector<float> given_normals;  // setNormals(): (x, y, z) per input vertex, or none
};

// colour_bar.cpp: the colour bar over the frame.
// A value marked beside the bar, and its label as the bar shows it.
struct Tick {
    double value;
    std::string label;
};
// Where the bar's parts go in the window, in pixels from its top left.
struct ColourBarLayout {
    struct Mark {
        int y;      // of the mark, and the middle of its label
        bool kept;  // drawn with its label
    };
    bool drawn = false;
    int left = 0;  // the first column of the bar's part, its margin included
    int strip_x = 0, strip_y = 0, strip_width = 0, strip_height = 0;  // strip_y: its top
    bool labels = false;
    int label_x = 0;  // the labels' left edge
    bool title = false;
    int title_x = 0, title_y = 0;  // the title's top left
    std::vector<Mark> marks;  // one per tick, from the low end (the bottom) up
};
struct ColourBarState {
    std::vector<float> colours;  // (r, g, b) from 0 to 1, from the low end up; empty: no bar
    double low = 0;
    double high = 0;
    std::string title;
    bool hidden = false;  // hidden with the viewer's key b, kept for showing again
    // Made when the bar is set: its marks, and its text's measures in pixels.
    std::vector<Tick> ticks;
    std::vector<int> label_widths;  // one per tick
    int text_height = 0;
    int title_width = 0;  // 0 without a title
    std::vector<float> strip_colours;  // (r, g, b) per corner of the strip, two a row
    // The layout for the window size it was made for (0 x 0: none yet); kept across
    // frames, so that a frame allocates nothing, and made again at a new size.
    mutable ColourBarLayout layout;
    mutable std::vector<float> strip_corners;  // (x, y) per corner: left and right, row by row up
    mutable int laid_out_width = 0, laid_out_height = 0;
    bool shown() const { return !colours.empty() && !hidden; }
};

// events.cpp and viewer.cpp: the stream and what the navigation remembers of it.
struct InputState {
    bool quit = false;  // the event stream has ended; never set back
    SDL_TimerID timer = nullptr;  // the armed periodic timer, or none
    bool pointer_seen = false;    // a mouse record has been read
    int pointer_x = -1, pointer_y = -1;  // its position
    bool left_held = false;  // viewer.cpp
    bool middle_held = false;
    bool right_held = false;
    bool help_shown = false;  // viewer.cpp: the key h's list over the picture
};

// text.cpp: what text() and label() put over the mesh.
struct TextState {
    struct Placed {
        int x, y;  // window pixels; negative from the right and bottom edges
        std::string text;
        float size;  // pixels a line
    };
    struct Anchored {
        float point[3];  // model units
        std::string text;
        float size;
    };
    std::vector<Placed> texts;
    std::vector<Anchored> labels;
    // Counts the changes of what the overlay pass draws: texts, labels, the colour bar and
    // the key h's list (see overlay_changed()).
    std::uint64_t version = 0;
};

// State shared with other threads lives in the file that owns it, not here: the reader's
// wake-up descriptor (wakeup.cpp), the waiting tick flag and the records that
// post_event() holds (events.cpp).
struct CanvasState {
    VideoState video;
    WindowState window;
    ViewState view;
    MeshState mesh;
    DrawingState drawing;
    ShadingState shading;
    ColourBarState colour_bar;
    InputState input;
    TextState text;
};

}  // namespace tavro::detail
