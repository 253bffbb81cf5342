// The view: the model-view matrix V, held by the library with its inverse, and the
// operations that move the model or the viewer.
//
// Every change of V is made in two halves: V is multiplied on the right by the forward
// steps, and the inverse is brought up to date by multiplying it on the left by the
// inverse steps in reverse order. No matrix is ever inverted, so the inverse stays exact
// up to the rounding of each step. OpenGL's model-view matrix is loaded from V after each
// change, and never read back.

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "internal.h"

namespace tavro {

namespace {

using Matrix = float[16];  // column-major: element 4c + r is row r of column c

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = a b
void multiply(const float* a, const float* b, float* out) {
    Matrix product;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
            product[4 * c + r] = sum;
        }
    std::copy(product, product + 16, out);
}

// One step: a turn of `angle` degrees about the axis (x, y, z) through the origin,
// counter-clockwise seen from the axis's positive end, as glRotate makes it (an axis of
// no length turns nothing); or a translation by (x, y, z).
struct Step {
    Matrix m;

    static Step turn(float angle, float x, float y, float z) {
        Step s;
        std::copy(kIdentity, kIdentity + 16, s.m);
        const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        if (length < 1e-4) return s;
        const double a = x / length, b = y / length, c = z / length;
        const double radians = angle * 3.141592653589793 / 180;
        const double co = std::cos(radians), si = std::sin(radians), t = 1 - co;
        const double m[16] = {a * a * t + co,     b * a * t + c * si, c * a * t - b * si, 0,
                              a * b * t - c * si, b * b * t + co,     c * b * t + a * si, 0,
                              a * c * t + b * si, b * c * t - a * si, c * c * t + co,     0,
                              0,                  0,                  0,                  1};
        std::transform(m, m + 16, s.m, [](double v) { return static_cast<float>(v); });
        return s;
    }

    static Step move(float x, float y, float z) {
        Step s;
        std::copy(kIdentity, kIdentity + 16, s.m);
        s.m[12] = x;
        s.m[13] = y;
        s.m[14] = z;
        return s;
    }
};

// Column `col` of m (the viewer's axis `col` in model units, for the inverse) scaled by a.
Step move_along(const float* m, int col, float a) {
    return Step::move(a * m[4 * col], a * m[4 * col + 1], a * m[4 * col + 2]);
}

Step turn_about(const float* m, int col, float angle) {
    return Step::turn(angle, m[4 * col], m[4 * col + 1], m[4 * col + 2]);
}

double axis_length(const float* m, int col) {
    const double a = m[4 * col], b = m[4 * col + 1], c = m[4 * col + 2];
    return std::sqrt(a * a + b * b + c * c);
}

// V = V f1 f2 f3 and inverse = i1 i2 i3 inverse, with i1 i2 i3 = (f1 f2 f3)^-1; then
// OpenGL's copy follows.
void change_view(detail::CanvasState& s, std::initializer_list<Step> forward, std::initializer_list<Step> inverse) {
    detail::ViewState& v = s.view;
    for (const Step& f : forward) multiply(v.modelview, f.m, v.modelview);
    for (auto i = inverse.end(); i != inverse.begin();) {
        --i;
        multiply(i->m, v.inverse, v.inverse);
    }
    detail::load_view(s);
}

// The inverse of m in `out`, by Gauss-Jordan elimination with partial pivoting in double
// precision; false if m has none (or it does not fit in floats).
bool invert(const float* m, float* out) {
    double a[4][8];  // [m | I], row r, column c
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m[4 * c + r], a[r][c + 4] = r == c;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (!(std::fabs(a[pivot][c]) > 0)) return false;
        std::swap(a[c], a[pivot]);
        const double scale = a[c][c];
        for (double& v : a[c]) v /= scale;
        for (int r = 0; r < 4; ++r) {
            const double factor = r == c ? 0 : a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= factor * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * c + r] = static_cast<float>(a[r][c + 4]);
    return std::all_of(out, out + 16, [](float v) { return std::isfinite(v); });
}

// Calls f(x, y, z) for every drawn vertex of the mesh whose coordinates are finite.
template <class F>
void for_each_drawn_vertex(const detail::MeshState& m, F f) {
    const auto visit = [&](std::size_t k) {
        const float* p = m.vertices.data() + 3 * k;
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) f(p[0], p[1], p[2]);
    };
    if (m.triangles()) {
        for (std::size_t k = 0; k < m.vertices.size() / 3; ++k) visit(k);
        return;
    }
    const std::size_t drawn = m.mode == DRAW_LINES ? m.indices.size() / 2 * 2 : m.indices.size();
    for (std::size_t i = 0; i < drawn; ++i) visit(m.indices[i]);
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

void fit(detail::CanvasState& s) {
    double rotation[9];
    current_turn(s.view.modelview, rotation);
    Box model;
    for_each_drawn_vertex(s.mesh, [&](float x, float y, float z) { model.add({x, y, z}); });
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
    for_each_drawn_vertex(s.mesh, [&](float x, float y, float z) {
        double q[3];
        eye(x, y, z, q);
        seen.add(q);
    });
    const FitArea area = fit_area(s);
    double shift[2] = {seen.empty() ? 0 : seen.middle(0), seen.empty() ? 0 : seen.middle(1)};
    double distance = seen.empty() ? kShowDistance : seen.high[2] + kFitRadius / 4;
    const auto back_until_inside = [&] {
        for_each_drawn_vertex(s.mesh, [&](float x, float y, float z) {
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
        for_each_drawn_vertex(s.mesh, [&](float x, float y, float z) {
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

namespace detail {

void load_view(const CanvasState& s) { glLoadMatrixf(s.view.modelview); }

void reset_view(CanvasState& s) {
    std::copy(kIdentity, kIdentity + 16, s.view.modelview);
    std::copy(kIdentity, kIdentity + 16, s.view.inverse);
    s.view.placed = false;
}

void start_view(CanvasState& s) {
    reset_view(s);
    s.view.home_set = false;
}

void note_home(CanvasState& s) {
    if (s.view.home_set || !s.window.is_open()) return;
    std::copy(s.view.modelview, s.view.modelview + 16, s.view.home);
    s.view.home_set = true;
}

}  // namespace detail

void GLcanvas::rotate_abs_OC(float x, float y, float z) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    Matrix m;
    std::copy(s.view.inverse, s.view.inverse + 16, m);  // the axes as they stood on entry
    change_view(s, {turn_about(m, 0, x), turn_about(m, 1, y), turn_about(m, 2, z)},
                {turn_about(m, 2, -z), turn_about(m, 1, -y), turn_about(m, 0, -x)});
}

void GLcanvas::rotate_abs_Viewer(float x, float y, float z) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    const float dx = s.view.inverse[12], dy = s.view.inverse[13], dz = s.view.inverse[14];
    change_view(s, {Step::move(dx, dy, dz)}, {Step::move(-dx, -dy, -dz)});
    rotate_abs_OC(x, y, z);
    change_view(s, {Step::move(-dx, -dy, -dz)}, {Step::move(dx, dy, dz)});
}

void GLcanvas::rotate_abs_Viewer_pixel(float x, float y) {
    const detail::WindowState& w = state->window;
    rotate_abs_Viewer(static_cast<float>(static_cast<double>(x) / w.height * w.fovy * 2),
                      static_cast<float>(static_cast<double>(y) / w.width * w.fovx * 2), 0);
}

void GLcanvas::rotate_rel_OC(float x, float y, float z) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    change_view(s, {Step::turn(x, 1, 0, 0), Step::turn(y, 0, 1, 0), Step::turn(z, 0, 0, 1)},
                {Step::turn(-z, 0, 0, 1), Step::turn(-y, 0, 1, 0), Step::turn(-x, 1, 0, 0)});
}

void GLcanvas::translate_rel(float x, float y, float z) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    change_view(s, {Step::move(x, y, z)}, {Step::move(-x, -y, -z)});
}

void GLcanvas::translate_abs(float x, float y, float z) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    Matrix m;
    std::copy(s.view.inverse, s.view.inverse + 16, m);
    change_view(s, {move_along(m, 0, x), move_along(m, 1, y), move_along(m, 2, z)},
                {move_along(m, 2, -z), move_along(m, 1, -y), move_along(m, 0, -x)});
}

void GLcanvas::translate_abs_pixel(float x, float y) {
    const detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    const float distance = -s.view.modelview[14];
    const double per_pixel = static_cast<double>(distance) * s.window.distance_per_pixel;
    translate_abs(static_cast<float>(x * per_pixel / axis_length(s.view.inverse, 0)),
                  static_cast<float>(y * per_pixel / axis_length(s.view.inverse, 1)), 0);
}

}  // namespace tavro

namespace tavro {

void GLcanvas::fit_view() {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    fit(s);
    s.view.placed = true;
    detail::load_view(s);
}

void GLcanvas::reset_view() {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    detail::reset_view(s);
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

void GLcanvas::get_view(float ModelView[16]) const {
    std::copy(state->view.modelview, state->view.modelview + 16, ModelView);
}

bool GLcanvas::set_view(const float ModelView[16]) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return false;
    float inverse[16];
    if (!std::all_of(ModelView, ModelView + 16, [](float v) { return std::isfinite(v); }) ||
        !invert(ModelView, inverse))
        return false;
    std::copy(ModelView, ModelView + 16, s.view.modelview);
    std::copy(inverse, inverse + 16, s.view.inverse);
    s.view.placed = true;
    detail::load_view(s);
    return true;
}

}  // namespace tavro
