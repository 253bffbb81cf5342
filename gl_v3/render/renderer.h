// The renderer seam: everything the canvas draws or reads back goes through this
// interface, and only its implementations call OpenGL. The first is the fixed-function
// renderer (render/fixed/), which draws the canvas's mesh with OpenGL's fixed pipeline;
// a shader renderer is another implementation of the same class, chosen when the window
// is made.
//
// A renderer reads the canvas's state (const) and never writes it; what it measures of
// its context (the depth steps, the largest buffers) it keeps itself. Every call runs on
// the main thread with the window's context current.
#pragma once

#include "base/state.h"

#include <memory>
#include <vector>

namespace tavro::detail {

// The pixels of a picture, read back.
enum class PixelFormat { rgb, rgba };
int channels(PixelFormat f);

// The bytes of a window-sized picture in `format`.
std::size_t picture_bytes(const CanvasState& s, PixelFormat format);

// What a pixel shows (see Renderer::hit_at()).
struct PixelHit {
    float depth = 1;
    mesh_id mesh = 0;
    // The primitive the pixel shows, where the renderer tells it (for a mesh of the
    // scene): its drawn vertices (`corners`: 1 for a point, 2 for a segment, 3 for a
    // triangle; 0: not told) and their positions as the mesh has them (before its
    // transform).
    int corners = 0;
    std::uint32_t drawn[3] = {0, 0, 0};
    float positions[3][3] = {};
};

// How a picture is sampled: `samples` a pixel (0: one) at `scale` times the window's size.
struct PictureSampling {
    int samples;
    int scale;
};

// What came of drawing a picture off screen: drawn; not drawn because the GL cannot draw
// off screen (the window's own buffer gives the picture); or not drawn because the GL
// ran out of memory for it.
enum class PictureOutcome { drawn, unavailable, out_of_memory };

// Lowers the largest tile, in buffer pixels across, in which pictures are drawn off
// screen below what the GL and the renderer allow (0: no lower limit), so that a test
// draws a small picture in several tiles.
void cap_picture_tiles(int edge);

// Spoils the sources of the shader renderer's programs, so that every program made after
// it fails to compile (false: they compile again), for a test of the fall back to the
// fixed pipeline.
void spoil_shader_sources(bool spoilt);

class Renderer {
public:
    virtual ~Renderer() = default;

    // The renderer's name, as programs report it: "fixed-function" or "shader".
    virtual const char* name() const = 0;
    // Whether the core splits the corners of lit flat faces for it, each with its face's
    // normal (the fixed-function pipeline has no other way to light a face as one).
    virtual bool splits_flat_faces() const = 0;

    // A new window, which may come with a new context: sets every piece of state that the
    // frames rely on (the viewport, the projection, the light, the switches below).
    virtual void window_made(const CanvasState& s) = 0;

    // The switches, each set again when it changes: the view (s.view.modelview), culling
    // and lighting for the draw mode and the lighting switch, the light's place and
    // ambient part, the background, the point size and smooth edges.
    virtual void load_view(const CanvasState& s) = 0;
    virtual void apply_mode_switches(const CanvasState& s) = 0;
    virtual void apply_light(const CanvasState& s) = 0;
    virtual void apply_background(const CanvasState& s) = 0;
    virtual void apply_point_size(const CanvasState& s) = 0;
    virtual void apply_smooth_edges(const CanvasState& s) = 0;

    // Draws the frame into the back buffer: cleared to the background, the mesh drawn as
    // `mode` (the mesh's own mode, but for picking), then `overlays` over it.
    virtual void draw_frame(const CanvasState& s, DrawMode mode, const OverlayList& overlays) = 0;

    // What the frame shows at buffer pixel (x, row), rows from the bottom: its depth (0
    // near to 1 far; 1 over the background), the mesh there (0 for the canvas's own) and,
    // where the renderer can tell, its primitive there; drawn at that pixel (and the few
    // around it that a point or a wide line may reach it from) only, with no colour
    // written to the window.
    virtual PixelHit hit_at(const CanvasState& s, int x, int row) = 0;

    // The meshes of the scene. store_mesh() takes a mesh's drawn arrays, replacing what
    // it held for that mesh; store_colours() only the colours (the same count, or none
    // for the one colour). A renderer keeps them where drawing is cheapest (buffer objects
    // where the GL has them) and need not keep a copy of its own. read_positions() gives
    // back the positions of the drawn vertices, read_indices() the drawn elements (none
    // for arrays drawn in order). window_going() comes before the window is made again,
    // perhaps without its context: what the GL holds is taken back first, and read back
    // from there until the next window.
    virtual void store_mesh(mesh_id id, DrawnMesh drawn) = 0;
    virtual void store_colours(mesh_id id, std::vector<std::uint8_t> colours) = 0;
    virtual void forget_mesh(mesh_id id) = 0;
    virtual void read_positions(mesh_id id, std::vector<float>& positions) = 0;
    virtual void read_indices(mesh_id id, std::vector<std::uint32_t>& indices) = 0;
    virtual void window_going() = 0;

    // Reads the frame just drawn into the back buffer, window-sized, rows bottom up.
    virtual void read_frame(const CanvasState& s, PixelFormat format, std::vector<unsigned char>& pixels) = 0;

    // The scale at which a picture of the window is drawn off screen when `wanted` is
    // asked for, or 0 where the GL cannot draw off screen at all.
    virtual int picture_scale(const CanvasState& s, int wanted) = 0;
    // Draws the frame off screen with an alpha channel, sampled as asked (its scale from
    // picture_scale()), `overlays` laid out at that scale, and reads it at the window's
    // size, rows bottom up: `pixels` holds picture_bytes() after it. An alpha channel comes
    // in straight alpha, as PNG keeps it: each pixel's colour is that of what covers it,
    // not mixed with the background behind. A picture larger than the GL draws at once is
    // drawn in tiles, each reduced as it is read, so that the memory it takes beyond
    // `pixels` is bounded whatever its size.
    virtual PictureOutcome draw_picture(const CanvasState& s, const PictureSampling& sampling, PixelFormat format,
                                        const OverlayList& overlays, std::vector<unsigned char>& pixels) = 0;
};

// The fixed-function renderer (OpenGL 1.1 and later).
std::unique_ptr<Renderer> make_fixed_function_renderer();
// The shader renderer (GLSL 1.20 and later, or GLSL ES 3.00): the meshes of the scene
// drawn by its programs, everything else as the fixed-function renderer draws it.
std::unique_ptr<Renderer> make_shader_renderer();
// The renderer for the current context: TAVRO_RENDERER's choice ("fixed" or "shader")
// where it is set, else the shader renderer where the GL has GLSL 1.20 or later and the
// entry points of programs.
std::unique_ptr<Renderer> make_renderer();

}  // namespace tavro::detail
