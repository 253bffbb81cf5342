// The view as a whole: fit_view() on meshes of every size and place, reset_view(), the
// pose's round trip through get_view()/set_view(), the standard views seen on a cube with
// a colour per face, and show() keeping a view that the program placed. Checked on the
// pictures the frames show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "sdl_input.h"

namespace {

using namespace tavro;
using namespace tavro_test;

using Pose = std::array<float, 16>;

const Pose kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Pose current_view() {
    Pose p;
    glout.get_view(p.data());
    return p;
}

// The frame that refresh() presents now.
const Frame& frame_now() {
    glout.refresh();
    return last_frame();
}

// The six faces of the cube [-1, 1]^3, two triangles each, a colour a face.
struct Face {
    int axis;
    float sign;
    Rgb colour;
};
const Face kFaces[] = {
    {2, +1, {255, 0, 0}},   {2, -1, {0, 255, 0}},   {0, -1, {0, 0, 255}},
    {0, +1, {255, 255, 0}}, {1, +1, {0, 255, 255}}, {1, -1, {255, 0, 255}},
};

Mesh coloured_cube(float size, const std::array<float, 3>& at) {
    Mesh m{{}, {}, {}, DRAW_TRIANGLES};
    for (const Face& f : kFaces) {
        const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
        const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            float p[3];
            p[f.axis] = f.sign;
            p[u] = c[0];
            p[v] = c[1];
            for (int i = 0; i < 3; ++i) m.vertices.push_back(at[i] + size / 2 * p[i]);
            m.colours.insert(m.colours.end(), {f.colour.r / 255.0f, f.colour.g / 255.0f, f.colour.b / 255.0f});
        }
        // Counter-clockwise seen from outside where sign is +1; culling draws both windings.
        m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return m;
}

class ViewPose : public ::testing::Test {
protected:
    void SetUp() override {
        glout.open(160, 120);
        glout.lighting(false);
    }
};

// ---- fit_view() ---------------------------------------------------------------------------

struct FitCase {
    std::string name;
    float size;                // the cube's edge, model units
    std::array<float, 3> at;   // its centre
    std::array<float, 3> turn;  // rotate_abs_OC before the fit
};
TAVRO_PRINT_CASE_AS_NAME(FitCase)

const FitCase kFitCases[] = {
    {"Thousandth", 1e-3f, {0, 0, 0}, {0, 0, 0}},
    {"ThousandthFarAway", 1e-3f, {5, -3, 2}, {25, -30, 0}},
    {"Unit", 1, {0, 0, 0}, {0, 0, 0}},
    {"UnitOffCentre", 1, {40, 10, -25}, {10, 70, 5}},
    {"Large", 1e4f, {0, 0, 0}, {0, 45, 0}},
    {"LargeFarAway", 1e4f, {3e5f, -2e5f, 1e5f}, {-20, 30, 10}},
    {"Rolled", 10, {-7, 7, 7}, {0, 0, 90}},
};

class ViewFit : public ViewPose, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ViewFit, ShowsTheWholeMeshCentredAndLarge) {
    const FitCase& c = GetParam();
    ingest(coloured_cube(c.size, c.at));
    glout.rotate_abs_OC(c.turn[0], c.turn[1], c.turn[2]);
    const Pose turned = current_view();
    glout.fit_view();
    const Frame& f = frame_now();
    const Extent e = drawn_extent(f);
    ASSERT_GE(e.right, 0) << "nothing drawn";
    EXPECT_FALSE(e.touches_border(f)) << "cut by the window's edge";
    const double wide = double(e.right - e.left + 1) / f.width, high = double(e.bottom - e.top + 1) / f.height;
    EXPECT_GE(std::max(wide, high), 0.5) << "fills " << wide << " of the width, " << high << " of the height";
    // Centred: the margins on each side agree within a few pixels.
    EXPECT_NEAR(e.left, f.width - 1 - e.right, 0.1 * f.width);
    EXPECT_NEAR(e.top, f.height - 1 - e.bottom, 0.1 * f.height);
    // The turn is kept: the upper 3 x 3 is the turned one, scaled.
    const Pose fitted = current_view();
    const double scale = std::hypot(fitted[0], fitted[1], fitted[2]);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(fitted[4 * col + row] / scale, turned[4 * col + row], 1e-5) << col << "," << row;
    f.save_png(frame_dir() + "/fit-" + c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(View, ViewFit, ::testing::ValuesIn(kFitCases), ParamName());

// ---- how much of the window a fitted mesh fills ----------------------------------------------

// A green grid of n x n squares, `across` by `high` units, in the plane of the model's
// axes `u` and `v` (0 x, 1 y, 2 z), centred on `at`.
Mesh flat_grid(int n, float across, float high, int u, int v, const std::array<float, 3>& at) {
    Mesh m{{}, {}, {}, DRAW_TRIANGLES};
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            std::array<float, 3> p = at;
            p[u] += across * (float(i) / n - 0.5f);
            p[v] += high * (float(j) / n - 0.5f);
            m.vertices.insert(m.vertices.end(), p.begin(), p.end());
            m.colours.insert(m.colours.end(), {0, 1, 0});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

// `count` green points spread evenly (a fixed sequence) through a box 4 x 1 x 2 units.
Mesh green_cloud(int count) {
    Mesh m{{}, {}, {}, DRAW_POINTS};
    for (int i = 0; i < count; ++i) {
        const float a = std::fmod(i * 0.6180339887f, 1.0f), b = std::fmod(i * 0.7548776662f, 1.0f),
                    c = std::fmod(i * 0.5698402910f, 1.0f);
        m.vertices.insert(m.vertices.end(), {4 * a - 2, b - 0.5f, 2 * c - 1});
        m.colours.insert(m.colours.end(), {0, 1, 0});
        m.indices.push_back(static_cast<std::uint32_t>(i));
    }
    return m;
}

bool green(Rgb p) { return p.g > 100 && p.r < 60 && p.b < 60; }
// The colour bar's strip (red to blue) and its outline and text (white on black).
bool bar_pixel(Rgb p) { return (p.g < 24 && p.r + p.b > 200) || (p.r > 120 && p.g > 120 && p.b > 120); }

// The margin that the colour bar keeps on its left, from the mesh fitted beside it.
constexpr int kBarMargin = 10;

struct FillCase {
    std::string name;
    int width, height;
    Mesh mesh;
    float point_size;
    bool bar;                       // a colour bar at the window's right edge
    std::array<float, 3> turn;      // rotate_abs_OC before the fit
    std::optional<view_side> side;  // a standard view instead of fit_view()
};
TAVRO_PRINT_CASE_AS_NAME(FillCase)

const FillCase kFillCases[] = {
    {"FlatFront", 800, 600, flat_grid(100, 4, 2, 0, 1, {0, 0, 0}), 1, false, {0, 0, 0}, {}},
    {"FlatTiltedBack", 800, 600, flat_grid(100, 4, 2, 0, 1, {0, 0, 0}), 1, false, {-60, 0, 0}, {}},
    {"FlatTiltedAndTurned", 800, 600, flat_grid(100, 4, 3, 0, 1, {7, -2, 1}), 1, false, {-50, 35, 0}, {}},
    {"GroundThreeQuarter", 800, 600, flat_grid(100, 4, 4, 0, 2, {0, 0, 0}), 1, false, {0, 0, 0}, view_three_quarter},
    {"CloudWithBar", 500, 400, green_cloud(3000), 2, true, {0, 0, 0}, view_front},
    {"LargePointsWithBar", 500, 400, green_cloud(300), 8, true, {0, 0, 0}, view_front},
    {"CloudTopWithBar", 500, 400, green_cloud(3000), 3, true, {0, 0, 0}, view_top},
    {"CloudTurnedWithBar", 640, 360, green_cloud(3000), 4, true, {20, -35, 0}, {}},
};

class ViewFitFills : public ::testing::TestWithParam<FillCase> {};

// The mesh reaches the margin along the width or the height that limits it, left of a
// colour bar where one is shown: 85 % of that dimension at least, and points are counted
// by their size in pixels.
TEST_P(ViewFitFills, TheLimitingDimension) {
    const FillCase& c = GetParam();
    glout.open(c.width, c.height);
    glout.lighting(false);
    ingest(c.mesh);
    glout.setPointSize(c.point_size);
    if (c.bar) glout.colour_bar({1, 0, 0, 0, 0, 1}, 0, 1, "value");
    glout.rotate_abs_OC(c.turn[0], c.turn[1], c.turn[2]);
    if (c.side)
        glout.standard_view(*c.side);
    else
        glout.fit_view();
    const Frame& f = frame_now();
    f.save_png(frame_dir() + "/fill-" + c.name + ".png");
    Extent e;
    int bar_left = f.width;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            if (bar_pixel(p)) bar_left = std::min(bar_left, x);
            if (!green(p)) continue;
            e.left = std::min(e.left, x), e.right = std::max(e.right, x);
            e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        }
    ASSERT_GE(e.right, 0) << "nothing drawn";
    EXPECT_EQ(bar_left < f.width, c.bar) << "the colour bar";
    const int room = c.bar ? bar_left - kBarMargin : f.width;  // the columns the mesh may take
    EXPECT_LT(e.right, room) << "in the colour bar's part, which starts at column " << room;
    EXPECT_FALSE(e.touches_border(f)) << "cut by the window's edge";
    const double wide = double(e.right - e.left + 1) / room, high = double(e.bottom - e.top + 1) / f.height;
    RecordProperty("filled_width_percent", static_cast<int>(100 * wide));
    RecordProperty("filled_height_percent", static_cast<int>(100 * high));
    EXPECT_GE(std::max(wide, high), 0.85) << "fills " << wide << " of the width, " << high << " of the height";
    EXPECT_LE(std::max(wide, high), 0.93) << "fills " << wide << " of the width, " << high << " of the height";
}

INSTANTIATE_TEST_SUITE_P(View, ViewFitFills, ::testing::ValuesIn(kFillCases), ParamName());

TEST_F(ViewPose, FitWithoutAMeshPlacesTheOriginInFront) {
    ingest({{}, {}, {}, DRAW_TRIANGLES});
    glout.fit_view();
    const Pose p = current_view();
    EXPECT_FLOAT_EQ(p[12], 0);
    EXPECT_FLOAT_EQ(p[13], 0);
    EXPECT_FLOAT_EQ(p[14], -6);
}

TEST_F(ViewPose, FitCountsOnlyFiniteDrawnVertices) {
    Mesh m = coloured_cube(2, {0, 0, 0});
    m.vertices.insert(m.vertices.end(), {NAN, 1e30f, INFINITY});  // one vertex that no face uses
    m.colours.insert(m.colours.end(), {1, 1, 1});
    ingest(m);
    glout.fit_view();
    const Extent e = drawn_extent(frame_now());
    EXPECT_GE(e.right - e.left, 160 / 2);
}

// ---- reset_view(), get_view(), set_view() -------------------------------------------------

TEST_F(ViewPose, ResetGoesBackToTheViewThatOpenLeaves) {
    ingest(coloured_cube(1, {0, 0, -4}));
    const std::vector<std::uint8_t> opened = frame_now().rgb;
    glout.rotate_abs_OC(30, 40, 50);
    glout.translate_abs(1, 2, 3);
    glout.fit_view();
    glout.reset_view();
    EXPECT_EQ(current_view(), kIdentity);
    EXPECT_EQ(frame_now().rgb, opened);
}

TEST_F(ViewPose, APoseRoundTripsExactly) {
    ingest(coloured_cube(3, {1, 2, 3}));
    glout.standard_view(view_three_quarter);
    glout.rotate_abs_Viewer(3, -7, 11);
    glout.translate_abs_pixel(13, -5);
    const Pose saved = current_view();
    const std::vector<std::uint8_t> picture = frame_now().rgb;

    glout.reset_view();
    ASSERT_NE(frame_now().rgb, picture);
    ASSERT_TRUE(glout.set_view(saved.data()));
    EXPECT_EQ(std::memcmp(current_view().data(), saved.data(), sizeof saved), 0);
    EXPECT_EQ(frame_now().rgb, picture);

    // The navigation goes on from it as from the original: the same turn gives the same
    // view either way.
    glout.rotate_abs_OC(10, 20, 0);
    const Pose after = current_view();
    ASSERT_TRUE(glout.set_view(saved.data()));
    glout.rotate_abs_OC(10, 20, 0);
    EXPECT_EQ(current_view(), after);
}

TEST_F(ViewPose, SetViewRefusesMatricesWithoutInverse) {
    glout.translate_abs(0, 0, -5);
    const Pose before = current_view();
    Pose flat = kIdentity;
    flat[10] = 0;  // z squashed
    Pose nan = kIdentity;
    nan[5] = NAN;
    for (const Pose& bad : {flat, nan, Pose{}}) {
        EXPECT_FALSE(glout.set_view(bad.data()));
        EXPECT_EQ(current_view(), before);
    }
}

// ---- standard views -----------------------------------------------------------------------

struct SideCase {
    std::string name;
    view_side side;
    Rgb centre;  // the colour of the face that must fill the window's centre
};
TAVRO_PRINT_CASE_AS_NAME(SideCase)

const SideCase kSideCases[] = {
    {"Front", view_front, kFaces[0].colour},  {"Back", view_back, kFaces[1].colour},
    {"Left", view_left, kFaces[2].colour},    {"Right", view_right, kFaces[3].colour},
    {"Top", view_top, kFaces[4].colour},      {"Bottom", view_bottom, kFaces[5].colour},
};

class ViewSide : public ViewPose, public ::testing::WithParamInterface<SideCase> {};

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_P(ViewSide, ShowsItsFace) {
    ingest(coloured_cube(2, {10, 20, 30}));
    glout.rotate_abs_OC(33, 44, 55);  // whatever turn came before
    glout.standard_view(GetParam().side);
    const Frame& f = frame_now();
    const Rgb centre = f.at(f.width / 2, f.height / 2);
    EXPECT_TRUE(same(centre, GetParam().centre))
        << "centre " << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    // Only that face shows: the cube is seen square on.
    int other = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb c = f.at(x, y);
            if (c.r + c.g + c.b != 0 && !same(c, GetParam().centre)) ++other;
        }
    EXPECT_LT(other, f.width) << "pixels of other faces";
    f.save_png(frame_dir() + "/side-" + GetParam().name + ".png");
}

INSTANTIATE_TEST_SUITE_P(View, ViewSide, ::testing::ValuesIn(kSideCases), ParamName());

TEST_F(ViewPose, ThreeQuarterShowsFrontRightAndTop) {
    ingest(coloured_cube(2, {0, 0, 0}));
    glout.standard_view(view_three_quarter);
    const Frame& f = frame_now();
    std::array<int, 6> count{};
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int i = 0; i < 6; ++i)
                if (same(f.at(x, y), kFaces[i].colour)) ++count[i];
    const int front = 0, back = 1, left = 2, right = 3, top = 4, bottom = 5;
    for (int seen : {front, right, top}) EXPECT_GT(count[seen], 200) << "face " << seen;
    for (int hidden : {back, left, bottom}) EXPECT_EQ(count[hidden], 0) << "face " << hidden;
    f.save_png(frame_dir() + "/side-ThreeQuarter.png");
}

// ---- show() and the viewer's view keys ----------------------------------------------------

// The frame that show() draws first, for a view placed before it.
std::vector<std::uint8_t> first_frame_of_show() {
    push_quit();
    const int before = frames_presented();
    glout.show();
    EXPECT_GT(frames_presented(), before);
    return last_frame().rgb;
}

TEST_F(ViewPose, ShowKeepsAViewThatTheProgramPlaced) {
    ingest(coloured_cube(50, {100, 0, 0}));
    glout.fit_view();
    glout.lighting(true);
    const std::vector<std::uint8_t> fitted = frame_now().rgb;
    EXPECT_EQ(first_frame_of_show(), fitted);
}

TEST_F(ViewPose, ShowStepsBackFromAViewThatTheProgramDidNotPlace) {
    ingest(coloured_cube(2, {0, 0, 0}));
    glout.rotate_abs_OC(10, 20, 0);
    const Pose turned = current_view();
    push_quit();
    glout.show();
    Pose expected = turned;
    expected[14] -= 6;
    const Pose shown = current_view();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(shown[i], expected[i], 1e-6) << i;
}

TEST_F(ViewPose, KeysFitAndGoBackToTheFirstView) {
    ingest(coloured_cube(2, {3, 0, 0}));
    glout.translate_abs(0, 0, -6);
    const Pose first = current_view();
    event key{};
    key.type = ev_key;
    key.keycode = '5';  // top view
    EXPECT_TRUE(glout.keyEventHandler(key));
    EXPECT_NE(current_view(), first);
    key.keycode = '0';
    EXPECT_TRUE(glout.keyEventHandler(key));
    EXPECT_EQ(current_view(), first);

    glout.rotate_abs_OC(0, 30, 0);
    key.keycode = 'f';
    EXPECT_TRUE(glout.keyEventHandler(key));
    const Extent e = drawn_extent(frame_now());
    EXPECT_GE(e.right - e.left, 160 / 2);
}

}  // namespace
