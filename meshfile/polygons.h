// Cutting a file's polygons into triangles (the readers' own; not installed).
#pragma once

#include <cstdint>
#include <vector>

namespace tavro::meshfile::detail {

// Appends the triangles of the polygon `corners` (vertex numbers into `positions`, x, y, z
// per vertex) to `triangles`, each in the polygon's own winding, covering exactly the
// polygon's outline: a convex polygon as a fan from its first corner, a concave one by
// ear clipping in the plane that it faces most. A polygon whose corners are not all read
// yet, or are not finite, or that crosses itself so that no ear is left, is cut (the rest
// of it) as a fan.
void add_polygon(const std::vector<std::uint32_t>& corners, const std::vector<float>& positions,
                 std::vector<std::uint32_t>& triangles);

}  // namespace tavro::meshfile::detail
