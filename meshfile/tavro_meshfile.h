// tavro meshfile: reading a mesh from the files people have into arrays for setVertices.
//
// Usage, in a few lines (a PLY, OBJ, OFF or STL file in a window):
//
//     #include <OpenGL_lib.h>
//     #include <tavro_meshfile.h>
//     #include <iostream>
//     #include <utility>
//     using namespace tavro;
//     int main(int argc, char** argv) {
//         if (argc != 2) return 2;
//         meshfile::Mesh m;
//         try { m = meshfile::read(argv[1]); }
//         catch (const meshfile::Error& e) { std::cerr << e.what() << '\n'; return 2; }
//         glout.open(640, 480);
//         glout.add_mesh(std::move(m.vertices), std::move(meshfile::indices(m)), m.mode,
//                        std::move(m.colors), std::move(m.normals));
//         glout.fit_view();  // whatever its size and place, in full view
//         glout.show();
//     }
//
// Build with it: in CMake, find_package(tavro) and target_link_libraries(prog PRIVATE
// tavro::tavro tavro::meshfile); otherwise `pkg-config --cflags --libs tavro-meshfile
// tavro`. The component needs nothing but the C++ standard library and tavro's colour
// maps (tavro::colormap, linked for you); a program that reads no files links nothing of
// it. Its header takes DrawMode from OpenGL_lib.h, installed in the same folder.
//
// What read() returns: a Mesh whose vertices, colors, indices(m) and mode go to
// setVertices as they are: every position a finite number, one colour per vertex from 0
// to 1, every index a vertex, DRAW_TRIANGLES for a file with faces, DRAW_LINES for one
// with lines (OBJ) but no faces and DRAW_POINTS for a point cloud. A file whose vertices
// are not all coloured is coloured by height (y) through the colour map kHeightMap
// ("turbo": dark blue at the lowest vertex, through green, to dark red at the highest). A PLY file's other single-valued vertex properties
// (quality, intensity, confidence, nx...) come as named arrays in Mesh::properties, for
// colouring with tavro_colormap.h.
//
// Errors are exceptions, meshfile::Error, each one line that names the file and, in text,
// the line: "FILE:LINE: what is wrong", or "FILE: what is wrong" in binary data and for a
// file that cannot be read at all. They were chosen over returned values because a mesh is
// only ever returned whole: there is no partial result to hand back. What is passed over
// or left out of a file that can be shown (more lines or bytes than it announces,
// vertices that are not finite, lines beside faces...) leaves one line of the same form
// in Mesh::warnings for each kind of thing; nothing is printed.
//
// Threads: read, parse, bounds and fit_in_sphere keep no state; any thread may call them.
//
// The formats:
// OBJ: "v x y z" (or "v x y z w", w ignored) and "v x y z r g b" for vertices (colours from
//   0 to 1; a file whose colours lie from 0 to 255 with one over 1 is read as 0 to 255), "f a b c ..."
//   for faces with 1-based vertex numbers, negative ones counting back from the last
//   vertex, and "/texture/normal" parts ignored; "l a b c ..." polylines, made into line
//   segments a-b, b-c, ...; "p a b ..." points. A file with faces is shown as its faces, a
//   file with lines but no faces as its lines, any other file as a cloud of its vertices;
//   lines or points left out beside faces (or points beside lines) are named in a warning.
//   "vn x y z" normals come as Mesh::normals when the faces give every vertex one (a
//   vertex given two different normals, or a corner without one, leaves them out).
//   Texture coordinates, groups, objects, smoothing groups and materials are
//   passed over; the names in "g", "o", "s", "mtllib" and "usemtl" may be in any 8-bit
//   encoding.
// OFF and its relatives: an optional header word ("OFF", "COFF", "NOFF", "CNOFF", "STOFF",
//   "STCNOFF" and so on), the counts "vertices faces edges" (the edge count, which is not
//   used, may be left out), one line per vertex, one
//   "n i1 ... in" line per face with 0-based vertex numbers (a face colour after the
//   numbers is passed over). A vertex line is "x y z", then "nx ny nz" with N (as
//   Mesh::normals), a colour
//   "r g b" or "r g b a" with C, "s t" with ST. A colour written in whole numbers is from
//   0 to 255, one written with a decimal point or exponent from 0 to 1; alpha is ignored.
// PLY: ASCII, binary_little_endian or binary_big_endian, any property types. The
//   "vertex" element's x, y, z and, when present, its colour: red, green, blue (or r, g,
//   b, or diffuse_red, diffuse_green, diffuse_blue; whole-number types from 0 to 255, 0
//   to 65535 for ushort; float types from 0 to 1); its other single values as
//   Mesh::properties (nx, ny and nz also as Mesh::normals); the "face" element's "vertex_indices" (or "vertex_index") list.
//   Other elements and lists are passed over. A file without faces is a point cloud.
//   Header lines that begin with no PLY keyword (an exporter's "Created by ..." line) are
//   passed over with a warning; the text of "comment" and "obj_info" lines may be in any
//   8-bit encoding.
// STL: ASCII ("solid" ... "endsolid", keywords in any case) or binary (80-byte header, triangle count, 50 bytes
//   per triangle). A file is binary when its size is exactly what its triangle count
//   needs, even if its header begins with "solid" as some writers make it. Each triangle
//   gives its own three corners; corners at one position (the same float x, y, z, with -0
//   the same as 0) become one vertex, numbered in the order of its first corner, and the
//   triangles keep their order and their corners' order. Corners that are not finite stay
//   apart (and are left out as below).
//
// In the text formats "#" starts a comment (OBJ, OFF; its text may be in any 8-bit
// encoding, the rest is UTF-8) and a line is one record (PLY). Text may begin with a
// UTF-8 byte-order mark, which is passed over, or be UTF-16 with a byte-order mark (either
// byte order), which is read as the same text in UTF-8 (a binary PLY cannot be UTF-16).
// Polygons are cut into triangles inside their outline: convex ones as fans from their
// first corner, concave ones (an L-shaped face) by ear clipping in the plane they face
// most; a polygon that crosses itself is cut as far as it can be and the rest as a fan.
// Vertices with a coordinate that is NaN or infinite (or, in text, beyond the float
// range) are left out together with the triangles and segments that use them (and their
// values in Mesh::properties), with a warning that says how many; a file with no other
// vertex is an error.
// More records than the counts announce (OFF, PLY, binary STL) load what was announced
// and leave a warning; fewer are an error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "OpenGL_lib.h"

namespace tavro::meshfile {

// The colour map of a file without colours of its own (see tavro_colormap.h).
constexpr const char* kHeightMap = "turbo";

// One value per vertex, in the vertices' order, under the name the file gives it.
struct Property {
    std::string name;
    std::vector<float> values;  // beyond the float range: an infinity; NaN as written
};

struct Mesh {
    std::vector<float> vertices;           // x, y, z per vertex, all finite
    std::vector<float> colors;             // r, g, b per vertex, from 0 to 1
    bool file_colors = false;              // true: colors are the file's own; false: the
                                           // file has none for some vertex, and colors
                                           // are by height (kHeightMap)
    std::vector<std::uint32_t> triangles;  // three vertex numbers (from 0) per triangle;
                                           // none unless mode is DRAW_TRIANGLES
    std::vector<std::uint32_t> lines;      // two vertex numbers per line segment; none
                                           // unless mode is DRAW_LINES
    DrawMode mode = DRAW_POINTS;           // DRAW_TRIANGLES when there are triangles,
                                           // else DRAW_LINES when there are segments
    std::vector<float> normals;            // nx, ny, nz per vertex where the file gives
                                           // one for every vertex (PLY nx ny nz, OBJ vn
                                           // through the faces' i//n corners, OFF's N),
                                           // as written; else empty. For smooth shading:
                                           // GLcanvas::setNormals()
    std::vector<Property> properties;      // PLY: the vertex's other single values
    // What was passed over or left out, one line each, like an error's; at most one line
    // for each kind of thing, however often it occurs in the file.
    std::vector<std::string> warnings;
};

// What is wrong with a file, as one line: "FILE:LINE: what is wrong" in text, "FILE: what
// is wrong" in binary data or when the file cannot be read at all.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Format { obj, off, ply, stl };

// The format that the file name's extension (".obj", ".off", ".ply" or ".stl", any case)
// names; throws Error for any other name.
Format format_of(const std::string& path);

// Reads the file at `path` in the format its name names. Throws Error for a file that is
// missing, unreadable or malformed; a mesh is only ever returned whole. Holds at most the
// file's bytes plus the mesh they describe: counts that the file's size cannot hold are
// an error before anything is allocated for them. A file that begins as a PNG, JPEG or
// GIF picture, a ZIP archive or a PDF document is refused as that before the format's
// parser reads it: "shot.stl: not an STL file (it looks like a PNG picture)" (a binary
// STL file whose size matches its triangle count is read whatever its header says).
Mesh read(const std::string& path);

// The same for bytes already in memory; `name` is the file name used in messages.
Mesh parse(Format format, std::string_view bytes, const std::string& name);

// What fit_in_sphere did to the mesh: the point p of the moved mesh is the point
// p / scale + middle of the file.
struct Placement {
    float middle[3];  // the middle of the bounding box, in the file's coordinates
    float scale;      // the moved mesh's units per unit of the file
};

// The vertex numbers that mesh.mode reads: mesh.lines in DRAW_LINES, else mesh.triangles
// (empty for a point cloud).
const std::vector<std::uint32_t>& indices(const Mesh& mesh);
std::vector<std::uint32_t>& indices(Mesh& mesh);

// The values of the property called `name` in mesh.properties, or nullptr when there is
// none. Valid as long as the mesh's properties are not changed.
const std::vector<float>* property(const Mesh& mesh, std::string_view name);

// Where vertices lie: their bounding box and its middle (the middle of fit_in_sphere()),
// in the vertices' own units.
struct Bounds {
    float low[3];     // the smallest x, y and z
    float high[3];    // the largest
    float middle[3];  // halfway between them
};

// The bounds of `vertices` (x, y, z per vertex, as Mesh::vertices holds them); a trailing
// partial vertex is passed over. With no vertex, low is the largest float and high the
// lowest.
Bounds bounds(const std::vector<float>& vertices);

// The distance from `point` (x, y, z) to the farthest of the vertices; 0 with none.
double farthest(const std::vector<float>& vertices, const float point[3]);

// Moves and scales the mesh so that the middle of its bounding box is at the origin and
// its farthest vertex at `radius` from it; returns how, so that points of the moved mesh
// can be given back in the file's coordinates.
Placement fit_in_sphere(Mesh& mesh, float radius);

}  // namespace tavro::meshfile
