// Polygons into triangles: fans for convex polygons, ear clipping for concave ones.

#include "polygons.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavro::meshfile::detail {

namespace {

struct Point {
    double u, v;
};

// (b - a) x (c - b) in the plane: positive where a, b, c turn counter-clockwise.
double turn(Point a, Point b, Point c) { return (b.u - a.u) * (c.v - b.v) - (b.v - a.v) * (c.u - b.u); }

// The corners in the plane that the polygon faces most (Newell's normal gives it), or
// none when a corner is missing or not finite.
bool project(const std::vector<std::uint32_t>& corners, const std::vector<float>& positions, std::vector<Point>& out) {
    const std::size_t vertices = positions.size() / 3;
    double normal[3] = {0, 0, 0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const std::uint32_t a = corners[i], b = corners[(i + 1) % corners.size()];
        if (a >= vertices || b >= vertices) return false;
        const float* p = &positions[3 * a];
        const float* q = &positions[3 * b];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
        for (int k = 0; k < 3; ++k) normal[k] += double(p[(k + 1) % 3] - q[(k + 1) % 3]) * (p[(k + 2) % 3] + q[(k + 2) % 3]);
    }
    const int drop = static_cast<int>(std::max_element(normal, normal + 3, [](double x, double y) {
                                          return std::fabs(x) < std::fabs(y);
                                      }) - normal);
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    const double side = normal[drop] < 0 ? -1 : 1;  // counter-clockwise seen from the normal
    out.clear();
    for (std::uint32_t k : corners) out.push_back({positions[3 * k + u], side * positions[3 * k + v]});
    return true;
}

bool convex(const std::vector<Point>& p) {
    for (std::size_t i = 0; i < p.size(); ++i)
        if (turn(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
    return true;
}

// Whether x lies inside the counter-clockwise triangle a, b, c or on its sides.
bool inside(Point x, Point a, Point b, Point c) { return turn(a, b, x) >= 0 && turn(b, c, x) >= 0 && turn(c, a, x) >= 0; }

void add_fan(const std::vector<std::uint32_t>& corners, std::vector<std::uint32_t>& triangles) {
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        triangles.insert(triangles.end(), {corners[0], corners[i], corners[i + 1]});
}

// Whether the corner at position i of `left` (numbers into p) is an ear: it turns
// counter-clockwise and no other corner lies in its triangle.
bool is_ear(const std::vector<std::size_t>& left, std::size_t i, const std::vector<Point>& p) {
    const std::size_t n = left.size();
    const std::size_t a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
    if (turn(p[a], p[b], p[c]) <= 0) return false;
    for (std::size_t k : left)
        if (k != a && k != b && k != c && inside(p[k], p[a], p[b], p[c])) return false;
    return true;
}

void clip_ears(const std::vector<std::uint32_t>& corners, const std::vector<Point>& p,
               std::vector<std::uint32_t>& triangles) {
    std::vector<std::size_t> left(corners.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    while (left.size() > 3) {
        std::size_t i = 0;
        while (i < left.size() && !is_ear(left, i, p)) ++i;
        if (i == left.size()) break;  // crosses itself: the rest as a fan
        const std::size_t n = left.size();
        triangles.insert(triangles.end(), {corners[left[(i + n - 1) % n]], corners[left[i]], corners[left[(i + 1) % n]]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<std::uint32_t> rest;
    for (std::size_t k : left) rest.push_back(corners[k]);
    add_fan(rest, triangles);
}

}  // namespace

void add_polygon(const std::vector<std::uint32_t>& corners, const std::vector<float>& positions,
                 std::vector<std::uint32_t>& triangles) {
    std::vector<Point> p;
    if (corners.size() <= 3 || !project(corners, positions, p) || convex(p))
        add_fan(corners, triangles);
    else
        clip_ears(corners, p, triangles);
}

}  // namespace tavro::meshfile::detail
