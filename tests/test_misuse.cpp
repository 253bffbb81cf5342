// Misuse that must neither crash nor spoil the canvas: operations before open(), open()
// twice or with sizes below one pixel, meshes with empty or non-finite arrays, the timer
// and show() after the event stream has ended. Every case ends by drawing a frame.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "canvas_peer.h"
#include "frame_capture.h"
#include "sdl_input.h"

namespace {

using P = tavro::GLcanvasTestPeer;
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

bool inverse_is_zero() {
    for (int i = 0; i < 16; ++i)
        if (P::InvProjMat()[i] != 0) return false;
    return true;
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
// Every public operation before open(): nothing drawn, no GL touched, the view untouched;
// what is stored (mesh, mode, lighting choice, held buttons) is kept and used by open().
// ---------------------------------------------------------------------------------------

struct BeforeOpenCase {
    std::string name;
    std::function<void()> misuse;
    std::function<void()> expect_before_open;
    std::function<void()> expect_after_open;  // right after open(), before anything else
};

void nothing_changed() {
    EXPECT_EQ(frames_presented(), 0);
    EXPECT_EQ(P::Width(), 0);
    EXPECT_TRUE(inverse_is_zero());
}

void after_open_identity_view() {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(P::InvProjMat()[i], i % 5 == 0 ? 1 : 0) << i;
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
     [] {
         nothing_changed();
         EXPECT_TRUE(P::LeftButtonHeldDown());
     },
     [] {
         after_open_identity_view();
         EXPECT_TRUE(P::LeftButtonHeldDown());
     }},
    {"setVertices_triangles_lit",
     [] {
         glout.lighting(true);
         set_triangle(0.5f);
     },
     [] {
         nothing_changed();
         EXPECT_EQ(P::Mode(), tavro::DRAW_TRIANGLES);
         EXPECT_EQ(P::Vertices().size(), 18u);
         EXPECT_TRUE(P::Lighting());
     },
     [] {
         EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
         EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
         glout.refresh();  // the mesh given before open() is drawn
         EXPECT_GT(last_frame().count_lit(), kSize * kSize / 4);
     }},
    {"setVertices_lines",
     [] { glout.setVertices({0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 1}, tavro::DRAW_LINES); },
     [] {
         nothing_changed();
         EXPECT_EQ(P::Indices(), (std::vector<std::uint32_t>{0, 1}));
     },
     after_open_identity_view},
    {"lighting",
     [] { glout.lighting(true); },
     [] {
         nothing_changed();
         EXPECT_TRUE(P::Lighting());
     },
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
// open() again, and sizes below one pixel.
// ---------------------------------------------------------------------------------------

struct OpenCase {
    std::string name;
    int first_w, first_h;    // 0: no first open
    int second_w, second_h;  // the open() under test
    int frame_w, frame_h;    // the frame it draws
};

const OpenCase kOpenCases[] = {
    {"once_zero_size", 0, 0, 0, 0, 1, 1},
    {"once_negative_width", 0, 0, -5, 10, 1, 10},
    {"twice_same_size", 64, 64, 64, 64, 64, 64},
    {"twice_other_size", 64, 64, 100, 50, 100, 50},
    {"twice_second_zero", 64, 64, 0, 30, 1, 30},
};

class OpenMisuse : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenMisuse, WindowIsMadeAnewAndKeepsTheMesh) {
    const OpenCase& c = GetParam();
    if (c.first_w) {
        glout.open(c.first_w, c.first_h);
        glout.lighting(true);
        set_triangle();
        glout.translate_abs(0, 0, -1);
    }
    glout.open(c.second_w, c.second_h);
    EXPECT_EQ(P::Width(), c.frame_w);
    EXPECT_EQ(P::Height(), c.frame_h);
    EXPECT_TRUE(std::isfinite(P::fovx()));
    EXPECT_TRUE(std::isfinite(P::DistancePerPixel()));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(P::InvProjMat()[i], i % 5 == 0 ? 1 : 0) << i;
    // After a second open the mesh and the lighting choice carry over to the new context.
    EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_LIGHTING)), c.first_w != 0);
    glout.refresh();
    EXPECT_EQ(last_frame().width, c.frame_w);
    EXPECT_EQ(last_frame().height, c.frame_h);
    if (c.first_w) {
        EXPECT_GT(last_frame().count_lit(), 0) << "the kept mesh is not drawn";
    }
    set_triangle();
    glout.refresh();
    EXPECT_GT(last_frame().at(c.frame_w / 2, c.frame_h / 2).r, 0);
}

INSTANTIATE_TEST_SUITE_P(Misuse, OpenMisuse, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Meshes that make no sense: no crash, a frame drawn, the canvas usable afterwards.
// ---------------------------------------------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Picture { black, lit, any };

struct MeshCase {
    std::string name;
    std::vector<float> vertices, colours;
    std::vector<std::uint32_t> indices;
    int mode;
    Picture picture;
};

const std::vector<float> kTri = {-1, -1, -2, 1, -1, -2, 0, 1, -2};
const std::vector<float> kWhite(9, 1.0f);

const MeshCase kMeshCases[] = {
    {"empty_points", {}, {}, {}, tavro::DRAW_POINTS, Picture::black},
    {"empty_lines", {}, {}, {}, tavro::DRAW_LINES, Picture::black},
    {"empty_triangles", {}, {}, {}, tavro::DRAW_TRIANGLES, Picture::black},
    {"empty_wireframe", {}, {}, {}, tavro::DRAW_WIREFRAME, Picture::black},
    {"empty_mode_minus_one", {}, {}, {}, -1, Picture::black},
    {"indices_without_vertices", {}, {}, {0, 1, 2, 0, 1}, tavro::DRAW_TRIANGLES, Picture::black},
    {"nan_corner_triangles", {kNaN, -1, -2, 1, -1, -2, 0, 1, -2}, kWhite, {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::any},
    {"all_nan_wireframe", std::vector<float>(9, kNaN), kWhite, {0, 1, 2}, tavro::DRAW_WIREFRAME, Picture::any},
    {"infinite_corner_triangles", {-1, -1, -2, kInf, -1, -2, 0, 1, -kInf}, kWhite, {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::any},
    {"infinite_lines", {-kInf, 0, -2, kInf, 0, -2}, {1, 1, 1, 1, 1, 1}, {0, 1}, tavro::DRAW_LINES, Picture::any},
    {"nan_points", {kNaN, kNaN, kNaN, 0, 0, -2}, {1, 1, 1, 1, 1, 1}, {}, tavro::DRAW_POINTS, Picture::any},
    {"colours_above_one", kTri, std::vector<float>(9, 7.5f), {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::lit},
    {"colours_below_zero", kTri, std::vector<float>(9, -3.0f), {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::black},
    {"colours_nan", kTri, std::vector<float>(9, kNaN), {0, 1, 2}, tavro::DRAW_TRIANGLES, Picture::any},
    {"colours_infinite_wireframe", kTri, std::vector<float>(9, kInf), {0, 1, 2}, tavro::DRAW_WIREFRAME, Picture::any},
};

class MeshMisuse : public testing::TestWithParam<MeshCase> {};

TEST_P(MeshMisuse, FrameIsDrawnAndCanvasStaysUsable) {
    const MeshCase& c = GetParam();
    glout.open(kSize, kSize);
    glout.setVertices(c.vertices, c.colours, c.indices, static_cast<tavro::DrawMode>(c.mode));
    glout.refresh();
    ASSERT_EQ(frames_presented(), 1);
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
// The timer and show() used again and again, and after the stream has ended.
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

TEST(ShowMisuse, AfterTheStreamEndedDrawsOneFrameAndReturns) {
    glout.open(kSize, kSize);
    set_triangle();
    end_stream();
    ASSERT_EQ(frames_presented(), 0);
    glout.show();
    EXPECT_EQ(frames_presented(), 1);
    EXPECT_GT(last_frame().count_lit(), 0);
    glout.show();  // and again
    EXPECT_EQ(frames_presented(), 2);
}

}  // namespace
