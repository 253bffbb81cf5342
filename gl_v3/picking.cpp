// Picking: what the frame shows at one window pixel.
//
// The depth of the frame at one pixel, read back before any swap, gives the distance of
// what the pixel shows; OpenGL's own matrices take it back to model coordinates. Only
// that pixel is drawn, and only its depth: the presented frame and the back buffer's
// colours stay as they are.


#include <SDL_opengl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "internal.h"

namespace tavro {

namespace {

float frame_depth_at(const detail::CanvasState& s, int x, int row) {
    // OpenGL state contract: colour writes and lighting off (no colour is kept, so none is
    // worked out) and the scissor box around the one pixel while the frame is drawn; all
    // three are put back as they were. The wireframe is drawn as its faces without their
    // polygon offset: its edges lie on those faces, so the depth is that of the surface
    // the frame shows, without the offset's error.
    GLboolean colour_writes[4];
    GLint box[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_writes);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glScissor(x, row, 1, 1);
    glEnable(GL_SCISSOR_TEST);

    detail::draw_frame(s, s.mesh.mode == DRAW_WIREFRAME ? DRAW_TRIANGLES : s.mesh.mode);
    GLfloat depth = 1;
    glReadPixels(x, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);

    if (!scissor) glDisable(GL_SCISSOR_TEST);
    if (lit) glEnable(GL_LIGHTING);
    glScissor(box[0], box[1], box[2], box[3]);
    glColorMask(colour_writes[0], colour_writes[1], colour_writes[2], colour_writes[3]);
    return depth;
}

// The model point at window position (wx, wy) (OpenGL's window coordinates, y up) and
// window depth `depth`, through the current model-view and projection matrices and viewport.
bool unproject(double wx, double wy, double depth, double (&point)[3]) {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    return gluUnProject(wx, wy, depth, model, projection, viewport, &point[0], &point[1], &point[2]) == GL_TRUE;
}

double squared_distance(const float* p, const double (&q)[3]) {
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

// The nearest of the candidates so far: `stored` is its place in the drawn arrays.
struct Nearest {
    double squared = std::numeric_limits<double>::infinity();
    std::size_t stored = 0;
    std::uint32_t vertex = 0;
    void consider(const float* positions, std::size_t j, std::uint32_t number, const double (&q)[3]) {
        const double d = squared_distance(positions + 3 * j, q);
        if (d < squared) squared = d, stored = j, vertex = number;
    }
};

// The drawn vertex nearest to `point`, with its number and colour.
pick_result nearest_vertex(const detail::MeshState& m, const double (&point)[3]) {
    Nearest n;
    const float* positions = m.vertices.data();
    if (m.triangles()) {
        // Stored vertices 6t, 6t+1, 6t+2 are the corners of kept triangle t (the other
        // three are the same corners again).
        const std::size_t triangles = std::min(m.vertices.size() / 18, m.corners.size() / 3);
        for (std::size_t t = 0; t < triangles; ++t)
            for (std::size_t c = 0; c < 3; ++c) n.consider(positions, 6 * t + c, m.corners[3 * t + c], point);
    } else {
        // The drawn index list: segment ends, or every point. It numbers input vertices.
        const std::size_t drawn = m.mode == DRAW_LINES ? m.indices.size() / 2 * 2 : m.indices.size();
        for (std::size_t i = 0; i < drawn; ++i) n.consider(positions, m.indices[i], m.indices[i], point);
    }
    if (!(n.squared < std::numeric_limits<double>::infinity())) return {};
    const float* colour = m.colors.data() + 3 * n.stored;
    return {true,
            static_cast<float>(point[0]),
            static_cast<float>(point[1]),
            static_cast<float>(point[2]),
            n.vertex,
            colour[0],
            colour[1],
            colour[2]};
}

}  // namespace

pick_result GLcanvas::pick_pixel(int x, int y) {
    const detail::CanvasState& s = *state;
    const int width = s.window.width, height = s.window.height;
    if (!s.window.is_open() || x < 0 || y < 0 || x >= width || y >= height || s.mesh.vertices.empty()) return {};
    const int row = height - 1 - y;  // OpenGL counts rows from the bottom
    detail::forget_kept_frame(*state);  // a frame's depth is drawn at the pixel
    const float depth = frame_depth_at(s, x, row);
    double point[3];
    if (!(depth < 1) || !unproject(x + 0.5, row + 0.5, depth, point)) return {};
    return nearest_vertex(s.mesh, point);
}

}  // namespace tavro
