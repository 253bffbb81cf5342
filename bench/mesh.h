// Generated meshes for the benchmarks: a gently waved grid surface, cut into triangles
// with coherent (row by row) or random indices, or into line segments, or taken as points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro_bench {

struct Mesh {
    std::vector<float> positions;         // (x, y, z) per vertex
    std::vector<float> colours;           // (r, g, b) per vertex
    std::vector<std::uint32_t> indices;   // by the draw mode
};

enum class Order { coherent, random };

// `triangles` triangles over a grid of square cells, two per cell, the cells row by row.
// With Order::random the same vertices are joined by uniformly random indices.
Mesh grid_triangles(std::size_t triangles, Order order);

// `segments` line segments: the upper and left edges of the grid's cells, cell by cell.
Mesh grid_lines(std::size_t segments);

// `points` vertices of the grid surface and no indices.
Mesh grid_points(std::size_t points);

// Bytes the canvas stores for the mesh: 216 per triangle in the triangle modes (positions,
// colours and normals of six vertices); copies of positions and colours plus the index
// list in DRAW_LINES and DRAW_POINTS (one index per vertex for points).
std::size_t triangle_output_bytes(const Mesh& m);
std::size_t line_output_bytes(const Mesh& m);
std::size_t point_output_bytes(const Mesh& m);

// Bytes the three input arrays hold.
std::size_t input_bytes(const Mesh& m);

}  // namespace tavro_bench
