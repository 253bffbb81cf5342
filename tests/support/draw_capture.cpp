#include "draw_capture.h"

#include <OpenGL_lib.h>
#include <dlfcn.h>

#include <algorithm>
#include <utility>

namespace tavro_test {
namespace {

bool g_recording = false;
std::vector<DrawCall> g_calls;

// Where a client array's floats are: its pointer, the floats of a vertex and the floats
// from one vertex to the next.
struct ArrayQuery {
    GLenum array, pointer;
    GLenum size;  // the query of its components a vertex; 0: always 3 (normals)
    GLenum stride, type;
};

// `count` vertices from `first` of a client array, as many floats a vertex as it has, if it
// is enabled and of floats.
void copy_array(const ArrayQuery& q, int first, int count, bool& on, std::vector<float>& out) {
    on = glIsEnabled(q.array) == GL_TRUE;
    GLint size = 3, stride = 0, type = GL_FLOAT;
    if (q.size) glGetIntegerv(q.size, &size);
    glGetIntegerv(q.stride, &stride);
    glGetIntegerv(q.type, &type);
    GLvoid* p = nullptr;
    glGetPointerv(q.pointer, &p);
    if (!on || count <= 0 || !p || type != GL_FLOAT) return;
    const std::size_t step = stride ? static_cast<std::size_t>(stride) / sizeof(float) : static_cast<std::size_t>(size);
    out.clear();
    for (int v = first; v < first + count; ++v) {
        const float* at = static_cast<const float*>(p) + step * static_cast<std::size_t>(v);
        out.insert(out.end(), at, at + size);
    }
}

constexpr ArrayQuery kVertexArray = {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_SIZE,
                                     GL_VERTEX_ARRAY_STRIDE, GL_VERTEX_ARRAY_TYPE};
constexpr ArrayQuery kColourArray = {GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_SIZE,
                                     GL_COLOR_ARRAY_STRIDE, GL_COLOR_ARRAY_TYPE};
constexpr ArrayQuery kNormalArray = {GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_POINTER, 0, GL_NORMAL_ARRAY_STRIDE,
                                     GL_NORMAL_ARRAY_TYPE};

DrawCall call_state(GLenum mode, int first, int vertices) {
    DrawCall c;
    c.primitive = mode;
    c.first = first;
    copy_array(kVertexArray, first, vertices, c.vertex_array, c.vertices);
    copy_array(kColourArray, first, vertices, c.colour_array, c.colours);
    copy_array(kNormalArray, first, vertices, c.normal_array, c.normals);
    c.lit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    GLint polygon_mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
    c.polygon_mode = polygon_mode[0];
    return c;
}

// Whether the draw reads its arrays from buffer objects (the scene's meshes) rather than
// from client memory: such draws are not recorded.
bool from_buffer_objects() {
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    return bound != 0;
}

void record_arrays(GLenum mode, GLint first, GLsizei count) {
    if (!g_recording || count <= 0 || from_buffer_objects()) return;
    DrawCall c = call_state(mode, first, count);
    c.count = count;
    g_calls.push_back(std::move(c));
}

void record_elements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (!g_recording || count <= 0 || type != GL_UNSIGNED_INT || !indices || from_buffer_objects()) return;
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
