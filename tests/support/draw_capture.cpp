#include "draw_capture.h"

#include <OpenGL_lib.h>
#include <dlfcn.h>

#include <algorithm>
#include <utility>

namespace tavro_test {
namespace {

bool g_recording = false;
std::vector<DrawCall> g_calls;

// `count` vertices from `first` of the client array `array`, if it is enabled.
void copy_array(GLenum array, GLenum pointer, int first, int count, bool& on, std::vector<float>& out) {
    on = glIsEnabled(array) == GL_TRUE;
    if (!on || count <= 0) return;
    GLvoid* p = nullptr;
    glGetPointerv(pointer, &p);
    if (!p) return;
    const float* start = static_cast<const float*>(p) + 3 * static_cast<std::size_t>(first);
    out.assign(start, start + 3 * static_cast<std::size_t>(count));
}

DrawCall call_state(GLenum mode, int first, int vertices) {
    DrawCall c;
    c.primitive = mode;
    c.first = first;
    copy_array(GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, first, vertices, c.vertex_array, c.vertices);
    copy_array(GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, first, vertices, c.colour_array, c.colours);
    copy_array(GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_POINTER, first, vertices, c.normal_array, c.normals);
    c.lit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    GLint polygon_mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
    c.polygon_mode = polygon_mode[0];
    return c;
}

void record_arrays(GLenum mode, GLint first, GLsizei count) {
    if (!g_recording || count <= 0) return;
    DrawCall c = call_state(mode, first, count);
    c.count = count;
    g_calls.push_back(std::move(c));
}

void record_elements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (!g_recording || count <= 0 || type != GL_UNSIGNED_INT || !indices) return;
    const auto* list = static_cast<const std::uint32_t*>(indices);
    const std::uint32_t largest = *std::max_element(list, list + count);
    DrawCall c = call_state(mode, 0, static_cast<int>(largest) + 1);
    c.indexed = true;
    c.count = count;
    c.indices.assign(list, list + count);
    g_calls.push_back(std::move(c));
}

}  // namespace

std::vector<DrawCall> draws_of(const std::function<void()>& act) {
    g_calls.clear();
    g_recording = true;
    act();
    g_recording = false;
    return std::move(g_calls);
}

std::vector<DrawCall> draws_of_refresh() {
    return draws_of([] { tavro::glout.refresh(); });
}

}  // namespace tavro_test

// These take the place of OpenGL's own functions for the whole test program, the library
// included (it is linked statically).
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using draw_fn = void (*)(GLenum, GLint, GLsizei);
    static draw_fn real = reinterpret_cast<draw_fn>(dlsym(RTLD_NEXT, "glDrawArrays"));
    tavro_test::record_arrays(mode, first, count);
    if (real) real(mode, first, count);
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    using draw_fn = void (*)(GLenum, GLsizei, GLenum, const GLvoid*);
    static draw_fn real = reinterpret_cast<draw_fn>(dlsym(RTLD_NEXT, "glDrawElements"));
    tavro_test::record_elements(mode, count, type, indices);
    if (real) real(mode, count, type, indices);
}
