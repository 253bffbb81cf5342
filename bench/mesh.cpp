/*
 * Builds flat vertex and index arrays for a waved grid surface, and computes how many bytes such
 * arrays take. Each generator sizes a grid from the requested count, fills in the vertices, then
 * appends indices cell by cell; points skip the index step. The sizing functions only read a
 * finished mesh.
 */
#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace tavro_bench {

namespace {

// A grid `columns` cells wide, `rows` cells high, covering [-1, 1] in x; vertex (i, j) is
// number j * (columns + 1) + i.
struct Grid {
    std::size_t columns;
    std::size_t rows;
    std::uint32_t vertex(std::size_t i, std::size_t j) const {
        return static_cast<std::uint32_t>(j * (columns + 1) + i);
    }
};

// The smallest near-square grid with at least `cells` cells.
Grid grid_for(std::size_t cells) {
    // Rounding both sides up gives enough cells: 5 cells make 3 columns and 2 rows. Zero cells
    // still give one column, which keeps the later divisions by `columns` valid.
    const auto columns = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
    const std::size_t c = columns ? columns : 1;
    return {c, (cells + c - 1) / c};
}

// Positions and colours of every vertex of the grid, the first `limit` of them.
void add_surface(Mesh& m, const Grid& g, std::size_t limit) {
    const std::size_t count = std::min(limit, (g.columns + 1) * (g.rows + 1));
    m.positions.reserve(3 * count);
    m.colours.reserve(3 * count);
    // The same step serves x and y, so cells stay square and y ends short of 1 when there are
    // fewer rows than columns.
    const float step = 2.0f / static_cast<float>(g.columns);
    for (std::size_t k = 0; k < count; ++k) {
        const float x = -1 + step * static_cast<float>(k % (g.columns + 1));
        const float y = -1 + step * static_cast<float>(k / (g.columns + 1));
        const float z = 0.1f * std::sin(5 * x) * std::cos(5 * y);
        m.positions.insert(m.positions.end(), {x, y, z});
        m.colours.insert(m.colours.end(), {0.5f + 0.5f * x, 0.5f + 0.5f * y, 0.8f});
    }
}

// The first `count` of the cells' corner numbers in `pattern` order, cell by cell.
template <std::size_t N>
void add_cell_indices(Mesh& m, const Grid& g, std::size_t count, const int (&pattern)[N][2]) {
    m.indices.reserve(count);
    for (std::size_t cell = 0; m.indices.size() < count; ++cell) {
        const std::size_t i = cell % g.columns, j = cell / g.columns;
        for (const auto& corner : pattern) {
            // The count may end inside a cell: 5 triangles need 15 indices, so the third cell adds
            // only its first triangle.
            if (m.indices.size() == count) break;
            m.indices.push_back(g.vertex(i + static_cast<std::size_t>(corner[0]), j + static_cast<std::size_t>(corner[1])));
        }
    }
}

// Needs the vertices in place, at least one of them, since the inclusive upper bound is the last
// vertex number. The fixed seed repeats the same indices on every run.
void randomise_indices(Mesh& m) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::uint32_t> vertex(0, static_cast<std::uint32_t>(m.positions.size() / 3 - 1));
    for (auto& k : m.indices) k = vertex(random);
}

}  // namespace

Mesh grid_triangles(std::size_t triangles, Order order) {
    // Two counter-clockwise triangles per cell: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    static const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    const Grid g = grid_for((triangles + 1) / 2);
    Mesh m;
    add_surface(m, g, SIZE_MAX);
    add_cell_indices(m, g, 3 * triangles, corners);
    if (order == Order::random) randomise_indices(m);
    return m;
}

Mesh grid_lines(std::size_t segments) {
    static const int ends[4][2] = {{0, 0}, {1, 0}, {0, 0}, {0, 1}};
    const Grid g = grid_for((segments + 1) / 2);
    Mesh m;
    add_surface(m, g, SIZE_MAX);
    add_cell_indices(m, g, 2 * segments, ends);
    return m;
}

Mesh grid_points(std::size_t points) {
    Mesh m;
    // A grid with `points` cells has more vertices than that, so the limit trims the surplus.
    add_surface(m, grid_for(points), points);
    return m;
}

std::size_t triangle_output_bytes(const Mesh& m) { return m.indices.size() / 3 * 216; }

std::size_t line_output_bytes(const Mesh& m) {
    return sizeof(float) * (m.positions.size() + m.colours.size()) + sizeof(std::uint32_t) * m.indices.size();
}

// Counts indices from the vertices because a point mesh carries none: 4 points take 96 + 16 = 112
// bytes.
std::size_t point_output_bytes(const Mesh& m) {
    return sizeof(float) * (m.positions.size() + m.colours.size()) + sizeof(std::uint32_t) * (m.positions.size() / 3);
}

// Uses capacity, not size, so reserved but unfilled room counts too; call it before the arrays are
// moved away.
std::size_t input_bytes(const Mesh& m) {
    return sizeof(float) * (m.positions.capacity() + m.colours.capacity()) +
           sizeof(std::uint32_t) * m.indices.capacity();
}

}  // namespace tavro_bench
