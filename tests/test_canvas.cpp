// The canvas before and after open(): starting values, projection figures, OpenGL state,
// and a second open().
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "draw_capture.h"
#include "frame_capture.h"
#include "gl_state.h"
#include "param_name.h"
#include "sdl_input.h"
#include "shown_state.h"
#include "view_matrices.h"

namespace {

using tavro::glout;

using tavro_test::gl_floats;

const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void expect_identity(const std::vector<float>& m) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], kIdentity[i]) << "element " << i;
}

// The matrix that gluPerspective multiplies in, column-major.
std::vector<float> perspective(double fovy_deg, double aspect, double near, double far) {
    const double f = 1 / std::tan(fovy_deg * M_PI / 360);
    std::vector<float> m(16, 0.0f);
    m[0] = static_cast<float>(f / aspect);
    m[5] = static_cast<float>(f);
    m[10] = static_cast<float>((far + near) / (near - far));
    m[11] = -1;
    m[14] = static_cast<float>(2 * far * near / (near - far));
    return m;
}

TEST(CanvasBeforeOpen, StartingValues) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&tavro::GLcanvas::instance(), &glout);
    tavro::GLcanvas* from_other_thread = nullptr;
    std::thread([&] { from_other_thread = &tavro::GLcanvas::instance(); }).join();
    EXPECT_EQ(from_other_thread, &glout);

    EXPECT_EQ(glout.width(), 0);
    EXPECT_EQ(glout.height(), 0);
    EXPECT_EQ(glout.pointSize(), 1);
    EXPECT_TRUE(static_cast<bool>(glout));
    EXPECT_FALSE(!glout);
    EXPECT_EQ(static_cast<const void*>(glout), &glout);
    // Without a window the view operations and drawing do nothing.
    const std::vector<tavro_test::DrawCall> draws = tavro_test::draws_of([] {
        glout.translate_abs(1, 2, -6);
        glout.translate_rel(1, 2, 3);
        glout.translate_abs_pixel(10, 20);
        glout.rotate_abs_OC(10, 20, 30);
        glout.rotate_rel_OC(10, 20, 30);
        glout.rotate_abs_Viewer(10, 20, 30);
        glout.rotate_abs_Viewer_pixel(10, 20);
        glout.refresh();
    });
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(tavro_test::frames_presented(), 0);
    EXPECT_EQ(glout.width(), 0);
}

// What the canvas starts with shows once the window is open: no mesh (a black frame with
// nothing drawn), the lighting switch off (a triangle mesh comes unlit), no button held
// (motion moves nothing), the identity view whose inverse acts as the identity's.
TEST(CanvasBeforeOpen, StartingValuesShowAfterOpen) {
    glout.open(640, 480);
    EXPECT_TRUE(tavro_test::draws_of_refresh().empty());
    EXPECT_EQ(tavro_test::last_frame().count_lit(0), 0);
    expect_identity(gl_floats(GL_MODELVIEW_MATRIX, 16));
    tavro_test::expect_inverse_acts(1e-6f);
    glout.mouseEventHandler({0, 320, 240, 0, 0, tavro::ev_mouse, 25, -15});
    expect_identity(gl_floats(GL_MODELVIEW_MATRIX, 16));
    EXPECT_EQ(tavro_test::held_buttons(), (std::array<bool, 3>{false, false, false}));
    glout.setVertices({0, 0, -6, 1, 0, -6, 0, 1, -6}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}, tavro::DRAW_TRIANGLES);
    EXPECT_FALSE(tavro_test::lighting_shown());
    EXPECT_TRUE(static_cast<bool>(glout));
}

// ---------------------------------------------------------------------------------------
// Window size and projection figures. Sizes below 1 are taken as 1.

struct SizeCase {
    const char* name;
    int width, height;          // given to open()
    int used_width, used_height;  // the window that results
    double fovx;
    double distance_per_pixel;  // 2 tan(22.5 deg) / used_height
};

const SizeCase kSizes[] = {
    {"Landscape640x480", 640, 480, 640, 480, 53.130102, 0.0017258899},
    {"Portrait480x640", 480, 640, 480, 640, 36.869898, 0.0012944174},
    {"Square300", 300, 300, 300, 300, 45, 0.0027614237},
    {"ZeroBoth", 0, 0, 1, 1, 45, 0.82842712},
    {"NegativeWidth", -5, 480, 1, 480, 0.1193662, 0.0017258899},
    {"ZeroHeight", 640, 0, 640, 1, 89.9104753, 0.82842712},
};

class CanvasOpen : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CanvasOpen, WindowAndProjection) {
    const SizeCase& c = GetParam();
    glout.open(c.width, c.height);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_EQ(SDL_GetVideoSurface()->w, c.used_width);
    EXPECT_EQ(SDL_GetVideoSurface()->h, c.used_height);
    EXPECT_EQ(glout.width(), c.used_width);
    EXPECT_EQ(glout.height(), c.used_height);
    expect_identity(gl_floats(GL_MODELVIEW_MATRIX, 16));
    const std::vector<float> viewport = {0, 0, float(c.used_width), float(c.used_height)};
    EXPECT_EQ(gl_floats(GL_VIEWPORT, 4), viewport);

    const float aspect = static_cast<float>(c.used_width) / static_cast<float>(c.used_height);
    const std::vector<float> projection = gl_floats(GL_PROJECTION_MATRIX, 16);
    const std::vector<float> expected = perspective(45, aspect, 0.1, 1000);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-5 * std::fabs(expected[i])) << "element " << i;

    glout.refresh();  // a frame of the window's size can be drawn, in the black clear colour
    ASSERT_EQ(tavro_test::frames_presented(), 1);
    EXPECT_EQ(tavro_test::last_frame().width, c.used_width);
    EXPECT_EQ(tavro_test::last_frame().height, c.used_height);
    EXPECT_EQ(tavro_test::last_frame().count_lit(0), 0);

    // The figures the pixel operations turn and move by, and the inverse of the identity.
    const tavro_test::ViewFigures f = tavro_test::measured_view_figures();
    EXPECT_NEAR(f.fovy, 45, 1e-4);
    EXPECT_NEAR(f.fovx, c.fovx, 1e-4);
    EXPECT_NEAR(f.distance_per_pixel, c.distance_per_pixel, c.distance_per_pixel * 1e-6);
    tavro_test::expect_inverse_acts(1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Size, CanvasOpen, ::testing::ValuesIn(kSizes), tavro_test::ParamName());

// ---------------------------------------------------------------------------------------
// The OpenGL state that open() leaves, one row per piece of state (switches read 1 or 0).

struct StateCase {
    const char* name;
    std::function<std::vector<float>()> read;
    std::vector<float> expected;
};

std::function<std::vector<float>()> enabled(GLenum cap) {
    return [cap] { return std::vector<float>{glIsEnabled(cap) ? 1.0f : 0.0f}; };
}

std::function<std::vector<float>()> state(GLenum pname, int n = 1) {
    return [pname, n] { return gl_floats(pname, n); };
}

std::function<std::vector<float>()> light(GLenum pname) {
    return [pname] {
        std::vector<float> v(4);
        glGetLightfv(GL_LIGHT1, pname, v.data());
        return v;
    };
}

const StateCase kStates[] = {
    {"DepthTestOn", enabled(GL_DEPTH_TEST), {1}},
    {"Light1On", enabled(GL_LIGHT1), {1}},
    {"ColorMaterialOn", enabled(GL_COLOR_MATERIAL), {1}},
    {"LightingOff", enabled(GL_LIGHTING), {0}},
    {"CullFaceOff", enabled(GL_CULL_FACE), {0}},
    {"Light0Off", enabled(GL_LIGHT0), {0}},
    {"NormalizeOff", enabled(GL_NORMALIZE), {0}},
    {"BlendOff", enabled(GL_BLEND), {0}},
    {"Light1Position", light(GL_POSITION), {2, 0, 2, 0}},
    {"Light1Ambient", light(GL_AMBIENT), {0.2f, 0.2f, 0.2f, 1}},
    {"Light1Diffuse", light(GL_DIFFUSE), {1, 1, 1, 0}},
    {"ColorMaterialFace", state(GL_COLOR_MATERIAL_FACE), {GL_FRONT_AND_BACK}},
    {"ColorMaterialParameter", state(GL_COLOR_MATERIAL_PARAMETER), {GL_AMBIENT_AND_DIFFUSE}},
    {"FrontFace", state(GL_FRONT_FACE), {GL_CCW}},
    {"CullFaceMode", state(GL_CULL_FACE_MODE), {GL_BACK}},
    {"PolygonMode", state(GL_POLYGON_MODE, 2), {GL_FILL, GL_FILL}},
    {"ShadeModel", state(GL_SHADE_MODEL), {GL_SMOOTH}},
    {"ClearColor", state(GL_COLOR_CLEAR_VALUE, 4), {0, 0, 0, 0}},
    {"ClearDepth", state(GL_DEPTH_CLEAR_VALUE), {1}},
    {"DepthFunc", state(GL_DEPTH_FUNC), {GL_LESS}},
    {"PerspectiveHint", state(GL_PERSPECTIVE_CORRECTION_HINT), {GL_NICEST}},
    {"MatrixMode", state(GL_MATRIX_MODE), {GL_MODELVIEW}},
    {"PointSize", state(GL_POINT_SIZE), {1}},
};

class OpenGLState : public ::testing::TestWithParam<StateCase> {};

TEST_P(OpenGLState, AfterOpen) {
    glout.open(640, 480);
    EXPECT_EQ(GetParam().read(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Open640x480, OpenGLState, ::testing::ValuesIn(kStates),
                         tavro_test::ParamName());

// ---------------------------------------------------------------------------------------
// A mesh and a lighting choice given before open() keep their mode and switch, and open()
// applies them: culling in the triangle modes, lighting in DRAW_TRIANGLES with the switch.

struct EarlyMeshCase {
    const char* name;
    tavro::DrawMode mode;
    bool lighting;
    bool cull_face, lit;
};

const EarlyMeshCase kEarlyMeshes[] = {
    {"PointsLit", tavro::DRAW_POINTS, true, false, false},
    {"TrianglesLit", tavro::DRAW_TRIANGLES, true, true, true},
    {"TrianglesUnlit", tavro::DRAW_TRIANGLES, false, true, false},
    {"WireframeLit", tavro::DRAW_WIREFRAME, true, true, false},
};

class MeshBeforeOpen : public ::testing::TestWithParam<EarlyMeshCase> {};

TEST_P(MeshBeforeOpen, OpenAppliesItsSwitches) {
    const EarlyMeshCase& c = GetParam();
    glout.setVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}, c.mode);
    glout.lighting(c.lighting);
    glout.open(640, 480);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull_face);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.lit);
    EXPECT_EQ(tavro_test::mode_drawn(), c.mode);
    // The switch kept shows once the mesh is filled triangles.
    glout.setVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}, tavro::DRAW_TRIANGLES);
    EXPECT_EQ(tavro_test::lighting_shown(), c.lighting);
}

INSTANTIATE_TEST_SUITE_P(Mesh, MeshBeforeOpen, ::testing::ValuesIn(kEarlyMeshes),
                         tavro_test::ParamName());

// ---------------------------------------------------------------------------------------
// setPointSize: the size kept and the one OpenGL draws with, whether it is asked before
// open() or after it, and after a second open().

struct PointSizeCase {
    const char* name;
    float asked;
    float kept;
};

const PointSizeCase kPointSizes[] = {
    {"Whole", 5, 5},           {"Rounded", 2.4f, 2},   {"RoundedUp", 2.5f, 3},
    {"BelowOne", 0.4f, 1},     {"Zero", 0, 1},         {"Negative", -3, 1},
    {"NaN", NAN, 1},           {"Largest", 64, 64},    {"PastLargest", 1000, 64},
    {"Infinite", INFINITY, 64},
};

class CanvasPointSize : public ::testing::TestWithParam<PointSizeCase> {};

TEST_P(CanvasPointSize, AfterOpen) {
    glout.open(640, 480);
    glout.setPointSize(GetParam().asked);
    EXPECT_EQ(glout.pointSize(), GetParam().kept);
    EXPECT_EQ(gl_floats(GL_POINT_SIZE, 1)[0], GetParam().kept);
}

TEST_P(CanvasPointSize, BeforeOpenAndAfterASecondOpen) {
    glout.setPointSize(GetParam().asked);
    EXPECT_EQ(glout.pointSize(), GetParam().kept);
    glout.open(640, 480);
    EXPECT_EQ(gl_floats(GL_POINT_SIZE, 1)[0], GetParam().kept);
    glout.open(320, 240);
    EXPECT_EQ(glout.pointSize(), GetParam().kept);
    EXPECT_EQ(gl_floats(GL_POINT_SIZE, 1)[0], GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Canvas, CanvasPointSize, ::testing::ValuesIn(kPointSizes),
                         tavro_test::ParamName());

// ---------------------------------------------------------------------------------------
// A second open() makes a new window and resets the view, and keeps everything else.

TEST(CanvasReopen, KeepsMeshSwitchesAndStreamResetsView) {
    glout.open(640, 480);
    glout.setVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2},
                      tavro::DRAW_TRIANGLES);
    glout.lighting(true);
    glout.mouseEventHandler({0, 10, 10, tavro::btn_left, 0, tavro::ev_mouse, 0, 0});
    glout.translate_abs(1, 2, -6);
    glout.rotate_abs_OC(10, 20, 30);
    tavro_test::push_quit();
    tavro::event ev;
    while (glout >> ev) {
    }
    const std::vector<tavro_test::DrawCall> before = tavro_test::draws_of_refresh();

    glout.open(320, 240);

    EXPECT_EQ(glout.width(), 320);
    EXPECT_EQ(glout.height(), 240);
    expect_identity(gl_floats(GL_MODELVIEW_MATRIX, 16));
    EXPECT_FALSE(static_cast<bool>(glout));
    // The switches still suit the mode kept.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // The same triangle (six vertices: both faces) drawn filled and lit from the same arrays.
    const std::vector<tavro_test::DrawCall> after = tavro_test::draws_of_refresh();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(tavro_test::mode_drawn(after), tavro::DRAW_TRIANGLES);
    EXPECT_EQ(after[0].vertices, before[0].vertices);
    EXPECT_EQ(after[0].colours, before[0].colours);
    EXPECT_EQ(after[0].normals, before[0].normals);
    EXPECT_EQ(after[0].vertices.size(), 18u);
    EXPECT_TRUE(after[0].lit);
    tavro_test::expect_inverse_acts(1e-6f);
    EXPECT_EQ(tavro_test::held_buttons(), (std::array<bool, 3>{true, false, false}));
}

}  // namespace
