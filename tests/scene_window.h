// The window the scene's tests look through: kWidth x kHeight pixels, the view not
// turned, the scene's origin kDistance in front of the eye; and the pixel a scene point
// falls on there.
#pragma once

#include <cmath>

#include "view_matrices.h"

namespace tavro_test {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kDistance = 4;  // the scene's origin this far in front of the eye

// A window pixel, x from the left, y from the top.
struct Spot {
    int x, y;
};

// The window pixel onto which the scene point (x, y, z) falls, the view not turned.
inline Spot project(double x, double y, double z) {
    const Pixel p = seen_at({x, y, z - kDistance}, kWidth, kHeight);
    return {static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1]))};
}

}  // namespace tavro_test
