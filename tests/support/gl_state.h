// OpenGL state read back as plain arrays, for comparisons in tests.
#pragma once

#include <SDL_opengl.h>

#include <vector>

namespace tavro_test {

inline std::vector<float> gl_floats(GLenum pname, int n) {
    std::vector<float> v(n);
    glGetFloatv(pname, v.data());
    return v;
}

inline std::vector<int> gl_ints(GLenum pname, int n) {
    std::vector<int> v(n);
    glGetIntegerv(pname, v.data());
    return v;
}

}  // namespace tavro_test
