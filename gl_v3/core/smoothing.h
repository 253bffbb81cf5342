// The smoothing of a mesh's normals, the one that both the canvas's mesh (core/shading.cpp)
// and a mesh of the scene (core/scene_build.cpp) are shaded by: each corner's normal is the
// sum of the area-weighted normals of the faces that meet at its position and lie within
// the crease angle of its own face. It reads and writes a mesh through a view of its
// corners, a class with:
//   const std::vector<std::uint32_t>& vertices() const;  // each corner's vertex number,
//                                                        // three a triangle
//   const float* position(std::size_t i) const;          // corner i's (x, y, z)
//   void put(std::size_t i, Vec n) const;                // corner i's smooth normal
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace tavro::detail::smoothing {

struct Vec {
    double x = 0, y = 0, z = 0;
};

inline Vec at(const float* a, std::size_t k) { return {a[3 * k], a[3 * k + 1], a[3 * k + 2]}; }
inline Vec at(const float* p) { return {p[0], p[1], p[2]}; }
inline Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec unit(Vec a) {
    const double len = std::sqrt(dot(a, a));
    return len > 0 ? Vec{a.x / len, a.y / len, a.z / len} : Vec{};
}

inline bool finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Triangle t's normal at twice its area's length; (0, 0, 0) for a triangle of no
// area and for one whose normal is not finite (a corner at an infinite or not-a-number
// position), which thus adds nothing to the normals of the corners beside it. Worked out
// again on each pass rather than kept: memory that is new to the process costs more.
template <class Corners>
Vec weighted_normal(const Corners& m, std::size_t t) {
    const Vec p1 = at(m.position(3 * t)), p2 = at(m.position(3 * t + 1)), p3 = at(m.position(3 * t + 2));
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

inline PositionKey key_of(const float* p) {
    PositionKey k;
    for (int a = 0; a < 3; ++a) {
        const float c = p[a] == 0 ? 0.0f : p[a];
        std::memcpy(&k.bits[a], &c, sizeof c);
    }
    return k;
}

inline std::uint64_t hash_of(const PositionKey& k) {
    std::uint64_t h = k.bits[0] * 0x9E3779B97F4A7C15ull ^ k.bits[1] * 0xC2B2AE3D27D4EB4Full ^
                      k.bits[2] * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ h >> 29;
}

// Numbers the distinct positions 0, 1, 2, ... in the order they are first looked up: an
// open-addressing hash table of their keys and numbers, at most half full (a lookup reads
// one place of it). A position with a NaN coordinate equals none, not even itself: it gets
// a new number each time.
class PositionNumbers {
public:
    // Room for `most` distinct positions.
    explicit PositionNumbers(std::size_t most) {
        std::size_t size = 16;
        while (size < 2 * most) size *= 2;
        slots_.assign(size, Slot{{{0, 0, 0}}, kEmpty});
    }

    // The number of position p, a new one where it is new.
    std::uint32_t number(const float* p) {
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) return new_number();
        const PositionKey k = key_of(p);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash_of(k) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.number == kEmpty) s = {k, new_number()};
            if (s.key == k) return s.number;
        }
    }

    std::size_t count() const { return count_; }

private:
    struct Slot {
        PositionKey key;
        std::uint32_t number;
    };
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    std::uint32_t new_number() { return static_cast<std::uint32_t>(count_++); }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

inline constexpr std::uint32_t kNone = 0xffffffffu;

// The corners' positions, numbered: corners at one position (equal coordinates, -0 and 0
// alike) share a number whatever their vertex numbers. Each input vertex number's position
// is looked up once: corners of one vertex number share its position.
struct CornerPositions {
    const std::vector<std::uint32_t>& corners;  // the mesh's input vertex numbers
    std::vector<std::uint32_t> of_vertex;
    std::size_t count;
    std::uint32_t of_corner(std::size_t i) const { return of_vertex[corners[i]]; }
};

template <class Corners>
CornerPositions number_positions(const Corners& m) {
    const std::vector<std::uint32_t>& corners = m.vertices();
    const std::size_t vertices = corners.empty() ? 0 : *std::max_element(corners.begin(), corners.end()) + std::size_t(1);
    std::vector<std::uint32_t> of_vertex(vertices, kNone);
    PositionNumbers numbers(std::min(vertices, corners.size()));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        std::uint32_t& n = of_vertex[corners[i]];
        if (n == kNone) n = numbers.number(m.position(i));
    }
    return {corners, std::move(of_vertex), numbers.count()};
}

inline Vec plus(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline bool is_zero(Vec a) { return a.x == 0 && a.y == 0 && a.z == 0; }

// What each position's corners share: the sum of the weighted normals of the faces there
// (its unit vector once summed), and whether every face there with a direction lies within
// the crease angle of every other, which makes that sum every such corner's normal. The
// marks are kept apart from the sums, so that the passes that only read them stay in the
// caches.
struct PositionSums {
    std::vector<Vec> direction;
    std::vector<std::uint8_t> one_smooth_fan;
};

// Marks the positions whose faces all lie within half the crease angle (less a margin) of
// the direction of their sum: then each two lie within the crease angle of each other,
// and the margin (1e-4 radians, at least 2e-8 in the cosine) keeps that so for their
// cosines as computed, so the pairwise test would take every face there.
template <class Corners>
void find_smooth_fans(const Corners& m, const CornerPositions& pos, double crease, PositionSums& sums) {
    const double half = crease / 2 - 1e-4;
    const double half_cos = std::cos(half);
    const std::size_t pairs = m.vertices().size() / 3;  // triangles
    for (std::size_t t = 0; t < pairs; ++t) {
        const Vec w = weighted_normal(m, t);
        for (std::size_t i = 3 * t; i < 3 * t + 3; ++i) {
            Vec& d = sums.direction[pos.of_corner(i)];
            d = plus(d, w);
        }
    }
    for (Vec& d : sums.direction) d = unit(d);
    sums.one_smooth_fan.assign(pos.count, half > 0);
    for (std::size_t t = 0; t < pairs; ++t) {
        const Vec n = unit(weighted_normal(m, t));
        if (is_zero(n)) continue;
        for (std::size_t i = 3 * t; i < 3 * t + 3; ++i) {
            const std::uint32_t p = pos.of_corner(i);
            if (dot(n, sums.direction[p]) < half_cos) sums.one_smooth_fan[p] = false;
        }
    }
}

// The corners of the positions that are not one smooth fan, grouped by position (a counting sort):
// position p's corners are order[first[p]] to order[first[p + 1]] - 1.
struct CornersByPosition {
    std::vector<std::uint32_t> order, first;
};

inline CornersByPosition group_corners(const CornerPositions& pos, const PositionSums& sums) {
    const auto wanted = [&](std::uint32_t p) { return !sums.one_smooth_fan[p]; };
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
template <class Corners>
void put_creased_normals(const Corners& m, const CornersByPosition& g, double crease_cos) {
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
            m.put(g.order[first + i], unit(sum));
        }
    }
}

// Each corner's normal: the sum of the area-weighted normals of the faces that meet at its
// position (whatever their vertex numbers, so that files that repeat a vertex for each
// face, such as STL, are smoothed too) and that lie within the crease angle of its own
// face; an edge sharper than that angle stays sharp. Where all faces at a position lie
// within it of each other (most of a smooth surface, and a fan of any size around one
// point) every corner there takes the position's sum; elsewhere each corner sums over the
// position's corners. Corners with the same faces in their sum get the same normal, bit
// for bit. `crease_degrees`: from 0 to 180.
template <class Corners>
void smooth_corner_normals(const Corners& m, float crease_degrees) {
    const double crease = crease_degrees * 3.141592653589793 / 180;
    const double crease_cos = std::cos(crease);
    const CornerPositions pos = number_positions(m);
    PositionSums sums{std::vector<Vec>(pos.count), {}};
    find_smooth_fans(m, pos, crease, sums);
    for (std::size_t t = 0; t < m.vertices().size() / 3; ++t) {
        // A face without a direction has the cosine 0 with every other: it takes them all
        // where the crease angle is 90 degrees or more, none under it.
        const bool takes_all = !is_zero(weighted_normal(m, t)) || crease_cos <= 0;
        for (std::size_t i = 3 * t; i < 3 * t + 3; ++i) {
            const std::uint32_t p = pos.of_corner(i);
            if (sums.one_smooth_fan[p]) m.put(i, takes_all ? sums.direction[p] : Vec{});
        }
    }
    put_creased_normals(m, group_corners(pos, sums), crease_cos);
}

}  // namespace tavro::detail::smoothing
