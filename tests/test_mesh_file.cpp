// The mesh viewer example's file reader: the shipped samples and small good files read
// whole; broken files give one line naming the file, the line and what is wrong, both
// from the reader and from the real mesh_viewer program (status 2, nothing shown).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "mesh_file.h"
#include "param_name.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using Indices = std::vector<std::uint32_t>;

namespace {

// A folder of its own for each test (every test runs in a process of its own).
fs::path scratch_dir() {
    const fs::path dir = fs::temp_directory_path() / ("tavro_mesh_file_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

fs::path write_file(const std::string& name, const std::string& content) {
    const fs::path path = scratch_dir() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

meshfile::Mesh read_text(const std::string& name, const std::string& content) {
    return meshfile::read(write_file(name, content).string());
}

std::string first_line_starting(const fs::path& path, const std::string& start) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

// ---- the shipped samples ---------------------------------------------------------------

TEST(MeshFileSamples, TorusObjHasItsOwnColours) {
    const fs::path path = fs::path(TAVRO_EXAMPLE_DATA) / "torus.obj";
    const meshfile::Mesh m = meshfile::read(path.string());
    EXPECT_EQ(m.vertices.size(), 24u * 12 * 3);
    EXPECT_EQ(m.triangles.size(), 24u * 12 * 2 * 3);  // every quadrilateral makes two
    ASSERT_EQ(m.colors.size(), m.vertices.size());
    float x, y, z, r, g, b;
    ASSERT_EQ(std::sscanf(first_line_starting(path, "v ").c_str(), "v %f %f %f %f %f %f", &x, &y, &z, &r, &g, &b), 6);
    EXPECT_EQ(m.vertices[0], x);
    EXPECT_EQ(m.colors[0], r);
    EXPECT_EQ(m.colors[1], g);
    EXPECT_EQ(m.colors[2], b);
}

TEST(MeshFileSamples, HouseOffIsColouredByHeight) {
    const meshfile::Mesh m = meshfile::read((fs::path(TAVRO_EXAMPLE_DATA) / "house.off").string());
    ASSERT_EQ(m.vertices.size(), 10u * 3);
    EXPECT_EQ(m.triangles.size(), (2u * 3 + 5 * 2) * 3);  // two pentagons, five quadrilaterals
    ASSERT_EQ(m.colors.size(), m.vertices.size());
    const std::vector<float> floor_corner(m.colors.begin(), m.colors.begin() + 3);
    const std::vector<float> ridge_end(m.colors.begin() + 24, m.colors.begin() + 27);
    EXPECT_EQ(floor_corner, (std::vector<float>{0, 0, 1}));  // lowest: blue
    EXPECT_EQ(ridge_end, (std::vector<float>{1, 0, 0}));     // highest: red
}

// ---- small good files -------------------------------------------------------------------

struct GoodCase {
    std::string name;
    std::string file;
    std::string content;
    std::vector<float> vertices;
    Indices triangles;
};

const std::string kTriangleXyz = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

const GoodCase kGoodCases[] = {
    {"ObjTriangle", "t.obj", kTriangleXyz + "f 1 2 3\n", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"ObjPentagonIsAFan", "p.obj", kTriangleXyz + "v 0 2 0\nv 0 3 0\nf 1 2 3 4 5\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    {"ObjNegativeAndSlashedCorners", "n.obj", kTriangleXyz + "vt 0 0\nvn 0 0 1\nf -3/1/1 -2//1 -1/1\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"ObjWeightIgnored", "w.obj", "v 1 2 3 0.5\n", {1, 2, 3}, {}},
    {"ObjPassedOverStatements", "s.obj",
     "mtllib a.mtl\no thing\ng part\ns 1\nusemtl red\n" + kTriangleXyz + "l 1 2\np 3\nf 3 2 1\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {2, 1, 0}},
    {"ObjCrlfAndComments", "c.obj", "# made by hand\r\nv 0 0 0 # origin\r\nv 1 0 0\r\nv 0 1 0\r\n\r\nf 1 2 3\r\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"ObjUpperCaseName", "T.OBJ", kTriangleXyz + "f 1 2 3\n", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"OffWithHeaderLine", "h.off", "OFF\n3 1 3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"OffCountsOnHeaderLine", "o.off", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 2 1 0\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {2, 1, 0}},
    {"OffWithoutHeaderWithFaceColour", "f.off", "# counts\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n",
     {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    {"OffQuadIsTwoTriangles", "q.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n",
     {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}},
};

// Test names show the row's name, not the bytes of the row.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class MeshFileGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(MeshFileGood, ReadsWhole) {
    const GoodCase& c = GetParam();
    const meshfile::Mesh m = read_text(c.file, c.content);
    EXPECT_EQ(m.vertices, c.vertices);
    EXPECT_EQ(m.triangles, c.triangles);
    EXPECT_EQ(m.colors.size(), m.vertices.size());
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileGood, ::testing::ValuesIn(kGoodCases), tavro_test::ParamName{});

TEST(MeshFileColours, AllColouredVerticesKeepTheirColours) {
    const meshfile::Mesh m = read_text("c.obj", "v 0 0 0 0.1 0.2 0.3\nv 1 0 0 1 1 1\n");
    EXPECT_EQ(m.colors, (std::vector<float>{0.1f, 0.2f, 0.3f, 1, 1, 1}));
}

TEST(MeshFileColours, OneUncolouredVertexColoursAllByHeight) {
    const meshfile::Mesh m = read_text("c.obj", "v 0 0 0 0.1 0.2 0.3\nv 0 1 0\nv 0 2 0 1 1 1\n");
    EXPECT_EQ(m.colors, (std::vector<float>{0, 0, 1, 0, 1, 0, 1, 0, 0}));  // blue, green, red
}

TEST(MeshFileColours, FlatMeshIsAllGreen) {
    const meshfile::Mesh m = read_text("f.obj", "v 0 5 0\nv 1 5 0\n");
    EXPECT_EQ(m.colors, (std::vector<float>{0, 1, 0, 0, 1, 0}));
}

TEST(MeshFileFit, CentresAndScalesToTheRadius) {
    meshfile::Mesh m;
    m.vertices = {10, 20, 30, 14, 20, 30, 12, 23, 30};  // box middle (12, 21.5, 30)
    meshfile::fit_in_sphere(m, 2);
    // The two lower vertices are farthest from the middle, (+-2, -1.5, 0): 2.5 away.
    const std::vector<float> expected = {-1.6f, -1.2f, 0, 1.6f, -1.2f, 0, 0, 1.2f, 0};
    ASSERT_EQ(m.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(m.vertices[i], expected[i], 1e-5) << i;
}

// ---- broken files -------------------------------------------------------------------------

enum class Make { file, nothing, folder };

struct BrokenCase {
    std::string name;
    std::string file;
    std::string content;
    std::string message;  // what follows the file name
    Make make = Make::file;
};

const std::string kElfStart = "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0"s;
const std::string kBinary = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;

const BrokenCase kBrokenCases[] = {
    {"ObjBadNumber", "b.obj", "v 0 0 0\nv 1 x 0\n", ":2: bad number 'x'"},
    {"ObjNumberWithTail", "b.obj", "v 0 0 0\n\nv 1 2.5q 0\n", ":3: bad number '2.5q'"},
    {"ObjNotFinite", "b.obj", "v 0 nan 0\n", ":1: bad number 'nan'"},
    {"ObjTooLarge", "b.obj", "v 0 1e99 0\n", ":1: bad number '1e99'"},
    {"ObjMissingCoordinate", "m.obj", "v 1 2\n", ":1: a vertex needs x y z, optionally followed by r g b (found 2 numbers)"},
    {"ObjHalfAColour", "m.obj", "v 1 2 3 1\nv 1 2 3 1 0\n", ":2: a vertex needs x y z, optionally followed by r g b (found 5 numbers)"},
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
    {"OffShortCountsLine", "c.off", "OFF\n3 1\n", ":2: expected the counts line: vertices faces edges"},
    {"OffNegativeCount", "c.off", "OFF\n-3 1 0\n", ":2: bad count -3"},
    {"OffNoVertices", "c.off", "OFF\n0 0 0\n", ":2: no vertices in the file"},
    {"OffExtraLines", "x.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n", ":7: more lines than the counts line announces"},
    {"OffColouredVariant", "v.off", "COFF\n3 1 0\n", ":1: only plain OFF files are read, not COFF"},
    {"OffEmpty", "e.off", "", ":1: empty file"},
    {"OffBinaryGarbage", "g.off", kBinary, ":1: not a text file (byte 0x89)"},
    {"MissingFile", "absent.obj", "", ": cannot open: No such file or directory", Make::nothing},
    {"Folder", "folder.off", "", ": is a directory", Make::folder},
    {"UnknownFileType", "mesh.stl", "solid x\n", ": not an .obj or .off file name"},
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class MeshFileBroken : public ::testing::TestWithParam<BrokenCase> {
protected:
    // The file (or folder, or nothing) at a path of its own; returns the path.
    std::string make() const {
        const BrokenCase& c = GetParam();
        if (c.make == Make::file) return write_file(c.file, c.content).string();
        const fs::path path = scratch_dir() / c.file;
        if (c.make == Make::folder) fs::create_directory(path);
        return path.string();
    }
};

TEST_P(MeshFileBroken, ReaderSaysWhereAndWhat) {
    const std::string path = make();
    try {
        meshfile::read(path);
        FAIL() << "read a mesh from a broken file";
    } catch (const meshfile::Error& e) {
        EXPECT_EQ(e.what(), path + GetParam().message);
    }
}

TEST_P(MeshFileBroken, ViewerPrintsOneLineAndExitsWithStatus2) {
    const std::string path = make();
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, path});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "mesh_viewer: " + path + GetParam().message + "\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileBroken, ::testing::ValuesIn(kBrokenCases), tavro_test::ParamName{});

TEST(MeshViewerUsage, NoFileNameGivesUsageAndStatus2) {
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "usage: mesh_viewer FILE.obj | FILE.off\n");
}

}  // namespace
