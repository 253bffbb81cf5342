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

namespace tavro::detail {

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec at(const std::vector<float>& a, std::size_t k) { return {a[3 * k], a[3 * k + 1], a[3 * k + 2]}; }
Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec plus(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) {
    const double len = std::sqrt(dot(a, a));
    return len > 0 && std::isfinite(len) ? Vec{a.x / len, a.y / len, a.z / len} : Vec{};
}

// Triangle t's normal at twice its area's length; (0, 0, 0) where it is not finite.
Vec weighted_normal(const std::vector<float>& p, const std::vector<std::uint32_t>& idx, std::size_t t) {
    const Vec a = at(p, idx[3 * t]), b = at(p, idx[3 * t + 1]), c = at(p, idx[3 * t + 2]);
    const Vec w = cross(minus(b, a), minus(c, b));
    return std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) ? w : Vec{};
}

void put_normal(std::vector<std::int16_t>& out, Vec n) {
    const Vec u = unit(n);
    for (double c : {u.x, u.y, u.z}) out.push_back(static_cast<std::int16_t>(std::lround(c * 32767)));
    out.push_back(0);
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
        const Vec n = weighted_normal(positions, m.indices, t);
        for (int c = 0; c < 3; ++c) put_normal(d.normals, n);
    }
    d.colours = drawn_colours(m, corners);
    return d;
}

// The triangles around each vertex, as compressed rows: around[first[v] .. first[v + 1]).
struct Around {
    std::vector<std::uint32_t> first, corners;  // corners: 3t + c
};

Around corners_around(const SceneMesh& m) {
    Around a;
    a.first.assign(m.vertex_count + 1, 0);
    for (std::uint32_t v : m.indices) ++a.first[v + 1];
    for (std::size_t v = 0; v < m.vertex_count; ++v) a.first[v + 1] += a.first[v];
    a.corners.resize(m.indices.size());
    std::vector<std::uint32_t> next(a.first.begin(), a.first.end() - 1);
    for (std::size_t k = 0; k < m.indices.size(); ++k) a.corners[next[m.indices[k]]++] = static_cast<std::uint32_t>(k);
    return a;
}

// A group of the faces around a vertex that meet at less than the crease angle with its
// first face: one drawn vertex, with the sum of their weighted normals. A vertex keeps
// at most kGroups of them; faces past that join the group nearest in angle, so that a
// vertex with a great many faces costs no more than a few passes over them.
constexpr std::size_t kGroups = 8;
struct Group {
    Vec leader;  // the first face's unit normal
    Vec sum;
    std::uint32_t drawn;
};

// Shared vertices with normals smoothed within the crease angle; a vertex whose faces
// fall into several groups gets one drawn vertex for each, past the program's.
DrawnMesh shared_smooth(SceneMesh& m, const std::vector<float>& positions) {
    m.split_flat = false;
    m.split_origins.clear();
    DrawnMesh d;
    d.indices = m.indices;
    const std::size_t n = m.vertex_count;
    if (m.given_normals.size() == 3 * n) {
        d.normals.reserve(4 * n);
        for (std::size_t v = 0; v < n; ++v) put_normal(d.normals, at(m.given_normals, v));
    } else {
        const double crease_cos = std::cos(std::clamp(m.style.crease_degrees, 0.0f, 180.0f) * 3.141592653589793 / 180);
        const Around around = corners_around(m);
        std::vector<Vec> sums(n);
        std::vector<Group> groups;
        for (std::size_t v = 0; v < n; ++v) {
            groups.clear();
            for (std::uint32_t i = around.first[v]; i < around.first[v + 1]; ++i) {
                const std::uint32_t corner = around.corners[i];
                const Vec w = weighted_normal(positions, m.indices, corner / 3), u = unit(w);
                Group* into = nullptr;
                double best = -2;
                for (Group& g : groups) {
                    const double c = dot(g.leader, u);
                    if (c >= crease_cos || groups.size() == kGroups) {
                        if (c > best) best = c, into = &g;
                        if (c >= crease_cos) break;
                    }
                }
                if (!into) {
                    const auto drawn = groups.empty() ? static_cast<std::uint32_t>(v)
                                                      : static_cast<std::uint32_t>(n + m.split_origins.size());
                    if (!groups.empty()) m.split_origins.push_back(static_cast<std::uint32_t>(v));
                    groups.push_back({u, {}, drawn});
                    into = &groups.back();
                }
                into->sum = plus(into->sum, w);
                d.indices[corner] = into->drawn;
            }
            for (const Group& g : groups) {
                if (g.drawn >= sums.size()) sums.resize(g.drawn + 1);
                sums[g.drawn] = g.sum;
            }
        }
        d.normals.reserve(4 * sums.size());
        for (const Vec& s : sums) put_normal(d.normals, s);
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
