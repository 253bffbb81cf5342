// The fixed-function renderer's frame: the mesh from client-side arrays in its draw
// mode, the overlay pass over it, the depth at one pixel for picking, and reading the
// frame back.

#include <cmath>

#include "mesh/layout.h"
#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

template <class Array>
const void* start_of(const Array& a) {
    return a.empty() ? nullptr : static_cast<const void*>(a.data());
}

// The wireframe's faces: the background's colour, multiplied by its alpha in a buffer
// that keeps colours so.
void set_face_colour(const CanvasState& s, bool premultiplied) {
    const float* bg = s.drawing.background;
    const float k = premultiplied ? bg[3] : 1;
    glColor4f(bg[0] * k, bg[1] * k, bg[2] * k, bg[3]);
}

// The mesh, from the arrays that mesh/layout.h lays out.
void draw_mesh(const CanvasState& s, DrawMode mode, const FramePass& pass) {
    const MeshState& m = s.mesh;
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, start_of(m.vertices));
    glColorPointer(3, GL_FLOAT, 0, start_of(m.colors));

    const auto triangle_count = static_cast<GLsizei>(drawn_triangle_vertices(m));
    switch (mode) {
    case DRAW_TRIANGLES:
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, start_of(m.normals));
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glDisableClientState(GL_NORMAL_ARRAY);
        break;
    case DRAW_WIREFRAME:
        // Faces in the background's colour (black by default) pushed back in depth, then
        // the edges at the faces' own depth: edges behind nearer faces fail the depth test.
        glDisableClientState(GL_COLOR_ARRAY);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0, pass.wireframe_offset_units);
        set_face_colour(s, pass.premultiplied);
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnableClientState(GL_COLOR_ARRAY);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case DRAW_LINES: {
        const auto line_count = static_cast<GLsizei>(drawn_line_indices(m));
        if (line_count) glDrawElements(GL_LINES, line_count, GL_UNSIGNED_INT, start_of(m.indices));
        break;
    }
    default: {
        const auto point_count = static_cast<GLsizei>(drawn_point_indices(m));
        if (point_count) glDrawElements(GL_POINTS, point_count, GL_UNSIGNED_INT, start_of(m.indices));
        break;
    }
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

}  // namespace

// One unit of polygon offset is one step of the depth buffer. Up to 24 depth bits that
// step is at least the rounding of single-precision depth values, and one unit is enough.
// Deeper buffers (llvmpipe gives 32 bits) have steps far below that rounding: one unit
// would leave faces that squarely face the viewer at their edges' depth, hiding those
// edges. There the offset is widened to 2^-24 of the depth range.
float depth_step_units() {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    return bits > 24 ? std::ldexp(1.0f, bits - 24) : 1.0f;
}

void draw_fixed_frame(const CanvasState& s, DrawMode mode, const FramePass& pass, const OverlayList& overlays) {
    // OpenGL state contract: a frame is drawn into the bound buffer; it enables the client
    // arrays it needs and leaves every client array disabled, both faces in GL_FILL and
    // polygon offset off. A part of the frame is drawn through the window's projection
    // narrowed to that part, which is put back after.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        const NarrowedProjection narrowed(pass.placement);
        draw_mesh(s, mode, pass);
        if (pass.scene) pass.scene->draw(s, pass);
    }
    draw_overlays(s, overlays, pass);
}

void FixedFunctionRenderer::draw_frame(const CanvasState& s, DrawMode mode, const OverlayList& overlays) {
    draw_fixed_frame(s, mode, window_pass_, overlays);
}

PixelHit FixedFunctionRenderer::hit_at(const CanvasState& s, int x, int row) {
    const DrawMode canvas_mode = s.mesh.mode == DRAW_WIREFRAME ? DRAW_TRIANGLES : s.mesh.mode;
    const auto canvas_depth = [&](const FramePass& pass) {
        if (!s.mesh.vertices.empty()) draw_mesh(s, canvas_mode, pass);
    };
    PixelHit hit;
    if (scene_->hit_by_ids(s, window_pass_, x, row, canvas_depth, hit)) return hit;

    // OpenGL state contract: colour writes and lighting off (no colour is kept, so none is
    // worked out) and the scissor box around the one pixel while each mesh is drawn there
    // alone; all three are put back as they were. A wireframe is drawn as its faces
    // without their polygon offset: its edges lie on those faces, so the depth is that of
    // the surface the frame shows, without the offset's error. The nearest of the meshes'
    // depths is what the frame shows.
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

    const auto depth_of = [&](auto draw, mesh_id mesh) {
        glClear(GL_DEPTH_BUFFER_BIT);
        draw();
        GLfloat depth = 1;
        glReadPixels(x, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (depth < hit.depth) hit = {depth, mesh};
    };
    if (!s.mesh.vertices.empty()) depth_of([&] { canvas_depth(window_pass_); }, 0);
    if (!s.scene.meshes.empty()) {
        FramePass depth_pass = window_pass_;
        depth_pass.depth_only = true;
        for (const SceneMesh& m : s.scene.meshes)
            if (m.visible) depth_of([&] { scene_->draw(s, depth_pass, m.id); }, m.id);
    }

    if (!scissor) glDisable(GL_SCISSOR_TEST);
    if (lit) glEnable(GL_LIGHTING);
    glScissor(box[0], box[1], box[2], box[3]);
    glColorMask(colour_writes[0], colour_writes[1], colour_writes[2], colour_writes[3]);
    return hit;
}

GLenum gl_format(PixelFormat f) { return f == PixelFormat::rgba ? GL_RGBA : GL_RGB; }

void read_pixels(const PixelRect& rect, GLenum format, GLenum buffer, std::vector<unsigned char>& pixels) {
    // OpenGL state contract: reads `buffer` with rows packed tight, and leaves the read
    // buffer and GL_PACK_ALIGNMENT as it found them.
    pixels.resize(static_cast<std::size_t>(rect.width) * rect.height * (format == GL_RGBA ? 4 : 3));
    GLint alignment = 4;
    GLint read_buffer = GL_BACK;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, format, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(static_cast<GLenum>(read_buffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

void FixedFunctionRenderer::read_frame(const CanvasState& s, PixelFormat format, std::vector<unsigned char>& pixels) {
    // GL_BACK of a window; sdl12-compat may give a framebuffer object's colour attachment
    // instead, which has no GL_BACK.
    GLint draw_buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    read_pixels({0, 0, s.window.width, s.window.height}, gl_format(format), static_cast<GLenum>(draw_buffer), pixels);
}

}  // namespace tavro::detail
