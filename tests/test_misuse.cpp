// Misuse that must neither crash nor spoil the canvas: operations before open(), open()
// twice, meshes with non-finite values or colours outside 0 to 1, and the timer used again
// and again and after the event stream has ended. Every case ends by drawing a frame.
// (Sizes below one pixel: test_canvas.cpp; empty meshes: test_frames.cpp; show() after
// the end of the stream: test_viewer.cpp.)
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "draw_capture.h"
#include "frame_capture.h"
#include "sdl_input.h"
#include "shown_state.h"
#include "view_matrices.h"

namespace {

using tavro::event;
using tavro::glout;
using tavro_test::frames_presented;
using tavro_test::last_frame;

constexpr int kSize = 64;
constexpr int kMarkerKey = 400;  // above every real SDL 1.2 key symbol

// A triangle two units in front of the eye that covers the middle of the window, in
// colours `c` per vertex.
void set_triangle(float c = 1, tavro::DrawMode mode = tavro::DRAW_TRIANGLES) {
    glout.setVertices({-1, -1, -2, 1, -1, -2, 0, 1, -2}, {c, c, c, c, c, c, c, c, c}, {0, 1, 2}, mode);
}

// Draws the triangle and checks that the frame shows it: the canvas is usable.
void expect_canvas_draws() {
    set_triangle();
    const int before = frames_presented();
    glout.refresh();
    ASSERT_EQ(frames_presented(), before + 1);
    EXPECT_GT(last_frame().at(kSize / 2, kSize / 2).r, 200);
}

// The next record whose key symbol is the marker; false if the stream ended first.
bool read_marker(event& ev) {
    while (glout >> ev)
        if (ev.type == tavro::ev_key && ev.keycode == kMarkerKey) return true;
    return false;
}

// Ends the event stream as closing the window does.
void end_stream() {
    tavro_test::push_quit();
    event ev{};
    while (glout >> ev) {
    }
}

// ---------------------------------------------------------------------------------------
// Every public operation before open(): nothing drawn, no GL touched, no window; what is
// stored (mesh, mode, lighting choice, held buttons) is kept and shows once open() ran.
// ---------------------------------------------------------------------------------------

struct BeforeOpenCase {
    std::string name;
    std::function<void()> misuse;
    std::function<void()> expect_before_open;
    std::function<void()> expect_after_open;  // right after open(), before anything else
};

void nothing_changed() {
    EXPECT_EQ(frames_presented(), 0);
    EXPECT_EQ(glout.width(), 0);
    EXPECT_EQ(glout.height(), 0);
}

// The identity view, with an inverse that acts as the identity's: the view operations
// before open() left nothing behind.
void after_open_identity_view() {
    tavro_test::expect_identity_view();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

const BeforeOpenCase kBeforeOpenCases[] = {
    {"refresh", [] { glout.refresh(); }, nothing_changed, after_open_identity_view},
    {"show", [] { glout.show(); }, nothing_changed, after_open_identity_view},
    {"rotate_abs_OC", [] { glout.rotate_abs_OC(30, 40, 50); }, nothing_changed, after_open_identity_view},
    {"rotate_abs_Viewer", [] { glout.rotate_abs_Viewer(30, 40, 50); }, nothing_changed, after_open_identity_view},
    {"rotate_abs_Viewer_pixel", [] { glout.rotate_abs_Viewer_pixel(30, 40); }, nothing_changed,
     after_open_identity_view},
    {"rotate_rel_OC", [] { glout.rotate_rel_OC(30, 40, 50); }, nothing_changed, after_open_identity_view},
    {"translate_rel", [] { glout.translate_rel(1, 2, 3); }, nothing_changed, after_open_identity_view},
    {"translate_abs", [] { glout.translate_abs(1, 2, 3); }, nothing_changed, after_open_identity_view},
    {"translate_abs_pixel", [] { glout.translate_abs_pixel(10, 20); }, nothing_changed, after_open_identity_view},
    {"mouseEventHandler",
     [] {
         glout.mouseEventHandler({0, 5, 5, tavro::btn_left, 0, tavro::ev_mouse, 0, 0});
         glout.mouseEventHandler({0, 9, 9, 0, 0, tavro::ev_mouse, 4, 4});
         glout.mouseEventHandler({0, 9, 9, tavro::btn_wheelup, 0, tavro::ev_mouse, 0, 0});
     },
     nothing_changed,
     [] {
         after_open_identity_view();
         EXPECT_EQ(tavro_test::held_buttons(), (std::array<bool, 3>{true, false, false}));
     }},
    {"setVertices_triangles_lit",
     [] {
         glout.lighting(true);
         set_triangle(0.5f);
     },
     nothing_changed,
     [] {
         EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
         EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
         // The mesh given before open() is drawn: filled, lit, both faces of the triangle.
         const std::vector<tavro_test::DrawCall> draws = tavro_test::draws_of_refresh();
         EXPECT_EQ(tavro_test::mode_drawn(draws), tavro::DRAW_TRIANGLES);
         ASSERT_EQ(draws.size(), 1u);
         EXPECT_EQ(draws[0].vertices.size(), 18u);
         EXPECT_TRUE(draws[0].lit);
         EXPECT_GT(last_frame().count_lit(), kSize * kSize / 4);
     }},
    {"setVertices_lines",
     [] { glout.setVertices({0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 1}, tavro::DRAW_LINES); },
     nothing_changed,
     [] {
         after_open_identity_view();
         const std::vector<tavro_test::DrawCall> draws = tavro_test::draws_of_refresh();
         ASSERT_EQ(draws.size(), 1u);
         EXPECT_EQ(tavro_test::mode_drawn(draws), tavro::DRAW_LINES);
         EXPECT_EQ(draws[0].indices, (std::vector<std::uint32_t>{0, 1}));
     }},
    {"lighting",
     [] { glout.lighting(true); },
     nothing_changed,
     [] {
         EXPECT_FALSE(glIsEnabled(GL_LIGHTING));  // the mode is still DRAW_POINTS
         set_triangle();
         EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
     }},
    {"timer",
     [] {
         glout.timer(5);
         event ev{};
         do glout >> ev;
         while (ev.type != tavro::ev_timer);
         glout.timer(0);
     },
     nothing_changed, after_open_identity_view},
    {"wait_event",
     [] {
         tavro_test::push_key(kMarkerKey, true);
         event ev{};
         ASSERT_TRUE(read_marker(ev));
     },
     [] {
         nothing_changed();
         EXPECT_TRUE(static_cast<bool>(glout));
     },
     after_open_identity_view},
};

class BeforeOpen : public testing::TestWithParam<BeforeOpenCase> {};

TEST_P(BeforeOpen, DoesWhatTheHeaderSaysAndOpenStillWorks) {
    const BeforeOpenCase& c = GetParam();
    c.misuse();
    c.expect_before_open();
    glout.open(kSize, kSize);
    c.expect_after_open();
    expect_canvas_draws();
}

INSTANTIATE_TEST_SUITE_P(Misuse, BeforeOpen, testing::ValuesIn(kBeforeOpenCases),
                         [](const testing::TestParamInfo<BeforeOpenCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// open() again.
// ---------------------------------------------------------------------------------------

struct OpenCase {
    std::string name;
    int first_w, first_h;    // the first open()
    int second_w, second_h;  // the open() under test
    int frame_w, frame_h;    // the frame it draws
};

const OpenCase kOpenCases[] = {
    {"twice_same_size", 64, 64, 64, 64, 64, 64},
    {"twice_other_size", 64, 64, 100, 50, 100, 50},
    {"twice_second_zero", 64, 64, 0, 30, 1, 30},
};

class OpenMisuse : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenMisuse, WindowIsMadeAnewAndKeepsTheMesh) {
    const OpenCase& c = GetParam();
    glout.open(c.first_w, c.first_h);
    glout.lighting(true);
    set_triangle();
    glout.translate_abs(0, 0, -1);
    glout.open(c.second_w, c.second_h);
    EXPECT_EQ(glout.width(), c.frame_w);
    EXPECT_EQ(glout.height(), c.frame_h);
    tavro_test::expect_identity_view();
    const tavro_test::ViewFigures f = tavro_test::measured_view_figures();
    EXPECT_TRUE(std::isfinite(f.fovx));
    EXPECT_TRUE(std::isfinite(f.fovy));
    EXPECT_TRUE(std::isfinite(f.distance_per_pixel));
    // The mesh and the lighting choice carry over to the new context.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glout.refresh();
    EXPECT_EQ(last_frame().width, c.frame_w);
    EXPECT_EQ(last_frame().height, c.frame_h);
    EXPECT_GT(last_frame().count_lit(), 0) << "the kept mesh is not drawn";
    set_triangle();
    glout.refresh();
    EXPECT_GT(last_frame().at(c.frame_w / 2, c.frame_h / 2).r, 0);
}

INSTANTIATE_TEST_SUITE_P(Misuse, OpenMisuse, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Meshes that make no sense: no crash, the values kept as given, a frame drawn, the canvas
// usable afterwards.
// ---------------------------------------------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Picture { black, lit, any };

using Floats = std::vector<float>;
using Uints = std::vector<std::uint32_t>;

struct MeshCase {
    std::string name;
    Floats vertices, colours;
    Uints indices;
    int mode;
    Picture picture;
    Floats kept_vertices, kept_colours;  // the arrays drawn (the edges' pass in the wireframe)
    Uints kept_indices;                  // the index list drawn by points and lines
};

const Floats kTri = {-1, -1, -2, 1, -1, -2, 0, 1, -2};
const Floats kWhite(9, 1.0f);

// How one triangle's nine values are kept: corners 1, 2, 3, then 2, 1, 3.
Floats both_windings(const Floats& t) {
    return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],
            t[3], t[4], t[5], t[0], t[1], t[2], t[6], t[7], t[8]};
}

const Floats kNaNCorner = {kNaN, -1, -2, 1, -1, -2, 0, 1, -2};
const Floats kAllNaN(9, kNaN);
const Floats kInfiniteCorners = {-1, -1, -2, kInf, -1, -2, 0, 1, -kInf};
const Floats kInfiniteEnds = {-kInf, 0, -2, kInf, 0, -2};
const Floats kNaNPoint = {kNaN, kNaN, kNaN, 0, 0, -2};
const Floats kTwoWhite(6, 1.0f);

const MeshCase kMeshCases[] = {
    {"nan_corner_triangles", kNaNCorner, kWhite, {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::any,
     both_windings(kNaNCorner), both_windings(kWhite), {}},
    {"all_nan_wireframe", kAllNaN, kWhite, {0, 1, 2}, tavro::DRAW_WIREFRAME, Picture::any,
     both_windings(kAllNaN), both_windings(kWhite), {}},
    {"infinite_corner_triangles", kInfiniteCorners, kWhite, {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::any,
     both_windings(kInfiniteCorners), both_windings(kWhite), {}},
    {"infinite_lines", kInfiniteEnds, kTwoWhite, {0, 1}, tavro::DRAW_LINES, Picture::any,
     kInfiniteEnds, kTwoWhite, {0, 1}},
    {"nan_points", kNaNPoint, kTwoWhite, {}, tavro::DRAW_POINTS, Picture::any, kNaNPoint, kTwoWhite, {0, 1}},
    {"colours_above_one", kTri, Floats(9, 7.5f), {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::lit,
     both_windings(kTri), Floats(18, 7.5f), {}},
    {"colours_below_zero", kTri, Floats(9, -3.0f), {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::black,
     both_windings(kTri), Floats(18, -3.0f), {}},
    {"colours_nan", kTri, kAllNaN, {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::any,
     both_windings(kTri), both_windings(kAllNaN), {}},
    {"colours_infinite_wireframe", kTri, Floats(9, kInf), {0, 1, 2}, tavro::DRAW_WIREFRAME, Picture::any,
     both_windings(kTri), Floats(18, kInf), {}},
};

// Equal element by element, a NaN matching a NaN.
testing::AssertionResult same_values(const Floats& got, const Floats& want) {
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " values, expected " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i] || (std::isnan(got[i]) && std::isnan(want[i]))))
            return testing::AssertionFailure() << "value " << i << " is " << got[i] << ", expected " << want[i];
    return testing::AssertionSuccess();
}

class MeshMisuse : public testing::TestWithParam<MeshCase> {};

TEST_P(MeshMisuse, FrameIsDrawnAndCanvasStaysUsable) {
    const MeshCase& c = GetParam();
    glout.open(kSize, kSize);
    glout.setVertices(c.vertices, c.colours, c.indices, static_cast<tavro::DrawMode>(c.mode));
    const std::vector<tavro_test::DrawCall> draws = tavro_test::draws_of_refresh();
    ASSERT_EQ(frames_presented(), 1);
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(same_values(draws.back().vertices, c.kept_vertices)) << "positions";
    EXPECT_TRUE(same_values(draws.back().colours, c.kept_colours)) << "colours";
    EXPECT_EQ(draws.back().indices, c.kept_indices);
    const int lit = last_frame().count_lit();
    if (c.picture == Picture::black) {
        EXPECT_EQ(lit, 0);
    }
    if (c.picture == Picture::lit) {
        EXPECT_GT(lit, kSize * kSize / 4);
        EXPECT_EQ(last_frame().at(kSize / 2, kSize / 2).r, 255);  // clamped to full white
    }
    expect_canvas_draws();
}

INSTANTIATE_TEST_SUITE_P(Misuse, MeshMisuse, testing::ValuesIn(kMeshCases),
                         [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// The timer used again and again, and after the stream has ended.
// ---------------------------------------------------------------------------------------

TEST(TimerMisuse, ArmedManyTimesInARowLeavesOneTimerThatStops) {
    glout.open(kSize, kSize);
    for (int i = 0; i < 1000; ++i) glout.timer(1 + i % 7);
    event ev{};
    do glout >> ev;
    while (ev.type != tavro::ev_timer);  // the last timer ticks
    for (int i = 0; i < 1000; ++i) glout.timer(i % 2 ? 0 : -i);
    // Ticks already queued come first; none may follow the marker once it is read.
    tavro_test::push_key(kMarkerKey, true);
    ASSERT_TRUE(read_marker(ev));
    SDL_Delay(100);
    tavro_test::push_key(kMarkerKey + 1, true);
    do ASSERT_TRUE(glout >> ev);
    while (ev.type != tavro::ev_timer && ev.type != tavro::ev_key);
    EXPECT_EQ(ev.type, tavro::ev_key);
    EXPECT_EQ(ev.keycode, kMarkerKey + 1);
    expect_canvas_draws();
}

TEST(TimerMisuse, AfterTheStreamEndedReadsReturnAtOnceAndEmpty) {
    glout.open(kSize, kSize);
    end_stream();
    ASSERT_FALSE(static_cast<bool>(glout));
    glout.timer(1);
    SDL_Delay(50);
    for (int i = 0; i < 3; ++i) {
        event ev{1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_FALSE(static_cast<bool>(glout >> ev));
        EXPECT_EQ(ev.type, 0);
        EXPECT_EQ(ev.keycode, 0);
        EXPECT_EQ(ev.rel_y, 0);
    }
    for (int i = 0; i < 100; ++i) glout.timer(i % 3);
    glout.timer(0);
    expect_canvas_draws();
}

}  // namespace
