// Drawing: a frame of the mesh in its draw mode, the point size, the lighting switch and
// the background.
//
// A frame drawn for a picture stays in the back buffer until the next swap; refresh()
// presents it as it is when nothing that shapes a frame has changed since (the window,
// the drawn arrays, the view, the draw mode, the switches and what the overlay pass draws:
// FrameShape), instead of drawing the same frame again. The swap, and any other drawing
// into the back buffer, forgets it.

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>

#include "internal.h"

namespace tavro {

namespace {

template <class Array>
const void* start_of(const Array& a) {
    return a.empty() ? nullptr : static_cast<const void*>(a.data());
}

detail::FrameShape shape_of(const detail::CanvasState& s) {
    detail::FrameShape shape{s.window.made,         s.mesh.version,         s.text.version,
                             {},                    s.mesh.mode,            s.drawing.lighting,
                             s.drawing.smooth_edges, s.drawing.point_size, {}};
    std::copy(s.view.modelview, s.view.modelview + 16, shape.modelview);
    std::copy(s.drawing.background, s.drawing.background + 4, shape.background);
    return shape;
}

bool same_shape(const detail::FrameShape& a, const detail::FrameShape& b) {
    return a.window_made == b.window_made && a.mesh_version == b.mesh_version &&
           a.overlay_version == b.overlay_version &&
           std::equal(a.modelview, a.modelview + 16, b.modelview) && a.mode == b.mode && a.lighting == b.lighting &&
           a.smooth_edges == b.smooth_edges && a.point_size == b.point_size &&
           std::equal(a.background, a.background + 4, b.background);
}

// The back buffer holds the frame that refresh() would draw now.
bool holds_current_frame(const detail::CanvasState& s) {
    return s.drawing.kept && same_shape(*s.drawing.kept, shape_of(s));
}

}  // namespace

namespace detail {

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

void draw_frame(const CanvasState& s, DrawMode mode) { draw_frame(s, mode, s.drawing.wireframe_offset_units); }

void draw_frame(const CanvasState& s, DrawMode mode, float wireframe_offset_units) {
    const MeshState& m = s.mesh;
    // OpenGL state contract: a frame is drawn into the back buffer; it enables the client
    // arrays it needs and leaves every client array disabled, both faces in GL_FILL and
    // polygon offset off.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, start_of(m.vertices));
    glColorPointer(3, GL_FLOAT, 0, start_of(m.colors));

    const GLsizei triangle_count = static_cast<GLsizei>(m.vertices.size() / 9 * 3);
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
        glPolygonOffset(1.0, wireframe_offset_units);
        glColor4fv(s.drawing.background);
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnableClientState(GL_COLOR_ARRAY);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (triangle_count) glDrawArrays(GL_TRIANGLES, 0, triangle_count);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case DRAW_LINES: {
        const GLsizei line_count = static_cast<GLsizei>(m.indices.size() / 2 * 2);
        if (line_count) glDrawElements(GL_LINES, line_count, GL_UNSIGNED_INT, start_of(m.indices));
        break;
    }
    default: {
        const GLsizei point_count = static_cast<GLsizei>(m.indices.size());
        if (point_count) glDrawElements(GL_POINTS, point_count, GL_UNSIGNED_INT, start_of(m.indices));
        break;
    }
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    draw_overlays(s);
}

void draw_frame_to_keep(CanvasState& s) {
    if (holds_current_frame(s)) return;
    draw_frame(s, s.mesh.mode);
    s.drawing.kept = shape_of(s);
}

void forget_kept_frame(CanvasState& s) { s.drawing.kept.reset(); }

void apply_background(const CanvasState& s) {
    // OpenGL state contract: the clear colour is the background; its alpha is 0 unless the
    // background is see-through (a window without alpha bits ignores it).
    const float* bg = s.drawing.background;
    glClearColor(bg[0], bg[1], bg[2], s.drawing.transparent() ? bg[3] : 0);
}

void apply_smooth_edges(const CanvasState& s) {
    if (s.drawing.smooth_edges)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

}  // namespace detail

void GLcanvas::refresh() {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    if (!holds_current_frame(s)) detail::draw_frame(s, s.mesh.mode);
    detail::forget_kept_frame(s);  // the swap leaves the back buffer undefined
    SDL_GL_SwapBuffers();
    // The whole window has just been drawn: damage that SDL reported before needs no
    // other frame.
    SDL_Event exposure;
    detail::take_queued(SDL_VIDEOEXPOSEMASK, exposure);
}

void GLcanvas::setPointSize(float Pixels) {
    constexpr float kLargest = 64;  // a driver that draws no points this large uses its largest
    float& size = state->drawing.point_size;
    size = Pixels >= 1 ? std::round(std::min(Pixels, kLargest)) : 1;
    if (state->window.is_open()) glPointSize(size);
}

namespace {

// A colour component from 0 to 1; NaN gives `otherwise`.
float unit_value(float v, float otherwise) { return v >= 0 ? std::min(v, 1.0f) : v < 0 ? 0.0f : otherwise; }

}  // namespace

void GLcanvas::background(float r, float g, float b, float alpha) {
    detail::DrawingState& d = state->drawing;
    d.background[0] = unit_value(r, 0);
    d.background[1] = unit_value(g, 0);
    d.background[2] = unit_value(b, 0);
    d.background[3] = unit_value(alpha, 1);
    if (state->window.is_open()) detail::apply_background(*state);
}

void GLcanvas::smooth_edges(bool on) {
    state->drawing.smooth_edges = on;
    if (state->window.is_open()) detail::apply_smooth_edges(*state);
}

bool GLcanvas::smooth_edges() const { return state->drawing.smooth_edges; }

float GLcanvas::pointSize() const { return state->drawing.point_size; }

void GLcanvas::lighting(bool on) {
    state->drawing.lighting = on;
    detail::apply_mode_switches(*state);
}

}  // namespace tavro
