// A mesh as a program hands it to setVertices, for tables of test cases.
#pragma once

#include <OpenGL_lib.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tavro_test {

using Floats = std::vector<float>;
using Uints = std::vector<std::uint32_t>;

// A draw mode value outside the four: the canvas keeps it and draws the mesh as points.
const tavro::DrawMode MODE_7 = static_cast<tavro::DrawMode>(7);

struct Mesh {
    Floats vertices;  // (x, y, z) per vertex
    Floats colours;   // (r, g, b) per vertex
    Uints indices;    // read by the draw mode
    tavro::DrawMode mode;
};

// Hands the mesh to the canvas (copies of the arrays, as setVertices takes them).
inline void ingest(const Mesh& m) { tavro::glout.setVertices(m.vertices, m.colours, m.indices, m.mode); }

// The arrays one after the other.
inline Floats cat(std::initializer_list<Floats> parts) {
    Floats all;
    for (const Floats& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace tavro_test
