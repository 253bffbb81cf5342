// The mesh viewer's file reader (OBJ, OFF and relatives, PLY, STL): the shipped samples
// and small good files of every format read whole, with their own colours or coloured by
// height (also from UTF-16, after byte-order marks, with names in any encoding); files
// with more than they announce load with one warning; OBJ lines and points, and files
// with parts left out (vertices that are not finite, lines beside faces, PLY header lines
// without a keyword) give their draw mode and one warning for each kind, from the reader
// and from the real program, which shows them; broken files give one line naming the
// file, the place and what is wrong, both from the reader and from the real tavro-view
// program (status 2, nothing shown).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "child_process.h"
#include <tavro_meshfile.h>
#include "param_name.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
namespace meshfile = tavro::meshfile;
using namespace std::string_literals;
using Indices = std::vector<std::uint32_t>;

namespace {

using tavro_test::scratch_dir;

// The stream is opened in binary mode so that the bytes reach the disk as given: the rows hold
// carriage returns, NUL bytes and UTF-16 text that must not be translated. The stream is a
// temporary, destroyed at the end of the statement, so the file is flushed and closed before a
// reader or a child program opens it. An existing file of that name is truncated.
fs::path write_file(const std::string& name, const std::string& content) {
    const fs::path path = scratch_dir() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

meshfile::Mesh read_text(const std::string& name, const std::string& content) {
    return meshfile::read(write_file(name, content).string());
}

// rfind() with position 0 can match at the very start of the line only, so this is a prefix test
// that does not search the rest of the line. Ask for "v " with its space: a plain "v" would also
// accept "vn" and "vt" lines.
std::string first_line_starting(const fs::path& path, const std::string& start) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line;
    // With no such line the result is empty, and a caller's sscanf() on it then reports end of
    // input, not a number of conversions.
    return {};
}

// ---- binary files -------------------------------------------------------------------------

// Appends `v` in the byte order asked for.
template <class T>
void put(std::string& out, T v, bool big_endian = false) {
    // The object's bytes are taken as they lie in memory, least significant first on the
    // little-endian machines these tests assume, and reversed for big-endian output. The number of
    // bytes comes from T, so the argument's type matters: 1.5 writes 8 bytes, 0.5f writes 4. Name
    // T explicitly, as in put<std::uint8_t>(out, 3), where a plain literal would be a 4-byte int.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    if (big_endian) std::reverse(bytes, bytes + sizeof(T));
    out.append(bytes, sizeof(T));
}

// A PLY file: "ply", the format line, the header lines given, "end_header", then `data`.
std::string ply(const std::string& format, const std::string& header, const std::string& data) {
    return "ply\nformat " + format + " 1.0\ncomment made by hand\n" + header + "end_header\n" + data;
}

// Three consecutive float properties take 12 bytes in a binary record and no padding. The binary
// builders below write their coordinates to match, so a type changed here must change there as
// well.
const std::string kXyz = "property float x\nproperty float y\nproperty float z\n";
// Whole-number colours are scaled by the reader, so 255 here is expected as 1 in the mesh; the
// float properties of kFloatRgb are expected to be from 0 to 1 already.
const std::string kRgb = "property uchar red\nproperty uchar green\nproperty uchar blue\n";
const std::string kFloatRgb = "property float red\nproperty float green\nproperty float blue\n";
// The count is one byte and the vertex numbers are signed 32-bit. Being signed, they let a row
// store -1 and expect that very number in the message, which an unsigned type would show as a
// large positive one.
const std::string kFaces = "property list uchar int vertex_indices\n";
// Three vertices and one face in six header lines. The rows that cut, extend or damage the data
// rely on these two counts: "2 of 3 vertices" and "0 of 1 faces" come from here.
const std::string kPlyTriangleHeader = "element vertex 3\n" + kXyz + "element face 1\n" + kFaces;
const std::string kPlyTriangleText = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// The triangle (0,0,0) (1,0,0) (0,1,0) in binary: float x y z, then the face with a uchar
// count and int vertex numbers; `last` replaces the last vertex number.
std::string ply_triangle_data(bool big_endian, std::int32_t last = 2, float y = 0) {
    // The result is 49 bytes: 36 for nine floats, 1 for the count and 12 for three vertex numbers.
    // `y` goes into the first vertex alone, so a NaN there spoils one vertex of three. The
    // cut-short row keeps 40 bytes, which is all the vertices, the count and 3 bytes of the first
    // vertex number, hence "0 of 1 faces".
    std::string out;
    for (float v : {0.f, y, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) put(out, v, big_endian);
    put<std::uint8_t>(out, 3);
    for (std::int32_t i : {0, 1, last}) put(out, i, big_endian);
    return out;
}

// A binary PLY square (0,0,0) (1,0,0) (1,1,0) (0,1,0) with byte colours red, green, blue
// and white, and `faces`, each with a uchar count and uint vertex numbers.
std::string ply_square(bool big_endian, const std::vector<std::vector<std::uint32_t>>& faces) {
    // Vertex numbers are not checked here, so rows can ask for a face with number 4 of 4 vertices
    // or a face of two corners and see the reader refuse it. The two orders differ in the floats
    // and vertex numbers; colours and counts are single bytes, which have no order.
    std::string data;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        for (float v : {corners[i][0], corners[i][1], 0.f}) put(data, v, big_endian);
        for (std::uint8_t c : colours[i]) put(data, c);
    }
    for (const std::vector<std::uint32_t>& face : faces) {
        // The count is stored in one byte, so a face given to this helper must have at most 255
        // corners; a longer one would be written with a wrapped count and make the rest of the
        // data unreadable.
        put(data, static_cast<std::uint8_t>(face.size()));
        for (std::uint32_t v : face) put(data, v, big_endian);
    }
    return ply(big_endian ? "binary_big_endian" : "binary_little_endian",
               "element vertex 4\n" + kXyz + kRgb + "element face " + std::to_string(faces.size()) +
                   "\nproperty list uchar uint vertex_indices\n",
               data);
}

// A binary STL file of `count` copies of the triangle, announcing `announced` of them.
std::string stl_binary(const std::string& header, std::uint32_t announced, std::uint32_t count,
                       float y = 0) {
    // The size is 84 + 50 * `count` bytes: 80 of header, 4 for the announced number, then twelve
    // floats and a 2-byte field per triangle. Keeping `announced` apart from `count` makes the
    // files that end early or carry extra bytes: announcing 1 and writing 2 gives 184 bytes where
    // 134 are expected, 50 too many.
    std::string out = header;
    // resize() works both ways: a short header is padded with spaces and a long one is cut to 80
    // bytes, so the triangle count always lands at byte 80.
    out.resize(80, ' ');
    put(out, announced);
    for (std::uint32_t t = 0; t < count; ++t) {
        // The normal (0, 0, 1) comes first, then the three corners. `y` belongs to the first
        // corner only; passing NaN makes one bad corner in each triangle while the other two stay
        // finite.
        for (float v : {0.f, 0.f, 1.f, 0.f, y, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) put(out, v);
        put<std::uint16_t>(out, 0);
    }
    return out;
}

const std::string kStlFacet =
    "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n"
    "      vertex 0 1 0\n    endloop\n  endfacet\n";

// `text` (ASCII) as UTF-16 in the byte order asked for, after its byte-order mark.
std::string utf16(const std::string& text, bool big_endian) {
    // The mark is written through the same put() as the text, so it comes out as fe ff for
    // big-endian and ff fe for little-endian. Each character becomes one 2-byte unit: "v 0 0 0\n"
    // gives 2 + 16 = 18 bytes, so whatever a row appends after it begins at byte 18, the offset
    // that the two UTF-16 errors name.
    std::string out;
    put<std::uint16_t>(out, 0xfeff, big_endian);
    // The cast keeps a byte above 0x7f from being sign-extended where char is signed; it would
    // otherwise turn into a unit such as 0xffe9.
    for (char c : text) put<std::uint16_t>(out, static_cast<unsigned char>(c), big_endian);
    return out;
}

// A file without colours is coloured by height through turbo (Mikhailov 2019, 256
// published points): its first point at the lowest vertex, its last at the highest, and
// half way up the mean of its points 127 and 128.
const std::vector<float> kTurboLow = {0.18995f, 0.07176f, 0.23217f};
// These colours are compared with EXPECT_EQ on whole vectors, without a tolerance, so the
// constants must be the floats nearest to the table's decimals.
const std::vector<float> kTurboHigh = {0.4796f, 0.01583f, 0.01055f};
// The sum is made in double and converted at the end, so the result is rounded to float once.
// Summing in float could round twice and differ in the last bit, which the exact comparisons of
// colours would notice.
float mean(float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2); }
const std::vector<float> kTurboMiddle = {mean(0.63323f, 0.64362f), mean(0.99195f, 0.98999f), mean(0.23937f, 0.23356f)};

// Joins the given colours end to end, one per vertex in vertex order; it repeats one only if the
// caller lists it twice. repeated({kTurboLow, kTurboHigh}) is the six floats expected of two
// vertices, the lower one first.
std::vector<float> repeated(std::initializer_list<std::vector<float>> colours) {
    std::vector<float> all;
    for (const std::vector<float>& c : colours) all.insert(all.end(), c.begin(), c.end());
    return all;
}

// ---- the shipped samples ---------------------------------------------------------------

TEST(MeshFileSamples, TorusObjHasItsOwnColours) {
    // The torus is a grid of 24 by 12 vertices closed in both directions, so it has as many
    // quadrilaterals as vertices: 288 of each, giving 864 coordinates and 288 * 2 * 3 = 1728
    // vertex numbers.
    const fs::path path = fs::path(TAVRO_EXAMPLE_DATA) / "torus.obj";
    const meshfile::Mesh m = meshfile::read(path.string());
    EXPECT_EQ(m.vertices.size(), 24u * 12 * 3);
    EXPECT_EQ(m.triangles.size(), 24u * 12 * 2 * 3);  // every quadrilateral makes two
    ASSERT_EQ(m.colors.size(), m.vertices.size());
    float x, y, z, r, g, b;
    // The first vertex is read a second time by independent code, so the test needs no copy of the
    // sample's numbers. ASSERT matters here: unless all six conversions succeed the floats are
    // unset and must not be compared. The colours are compared unscaled, so the sample has to keep
    // its values from 0 to 1.
    ASSERT_EQ(std::sscanf(first_line_starting(path, "v ").c_str(), "v %f %f %f %f %f %f", &x, &y, &z, &r, &g, &b), 6);
    EXPECT_EQ(m.vertices[0], x);
    EXPECT_EQ(m.colors[0], r);
    EXPECT_EQ(m.colors[1], g);
    EXPECT_EQ(m.colors[2], b);
}

// Ten vertices, and each polygon of n corners gives n - 2 triangles: two pentagons make 6 and five
// quadrilaterals make 10, so 16 triangles and 48 vertex numbers.
TEST(MeshFileSamples, HouseOffIsColouredByHeight) {
    const meshfile::Mesh m = meshfile::read((fs::path(TAVRO_EXAMPLE_DATA) / "house.off").string());
    ASSERT_EQ(m.vertices.size(), 10u * 3);
    EXPECT_EQ(m.triangles.size(), (2u * 3 + 5 * 2) * 3);  // two pentagons, five quadrilaterals
    ASSERT_EQ(m.colors.size(), m.vertices.size());
    // Vertex 0 is one of the lowest and vertex 8, whose colour starts at float 3 * 8 = 24, is one
    // of the highest. Reordering the vertices of the sample file would break this check even if
    // the shape stayed the same.
    const std::vector<float> floor_corner(m.colors.begin(), m.colors.begin() + 3);
    const std::vector<float> ridge_end(m.colors.begin() + 24, m.colors.begin() + 27);
    EXPECT_EQ(floor_corner, kTurboLow);
    EXPECT_EQ(ridge_end, kTurboHigh);
}

// ---- small good files -------------------------------------------------------------------

struct GoodCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores, as googletest requires.
    std::string name;
    // The ending picks the reader, in either case of letters: one row uses T.OBJ. Rows may share a
    // name, since each test writes its own content before it reads.
    std::string file;
    std::string content;
    std::vector<float> vertices;
    // Counted from 0, three per triangle, whatever the file's own numbering: "f 1 2 3" in an OBJ
    // file is expected here as 0, 1, 2. Left empty, it also means that the mesh must come out in
    // point mode.
    Indices triangles;
    std::vector<float> colors = {};  // what is shown, the file's own or by height; none: not checked
};

const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
// The expected result for bytes of 255 as well as for decimals of 1.0, since colours are held from
// 0 to 1 after reading.
const std::vector<float> kRedGreenBlue = {1, 0, 0, 0, 1, 0, 0, 0, 1};

const std::string kTriangleXyz = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Values are compared exactly. Negative OBJ numbers count back from the last vertex so far: with
// three vertices -3 is vertex 0. A pentagon becomes a fan from its first corner: 0 1 2, 0 2 3, 0 3
// 4. The colour scale is chosen for a whole OBJ file: one value over 1 means that all are divided
// by 255, so 51 gives 0.2, 25.5 gives 0.1 and a 1 elsewhere in that file gives 1/255. If a single
// vertex has no colour, the others' colours are not used either.
const GoodCase kGoodCases[] = {
    {"ObjTriangle", "t.obj", kTriangleXyz + "f 1 2 3\n", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"ObjPentagonIsAFan", "p.obj", kTriangleXyz + "v 0 2 0\nv 0 3 0\nf 1 2 3 4 5\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    {"ObjNegativeAndSlashedCorners", "n.obj", kTriangleXyz + "vt 0 0\nvn 0 0 1\nf -3/1/1 -2//1 -1/1\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"ObjWeightIgnored", "w.obj", "v 1 2 3 0.5\n", {1, 2, 3}, {}},
    {"ObjPlusSigns", "w.obj", "v +1 2e+0 .5\n", {1, 2, 0.5f}, {}},
    {"ObjPassedOverStatements", "s.obj",
     "mtllib a.mtl\no thing\ng part\ns 1\nusemtl red\n" + kTriangleXyz + "vp 0.5\nf 3 2 1\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {2, 1, 0}},
    {"ObjNamesInLatin1", "s.obj",
     "mtllib caf\xe9.mtl\no W\xfcrfel\ng t\xeate \xa9 2009\ns off\nusemtl \xe9t\xe9\n" + kTriangleXyz + "f 1 2 3\n",
     kTriangle, {0, 1, 2}},
    {"ObjUtf8ByteOrderMark", "m.obj", "\xef\xbb\xbf" + kTriangleXyz + "f 1 2 3\n", kTriangle, {0, 1, 2}},
    {"ObjUtf16LittleEndian", "u.obj", utf16("# made by hand\r\n" + kTriangleXyz + "f 1 2 3\n", false), kTriangle,
     {0, 1, 2}},
    {"ObjUtf16BigEndian", "u.obj", utf16(kTriangleXyz + "f 1 2 3\n", true), kTriangle, {0, 1, 2}},
    {"ObjCrlfAndComments", "c.obj", "# made by hand\r\nv 0 0 0 # origin\r\nv 1 0 0\r\nv 0 1 0\r\n\r\nf 1 2 3\r\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"ObjAllVerticesColoured", "c.obj", "v 0 0 0 0.1 0.2 0.3\nv 1 0 0 1 1 1\n", {0, 0, 0, 1, 0, 0}, {},
     {0.1f, 0.2f, 0.3f, 1, 1, 1}},
    {"ObjColoursFrom0To255", "c.obj", "v 0 0 0 255 0 51\nv 1 0 0 0 255 102\n", {0, 0, 0, 1, 0, 0}, {},
     {1, 0, 0.2f, 0, 1, 0.4f}},
    // The value over 1 comes last: every colour before it is from 0 to 255 as well.
    {"ObjColoursUnder1ScaledWhenOneIsOver1", "c.obj", "v 0 0 0 0.5 1 0\nv 1 0 0 0 0 1\nv 2 0 0 0 0 25.5\n",
     {0, 0, 0, 1, 0, 0, 2, 0, 0}, {}, {0.5f / 255, 1.0f / 255, 0, 0, 0, 1.0f / 255, 0, 0, 0.1f}},
    {"ObjOneUncolouredVertexColoursAllByHeight", "c.obj", "v 0 0 0 0.1 0.2 0.3\nv 0 1 0\nv 0 2 0 1 1 1\n",
     {0, 0, 0, 0, 1, 0, 0, 2, 0}, {}, repeated({kTurboLow, kTurboMiddle, kTurboHigh})},
    {"ObjFlatIsAllTheMiddleColour", "f.obj", "v 0 5 0\nv 1 5 0\n", {0, 5, 0, 1, 5, 0}, {},
     repeated({kTurboMiddle, kTurboMiddle})},
    {"ObjHeightOverTheWholeFloatRange", "f.obj", "v 0 -3e38 0\nv 0 0 0\nv 0 3e38 0\n", {0, -3e38f, 0, 0, 0, 0, 0, 3e38f, 0},
     {}, repeated({kTurboLow, kTurboMiddle, kTurboHigh})},
    {"ObjLatin1Comment", "l.obj", "# W\xfcrfel \xa9 2007\n" + kTriangleXyz + "f 1 2 3 # \xe9\n", kTriangle, {0, 1, 2}},
    {"ObjUpperCaseName", "T.OBJ", kTriangleXyz + "f 1 2 3\n", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"OffWithHeaderLine", "h.off", "OFF\n3 1 3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"OffCountsOnHeaderLine", "o.off", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 2 1 0\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {2, 1, 0}},
    {"OffWithoutHeaderWithFaceColour", "f.off", "# counts\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"OffCountsWithoutEdges", "e.off", "OFF\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", kTriangle, {0, 1, 2}},
    {"OffCountsWithoutEdgesOnHeaderLine", "e.off", "OFF 3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", kTriangle, {0, 1, 2}},
    {"OffUtf16WithNormals", "n.off", utf16("NOFF\n3 1 0\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n3 0 1 2\n", true),
     kTriangle, {0, 1, 2}},
    {"OffQuadIsTwoTriangles", "q.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n",
     {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}},
    {"CoffWholeColoursWithAlpha", "c.off",
     "COFF\n3 1 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n0 1 0 0 0 255 128\n3 0 1 2\n", kTriangle, {0, 1, 2},
     kRedGreenBlue},
    {"CoffDecimalColours", "c.off", "COFF\n3 1 0\n0 0 0 1.0 0 0\n1 0 0 0 0.5 0\n0 1 0 0 0 1\n3 0 1 2\n",
     kTriangle, {0, 1, 2}, {1, 0, 0, 0, 0.5f, 0, 0, 0, 1}},
    {"CoffWholeZerosAndOnesAreFromZeroToOne", "c.off", "COFF\n3 1 0\n0 0 0 1 0 0\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2\n",
     kTriangle, {0, 1, 2}, kRedGreenBlue},
    {"CnoffNormalsThenColours", "n.off",
     "CNOFF\n3 1 0\n0 0 0 0 0 1 255 0 0\n1 0 0 0 0 1 0 255 0\n0 1 0 0 0 1 0 0 255\n3 0 1 2\n", kTriangle, {0, 1, 2},
     kRedGreenBlue},
    {"StoffTextureIsPassedOver", "t.off", "STOFF\n3 1 0\n0 0 0 0 0\n1 0 0 1 0\n0 1 0 0 1\n3 0 1 2\n", kTriangle,
     {0, 1, 2}},
    {"PlyColourNamedRGB", "c.ply",
     ply("ascii", "element vertex 3\n" + kXyz + "property uchar r\nproperty uchar g\nproperty uchar b\n", 
         "0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n"),
     kTriangle, {}, kRedGreenBlue},
    {"PlyColourNamedDiffuse", "c.ply",
     ply("ascii", "element vertex 3\n" + kXyz +
                      "property float diffuse_red\nproperty float diffuse_green\nproperty float diffuse_blue\n",
         "0 0 0 1 0 0\n1 0 0 0 1 0\n0 1 0 0 0 1\n"),
     kTriangle, {}, kRedGreenBlue},
    {"PlyAsciiColoured", "c.ply",
     ply("ascii", "element vertex 3\n" + kXyz + kRgb + "element face 1\n" + kFaces,
         "0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n3 0 1 2\n"),
     kTriangle, {0, 1, 2}, kRedGreenBlue},
    {"PlyAsciiPointsOnlyWithOtherProperties", "p.ply",
     ply("ascii", "element vertex 2\nproperty double confidence\n" + kXyz + "property float nx\n",
         "0.5 1 2 3 0\n1 4 5 6 1\n"),
     {1, 2, 3, 4, 5, 6}, {}},
    {"PlyAsciiPolygonAndOtherElements", "q.ply",
     ply("ascii",
         "element vertex 4\n" + kXyz + "element face 1\nproperty uchar flags\nproperty list uint8 uint vertex_index\n" +
             "element edge 1\nproperty int vertex1\nproperty int vertex2\n",
         "0 0 0\n1 0 0\n1 1 0\n0 1 0\n7 4 0 1 2 3\n0 1\n"),
     {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}},
    {"PlyBinaryLittleEndian", "l.ply", ply("binary_little_endian", kPlyTriangleHeader, ply_triangle_data(false)),
     kTriangle, {0, 1, 2}},
    {"PlyBinaryBigEndian", "b.ply", ply("binary_big_endian", kPlyTriangleHeader, ply_triangle_data(true)),
     kTriangle, {0, 1, 2}},
    {"PlyBinaryBigEndianOtherTypes", "o.ply",
     ply("binary_big_endian",
         "element vertex 2\nproperty double x\nproperty int16 y\nproperty int8 z\nproperty ushort red\n"
         "property float green\nproperty uint blue\n",
         [] {
             // One record is 21 bytes without padding: double x, int16 y, int8 z, ushort red,
             // float green, uint blue, in the order of the header. The scale depends on the type:
             // 65535 in the ushort and 255 in the uint are both expected as 1, while the float 0.5
             // stays 0.5. The explicit template arguments keep each field at its declared width.
             std::string d;
             put(d, 1.5, true), put<std::int16_t>(d, -2, true), put<std::int8_t>(d, 3);
             put<std::uint16_t>(d, 65535, true), put(d, 0.5f, true), put<std::uint32_t>(d, 0, true);
             put(d, 0.0, true), put<std::int16_t>(d, 0, true), put<std::int8_t>(d, 0);
             put<std::uint16_t>(d, 0, true), put(d, 0.f, true), put<std::uint32_t>(d, 255, true);
             return d;
         }()),
     {1.5f, -2, 3, 0, 0, 0}, {}, {1, 0.5f, 0, 0, 0, 1}},
    {"PlyBinaryColouredQuadThenTriangle", "s.ply", ply_square(true, {{0, 1, 2, 3}, {0, 2, 3}}),
     {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3, 0, 2, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}},
    {"PlyUtf8ByteOrderMarkAndLatin1Comment", "m.ply",
     "\xef\xbb\xbfply\nformat ascii 1.0\ncomment Cr\xe9\xe9 \xe0 la main\nobj_info \xa9\n" + kPlyTriangleHeader +
         "end_header\n" + kPlyTriangleText,
     kTriangle, {0, 1, 2}},
    {"PlyUtf16", "u.ply", utf16(ply("ascii", kPlyTriangleHeader, kPlyTriangleText), false), kTriangle, {0, 1, 2}},
    {"StlAsciiTwoSolids", "a.stl", "solid one\n" + kStlFacet + "endsolid one\nsolid two\n" + kStlFacet + "endsolid\n",
     kTriangle, {0, 1, 2, 0, 1, 2}},
    {"StlAsciiCapitalsAfterABlankLine", "u.stl",
     "\nSOLID PART\n FACET NORMAL 0 0 1\n  OUTER LOOP\n   VERTEX 0 0 0\n   VERTEX 1 0 0\n   VERTEX 0 1 0\n"
     "  ENDLOOP\n ENDFACET\nENDSOLID PART\n",
     kTriangle, {0, 1, 2}},
    {"StlBinary", "b.stl", stl_binary("made by hand", 1, 1), kTriangle, {0, 1, 2}},
    {"StlAsciiUtf16", "u.stl", utf16("solid x\n" + kStlFacet + "endsolid x\n", false), kTriangle, {0, 1, 2}},
    {"StlAsciiUtf8ByteOrderMark", "u.stl", "\xef\xbb\xbfsolid x\n" + kStlFacet + "endsolid x\n", kTriangle, {0, 1, 2}},
    {"StlBinaryWhoseHeaderBeginsLikeUtf16", "b.stl", stl_binary("\xff\xfe made by hand", 1, 1), kTriangle, {0, 1, 2}},
    {"StlBinaryWhoseHeaderSaysSolid", "s.stl", stl_binary("solid but binary", 2, 2), kTriangle, {0, 1, 2, 0, 1, 2}},
};

// Test names show the row's name, not the bytes of the row.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

// One generated test per row of kGoodCases, so a failure names the row and the other rows still
// run.
class MeshFileGood : public ::testing::TestWithParam<GoodCase> {};

// Besides the arrays, this checks the promises that hold for any good file: one colour per vertex
// even if the file has none, no line segments, and no warning at all. A new warning for input in
// this table would fail its row.
TEST_P(MeshFileGood, ReadsWhole) {
    const GoodCase& c = GetParam();
    const meshfile::Mesh m = read_text(c.file, c.content);
    EXPECT_EQ(m.vertices, c.vertices);
    EXPECT_EQ(m.triangles, c.triangles);
    EXPECT_EQ(m.lines, Indices{});
    EXPECT_EQ(m.colors.size(), m.vertices.size());
    // A row without colours has an empty vector, which would never equal the mesh's, so only the
    // number of colours is checked for it.
    if (!c.colors.empty()) {
        EXPECT_EQ(m.colors, c.colors);
    }
    // The mode follows from what was found: no triangles means that the vertices are shown as
    // points. ObjWeightIgnored, with one vertex and no face, is such a row.
    EXPECT_EQ(m.mode, c.triangles.empty() ? tavro::DRAW_POINTS : tavro::DRAW_TRIANGLES);
    EXPECT_EQ(m.warnings, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileGood, ::testing::ValuesIn(kGoodCases), tavro_test::ParamName{});

// ---- a PLY file's other vertex values ----------------------------------------------------

TEST(MeshFileProperties, AsciiPlyScalarsComeByNameInTheFilesOrder) {
    // A row of data reads: quality 0.5, position 0 0 0, colour 1 2 3, intensity 200, a list of two
    // (7 8), confidence 1e30. The list gives no property, yet its length must be honoured: the
    // second row's list is empty, and confidence is found correctly after both. Intensity stays
    // 200 although it is a uchar, since the scaling to 1 is for colours alone.
    const meshfile::Mesh m = read_text(
        "q.ply", ply("ascii",
                     "element vertex 2\nproperty float quality\n" + kXyz + kRgb +
                         "property uchar intensity\nproperty list uchar int flags\nproperty double confidence\n",
                     "0.5 0 0 0 1 2 3 200 2 7 8 1e30\n-2 1 0 0 4 5 6 0 0 -7\n"));
    ASSERT_EQ(m.properties.size(), 3u);
    EXPECT_EQ(m.properties[0].name, "quality");
    EXPECT_EQ(m.properties[0].values, (std::vector<float>{0.5f, -2}));
    EXPECT_EQ(m.properties[1].name, "intensity");
    EXPECT_EQ(m.properties[1].values, (std::vector<float>{200, 0}));
    EXPECT_EQ(m.properties[2].name, "confidence");
    EXPECT_EQ(m.properties[2].values, (std::vector<float>{1e30f, -7}));
    // The addresses are compared, not the contents: property() points into the mesh itself, so its
    // result is valid only as long as the mesh and its list of properties are left in place.
    EXPECT_EQ(meshfile::property(m, "intensity"), &m.properties[1].values);
    EXPECT_EQ(meshfile::property(m, "red"), nullptr);  // a colour, not a property
    EXPECT_EQ(m.colors.size(), 6u);
}

TEST(MeshFileProperties, BinaryPlyScalarsOfEveryByteOrder) {
    for (const bool big : {false, true}) {
        std::string data;
        // The three columns are built apart and then woven together, because a binary file stores
        // whole records one after another: 12 bytes of position, 2 of quality and 8 of large make
        // 22 per vertex.
        for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) put(data, v, big);
        std::string quality, large;
        // The loop variable's type sets the width: the list holds ints, and q narrows each to the
        // two bytes that the header's "short" asks for.
        for (const std::int16_t q : {-300, 0, 300}) put(quality, q, big);
        for (const double v : {-1e300, 0.25, 1e300}) put(large, v, big);
        std::string bytes;
        // Vertex k takes bytes 12k to 12k + 11 of the positions, 2k and 2k + 1 of quality and 8k
        // to 8k + 7 of large. The data are sliced after the byte order was applied, which is sound
        // because no value is ever split.
        for (int k = 0; k < 3; ++k) bytes += data.substr(12 * k, 12) + quality.substr(2 * k, 2) + large.substr(8 * k, 8);
        const meshfile::Mesh m = read_text(
            "b.ply", ply(big ? "binary_big_endian" : "binary_little_endian",
                         "element vertex 3\n" + kXyz + "property short quality\nproperty double large\n", bytes));
        ASSERT_EQ(m.properties.size(), 2u) << big;
        EXPECT_EQ(m.properties[0].values, (std::vector<float>{-300, 0, 300})) << big;
        // 1e300 does not fit a float and becomes infinite. In a property that is kept as it is;
        // the same value in a coordinate would cost the file that vertex, as other tests here
        // show.
        constexpr float kInf = std::numeric_limits<float>::infinity();
        EXPECT_EQ(m.properties[1].values, (std::vector<float>{-kInf, 0.25f, kInf})) << big;
        EXPECT_EQ(m.mode, tavro::DRAW_POINTS);
    }
}

// The mesh is changed in place, so the test keeps `file` as the coordinates to come back to. The
// scale is the radius over the greatest distance, 2 / 2.5 = 0.8; the first vertex is (-2, -1.5, 0)
// from the middle and so lands at (-1.6, -1.2, 0).
TEST(MeshFileFit, CentresAndScalesToTheRadius) {
    meshfile::Mesh m;
    const std::vector<float> file = {10, 20, 30, 14, 20, 30, 12, 23, 30};  // box middle (12, 21.5, 30)
    m.vertices = file;
    const meshfile::Placement placed = meshfile::fit_in_sphere(m, 2);
    // The two lower vertices are farthest from the middle, (+-2, -1.5, 0): 2.5 away.
    const std::vector<float> expected = {-1.6f, -1.2f, 0, 1.6f, -1.2f, 0, 0, 1.2f, 0};
    // The sizes must agree before the loop indexes both vectors.
    ASSERT_EQ(m.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(m.vertices[i], expected[i], 1e-5) << i;
    // What it returns takes every point back to the file's coordinates.
    EXPECT_NEAR(placed.scale, 0.8, 1e-7);
    // The way back divides first and adds the middle afterwards, the reverse of the fit: for the
    // first x, -1.6 / 0.8 + 12 = 10. The index i % 3 picks the axis, as the coordinates lie x y z
    // x y z.
    for (std::size_t i = 0; i < file.size(); ++i)
        EXPECT_NEAR(m.vertices[i] / placed.scale + placed.middle[i % 3], file[i], 1e-5) << i;
}

TEST(MeshFileFit, BoundsAndTheFarthestVertex) {
    // The lone 0.5 is an x without y and z. If it were counted, the low x would be 0.5 and not 10,
    // and the middle would move with it.
    const std::vector<float> v = {10, 20, 30, 14, 20, 30, 12, 23, 31, 0.5f};  // a partial vertex at the end
    const meshfile::Bounds b = meshfile::bounds(v);
    // The middle is that of the box, half way between low and high on each axis, and not the mean
    // of the vertices, whose x would agree here but whose y would be 21 instead of 21.5.
    const float low[3] = {10, 20, 30}, high[3] = {14, 23, 31}, middle[3] = {12, 21.5f, 30.5f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(b.low[a], low[a]) << a;
        EXPECT_EQ(b.high[a], high[a]) << a;
        EXPECT_EQ(b.middle[a], middle[a]) << a;
    }
    // From the middle the two lower vertices are farthest, (+-2, -1.5, -0.5) away.
    EXPECT_NEAR(meshfile::farthest(v, b.middle), std::sqrt(4 + 2.25 + 0.25), 1e-9);
    // From the origin another vertex is the farthest: (12, 23, 31) with a squared distance of
    // 1634, against 1496 and 1400 for the others. So the result depends on the point passed in and
    // not on the box.
    const float origin[3] = {0, 0, 0};
    EXPECT_NEAR(meshfile::farthest(v, origin), std::sqrt(12 * 12 + 23 * 23 + 31 * 31), 1e-4);
    // No vertices give the distance 0 and a box whose low end lies above its high end. A caller
    // has to recognise such a box before using its middle, or the distance 0 before dividing by
    // it.
    EXPECT_EQ(meshfile::farthest({}, origin), 0);
    const meshfile::Bounds none = meshfile::bounds({});
    EXPECT_GT(none.low[0], none.high[0]);
}

// Whether the colours are the file's own or made by height.
struct OwnColoursCase {
    std::string name;
    std::string file;
    std::string content;
    // The expected value of Mesh::file_colors. The number of colours cannot tell the two cases
    // apart, because a file without colours gets one per vertex too.
    bool own;
};

// A partly coloured OBJ file counts as one without colours: its single red vertex is overruled by
// the colouring by height, so the flag has to be false for the whole mesh.
const OwnColoursCase kOwnColoursCases[] = {
    {"ObjWithColours", "c.obj", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n", true},
    {"ObjWithout", "c.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false},
    {"ObjPartlyColoured", "c.obj", "v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false},
    {"CoffWithColours", "c.off", "COFF\n3 1 0\n0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n3 0 1 2\n", true},
    {"OffWithout", "c.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", false},
    {"PlyWithout", "c.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                            "property float z\nend_header\n0 0 0\n", false},
    {"PlyWithColours", "c.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                                "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                                "end_header\n0 0 0 255 0 0\n", true},
};

// googletest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as the row type. Without it a failing test would print the row as raw bytes.
void PrintTo(const OwnColoursCase& c, std::ostream* os) { *os << c.name; }

class MeshFileOwnColours : public ::testing::TestWithParam<OwnColoursCase> {};

// The second check makes sure that the fallback took place: `false` has to mean colours made by
// height, not missing colours.
TEST_P(MeshFileOwnColours, SaysWhetherTheColoursAreTheFiles) {
    const OwnColoursCase& c = GetParam();
    const meshfile::Mesh m = read_text(c.file, c.content);
    EXPECT_EQ(m.file_colors, c.own);
    EXPECT_EQ(m.colors.size(), m.vertices.size());
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileOwnColours, ::testing::ValuesIn(kOwnColoursCases), tavro_test::ParamName{});

// ---- broken files -------------------------------------------------------------------------

enum class Make { file, nothing, folder, pipe };

struct BrokenCase {
    std::string name;
    // For Make::nothing, Make::folder and Make::pipe this is still the name that is asked for. Its
    // ending is a known one there, so the refusal comes from what the path is and not from its
    // name.
    std::string file;
    // Written to disk only for Make::file; the other kinds leave it empty.
    std::string content;
    // Starts with ": " for faults of the file as a whole or with ":LINE: " for those with a place.
    // It is compared in full, wording and punctuation included, in both tests that use this table.
    std::string message;  // what follows the file name
    Make make = Make::file;
};

// The literal is split after \x7f because E and F are hexadecimal digits and would be read as part
// of the escape. The s suffix makes a std::string of the full length; from a plain literal the
// string would end at the first NUL.
const std::string kElfStart = "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0"s;
const std::string kBinary = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;

// Lines count from 1, blank ones included, and a file that ends early is reported at its last
// line. Binary data have no lines, so those messages count items: 1000 bytes hold 83 whole
// vertices of 12 bytes, with 4 left over. The huge STL count, 2147483648, times 50 bytes is 25
// times 2^32, which 32-bit arithmetic would wrap to 0; the row expects the 18 triangles that are
// really there to be counted. The rows for other kinds of file check that the kind is named before
// any parsing error.
const BrokenCase kBrokenCases[] = {
    {"ObjBadNumber", "b.obj", "v 0 0 0\nv 1 x 0\n", ":2: bad number 'x'"},
    {"ObjNumberWithTail", "b.obj", "v 0 0 0\n\nv 1 2.5q 0\n", ":3: bad number '2.5q'"},
    {"ObjTwoSigns", "b.obj", "v 0 +-1 0\n", ":1: bad number '+-1'"},
    {"ObjNotFinite", "b.obj", "v 0 nan 0\n", ": no vertex has finite coordinates (1 vertex, all NaN or infinite)"},
    {"ObjTooLarge", "b.obj", "v 0 1e99 0\nv -inf 0 0\n",
     ": no vertex has finite coordinates (2 vertices, all NaN or infinite)"},
    {"ObjNotANumberWord", "b.obj", "v 0 nano 0\n", ":1: bad number 'nano'"},
    {"ObjColourNotFinite", "m.obj", "v 1 2 3 0 nan 1\n", ":1: bad number 'nan'"},
    {"ObjLineOfOneVertex", "l.obj", kTriangleXyz + "l 1\n", ":4: a line needs at least 2 vertices"},
    {"ObjLineOutOfRange", "l.obj", kTriangleXyz + "l 1 2 5\n", ":4: vertex number 5 out of range (3 vertices so far)"},
    {"ObjPointOutOfRange", "p.obj", kTriangleXyz + "p -4\n", ":4: vertex number -4 out of range (3 vertices so far)"},
    {"ObjPointElementWithoutVertices", "p.obj", kTriangleXyz + "p\n", ":4: a point element needs at least 1 vertex"},
    {"ObjControlByteInAName", "g.obj", "g part\x01\n" + kTriangleXyz, ":1: not a text file (byte 0x01)"},
    {"ObjLatin1OutsideANameOrComment", "g.obj", kTriangleXyz + "f 1 2 3\xe9\n", ":4: not a text file (byte 0xe9)"},
    {"ObjUtf16OddLength", "u.obj", utf16("v 0 0 0\n", false) + "v",
     ": not UTF-16 text, though it begins with a UTF-16 byte-order mark (byte 18)"},
    {"ObjUtf16LoneSurrogate", "u.obj", utf16("v 0 0 0\n", true) + std::string("\xd8\x01\0v", 4),
     ": not UTF-16 text, though it begins with a UTF-16 byte-order mark (byte 18)"},
    {"ObjMissingCoordinate", "m.obj", "v 1 2\n", ":1: a vertex needs x y z, optionally followed by r g b (found 2 numbers)"},
    {"ObjHalfAColour", "m.obj", "v 1 2 3 1\nv 1 2 3 1 0\n", ":2: a vertex needs x y z, optionally followed by r g b (found 5 numbers)"},
    {"ObjColourOver255", "m.obj", "v 1 2 3 0 0.5 1\nv 1 2 3 0 256 0\n",
     ":2: bad colour value '256' (colours are from 0 to 1, or from 0 to 255)"},
    {"ObjColourNegative", "m.obj", "v 1 2 3 0 0.5 1\nv 1 2 3 200 -1 0\n",
     ":2: bad colour value '-1' (colours are from 0 to 1, or from 0 to 255)"},
    {"ObjIndexPastLastVertex", "i.obj", kTriangleXyz + "f 1 2 4\n", ":4: vertex number 4 out of range (3 vertices so far)"},
    {"ObjIndexZero", "i.obj", kTriangleXyz + "f 0 1 2\n", ":4: vertex number 0 out of range (3 vertices so far)"},
    {"ObjNegativeIndexTooFar", "i.obj", kTriangleXyz + "f -1 -2 -4\n", ":4: vertex number -4 out of range (3 vertices so far)"},
    {"ObjFaceBeforeItsVertices", "i.obj", "f 1 2 3\n" + kTriangleXyz, ":1: vertex number 1 out of range (0 vertices so far)"},
    {"ObjIndexNotANumber", "i.obj", kTriangleXyz + "f 1 two 3\n", ":4: bad whole number 'two'"},
    {"ObjIndexHuge", "i.obj", kTriangleXyz + "f 1 2 99999999999999999999\n", ":4: bad whole number '99999999999999999999'"},
    {"ObjFaceOfTwo", "f.obj", kTriangleXyz + "f 1 2\n", ":4: a face needs at least 3 vertices"},
    {"ObjUnknownStatement", "u.obj", "v 0 0 0\nvertex 1 2 3\n", ":2: unknown statement 'vertex'"},
    {"ObjEmpty", "e.obj", "", ":1: empty file"},
    {"ObjOnlyComments", "e.obj", "# nothing here\n\n", ":2: no vertices in the file"},
    {"ObjBinaryGarbage", "g.obj", kElfStart, ":1: not a text file (byte 0x7f)"},
    {"ObjGarbageAfterGoodLines", "g.obj", kTriangleXyz + kBinary, ":4: not a text file (byte 0x89)"},
    {"OffMissingVertices", "m.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n", ":4: the file ends after 2 of 4 vertices"},
    {"OffMissingFaces", "m.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", ":6: the file ends after 1 of 2 faces"},
    {"OffIndexOutOfRange", "i.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", ":6: vertex number 3 out of range (3 vertices)"},
    {"OffNegativeIndex", "i.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n", ":6: vertex number -1 out of range (3 vertices)"},
    {"OffFaceShorterThanItsCount", "f.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n4 0 1 2\n", ":7: the face lists fewer than its 4 vertices"},
    {"OffFaceOfTwo", "f.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n", ":6: a face needs at least 3 vertices"},
    {"OffBadNumber", "b.off", "OFF\n3 1 0\n0 0 0\n1 0,5 0\n0 1 0\n3 0 1 2\n", ":4: bad number '0,5'"},
    {"OffVertexOfTwoNumbers", "b.off", "OFF\n3 1 0\n0 0 0\n1 0\n0 1 0\n3 0 1 2\n", ":4: a vertex needs 3 numbers: x y z"},
    {"OffNoCountsLine", "c.off", "OFF\n", ":1: the file ends before the counts line"},
    {"OffShortCountsLine", "c.off", "OFF\n3\n", ":2: expected the counts line: vertices faces [edges]"},
    {"OffLongCountsLine", "c.off", "OFF\n3 1 3 0\n", ":2: expected the counts line: vertices faces [edges]"},
    {"OffBadEdgeCount", "c.off", "OFF\n3 1 x\n", ":2: bad whole number 'x'"},
    {"OffCountsWithoutEdgesCutShort", "c.off", "OFF\n3 1\n0 0 0\n", ":3: the file ends after 1 of 3 vertices"},
    {"OffNoFiniteVertex", "c.off", "OFF\n2 0\nnan 0 0\n0 inf 0\n", ": no vertex has finite coordinates (2 vertices, all NaN or infinite)"},
    {"OffNegativeCount", "c.off", "OFF\n-3 1 0\n", ":2: bad count -3"},
    {"OffNoVertices", "c.off", "OFF\n0 0 0\n", ":2: no vertices in the file"},
    {"OffFourDimensions", "v.off", "4OFF\n3 1 0\n", ":1: OFF files of other than 3 dimensions are not read (4OFF)"},
    {"OffUnknownHeader", "v.off", "XOFF\n3 1 0\n", ":1: unknown header 'XOFF'"},
    {"OffBinary", "v.off", "OFF BINARY\n", ":1: binary OFF files are not read"},
    {"CoffVertexWithoutColour", "c.off", "COFF\n1 0 0\n0 0 0\n", ":3: a vertex needs 6 or 7 numbers: x y z r g b [a]"},
    {"CoffWholeColourOver255", "c.off", "COFF\n2 0 0\n0 0 0 255 0 0\n0 0 0 0 256 0\n",
     ":4: colour value over 1 (or over 255 in whole numbers)"},
    {"CoffDecimalColourOver1", "c.off", "COFF\n2 0 0\n0 0 0 1.5 0 0\n0 0 0 0 1 0\n",
     ":3: colour value over 1 (or over 255 in whole numbers)"},
    {"CoffNegativeColour", "c.off", "COFF\n1 0 0\n0 0 0 0 -1 0\n", ":3: bad colour value '-1'"},
    {"OffEmpty", "e.off", "", ":1: empty file"},
    {"OffBinaryGarbage", "g.off", kElfStart, ":1: not a text file (byte 0x7f)"},
    {"MissingFile", "absent.obj", "", ": cannot open: No such file or directory", Make::nothing},
    {"Folder", "folder.off", "", ": is a directory", Make::folder},
    {"NamedPipe", "pipe.obj", "", ": not a regular file", Make::pipe},
    {"UnknownFileType", "mesh.3ds", "solid x\n", ": not an .obj, .off, .ply or .stl file name"},
    {"PlyNotPly", "n.ply", "solid x\n", ":1: not a PLY file (it must begin with 'ply')"},
    {"PlyEmpty", "e.ply", "", ":1: empty file"},
    {"PlyHeaderCutShort", "h.ply", "ply\nformat ascii 1.0\nelement vertex 3\n", ":3: the file ends before 'end_header'"},
    {"PlyNoFormat", "h.ply", "ply\n" + kPlyTriangleHeader + "end_header\n", ":8: no 'format' line in the header"},
    {"PlyUnknownFormat", "h.ply", ply("binary_middle_endian", "", ""), ":2: unknown format 'binary_middle_endian'"},
    {"PlyUnknownType", "h.ply", ply("ascii", "element vertex 1\nproperty quad x\n", ""),
     ":5: unknown property type 'quad'"},
    {"PlyPropertyBeforeElement", "h.ply", ply("ascii", kXyz, ""), ":4: a property before any element"},
    {"PlyOnlyALineWithoutKeyword", "h.ply", ply("ascii", "elephant 1\n", ""), ":5: no vertex element in the header"},
    {"PlyMisspeltElementLosesItsProperties", "h.ply", ply("ascii", "elemnt vertex 3\n" + kXyz, ""),
     ":5: a property before any element"},
    {"PlyBinaryInUtf16", "u.ply", utf16(ply("binary_little_endian", "element vertex 1\n" + kXyz, ""), false) + "ab",
     ": a UTF-16 text file cannot hold binary PLY data"},    {"PlyNoVertexElement", "h.ply", ply("ascii", "element point 1\n" + kXyz, "0 0 0\n"),
     ":8: no vertex element in the header"},
    {"PlyTwoVertexElements", "h.ply", ply("ascii", "element vertex 1\n" + kXyz + "element vertex 1\n" + kXyz, "0 0 0\n0 0 0\n"),
     ":12: more than one vertex element in the header"},
    {"PlyNoZ", "h.ply", ply("ascii", "element vertex 1\nproperty float x\nproperty float y\n", "0 0\n"),
     ":7: the vertex element has no x, y and z"},
    {"PlyDecimalVertexNumbers", "h.ply",
     ply("ascii", "element vertex 3\n" + kXyz + "element face 1\nproperty list uchar float vertex_indices\n",
         kPlyTriangleText),
     ":10: the face element's vertex numbers must be of a whole-number type"},
    {"PlyCountTooLarge", "h.ply", ply("ascii", "element vertex 99999999999\n" + kXyz, ""), ":4: bad count 99999999999"},
    {"PlyAsciiCutShort", "c.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 0 0\n"),
     ":12: the file ends after 2 of 3 vertices"},
    {"PlyAsciiBadNumber", "b.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 1.5.0 0\n0 1 0\n3 0 1 2\n"),
     ":12: bad number '1.5.0'"},
    {"PlyAsciiNaNColour", "c.ply", ply("ascii", "element vertex 1\n" + kXyz + kFloatRgb, "0 0 0 0 nan 0\n"),
     ":12: colour value out of range"},
    {"PlyNoFiniteVertex", "n.ply", ply("ascii", "element vertex 2\n" + kXyz, "nan 0 0\n0 0 1e300\n"),
     ": no vertex has finite coordinates (2 vertices, all NaN or infinite)"},
    {"PlyAsciiValueOutsideItsType", "b.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 0 0\n0 1 0\n300 0 1 2\n"),
     ":14: value 300 out of range for its type"},
    {"PlyAsciiFewerValues", "b.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 0\n0 1 0\n3 0 1 2\n"),
     ":12: fewer values on the line than its element has"},
    {"PlyAsciiMoreValues", "b.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 0 0\n0 1 0\n3 0 1 2 9\n"),
     ":14: more values on the line than its element has"},
    {"PlyAsciiIndexOutOfRange", "i.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n"),
     ":14: vertex number 3 out of range (3 vertices)"},
    {"PlyFaceOfTwo", "i.ply", ply("ascii", kPlyTriangleHeader, "0 0 0\n1 0 0\n0 1 0\n2 0 1\n"),
     ":14: a face needs at least 3 vertices"},
    {"PlyColourOutOfRange", "c.ply", ply("ascii", "element vertex 1\n" + kXyz + kFloatRgb, "0 0 0 0 2 0\n"),
     ":12: colour value out of range"},
    {"PlyBinaryCutShort", "c.ply",
     ply("binary_little_endian", kPlyTriangleHeader, ply_triangle_data(false).substr(0, 40)),
     ": the file ends after 0 of 1 faces"},
    {"PlyBinaryHugeCount", "c.ply",
     ply("binary_little_endian", "element vertex 4294967295\n" + kXyz, std::string(1000, '\0')),
     ": the file ends after 83 of 4294967295 vertices"},
    {"PlyBinaryIndexOutOfRange", "i.ply", ply("binary_big_endian", kPlyTriangleHeader, ply_triangle_data(true, -1)),
     ": face 1 of 1: vertex number -1 out of range (3 vertices)"},
    {"PlyBinaryLaterFaceOutOfRange", "i.ply", ply_square(false, {{0, 1, 2}, {0, 1, 4}}),
     ": face 2 of 2: vertex number 4 out of range (4 vertices)"},
    {"PlyBinaryLaterFaceOfTwo", "i.ply", ply_square(false, {{0, 1, 2}, {0, 1}}),
     ": face 2 of 2: a face needs at least 3 vertices"},
    {"PlyGarbageInTheHeader", "g.ply", "ply\n" + kElfStart, ":2: not a text file (byte 0x7f)"},
    {"StlEmpty", "e.stl", "", ":1: empty file"},
    {"StlNotAMesh", "n.stl", "hello\n", ": not an STL file (no 'solid' line, and too short for a binary header)"},
    {"StlTextWithoutSolid", "t.stl", "# made by hand\n" + kTriangleXyz + kTriangleXyz + kTriangleXyz + "f 1 2 3\n",
     ": not an STL file (no 'solid' line, and text where a binary header has its triangle count)"},
    {"StlTextCutShort", "c.stl", "solid x\n" + kStlFacet.substr(0, 60), ":5: the file ends before 'vertex'"},
    {"StlTextNoEnd", "c.stl", "solid x\n" + kStlFacet, ":8: the file ends before 'endsolid'"},
    {"StlTextWrongKeyword", "w.stl", "solid x\n  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n    endloop\n",
     ":5: expected 'vertex', found 'endloop'"},
    {"StlTextBadNumber", "b.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 zero\n",
     ":4: bad number 'zero'"},
    {"StlTextVertexOfTwoNumbers", "b.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n",
     ":4: a vertex needs 3 numbers: x y z"},
    {"StlTextNoTriangles", "b.stl", "solid x\nendsolid x\n", ":2: no triangles in the file"},
    {"StlBinaryCutShort", "c.stl", stl_binary("made by hand", 3, 1), ": the file ends after 1 of 3 triangles"},
    {"StlBinaryHugeCountUnderSolid", "h.stl", stl_binary("solid", 1u << 31, 18) + "xy",
     ": the file ends after 18 of 2147483648 triangles"},
    {"StlTextNoFiniteVertex", "n.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex nan 0 0\nvertex inf 0 0\n"
     "vertex 0 -inf 0\nendloop\nendfacet\nendsolid\n", ": no vertex has finite coordinates (3 vertices, all NaN or infinite)"},
    {"StlBinaryNoTriangles", "n.stl", stl_binary("made by hand", 0, 0), ": no triangles in the file"},
    // Files of other kinds under a mesh file's name: said at once, not found at fault deep inside.
    {"PngAsStl", "shot.stl", kBinary + std::string(1100, '\0'), ": not an STL file (it looks like a PNG picture)"},
    {"PngAsOff", "shot.off", kBinary, ": not an OFF file (it looks like a PNG picture)"},
    {"JpegAsPly", "photo.ply", "\xff\xd8\xff\xe0\0\x10JFIF\0"s, ": not a PLY file (it looks like a JPEG picture)"},
    {"GifAsObj", "anim.obj", "GIF89a\x01\0\x01\0"s, ": not an OBJ file (it looks like a GIF picture)"},
    {"ZipAsObj", "model.obj", "PK\x03\x04\x14\0\0\0\x08\0"s, ": not an OBJ file (it looks like a ZIP archive)"},
    {"PdfAsStl", "paper.stl", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"s + std::string(200, ' '),
     ": not an STL file (it looks like a PDF document)"},
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Two tests share this fixture and its make(), so each broken input is tried twice: in this
// process through the reader, and in a child process through the viewer.
class MeshFileBroken : public ::testing::TestWithParam<BrokenCase> {
protected:
    // The file (or folder, named pipe, or nothing) at a path of its own; returns the path.
    std::string make() const {
        const BrokenCase& c = GetParam();
        // An empty `content` still creates an empty file, which is reported as "empty file" and
        // not as one that cannot be opened. Only Make::nothing leaves the path without anything
        // behind it.
        if (c.make == Make::file) return write_file(c.file, c.content).string();
        const fs::path path = scratch_dir() / c.file;
        if (c.make == Make::folder) fs::create_directory(path);
        // Opening a pipe for reading normally waits for a writer, and none ever comes here. A
        // reader that did not look at the kind of file first would hang this test, not fail it.
        // The mode lets the owner read and write, so the refusal is not about permissions.
        if (c.make == Make::pipe) mkfifo(path.c_str(), 0600);
        return path.string();
    }
};

// FAIL() leaves the test as soon as read() returns. Just meshfile::Error is caught, so any other
// exception escapes to googletest and counts as a failure. The path is part of the expected text
// because the message has to say which file is at fault.
TEST_P(MeshFileBroken, ReaderSaysWhereAndWhat) {
    const std::string path = make();
    try {
        meshfile::read(path);
        FAIL() << "read a mesh from a broken file";
    } catch (const meshfile::Error& e) {
        EXPECT_EQ(e.what(), path + GetParam().message);
    }
}

// The same row gives the same words here, behind the program's name. Status 2 with signal 0 tells
// a reported error from a crash, and comparing the whole of stderr excludes a second line or a
// stray warning. Nothing may go to stdout.
TEST_P(MeshFileBroken, ViewerPrintsOneLineAndExitsWithStatus2) {
    const std::string path = make();
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, path});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "tavro-view: " + path + GetParam().message + "\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileBroken, ::testing::ValuesIn(kBrokenCases), tavro_test::ParamName{});

// A binary STL header is 80 free bytes: one that begins like a PNG file is read all the
// same when the file's size matches its triangle count.
TEST(MeshFileOtherKinds, StlHeaderMayBeginWithAnything) {
    // The header is padded to 80 bytes and the size is 84 + 2 * 50 = 184, just what the count of 2
    // announces. The PngAsStl row begins with the same bytes but has a count of 0 at byte 80 in a
    // file of 1116 bytes, so there the size does not match and the picture is recognised.
    const meshfile::Mesh m = meshfile::read(write_file("png-header.stl", stl_binary(kBinary, 2, 2)).string());
    EXPECT_EQ(m.triangles.size(), 6u);
    EXPECT_EQ(m.vertices.size(), 9u);  // the two triangles' corners welded
}

// A binary file cut after any of its bytes is refused with a line that names it; no cut
// crashes, none gives a mesh.
TEST(MeshFileCut, EveryCutOfABinaryFileIsRefused) {
    // The STL file starts with "solid" on purpose: once it is cut its size no longer fits its
    // count, so it may be taken for text, and that path has to refuse it as well.
    const std::pair<meshfile::Format, std::string> files[] = {
        {meshfile::Format::ply, ply("binary_big_endian", kPlyTriangleHeader, ply_triangle_data(true))},
        {meshfile::Format::stl, stl_binary("solid but binary", 2, 2)},
    };
    // The size runs from 0, an empty file, to one byte less than the whole; the complete file is
    // left out because it is a good one.
    for (const auto& [format, bytes] : files)
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            try {
                // parse() is given the format and a name for its messages, so no file is written
                // for the many cuts. The view ends before the string does: the missing bytes still
                // follow in memory, so a parser that ignored the view's length could return a
                // mesh, and the next line would report it.
                meshfile::parse(format, std::string_view(bytes).substr(0, size), "cut");
                ADD_FAILURE() << "a mesh from the first " << size << " bytes of " << bytes.size();
            } catch (const meshfile::Error& e) {
                // ADD_FAILURE() and EXPECT do not leave the loop, so one run shows every size that
                // goes wrong. The position 0 returned by rfind() means that the message starts
                // with the name given above.
                EXPECT_EQ(std::string(e.what()).rfind("cut:", 0), 0u) << e.what();
            }
        }
}

// ---- STL corners welded into shared vertices ---------------------------------------------

// A closed octahedron, counter-clockwise seen from outside.
const float kOctahedron[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Eight faces of three corners. The corners first appear in the order 0, 2, 4, 1, 3, 5, which is
// the order in which a reader that numbers by first appearance must number the vertices: corner 2
// becomes vertex 1, 4 becomes 2, 1 becomes 3, 3 becomes 4, while 0 and 5 keep theirs.
const Indices kOctahedronFaces = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};

// The octahedron's corner k as an STL file writes it: with `negative_zeros`, the corners
// of every other face write their zero coordinates as -0.
std::vector<float> octahedron_corner(std::size_t k, bool negative_zeros) {
    // k / 3 is the face and its parity chooses the sign, so neighbouring faces disagree: corner 2
    // is (0, 1, 0) in face 0 and (-0, 1, -0) in face 1. The two compare equal but differ in their
    // bits, so a reader that compared or hashed raw bytes would split the vertex.
    std::vector<float> xyz(kOctahedron[kOctahedronFaces[k]], kOctahedron[kOctahedronFaces[k]] + 3);
    for (float& c : xyz)
        if (negative_zeros && k / 3 % 2 == 1 && c == 0) c = -0.0f;
    return xyz;
}

// Written corner by corner, with the facet's own fields hung on the first and last of each three:
// 12 zero bytes of normal before corner 0, the 2-byte field after corner 2. That makes 84 + 8 * 50
// = 484 bytes.
std::string octahedron_stl_binary(bool negative_zeros) {
    std::string out(80, ' ');
    put(out, static_cast<std::uint32_t>(kOctahedronFaces.size() / 3));
    for (std::size_t k = 0; k < kOctahedronFaces.size(); ++k) {
        if (k % 3 == 0) out.append(12, '\0');  // the facet's normal
        for (float c : octahedron_corner(k, negative_zeros)) put(out, c);
        if (k % 3 == 2) put<std::uint16_t>(out, 0);
    }
    return out;
}

// A stream prints negative zero as "-0", so the sign survives in the text form too. The
// coordinates are 0, 1 and -1, which the default precision writes without loss.
std::string octahedron_stl_text(bool negative_zeros) {
    std::ostringstream out;
    out << "solid octahedron\n";
    for (std::size_t k = 0; k < kOctahedronFaces.size(); ++k) {
        if (k % 3 == 0) out << "facet normal 0 0 0\nouter loop\n";
        const std::vector<float> xyz = octahedron_corner(k, negative_zeros);
        out << "vertex " << xyz[0] << ' ' << xyz[1] << ' ' << xyz[2] << '\n';
        if (k % 3 == 2) out << "endloop\nendfacet\n";
    }
    out << "endsolid octahedron\n";
    return out.str();
}

struct WeldCase {
    std::string name;
    std::string content;
};

void PrintTo(const WeldCase& c, std::ostream* os) { *os << c.name; }

// The contents are built while the program's static objects are set up, so the faces and the
// helper functions' data must be defined above this table in the same file. Moved below, the table
// could be filled from a vector that is still empty.
const WeldCase kWeldCases[] = {
    {"Binary", octahedron_stl_binary(false)},
    {"Text", octahedron_stl_text(false)},
    // -0 and 0 are one point: the corners meet as they do without the sign.
    {"BinaryNegativeZeros", octahedron_stl_binary(true)},
    {"TextNegativeZeros", octahedron_stl_text(true)},
};

class MeshFileStlWeld : public ::testing::TestWithParam<WeldCase> {};

// Each distinct position is one vertex, numbered in the order of its first corner; the
// triangles keep their order and the order of their corners (their orientation).
TEST_P(MeshFileStlWeld, ClosedMeshReadsAsSharedVertices) {
    // Unwelded, the 24 corners would give 72 floats; welded, the six positions give 18.
    const meshfile::Mesh m = read_text("octahedron.stl", GetParam().content);
    ASSERT_EQ(m.vertices.size(), 3u * 6);
    // This is kOctahedronFaces rewritten with the new numbers: its second face 2 1 4 becomes 1 3
    // 2. Comparing the order of corners as well catches a weld that turns a face over.
    EXPECT_EQ(m.triangles, (Indices{0, 1, 2, 1, 3, 2, 3, 4, 2, 4, 0, 2, 1, 0, 5, 3, 1, 5, 4, 3, 5, 0, 4, 5}));
    ASSERT_EQ(m.triangles.size(), kOctahedronFaces.size());
    // Each corner is followed through the new numbering back to its position, which shows that the
    // numbers and the vertices belong together. Comparing floats with == lets a -0 in the mesh
    // pass for the 0 in the table.
    for (std::size_t k = 0; k < m.triangles.size(); ++k)
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(m.vertices[3 * m.triangles[k] + a], kOctahedron[kOctahedronFaces[k]][a]) << "corner " << k;
    EXPECT_EQ(m.warnings, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileStlWeld, ::testing::ValuesIn(kWeldCases), tavro_test::ParamName{});

// ---- more than announced -----------------------------------------------------------------

struct MoreCase {
    std::string name;
    std::string file;
    std::string content;
    // A number of vertices, not of floats; the test multiplies it by 3.
    std::size_t vertices;   // read
    std::string warning;    // what follows the file name
};

const MoreCase kMoreCases[] = {
    {"OffLines", "x.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n", 3,
     ":7: more lines than the file announces; they are passed over"},
    {"PlyAsciiLines", "x.ply", ply("ascii", kPlyTriangleHeader, kPlyTriangleText + "3 2 1 0\n"), 3,
     ":15: more lines than the file announces; they are passed over"},
    {"PlyBinaryBytes", "x.ply", ply("binary_little_endian", kPlyTriangleHeader, ply_triangle_data(false) + "abc"), 3,
     ": 3 bytes more than the file announces; they are passed over"},
    {"StlBinaryBytes", "x.stl", stl_binary("made by hand", 1, 2), 3,
     ": 50 bytes more than the file announces; they are passed over"},
};

void PrintTo(const MoreCase& c, std::ostream* os) { *os << c.name; }

class MeshFileMore : public ::testing::TestWithParam<MoreCase> {};

// The extra content must leave no trace in the mesh: the PLY row's surplus face 2 1 0 is well
// formed, yet just the announced triangle may appear. The vector comparison also demands that the
// warning is given once and not per extra line.
TEST_P(MeshFileMore, ReadsWhatWasAnnouncedWithAWarning) {
    const MoreCase& c = GetParam();
    const std::string path = write_file(c.file, c.content).string();
    const meshfile::Mesh m = meshfile::read(path);
    EXPECT_EQ(m.vertices.size(), 3 * c.vertices);
    EXPECT_EQ(m.triangles, (Indices{0, 1, 2}));
    EXPECT_EQ(m.warnings, std::vector<std::string>{path + c.warning});
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileMore, ::testing::ValuesIn(kMoreCases), tavro_test::ParamName{});

// The program shows such a file (it is still running when stopped) after one line.
TEST(MeshViewerWarning, ShowsTheFileAfterOneWarningLine) {
    // The file announces one triangle and holds two, as in the table above, so it is usable but
    // odd. Comparing all of stderr shows that the warning is neither repeated nor followed by an
    // error when the mesh reaches the window.
    const std::string path = write_file("x.stl", stl_binary("made by hand", 1, 2)).string();
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, path}, {}, 3);
    EXPECT_EQ(r.err, "tavro-view: warning: " + path + ": 50 bytes more than the file announces; they are passed over\n");
    EXPECT_EQ(r.exit_status, -1);  // ended by the test, not by itself
}

// ---- lines, points, and what is left out or passed over -----------------------------------

struct ShapeCase {
    std::string name;
    std::string file;
    std::string content;
    // What remains after vertices without finite coordinates are taken out, in the file's order.
    std::vector<float> vertices;
    tavro::DrawMode mode;
    // Numbers refer to the vertices that remain, not to those of the file. Points need none, so
    // for that mode it is empty.
    Indices elements;                   // the triangles or the line segments that the mode reads
    // The order counts as well: a warning about surplus lines comes before the one about vertices
    // left out, which can be made only when the whole file has been read.
    std::vector<std::string> warnings;  // what follows the file name in each
    std::vector<float> colors = {};     // none: not checked
};

const auto kTriangles = tavro::DRAW_TRIANGLES;
const auto kLines = tavro::DRAW_LINES;
const auto kPoints = tavro::DRAW_POINTS;
// The second of three vertices is bad and the one face uses it, so no triangle survives. Two
// vertices are left, and a file that had a face is then expected in point mode.
const std::string kNaNTriangleText = "0 0 0\nnan 0 0\n0 1 0\n3 0 1 2\n";
const std::string kOnlyNaNLeftOut = ": left out 1 of 3 vertices whose coordinates are NaN or infinite";

// When a vertex goes, later numbers move down and whatever used it goes too. With vertex 2 of 4
// bad, "f 1 2 3" is dropped and "f 1 3 4" becomes 0 1 2. A polyline loses segments, not its whole
// length: 1 2 3 4 is three segments, two touch vertex 2, and the third becomes 1 2. Colours by
// height are spread over the finite vertices alone. When a file mixes shapes, faces win over lines
// and lines over points, and the losers are counted in one warning.
const ShapeCase kShapeCases[] = {
    {"ObjPolyline", "l.obj", kTriangleXyz + "l 1 2 3 1\n", kTriangle, kLines, {0, 1, 1, 2, 2, 0}, {}},
    {"ObjPolylinesWithTextureNumbers", "l.obj", kTriangleXyz + "l 1/1 2/2\nl -1/3 -3/1\n", kTriangle, kLines,
     {0, 1, 2, 0}, {}},
    {"ObjPointElements", "p.obj", kTriangleXyz + "p 1 2\np 3\n", kTriangle, kPoints, {}, {}},
    {"ObjOnlyVertices", "v.obj", kTriangleXyz, kTriangle, kPoints, {}, {}},
    {"ObjLinesAndPoints", "m.obj", kTriangleXyz + "l 1 2\np 3\n", kTriangle, kLines, {0, 1},
     {": only the lines are shown, not the 1 point element ('p')"}},
    {"ObjFacesLinesAndPoints", "m.obj", kTriangleXyz + "l 1 2\nf 1 2 3\nl 2 3\np 3\np 1\n", kTriangle, kTriangles,
     {0, 1, 2}, {": only the faces are shown, not the 2 line elements ('l') and 2 point elements ('p')"}},
    {"ObjFacesAndOneLine", "m.obj", kTriangleXyz + "f 1 2 3\nl 1 2 3\n", kTriangle, kTriangles, {0, 1, 2},
     {": only the faces are shown, not the 1 line element ('l')"}},
    {"ObjNaNVertexAndItsFace", "n.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 1 3 4\n",
     {0, 0, 0, 0, 1, 0, 1, 1, 0}, kTriangles, {0, 1, 2},
     {": left out 1 of 4 vertices whose coordinates are NaN or infinite, and 1 triangle using them"}},
    {"ObjInfiniteAndHugeVerticesKeepTheirColours", "n.obj",
     "v 0 0 0 1 0 0\nv -inf 0 0 0 1 0\nv 0 1e99 0 1 1 1\nv 0 1 0 0 0 1\n", {0, 0, 0, 0, 1, 0}, kPoints, {},
     {": left out 2 of 4 vertices whose coordinates are NaN or infinite"}, {1, 0, 0, 0, 0, 1}},
    {"ObjNaNVertexColoursByHeightFromTheOthers", "n.obj", "v 0 0 0\nv 0 nan 0\nv 0 2 0\n", {0, 0, 0, 0, 2, 0},
     kPoints, {}, {kOnlyNaNLeftOut}, repeated({kTurboLow, kTurboHigh})},
    {"ObjPolylineThroughANaNVertex", "n.obj", "v 0 0 0\nv nan 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3 4\n",
     {0, 0, 0, 1, 0, 0, 1, 1, 0}, kLines, {1, 2},
     {": left out 1 of 4 vertices whose coordinates are NaN or infinite, and 2 line segments using them"}},
    {"OffNaNVertexAndMoreLines", "n.off", "OFF\n3 1\n" + kNaNTriangleText + "3 0 1 2\n", {0, 0, 0, 0, 1, 0},
     kPoints, {},
     {":7: more lines than the file announces; they are passed over",
      kOnlyNaNLeftOut + ", and 1 triangle using them"}},
    {"PlyAsciiNaN", "n.ply", ply("ascii", kPlyTriangleHeader, kNaNTriangleText), {0, 0, 0, 0, 1, 0}, kPoints, {},
     {kOnlyNaNLeftOut + ", and 1 triangle using them"}},
    {"PlyAsciiNaNNormalsArePassedOver", "n.ply",
     ply("ascii", "element vertex 2\n" + kXyz + "property float nx\n", "0 0 0 nan\n1 0 0 -inf\n"),
     {0, 0, 0, 1, 0, 0}, kPoints, {}, {}},
    {"PlyBinaryNaN", "n.ply",
     ply("binary_little_endian", kPlyTriangleHeader, ply_triangle_data(false, 2, std::nanf(""))), {1, 0, 0, 0, 1, 0},
     kPoints, {}, {kOnlyNaNLeftOut + ", and 1 triangle using them"}},
    {"PlyHeaderLinesWithoutKeyword", "h.ply",
     ply("ascii", "Created by hand\n" + kPlyTriangleHeader + "Exported 2024\n", kPlyTriangleText), kTriangle,
     kTriangles, {0, 1, 2}, {":4: passed over 2 header lines that begin with no PLY keyword (the first with 'Created')"}},
    {"PlyOneHeaderLineWithoutKeyword", "h.ply", ply("ascii", kPlyTriangleHeader + "elephant 1\n", kPlyTriangleText),
     kTriangle, kTriangles, {0, 1, 2},
     {":10: passed over 1 header line that begins with no PLY keyword (the first with 'elephant')"}},
    {"StlBinaryNaN", "n.stl", stl_binary("made by hand", 1, 1, std::nanf("")), {1, 0, 0, 0, 1, 0}, kPoints, {},
     {kOnlyNaNLeftOut + ", and 1 triangle using them"}},
    // The finite corners of the two triangles are welded; the NaN corners, the same bits
    // in both, are not: a NaN equals nothing.
    {"StlBinaryNaNCornersStayApart", "n.stl", stl_binary("made by hand", 2, 2, std::nanf("")), {1, 0, 0, 0, 1, 0},
     kPoints, {}, {": left out 2 of 4 vertices whose coordinates are NaN or infinite, and 2 triangles using them"}},
    {"StlAsciiInfinity", "n.stl", "solid x\n" + kStlFacet + "facet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
     "vertex 1 0 0\nvertex 0 INF 0\nendloop\nendfacet\nendsolid x\n",
     kTriangle, kTriangles, {0, 1, 2},
     {": left out 1 of 4 vertices whose coordinates are NaN or infinite, and 1 triangle using them"}},
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshFileShape : public ::testing::TestWithParam<ShapeCase> {
protected:
    // The file's warnings as the reader gives them: each after the file's name.
    std::vector<std::string> warnings(const std::string& path) const {
        // The rows cannot hold the path, which is known only once the file has been written, so it
        // is put in front here, for the reader's test and the viewer's alike.
        std::vector<std::string> lines;
        for (const std::string& w : GetParam().warnings) lines.push_back(path + w);
        return lines;
    }
};

// The mode decides which array is filled: the other one has to be empty, and indices() has to hand
// back the filled one, or an empty list for points. That lets a caller pass indices() and the mode
// to drawing without asking what the file held.
TEST_P(MeshFileShape, ReaderKeepsOneShapeAndWarnsOnce) {
    const ShapeCase& c = GetParam();
    const std::string path = write_file(c.file, c.content).string();
    const meshfile::Mesh m = meshfile::read(path);
    EXPECT_EQ(m.vertices, c.vertices);
    EXPECT_EQ(m.mode, c.mode);
    EXPECT_EQ(m.triangles, c.mode == kTriangles ? c.elements : Indices{});
    EXPECT_EQ(m.lines, c.mode == kLines ? c.elements : Indices{});
    // Checked apart from the two arrays, since it is the call that has to choose between them by
    // the mode.
    EXPECT_EQ(meshfile::indices(m), c.elements);
    EXPECT_EQ(m.colors.size(), m.vertices.size());
    if (!c.colors.empty()) {
        EXPECT_EQ(m.colors, c.colors);
    }
    EXPECT_EQ(m.warnings, warnings(path));
}

// The program shows the file (it is still running when stopped) after one line for each
// warning, and nothing else on stderr.
TEST_P(MeshFileShape, ViewerShowsItAfterItsWarnings) {
    const std::string path = write_file(GetParam().file, GetParam().content).string();
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, path}, {}, 3);
    // Each warning is expected with the program's prefix and on its own line, in the reader's
    // order. A row without warnings expects an empty stderr.
    std::string expected;
    for (const std::string& w : warnings(path)) expected += "tavro-view: warning: " + w + "\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.exit_status, -1);  // ended by the test, not by itself
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileShape, ::testing::ValuesIn(kShapeCases), tavro_test::ParamName{});

// A vertex left out takes its other values with it: the properties stay one value per
// vertex, in the vertices' order.
TEST(MeshFileShape, LeftOutVerticesTakeTheirPropertiesWithThem) {
    // The second vertex has a NaN in x and the fourth an infinite y, so values are taken out both
    // in the middle and at the end. Cutting the list to the new length without matching positions
    // would give 0.5 and 0.6 instead of 0.5 and 0.7.
    const meshfile::Mesh m = read_text(
        "q.ply", ply("ascii", "element vertex 4\n" + kXyz + "property float quality\n",
                     "0 0 0 0.5\nnan 1 0 0.6\n1 1 0 0.7\n2 inf 0 0.8\n"));
    EXPECT_EQ(m.vertices, (std::vector<float>{0, 0, 0, 1, 1, 0}));
    // ASSERT stops the test before the next line follows a null pointer.
    ASSERT_NE(meshfile::property(m, "quality"), nullptr);
    EXPECT_EQ(*meshfile::property(m, "quality"), (std::vector<float>{0.5f, 0.7f}));
}

// ---- normals --------------------------------------------------------------------------------

struct NormalCase {
    const char* name;
    const char* file;
    std::string content;
    // Three floats per vertex, in the order of the vertices that were kept.
    std::vector<float> normals;  // empty: the file gives none usable
};
TAVRO_PRINT_CASE_AS_NAME(NormalCase)

const std::string kNxyz = "property float nx\nproperty float ny\nproperty float nz\n";

// OBJ normals belong to corners, so they are usable only if each vertex ends up with exactly one.
// A corner without a normal, or one vertex with two different ones, gives none for the whole mesh
// rather than a mixture. In "3/7/-1" the -1 is the last normal so far, the second, and the texture
// number 7 is not checked. The OFF row's normals of length 2 and 3 come back as written: they are
// not made unit vectors here.
const NormalCase kNormalCases[] = {
    {"PlyNxNyNz", "n.ply", ply("ascii", "element vertex 3\n" + kXyz + kNxyz + "element face 1\n"
                                        "property list uchar int vertex_indices\n",
                               "0 0 0 0 0 1\n1 0 0 0 1 0\n0 1 0 1 0 0\n3 0 1 2\n"),
     {0, 0, 1, 0, 1, 0, 1, 0, 0}},
    {"PlyBinaryNxNyNz", "n.ply",
     ply("binary_big_endian", "element vertex 3\n" + kXyz + kNxyz + "element face 1\n" + kFaces,
         [] {
             // Position and normal alternate, six floats per vertex, as the header declares them
             // one after the other. Writing all positions first would give a file of the same size
             // with the wrong meaning.
             std::string d;
             for (float v : {0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f})
                 put(d, v, true);
             put<std::uint8_t>(d, 3);
             for (std::int32_t i : {0, 1, 2}) put(d, i, true);
             return d;
         }()),
     {0, 0, 1, 0, 1, 0, 1, 0, 0}},
    {"PlyWithoutNz", "n.ply", ply("ascii", "element vertex 1\n" + kXyz + "property float nx\nproperty float ny\n",
                                  "0 0 0 1 0\n"),
     {}},
    {"PlyLeftOutVertexTakesItsNormal", "n.ply", ply("ascii", "element vertex 2\n" + kXyz + kNxyz,
                                                    "nan 0 0 0 0 1\n1 0 0 0 1 0\n"),
     {0, 1, 0}},
    {"ObjVnThroughTheCorners", "n.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nf 1//1 2//2 3/7/-1\n",
     {0, 0, 1, 0, 1, 0, 0, 1, 0}},
    {"ObjCornerWithoutNormal", "n.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n", {}},
    {"ObjTwoNormalsAtOneVertex", "n.obj",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 2//2 4//2 3//2\n", {}},
    {"ObjWithoutVn", "n.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {}},
    {"OffN", "n.off", "NOFF\n3 1 0\n0 0 0 0 0 1\n1 0 0 0 0 2\n0 1 0 0 0 3\n3 0 1 2\n", {0, 0, 1, 0, 0, 2, 0, 0, 3}},
    {"OffWithoutN", "n.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", {}},
};

class MeshFileNormals : public ::testing::TestWithParam<NormalCase> {};

// The whole vector is compared, so "none" has to be an empty vector and not one filled with zeros.
TEST_P(MeshFileNormals, OnePerVertexOrNone) {
    const NormalCase& c = GetParam();
    const meshfile::Mesh m = read_text(c.file, c.content);
    EXPECT_EQ(m.normals, c.normals);
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileNormals, ::testing::ValuesIn(kNormalCases), tavro_test::ParamName{});

// ---- polygons cut inside their outline -----------------------------------------------------

// The L: the square (0, 0)-(2, 2) without its upper right quarter, area 3, written from
// the corner (2, 0) so that a fan from the first corner would cover the missing quarter.
const char* const kLCorners = "2 0 0\n2 1 0\n1 1 0\n1 2 0\n0 2 0\n0 0 0\n";

// Twice the signed area of a triangle in the plane z = 0.
double twice_area(const meshfile::Mesh& m, std::size_t t) {
    // The z part of the cross product of two successive edges: positive when the corners run
    // counter-clockwise seen from +z, negative when clockwise. For (0, 0), (1, 0), (1, 1) it is 1
    // * 1 - 0 * 0 = 1, twice the area of one half. `t` counts triangles, not vertex numbers.
    const auto p = [&](int c) { return &m.vertices[3 * m.triangles[3 * t + c]]; };
    return (p(1)[0] - p(0)[0]) * (p(2)[1] - p(1)[1]) - (p(1)[1] - p(0)[1]) * (p(2)[0] - p(1)[0]);
}

// The inside without its border: the last condition removes the quarter where both x and y are 1
// or more. A fan from (2, 0) would make the triangle (2, 0), (1, 1), (1, 2), whose centre (4/3, 1)
// is refused here.
bool inside_the_l(double x, double y) { return x > 0 && y > 0 && x < 2 && y < 2 && (x < 1 || y < 1); }

struct PolygonCase {
    const char* name;
    const char* file;
    std::string content;
    // Signed: positive for a counter-clockwise outline, negative for a clockwise one. It gives
    // both the size to be covered and the direction that the triangles must keep.
    double area;
    std::vector<std::uint32_t> triangles;  // empty: any cut inside the outline
};
TAVRO_PRINT_CASE_AS_NAME(PolygonCase)

const PolygonCase kPolygonCases[] = {
    {"ObjL", "l.obj", [] {
         // Turns each line of kLCorners into a "v" statement, so that the three formats share one
         // list of corners. The copy runs to end + 1 to include the newline. The search for it
         // cannot fail because the list ends with a newline, which must stay so if it is edited.
         std::string text;
         for (const char* line = kLCorners; *line;) {
             const char* end = std::strchr(line, '\n');
             text += "v " + std::string(line, end + 1);
             line = end + 1;
         }
         return text + "f 1 2 3 4 5 6\n";
     }(), 3, {}},
    {"OffL", "l.off", std::string("OFF\n6 1 0\n") + kLCorners + "6 0 1 2 3 4 5\n", 3, {}},
    {"PlyL", "l.ply", ply("ascii", "element vertex 6\n" + kXyz + "element face 1\nproperty list uchar int vertex_indices\n",
                          std::string(kLCorners) + "6 0 1 2 3 4 5\n"), 3, {}},
    // Clockwise as seen from +z: the same L the other way round.
    {"OffLClockwise", "l.off", std::string("OFF\n6 1 0\n") + kLCorners + "6 5 4 3 2 1 0\n", -3, {}},
    // Convex polygons keep the fan from their first corner.
    {"ConvexQuadIsAFan", "q.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n", 1, {0, 1, 2, 0, 2, 3}},
};

class MeshFilePolygons : public ::testing::TestWithParam<PolygonCase> {};

// Four checks together exclude a wrong cut without fixing which cut is chosen: the number of
// triangles, the direction of each, the place of each centre, and the total area.
TEST_P(MeshFilePolygons, FillExactlyTheirOutline) {
    const PolygonCase& c = GetParam();
    const meshfile::Mesh m = read_text(c.file, c.content);
    ASSERT_EQ(m.triangles.size() % 3, 0u);
    const std::size_t triangles = m.triangles.size() / 3;
    // Holds because each row has one polygon that uses all the file's vertices: the L's 6 corners
    // give 4 triangles. A row with two faces or a spare vertex would need another count.
    EXPECT_EQ(triangles + 2, m.vertices.size() / 3) << "a polygon of n corners gives n - 2 triangles";
    double area = 0;
    for (std::size_t t = 0; t < triangles; ++t) {
        const double a = twice_area(m, t) / 2;
        // The product is positive only if both have the same sign, so this serves both directions
        // and also refuses a triangle without area.
        EXPECT_GT(a * c.area, 0) << "triangle " << t << " keeps the polygon's winding";
        area += a;
        double x = 0, y = 0;
        for (int k = 0; k < 3; ++k) {
            // A third of each corner adds up to the centre of the triangle, a point strictly
            // inside it unless it is flat.
            x += m.vertices[3 * m.triangles[3 * t + k]] / 3;
            y += m.vertices[3 * m.triangles[3 * t + k] + 1] / 3;
        }
        // An area of 3 either way marks the rows with the L; the unit square has its own outline,
        // for which inside_the_l() is the wrong question.
        if (std::fabs(c.area) == 3) {
            EXPECT_TRUE(inside_the_l(x, y)) << "triangle " << t << " lies outside the L";
        }
    }
    // The triangles were checked to have one sign, so errors cannot cancel in this sum: a part
    // covered by none would have to be made up by another covered twice.
    EXPECT_NEAR(area, c.area, 1e-6) << "the triangles cover the outline once";
    if (!c.triangles.empty()) {
        EXPECT_EQ(m.triangles, c.triangles);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFilePolygons, ::testing::ValuesIn(kPolygonCases), tavro_test::ParamName{});

// ---- the program's own arguments ----------------------------------------------------------

TEST(MeshViewerUsage, NoFileNameGivesUsageAndStatus2) {
    // The usage line goes to stderr and the status is 2, as for a bad file, so a script can tell a
    // wrong call from a request for --help, which prints to stdout with status 0.
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "usage: tavro-view [OPTIONS] FILE... | --help | --version\n");
}

// ---- colouring options that cannot be used ---------------------------------------------

struct OptionCase {
    std::string name;
    std::vector<std::string> arguments;  // FILE: a PLY file with the property quality
    std::string message;                 // after "tavro-view: "; FILE stands for its path
};

// Options take their value as the next argument or after "=", and both forms appear. Names of maps
// are matched with their capitals, so "Viridis" is unknown. In OptionWithoutValue the file comes
// first, so that nothing follows the option; with the file last, its path would be taken as the
// value. The file itself is good in every row, so the fault is the option's alone.
const OptionCase kOptionCases[] = {
    {"UnknownProperty", {"--colour-by", "curvature", "FILE"},
     "FILE: no vertex property 'curvature' to colour by (the file has x, y, z, quality)"},
    {"UnknownMap", {"--map", "jet", "FILE"},
     "unknown colour map 'jet' (known: viridis, turbo, coolwarm, cividis, inferno, magma, plasma)"},
    {"UnknownMapWithColourBy", {"--colour-by=quality", "--map=Viridis", "FILE"},
     "unknown colour map 'Viridis' (known: viridis, turbo, coolwarm, cividis, inferno, magma, plasma)"},
    {"EmptyRange", {"--range", "2:2", "FILE"}, "empty range 2 to 2"},
    {"ReversedRange", {"--colour-by", "quality", "--range", "1:-1", "FILE"}, "reversed range 1 to -1: the low end comes first"},
    {"RangeNotNumbers", {"--range", "0..1", "FILE"}, "--range takes LOW:HIGH, two numbers (found '0..1')"},
    {"RangeOneNumber", {"--range", "5", "FILE"}, "--range takes LOW:HIGH, two numbers (found '5')"},
    {"OptionWithoutValue", {"FILE", "--colour-by"}, "--colour-by needs x, y, z or the name of a vertex property"},
    {"UnknownOption", {"--colour", "quality", "FILE"}, "unknown option '--colour'"},
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class MeshViewerOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(MeshViewerOptions, PrintOneLineAndExitWithStatus2) {
    const OptionCase& c = GetParam();
    // One vertex is enough: it gives the file the property "quality", which the message of
    // UnknownProperty lists after x, y and z.
    const std::string path =
        write_file("q.ply", ply("ascii", "element vertex 1\n" + kXyz + "property float quality\n", "0 0 0 1\n")).string();
    std::vector<std::string> args = {TAVRO_MESH_VIEWER};
    // An argument is replaced only if it is "FILE" as a whole, whereas in the message the word is
    // looked for at the start, since a message about the file begins with its path. The path
    // cannot be in the table because it is not known until the file is written.
    for (const std::string& a : c.arguments) args.push_back(a == "FILE" ? path : a);
    std::string message = c.message;
    if (message.rfind("FILE", 0) == 0) message.replace(0, 4, path);
    const tavro_test::ChildResult r = tavro_test::run_child(args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "tavro-view: " + message + "\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Colouring, MeshViewerOptions, ::testing::ValuesIn(kOptionCases), tavro_test::ParamName{});

// The keys are looked for with the blanks around them, as "  l " and not "l": a bare letter would
// be found in almost any word and the test would pass without the key's line. Changing the
// indentation of the help text therefore breaks this test.
TEST(MeshViewerUsage, HelpNamesFormatsKeysAndMouse) {
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, "--help"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* word : {".obj", ".off", "COFF", ".ply", "binary", ".stl", "left drag", "wheel", "  l ", "  w ", "  p ",
                             "  i ", "point none", "  + = ", "  - ", "  1 ", "  0 ", "--colour-by", "--map", "--range", "  viridis ",
                             "  turbo ", "  coolwarm ", "default turbo", "  --axes ", "  --grid ",
                             "  F1 ... F9 ", "file NAME"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// The version is joined to the literals by the compiler, so TAVRO_VERSION_TEXT has to be defined
// as a quoted string. The whole of stdout is compared, newline included.
TEST(MeshViewerUsage, VersionIsTheProjectVersion) {
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, "--version"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "tavro-view " TAVRO_VERSION_TEXT "\n");
}

}  // namespace
