// Mesh storage: setVertices() turns the caller's arrays into the arrays that are drawn,
// laid out as mesh/layout.h says.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/core.h"
#include "mesh/layout.h"

namespace tavro {

namespace {

// Number of vertices that have both a whole position and a whole colour.
std::size_t usable_vertices(const std::vector<float>& positions, const std::vector<float>& colours) {
    return std::min(positions.size(), colours.size()) / 3;
}

inline float* put3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return out + 3;
}

// Three floats of one input vertex (its position or its colour), read into locals once.
// The output arrays are float arrays like the inputs, so the compiler must assume that
// every store may change the input: copying straight from the input pointers would read
// each value again after every store.
struct Triple {
    float x, y, z;
};

inline Triple triple_at(const float* a, std::uint32_t k) {
    const float* p = a + 3 * std::size_t(k);
    return {p[0], p[1], p[2]};
}

inline float* put3(float* out, const Triple& t) { return put3(out, t.x, t.y, t.z); }

inline void put_corners(std::uint32_t* out, std::uint32_t k1, std::uint32_t k2, std::uint32_t k3) {
    out[0] = k1;
    out[1] = k2;
    out[2] = k3;
}

// The unit face normal (corner 2 - corner 1) x (corner 3 - corner 2); (0, 0, 0) for a
// triangle whose corners lie on one line.
inline Triple face_normal(const Triple& p1, const Triple& p2, const Triple& p3) {
    const float x1 = p1.x, y1 = p1.y, z1 = p1.z;
    const float x2 = p2.x, y2 = p2.y, z2 = p2.z;
    const float x3 = p3.x, y3 = p3.y, z3 = p3.z;
    float Nx = (y2 - y1) * (z3 - z2) - (z2 - z1) * (y3 - y2);
    float Ny = (z2 - z1) * (x3 - x2) - (x2 - x1) * (z3 - z2);
    float Nz = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
    float len = std::sqrt(Nx * Nx + Ny * Ny + Nz * Nz);
    if (len == 0) len = 1;
    return {Nx / len, Ny / len, Nz / len};
}

// The normals of the six stored corners of one input triangle: N three times, then -N.
inline float* put_face_normals(float* n, const Triple& N) {
    n = put3(put3(put3(n, N), N), N);
    const Triple back = {-N.x, -N.y, -N.z};
    return put3(put3(put3(n, back), back), back);
}

// Corners 1, 2, 3, then 2, 1, 3: the two windings of one input triangle.
inline float* put_both_windings(float* out, const Triple& t1, const Triple& t2, const Triple& t3) {
    return put3(put3(put3(put3(put3(put3(out, t1), t2), t3), t2), t1), t3);
}

}  // namespace

DrawMode GLcanvas::drawMode() const { return state->mesh.mode; }

namespace detail {

void put_flat_normals(MeshState& m) {
    float* n = m.normals.data();
    const float* v = m.vertices.data();
    for (std::size_t t = 0; t < m.vertices.size() / 18; ++t, v += 18)
        n = put_face_normals(n, face_normal(triple_at(v, 0), triple_at(v, 1), triple_at(v, 2)));
}

}  // namespace detail

void GLcanvas::setVertices(std::vector<float> InputVertices, std::vector<float> InputColors,
                           std::vector<std::uint32_t> InputIndices, DrawMode InputMode) {
    detail::MeshState& m = state->mesh;
    ++m.version;
    m.mode = InputMode;
    detail::apply_mode_switches(*state);
    const std::size_t usable = usable_vertices(InputVertices, InputColors);

    if (m.triangles()) {
        // Two stored triangles per input triangle, unindexed and parallel: corners
        // 1, 2, 3 with the face normal N, then corners 2, 1, 3 with -N.
        const std::size_t triangles = InputIndices.size() / 3;
        m.normals.clear();
        m.vertices.clear();
        m.colors.clear();
        m.normals.resize(18 * triangles);
        m.vertices.resize(18 * triangles);
        m.colors.resize(18 * triangles);
        float* n = m.normals.data();
        float* v = m.vertices.data();
        float* c = m.colors.data();
        const std::uint32_t* Ind = InputIndices.data();
        std::uint32_t* kept_corners = InputIndices.data();  // the kept triangles' vertex numbers
        const float* pos = InputVertices.data();
        const float* col = InputColors.data();
        for (std::size_t i = 0; i < triangles; ++i, Ind += 3) {
            const std::uint32_t k1 = Ind[0], k2 = Ind[1], k3 = Ind[2];
            if (k1 >= usable || k2 >= usable || k3 >= usable) continue;  // dropped
            if (kept_corners != Ind) put_corners(kept_corners, k1, k2, k3);  // only after a drop
            kept_corners += 3;
            // Positions and normal first, colours after: fewer values live at once, so
            // none of them has to leave a register.
            const Triple p1 = triple_at(pos, k1), p2 = triple_at(pos, k2), p3 = triple_at(pos, k3);
            v = put_both_windings(v, p1, p2, p3);
            n = put_face_normals(n, face_normal(p1, p2, p3));
            c = put_both_windings(c, triple_at(col, k1), triple_at(col, k2), triple_at(col, k3));
        }
        const std::size_t kept = static_cast<std::size_t>(v - m.vertices.data());
        m.normals.resize(kept);
        m.vertices.resize(kept);
        m.colors.resize(kept);
        // Kept for picking, which numbers vertices as the caller does: stored vertex 6t + c
        // (c = 0, 1, 2) is input vertex corners[3t + c]. The caller's copy is moved, not copied.
        InputIndices.resize(static_cast<std::size_t>(kept_corners - InputIndices.data()));
        m.corners = std::move(InputIndices);
        detail::mesh_replaced(*state);
        return;
    }

    std::vector<std::uint32_t>().swap(m.corners);  // vertex numbers are those of Vertices

    m.vertices.assign(InputVertices.begin(), InputVertices.end());
    m.colors.assign(InputColors.begin(), InputColors.end());
    m.indices.clear();
    if (m.mode == DRAW_LINES) {
        // Segments with an end that lacks a position or a colour are dropped whole.
        m.indices.reserve(InputIndices.size());
        const std::size_t pairs = InputIndices.size() / 2;
        for (std::size_t s = 0; s < pairs; ++s) {
            const std::uint32_t a = InputIndices[2 * s], b = InputIndices[2 * s + 1];
            if (a < usable && b < usable) {
                m.indices.push_back(a);
                m.indices.push_back(b);
            }
        }
        if (InputIndices.size() % 2 && InputIndices.back() < usable) m.indices.push_back(InputIndices.back());
        return;
    }

    // Points, and every mode value outside the four.
    m.indices.reserve(usable);
    for (std::uint32_t k = 0; k < usable; ++k) m.indices.push_back(k);
}

}  // namespace tavro
