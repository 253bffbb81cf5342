// Shading: flat (one normal per face, as setVertices stores it) or smooth (one normal per
// corner, shared with the faces that meet there at a small angle, or given by the
// program), written into the stored normal array in place. The smoothing is the one of
// core/smoothing.h, which a mesh of the scene is smoothed by as well.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/smoothing.h"
#include "mesh/layout.h"

namespace tavro {

namespace {

using namespace detail::smoothing;

// Puts n at corner c of kept triangle t.
void put_corner_normal(detail::MeshState& m, std::size_t t, std::size_t c, Vec n) {
    const float v[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    detail::put_corner_normal(m, t, c, v);
}

// The canvas's mesh as the smoothing sees it (smoothing.h): positions stored per corner,
// normals written in place.
struct CanvasCorners {
    detail::MeshState& m;
    const std::vector<std::uint32_t>& vertices() const { return m.corners; }
    const float* position(std::size_t i) const { return detail::corner_position(m, i / 3, i % 3); }
    void put(std::size_t i, Vec n) const { put_corner_normal(m, i / 3, i % 3, n); }
};

// The program's normal of each corner (normalised), where it gave one for every vertex.
bool put_given_normals(detail::MeshState& m, const std::vector<float>& given) {
    const std::size_t vertices = given.size() / 3;
    if (vertices == 0 || std::any_of(m.corners.begin(), m.corners.end(), [&](std::uint32_t k) { return k >= vertices; }))
        return false;
    for (std::size_t i = 0; i < m.corners.size(); ++i) put_corner_normal(m, i / 3, i % 3, unit(at(given.data(), m.corners[i])));
    return true;
}

void shade(detail::CanvasState& s) {
    detail::MeshState& m = s.mesh;
    ++m.version;
    if (!m.triangles()) return;
    const detail::ShadingState& sh = s.shading;
    if (!sh.smooth) {
        detail::put_flat_normals(m);
        return;
    }
    if (!put_given_normals(m, sh.given_normals)) smooth_corner_normals(CanvasCorners{m}, sh.crease_degrees);
}

}  // namespace

namespace detail {

void mesh_replaced(CanvasState& s) {
    std::vector<float>().swap(s.shading.given_normals);
    if (s.shading.smooth) shade(s);
}

}  // namespace detail

void GLcanvas::smooth_shading(bool on, float crease_degrees) {
    detail::ShadingState& sh = state->shading;
    sh.smooth = on;
    sh.crease_degrees = crease_degrees >= 0 ? std::min(crease_degrees, 180.0f) : crease_degrees < 0 ? 0.0f : 60.0f;
    shade(*state);
}

bool GLcanvas::smooth_shading() const { return state->shading.smooth; }

void GLcanvas::setNormals(std::vector<float> InputNormals) {
    state->shading.given_normals = std::move(InputNormals);
    shade(*state);
}

}  // namespace tavro
