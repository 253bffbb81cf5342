// How the drawn arrays hold the mesh: the one place, with the fixed-function renderer
// that draws them, that knows their layout (core/mesh.cpp fills the arrays as it says).
// Shading, picking and fitting read and write the mesh through these functions.
//
// In the two triangle modes each kept input triangle t is stored twice, unindexed and
// parallel, as stored vertices 6t to 6t + 5: corners 1, 2, 3 with the face normal N, then
// corners 2, 1, 3 with -N, so that each side shows one face with a normal towards the
// viewer. `corners` holds the kept triangles' input vertex numbers, three a triangle. In
// the other modes the arrays are the caller's, and `indices` lists what is drawn.
#pragma once

#include "base/state.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro::detail {

// The count of vertices (triangle modes) or indices (lines, points) that a frame draws.
inline std::size_t drawn_triangle_vertices(const MeshState& m) { return m.vertices.size() / 9 * 3; }
inline std::size_t drawn_line_indices(const MeshState& m) { return m.indices.size() / 2 * 2; }
inline std::size_t drawn_point_indices(const MeshState& m) { return m.indices.size(); }

// The kept triangles (triangle modes).
inline std::size_t kept_triangles(const MeshState& m) { return m.corners.size() / 3; }
// Stored vertex of corner c (0, 1, 2) of kept triangle t, and of its copy in the second winding.
inline std::size_t front_corner(std::size_t t, std::size_t c) { return 6 * t + c; }
inline std::size_t back_corner(std::size_t t, std::size_t c) { return 6 * t + 3 + (c == 2 ? 2 : 1 - c); }
// (x, y, z) of corner c of kept triangle t.
inline const float* corner_position(const MeshState& m, std::size_t t, std::size_t c) {
    return m.vertices.data() + 3 * front_corner(t, c);
}
// Puts the normal n at corner c of kept triangle t: n on the first winding, -n on the second.
inline void put_corner_normal(MeshState& m, std::size_t t, std::size_t c, const float (&n)[3]) {
    float* front = &m.normals[3 * front_corner(t, c)];
    float* back = &m.normals[3 * back_corner(t, c)];
    for (int a = 0; a < 3; ++a) {
        front[a] = n[a];
        back[a] = -n[a];
    }
}

// Calls f(position, colour, vertex) for every drawn vertex, with the caller's vertex number:
// the corners of the kept triangles (a vertex once for each triangle it is a corner of),
// the ends of the drawn segments, or the drawn points.
template <class F>
void for_each_drawn_vertex(const MeshState& m, F f) {
    if (m.triangles()) {
        const std::size_t triangles = std::min(m.vertices.size() / 18, kept_triangles(m));
        for (std::size_t t = 0; t < triangles; ++t)
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t k = front_corner(t, c);
                f(m.vertices.data() + 3 * k, m.colors.data() + 3 * k, m.corners[3 * t + c]);
            }
        return;
    }
    const std::size_t drawn = m.mode == DRAW_LINES ? drawn_line_indices(m) : drawn_point_indices(m);
    for (std::size_t i = 0; i < drawn; ++i) {
        const std::uint32_t k = m.indices[i];
        f(m.vertices.data() + 3 * std::size_t(k), m.colors.data() + 3 * std::size_t(k), k);
    }
}

// The position `p` of a vertex of mesh `m` (as the program gave it) in the scene's
// coordinates: placed by the mesh's transform.
inline void place_in_scene(const SceneMesh& m, const float* p, float (&scene)[3]) {
    const float* a = m.model;
    const float w = a[15];
    for (int r = 0; r < 3; ++r) scene[r] = (a[r] * p[0] + a[4 + r] * p[1] + a[8 + r] * p[2] + a[12 + r]) / w;
}

// Calls f(position, vertex) for every drawn vertex of a mesh of the scene (each time a
// kept primitive of `indices`, its index list in the program's numbers, uses it; every
// vertex of a point mesh without indices), its position (x, y, z) in the scene's
// coordinates: `positions` (the program's, three a vertex) placed by the mesh's transform.
template <class F>
void for_each_drawn_scene_vertex(const SceneMesh& m, const std::vector<std::uint32_t>& indices,
                                 const std::vector<float>& positions, F f) {
    const auto visit = [&](std::uint32_t v) {
        const float* p = &positions[3 * std::size_t(v)];
        if (!m.moved) return f(p, v);
        float scene[3];
        place_in_scene(m, p, scene);
        f(scene, v);
    };
    if (positions.size() < 3 * m.vertex_count) return;
    if (m.kind == MeshKind::points && indices.empty()) {
        for (std::size_t v = 0; v < m.vertex_count; ++v) visit(static_cast<std::uint32_t>(v));
        return;
    }
    for (std::uint32_t v : indices) visit(v);
}

}  // namespace tavro::detail
