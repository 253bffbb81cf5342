// Mesh ingestion: the arrays that setVertices keeps in each draw mode, the bad input that
// it drops, and the face-culling and lighting switches that follow the mode.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas_peer.h"
#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"

namespace {

using namespace tavro;
using namespace tavro_test;
using P = GLcanvasTestPeer;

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
// Stored arrays
// ---------------------------------------------------------------------------------------

struct IngestCase {
    std::string name;
    std::vector<Mesh> calls;  // setVertices calls, in this order
    Floats vertices;          // the canvas's arrays after the last call
    Floats colours;
    Floats normals;
    Uints indices;
};
TAVRO_PRINT_CASE_AS_NAME(IngestCase)

using MeshIngest = MeshTable<IngestCase>;

void expect_stored(const IngestCase& c) {
    EXPECT_EQ(P::Mode(), c.calls.back().mode);
    EXPECT_EQ(P::Vertices(), c.vertices);
    EXPECT_EQ(P::Colors(), c.colours);
    EXPECT_EQ(P::Normals(), c.normals);
    EXPECT_EQ(P::Indices(), c.indices);
}

TEST_P(MeshIngest, StoresArrays) {
    const IngestCase& c = GetParam();
    for (const Mesh& m : c.calls) ingest(m);
    expect_stored(c);
    // Drawing reads the stored arrays (under AddressSanitizer this shows that nothing
    // outside them is handed over), presents one frame and keeps the arrays as they are.
    const int before = frames_presented();
    glout.refresh();
    EXPECT_EQ(frames_presented(), before + 1);
    SCOPED_TRACE("after refresh");
    expect_stored(c);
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

void perform(const Step& s) {
    switch (s.act) {
    case Act::Ingest: ingest({kTriangle, kRgb, {0, 1, 2}, s.mode}); break;
    case Act::IngestTwoIndices: ingest({kTriangle, kRgb, {0, 1}, s.mode}); break;
    case Act::LightOn: glout.lighting(true); break;
    case Act::LightOff: glout.lighting(false); break;
    }
}

struct SwitchCase {
    std::string name;
    std::vector<Step> steps;
};
TAVRO_PRINT_CASE_AS_NAME(SwitchCase)

using MeshSwitches = MeshTable<SwitchCase>;

TEST_P(MeshSwitches, FollowModeAndLighting) {
    bool chosen = false;  // the last choice made with lighting()
    int n = 0;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("after step " + std::to_string(++n));
        perform(s);
        if (s.act == Act::LightOn || s.act == Act::LightOff) chosen = s.act == Act::LightOn;
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, s.cull);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, s.lit);
        EXPECT_EQ(P::Lighting(), chosen);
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
