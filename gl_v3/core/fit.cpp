// Fitting the view to the mesh: fit_view() and the standard views.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/core.h"
#include "core/mesh.h"
#include "overlay/overlay.h"

namespace tavro {

namespace {

// Calls f(x, y, z) for every drawn vertex of the mesh whose coordinates are finite.
template <class F>
void for_each_finite_vertex(const detail::MeshState& m, F f) {
    detail::for_each_drawn_vertex(m, [&](const float* p, const float*, std::uint32_t) {
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) f(p[0], p[1], p[2]);
    });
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

// Fit: the mesh is scaled to a bounding sphere of radius 2 and moved back until every
// drawn vertex lies inside 90 % of the window's half-width and half-height, with its
// screen box centred; while a colour bar is shown, the same in the part of the window
// left of it.
constexpr double kFitRadius = 2;
constexpr double kFitMargin = 0.9;
constexpr double kShowDistance = 6;  // where show() places the model's origin

// Where the fitted mesh may lie on the screen, in the tangents of the view angle from the
// line of sight: `left` of it to `right` of it, and `half_y` above and below; its middle
// across is (right - left) / 2. A colour bar that would leave less than half the window
// is not fitted around.
struct FitArea {
    double left, right, half_y;
    double middle_x() const { return (right - left) / 2; }
};

FitArea fit_area(const detail::CanvasState& s) {
    const double half_y = std::tan(s.window.fovy * 3.141592653589793 / 360) * kFitMargin;
    const double half_x = half_y * s.window.width / s.window.height;
    double share = static_cast<double>(detail::colour_bar_left(s)) / s.window.width;
    if (share < 0.5) share = 1;
    const double middle = half_x / kFitMargin * (share - 1);  // of the part, from the window's middle
    return {half_x * share - middle, half_x * share + middle, half_y};
}

}  // namespace

namespace detail {

void fit(CanvasState& s) {
    double rotation[9];
    current_turn(s.view.modelview, rotation);
    Box model;
    for_each_finite_vertex(s.mesh, [&](float x, float y, float z) { model.add({x, y, z}); });
    const double radius = model.empty() ? 0 : model.radius();
    const double k = radius > 0 ? kFitRadius / radius : 1;
    const double centre[3] = {model.empty() ? 0 : model.middle(0), model.empty() ? 0 : model.middle(1),
                              model.empty() ? 0 : model.middle(2)};
    // The drawn vertices in eye axes, about the centre, scaled.
    const auto eye = [&](float x, float y, float z, double (&q)[3]) {
        const double p[3] = {x - centre[0], y - centre[1], z - centre[2]};
        for (int r = 0; r < 3; ++r)
            q[r] = k * (rotation[3 * r] * p[0] + rotation[3 * r + 1] * p[1] + rotation[3 * r + 2] * p[2]);
    };
    Box seen;
    for_each_finite_vertex(s.mesh, [&](float x, float y, float z) {
        double q[3];
        eye(x, y, z, q);
        seen.add(q);
    });
    const FitArea area = fit_area(s);
    double shift[2] = {seen.empty() ? 0 : seen.middle(0), seen.empty() ? 0 : seen.middle(1)};
    double distance = seen.empty() ? kShowDistance : seen.high[2] + kFitRadius / 4;
    const auto back_until_inside = [&] {
        for_each_finite_vertex(s.mesh, [&](float x, float y, float z) {
            double q[3];
            eye(x, y, z, q);
            const double sideways = q[0] - shift[0];
            const double across = std::max(sideways > 0 ? sideways / area.right : -sideways / area.left,
                                           std::fabs(q[1] - shift[1]) / area.half_y);
            distance = std::max(distance, q[2] + across);
        });
    };
    // Back until every vertex is inside; then the screen box's middle (in the tangents of
    // the view angle) is moved to the area's middle, which perspective makes differ from
    // the box's middle in space. Three rounds bring it within a pixel or two.
    for (int round = 0; round < 3 && !seen.empty(); ++round) {
        back_until_inside();
        Box screen;
        for_each_finite_vertex(s.mesh, [&](float x, float y, float z) {
            double q[3];
            eye(x, y, z, q);
            const double depth = distance - q[2];
            screen.add({(q[0] - shift[0]) / depth, (q[1] - shift[1]) / depth, 0});
        });
        shift[0] += (screen.middle(0) - area.middle_x()) * distance;
        shift[1] += screen.middle(1) * distance;
    }
    back_until_inside();
    double t[3] = {-shift[0], -shift[1], -distance};
    for (int r = 0; r < 3; ++r)
        t[r] -= k * (rotation[3 * r] * centre[0] + rotation[3 * r + 1] * centre[1] + rotation[3 * r + 2] * centre[2]);
    set_scaled_turn(s.view, rotation, k, t);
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
