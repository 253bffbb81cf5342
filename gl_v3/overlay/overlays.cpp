// The overlay pass: what is drawn over the mesh at the end of every frame, as a list of
// items for the renderer: the labels at their model points, the texts at their window
// positions, the colour bar and the panel.

#include <algorithm>
#include <array>
#include <cmath>

#include "overlay/overlay.h"

namespace tavro {

namespace {

// Where text() and label() put their text: window pixels from the top-left, or from the
// right and bottom edges for negative values (see GLcanvas::text()).
float from_edge(float position, float extent, int window_extent) {
    return position < 0 ? static_cast<float>(window_extent) + position - extent : position;
}

void add_placed_texts(detail::CanvasState& s, detail::OverlayList& list, float scale) {
    const float factor = detail::overlay_factor(s);
    for (const detail::TextState::Placed& t : s.text.texts) {
        // Measured as drawn, at the buffer's scale: a picture drawn larger than the window
        // rasterises the text at that size, where its kerning and hinting round otherwise,
        // and text set from the right or bottom edge must end at that edge all the same.
        const float size = t.size * factor;
        const detail::TextBox box = detail::measure_text(s, t.text, size * scale);
        detail::add_text(s, list, from_edge(static_cast<float>(t.x), static_cast<float>(box.width) / scale, s.window.width),
                         from_edge(static_cast<float>(t.y), static_cast<float>(box.height) / scale, s.window.height),
                         t.text, size, scale);
    }
}

// Where a label's point shows: the window pixel (x, y) from the top-left, and the depth (0
// near to 1 far) that the frame must lie beyond there for the label to show.
struct Projected {
    float x, y, depth;
};

// A label whose point lies on a surface stays shown: its depth is taken kOnSurface of the
// point's distance nearer the eye, which leaves the pixel where it is.
constexpr double kOnSurface = 0.01;

// The model point p under the current view and the library's projection, or false when p
// lies behind the eye (or in its plane).
bool project(const detail::CanvasState& s, const float p[3], Projected& out) {
    const float* m = s.view.modelview;
    const double* projection = s.window.projection;
    double eye[4];
    for (int r = 0; r < 4; ++r) eye[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    if (!(eye[2] < 0)) return false;
    for (int r = 0; r < 3; ++r) eye[r] *= 1 - kOnSurface;
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    if (!(clip[3] > 0)) return false;
    out.x = static_cast<float>((clip[0] / clip[3] + 1) / 2 * s.window.width);
    out.y = static_cast<float>((1 - clip[1] / clip[3]) / 2 * s.window.height);
    out.depth = static_cast<float>((clip[2] / clip[3] + 1) / 2);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.depth);
}

// The label's colour: the one label_style() set, or the text's for the background.
std::array<float, 3> label_colour(const detail::CanvasState& s) {
    return s.text.label_colour ? *s.text.label_colour : detail::text_colour(s);
}

// The label's mark: a square of kMarkPixels (times the overlays' factor) in the label's
// colour, ringed by one pixel of the background's, centred on the window pixel that holds
// the point.
constexpr float kMarkPixels = 5;
void add_mark(const detail::CanvasState& s, detail::OverlayList& list, const Projected& at, float scale) {
    const float pixels = std::round(kMarkPixels * detail::overlay_factor(s));
    detail::OverlayItem ring{};
    ring.kind = detail::OverlayItem::mark;
    ring.x = std::floor(at.x) + 0.5f;
    ring.y = std::floor(at.y) + 0.5f;
    ring.size = (pixels + 2) * scale;
    std::copy(s.drawing.background, s.drawing.background + 3, ring.rgb);
    detail::OverlayItem ink = ring;
    ink.size = pixels * scale;
    const std::array<float, 3> colour = label_colour(s);
    std::copy(colour.begin(), colour.end(), ink.rgb);
    list.items.push_back(ring);
    list.items.push_back(ink);
}

// Makes the items added since `first` hide with the label's point, unless labels are
// always shown.
void hide_behind_surfaces(const detail::CanvasState& s, detail::OverlayList& list, std::size_t first,
                          const Projected& at) {
    if (s.text.labels_always_shown) return;
    for (std::size_t i = first; i < list.items.size(); ++i) {
        list.items[i].depth = at.depth;
        list.items[i].point_x = std::floor(at.x) + 0.5f;
        list.items[i].point_y = std::floor(at.y) + 0.5f;
    }
}

void add_labels(detail::CanvasState& s, detail::OverlayList& list, float scale) {
    const float factor = detail::overlay_factor(s);
    const std::array<float, 3> colour = label_colour(s);
    for (const detail::TextState::Anchored& l : s.text.labels) {
        Projected at;
        if (!project(s, l.point, at)) continue;
        const std::size_t first = list.items.size();
        if (s.text.label_marks) add_mark(s, list, at, scale);
        const float size = l.size * factor;
        const detail::TextBox box = detail::measure_text(s, l.text, size);
        detail::add_text(s, list, at.x + kMarkPixels * factor, at.y - static_cast<float>(box.height) / 2, l.text, size,
                         scale, colour.data());
        hide_behind_surfaces(s, list, first, at);
    }
}

}  // namespace

namespace detail {

// The window that overlays are drawn for at their own sizes: larger windows scale them up
// (see overlay_factor()).
constexpr float kPlainWidth = 800, kPlainHeight = 600;

const OverlayList& overlays_at(CanvasState& s, float scale) {
    OverlayList& list = s.overlays;
    list.items.clear();
    list.points.clear();
    if (!s.window.is_open()) return list;
    add_labels(s, list, scale);
    add_placed_texts(s, list, scale);
    add_colour_bar(s, list, scale);
    add_panel(s, list, scale);
    end_text_frame(s);
    return list;
}

void overlay_changed(CanvasState& s) { ++s.text.version; }

float overlay_factor(const CanvasState& s) {
    if (s.overlay_scale > 0) return s.overlay_scale;
    const float across = static_cast<float>(s.window.width) / kPlainWidth;
    const float down = static_cast<float>(s.window.height) / kPlainHeight;
    return std::max(1.0f, std::min(across, down));
}

}  // namespace detail

void GLcanvas::overlay_scale(float factor) {
    constexpr float kLargest = 16;
    state->overlay_scale = factor > 0 ? std::min(factor, kLargest) : 0;
    detail::overlay_changed(*state);
}

float GLcanvas::overlay_scale() const { return detail::overlay_factor(*state); }

}  // namespace tavro
