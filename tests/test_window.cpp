// The window while the stream is read: a new size (the figures and the OpenGL state
// follow, the view and the switches stay), exposure (the frame is drawn again, no record
// arrives), the title, a fixed size, the timer's thread only while a timer is armed, and
// a reader woken by an event that another thread pushes.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_capture.h"
#include "gl_state.h"
#include "param_name.h"
#include "sdl_input.h"
#include "shown_state.h"
#include "view_matrices.h"

// After GoogleTest: Xlib defines None and Bool as macros, names that GoogleTest uses.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#undef None
#undef Bool

namespace {

using tavro::glout;

using tavro_test::gl_floats;
using tavro_test::gl_ints;

// A lit, culled square of two triangles, turned and moved in front of the eye.
void open_with_square() {
    glout.open(640, 480);
    glout.setVertices({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0},
                      {0, 1, 2, 0, 2, 3}, tavro::DRAW_TRIANGLES);
    glout.lighting(true);
    glout.translate_abs(0, 0, -4);
    glout.rotate_abs_OC(20, 30, 0);
    glout.refresh();
}

void push_expose() {
    SDL_Event e{};
    e.type = SDL_VIDEOEXPOSE;
    tavro_test::push(e);
}

// Reads the next record other than the pointer's (a new window under the pointer may
// report motion first), which must be the press of `key`: what the window did meanwhile
// delivered nothing of its own.
void expect_next_record_is_key(int key) {
    tavro::event ev{};
    do {
        glout >> ev;
    } while (ev.type == tavro::ev_mouse);
    EXPECT_EQ(ev.type, tavro::ev_key);
    EXPECT_EQ(ev.keycode, key);
}

// Width and height of a PNG file, from its header.
std::pair<int, int> png_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {be32(16), be32(20)};
}

struct ResizeCase {
    const char* name;
    int w, h;               // the size that the window manager gives
    int width, height;      // the size that the canvas takes
};
TAVRO_PRINT_CASE_AS_NAME(ResizeCase)

const ResizeCase kResizes[] = {
    {"Smaller", 320, 200, 320, 200},
    {"Larger", 900, 700, 900, 700},
    {"Portrait", 300, 600, 300, 600},
    {"OnePixelHigh", 640, 1, 640, 1},
    {"OnePixelWide", 1, 480, 1, 480},
    {"ZeroKeepsTheSize", 0, 0, 640, 480},
    {"ZeroHighKeepsTheSize", 640, 0, 640, 480},
};

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, FiguresFollowTheSizeAndTheViewStays) {
    const ResizeCase& c = GetParam();
    open_with_square();
    const std::vector<float> view = gl_floats(GL_MODELVIEW_MATRIX, 16);

    tavro_test::push_resize(c.w, c.h);
    tavro_test::push_key('a', true);
    expect_next_record_is_key('a');

    EXPECT_EQ(glout.width(), c.width);
    EXPECT_EQ(glout.height(), c.height);
    EXPECT_EQ(gl_ints(GL_VIEWPORT, 4), (std::vector<int>{0, 0, c.width, c.height}));
    const std::vector<float> projection = gl_floats(GL_PROJECTION_MATRIX, 16);
    EXPECT_NEAR(projection[5] / projection[0], static_cast<double>(c.width) / c.height, 1e-4);  // nothing stretched
    EXPECT_EQ(gl_floats(GL_MODELVIEW_MATRIX, 16), view);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));

    // The picture at the new size was presented at once; the square still shows in it.
    const tavro_test::Frame& frame = tavro_test::last_frame();
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    if (c.width >= 100 && c.height >= 100) {
        EXPECT_GT(frame.count_lit(), c.width * c.height / 50);
    }

    const std::string path = tavro_test::frame_dir() + "/resize-" + c.name + ".png";
    ASSERT_TRUE(glout.screenshot(path));
    EXPECT_EQ(png_size(path), std::make_pair(c.width, c.height));

    // The mode stays (in the frame drawn after the picture's own, which the next refresh
    // presents as it is); the pixel operations turn and move by the new size's figures;
    // the inverse is still that of the view.
    glout.refresh();
    EXPECT_EQ(tavro_test::mode_drawn(), tavro::DRAW_TRIANGLES);
    const tavro_test::ViewFigures f = tavro_test::measured_view_figures();
    const double pi = 3.141592653589793;
    EXPECT_NEAR(f.fovy, 45, 1e-4);
    EXPECT_NEAR(f.fovx, std::atan(std::tan(45 * pi / 180) * c.width / c.height) * 180 / pi, 1e-4);
    const double per_pixel = 2 * std::tan(45.0 / 180 * pi / 2) / c.height;
    EXPECT_NEAR(f.distance_per_pixel, per_pixel, per_pixel * 1e-4);
    tavro_test::expect_inverse_acts(1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Window, Resize, ::testing::ValuesIn(kResizes), tavro_test::ParamName());

// A burst of sizes (a border being dragged) ends at the last one; back to the first size
// the picture is the one before.
TEST(Resize, ABurstEndsAtTheLastSizeAndComesBack) {
    open_with_square();
    const tavro_test::Frame before = tavro_test::last_frame();
    tavro_test::push_resize(200, 150);
    tavro_test::push_resize(640, 1);
    tavro_test::push_resize(640, 480);
    tavro_test::push_key('a', true);
    expect_next_record_is_key('a');
    EXPECT_EQ(glout.width(), 640);
    EXPECT_EQ(glout.height(), 480);
    const tavro_test::Frame& after = tavro_test::last_frame();
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    EXPECT_EQ(after.rgb, before.rgb);
}

// open_with_square, then the events that the new window reports itself are read (its own
// exposure among them: SDL moves the last exposure behind everything queued before it).
void open_and_settle() {
    open_with_square();
    tavro_test::push_key('m', true);
    expect_next_record_is_key('m');
}

TEST(Exposure, DrawsTheFrameAgainWithoutARecord) {
    open_and_settle();
    const tavro_test::Frame before = tavro_test::last_frame();
    const int presented = tavro_test::frames_presented();
    push_expose();
    tavro_test::push_key('a', true);
    expect_next_record_is_key('a');
    EXPECT_GE(tavro_test::frames_presented(), presented + 1);
    EXPECT_EQ(tavro_test::last_frame().rgb, before.rgb);
}

// Damage reported before a frame is presented is answered by that frame.
TEST(Exposure, AFrameAnswersTheDamageReportedBeforeIt) {
    open_and_settle();
    push_expose();
    glout.refresh();
    const int presented = tavro_test::frames_presented();
    tavro_test::push_key('a', true);
    expect_next_record_is_key('a');
    EXPECT_EQ(tavro_test::frames_presented(), presented);
}

struct TitleCase {
    const char* name;
    const char* title;  // given to title(); null: no call
    const char* shown;  // the window's caption
};
TAVRO_PRINT_CASE_AS_NAME(TitleCase)

const TitleCase kTitles[] = {
    {"ProgramName", nullptr, "test_window"},
    {"OwnTitle", "torus.obj - tavro-view", "torus.obj - tavro-view"},
    {"EmptyMeansProgramName", "", "test_window"},
};

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, BeforeAndAfterOpen) {
    const TitleCase& c = GetParam();
    if (c.title) glout.title(c.title);
    glout.open(64, 48);
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, c.shown);
    glout.title("changed");
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "changed");
}

INSTANTIATE_TEST_SUITE_P(Window, Title, ::testing::ValuesIn(kTitles), tavro_test::ParamName());

// What the window tells the window manager about its size (WM_NORMAL_HINTS): a fixed
// window asks for the same smallest and largest size.
bool window_manager_may_resize() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_GT(SDL_GetWMInfo(&info), 0);
    XSizeHints hints{};
    long supplied = 0;
    const Window w = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    info.info.x11.lock_func();
    const Status got = XGetWMNormalHints(info.info.x11.display, w, &hints, &supplied);
    info.info.x11.unlock_func();
    const bool fixed = got && (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                       hints.min_width == hints.max_width && hints.min_height == hints.max_height;
    return !fixed;
}

TEST(FixedSize, ResizableUnlessAskedNot) {
    glout.open(64, 48);
    EXPECT_TRUE(window_manager_may_resize());
    glout.resizable(false);
    EXPECT_FALSE(window_manager_may_resize());
    EXPECT_EQ(glout.width(), 64);
    EXPECT_EQ(glout.height(), 48);
    glout.resizable(true);
    EXPECT_TRUE(window_manager_may_resize());
}

// The threads of the process.
int thread_count() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) n += task.is_directory();
    return n;
}

// Waits up to a second for the process to have `n` threads: a thread that has been joined
// may stay listed for a moment while the system takes it down.
int thread_count_settling_at(int n) {
    for (int tries = 0; tries < 100 && thread_count() != n; ++tries) SDL_Delay(10);
    return thread_count();
}

// A program without a timer has no thread waking up for it: the ticks have a thread of
// their own only while the timer is armed, and SDL's timer service (a thread that classic
// SDL 1.2 wakes every millisecond, armed timer or not) is never started.
TEST(TimerThread, RunsOnlyWhileATimerIsArmed) {
    const int idle = thread_count();
    glout.timer(30);
    EXPECT_EQ(thread_count(), idle + 1);
    tavro::event ev{};
    glout >> ev;
    EXPECT_EQ(ev.type, tavro::ev_timer);
    glout.timer(0);
    EXPECT_EQ(thread_count_settling_at(idle), idle);
    glout.timer(30);  // and again
    glout >> ev;
    EXPECT_EQ(ev.type, tavro::ev_timer);
    EXPECT_EQ(thread_count(), idle + 1);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_TIMER));
}

// The reader sleeps on the display connection; a push from another thread wakes it.
TEST(Waiting, AnEventPushedByAnotherThreadWakesTheReader) {
    open_with_square();
    tavro::event ev{};
    while (glout.pending()) glout >> ev;  // what the window itself reported at first
    std::thread other([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tavro_test::push_key('z', true);
    });
    expect_next_record_is_key('z');
    other.join();
}

}  // namespace
