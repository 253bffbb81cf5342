// Frames as a person sees them: the pixels of what refresh presents in each draw mode,
// lit and unlit, and the OpenGL state that every frame leaves behind. Every frame looked
// at is also saved as a PNG file (drawing_*.png in the frame folder).
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "view_matrices.h"

namespace {

using namespace tavro;
using namespace tavro_test;
using Colour = std::array<int, 3>;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kDistance = 3;  // the model origin is placed this far in front of the eye

struct Spot {
    int x, y;
};

// The window pixel onto which the model point (x, y, z) falls while the model is moved
// `distance` along the viewing axis and not turned (vertical field of view 45 degrees).
Spot project(double x, double y, double z, double distance = kDistance) {
    const Pixel p = seen_at({x, y, z - distance}, kWidth, kHeight);
    return {static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1]))};
}

Colour colour_at(const Frame& f, Spot s) {
    const Rgb p = f.at(s.x, s.y);
    return {p.r, p.g, p.b};
}

// A colour with components from 0 to 1 as the 8-bit frame holds it.
Colour bytes(double r, double g, double b) {
    const auto byte = [](double v) { return static_cast<int>(std::lround(std::min(v, 1.0) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

const Colour kBlack = {0, 0, 0};
const Colour kRed = bytes(1, 0, 0);
const Colour kGreen = bytes(0, 1, 0);
const Colour kBlue = bytes(0, 0, 1);

// Whether some pixel within `radius` pixels of `s` has exactly the colour `want` (thin
// lines and single points fall on one of the pixels next to the projected position).
bool seen_near(const Frame& f, Spot s, int radius, Colour want) {
    for (int y = s.y - radius; y <= s.y + radius; ++y)
        for (int x = s.x - radius; x <= s.x + radius; ++x)
            if (colour_at(f, {x, y}) == want) return true;
    return false;
}

// Pixels with a visible green component inside the rectangle from `a` to `b`.
int green_pixels(const Frame& f, Spot a, Spot b) {
    int n = 0;
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) n += colour_at(f, {x, y})[1] > 16;
    return n;
}

// Each test starts from an open 640 x 480 window with lighting off and the model origin
// kDistance in front of the eye.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        glout.open(kWidth, kHeight);
        glout.lighting(false);
        glout.translate_abs(0, 0, static_cast<float>(-kDistance));
    }

    // Draws and presents one frame, keeps it as drawing_<png>.png and returns it.
    static const Frame& draw(const std::string& png) {
        glout.refresh();
        const Frame& f = last_frame();
        f.save_png(frame_dir() + "/drawing_" + png + ".png");
        return f;
    }
};

template <class Case>
class FrameTable : public FrameTest, public ::testing::WithParamInterface<Case> {};

// ---------------------------------------------------------------------------------------
// Frames with nothing to draw
// ---------------------------------------------------------------------------------------

struct EmptyCase {
    std::string name;
    std::optional<Mesh> mesh;  // none: no mesh has been handed over yet
};
TAVRO_PRINT_CASE_AS_NAME(EmptyCase)

using FrameEmpty = FrameTable<EmptyCase>;

const Floats kSmall = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
const Floats kWhite = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// The frame is black, and the canvas still draws the next mesh it is given.
TEST_P(FrameEmpty, IsBlack) {
    const EmptyCase& c = GetParam();
    if (c.mesh) ingest(*c.mesh);
    const Frame& f = draw("empty_" + c.name);
    EXPECT_EQ(f.width, kWidth);
    EXPECT_EQ(f.height, kHeight);
    EXPECT_EQ(f.count_lit(0), 0);

    ingest({kSmall, kWhite, {0, 1, 2}, DRAW_TRIANGLES});
    EXPECT_EQ(colour_at(draw("empty_then_drawn_" + c.name), project(0, -0.2, 0)), bytes(1, 1, 1));
}

const EmptyCase kEmptyCases[] = {
    {"BeforeAnyMesh", std::nullopt},
    {"EmptyPoints", Mesh{{}, {}, {}, DRAW_POINTS}},
    {"EmptyLines", Mesh{{}, {}, {}, DRAW_LINES}},
    {"EmptyTriangles", Mesh{{}, {}, {}, DRAW_TRIANGLES}},
    {"EmptyWireframe", Mesh{{}, {}, {}, DRAW_WIREFRAME}},
    {"EmptyModeMinusOne", Mesh{{}, {}, {}, static_cast<DrawMode>(-1)}},
    {"IndicesWithoutVertices", Mesh{{}, {}, {0, 1, 2, 0, 1}, DRAW_TRIANGLES}},
    {"TrianglesFromTwoIndices", Mesh{kSmall, kWhite, {0, 1}, DRAW_TRIANGLES}},
    {"WireframeWithoutIndices", Mesh{kSmall, kWhite, {}, DRAW_WIREFRAME}},
    {"LinesFromOneIndex", Mesh{kSmall, kWhite, {0}, DRAW_LINES}},
    {"PointsWithoutColours", Mesh{kSmall, {}, {}, DRAW_POINTS}},
};
INSTANTIATE_TEST_SUITE_P(Frames, FrameEmpty, ::testing::ValuesIn(kEmptyCases), ParamName());

// ---------------------------------------------------------------------------------------
// Filled triangles, unlit and lit
// ---------------------------------------------------------------------------------------

// A triangle around the model origin in the plane z = 0, counter-clockwise seen from +z,
// every corner in one colour. Its centroid (0, -1/3, 0) lies on the y axis, so turns
// about axes parallel to the viewer's y axis leave it where it is on the screen.
const Floats kTriangle = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
const float kR = 0.6f, kG = 0.4f, kB = 0.2f;
const Floats kTriangleColours = {kR, kG, kB, kR, kG, kB, kR, kG, kB};
const Uints kCounterClockwise = {0, 1, 2};
const Uints kClockwise = {0, 2, 1};
const Spot kCentroid = project(0, -1.0 / 3, 0);
const Spot kOutside = project(1.2, 0, 0);

void show_triangle(const Uints& indices, float turn_y) {
    ingest({kTriangle, kTriangleColours, indices, DRAW_TRIANGLES});
    glout.rotate_abs_OC(0, turn_y, 0);
}

struct UnlitCase {
    std::string name;
    Uints indices;
    float turn_y;    // degrees about the viewer's y axis; 180 shows the back
    bool lit_first;  // lighting switched on, and off again, before the frame
};
TAVRO_PRINT_CASE_AS_NAME(UnlitCase)

using FrameUnlit = FrameTable<UnlitCase>;

TEST_P(FrameUnlit, ShowsVertexColour) {
    const UnlitCase& c = GetParam();
    show_triangle(c.indices, c.turn_y);
    if (c.lit_first) {
        glout.lighting(true);
        glout.lighting(false);
    }
    const Frame& f = draw("unlit_" + c.name);
    EXPECT_EQ(colour_at(f, kCentroid), bytes(kR, kG, kB));
    EXPECT_EQ(colour_at(f, kOutside), kBlack);
}

const UnlitCase kUnlitCases[] = {
    {"Front", kCounterClockwise, 0, false},
    {"Back", kCounterClockwise, 180, false},
    {"ClockwiseFront", kClockwise, 0, false},
    {"ClockwiseBack", kClockwise, 180, false},
    {"LightingSwitchedOff", kCounterClockwise, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Frames, FrameUnlit, ::testing::ValuesIn(kUnlitCases), ParamName());

struct LitCase {
    std::string name;
    Uints indices;
    float turn_y;         // degrees about the viewer's y axis
    double facing_light;  // cosine between the light direction and the visible face's normal
};
TAVRO_PRINT_CASE_AS_NAME(LitCase)

// OpenGL's lighting equation for this set-up, with the colour as ambient and diffuse
// material: the global ambient light 0.2 (OpenGL's default) and light 1's ambient 0.2
// each add 0.2 times the colour, light 1's diffuse 1 adds the colour times the cosine
// (nothing when the face looks away from the light); no specular, no emission.
Colour lit(double facing_light) {
    const double k = 0.2 + 0.2 + std::max(facing_light, 0.0);
    return bytes(kR * k, kG * k, kB * k);
}

using FrameLit = FrameTable<LitCase>;

TEST_P(FrameLit, FollowsTheLight) {
    const LitCase& c = GetParam();
    show_triangle(c.indices, c.turn_y);
    glout.lighting(true);
    const Frame& f = draw("lit_" + c.name);
    const Colour got = colour_at(f, kCentroid), want = lit(c.facing_light);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2) << "component " << i;
    EXPECT_EQ(colour_at(f, kOutside), kBlack);
}

// Light 1 shines from the direction (1, 0, 1) in eye space. Turning the triangle by +45
// degrees about the viewer's y axis points the visible face's normal straight at the
// light; -45 degrees turns it at right angles to the light. From behind (180 degrees and
// more) the reversed copy shows, with the normal that points towards the viewer.
const double kCos45 = std::sqrt(0.5);
const LitCase kLitCases[] = {
    {"FacingEye", kCounterClockwise, 0, kCos45},
    {"TurnedToLight", kCounterClockwise, 45, 1},
    {"TurnedFromLight", kCounterClockwise, -45, 0},
    {"BackFacingEye", kCounterClockwise, 180, kCos45},
    {"BackTurnedToLight", kCounterClockwise, 225, 1},
    {"BackTurnedFromLight", kCounterClockwise, 135, 0},
    {"ClockwiseFacingEye", kClockwise, 0, kCos45},
    {"ClockwiseTurnedToLight", kClockwise, 45, 1},
};
INSTANTIATE_TEST_SUITE_P(Frames, FrameLit, ::testing::ValuesIn(kLitCases), ParamName());

// ---------------------------------------------------------------------------------------
// Hidden-line wireframe
// ---------------------------------------------------------------------------------------

// Two quads of two triangles each: a red one in the plane z = 0 from (-1, -1) to (1, 1),
// and a green one one unit behind it, from (0, -0.5) to (1.5, 0.5), whose left part lies
// behind the red quad and whose right part sticks out to the right of it.
const Floats kNearQuad = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
const Floats kFarQuad = {0, -0.5f, -1, 1.5f, -0.5f, -1, 1.5f, 0.5f, -1, 0, 0.5f, -1};
const Floats kRedQuad = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
const Floats kGreenQuad = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};

// Inside the red quad's outline on the screen, three pixels clear of its edges.
const Spot kNearInsideFrom = {project(-1, 1, 0).x + 3, project(-1, 1, 0).y + 3};
const Spot kNearInsideTo = {project(1, -1, 0).x - 3, project(1, -1, 0).y - 3};

TEST_F(FrameTest, WireframeHidesEdgesBehindFaces) {
    glout.lighting(true);  // never shows in the wireframe
    const Uints quads = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ingest({cat({kNearQuad, kFarQuad}), cat({kRedQuad, kGreenQuad}), quads, DRAW_WIREFRAME});
    const Frame& f = draw("wireframe");
    EXPECT_EQ(colour_at(f, project(0.5, -0.6, 0)), kBlack) << "face of the red quad";
    EXPECT_TRUE(seen_near(f, project(0, 1, 0), 2, kRed)) << "top edge of the red quad";
    EXPECT_TRUE(seen_near(f, project(-1, 0, 0), 2, kRed)) << "left edge of the red quad";
    EXPECT_TRUE(seen_near(f, project(0.3, 0.3, 0), 2, kRed)) << "diagonal of the red quad";
    EXPECT_TRUE(seen_near(f, project(1.5, 0, -1), 2, kGreen)) << "right edge of the green quad";
    EXPECT_TRUE(seen_near(f, project(1.4, 0.5, -1), 2, kGreen)) << "top edge of the green quad, right of the red";
    EXPECT_EQ(green_pixels(f, kNearInsideFrom, kNearInsideTo), 0) << "green edges behind the red quad";
}

TEST_F(FrameTest, WireframeShowsEdgesWithNothingInFront) {
    ingest({kFarQuad, kGreenQuad, {0, 1, 2, 0, 2, 3}, DRAW_WIREFRAME});
    const Frame& f = draw("wireframe_far_quad_alone");
    EXPECT_TRUE(seen_near(f, project(0, 0, -1), 2, kGreen)) << "left edge of the green quad";
    EXPECT_GT(green_pixels(f, kNearInsideFrom, kNearInsideTo), 200);
    EXPECT_EQ(colour_at(f, project(0.75, -0.1, -1)), kBlack) << "face of the green quad";
}

// A face that squarely faces the viewer keeps all its edges, the inner diagonal of the
// quad included, however far away it is.
struct DistanceCase {
    std::string name;
    double distance;  // of the model origin from the eye
};
TAVRO_PRINT_CASE_AS_NAME(DistanceCase)

using FrameWireframe = FrameTable<DistanceCase>;

TEST_P(FrameWireframe, FaceSquareToViewerShowsAllEdges) {
    const double d = GetParam().distance;
    glout.translate_abs(0, 0, static_cast<float>(kDistance - d));
    ingest({kNearQuad, kRedQuad, {0, 1, 2, 0, 2, 3}, DRAW_WIREFRAME});
    const Frame& f = draw("wireframe_" + GetParam().name);
    EXPECT_TRUE(seen_near(f, project(0, 0, 0, d), 1, kRed)) << "diagonal";
    EXPECT_TRUE(seen_near(f, project(-1, 0, 0, d), 1, kRed)) << "left edge";
    EXPECT_TRUE(seen_near(f, project(1, 0, 0, d), 1, kRed)) << "right edge";
    EXPECT_TRUE(seen_near(f, project(0, 1, 0, d), 1, kRed)) << "top edge";
    EXPECT_TRUE(seen_near(f, project(0, -1, 0, d), 1, kRed)) << "bottom edge";
}

const DistanceCase kDistanceCases[] = {{"Distance3", 3}, {"Distance5", 5}, {"Distance10", 10}, {"Distance40", 40}};
INSTANTIATE_TEST_SUITE_P(Frames, FrameWireframe, ::testing::ValuesIn(kDistanceCases), ParamName());

// ---------------------------------------------------------------------------------------
// Lines and points
// ---------------------------------------------------------------------------------------

TEST_F(FrameTest, LinesInTheirColours) {
    // A red segment at y = 0.5 and a green one at x = -0.5; the fifth index makes none.
    const Floats ends = {-1, 0.5f, 0, 1, 0.5f, 0, -0.5f, -1, 0, -0.5f, 0, 0};
    const Floats colours = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0};
    ingest({ends, colours, {0, 1, 2, 3, 0}, DRAW_LINES});
    const Frame& f = draw("lines");
    EXPECT_TRUE(seen_near(f, project(0, 0.5, 0), 1, kRed));
    EXPECT_TRUE(seen_near(f, project(0.9, 0.5, 0), 1, kRed));
    EXPECT_TRUE(seen_near(f, project(-0.5, -0.5, 0), 1, kGreen));
    EXPECT_TRUE(seen_near(f, project(-0.5, -0.9, 0), 1, kGreen));
    EXPECT_EQ(colour_at(f, project(0.5, -0.5, 0)), kBlack);
    EXPECT_EQ(colour_at(f, project(0, 0, 0)), kBlack);
}

struct PointCase {
    std::string name;
    DrawMode mode;
};
TAVRO_PRINT_CASE_AS_NAME(PointCase)

using FramePoints = FrameTable<PointCase>;

TEST_P(FramePoints, OnePixelPerWholeVertex) {
    // Three whole vertices and a tenth float that makes none.
    const Floats positions = {0, 0, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.25f};
    ingest({positions, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, GetParam().mode});
    const Frame& f = draw("points_" + GetParam().name);
    EXPECT_EQ(f.count_lit(0), 3);
    EXPECT_TRUE(seen_near(f, project(0, 0, 0), 1, kRed));
    EXPECT_TRUE(seen_near(f, project(0.5, 0.5, 0), 1, kGreen));
    EXPECT_TRUE(seen_near(f, project(-0.5, -0.5, 0), 1, kBlue));
}

const PointCase kPointCases[] = {{"Points", DRAW_POINTS}, {"Mode7", MODE_7}};
INSTANTIATE_TEST_SUITE_P(Frames, FramePoints, ::testing::ValuesIn(kPointCases), ParamName());

struct PointSizeCase {
    std::string name;
    float asked;
    int side;  // pixels across each point drawn
};
TAVRO_PRINT_CASE_AS_NAME(PointSizeCase)

using FramePointSize = FrameTable<PointSizeCase>;

// Three points far apart: each is a square of side x side pixels in its own colour, and
// nothing else is drawn.
TEST_P(FramePointSize, EachPointIsASquareOfThatSide) {
    glout.setPointSize(GetParam().asked);
    ingest({{0, 0, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, DRAW_POINTS});
    const Frame& f = draw("point_size_" + GetParam().name);
    const int side = GetParam().side;
    EXPECT_EQ(f.count_lit(0), 3 * side * side);
    const auto square_of = [&](Spot centre, Colour want) {
        int n = 0;
        for (int y = centre.y - side; y <= centre.y + side; ++y)
            for (int x = centre.x - side; x <= centre.x + side; ++x) n += colour_at(f, {x, y}) == want;
        return n;
    };
    EXPECT_EQ(square_of(project(0, 0, 0), kRed), side * side);
    EXPECT_EQ(square_of(project(0.5, 0.5, 0), kGreen), side * side);
    EXPECT_EQ(square_of(project(-0.5, -0.5, 0), kBlue), side * side);
}

// Lines keep their width whatever the point size.
TEST_F(FrameTest, PointSizeLeavesLinesAlone) {
    glout.setPointSize(9);
    ingest({{-1, 0.5f, 0, 1, 0.5f, 0}, {1, 0, 0, 1, 0, 0}, {0, 1}, DRAW_LINES});
    const Frame& f = draw("point_size_lines");
    const Spot middle = project(0, 0.5, 0);
    int column = 0;
    for (int y = middle.y - 10; y <= middle.y + 10; ++y) column += colour_at(f, {middle.x, y}) != kBlack;
    EXPECT_EQ(column, 1);
}

const PointSizeCase kPointSizeCases[] = {
    {"Default", 1, 1}, {"Four", 4, 4}, {"Seven", 7, 7}, {"RoundedUp", 4.6f, 5},
};
INSTANTIATE_TEST_SUITE_P(Frames, FramePointSize, ::testing::ValuesIn(kPointSizeCases), ParamName());

// ---------------------------------------------------------------------------------------
// State left by a frame
// ---------------------------------------------------------------------------------------

struct StateCase {
    std::string name;
    DrawMode mode;
    bool lighting;
};
TAVRO_PRINT_CASE_AS_NAME(StateCase)

using FrameState = FrameTable<StateCase>;

bool enabled(GLenum what) { return glIsEnabled(what) == GL_TRUE; }

TEST_P(FrameState, RestoredAfterRefresh) {
    const StateCase& c = GetParam();
    ingest({kTriangle, kTriangleColours, kCounterClockwise, c.mode});
    glout.lighting(c.lighting);
    const bool cull = enabled(GL_CULL_FACE), lighting = enabled(GL_LIGHTING);
    for (int frame = 0; frame < 2; ++frame) {
        glout.refresh();
        SCOPED_TRACE("after frame " + std::to_string(frame + 1));
        EXPECT_FALSE(enabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(enabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(enabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(enabled(GL_POLYGON_OFFSET_FILL));
        GLint polygon_mode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
        EXPECT_EQ(polygon_mode[0], GL_FILL) << "front faces";
        EXPECT_EQ(polygon_mode[1], GL_FILL) << "back faces";
        EXPECT_EQ(enabled(GL_CULL_FACE), cull);
        EXPECT_EQ(enabled(GL_LIGHTING), lighting);
    }
    EXPECT_GT(last_frame().count_lit(), 0) << "the mesh was drawn";
}

const StateCase kStateCases[] = {
    {"Points", DRAW_POINTS, false},
    {"Lines", DRAW_LINES, false},
    {"Triangles", DRAW_TRIANGLES, false},
    {"TrianglesLit", DRAW_TRIANGLES, true},
    {"Wireframe", DRAW_WIREFRAME, false},
    {"WireframeLit", DRAW_WIREFRAME, true},
    {"Mode7", MODE_7, true},
};
INSTANTIATE_TEST_SUITE_P(Frames, FrameState, ::testing::ValuesIn(kStateCases), ParamName());

}  // namespace
