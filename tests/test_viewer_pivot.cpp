// The viewer's drags after a fit: they turn the mesh about its own centre and carry that
// centre with the pointer, however far from the model's origin the mesh lies; after
// reset_view() they act about the model's origin again.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "param_name.h"
#include "view_matrices.h"
#include "viewer_records.h"

namespace {

using tavro::glout;
using namespace tavro_test;  // on_screen(), Point, Pixel, frames

constexpr int kWidth = 640, kHeight = 480;
const Point kCentre = {10, 5, -3};

// A white ball of radius 1.5 about kCentre, 12 rings of 24 vertices between its poles:
// a turn about its centre leaves its outline as it was, so a fitted ball stays whole
// whatever the drag (a box's corners could come nearer and reach past the margin).
constexpr int kRings = 12, kAround = 24;

std::vector<float> ball_vertices() {
    constexpr double kPi = 3.141592653589793;
    std::vector<float> v;
    for (int ring = 0; ring <= kRings; ++ring)
        for (int i = 0; i < kAround; ++i) {
            const double up = kPi * ring / kRings, round = 2 * kPi * i / kAround;
            v.push_back(static_cast<float>(kCentre[0] + 1.5 * std::sin(up) * std::cos(round)));
            v.push_back(static_cast<float>(kCentre[1] + 1.5 * std::cos(up)));
            v.push_back(static_cast<float>(kCentre[2] + 1.5 * std::sin(up) * std::sin(round)));
        }
    return v;
}

std::vector<std::uint32_t> ball_triangles() {
    std::vector<std::uint32_t> t;
    for (std::uint32_t ring = 0; ring < kRings; ++ring)
        for (std::uint32_t i = 0; i < kAround; ++i) {
            const std::uint32_t a = ring * kAround + i, b = ring * kAround + (i + 1) % kAround;
            t.insert(t.end(), {a, b, b + kAround, a, b + kAround, a + kAround});
        }
    return t;
}

void open_with_ball() {
    glout.open(kWidth, kHeight);
    glout.lighting(false);
    const std::vector<float> vertices = ball_vertices();
    glout.setVertices(vertices, std::vector<float>(vertices.size(), 1.0f), ball_triangles(), tavro::DRAW_TRIANGLES);
    glout.rotate_abs_OC(20, -30, 10);  // a turn that lines up with no axis
}

// A drag: `buttons` pressed, the pointer moved by (rel_x, rel_y) in `steps` records,
// the buttons released.
struct Drag {
    std::vector<int> buttons;
    int rel_x, rel_y, steps;
};

void drag(const Drag& d) {
    for (int b : d.buttons) glout.mouseEventHandler(mouse(b));
    for (int i = 0; i < d.steps; ++i) glout.mouseEventHandler(mouse(0, d.rel_x / d.steps, d.rel_y / d.steps));
    for (int b : d.buttons) glout.mouseEventHandler(mouse(-b));
}

void press_key(int keycode) {
    tavro::event e{};
    e.type = tavro::ev_key;
    e.keycode = keycode;
    glout.keyEventHandler(e);
}

struct FittedDragCase {
    std::string name;
    std::function<void()> fit;  // how the view was fitted
    Drag input;
    double right, down;  // the centre's move on the screen, pixels (the pan's)
};
TAVRO_PRINT_CASE_AS_NAME(FittedDragCase)

const std::function<void()> kFitView = [] { glout.fit_view(); };

const FittedDragCase kFittedDrags[] = {
    {"FitViewLeft", kFitView, {{1}, 90, 60, 6}, 0, 0},
    {"KeyFLeft", [] { press_key('f'); }, {{1}, 90, 60, 6}, 0, 0},
    {"ThreeQuarterLeft", [] { glout.standard_view(tavro::view_three_quarter); }, {{1}, 90, 60, 6}, 0, 0},
    {"KeyTopLeftBackwards", [] { press_key('5'); }, {{1}, -120, -30, 3}, 0, 0},
    {"FitViewMiddle", kFitView, {{2}, 150, 0, 5}, 0, 0},
    {"FitViewLeftAndMiddle", kFitView, {{1, 2}, 60, 40, 4}, 0, 0},
    {"FitViewRight", kFitView, {{3}, 30, -20, 2}, 30, -20},
};

class ViewerFittedDrag : public testing::TestWithParam<FittedDragCase> {};

// The ball stays whole in the window and its centre at its place on the screen (or where
// the pan takes it): every vertex projects inside the window, the picture's ball pixels
// keep off its edges.
TEST_P(ViewerFittedDrag, TurnsTheMeshAboutItsCentre) {
    const FittedDragCase& c = GetParam();
    open_with_ball();
    c.fit();
    const Pixel centre = on_screen(kCentre);
    drag(c.input);

    const Pixel now = on_screen(kCentre);
    EXPECT_NEAR(now[0] - centre[0], c.right, 0.05) << "the centre's move right";
    EXPECT_NEAR(now[1] - centre[1], c.down, 0.05) << "the centre's move down";
    const std::vector<float> corners = ball_vertices();
    for (std::size_t i = 0; i < corners.size(); i += 3) {
        const Pixel p = on_screen({corners[i], corners[i + 1], corners[i + 2]});
        EXPECT_TRUE(p[0] >= 0 && p[0] < kWidth && p[1] >= 0 && p[1] < kHeight)
            << "vertex " << i / 3 << " at " << p[0] << ", " << p[1];
    }
    glout.refresh();
    const Frame& f = last_frame();
    f.save_png(frame_dir() + "/fitted-drag-" + c.name + ".png");
    int lit = 0, on_edge = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            if (p.r + p.g + p.b == 0) continue;
            ++lit;
            on_edge += x == 0 || y == 0 || x == f.width - 1 || y == f.height - 1;
        }
    EXPECT_GT(lit, f.width * f.height / 20) << "the ball shows large";
    EXPECT_EQ(on_edge, 0) << "pixels on the window's edges";
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerFittedDrag, testing::ValuesIn(kFittedDrags), ParamName());

// reset_view() gives the view that open() leaves, and the model's origin back as the
// point that the drags turn about.
TEST(ViewerFittedDragReset, TurnsAboutTheOriginAgain) {
    open_with_ball();
    glout.fit_view();
    glout.reset_view();
    glout.translate_abs(0, 0, -6);
    const Pixel origin = on_screen({0, 0, 0});
    const Mat before = modelview();
    drag({{1}, 90, 60, 6});
    const Pixel now = on_screen({0, 0, 0});
    EXPECT_NEAR(now[0], origin[0], 0.01);
    EXPECT_NEAR(now[1], origin[1], 0.01);
    EXPECT_NEAR(modelview()[14], before[14], 1e-5) << "the origin's depth";
    EXPECT_GT(largest_change(modelview(), before), 0.1f) << "the model turned";
}

}  // namespace
