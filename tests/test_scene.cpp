// The scene: meshes beside the canvas's own, as a person sees them in frames and
// pictures (points, lines and surfaces together, hidden by depth, moved, hidden, removed,
// animated, in each style), what picking and fitting make of them, and what the new
// operations do with bad input. Every frame looked at is saved as scene_*.png in the
// frame folder.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "scene_window.h"

namespace {

using namespace tavro;
using namespace tavro_test;
using Colour = std::array<int, 3>;

Colour colour_at(const Frame& f, Spot s) {
    const Rgb p = f.at(s.x, s.y);
    return {p.r, p.g, p.b};
}

// Pixels of the frame that are near `want` (each component within 8).
int pixels_of(const Frame& f, Colour want) {
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Colour c = colour_at(f, {x, y});
            n += std::abs(c[0] - want[0]) <= 8 && std::abs(c[1] - want[1]) <= 8 && std::abs(c[2] - want[2]) <= 8;
        }
    return n;
}

const Colour kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kWhite = {255, 255, 255};
const Colour kBlack = {0, 0, 0};

// A square of two triangles at depth z, from -h to h in x and y.
struct Square {
    Floats positions;
    Uints indices;
};
Square square(float h, float z) {
    return {{-h, -h, z, h, -h, z, h, h, z, -h, h, z}, {0, 1, 2, 0, 2, 3}};
}

mesh_id add_square(float h, float z, Floats colour, DrawMode mode = DRAW_TRIANGLES) {
    Square s = square(h, z);
    return glout.add_mesh(s.positions, s.indices, mode, colour);
}

// Each test starts from an open window, black, lighting off, the scene's origin in front.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        glout.open(kWidth, kHeight);
        glout.lighting(false);
        glout.translate_abs(0, 0, static_cast<float>(-kDistance));
    }
    static const Frame& frame(const std::string& name) {
        glout.refresh();
        last_frame().save_png(frame_dir() + "/scene_" + name + ".png");
        return last_frame();
    }
};

// Points, segments and a surface, each its own colour, all show in one frame; a point
// behind the surface is hidden by it and one in front of it is not.
TEST_F(SceneTest, PointsLinesAndSurfaceShowTogetherHiddenByDepth) {
    add_square(0.5f, 0, {0, 0, 1});
    const mesh_id points = glout.add_mesh({-1.2f, 0, 0, 0.2f, 0.2f, -0.5f, -0.2f, -0.2f, 0.5f}, {}, DRAW_POINTS, {1, 0, 0});
    glout.add_mesh({0.8f, -0.8f, 0, 0.8f, 0.8f, 0}, {0, 1}, DRAW_LINES, {0, 1, 0});
    mesh_style big = glout.get_mesh_style(points);
    big.point_size = 6;
    ASSERT_TRUE(glout.set_mesh_style(points, big));
    const Frame& f = frame("together");
    EXPECT_EQ(colour_at(f, project(-1.2, 0, 0)), kRed) << "the point left of the square";
    EXPECT_EQ(colour_at(f, project(-0.2, -0.2, 0.5)), kRed) << "the point in front of the square";
    EXPECT_EQ(colour_at(f, project(0.2, 0.2, -0.5)), kBlue) << "the point behind the square is hidden";
    EXPECT_EQ(colour_at(f, project(0.8, 0, 0)), kGreen) << "the segment";
    EXPECT_GT(pixels_of(f, kBlue), 1000);
}

// Points are round discs of their size; segments as wide as asked.
TEST_F(SceneTest, PointsAreRoundAndLinesAsWideAsAsked) {
    const mesh_id point = glout.add_mesh({0, 0, 0}, {}, DRAW_POINTS, {1, 1, 1});
    mesh_style look = glout.get_mesh_style(point);
    look.point_size = 20;
    ASSERT_TRUE(glout.set_mesh_style(point, look));
    const Frame& f = frame("round_point");
    const int disc = pixels_of(f, kWhite);
    EXPECT_NEAR(disc, 3.14159 * 100, 40) << "a disc of 20 pixels across, not a square of 400";
    const Spot c = project(0, 0, 0);
    EXPECT_EQ(colour_at(f, {c.x - 9, c.y - 9}), kBlack) << "the square's corner stays empty";

    ASSERT_TRUE(glout.remove_mesh(point));
    const mesh_id line = glout.add_mesh({-1, 0, 0, 1, 0, 0}, {0, 1}, DRAW_LINES, {1, 1, 1});
    look = glout.get_mesh_style(line);
    look.line_width = 5;
    ASSERT_TRUE(glout.set_mesh_style(line, look));
    const Frame& g = frame("wide_line");
    const Spot m = project(0, 0, 0);
    int across = 0;
    for (int y = m.y - 10; y <= m.y + 10; ++y) across += colour_at(g, {m.x, y}) == kWhite;
    EXPECT_EQ(across, 5);
}

// A transform moves its mesh and no other; hiding and removing take a mesh away.
TEST_F(SceneTest, TransformHideAndRemoveActOnOneMesh) {
    const mesh_id red = add_square(0.3f, 0, {1, 0, 0});
    const mesh_id green = add_square(0.3f, -0.1f, {0, 1, 0});
    const float right[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    ASSERT_TRUE(glout.mesh_transform(red, right));
    const Frame& moved = frame("transform");
    EXPECT_EQ(colour_at(moved, project(1, 0, 0)), kRed);
    EXPECT_EQ(colour_at(moved, project(0, 0, -0.1)), kGreen);

    ASSERT_TRUE(glout.mesh_visible(green, false));
    EXPECT_FALSE(glout.mesh_visible(green));
    const Frame& hidden = frame("hidden");
    EXPECT_EQ(pixels_of(hidden, kGreen), 0);
    EXPECT_GT(pixels_of(hidden, kRed), 100);

    ASSERT_TRUE(glout.mesh_visible(green, true));
    ASSERT_TRUE(glout.remove_mesh(red));
    EXPECT_EQ(glout.meshes(), std::vector<mesh_id>{green});
    const Frame& removed = frame("removed");
    EXPECT_EQ(pixels_of(removed, kRed), 0);
    EXPECT_GT(pixels_of(removed, kGreen), 100);
}

// update_positions() moves the vertices with the indices kept; update_colours() recolours.
TEST_F(SceneTest, UpdatesMoveAndRecolourWithoutTheIndices) {
    const mesh_id m = add_square(0.3f, 0, {1, 0, 0});
    Square moved = square(0.3f, 0);
    for (std::size_t i = 0; i < moved.positions.size(); i += 3) moved.positions[i] += 1;
    ASSERT_TRUE(glout.update_positions(m, moved.positions));
    const Frame& f = frame("updated");
    EXPECT_EQ(colour_at(f, project(1, 0, 0)), kRed);
    EXPECT_EQ(colour_at(f, project(0, 0, 0)), kBlack);
    ASSERT_TRUE(glout.update_colours(m, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(colour_at(frame("recoloured"), project(1, 0, 0)), kBlue);
}

// The styles of a surface: filled, the wireframe (faces in the background's colour, edges
// in the mesh's), and the surface with its edges over it.
struct StyleCase {
    std::string name;
    DrawMode mode;
    Colour middle;       // inside a triangle
    Colour on_diagonal;  // on the square's diagonal edge
};
TAVRO_PRINT_CASE_AS_NAME(StyleCase)

const StyleCase kStyleCases[] = {
    {"Filled", DRAW_TRIANGLES, kBlue, kBlue},
    {"Wireframe", DRAW_WIREFRAME, kBlack, kBlue},
    {"SurfaceWithEdges", DRAW_SURFACE_EDGES, kBlue, kWhite},
};

class SceneStyle : public SceneTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(SceneStyle, ShowsFacesAndEdgesAsTheModeSays) {
    const StyleCase& c = GetParam();
    const mesh_id m = add_square(1, 0, {0, 0, 1});
    mesh_style look = glout.get_mesh_style(m);
    look.mode = c.mode;
    look.line_width = 3;
    look.edge_rgb[0] = look.edge_rgb[1] = look.edge_rgb[2] = 1;
    ASSERT_TRUE(glout.set_mesh_style(m, look));
    const Frame& f = frame("style_" + c.name);
    EXPECT_EQ(colour_at(f, project(0.5, -0.5, 0)), c.middle);
    EXPECT_EQ(colour_at(f, project(0.2, 0.2, 0)), c.on_diagonal);
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneStyle, ::testing::ValuesIn(kStyleCases), ParamName());

// The wireframe's faces hide another mesh's segment behind them.
TEST_F(SceneTest, WireframeFacesHideLinesBehindThem) {
    const mesh_id m = add_square(0.5f, 0, {0, 0, 1}, DRAW_WIREFRAME);
    ASSERT_NE(m, 0u);
    glout.add_mesh({-1, 0.25f, -0.5f, 1, 0.25f, -0.5f}, {0, 1}, DRAW_LINES, {1, 0, 0});
    const Frame& f = frame("wireframe_hides");
    EXPECT_EQ(colour_at(f, project(-0.9, 0.25, -0.5)), kRed) << "beside the square";
    EXPECT_EQ(colour_at(f, project(0.1, 0.25, -0.5)), kBlack) << "behind its faces";
}

// The specular part, on a blue square that faces the viewer, as a mesh of the scene and as
// the canvas's own mesh: at the eye the highlight covers the whole square (its normal is
// half-way between the light and the eye) and adds its strength to red and green; beside
// the eye it adds the strength times the cosine of 22.5 degrees to the shininess.
struct SpecularCase {
    std::string name;
    light_place light;
    float strength, shininess;
    bool canvas_mesh;
    Colour seen;
};
TAVRO_PRINT_CASE_AS_NAME(SpecularCase)

const SpecularCase kSpecularCases[] = {
    {"NoneByDefault", light_at_eye, 0, 32, false, {0, 0, 255}},
    {"AtTheEyeHalf", light_at_eye, 0.5f, 32, false, {128, 128, 255}},
    {"BesideTheEyeBroad", light_beside, 1, 1, false, {236, 236, 255}},
    {"BesideTheEyeTight", light_beside, 1, 128, false, {0, 0, 255}},
    {"NaNGivesNone", light_at_eye, std::nanf(""), 32, false, {0, 0, 255}},
    {"CanvasMeshAtTheEyeHalf", light_at_eye, 0.5f, 32, true, {128, 128, 255}},
};

class SceneSpecular : public SceneTest, public ::testing::WithParamInterface<SpecularCase> {};

TEST_P(SceneSpecular, AddsAWhiteHighlight) {
    const SpecularCase& c = GetParam();
    if (c.canvas_mesh) {
        const Square sq = square(1, 0);
        glout.setVertices(sq.positions, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, sq.indices, DRAW_TRIANGLES);
    } else {
        add_square(1, 0, {0, 0, 1});
    }
    glout.lighting(true);
    glout.light(c.light, 0.4f);
    glout.specular(c.strength, c.shininess);
    const Colour seen = colour_at(frame("specular_" + c.name), project(0.3, -0.4, 0));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], c.seen[k], 3) << "component " << k;
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneSpecular, ::testing::ValuesIn(kSpecularCases), ParamName());

// Lit meshes: flat faces show one shade each, smooth ones vary across a face; the light
// reaches both sides of a face.
TEST_F(SceneTest, LitFlatAndSmoothShading) {
    // A tent of two faces meeting at a ridge, seen from the front.
    const Floats tent = {-1, -0.5f, 0, 0, -0.5f, 0.6f, 0, 0.5f, 0.6f, -1, 0.5f, 0,
                         1,  -0.5f, 0, 1, 0.5f, 0};
    const Uints faces = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
    const mesh_id m = glout.add_mesh(tent, faces, DRAW_TRIANGLES, {1, 1, 1});
    glout.lighting(true);
    const Frame& flat = frame("lit_flat");
    const Colour a = colour_at(flat, project(-0.8, 0, 0.12)), b = colour_at(flat, project(-0.2, 0, 0.48));
    EXPECT_EQ(a, b) << "one shade across a flat face";
    EXPECT_GT(a[0], 40) << "lit";
    mesh_style look = glout.get_mesh_style(m);
    look.smooth = true;
    look.crease_degrees = 180;
    ASSERT_TRUE(glout.set_mesh_style(m, look));
    const Frame& smooth = frame("lit_smooth");
    const Colour c = colour_at(smooth, project(-0.8, 0, 0.12)), d = colour_at(smooth, project(-0.2, 0, 0.48));
    EXPECT_GT(std::abs(c[0] - d[0]), 10) << "the shade changes across a smooth face";
    glout.rotate_abs_OC(0, 180, 0);
    EXPECT_GT(pixels_of(frame("lit_back"), kBlack), 0);
    EXPECT_GT(colour_at(last_frame(), project(0, 0, 0))[0], 40) << "the back side is lit too";
}

// Picking names the mesh and its vertex for each kind, and the canvas's mesh as 0.
TEST_F(SceneTest, PickingNamesTheMeshAndItsVertex) {
    glout.setVertices({-1.5f, -0.3f, 0, -0.9f, -0.3f, 0, -1.2f, 0.3f, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2},
                      DRAW_TRIANGLES);
    const mesh_id surface = add_square(0.3f, 0, {0, 0, 1});
    const mesh_id points = glout.add_mesh({0, 0.8f, 0.2f, 0.9f, 0.8f, 0.2f}, {}, DRAW_POINTS, {1, 0, 0});
    const mesh_id lines = glout.add_mesh({1, -0.8f, 0, 1, 0.8f, 0}, {0, 1}, DRAW_LINES, {0, 1, 0, 0, 0.5f, 0});
    const float up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.1f, 0, 1};
    ASSERT_TRUE(glout.mesh_transform(lines, up));
    mesh_style look = glout.get_mesh_style(points);
    look.point_size = 8;
    glout.set_mesh_style(points, look);
    glout.refresh();
    struct Expect {
        Spot at;
        mesh_id mesh;
        std::uint32_t vertex;
        float r, g, b;
    };
    const Expect expected[] = {
        {project(-1.2, 0.15, 0), 0, 2, 1, 1, 1},
        {project(0.25, 0.25, 0), surface, 2, 0, 0, 1},
        {project(0.9, 0.8, 0.2), points, 1, 1, 0, 0},
        {project(1, 0.6, 0), lines, 1, 0, 0.5f, 0},
    };
    for (const Expect& e : expected) {
        const pick_result p = glout.pick_pixel(e.at.x, e.at.y);
        ASSERT_TRUE(p.hit) << "mesh " << e.mesh;
        EXPECT_EQ(p.mesh, e.mesh);
        EXPECT_EQ(p.vertex, e.vertex) << "mesh " << e.mesh;
        EXPECT_NEAR(p.r, e.r, 0.01);
        EXPECT_NEAR(p.g, e.g, 0.01);
        EXPECT_NEAR(p.b, e.b, 0.01);
    }
    const pick_result none = glout.pick_pixel(2, 2);
    EXPECT_FALSE(none.hit);
}

// Points of a radius are as large as their balls: the nearer one larger, each as wide as
// its ball at its depth; a mesh's transform scales them with it.
TEST_F(SceneTest, PointsOfARadiusGrowAsTheyNearTheEye) {
    const mesh_id points = glout.add_mesh({-0.6f, 0, 0, 0.6f, 0, 2}, {}, DRAW_POINTS, {1, 0, 0});
    mesh_style look = glout.get_mesh_style(points);
    look.point_radius = 0.1f;
    ASSERT_TRUE(glout.set_mesh_style(points, look));
    const auto width_at = [](const Frame& f, Spot at) {
        int w = 0;
        for (int x = 0; x < f.width; ++x) w += std::abs(x - at.x) < 60 && colour_at(f, {x, at.y}) == kRed;
        return w;
    };
    const auto ball = [](double x, double z, double r) { return 2 * (project(x + r, 0, z).x - project(x, 0, z).x); };
    const Frame& f = frame("radius_points");
    EXPECT_NEAR(width_at(f, project(-0.6, 0, 0)), ball(-0.6, 0, 0.1), 2.5);
    EXPECT_NEAR(width_at(f, project(0.6, 0, 2)), ball(0.6, 2, 0.1), 2.5);
    EXPECT_GT(width_at(f, project(0.6, 0, 2)), 1.5 * width_at(f, project(-0.6, 0, 0))) << "the nearer is larger";
    const float larger[16] = {1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1};
    ASSERT_TRUE(glout.mesh_transform(points, larger));
    EXPECT_NEAR(width_at(frame("radius_points_scaled"), project(-0.9, 0, 0)), ball(-0.9, 0, 0.15), 2.5);
}

// Picking takes what the pixel shows. Two points of one mesh, both 64 px discs: the pixel
// over the centre of the one behind shows the one in front (its disc covers it), though
// the spot picked there lies nearer the vertex behind; the pick is the front point
// itself. The shader renderer draws each pixel's primitive; the fixed-function one finds
// the nearest vertex and cannot tell.
TEST_F(SceneTest, PickingTakesThePointWhoseDiscThePixelShows) {
    if (std::string(glout.renderer()) != "shader") GTEST_SKIP() << "the fixed-function renderer picks the nearest vertex";
    const Spot front = project(0, 0, 1);
    // Behind, 24 pixels to the right of the front one's middle as the window shows it.
    const double right = 24.0 / (project(1, 0, 0.9).x - project(0, 0, 0.9).x);
    const mesh_id points = glout.add_mesh({0, 0, 1, static_cast<float>(right), 0, 0.9f}, {}, DRAW_POINTS,
                                          {1, 0, 0, 0, 1, 0});
    mesh_style look = glout.get_mesh_style(points);
    look.point_size = 64;
    ASSERT_TRUE(glout.set_mesh_style(points, look));
    const Spot behind = project(right, 0, 0.9);
    ASSERT_NEAR(behind.x - front.x, 24, 1);
    EXPECT_EQ(colour_at(frame("covered_point"), behind), kRed) << "the front disc covers the one behind";
    const pick_result p = glout.pick_pixel(behind.x, behind.y);
    ASSERT_TRUE(p.hit);
    EXPECT_EQ(p.mesh, points);
    EXPECT_EQ(p.vertex, 0u);
    EXPECT_NEAR(p.r, 1, 0.01);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.z, 1, 1e-5);
}

// A wide line is picked at its side, a few pixels from its middle, as wide as it shows;
// a pixel just past its side shows nothing.
TEST_F(SceneTest, PickingReachesTheSideOfAWideLine) {
    const mesh_id line = glout.add_mesh({-1, 0, 0, 1, 0, 0}, {0, 1}, DRAW_LINES, {0, 1, 0});
    mesh_style look = glout.get_mesh_style(line);
    look.line_width = 9;
    ASSERT_TRUE(glout.set_mesh_style(line, look));
    const Spot middle = project(0.5, 0, 0);
    const Frame& f = frame("wide_line");
    ASSERT_EQ(colour_at(f, {middle.x, middle.y - 3}), kGreen);
    ASSERT_EQ(colour_at(f, {middle.x, middle.y - 8}), kBlack);
    const pick_result side = glout.pick_pixel(middle.x, middle.y - 3);
    EXPECT_TRUE(side.hit);
    EXPECT_EQ(side.mesh, line);
    EXPECT_EQ(side.vertex, 1u);
    EXPECT_FALSE(glout.pick_pixel(middle.x, middle.y - 8).hit);
}

// fit_view() takes every visible mesh: two far apart both show, wholly inside the window.
TEST_F(SceneTest, FitCoversMeshesFarApart) {
    add_square(1, 0, {1, 0, 0});
    const mesh_id far = add_square(1, 0, {0, 1, 0});
    const float away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40, 10, -5, 1};
    ASSERT_TRUE(glout.mesh_transform(far, away));
    glout.fit_view();
    const Frame& f = frame("fit_two");
    EXPECT_GT(pixels_of(f, kRed), 20);
    EXPECT_GT(pixels_of(f, kGreen), 20);
    for (int x = 0; x < kWidth; ++x)
        for (int y : {0, kHeight - 1}) ASSERT_EQ(colour_at(f, {x, y}), kBlack) << "inside the margin";
    // Hidden, the far one no longer counts: the near one fills the fit.
    glout.mesh_visible(far, false);
    glout.fit_view();
    EXPECT_GT(pixels_of(frame("fit_one"), kRed), 20 * 20);
}

// A mesh added before open() is drawn once the window is open; a window made again (a
// new size, perhaps a new context) keeps every mesh.
TEST(SceneWindow, MeshesOutliveTheWindowsTheyWereAddedIn) {
    Square s = square(0.5f, 0);
    const mesh_id m = glout.add_mesh(s.positions, s.indices, DRAW_TRIANGLES, {1, 0, 0});
    ASSERT_NE(m, 0u);
    glout.open(kWidth, kHeight);
    glout.lighting(false);
    glout.translate_abs(0, 0, static_cast<float>(-kDistance));
    glout.refresh();
    EXPECT_EQ(colour_at(last_frame(), project(0, 0, 0)), kRed);
    glout.resizable(false);  // the window made again at its size
    glout.refresh();
    EXPECT_EQ(colour_at(last_frame(), project(0, 0, 0)), kRed);
    EXPECT_TRUE(glout.update_colours(m, {0, 1, 0}));
    glout.refresh();
    EXPECT_EQ(colour_at(last_frame(), project(0, 0, 0)), kGreen);
}

// Bad input to each operation: nothing read out of bounds, bad primitives dropped,
// refusals for what cannot be used.
struct AddCase {
    std::string name;
    Floats positions;
    Uints indices;
    DrawMode mode;
    Floats colours;
    bool added;
    Colour seen;  // at the scene's origin
};
TAVRO_PRINT_CASE_AS_NAME(AddCase)

const Floats kSquarePositions = square(0.5f, 0).positions;
const AddCase kAddCases[] = {
    {"Whole", kSquarePositions, {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES, {1, 0, 0}, true, kRed},
    {"TriangleWithAnIndexPastTheEnd", kSquarePositions, {0, 1, 4, 0, 2, 3}, DRAW_TRIANGLES, {1, 0, 0}, true, kBlack},
    {"HugeIndex", kSquarePositions, {0, 0xFFFFFFFFu, 2}, DRAW_TRIANGLES, {1, 0, 0}, true, kBlack},
    {"TrailingIndices", kSquarePositions, {0, 2, 3, 1, 2}, DRAW_TRIANGLES, {1, 0, 0}, true, kBlack},
    {"TrailingPartialVertex", cat({kSquarePositions, {9, 9}}), {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES, {1, 0, 0}, true, kRed},
    {"ColoursOfAnotherCount", kSquarePositions, {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES, {1, 0, 0, 1}, true, kWhite},
    {"ColoursOutOfRange", kSquarePositions, {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES, {7, -1, NAN}, true, kRed},
    {"NoVertices", {}, {0, 1, 2}, DRAW_TRIANGLES, {}, true, kBlack},
    {"UnknownMode", kSquarePositions, {0, 1, 2}, static_cast<DrawMode>(9), {1, 0, 0}, false, kBlack},
    {"NegativeMode", kSquarePositions, {0, 1, 2}, static_cast<DrawMode>(-1), {1, 0, 0}, false, kBlack},
};

class SceneAdd : public SceneTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(SceneAdd, DropsWhatCannotBeDrawn) {
    const AddCase& c = GetParam();
    const mesh_id m = glout.add_mesh(c.positions, c.indices, c.mode, c.colours);
    EXPECT_EQ(m != 0, c.added);
    EXPECT_EQ(colour_at(frame("add_" + c.name), project(0, 0, 0)), c.seen);
    glout.fit_view();  // fitting and picking read what was kept
    glout.pick_pixel(kWidth / 2, kHeight / 2);
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneAdd, ::testing::ValuesIn(kAddCases), ParamName());

// Operations on a mesh that is not there, and values they cannot use, change nothing.
TEST_F(SceneTest, RefusesUnknownMeshesAndUnusableValues) {
    const mesh_id m = add_square(0.5f, 0, {1, 0, 0});
    const mesh_id unknown = m + 100;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(glout.update_positions(unknown, kSquarePositions));
    EXPECT_FALSE(glout.update_colours(unknown, {1, 1, 1}));
    EXPECT_FALSE(glout.remove_mesh(unknown));
    EXPECT_FALSE(glout.mesh_visible(unknown, true));
    EXPECT_FALSE(glout.mesh_visible(unknown));
    EXPECT_FALSE(glout.mesh_transform(unknown, identity));
    EXPECT_FALSE(glout.set_mesh_style(unknown, mesh_style{}));
    EXPECT_FALSE(glout.remove_mesh(0)) << "the canvas's mesh is not the scene's";

    EXPECT_FALSE(glout.update_positions(m, {0, 0, 0})) << "another count of vertices";
    EXPECT_FALSE(glout.update_colours(m, {1, 1, 1, 1, 1, 1})) << "two colours for four vertices";
    float singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(glout.mesh_transform(m, singular));
    float nan_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, NAN, 0, 0, 1};
    EXPECT_FALSE(glout.mesh_transform(m, nan_matrix));
    EXPECT_FALSE(glout.mesh_transform(m, nullptr));
    mesh_style points;
    points.mode = DRAW_POINTS;
    EXPECT_FALSE(glout.set_mesh_style(m, points)) << "a mesh of triangles takes the triangle modes";
    mesh_style odd;
    odd.point_size = NAN;
    odd.line_width = 1e9f;
    odd.crease_degrees = -5;
    ASSERT_TRUE(glout.set_mesh_style(m, odd));
    const mesh_style kept = glout.get_mesh_style(m);
    EXPECT_EQ(kept.point_size, 4);
    EXPECT_EQ(kept.line_width, 16);
    EXPECT_EQ(kept.crease_degrees, 0);
    EXPECT_EQ(colour_at(frame("refusals"), project(0, 0, 0)), kRed) << "the mesh as it was";
}

}  // namespace
