// The drawn arrays of a mesh of the scene, made from the program's arrays for its style:
// shared vertices with the index list, normals only where the mesh is lit, and, for the
// fixed-function renderer, a lit flat mesh's corners split so that each triangle shows
// its own face normal (the fixed pipeline has no other way to give a face one normal;
// the shader renderer finds it on the screen).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/smoothing.h"

namespace tavro::detail {

namespace {

using namespace smoothing;

// A mesh of the scene as the smoothing reads it (smoothing.h): the program's positions and
// the kept index list.
struct SceneTriangles {
    const std::vector<float>& positions;
    const std::vector<std::uint32_t>& indices;
    const std::vector<std::uint32_t>& vertices() const { return indices; }
    const float* position(std::size_t i) const { return &positions[3 * std::size_t(indices[i])]; }
};

// A component of a unit vector as stored: 1 as 32767, rounded half away from 0.
std::int16_t stored(double c) {
    const double v = c * 32767;
    return static_cast<std::int16_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

// The unit vector u (or 0) as stored.
void quantise(Vec u, std::int16_t (&out)[4]) {
    out[0] = stored(u.x);
    out[1] = stored(u.y);
    out[2] = stored(u.z);
    out[3] = 0;
}

// The direction of n as stored, 0 for one that is not finite.
void put_normal(std::vector<std::int16_t>& out, Vec n) {
    std::int16_t q[4];
    quantise(finite(n) ? unit(n) : Vec{}, q);
    out.insert(out.end(), q, q + 4);
}

void put_colour(std::vector<std::uint8_t>& out, const SceneMesh& m, std::uint32_t vertex) {
    const std::uint8_t* c = &m.colours[4 * std::size_t(vertex)];
    out.insert(out.end(), c, c + 4);
}

// The colours of the drawn vertices, each its program vertex's: none for one colour.
std::vector<std::uint8_t> drawn_colours(const SceneMesh& m, std::size_t drawn) {
    std::vector<std::uint8_t> out;
    if (m.one_colour()) return out;
    out.reserve(4 * drawn);
    for (std::size_t k = 0; k < drawn; ++k) put_colour(out, m, program_vertex(m, k));
    return out;
}

// Every corner its own vertex, with its triangle's face normal; no index list.
DrawnMesh split_corners(SceneMesh& m, const std::vector<float>& positions) {
    m.split_flat = true;
    m.split_origins.clear();
    DrawnMesh d;
    d.in_order = true;
    const std::size_t corners = m.indices.size();
    d.positions.resize(3 * corners);
    d.normals.reserve(4 * corners);
    for (std::size_t k = 0; k < corners; ++k)
        std::copy_n(&positions[3 * std::size_t(m.indices[k])], 3, &d.positions[3 * k]);
    for (std::size_t t = 0; t < corners / 3; ++t) {
        const Vec n = weighted_normal(SceneTriangles{positions, m.indices}, t);
        for (int c = 0; c < 3; ++c) put_normal(d.normals, n);
    }
    d.colours = drawn_colours(m, corners);
    return d;
}

constexpr std::uint32_t kLast = 0xffffffffu, kUnused = 0xfffffffeu;

// The drawn vertices of smooth normals: a program vertex's corners that get one normal
// (as stored, 16 bits a component) share one drawn vertex, the program's own number for
// the first normal and one past the program's for each other (the corners of a crease).
class SmoothVertices {
public:
    SmoothVertices(SceneMesh& m, DrawnMesh& d) : m_(m), d_(d), next_(m.vertex_count, kUnused) {
        d_.normals.assign(4 * m.vertex_count, 0);
        d_.indices.resize(m.indices.size());
    }

    // Corner i's drawn vertex, for its normal n (unit length, or 0).
    void put(std::size_t i, Vec n) {
        std::int16_t q[4];
        quantise(n, q);
        std::uint32_t k = m_.indices[i];
        if (next_[k] == kUnused) {
            next_[k] = kLast;
            std::copy_n(q, 4, &d_.normals[4 * std::size_t(k)]);
        }
        while (!std::equal(q, q + 4, &d_.normals[4 * std::size_t(k)])) k = next_[k] == kLast ? added(k, q) : next_[k];
        d_.indices[i] = k;
    }

private:
    // A new drawn vertex of the program vertex of drawn vertex `last` (the last of its
    // drawn vertices so far), of the normal q.
    std::uint32_t added(std::uint32_t last, const std::int16_t (&q)[4]) {
        const auto k = static_cast<std::uint32_t>(m_.vertex_count + m_.split_origins.size());
        m_.split_origins.push_back(program_vertex(m_, last));
        next_[last] = k;
        next_.push_back(kLast);
        d_.normals.insert(d_.normals.end(), q, q + 4);
        return k;
    }

    SceneMesh& m_;
    DrawnMesh& d_;
    std::vector<std::uint32_t> next_;  // per drawn vertex: the next of its program vertex, or kLast
};

// The smoothing's view of a mesh of the scene that puts each corner's normal into the
// drawn vertices.
struct SceneCorners : SceneTriangles {
    SmoothVertices& drawn;
    void put(std::size_t i, Vec n) const { drawn.put(i, n); }
};

// Shared vertices with normals smoothed within the crease angle (as the canvas's mesh is
// smoothed); a vertex whose corners get several normals gets a drawn vertex for each,
// past the program's.
DrawnMesh shared_smooth(SceneMesh& m, const std::vector<float>& positions) {
    m.split_flat = false;
    m.split_origins.clear();
    DrawnMesh d;
    const std::size_t n = m.vertex_count;
    if (m.given_normals.size() == 3 * n) {
        d.indices = m.indices;
        d.normals.reserve(4 * n);
        for (std::size_t v = 0; v < n; ++v) put_normal(d.normals, at(m.given_normals.data(), v));
    } else {
        SmoothVertices drawn(m, d);
        smooth_corner_normals(SceneCorners{{positions, m.indices}, drawn}, m.style.crease_degrees);
    }
    const std::size_t drawn = n + m.split_origins.size();
    d.positions.resize(3 * drawn);
    std::copy_n(positions.begin(), 3 * n, d.positions.begin());
    for (std::size_t k = n; k < drawn; ++k) std::copy_n(&positions[3 * std::size_t(program_vertex(m, k))], 3, &d.positions[3 * k]);
    d.colours = drawn_colours(m, drawn);
    return d;
}

// Shared vertices as the program gave them, without normals.
DrawnMesh shared_plain(SceneMesh& m, std::vector<float> positions) {
    m.split_flat = false;
    m.split_origins.clear();
    DrawnMesh d;
    d.positions = std::move(positions);
    d.indices = m.indices;
    d.in_order = m.kind == MeshKind::points && m.indices.empty();
    d.colours = drawn_colours(m, m.vertex_count);
    return d;
}

}  // namespace

std::uint32_t program_vertex(const SceneMesh& m, std::size_t drawn) {
    if (m.split_flat) return m.indices[drawn];
    return drawn < m.vertex_count ? static_cast<std::uint32_t>(drawn) : m.split_origins[drawn - m.vertex_count];
}

bool needs_normals(MeshKind kind, const mesh_style& style, bool split_flat) {
    return kind == MeshKind::triangles && style.lit && style.mode != DRAW_WIREFRAME && (style.smooth || split_flat);
}

DrawnMesh drawn_arrays(SceneMesh& m, std::vector<float> positions, bool split_flat) {
    if (!needs_normals(m.kind, m.style, split_flat)) return shared_plain(m, std::move(positions));
    return m.style.smooth ? shared_smooth(m, positions) : split_corners(m, positions);
}

std::vector<std::uint8_t> drawn_colour_array(const SceneMesh& m) {
    const std::size_t drawn = m.split_flat ? m.indices.size() : m.vertex_count + m.split_origins.size();
    return drawn_colours(m, drawn);
}

}  // namespace tavro::detail
