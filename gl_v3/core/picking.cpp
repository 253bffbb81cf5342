// Picking: what the frame shows at one window pixel.
//
// The depth of the frame at one pixel, drawn by the renderer there alone, gives the
// distance of what the pixel shows; the library's own projection and the view's inverse
// take it back to model coordinates. The presented frame and the back buffer's colours
// stay as they are.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/core.h"
#include "mesh/layout.h"
#include "render/renderer.h"

namespace tavro {

namespace {

// The model point at window position (wx, wy) (pixels from the bottom-left) and window
// depth `depth` (0 near to 1 far): back through the viewport, the perspective
// projection and the view. False where the depth lies on no point of the frustum.
bool unproject(const detail::CanvasState& s, double wx, double wy, double depth, double (&point)[3]) {
    const double* p = s.window.projection;
    const double ndc[3] = {2 * wx / s.window.width - 1, 2 * wy / s.window.height - 1, 2 * depth - 1};
    const double eye_z = -p[14] / (ndc[2] + p[10]);
    const double eye[3] = {ndc[0] * -eye_z / p[0], ndc[1] * -eye_z / p[5], eye_z};
    const float* v = s.view.inverse;
    for (int r = 0; r < 3; ++r) point[r] = v[r] * eye[0] + v[4 + r] * eye[1] + v[8 + r] * eye[2] + v[12 + r];
    return std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]);
}

double squared_distance(const float* p, const double (&q)[3]) {
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

// The drawn vertex nearest to `point`, with its number and colour.
pick_result nearest_vertex(const detail::MeshState& m, const double (&point)[3]) {
    double nearest = std::numeric_limits<double>::infinity();
    const float* colour = nullptr;
    std::uint32_t vertex = 0;
    detail::for_each_drawn_vertex(m, [&](const float* position, const float* c, std::uint32_t number) {
        const double d = squared_distance(position, point);
        if (d < nearest) nearest = d, colour = c, vertex = number;
    });
    if (!colour) return {};
    return {true,
            static_cast<float>(point[0]),
            static_cast<float>(point[1]),
            static_cast<float>(point[2]),
            vertex,
            colour[0],
            colour[1],
            colour[2],
            0};
}

// The pick of `point` on mesh `m` of the scene, at its program vertex `vertex`.
pick_result scene_pick(const detail::SceneMesh& m, std::uint32_t vertex, const double (&point)[3]) {
    const std::uint8_t* c = m.one_colour() ? m.colours.data() : &m.colours[4 * std::size_t(vertex)];
    return {true,        static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2]),
            vertex,      c[0] / 255.0f,                c[1] / 255.0f,                c[2] / 255.0f,
            m.id};
}

// The drawn vertex of a mesh of the scene nearest to `point` (scene coordinates), with
// its number and colour: its positions and index list read back, placed by its transform.
pick_result nearest_scene_vertex(const detail::CanvasState& s, const detail::SceneMesh& m, const double (&point)[3]) {
    std::vector<float> positions;
    detail::program_positions(s, m, positions);
    std::vector<std::uint32_t> indices;
    detail::program_indices(s, m, indices);
    double nearest = std::numeric_limits<double>::infinity();
    std::uint32_t vertex = 0;
    bool found = false;
    detail::for_each_drawn_scene_vertex(m, indices, positions, [&](const float* p, std::uint32_t number) {
        const double d = squared_distance(p, point);
        if (d < nearest) nearest = d, vertex = number, found = true;
    });
    return found ? scene_pick(m, vertex, point) : pick_result{};
}

// The corner of the primitive that the renderer found at the pixel nearest to `point`
// (scene coordinates), with its number and colour; a point's pick is the point itself.
pick_result nearest_corner(const detail::SceneMesh& m, const detail::PixelHit& hit, double (&point)[3]) {
    double nearest = std::numeric_limits<double>::infinity();
    std::uint32_t vertex = 0;
    for (int c = 0; c < hit.corners; ++c) {
        float placed[3];
        detail::place_in_scene(m, hit.positions[c], placed);
        if (m.kind == detail::MeshKind::points) std::copy_n(placed, 3, point);
        const double d = squared_distance(placed, point);
        if (d < nearest) nearest = d, vertex = detail::program_vertex(m, hit.drawn[c]);
    }
    return scene_pick(m, vertex, point);
}

bool anything_drawn(const detail::CanvasState& s) {
    return !s.mesh.vertices.empty() ||
           std::any_of(s.scene.meshes.begin(), s.scene.meshes.end(), [](const detail::SceneMesh& m) { return m.visible; });
}

}  // namespace

pick_result GLcanvas::pick_pixel(int x, int y) {
    detail::CanvasState& s = *state;
    const int width = s.window.width, height = s.window.height;
    if (!s.window.is_open() || x < 0 || y < 0 || x >= width || y >= height || !anything_drawn(s)) return {};
    const int row = height - 1 - y;  // the buffer counts rows from the bottom
    detail::forget_kept_frame(s);  // a frame's depth is drawn at the pixel
    const detail::PixelHit hit = s.renderer->hit_at(s, x, row);
    double point[3];
    if (!(hit.depth < 1) || !unproject(s, x + 0.5, row + 0.5, hit.depth, point)) return {};
    if (hit.mesh == 0) return nearest_vertex(s.mesh, point);
    for (const detail::SceneMesh& m : s.scene.meshes)
        if (m.id == hit.mesh) return hit.corners ? nearest_corner(m, hit, point) : nearest_scene_vertex(s, m, point);
    return {};
}

}  // namespace tavro
