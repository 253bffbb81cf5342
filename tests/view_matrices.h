// The two matrices that the view transforms maintain, read for the view and viewer tests.
#pragma once

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "canvas_peer.h"

namespace tavro_test {

using Mat = std::array<float, 16>;  // column-major, as OpenGL gives it

// The top of OpenGL's model-view stack.
inline Mat modelview() {
    Mat m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// The canvas's InvProjMat.
inline Mat inverse() {
    Mat m;
    const float* inv = tavro::GLcanvasTestPeer::InvProjMat();
    std::copy(inv, inv + 16, m.begin());
    return m;
}

inline void expect_near(const Mat& actual, const Mat& expected, float tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

// The largest difference between corresponding elements.
inline float largest_change(const Mat& a, const Mat& b) {
    float d = 0;
    for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace tavro_test
