// Shading: flat (one normal per face, as setVertices stores it) or smooth (one normal per
// corner, shared with the faces that meet there at a small angle, or given by the
// program), written into the stored normal array in place.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "core/core.h"
#include "mesh/layout.h"

namespace tavro {

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec at(const float* a, std::size_t k) { return {a[3 * k], a[3 * k + 1], a[3 * k + 2]}; }
Vec at(const float* p) { return {p[0], p[1], p[2]}; }
Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) {
    const double len = std::sqrt(dot(a, a));
    return len > 0 ? Vec{a.x / len, a.y / len, a.z / len} : Vec{};
}

// Puts n at corner c of kept triangle t.
void put_corner_normal(detail::MeshState& m, std::size_t t, std::size_t c, Vec n) {
    const float v[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    detail::put_corner_normal(m, t, c, v);
}

// The program's normal of each corner (normalised), where it gave one for every vertex.
bool put_given_normals(detail::MeshState& m, const std::vector<float>& given) {
    const std::size_t vertices = given.size() / 3;
    if (vertices == 0 || std::any_of(m.corners.begin(), m.corners.end(), [&](std::uint32_t k) { return k >= vertices; }))
        return false;
    for (std::size_t i = 0; i < m.corners.size(); ++i) put_corner_normal(m, i / 3, i % 3, unit(at(given.data(), m.corners[i])));
    return true;
}

bool finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Kept triangle t's normal at twice its area's length; (0, 0, 0) for a triangle of no
// area and for one whose normal is not finite (a corner at an infinite or not-a-number
// position), which thus adds nothing to the normals of the corners beside it. Worked out
// again on each pass rather than kept: memory that is new to the process costs more.
Vec weighted_normal(const detail::MeshState& m, std::size_t t) {
    const Vec p1 = at(detail::corner_position(m, t, 0)), p2 = at(detail::corner_position(m, t, 1)),
              p3 = at(detail::corner_position(m, t, 2));
    const Vec w = cross(minus(p2, p1), minus(p3, p2));
    return finite(w) ? w : Vec{};
}

// A position as the bits of its coordinates, -0 taken as 0: two positions without a NaN
// have one key exactly where their coordinates compare equal (==).
struct PositionKey {
    std::uint32_t bits[3];
    bool operator==(const PositionKey& o) const {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

PositionKey key_of(const float* p) {
    PositionKey k;
    for (int a = 0; a < 3; ++a) {
        const float c = p[a] == 0 ? 0.0f : p[a];
        std::memcpy(&k.bits[a], &c, sizeof c);
    }
    return k;
}

std::uint64_t hash_of(const PositionKey& k) {
    std::uint64_t h = k.bits[0] * 0x9E3779B97F4A7C15ull ^ k.bits[1] * 0xC2B2AE3D27D4EB4Full ^
                      k.bits[2] * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ h >> 29;
}

// Numbers the distinct positions 0, 1, 2, ... in the order they are first looked up: an
// open-addressing hash table of their keys, at most half full. A position with a NaN
// coordinate equals none, not even itself: it gets a new number each time.
class PositionNumbers {
public:
    // Room for `most` distinct positions.
    explicit PositionNumbers(std::size_t most) {
        std::size_t size = 16;
        while (size < 2 * most) size *= 2;
        slots_.assign(size, 0);
        entries_.reserve(most);
    }

    // The number of position p, a new one where it is new.
    std::uint32_t number(const float* p) {
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) return new_number();
        const PositionKey k = key_of(p);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash_of(k) & mask;
        for (; slots_[i] != 0; i = (i + 1) & mask)
            if (entries_[slots_[i] - 1].key == k) return entries_[slots_[i] - 1].number;
        entries_.push_back({k, new_number()});
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        return entries_.back().number;
    }

    std::size_t count() const { return count_; }

private:
    struct Entry {
        PositionKey key;
        std::uint32_t number;
    };
    std::uint32_t new_number() { return static_cast<std::uint32_t>(count_++); }

    std::vector<std::uint32_t> slots_;  // 1 + an index into entries_; 0 for an empty slot
    std::vector<Entry> entries_;
    std::size_t count_ = 0;
};

constexpr std::uint32_t kNone = 0xffffffffu;

// The corners' positions, numbered: corners at one position (equal coordinates, -0 and 0
// alike) share a number whatever their vertex numbers. Each input vertex number's position
// is looked up once: corners of one vertex number share its position.
struct CornerPositions {
    const std::vector<std::uint32_t>& corners;  // the mesh's input vertex numbers
    std::vector<std::uint32_t> of_vertex;
    std::size_t count;
    std::uint32_t of_corner(std::size_t i) const { return of_vertex[corners[i]]; }
};

CornerPositions number_positions(const detail::MeshState& m) {
    const std::vector<std::uint32_t>& corners = m.corners;
    const std::size_t vertices = corners.empty() ? 0 : *std::max_element(corners.begin(), corners.end()) + std::size_t(1);
    std::vector<std::uint32_t> of_vertex(vertices, kNone);
    PositionNumbers numbers(std::min(vertices, corners.size()));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        std::uint32_t& n = of_vertex[corners[i]];
        if (n == kNone) n = numbers.number(detail::corner_position(m, i / 3, i % 3));
    }
    return {corners, std::move(of_vertex), numbers.count()};
}

Vec plus(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
bool is_zero(Vec a) { return a.x == 0 && a.y == 0 && a.z == 0; }

// What one position's corners share: the sum of the weighted normals of the faces there,
// and whether every face there with a direction lies within the crease angle of every
// other, which makes that sum every such corner's normal.
struct PositionSum {
    Vec total;
    bool one_smooth_fan = true;
};

// Marks the positions whose faces all lie within half the crease angle (less a margin) of
// the direction of their sum: then each two lie within the crease angle of each other,
// and the margin (1e-4 radians, at least 2e-8 in the cosine) keeps that so for their
// cosines as computed, so the pairwise test would take every face there.
void find_smooth_fans(const detail::MeshState& m, const CornerPositions& pos, double crease,
                      std::vector<PositionSum>& sums) {
    const double half = crease / 2 - 1e-4;
    const double half_cos = std::cos(half);
    const std::size_t pairs = detail::kept_triangles(m);
    for (std::size_t t = 0; t < pairs; ++t) {
        const Vec w = weighted_normal(m, t);
        for (std::size_t i = 3 * t; i < 3 * t + 3; ++i) {
            PositionSum& s = sums[pos.of_corner(i)];
            s.total = plus(s.total, w);
        }
    }
    for (PositionSum& s : sums) s.one_smooth_fan = half > 0;
    for (std::size_t t = 0; t < pairs; ++t) {
        const Vec n = unit(weighted_normal(m, t));
        if (is_zero(n)) continue;
        for (std::size_t i = 3 * t; i < 3 * t + 3; ++i) {
            PositionSum& s = sums[pos.of_corner(i)];
            if (dot(n, unit(s.total)) < half_cos) s.one_smooth_fan = false;
        }
    }
}

// The corners of the positions that are not one smooth fan, grouped by position (a counting sort):
// position p's corners are order[first[p]] to order[first[p + 1]] - 1.
struct CornersByPosition {
    std::vector<std::uint32_t> order, first;
};

CornersByPosition group_corners(const CornerPositions& pos, const std::vector<PositionSum>& sums) {
    const auto wanted = [&](std::uint32_t p) { return !sums[p].one_smooth_fan; };
    CornersByPosition g{{}, std::vector<std::uint32_t>(pos.count + 1, 0)};
    for (std::size_t i = 0; i < pos.corners.size(); ++i)
        if (wanted(pos.of_corner(i))) ++g.first[pos.of_corner(i) + 1];
    std::partial_sum(g.first.begin(), g.first.end(), g.first.begin());
    g.order.resize(g.first.back());
    std::vector<std::uint32_t> next(g.first.begin(), g.first.end() - 1);
    for (std::uint32_t i = 0; i < pos.corners.size(); ++i)
        if (wanted(pos.of_corner(i))) g.order[next[pos.of_corner(i)]++] = i;
    return g;
}

// The normals of the corners at positions whose faces are not all within the crease angle
// of each other: each corner sums the faces there that are within it of its own face.
void put_creased_normals(detail::MeshState& m, const CornersByPosition& g, double crease_cos) {
    std::vector<Vec> weighted, facing;  // of the faces at one position
    for (std::size_t p = 0; p + 1 < g.first.size(); ++p) {
        const std::uint32_t first = g.first[p], last = g.first[p + 1];
        weighted.clear();
        facing.clear();
        for (std::uint32_t i = first; i < last; ++i) {
            weighted.push_back(weighted_normal(m, g.order[i] / 3));
            facing.push_back(unit(weighted.back()));
        }
        for (std::size_t i = 0; i < weighted.size(); ++i) {
            Vec sum;
            for (std::size_t j = 0; j < weighted.size(); ++j)
                if (dot(facing[i], facing[j]) >= crease_cos) sum = plus(sum, weighted[j]);
            put_corner_normal(m, g.order[first + i] / 3, g.order[first + i] % 3, unit(sum));
        }
    }
}

// Each corner's normal: the sum of the area-weighted normals of the faces that meet at its
// position (whatever their vertex numbers, so that files that repeat a vertex for each
// face, such as STL, are smoothed too) and that lie within the crease angle (radians) of
// its own face; an edge sharper than that angle stays sharp. Where all faces at a position
// lie within it of each other (most of a smooth surface, and a fan of any size around one
// point) every corner there takes the position's sum; elsewhere each corner sums over the
// position's corners.
void put_computed_normals(detail::MeshState& m, double crease) {
    const double crease_cos = std::cos(crease);
    const CornerPositions pos = number_positions(m);
    std::vector<PositionSum> sums(pos.count);
    find_smooth_fans(m, pos, crease, sums);
    for (std::size_t i = 0; i < m.corners.size(); ++i) {
        const PositionSum& s = sums[pos.of_corner(i)];
        if (!s.one_smooth_fan) continue;
        // A face without a direction has the cosine 0 with every other: it takes them all
        // where the crease angle is 90 degrees or more, none under it.
        const bool takes_all = !is_zero(weighted_normal(m, i / 3)) || crease_cos <= 0;
        put_corner_normal(m, i / 3, i % 3, takes_all ? unit(s.total) : Vec{});
    }
    put_creased_normals(m, group_corners(pos, sums), crease_cos);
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
        put_computed_normals(m, sh.crease_degrees * 3.141592653589793 / 180);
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
