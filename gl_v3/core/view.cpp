// The view: the model-view matrix V, held by the library with its inverse, and the
// operations that move the model or the viewer.
//
// Every change of V is made in two halves: V is multiplied on the right by the forward
// steps, and the inverse is brought up to date by multiplying it on the left by the
// inverse steps in reverse order. No matrix is ever inverted, so the inverse stays exact
// up to the rounding of each step. The renderer's model-view matrix is loaded from V after
// each change, and never read back.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "core/core.h"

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

// V = V f1 f2 f3 and inverse = i1 i2 i3 inverse, with i1 i2 i3 = (f1 f2 f3)^-1; then
// the renderer's copy follows.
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

}  // namespace

namespace detail {

void reset_view(CanvasState& s) {
    std::copy(kIdentity, kIdentity + 16, s.view.modelview);
    std::copy(kIdentity, kIdentity + 16, s.view.inverse);
    std::fill(s.view.pivot, s.view.pivot + 3, 0.0f);
    s.view.placed = false;
}

void start_view(CanvasState& s) {
    reset_view(s);
    ++s.view.starts;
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
    // translate_abs moves by eye units, whatever scale the view has (fit_view()'s).
    translate_abs(static_cast<float>(x * per_pixel), static_cast<float>(y * per_pixel), 0);
}

void GLcanvas::reset_view() {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return;
    detail::reset_view(s);
    detail::load_view(s);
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
