// The fixed-function renderer: OpenGL 1.1's pipeline, client-side arrays, one light with
// colour material; framebuffer objects for pictures where the GL has them.
#pragma once

#include "platform/platform.h"
#include "render/renderer.h"

#include <SDL_opengl.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavro::detail {

// Where the bound buffer lies in the frame: its `size` in buffer pixels, from `origin` of
// a frame of `frame` buffer pixels (both from the frame's bottom-left). A window frame is
// all of the frame; a tile of a picture is a part of it.
struct Placement {
    int origin[2] = {0, 0};
    int size[2] = {0, 0};
    int frame[2] = {0, 0};
    bool whole() const {
        return origin[0] == 0 && origin[1] == 0 && size[0] == frame[0] && size[1] == frame[1];
    }
    // Multiplies the current matrix by the map that takes the frame's part in the buffer
    // from the frame's clip coordinates to the buffer's whole [-1, 1] range (the same
    // perspective, off centre: glFrustum's sides narrowed to the part); nothing for all
    // of the frame.
    void narrow() const;
};

// The projection matrix narrowed to `placement`'s part of the frame (see narrow()) for
// the life of the object, and put back after; left as it is for all of the frame. The
// model-view matrix is the current one throughout.
class NarrowedProjection {
public:
    explicit NarrowedProjection(const Placement& placement);
    ~NarrowedProjection();
    NarrowedProjection(const NarrowedProjection&) = delete;
    NarrowedProjection& operator=(const NarrowedProjection&) = delete;

private:
    bool narrowed_;
};

struct FramePass;

// The meshes of the scene as the renderers keep them: each array in a buffer object
// where the GL has them (OpenGL 1.5), else in memory of its own (render/fixed/scene.cpp).
// This class draws them with the fixed-function pipeline from those arrays; the shader
// renderer's scene (render/shader/) keeps them alike and draws them with its programs,
// through the same steps: the hooks below are the only difference.
class SceneStore {
public:
    virtual ~SceneStore() = default;
    void store(mesh_id id, DrawnMesh drawn);
    void store_colours(mesh_id id, std::vector<std::uint8_t> colours);
    void forget(mesh_id id);
    void read_positions(mesh_id id, std::vector<float>& positions) const;
    void read_indices(mesh_id id, std::vector<std::uint32_t>& indices) const;
    // Takes every array back from the GL (the context may go), and gives them to the GL
    // of a new context.
    virtual void take_back();
    virtual void give_to_gl();
    // Whether lit flat faces need their corners split, each with the face's normal.
    virtual bool splits_flat_faces() const { return true; }
    bool empty() const { return meshes_.empty(); }
    // Draws each visible mesh in its drawn mode (`only`: that mesh alone). Leaves the
    // switches as the canvas's mesh wants them (see the contract in scene.cpp).
    void draw(const CanvasState& s, const FramePass& pass, mesh_id only = 0) const;

    // The GL's entry points for buffer objects, all of them or none.
    struct Buffers {
        PFNGLGENBUFFERSPROC gen = nullptr;
        PFNGLBINDBUFFERPROC bind = nullptr;
        PFNGLBUFFERDATAPROC data = nullptr;
        PFNGLGETBUFFERSUBDATAPROC read = nullptr;
        PFNGLDELETEBUFFERSPROC remove = nullptr;
        bool complete() const { return gen && bind && data && read && remove; }
    };
    enum Slot { positions_slot, normals_slot, colours_slot, indices_slot };
    struct Stored {
        DrawnMesh kept;  // the arrays the GL does not hold
        unsigned buffers[4] = {0, 0, 0, 0};  // by Slot (0: none)
        std::size_t vertices = 0, elements = 0;
        bool normals = false, colours = false, indexed = false;
        bool in_gl = false;
        // Binds array `slot` where the GL holds it and gives the pointer a draw call reads
        // it through: an offset into the bound buffer, or the kept array.
        const void* array(const Buffers& gl, Slot slot) const;
        // The count of elements (floats, shorts, bytes or indices) of array `slot`.
        std::size_t count(Slot slot) const;
    };

    // A mesh of triangles with its edges: the wireframe (faces of one colour, `face`,
    // edges in the mesh's colours) or the surface with its edges (faces as the mesh shows
    // them, lit where `lights`, edges of one colour, `edge`); edges `width` pixels across.
    struct FaceEdges {
        bool wireframe;
        bool lights;
        bool colours;  // the mesh's colour array is bound
        float face[4];
        float edge[4];
        float own[4];  // the mesh's one colour, where it has no colour array
        float width;
    };

    // Finds what the frame shows at buffer pixel (x, row) by drawing what each pixel shows
    // (the mesh and its primitive) rather than its colour, in one pass over every mesh
    // (`canvas_depth` draws the canvas's mesh into the depth alone, through the pass it
    // is given); false where the renderer cannot (the caller then finds the depth of each
    // mesh in turn).
    virtual bool hit_by_ids(const CanvasState&, const FramePass&, int /*x*/, int /*row*/,
                            const std::function<void(const FramePass&)>& /*canvas_depth*/, PixelHit&) const {
        return false;
    }

protected:
    // Draws faces with their edges in one pass where the renderer can (its mesh begun);
    // false where they are drawn as two, faces pushed back and lines over them.
    virtual bool faces_with_edges(const Stored&, const FaceEdges&) const { return false; }
    // After a mesh is stored, with the context current.
    virtual void mesh_stored() {}
    // The hooks of a frame's meshes (around all of them) and of one mesh's drawing. begin_mesh() places the mesh (its transform on the
    // model-view matrix) and binds its positions, its colours where `colours` and its
    // normals where `normals`; end_mesh() undoes all of it.
    virtual void begin_scene(const CanvasState&, const FramePass&) const {}
    virtual void end_scene() const {}
    virtual void begin_mesh(const SceneMesh& m, const Stored& st, bool colours, bool normals) const;
    virtual void end_mesh(const Stored& st) const;
    virtual void colour_array(bool on) const;
    virtual void constant_colour(const float (&rgba)[4]) const;
    // Lighting for what follows: lit (with normals, or flat), or not.
    virtual void lit(bool on) const;
    // Round points `size` pixels across, or, where `reach` is above 0, as large as a ball
    // `reach` pixels across at a distance of 1 from the eye (and half that at 2).
    virtual void round_points(bool on, float size, float reach) const;
    const Buffers& gl() const { return gl_; }
    const Stored* find(mesh_id id) const;
    // Elements first to first + count - 1 of array `slot` of a mesh the GL holds, read
    // into `out` (indices or positions); leaves the buffer's target unbound.
    template <class T>
    void read_range(const Stored& st, Slot slot, std::size_t first, std::size_t count, T* out) const;
    // Draws the mesh's primitives from its bound arrays.
    void draw_elements(const Stored& st, GLenum primitive) const;

private:
    void draw_one(const CanvasState& s, const SceneMesh& m, const FramePass& pass) const;
    void draw_edges(const Stored& st, float width) const;
    void draw_with_edges(const Stored& st, const FramePass& pass, const FaceEdges& look) const;
    // Cuts the points drawn while `on` to discs (with the alpha test that round_points()
    // sets).
    void cut_points_to_discs(bool on) const;
    void upload(Stored& st);
    void release(Stored& st);
    template <class T>
    void read_back(const Stored& st, Slot slot, std::vector<T>& array) const;
    template <class T>
    void read_array(mesh_id id, Slot slot, std::vector<T> DrawnMesh::*kept, std::vector<T>& array) const;
    std::vector<std::pair<mesh_id, Stored>> meshes_;
    Stored* find(mesh_id id);
    Buffers gl_;  // complete while a context is current that has buffer objects
    PFNGLPOINTPARAMETERFVPROC point_parameter_ = nullptr;  // OpenGL 1.4: points of a radius
    GLuint disc_texture_ = 0;  // round points' disc, where the GL has point sprites (0: smooth points)
};

// Whether a label (its point and depth, as its items carry them) showed, judged once for
// a picture drawn in tiles.
struct LabelVerdict {
    float x, y, depth;
    bool seen;
};

// How a frame is drawn into the bound buffer.
struct FramePass {
    float wireframe_offset_units = 1;  // the buffer's depth steps (see depth_step_units())
    bool premultiplied = false;        // colours kept multiplied by their alpha (pictures with alpha)
    Placement placement;               // a window frame: all of it
    PFNGLBLENDFUNCSEPARATEPROC blend_separate = nullptr;  // the overlays' blending, where the GL has it
    // A picture in tiles: the labels judged before its tiles are drawn (each where its own
    // point is), so that a label reaching into other tiles shows there as in its own.
    std::vector<LabelVerdict>* verdicts = nullptr;
    const SceneStore* scene = nullptr;  // the meshes of the scene, drawn after the canvas's
    float size_scale = 1;               // their point sizes and line widths grown for a picture
    bool depth_only = false;            // picking: faces and marks for their depth alone
    bool ids = false;                   // picking: each pixel's mesh and primitive drawn (with depth_only)
};

class FixedFunctionRenderer final : public Renderer {
public:
    // `scene` draws the meshes of the scene: the fixed-function pipeline's own, or the
    // shader renderer's (the canvas's mesh and the overlays are drawn by these calls alike).
    explicit FixedFunctionRenderer(std::unique_ptr<SceneStore> scene, const char* name)
        : scene_(std::move(scene)), name_(name) {}
    const char* name() const override { return name_; }
    bool splits_flat_faces() const override { return scene_->splits_flat_faces(); }
    void window_made(const CanvasState& s) override;
    void load_view(const CanvasState& s) override;
    void apply_mode_switches(const CanvasState& s) override;
    void apply_light(const CanvasState& s) override;
    void apply_background(const CanvasState& s) override;
    void apply_point_size(const CanvasState& s) override;
    void apply_smooth_edges(const CanvasState& s) override;
    void draw_frame(const CanvasState& s, DrawMode mode, const OverlayList& overlays) override;
    PixelHit hit_at(const CanvasState& s, int x, int row) override;
    void store_mesh(mesh_id id, DrawnMesh drawn) override;
    void store_colours(mesh_id id, std::vector<std::uint8_t> colours) override;
    void forget_mesh(mesh_id id) override;
    void read_positions(mesh_id id, std::vector<float>& positions) override;
    void read_indices(mesh_id id, std::vector<std::uint32_t>& indices) override;
    void window_going() override;
    void read_frame(const CanvasState& s, PixelFormat format, std::vector<unsigned char>& pixels) override;
    int picture_scale(const CanvasState& s, int wanted) override;
    PictureOutcome draw_picture(const CanvasState& s, const PictureSampling& sampling, PixelFormat format,
                                const OverlayList& overlays, std::vector<unsigned char>& pixels) override;

private:
    // The window's frames: the wireframe's faces pushed behind their own edges by the
    // window's depth steps, and the blending of the overlays, found for each new window.
    FramePass window_pass_;
    std::unique_ptr<SceneStore> scene_;
    const char* name_;
};

// render/fixed/frame.cpp
// The frame as draw_frame() draws it, into the bound buffer as `pass` describes it.
void draw_fixed_frame(const CanvasState& s, DrawMode mode, const FramePass& pass, const OverlayList& overlays);
// Units of polygon offset that push a face back by one step of the bound buffer's depth.
float depth_step_units();
// A rectangle of buffer pixels: columns from x, rows from y (from the bottom).
struct PixelRect {
    int x, y, width, height;
};
// Reads the pixels of `rect` in `buffer` (GL_RGB or GL_RGBA `format`, one byte each),
// rows from the bottom up, into `pixels`.
void read_pixels(const PixelRect& rect, GLenum format, GLenum buffer, std::vector<unsigned char>& pixels);
GLenum gl_format(PixelFormat f);

// An entry point that OpenGL 1.1 lacks, from the platform: `f` is null where the GL has none.
template <class Function>
void load_gl_function(Function& f, const char* name) {
    f = reinterpret_cast<Function>(platform::gl_function(name));
}

// Loads a set of entry points one by one and tells whether every one was found.
class EntryPoints {
public:
    template <class Function>
    void operator()(Function& f, const char* name) {
        load_gl_function(f, name);
        all_ = all_ && f;
    }
    bool all() const { return all_; }

private:
    bool all_ = true;
};

// render/fixed/overlay.cpp
// The overlay pass over the frame in the bound buffer (window pixels from the top-left,
// narrowed to the part of the frame that `pass` places the buffer at); draws nothing, and
// changes no pixel, while the list is empty.
void draw_overlays(const CanvasState& s, const OverlayList& overlays, const FramePass& pass);
// glBlendFuncSeparate of the current context, or null where the GL lacks it.
PFNGLBLENDFUNCSEPARATEPROC load_blend_func_separate();

// render/fixed/tiles.cpp
// The parts in which a frame of frame_width x frame_height buffer pixels is drawn where a
// buffer holds at most `edge` pixels across: the whole frame where it fits, else tiles
// whose edges lie on multiples of `block` (the picture's scale, so that no pixel's block is
// split), each drawn with up to `margin` pixels more on every side (inside the frame),
// so that points and lines that stand out of a tile are drawn there too.
struct Tile {
    PixelRect kept;   // the pixels that the tile gives the picture
    PixelRect drawn;  // the pixels drawn for it: kept and its margins
};
std::vector<Tile> tiles_of(int frame_width, int frame_height, int edge, int block, int margin);
// Adds the block means of `scale` x `scale` pixels of `tile` (rows bottom up, `format`'s
// bytes a pixel, each block wholly inside) into the picture's `pixels` (the frame reduced
// `scale` times, rows bottom up), at the tile's place `kept` in the frame. With alpha,
// the tile's colours are multiplied by their alpha (drawn so) and the picture gets
// straight colours: a block's colour is the sum of its colours over the sum of its
// alphas; a block with no alpha at all takes `clear_rgb`.
void reduce_tile(const std::vector<unsigned char>& tile, const PixelRect& kept, int scale, PixelFormat format,
                 const float clear_rgb[3], int picture_width, std::vector<unsigned char>& pixels);

}  // namespace tavro::detail
