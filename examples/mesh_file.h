// Reading a mesh from a Wavefront OBJ or an OFF file, for the mesh viewer example.
//
// OBJ: "v x y z" (or "v x y z w", w ignored) and "v x y z r g b" for vertices, "f a b c ..."
// for faces with 1-based vertex numbers, negative ones counting back from the last
// vertex, and "/texture/normal" parts ignored. Texture coordinates, normals, groups,
// objects, smoothing groups, materials, lines and points are passed over.
// OFF: an optional "OFF" line, the counts "vertices faces edges", one "x y z" line per
// vertex, one "n i1 ... in" line per face with 0-based vertex numbers (a face colour
// after the numbers is passed over).
// In both, "#" starts a comment. Polygons are split into triangles as fans from their
// first corner. A file whose vertices are not all coloured is coloured by height.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace meshfile {

struct Mesh {
    std::vector<float> vertices;           // x, y, z per vertex
    std::vector<float> colors;             // r, g, b per vertex, from 0 to 1
    std::vector<std::uint32_t> triangles;  // three vertex numbers (from 0) per triangle
};

// What is wrong with a file, as one line: "FILE:LINE: what is wrong", or "FILE: what is
// wrong" when the file cannot be read at all.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file at `path`, an OBJ file if its name ends in ".obj", an OFF file if it
// ends in ".off" (either case). Throws Error for a file that is missing, unreadable or
// malformed; a mesh is only ever returned whole.
Mesh read(const std::string& path);

// The same for text already open; `name` is the file name used in error messages.
Mesh read_obj(std::istream& in, const std::string& name);
Mesh read_off(std::istream& in, const std::string& name);

// Moves and scales the mesh so that the middle of its bounding box is at the origin and
// its farthest vertex at `radius` from it.
void fit_in_sphere(Mesh& mesh, float radius);

}  // namespace meshfile
