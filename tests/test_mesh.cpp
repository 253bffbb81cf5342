// Mesh ingestion: the arrays that the next frame draws after setVertices in each draw
// mode, the bad input that it drops, and the face-culling and lighting switches that
// follow the mode.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "draw_capture.h"
#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"

namespace {

using namespace tavro;
using namespace tavro_test;

// Normals of one stored pair of triangles: N for the three corners of the first copy,
// then -N for the three of the reversed copy.
Floats pair_normals(float x, float y, float z) {
    return {x, y, z, x, y, z, x, y, z, -x, -y, -z, -x, -y, -z, -x, -y, -z};
}

// One triangle in the plane z = 0, counter-clockwise seen from +z, corners red, green
// and blue; and how the input triangle (0, 1, 2) over it is stored.
const Floats kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const Floats kRgb = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const Floats kTriangleStored = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
const Floats kRgbStored = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1};
const Floats kUp = pair_normals(0, 0, 1);

// The unit square as two triangles that share the corners 1 and 2, and how it is stored.
const Floats kSquare = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
const Floats kSquareColours = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
const Uints kSquareIndices = {0, 1, 2, 2, 1, 3};
const Floats kSquareStored = {
    0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0,   // corners 0 1 2, then 1 0 2
    0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};  // corners 2 1 3, then 1 2 3
const Floats kSquareColoursStored = {
    1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1,  //
    0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1};

// Colour arrays one float short of a whole last colour.
const Floats kSquareColoursShort = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
const Floats kRgbShort = {1, 0, 0, 0, 1, 0, 0, 0};

const std::uint32_t kMaxIndex = 0xFFFFFFFFu;

// Each test starts from a small open window and a canvas that holds no mesh, with the
// lighting switch off, whatever an earlier test in the same process left behind.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        glout.open(64, 48);
        glout.lighting(false);
        glout.setVertices({}, {}, {}, DRAW_TRIANGLES);  // empties Normals
        glout.setVertices({}, {}, {}, DRAW_POINTS);     // empties Indices
    }
};

template <class Case>
class MeshTable : public MeshTest, public ::testing::WithParamInterface<Case> {};

// ---------------------------------------------------------------------------------------
// Arrays drawn
// ---------------------------------------------------------------------------------------

// The arrays of the mesh that the last call leaves: the triangle modes draw them
// unindexed, points and lines through `indices`. `normals` are those of the triangle
// modes; points and lines draw none (the rows give the normals that an earlier triangle
// mesh left, which no point or line frame may hand over).
struct IngestCase {
    std::string name;
    std::vector<Mesh> calls;  // setVertices calls, in this order
    Floats vertices;
    Floats colours;
    Floats normals;
    Uints indices;
};
TAVRO_PRINT_CASE_AS_NAME(IngestCase)

using MeshIngest = MeshTable<IngestCase>;

// The first `n` elements of `v` (all of them if it is shorter).
template <class T>
std::vector<T> head(const std::vector<T>& v, std::size_t n) {
    return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size()))};
}

// Filled triangles: one unindexed draw of every stored vertex with its normal; the
// wireframe: the same triangles twice, black faces without the colour array, then the
// edges in the vertex colours.
void expect_triangles_drawn(const std::vector<DrawCall>& draws, const IngestCase& c, DrawMode mode) {
    const std::size_t passes = mode == DRAW_TRIANGLES ? 1 : 2;
    ASSERT_EQ(draws.size(), c.vertices.empty() ? 0 : passes);
    for (std::size_t pass = 0; pass < draws.size(); ++pass) {
        const DrawCall& d = draws[pass];
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_EQ(d.primitive, static_cast<GLenum>(GL_TRIANGLES));
        EXPECT_FALSE(d.indexed);
        EXPECT_EQ(d.first, 0);
        EXPECT_EQ(d.vertices, c.vertices);
        const bool coloured = mode == DRAW_TRIANGLES || pass == 1;
        EXPECT_EQ(d.colour_array, coloured);
        EXPECT_EQ(d.colours, coloured ? c.colours : Floats{});
        EXPECT_EQ(d.normal_array, mode == DRAW_TRIANGLES);
        EXPECT_EQ(d.normals, mode == DRAW_TRIANGLES ? c.normals : Floats{});
    }
}

// Points and lines: one indexed draw, of every index for points, of the index pairs for
// lines, over the positions and colours of the vertices up to the largest index.
void expect_indexed_drawn(const std::vector<DrawCall>& draws, const IngestCase& c, DrawMode mode) {
    const bool lines = mode == DRAW_LINES;
    const Uints drawn = lines ? head(c.indices, c.indices.size() / 2 * 2) : c.indices;
    ASSERT_EQ(draws.size(), drawn.empty() ? 0u : 1u);
    if (drawn.empty()) return;
    const DrawCall& d = draws[0];
    EXPECT_EQ(d.primitive, static_cast<GLenum>(lines ? GL_LINES : GL_POINTS));
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(d.indices, drawn);
    const std::size_t floats = 3 * (std::size_t(*std::max_element(drawn.begin(), drawn.end())) + 1);
    EXPECT_EQ(d.vertices, head(c.vertices, floats));
    EXPECT_EQ(d.colours, head(c.colours, floats));
    EXPECT_FALSE(d.normal_array);
}

void expect_drawn(const IngestCase& c) {
    const DrawMode mode = c.calls.back().mode;
    const std::vector<DrawCall> draws = draws_of_refresh();
    if (mode == DRAW_TRIANGLES || mode == DRAW_WIREFRAME)
        expect_triangles_drawn(draws, c, mode);
    else
        expect_indexed_drawn(draws, c, mode);
}

TEST_P(MeshIngest, DrawsArrays) {
    const IngestCase& c = GetParam();
    for (const Mesh& m : c.calls) ingest(m);
    // Drawing reads the arrays (under AddressSanitizer this shows that nothing outside
    // them is handed over), presents one frame and draws the same arrays again next time.
    const int before = frames_presented();
    expect_drawn(c);
    EXPECT_EQ(frames_presented(), before + 1);
    SCOPED_TRACE("second frame");
    expect_drawn(c);
}

const IngestCase kValidInput[] = {
    {"OneTriangle", {{kTriangle, kRgb, {0, 1, 2}, DRAW_TRIANGLES}}, kTriangleStored, kRgbStored, kUp, {}},
    {"ReversedWinding",
     {{kTriangle, kRgb, {0, 2, 1}, DRAW_TRIANGLES}},
     {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
     {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0},
     pair_normals(0, 0, -1),
     {}},
    {"LongEdgesGiveUnitNormal",
     {{{0, 0, 0, 2, 0, 0, 2, 2, 0}, kRgb, {0, 1, 2}, DRAW_TRIANGLES}},
     {0, 0, 0, 2, 0, 0, 2, 2, 0, 2, 0, 0, 0, 0, 0, 2, 2, 0},
     kRgbStored,
     kUp,
     {}},
    {"TiltedFaceGivesUnitNormal",  // (1, 0, 0) x (0, 3, 4) = (0, -4, 3), of length 5
     {{{0, 0, 0, 1, 0, 0, 1, 3, 4}, kRgb, {0, 1, 2}, DRAW_TRIANGLES}},
     {0, 0, 0, 1, 0, 0, 1, 3, 4, 1, 0, 0, 0, 0, 0, 1, 3, 4},
     kRgbStored,
     pair_normals(0, -0.8f, 0.6f),
     {}},
    {"TwoEqualCornersGiveZeroNormal",
     {{{0, 0, 0, 1, 0, 0, 1, 0, 0}, kRgb, {0, 1, 2}, DRAW_TRIANGLES}},
     {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
     kRgbStored,
     Floats(18, 0.0f),
     {}},
    {"CornersOnOneLineGiveZeroNormal",
     {{{0, 0, 0, 1, 1, 1, 2, 2, 2}, kRgb, {0, 1, 2}, DRAW_TRIANGLES}},
     {0, 0, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1, 0, 0, 0, 2, 2, 2},
     kRgbStored,
     Floats(18, 0.0f),
     {}},
    {"FewerThanThreeIndices", {{kTriangle, kRgb, {0, 1}, DRAW_TRIANGLES}}, {}, {}, {}, {}},
    {"SharedCornersRepeated",
     {{kSquare, kSquareColours, kSquareIndices, DRAW_TRIANGLES}},
     kSquareStored,
     kSquareColoursStored,
     cat({kUp, kUp}),
     {}},
    {"SeventhIndexNotRead",
     {{kSquare, kSquareColours, {0, 1, 2, 2, 1, 3, kMaxIndex}, DRAW_TRIANGLES}},
     kSquareStored,
     kSquareColoursStored,
     cat({kUp, kUp}),
     {}},
    {"WireframeAsTriangles",
     {{kSquare, kSquareColours, kSquareIndices, DRAW_WIREFRAME}},
     kSquareStored,
     kSquareColoursStored,
     cat({kUp, kUp}),
     {}},
    {"PointsKeepIncompleteVertex",
     {{cat({kTriangle, {5}}), kRgb, {7, 7}, DRAW_POINTS}},
     cat({kTriangle, {5}}),
     kRgb,
     {},
     {0, 1, 2}},
    {"PointsIgnoreIndices", {{kSquare, kSquareColours, {}, DRAW_POINTS}}, kSquare, kSquareColours, {}, {0, 1, 2, 3}},
    {"LinesKeepFiveIndices",
     {{kSquare, kSquareColours, {0, 1, 2, 3, 1}, DRAW_LINES}},
     kSquare,
     kSquareColours,
     {},
     {0, 1, 2, 3, 1}},
    {"Mode7StoredAsPoints", {{kTriangle, kRgb, {9}, MODE_7}}, kTriangle, kRgb, {}, {0, 1, 2}},
    {"TrianglesLeaveOldIndices",
     {{kSquare, kSquareColours, {}, DRAW_POINTS}, {kTriangle, kRgb, {0, 1, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {0, 1, 2, 3}},
    {"PointsLeaveOldNormals",
     {{kTriangle, kRgb, {0, 2, 1}, DRAW_TRIANGLES}, {kSquare, kSquareColours, {}, DRAW_POINTS}},
     kSquare,
     kSquareColours,
     pair_normals(0, 0, -1),
     {0, 1, 2, 3}},
    {"LinesLeaveOldNormals",
     {{kTriangle, kRgb, {0, 1, 2}, DRAW_TRIANGLES}, {kSquare, kSquareColours, {3, 0}, DRAW_LINES}},
     kSquare,
     kSquareColours,
     kUp,
     {3, 0}},
    {"NewMeshReplacesOld",
     {{kSquare, kSquareColours, kSquareIndices, DRAW_TRIANGLES}, {kTriangle, kRgb, {0, 1, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
};
INSTANTIATE_TEST_SUITE_P(Valid, MeshIngest, ::testing::ValuesIn(kValidInput), ParamName());

// Bad input: a triangle or a line segment that names a vertex without a whole position
// or a whole colour is dropped, and points are made only of vertices that have both.
const IngestCase kBadInput[] = {
    {"TrianglePastPositions",
     {{kTriangle, kSquareColours, {0, 1, 3, 0, 1, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"TrianglePastColours",
     {{kSquare, kRgb, {0, 1, 2, 1, 3, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"TriangleWithShortColour",
     {{kSquare, kSquareColoursShort, {1, 3, 2, 0, 1, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"TriangleWithShortPosition",
     {{cat({kTriangle, {1, 1}}), kSquareColours, {0, 1, 2, 3, 1, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"TriangleAtLargestIndex",
     {{kTriangle, kRgb, {kMaxIndex, 0, 1, 0, 1, 2}, DRAW_TRIANGLES}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"TrianglesAllDropped", {{kTriangle, kRgbShort, {0, 1, 2, 2, 1, 0}, DRAW_TRIANGLES}}, {}, {}, {}, {}},
    {"WireframePastPositions",
     {{kTriangle, kSquareColours, {0, 1, 3, 0, 1, 2}, DRAW_WIREFRAME}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"WireframePastColours",
     {{kSquare, kRgb, {3, 1, 2, 0, 1, 2}, DRAW_WIREFRAME}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"WireframeWithShortColour",
     {{kSquare, kSquareColoursShort, {0, 1, 2, 2, 1, 3}, DRAW_WIREFRAME}},
     kTriangleStored,
     kRgbStored,
     kUp,
     {}},
    {"LinePastPositions",
     {{kTriangle, kSquareColours, {0, 1, 1, 3, 2, 0}, DRAW_LINES}},
     kTriangle,
     kSquareColours,
     {},
     {0, 1, 2, 0}},
    {"LinePastColours", {{kSquare, kRgb, {3, 0, 0, 1}, DRAW_LINES}}, kSquare, kRgb, {}, {0, 1}},
    {"LineWithShortColour",
     {{kSquare, kSquareColoursShort, {0, 3, 1, 2}, DRAW_LINES}},
     kSquare,
     kSquareColoursShort,
     {},
     {1, 2}},
    {"LineAtLargestIndex", {{kTriangle, kRgb, {0, kMaxIndex, 2, 1}, DRAW_LINES}}, kTriangle, kRgb, {}, {2, 1}},
    {"LineTrailingIndexPastEnd", {{kTriangle, kRgb, {0, 1, 5}, DRAW_LINES}}, kTriangle, kRgb, {}, {0, 1}},
    {"LineTrailingIndexKept", {{kTriangle, kRgb, {0, 1, 2}, DRAW_LINES}}, kTriangle, kRgb, {}, {0, 1, 2}},
    {"PointsWithShortColour", {{kSquare, kRgbShort, {}, DRAW_POINTS}}, kSquare, kRgbShort, {}, {0, 1}},
    {"PointsWithFewerColours", {{kSquare, kRgb, {}, DRAW_POINTS}}, kSquare, kRgb, {}, {0, 1, 2}},
    {"PointsWithMoreColours", {{kTriangle, kSquareColours, {}, DRAW_POINTS}}, kTriangle, kSquareColours, {}, {0, 1, 2}},
    {"Mode7WithShortColour", {{kSquare, kSquareColoursShort, {}, MODE_7}}, kSquare, kSquareColoursShort, {}, {0, 1, 2}},
};
INSTANTIATE_TEST_SUITE_P(Dropped, MeshIngest, ::testing::ValuesIn(kBadInput), ParamName());

// ---------------------------------------------------------------------------------------
// Storage of every size: arrays from a few bytes to many megabytes, grown, shrunk and kept
// ---------------------------------------------------------------------------------------

// `triangles` triangles of which only the last covers the middle of the window, in
// `colour`; the others have no area. The last one is stored at the arrays' very end.
Mesh last_triangle_shows(std::size_t triangles, const Floats& colour) {
    Mesh m{{-10, -10, -2, 10, -10, -2, 0, 10, -2, 0, 0, -2}, cat({colour, colour, colour, {1, 1, 1}}), {}, DRAW_TRIANGLES};
    m.indices.assign(3 * (triangles - 1), 3);
    m.indices.insert(m.indices.end(), {0, 1, 2});
    return m;
}

struct StorageCase {
    std::string name;
    std::vector<std::size_t> triangles;  // setVertices calls of these sizes, in this order
};
TAVRO_PRINT_CASE_AS_NAME(StorageCase)

using MeshStorage = MeshTable<StorageCase>;

TEST_P(MeshStorage, DrawsTheLastTriangleOfEachSize) {
    const Floats colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int n = 0;
    for (const std::size_t triangles : GetParam().triangles) {
        SCOPED_TRACE("call " + std::to_string(n + 1) + ": " + std::to_string(triangles) + " triangles");
        const Floats& colour = colours[n++ % 3];
        ingest(last_triangle_shows(triangles, colour));
        glout.refresh();
        const Rgb middle = last_frame().at(32, 24);
        EXPECT_EQ(middle.r, 255 * colour[0]);
        EXPECT_EQ(middle.g, 255 * colour[1]);
        EXPECT_EQ(middle.b, 255 * colour[2]);
    }
}

// 40k triangles are 2.9 MB in each stored array, past one huge page (2 MiB).
const StorageCase kStorageCases[] = {
    {"Grows", {1, 40000, 120000}},
    {"ShrinksIntoKeptStorage", {120000, 40000, 40001}},
    {"SmallAfterLarge", {120000, 2, 120000}},
};
INSTANTIATE_TEST_SUITE_P(Sizes, MeshStorage, ::testing::ValuesIn(kStorageCases), ParamName());

// ---------------------------------------------------------------------------------------
// Culling and lighting switches
// ---------------------------------------------------------------------------------------

enum class Act { Ingest, IngestTwoIndices, LightOn, LightOff };

// One call and the state expected after it: GL_CULL_FACE and GL_LIGHTING enabled or not.
struct Step {
    Act act;
    DrawMode mode;  // for Ingest and IngestTwoIndices
    bool cull;
    bool lit;
};

Step set(DrawMode mode, bool cull, bool lit) { return {Act::Ingest, mode, cull, lit}; }
Step set_two_indices(DrawMode mode, bool cull, bool lit) { return {Act::IngestTwoIndices, mode, cull, lit}; }
Step light(bool on, bool cull, bool lit) { return {on ? Act::LightOn : Act::LightOff, DRAW_POINTS, cull, lit}; }

bool is_ingest(const Step& s) { return s.act == Act::Ingest || s.act == Act::IngestTwoIndices; }

// The mesh that an ingest step hands over.
Mesh mesh_of(const Step& s) {
    return {kTriangle, kRgb, s.act == Act::Ingest ? Uints{0, 1, 2} : Uints{0, 1}, s.mode};
}

void perform(const Step& s) {
    if (is_ingest(s)) ingest(mesh_of(s));
    if (s.act == Act::LightOn || s.act == Act::LightOff) glout.lighting(s.act == Act::LightOn);
}

struct SwitchCase {
    std::string name;
    std::vector<Step> steps;
};
TAVRO_PRINT_CASE_AS_NAME(SwitchCase)

using MeshSwitches = MeshTable<SwitchCase>;

// The lighting choice kept, seen where it shows: OpenGL's lighting while filled
// triangles are drawn. The look replaces the mesh with a triangle; `held` is then handed
// back, so that the next step starts from the mesh and mode it had.
void expect_lighting_choice(bool chosen, const Mesh& held) {
    ingest({kTriangle, kRgb, {0, 1, 2}, DRAW_TRIANGLES});
    const std::vector<DrawCall> filled = draws_of_refresh();
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0].lit, chosen) << "the choice, as a frame of filled triangles shows it";
    ingest(held);
}

TEST_P(MeshSwitches, FollowModeAndLighting) {
    bool chosen = false;         // the last choice made with lighting()
    Mesh held{{}, {}, {}, DRAW_POINTS};  // the mesh of the last setVertices call (SetUp's)
    int n = 0;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("after step " + std::to_string(++n));
        perform(s);
        if (s.act == Act::LightOn || s.act == Act::LightOff) chosen = s.act == Act::LightOn;
        if (is_ingest(s)) held = mesh_of(s);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, s.cull);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, s.lit);
        expect_lighting_choice(chosen, held);
    }
}

const SwitchCase kSwitchCases[] = {
    {"TrianglesWithLightingSwitched",
     {set(DRAW_TRIANGLES, true, false), light(true, true, true), light(true, true, true), light(false, true, false),
      light(false, true, false)}},
    {"LightingChosenBeforeTriangles",
     {light(true, false, false), set(DRAW_TRIANGLES, true, true), set(DRAW_LINES, false, false),
      set(DRAW_POINTS, false, false), set(DRAW_TRIANGLES, true, true)}},
    {"WireframeNeverLit",
     {light(true, false, false), set(DRAW_WIREFRAME, true, false), light(false, true, false),
      light(true, true, false), set(DRAW_TRIANGLES, true, true), set(DRAW_WIREFRAME, true, false)}},
    {"LinesAndPointsOnlyRecord",
     {set(DRAW_LINES, false, false), light(true, false, false), set(DRAW_POINTS, false, false),
      light(false, false, false), set(DRAW_TRIANGLES, true, false)}},
    {"Mode7OnlyRecords",
     {set(DRAW_TRIANGLES, true, false), light(true, true, true), set(MODE_7, false, false),
      light(false, false, false), light(true, false, false), set(DRAW_TRIANGLES, true, true)}},
    {"EmptyTriangleMeshStillCulls",
     {light(true, false, false), set_two_indices(DRAW_TRIANGLES, true, true),
      set_two_indices(DRAW_WIREFRAME, true, false), set_two_indices(DRAW_LINES, false, false)}},
};
INSTANTIATE_TEST_SUITE_P(Sequences, MeshSwitches, ::testing::ValuesIn(kSwitchCases), ParamName());

}  // namespace
