// The model-view matrix that the view transforms maintain, read for the view and viewer
// tests, and what the view's inverse and projection figures do, seen through it.
#pragma once

#include <OpenGL_lib.h>
#include <SDL_opengl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tavro_test {

using Mat = std::array<float, 16>;  // column-major, as OpenGL gives it

// The top of OpenGL's model-view stack.
inline Mat modelview() {
    Mat m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// The inverse of a model-view matrix made of turns and shifts, worked out here: its
// columns are the viewer's axes and the eye's position in model coordinates.
inline Mat rigid_inverse(const Mat& m) {
    Mat r{};
    for (int row = 0; row < 3; ++row) {
        double eye = 0;
        for (int col = 0; col < 3; ++col) {
            r[4 * col + row] = m[4 * row + col];
            eye -= double(m[4 * row + col]) * m[12 + col];
        }
        r[12 + row] = static_cast<float>(eye);
    }
    r[15] = 1;
    return r;
}

// The inverse of the current model-view matrix.
inline Mat inverse() { return rigid_inverse(modelview()); }

inline void expect_near(const Mat& actual, const Mat& expected, float tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

// The largest difference between corresponding elements.
inline float largest_change(const Mat& a, const Mat& b) {
    float d = 0;
    for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// The inverse that the canvas keeps for its view transforms, checked by what it does:
// translate_abs along each of the viewer's axes moves the model exactly that way in eye
// space, and rotate_abs_Viewer about the line of sight keeps the eye's position in model
// coordinates and turns the model about the viewer's z axis. Each probe is undone
// afterwards (within rounding).
inline void expect_inverse_acts(float tolerance) {
    for (int axis = 0; axis < 3; ++axis) {
        float v[3] = {0, 0, 0};
        v[axis] = 1;
        const Mat before = modelview();
        tavro::glout.translate_abs(v[0], v[1], v[2]);
        Mat expected = before;
        for (int k = 0; k < 3; ++k) expected[12 + k] += v[k];
        expect_near(modelview(), expected, tolerance, "translate_abs along a viewer axis");
        tavro::glout.translate_abs(-v[0], -v[1], -v[2]);
    }
    const Mat before = modelview();
    tavro::glout.rotate_abs_Viewer(0, 0, 30);
    const Mat after = modelview();
    const Mat eye_before = rigid_inverse(before), eye_after = rigid_inverse(after);
    for (int k = 12; k < 15; ++k) EXPECT_NEAR(eye_after[k], eye_before[k], tolerance * 10) << "eye position " << k;
    const double c = std::cos(30 * 3.141592653589793 / 180), s = std::sin(30 * 3.141592653589793 / 180);
    for (int col = 0; col < 3; ++col) {
        EXPECT_NEAR(after[4 * col], c * before[4 * col] - s * before[4 * col + 1], tolerance + 1e-6) << "column " << col;
        EXPECT_NEAR(after[4 * col + 1], s * before[4 * col] + c * before[4 * col + 1], tolerance + 1e-6) << "column " << col;
        EXPECT_NEAR(after[4 * col + 2], before[4 * col + 2], tolerance + 1e-6) << "column " << col;
    }
    tavro::glout.rotate_abs_Viewer(0, 0, -30);
}

// The model-view matrix after transforms that read the canvas's inverse (a shift along the
// viewer's axes, turns about axes parallel to the viewer's and about the eye): two views
// with the same model-view matrix give the same result exactly when their inverses agree.
inline Mat after_inverse_readers() {
    tavro::glout.translate_abs(0.5f, -0.25f, 1);
    tavro::glout.rotate_abs_OC(-15, 5, 25);
    tavro::glout.rotate_abs_Viewer(10, -20, 5);
    return modelview();
}

// The view that open() sets: the identity model-view, with an inverse that acts as the
// identity's.
inline void expect_identity_view() {
    const Mat identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expect_near(modelview(), identity, 0, "model-view");
    expect_inverse_acts(1e-6f);
}

// a * b for column-major matrices.
inline Mat multiply(const Mat& a, const Mat& b) {
    Mat r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double v = 0;
            for (int k = 0; k < 4; ++k) v += double(a[4 * k + row]) * b[4 * col + k];
            r[4 * col + row] = static_cast<float>(v);
        }
    return r;
}

// The figures that the pixel operations use, measured on the current view (the model
// origin in front of the eye): the turns of rotate_abs_Viewer_pixel about the viewer's y
// and x axes, and the shift of translate_abs_pixel at the origin's distance. Each probe is
// undone afterwards (within rounding).
struct ViewFigures {
    double fovx, fovy;          // degrees
    double distance_per_pixel;  // model units one pixel spans at distance 1
};

// The turn that `turn` makes in eye space, as the matrix it multiplies the view by.
template <class Turn>
Mat eye_space_change(Turn turn) {
    const Mat before = modelview();
    turn();
    return multiply(modelview(), rigid_inverse(before));
}

inline ViewFigures measured_view_figures() {
    constexpr double kDegrees = 180 / 3.141592653589793;
    const int width = tavro::glout.width(), height = tavro::glout.height();
    ViewFigures f{};
    // y pixels turn by y / width * fovx * 2 degrees about the viewer's y axis.
    const float y = static_cast<float>(width) / 8;
    Mat d = eye_space_change([y] { tavro::glout.rotate_abs_Viewer_pixel(0, y); });
    f.fovx = std::atan2(d[8], d[0]) * kDegrees * width / (2 * y);
    tavro::glout.rotate_abs_Viewer_pixel(0, -y);
    // x pixels turn by x / height * fovy * 2 degrees about the viewer's x axis.
    const float x = static_cast<float>(height) / 8;
    d = eye_space_change([x] { tavro::glout.rotate_abs_Viewer_pixel(x, 0); });
    f.fovy = std::atan2(d[6], d[5]) * kDegrees * height / (2 * x);
    tavro::glout.rotate_abs_Viewer_pixel(-x, 0);
    // One pixel to the right moves the origin by distance * distance_per_pixel.
    const bool at_origin = modelview()[14] == 0;
    if (at_origin) tavro::glout.translate_abs(0, 0, -1);
    const Mat before = modelview();
    tavro::glout.translate_abs_pixel(1, 0);
    f.distance_per_pixel = (double(modelview()[12]) - before[12]) / -before[14];
    tavro::glout.translate_abs_pixel(-1, 0);
    if (at_origin) tavro::glout.translate_abs(0, 0, 1);
    return f;
}

// A point in model coordinates, or in eye coordinates (x right, y up, z towards the viewer).
using Point = std::array<double, 3>;

// The point p as the matrix m (turns and shifts) takes it.
inline Point transformed(const Mat& m, const Point& p) {
    Point r;
    for (int row = 0; row < 3; ++row)
        r[row] = double(m[row]) * p[0] + double(m[4 + row]) * p[1] + double(m[8 + row]) * p[2] + m[12 + row];
    return r;
}

// A place in the window in pixels, counted as the pointer counts them: from the left
// edge and down from the top edge.
using Pixel = std::array<double, 2>;

// Where the model point p shows in the window, as OpenGL projects it with its current
// matrices and viewport.
inline Pixel on_screen(const Point& p) {
    double mv[16], proj[16], x, y, z;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p[0], p[1], p[2], mv, proj, viewport, &x, &y, &z);
    return {x, viewport[3] - y};
}

// The pixels that one unit spans at distance 1 in a window `height` pixels high, for the
// canvas's projection (a vertical field of view of 45 degrees).
inline double pixels_per_unit(int height) { return height / 2.0 / std::tan(22.5 * 3.141592653589793 / 180); }

// Where the point at eye coordinates e (in front of the eye) shows in a window of
// width x height pixels, for the canvas's projection: centred, 45 degrees high.
inline Pixel seen_at(const Point& e, int width, int height) {
    const double scale = pixels_per_unit(height) / -e[2];
    return {width / 2.0 + e[0] * scale, height / 2.0 - e[1] * scale};
}

// fovx as open() works it out for a window of width x height pixels, in degrees.
inline double fovx_of(int width, int height) {
    return std::atan(std::tan(45 * 3.141592653589793 / 180) * width / height) * 180 / 3.141592653589793;
}

}  // namespace tavro_test
