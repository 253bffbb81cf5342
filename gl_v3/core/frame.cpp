// Frames: the switches that shape one (the draw mode, the point size, the lighting
// switch, the light, the background, smooth edges), and refresh().
//
// A frame drawn for a picture stays in the back buffer until the next swap; refresh()
// presents it as it is when nothing that shapes a frame has changed since (the window,
// the drawn arrays, the view, the draw mode, the switches and what the overlay pass draws:
// FrameShape), instead of drawing the same frame again. The swap, and any other drawing
// into the back buffer, forgets it.

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "render/renderer.h"

namespace tavro {

namespace {

detail::FrameShape shape_of(const detail::CanvasState& s) {
    detail::FrameShape shape{s.window.made,          s.mesh.version,      s.scene.version, s.text.version,
                             {},                     s.mesh.mode,         s.drawing.lighting,
                             s.drawing.light,        s.drawing.ambient,   s.drawing.specular,
                             s.drawing.shininess,    s.drawing.smooth_edges,
                             s.drawing.point_size,   {}};
    std::copy(s.view.modelview, s.view.modelview + 16, shape.modelview);
    std::copy(s.drawing.background, s.drawing.background + 4, shape.background);
    return shape;
}

bool same_shape(const detail::FrameShape& a, const detail::FrameShape& b) {
    return a.window_made == b.window_made && a.mesh_version == b.mesh_version && a.scene_version == b.scene_version &&
           a.overlay_version == b.overlay_version &&
           std::equal(a.modelview, a.modelview + 16, b.modelview) && a.mode == b.mode && a.lighting == b.lighting &&
           a.light == b.light && a.ambient == b.ambient && a.specular == b.specular && a.shininess == b.shininess &&
           a.smooth_edges == b.smooth_edges && a.point_size == b.point_size &&
           std::equal(a.background, a.background + 4, b.background);
}

// The back buffer holds the frame that refresh() would draw now.
bool holds_current_frame(const detail::CanvasState& s) {
    return s.drawing.kept && same_shape(*s.drawing.kept, shape_of(s));
}

// The renderer, while a window is open.
detail::Renderer* open_renderer(const detail::CanvasState& s) {
    return s.window.is_open() ? s.renderer.get() : nullptr;
}

}  // namespace

namespace detail {

void load_view(const CanvasState& s) {
    if (Renderer* r = open_renderer(s)) r->load_view(s);
}

void apply_mode_switches(const CanvasState& s) {
    if (Renderer* r = open_renderer(s)) r->apply_mode_switches(s);
}

void set_draw_mode(CanvasState& s, DrawMode mode) {
    s.mesh.mode = mode;
    apply_mode_switches(s);
}

void draw_frame(CanvasState& s, DrawMode mode) { s.renderer->draw_frame(s, mode, overlays_at(s, 1)); }

void draw_frame_to_keep(CanvasState& s) {
    if (holds_current_frame(s)) return;
    draw_frame(s, s.mesh.mode);
    s.drawing.kept = shape_of(s);
}

void forget_kept_frame(CanvasState& s) { s.drawing.kept.reset(); }

}  // namespace detail

void GLcanvas::refresh() {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    if (!holds_current_frame(s)) detail::draw_frame(s, s.mesh.mode);
    detail::forget_kept_frame(s);  // the swap leaves the back buffer undefined
    detail::platform::swap_buffers();
    // The whole window has just been drawn: damage reported before needs no other frame.
    detail::platform::drop_waiting_exposures();
}

void GLcanvas::setPointSize(float Pixels) {
    constexpr float kLargest = 64;  // a driver that draws no points this large uses its largest
    float& size = state->drawing.point_size;
    size = Pixels >= 1 ? std::round(std::min(Pixels, kLargest)) : 1;
    if (detail::Renderer* r = open_renderer(*state)) r->apply_point_size(*state);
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
    if (detail::Renderer* renderer = open_renderer(*state)) renderer->apply_background(*state);
}

void GLcanvas::smooth_edges(bool on) {
    state->drawing.smooth_edges = on;
    if (detail::Renderer* r = open_renderer(*state)) r->apply_smooth_edges(*state);
}

bool GLcanvas::smooth_edges() const { return state->drawing.smooth_edges; }

float GLcanvas::pointSize() const { return state->drawing.point_size; }

void GLcanvas::lighting(bool on) {
    state->drawing.lighting = on;
    detail::apply_mode_switches(*state);
}

void GLcanvas::light(light_place where, float ambient) {
    detail::DrawingState& d = state->drawing;
    d.light = where == light_at_eye ? light_at_eye : light_beside;
    d.ambient = unit_value(ambient, 0.4f);
    if (detail::Renderer* r = open_renderer(*state)) r->apply_light(*state);
}

void GLcanvas::specular(float strength, float shininess) {
    detail::DrawingState& d = state->drawing;
    d.specular = unit_value(strength, 0);
    d.shininess = shininess >= 1 ? std::min(shininess, 128.0f) : shininess < 1 ? 1.0f : 32.0f;
    if (detail::Renderer* r = open_renderer(*state)) r->apply_light(*state);
}

}  // namespace tavro
