// The canvas's state, in one place. Every field has one owner: the file named beside its
// group, which alone writes it (the others may read). Plain data: neither SDL's nor
// OpenGL's types appear here, so every room may read it. The public header declares the
// canvas only; this header is the library's own and is not installed.
#pragma once

#include "OpenGL_lib.h"
#include "base/storage.h"

#include <array>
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

// A layout kept for the figures it was made for (window size, room, scale), so that a
// frame allocates nothing; made again when they change. One kind for every overlay.
struct LayoutKey {
    int width = 0, height = 0, right = 0;
    float scale = 0;
    bool operator==(const LayoutKey& o) const {
        return width == o.width && height == o.height && right == o.right && scale == o.scale;
    }
};
template <class Layout>
struct Laid {
    LayoutKey key;  // 0 x 0: none yet
    Layout layout;
    bool valid_for(const LayoutKey& k) const { return key.width > 0 && key == k; }
};

// core/window.cpp: the window and the figures that follow its size.
struct WindowState {
    int width = 0;  // pixels; 0 until open()
    int height = 0;
    float fovx = 0;              // horizontal view angle value, degrees
    float fovy = 0;              // vertical field of view, degrees (45 once open)
    float distance_per_pixel = 0;  // model units per pixel at distance 1 from the eye
    // The projection matrix, column-major, as the renderer's perspective makes it: 45
    // degrees vertically, the window's aspect, near 0.1 and far 1000. Picking and labels
    // read it here, never from the GL.
    double projection[16] = {};
    std::string title;           // empty: the program's name
    bool resizable = true;
    int display_fd = -1;  // the display connection the reader sleeps on, or -1 (none)
    std::uint64_t made = 0;  // windows made so far: each may come with a new OpenGL context
    bool is_open() const { return width > 0; }
};

// platform/: how the platform's video started (the canvas may restart it off screen).
struct VideoState {
    bool started = false;
    std::string start_error;        // the platform's error if video did not start
    const char* driver = nullptr;   // the driver the canvas named, or null: the platform's choice
    bool without_display = false;   // a driver without windows stands in for a missing display
    std::string display;            // DISPLAY, when the canvas named the X11 driver for it
};

// core/view.cpp: the model-view matrix V and its inverse, column-major (element 4c + r is
// row r of column c). The renderer's model-view matrix is loaded from `modelview`
// whenever it changes; the library never reads it back.
struct ViewState {
    float modelview[16] = {};
    float inverse[16] = {};  // the viewer's axes and position in model coordinates
    bool placed = false;     // placed by the program (fit_view(), set_view()): show() keeps it
    // The point that the viewer's drags turn the model about and carry with the pointer,
    // in model units: the origin, until a fit makes it the fitted mesh's centre
    // (core/fit.cpp); the identity view makes it the origin again.
    float pivot[3] = {0, 0, 0};
    std::uint64_t starts = 0;  // views started from the identity by open(): the viewer's
                               // first view belongs to one of them
};

// core/mesh.cpp: the arrays that are drawn. How triangles are laid out in them is known
// to mesh/layout.h and the fixed-function renderer alone; everything else goes through
// mesh/layout.h.
struct MeshState {
    DrawMode mode = DRAW_POINTS;
    array<float> colors;                 // (r, g, b) per drawn vertex
    array<float> vertices;               // (x, y, z) per drawn vertex
    array<float> normals;                // (x, y, z) per drawn vertex, DRAW_TRIANGLES;
                                         // rewritten in place by core/shading.cpp
    std::vector<std::uint32_t> indices;  // drawn in DRAW_POINTS and DRAW_LINES
    std::vector<std::uint32_t> corners;  // input vertex numbers of the kept triangles
    std::uint64_t version = 0;           // counts the writes of the drawn arrays (shading.cpp too)
    bool triangles() const { return mode == DRAW_TRIANGLES || mode == DRAW_WIREFRAME; }
};

// core/scene.cpp: the meshes of the scene, beside the canvas's own.
// The arrays a mesh of the scene is drawn from, as the core makes them for its style and
// hands them to the renderer, which keeps them (in buffer objects where the GL has them).
struct DrawnMesh {
    std::vector<float> positions;         // (x, y, z) per drawn vertex
    std::vector<std::int16_t> normals;    // (x, y, z, 0) per drawn vertex, unit length as
                                          // 32767; empty: not lit
    std::vector<std::uint8_t> colours;    // (r, g, b, 255) per drawn vertex; empty: the one colour
    std::vector<std::uint32_t> indices;   // the drawn elements, unless in_order
    bool in_order = false;                // every drawn vertex in order, without indices
    std::size_t vertices() const { return positions.size() / 3; }
};
enum class MeshKind { points, lines, triangles };
struct SceneMesh {
    mesh_id id = 0;
    MeshKind kind = MeshKind::points;
    std::size_t vertex_count = 0;         // the program's vertices
    // The kept primitives: points (empty: every vertex), two a segment, three a triangle.
    // Held here while the mesh waits for a renderer and wherever its drawn vertices go
    // in order (split flat corners, points without indices). Once a renderer holds an
    // indexed mesh, its drawn elements are the list (each drawn vertex mapped by
    // program_vertex()): `indices` is then empty, `indices_drawn` set, and
    // program_indices() (core/scene.cpp) reads the list back.
    std::vector<std::uint32_t> indices;
    bool indices_drawn = false;
    std::vector<std::uint8_t> colours;    // (r, g, b, 255) per vertex, or 4 bytes: the one colour
    std::vector<float> given_normals;     // (x, y, z) per vertex, or none
    // How drawn vertices map to the program's: `split_flat`: drawn vertex k is the corner
    // k of the kept triangles (indices[k]); else k itself below vertex_count, and
    // split_origins[k - vertex_count] past it (corners parted at a crease).
    bool split_flat = false;
    std::vector<std::uint32_t> split_origins;
    // The drawn arrays while no renderer holds them (before the first window).
    std::optional<DrawnMesh> pending;
    mesh_style style;
    bool visible = true;
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool moved = false;  // model is not the identity
    bool one_colour() const { return colours.size() == 4; }
};
struct SceneState {
    std::vector<SceneMesh> meshes;  // in the order added
    mesh_id last_id = 0;
    bool wireframe = false;  // the viewer's key w: meshes of triangles drawn as DRAW_WIREFRAME
    bool split_flat_faces = true;  // the renderer's wish (see Renderer::splits_flat_faces())
    std::uint64_t version = 0;  // counts every change of what the scene draws
};

// The widest mark of a mesh of the scene in pixels: its points' size (the largest, 64,
// for points of a radius, whose size depends on their distance) or its lines' width.
inline float widest_mark(const SceneMesh& m) {
    return std::max(m.style.point_radius > 0 ? 64.0f : m.style.point_size, m.style.line_width);
}

// The mode a mesh of the scene is drawn in: its style's, or the wireframe while the
// viewer's key w asks for it.
inline DrawMode drawn_mode(const SceneState& scene, const SceneMesh& m) {
    return m.kind == MeshKind::triangles && scene.wireframe ? DRAW_WIREFRAME : m.style.mode;
}

// What a frame is drawn from, beside the OpenGL state that window.cpp sets for each new
// window: two frames of equal shapes are the same picture.
struct FrameShape {
    std::uint64_t window_made;
    std::uint64_t mesh_version;
    std::uint64_t scene_version;
    std::uint64_t overlay_version;
    float modelview[16];
    DrawMode mode;
    bool lighting;
    light_place light;
    float ambient;
    float specular;
    float shininess;
    bool smooth_edges;
    float point_size;
    float background[4];
};

// core/frame.cpp: the switches that shape a frame.
struct DrawingState {
    bool lighting = false;  // the lighting switch last chosen with lighting()
    light_place light = light_beside;  // light(): where the light comes from
    float ambient = 0.4f;              // and the share of colour without direct light
    float specular = 0;                // specular(): the highlight's strength (0: none)
    float shininess = 32;              // and its tightness
    float point_size = 1;   // pixels across a point
    // The colour every frame starts from, (r, g, b, alpha) from 0 to 1; black and opaque
    // until background() is called.
    float background[4] = {0, 0, 0, 1};
    bool transparent() const { return background[3] < 1; }
    bool smooth_edges = false;  // smooth_edges(): multisampling in the window and pictures
    // The frame that a picture left in the back buffer, not yet presented: refresh()
    // presents it without drawing it again while the canvas still has its shape.
    std::optional<FrameShape> kept;
};

// core/shading.cpp: flat or smooth normals.
struct ShadingState {
    bool smooth = false;         // smooth_shading(); flat by default
    float crease_degrees = 60;   // faces meeting at a sharper angle keep an edge
    std::vector<float> given_normals;  // setNormals(): (x, y, z) per input vertex, or none
};

// overlay/colour_bar.cpp: the colour bar over the frame.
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
    int mark_length = 0;  // of the marks right of the strip
    bool labels = false;
    int label_x = 0;  // the labels' left edge
    bool title = false;
    int title_x = 0, title_y = 0;  // the title's top left
    std::vector<Mark> marks;  // one per tick, from the low end (the bottom) up
};
struct ColourBarState {
    std::vector<float> colours;  // (r, g, b) from 0 to 1, from the low end up; empty: no bar
    std::string title;
    bool hidden = false;  // hidden (the viewer's key b), kept for showing again
    // Made when the bar is set: its marks, and its text's measures in pixels.
    std::vector<Tick> ticks;
    std::vector<int> label_widths;  // one per tick
    int text_height = 0;
    int title_width = 0;  // 0 without a title
    std::vector<float> strip_colours;  // (r, g, b) per corner of the strip, two a row
    // The layout for the window it was made for, and the strip's corners in it.
    Laid<ColourBarLayout> layout;
    std::vector<float> strip_corners;  // (x, y) per corner: left and right, row by row up
    bool shown() const { return !colours.empty() && !hidden; }
};

// core/events.cpp: the stream.
struct InputState {
    bool quit = false;  // the event stream has ended; never set back
    bool pointer_seen = false;    // a mouse record has been read
    int pointer_x = -1, pointer_y = -1;  // its position
};

// overlay/text.cpp: what text() and label() put over the mesh.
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
    // label_style(): labels shown over nearer surfaces too, their marks drawn, and their
    // colour (r, g, b from 0 to 1), or the text's colour for the background while unset.
    bool labels_always_shown = false;
    bool label_marks = true;
    std::optional<std::array<float, 3>> label_colour;
    // Counts the changes of what the overlay pass draws: texts, labels, the colour bar and
    // the panel (see overlay_changed()).
    std::uint64_t version = 0;
};

// overlay/panel.cpp: a list of keys and what they do over the picture (the viewer's key
// h shows its own), laid out in two columns left of the colour bar.
struct PanelLayout {
    float size = 0;     // pixels a line
    float words_x = 0;  // the words' column, window pixels from the left
    float margin = 0;   // from the window's top and left edges, and the colour bar
    std::string keys;   // the keys' column, a line for each line of words
    std::string words;
};
struct PanelState {
    std::vector<key_binding> rows;  // empty: no panel
    Laid<PanelLayout> layout;
};

// overlay/overlays.cpp: what the overlay pass hands the renderer, made again for each
// frame into the same arrays (a frame that draws what it drew before allocates nothing).
// Positions are window pixels from the top-left; images are in buffer pixels from the
// bottom-left, at the scale they are drawn.
struct OverlayItem {
    // An RGBA image; a strip of triangles in per-corner colours; a closed outline; separate
    // line segments (two ends each); a square point.
    enum Kind { image, strip, outline, ticks, mark } kind;
    float rgb[3];
    float x, y;          // mark: its centre; image: its bottom-left corner in buffer pixels
    float size;          // mark: pixels across, in buffer pixels
    int width, height;   // image
    const std::uint8_t* rgba = nullptr;  // image: rows bottom up
    const float* corners = nullptr;      // strip: (x, y) per corner
    const float* colours = nullptr;      // strip: (r, g, b) per corner
    int first = 0;                       // outline, ticks: their first (x, y) end in OverlayList::points
    int count = 0;                       // corners or ends
    // A label's items are drawn only where the frame shows nothing nearer at the label's
    // point, the window pixel (point_x, point_y) from the top-left: there the frame's depth
    // must be beyond `depth` (0 near to 1 far). Below 0: drawn wherever it lies.
    float depth = -1;
    float point_x = 0, point_y = 0;
};
struct OverlayList {
    std::vector<OverlayItem> items;
    std::vector<float> points;  // the outlines' and ticks' ends
    bool empty() const { return items.empty(); }
};

// The glyph rasteriser and the strings it has made (overlay/text.cpp).
struct TextStore;

class Renderer;

// State shared with other threads lives in the file that owns it, not here: the reader's
// wake-up descriptor (platform/wakeup.cpp), the waiting tick flag (platform/sdl_timer.cpp)
// and the records that post_event() holds (core/events.cpp).
struct CanvasState {
    CanvasState();
    ~CanvasState();
    VideoState video;
    WindowState window;
    ViewState view;
    MeshState mesh;
    SceneState scene;
    DrawingState drawing;
    ShadingState shading;
    ColourBarState colour_bar;
    InputState input;
    TextState text;
    PanelState panel;
    OverlayList overlays;
    std::string error_prefix;  // before each line the library writes on stderr
    float overlay_scale = 0;   // overlay/overlays.cpp: overlay_scale(); 0 follows the window's size
    std::shared_ptr<TextStore> text_store;  // made with the first text measured
    std::unique_ptr<Renderer> renderer;  // made with the first window
};

}  // namespace tavro::detail
