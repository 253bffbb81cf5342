/*
 * Expands an indexed mesh into flat arrays and draws them as OpenGL client arrays. raw_open must
 * succeed before a draw, because it makes the context and sets the projection, culling and light
 * the draws rely on; lighting itself is left to the caller. The two filled draws share draw_filled
 * and differ in whether a buffer swap follows. OpenGL gets pointers into the caller's vectors, not
 * copies, so a StoredArrays must stay unchanged until the draw returns.
 */
#include "raw_gl.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <GL/glu.h>

#include <cmath>
#include <utility>

namespace tavro_bench {

// Indices are not range-checked: each must name a vertex present in both positions and colours.
// The division drops an incomplete last triangle, so 7 indices give 2 triangles and 36 floats per
// array.
StoredArrays two_sided(const std::vector<float>& positions, const std::vector<float>& colours,
                       const std::vector<std::uint32_t>& indices) {
    StoredArrays a;
    const std::size_t triangles = indices.size() / 3;
    a.vertices.reserve(18 * triangles);
    a.colours.reserve(18 * triangles);
    a.normals.reserve(18 * triangles);
    // Swapping the first two corners reverses the winding, so back-face culling removes one copy
    // and keeps the other from either side.
    static const int order[6] = {0, 1, 2, 1, 0, 2};
    for (std::size_t t = 0; t < triangles; ++t) {
        const float* p[3];
        for (int k = 0; k < 3; ++k) p[k] = &positions[3 * std::size_t(indices[3 * t + k])];
        const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        // Starting this edge at the second corner gives the same cross product as starting at the
        // first. Corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and (-1,1,0), hence the
        // normal (0,0,1).
        const float e2[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area keeps a zero normal; dividing by its length would give NaN.
        for (float& c : n) c /= length == 0 ? 1 : length;
        for (int s = 0; s < 6; ++s) {
            const std::size_t k = 3 * std::size_t(indices[3 * t + order[s]]);
            const float sign = s < 3 ? 1.0f : -1.0f;
            for (int c = 0; c < 3; ++c) {
                a.vertices.push_back(positions[k + c]);
                a.colours.push_back(colours[k + c]);
                a.normals.push_back(sign * n[c]);
            }
        }
    }
    return a;
}

bool raw_open(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return false;
    const std::pair<SDL_GLattr, int> attributes[] = {
        {SDL_GL_RED_SIZE, 5}, {SDL_GL_GREEN_SIZE, 5}, {SDL_GL_BLUE_SIZE, 5}, {SDL_GL_DEPTH_SIZE, 16}, {SDL_GL_DOUBLEBUFFER, 1}};
    // SDL reads these attributes when it creates the context, so they must be set before the video
    // mode.
    for (const auto& [attribute, value] : attributes) SDL_GL_SetAttribute(attribute, value);
    if (!SDL_SetVideoMode(width, height, 0, SDL_OPENGL)) return false;

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45, double(width) / height, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Light 1 as the canvas sets it: from the direction (1, 0, 1) in eye space.
    const struct {
        GLenum name;
        GLfloat value[4];
    } light[] = {{GL_POSITION, {2, 0, 2, 0}}, {GL_AMBIENT, {0.2f, 0.2f, 0.2f, 1}}, {GL_DIFFUSE, {1, 1, 1, 0}}};
    // OpenGL transforms a light's position by the modelview matrix of the moment. It is still the
    // identity here, so the light stays fixed to the eye when callers later turn the model.
    for (const auto& parameter : light) glLightfv(GL_LIGHT1, parameter.name, parameter.value);
    glEnable(GL_LIGHT1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    return true;
}

namespace {

GLsizei vertex_count(const StoredArrays& a) { return static_cast<GLsizei>(a.vertices.size() / 3); }

void begin_frame(const StoredArrays& a) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.vertices.data());
    glColorPointer(3, GL_FLOAT, 0, a.colours.data());
}

void end_drawing() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void end_frame() {
    end_drawing();
    SDL_GL_SwapBuffers();
}

// Leaves the vertex and colour arrays enabled; the caller must follow with end_drawing or
// end_frame.
void draw_filled(const StoredArrays& a) {
    begin_frame(a);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, a.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, vertex_count(a));
    glDisableClientState(GL_NORMAL_ARRAY);
}

}  // namespace

void raw_frame_filled(const StoredArrays& a) {
    draw_filled(a);
    end_frame();
}

void raw_picture_filled(const StoredArrays& a) {
    draw_filled(a);
    end_drawing();
}

void raw_frame_wireframe(const StoredArrays& a) {
    begin_frame(a);
    // With the colour array off, the faces take the single black set below; it comes back on for
    // the edges.
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The canvas's offset: one depth step, widened to 2^-24 of the range on depth buffers
    // deeper than 24 bits (llvmpipe's has 32), measured once per window as it does.
    static const GLfloat units = [] {
        GLint depth_bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
        // A 32-bit depth buffer gives 2^8 = 256 units, a 24-bit one gives 1. The first call needs
        // a current context.
        return depth_bits > 24 ? std::ldexp(1.0f, depth_bits - 24) : 1.0f;
    }();
    glPolygonOffset(1, units);
    glColor3f(0, 0, 0);
    glDrawArrays(GL_TRIANGLES, 0, vertex_count(a));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnableClientState(GL_COLOR_ARRAY);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDrawArrays(GL_TRIANGLES, 0, vertex_count(a));
    // Polygon mode is context state: left at lines, the next filled frame would draw only edges.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    end_frame();
}

}  // namespace tavro_bench
