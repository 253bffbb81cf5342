// Fitting the view to the mesh: fit_view() and the standard views.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/core.h"
#include "mesh/layout.h"
#include "overlay/overlay.h"

namespace tavro {

namespace {

// The positions and index lists of the visible meshes of the scene, read back once for
// a fit.
struct ScenePositions {
    std::vector<const detail::SceneMesh*> meshes;
    std::vector<std::vector<float>> positions;
    std::vector<std::vector<std::uint32_t>> indices;
    explicit ScenePositions(const detail::CanvasState& s) {
        for (const detail::SceneMesh& m : s.scene.meshes)
            if (m.visible) {
                meshes.push_back(&m);
                positions.emplace_back();
                detail::program_positions(s, m, positions.back());
                indices.emplace_back();
                detail::program_indices(s, m, indices.back());
            }
    }
};

// Calls f(x, y, z) for every drawn vertex whose coordinates are finite: the canvas's
// mesh's, then the visible meshes' of the scene, placed in the scene.
template <class F>
void for_each_finite_vertex(const detail::MeshState& m, const ScenePositions& scene, F f) {
    const auto finite = [&](const float* p) {
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) f(p[0], p[1], p[2]);
    };
    detail::for_each_drawn_vertex(m, [&](const float* p, const float*, std::uint32_t) { finite(p); });
    for (std::size_t i = 0; i < scene.meshes.size(); ++i)
        detail::for_each_drawn_scene_vertex(*scene.meshes[i], scene.indices[i], scene.positions[i],
                                            [&](const float* p, std::uint32_t) { finite(p); });
}

// The smallest box around the drawn vertices, in double precision.
struct Box {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool empty() const { return !(low[0] <= high[0]); }
    void add(const double (&p)[3]) {
        for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], p[i]), high[i] = std::max(high[i], p[i]);
    }
    double middle(int i) const { return (low[i] + high[i]) / 2; }
    double radius() const {
        const double dx = high[0] - low[0], dy = high[1] - low[1], dz = high[2] - low[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    }
};

// The view's turn without its scale: the rows of its upper 3 x 3, made unit length, so
// that rotation[3r + c] is row r, column c.
void current_turn(const float* v, double (&rotation)[9]) {
    const double scale = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rotation[3 * r + c] = scale > 0 ? v[4 * c + r] / scale : (r == c);
}

// Sets V = [k R | t] and its inverse [R^T / k | -R^T t / k], for a turn R and scale k.
void set_scaled_turn(detail::ViewState& v, const double (&rotation)[9], double k, const double (&t)[3]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            v.modelview[4 * c + r] = static_cast<float>(k * rotation[3 * r + c]);
            v.inverse[4 * c + r] = static_cast<float>(rotation[3 * c + r] / k);
        }
        v.modelview[12 + r] = static_cast<float>(t[r]);
        v.modelview[3 + 4 * r] = 0;
        v.inverse[3 + 4 * r] = 0;
        double back = 0;
        for (int i = 0; i < 3; ++i) back += rotation[3 * i + r] * t[i];
        v.inverse[12 + r] = static_cast<float>(-back / k);
    }
    v.modelview[15] = v.inverse[15] = 1;
}

// Fit: the mesh is scaled to a bounding sphere of radius 2 and brought as near as it may
// come while every drawn vertex lies inside 90 % of the window's half-width and
// half-height (points by their size in pixels), its screen box centred; while a colour
// bar is shown, the same in the part of the window left of it. No vertex comes nearer to
// the eye than kNearest.
constexpr double kFitRadius = 2;
constexpr double kFitMargin = 0.9;
constexpr double kNearest = kFitRadius / 4;
constexpr double kShowDistance = 6;  // where show() places the model's origin

// Where the fitted mesh may lie on the screen along one of its axes, in the tangents of
// the view angle from the line of sight (right and up positive): from `low` to `high`.
struct Span {
    double low, high;
    double middle() const { return (low + high) / 2; }
};

// The span of `part` (the tangents from one edge to the other) that the margin leaves,
// made narrower by `pad` at each end for the pixels a vertex's mark reaches past it.
Span inside_margin(Span part, double pad) {
    const double half = (part.high - part.low) / 2 * kFitMargin;
    const double narrower = std::min(pad, half / 2);
    return {part.middle() - half + narrower, part.middle() + half - narrower};
}

// Pixels that the drawing reaches past a vertex's projection: half a point, half of a
// line's pixel (the wireframe's too); filled triangles cover the pixels whose centres
// they hold, none past it.
double mark_reach(DrawMode mode, float point_size, float line_width) {
    switch (mode) {
    case DRAW_TRIANGLES: return 0;
    case DRAW_LINES:
    case DRAW_SURFACE_EDGES:
    case DRAW_WIREFRAME: return line_width / 2;
    default: return std::max(point_size, 1.0f) / 2;  // points: DRAW_POINTS and any other mode
    }
}

// The reach of the canvas's mesh in its mode. It draws four modes: any other
// (DRAW_SURFACE_EDGES is the scene's alone) is drawn as points.
double canvas_reach(const detail::CanvasState& s) {
    const DrawMode mode = s.mesh.mode == DRAW_SURFACE_EDGES ? DRAW_POINTS : s.mesh.mode;
    return mark_reach(mode, s.drawing.point_size, 1);
}

// The farthest reach of the canvas's mesh (while it has one, or while nothing else is
// drawn) and of the visible meshes of the scene.
double mark_reach(const detail::CanvasState& s) {
    double reach = !s.mesh.vertices.empty() || s.scene.meshes.empty() ? canvas_reach(s) : 0;
    for (const detail::SceneMesh& m : s.scene.meshes)
        if (m.visible)
            reach = std::max(reach, mark_reach(detail::drawn_mode(s.scene, m), m.style.point_size, m.style.line_width));
    return reach;
}

// The spans across (x) and up (y). A colour bar that would leave less than half the
// window is not fitted around.
void fit_area(const detail::CanvasState& s, Span (&area)[2]) {
    const double half_y = std::tan(s.window.fovy * 3.141592653589793 / 360);
    const double half_x = half_y * s.window.width / s.window.height;
    double share = static_cast<double>(detail::colour_bar_left(s)) / s.window.width;
    if (share < 0.5) share = 1;
    const double pad = mark_reach(s) * s.window.distance_per_pixel;
    area[0] = inside_margin({-half_x, half_x * (2 * share - 1)}, pad);
    area[1] = inside_margin({-half_y, half_y}, pad);
}

// One screen axis of the vertices seen from the eye at `distance` along the line of
// sight and `shift` across it: a vertex at eye coordinate a (along the axis) and depth z
// (towards the viewer) shows at (a - shift) / (distance - z). It lies inside a span for
// every vertex when shift stays between upper - span.high * distance and lower - span.low
// * distance, which needs distance >= (upper - lower) / (span.high - span.low).
struct Reach {
    Span span;
    double upper = -HUGE_VAL;  // the largest a + span.high * z
    double lower = HUGE_VAL;   // the smallest a + span.low * z
    void add(double a, double z) {
        upper = std::max(upper, a + span.high * z);
        lower = std::min(lower, a + span.low * z);
    }
    double nearest() const { return (upper - lower) / (span.high - span.low); }
    double least_shift(double distance) const { return upper - span.high * distance; }
    double most_shift(double distance) const { return lower - span.low * distance; }
};

// The vertices that show farthest up and down an axis, as (a, depth) pairs.
struct Ends {
    double top = -HUGE_VAL, bottom = HUGE_VAL;  // where they show
    double top_a = 0, top_depth = 1, bottom_a = 0, bottom_depth = 1;
    void add(double a, double depth, double shift) {
        const double at = (a - shift) / depth;
        if (at > top) top = at, top_a = a, top_depth = depth;
        if (at < bottom) bottom = at, bottom_a = a, bottom_depth = depth;
    }
    // The shift that shows these two vertices with their middle at `middle`.
    double centring_shift(double middle) const {
        return (top_a / top_depth + bottom_a / bottom_depth - 2 * middle) / (1 / top_depth + 1 / bottom_depth);
    }
};

}  // namespace

namespace detail {

void fit(CanvasState& s) {
    double rotation[9];
    current_turn(s.view.modelview, rotation);
    const ScenePositions scene(s);
    Box model;
    for_each_finite_vertex(s.mesh, scene, [&](float x, float y, float z) { model.add({x, y, z}); });
    const double radius = model.empty() ? 0 : model.radius();
    const double k = radius > 0 ? kFitRadius / radius : 1;
    const double centre[3] = {model.empty() ? 0 : model.middle(0), model.empty() ? 0 : model.middle(1),
                              model.empty() ? 0 : model.middle(2)};
    // Calls f with each drawn vertex in eye axes, about the centre, scaled.
    const auto for_each_seen = [&](auto f) {
        for_each_finite_vertex(s.mesh, scene, [&](float x, float y, float z) {
            const double p[3] = {x - centre[0], y - centre[1], z - centre[2]};
            double q[3];
            for (int r = 0; r < 3; ++r)
                q[r] = k * (rotation[3 * r] * p[0] + rotation[3 * r + 1] * p[1] + rotation[3 * r + 2] * p[2]);
            f(q);
        });
    };
    Span area[2];
    fit_area(s, area);
    Reach reach[2] = {{area[0]}, {area[1]}};
    double front = -HUGE_VAL;  // the largest z
    for_each_seen([&](const double (&q)[3]) {
        for (int i = 0; i < 2; ++i) reach[i].add(q[i], q[2]);
        front = std::max(front, q[2]);
    });
    // As near as both axes allow; then each shift centres the screen box where its axis
    // leaves room (the limiting axis has none). The shift that centres the two vertices
    // that show at the ends is exact for them; two or three rounds find the ends.
    const double distance =
        model.empty() ? kShowDistance : std::max({reach[0].nearest(), reach[1].nearest(), front + kNearest});
    double shift[2] = {0, 0};
    for (int i = 0; i < 2 && !model.empty(); ++i)
        shift[i] = (reach[i].least_shift(distance) + reach[i].most_shift(distance)) / 2;
    for (int round = 0; round < 4 && !model.empty(); ++round) {
        Ends ends[2];
        for_each_seen([&](const double (&q)[3]) {
            for (int i = 0; i < 2; ++i) ends[i].add(q[i], distance - q[2], shift[i]);
        });
        double moved = 0;
        for (int i = 0; i < 2; ++i) {
            const double least = reach[i].least_shift(distance), most = reach[i].most_shift(distance);
            const double centred = std::min(std::max(ends[i].centring_shift(area[i].middle()), least), most);
            moved = std::max(moved, std::fabs(centred - shift[i]));
            shift[i] = centred;
        }
        if (moved <= 1e-9 * distance) break;
    }
    double t[3] = {-shift[0], -shift[1], -distance};
    for (int r = 0; r < 3; ++r)
        t[r] -= k * (rotation[3 * r] * centre[0] + rotation[3 * r + 1] * centre[1] + rotation[3 * r + 2] * centre[2]);
    set_scaled_turn(s.view, rotation, k, t);
    for (int i = 0; i < 3; ++i) s.view.pivot[i] = static_cast<float>(centre[i]);
}

}  // namespace detail

namespace {

// The turn of each standard view, as the angles of rotate_abs_OC from the front view.
struct SideTurn {
    view_side side;
    float x, y;
};
const SideTurn kSideTurns[] = {
    {view_front, 0, 0},  {view_back, 0, 180},  {view_left, 0, 90},         {view_right, 0, -90},
    {view_top, 90, 0},   {view_bottom, -90, 0}, {view_three_quarter, 25, -30},
};

}  // namespace

void GLcanvas::fit_view() {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    detail::fit(s);
    s.view.placed = true;
    detail::load_view(s);
}

void GLcanvas::standard_view(view_side side) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    detail::reset_view(s);
    for (const SideTurn& turn : kSideTurns)
        if (turn.side == side) rotate_abs_OC(turn.x, turn.y, 0);
    fit_view();
}

}  // namespace tavro
