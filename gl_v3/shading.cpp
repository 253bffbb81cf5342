// Shading: flat (one normal per face, as setVertices stores it) or smooth (one normal per
// corner, shared with the faces that meet there at a small angle, or given by the
// program), written into the stored normal array in place.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "internal.h"

namespace tavro {

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec at(const float* a, std::size_t k) { return {a[3 * k], a[3 * k + 1], a[3 * k + 2]}; }
Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) {
    const double len = std::sqrt(dot(a, a));
    return len > 0 ? Vec{a.x / len, a.y / len, a.z / len} : Vec{};
}

// Stored vertex of the first winding's corner c (0, 1, 2) of stored triangle pair t, and
// of the second winding's copy of the same corner (corners 2, 1, 3 there).
std::size_t front_corner(std::size_t t, std::size_t c) { return 6 * t + c; }
std::size_t back_corner(std::size_t t, std::size_t c) { return 6 * t + 3 + (c == 2 ? 2 : 1 - c); }

// Puts N at both copies of corner c of pair t: N on the first winding, -N on the second.
void put_corner_normal(detail::MeshState& m, std::size_t t, std::size_t c, Vec n) {
    float* front = &m.normals[3 * front_corner(t, c)];
    float* back = &m.normals[3 * back_corner(t, c)];
    const float v[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    for (int a = 0; a < 3; ++a) {
        front[a] = v[a];
        back[a] = -v[a];
    }
}

// The program's normal of each corner (normalised), where it gave one for every vertex.
bool put_given_normals(detail::MeshState& m, const std::vector<float>& given) {
    const std::size_t vertices = given.size() / 3;
    if (vertices == 0 || std::any_of(m.corners.begin(), m.corners.end(), [&](std::uint32_t k) { return k >= vertices; }))
        return false;
    for (std::size_t i = 0; i < m.corners.size(); ++i) put_corner_normal(m, i / 3, i % 3, unit(at(given.data(), m.corners[i])));
    return true;
}

// Each corner's normal: the sum of the area-weighted normals of the faces that meet at its
// position (whatever their vertex numbers, so that files that repeat a vertex for each
// face, such as STL, are smoothed too) and that lie within the crease angle of its own
// face; an edge sharper than that angle stays sharp.
void put_computed_normals(detail::MeshState& m, double crease_cos) {
    const std::size_t pairs = m.vertices.size() / 18;
    const float* v = m.vertices.data();
    std::vector<Vec> weighted(pairs), facing(pairs);
    for (std::size_t t = 0; t < pairs; ++t) {
        const Vec p1 = at(v, front_corner(t, 0)), p2 = at(v, front_corner(t, 1)), p3 = at(v, front_corner(t, 2));
        weighted[t] = cross(minus(p2, p1), minus(p3, p2));  // its length is twice the area
        facing[t] = unit(weighted[t]);
    }
    // The corners in the order of their positions: corners at one position stand together.
    std::vector<std::uint32_t> order(3 * pairs);
    std::iota(order.begin(), order.end(), 0u);
    const auto position = [&](std::uint32_t i) { return &v[3 * front_corner(i / 3, i % 3)]; };
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return std::lexicographical_compare(position(a), position(a) + 3, position(b), position(b) + 3);
    };
    std::sort(order.begin(), order.end(), before);
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && !before(order[first], order[last])) ++last;
        for (std::size_t i = first; i < last; ++i) {
            const std::size_t t = order[i] / 3;
            Vec sum;
            for (std::size_t j = first; j < last; ++j) {
                const std::size_t u = order[j] / 3;
                if (dot(facing[t], facing[u]) < crease_cos) continue;
                sum = {sum.x + weighted[u].x, sum.y + weighted[u].y, sum.z + weighted[u].z};
            }
            put_corner_normal(m, t, order[i] % 3, unit(sum));
        }
        first = last;
    }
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
    if (!put_given_normals(m, sh.given_normals))
        put_computed_normals(m, std::cos(sh.crease_degrees * 3.141592653589793 / 180));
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
