// The interactive viewer: mouseEventHandler's button and motion tables, keyEventHandler's
// key table and the keys that viewer_keys() lists, and show()'s event loop with its keys.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "param_name.h"
#include "scratch_dir.h"
#include "view_matrices.h"
#include "viewer_records.h"
#include "frame_capture.h"
#include "sdl_input.h"
#include "shown_state.h"
#include "stream_reading.h"

namespace {

using tavro::glout;
using namespace tavro_test;  // modelview(), expect_near(), frames, input, shown state

void handle_buttons(const std::vector<int>& buttons) {
    for (int b : buttons) glout.mouseEventHandler(mouse(b));
}

// The held buttons as the next motion shows them (this resets the view: read it first).
std::array<bool, 3> held() { return held_buttons(); }

// A start that is not lined up with the axes, so that every turn shows.
void start_view() {
    glout.open(640, 480);
    glout.translate_abs(0, 0, -6);
    glout.rotate_abs_OC(20, -30, 10);
}

// ---- Motion table --------------------------------------------------------------------
// What a drag does as the user sees it: where points of the model go in the eye's space
// and on the screen, worked out here from the turn and the pan the drag should make.

constexpr double kPi = 3.141592653589793;

// A turn as the user sees it: degrees about the viewer's x (right), y (up) and z (towards
// the viewer) directions, counter-clockwise seen from their tips; its length is the angle
// turned, its direction the axis.
using Turn = Point;

enum class Pivot { origin, eye };  // the point that keeps its place while the model turns

struct Seen {
    Turn turn;
    Pivot about;
    double right, down;  // then the model origin's move on the screen, in pixels
};

const Seen kStill = {{0, 0, 0}, Pivot::origin, 0, 0};

Seen turned_about_origin(const Turn& turn) { return {turn, Pivot::origin, 0, 0}; }
Seen turned_about_eye(const Turn& turn) { return {turn, Pivot::eye, 0, 0}; }
Seen panned(double right, double down) { return {{0, 0, 0}, Pivot::origin, right, down}; }

struct Drag {
    std::vector<int> pressed;  // buttons pressed (and released) before the motion
    int rel_x, rel_y;          // the pointer's motion, pixels right and down
};

struct MotionCase {
    std::string name;
    Drag input;
    Seen expected;
};
TAVRO_PRINT_CASE_AS_NAME(MotionCase)

// The turn of a drag of the left and right buttons together: the view turns by its field
// of view for a drag across the whole window, 45 degrees over its height and fovx over its
// width (640 x 480 pixels), so that the scene goes the pointer's way.
Turn eye_turn(int rel_x, int rel_y) { return {-45.0 * rel_y / 480, -fovx_of(640, 480) * rel_x / 640, 0}; }

const MotionCase kMotions[] = {
    // Left: the model turns about its origin, half a degree per pixel, about the screen's
    // line across the drag; its near side goes the pointer's way.
    {"LeftHorizontal", {{1}, 10, 0}, turned_about_origin({0, 5, 0})},
    {"LeftVertical", {{1}, 0, 10}, turned_about_origin({5, 0, 0})},
    {"LeftOddPixels", {{1}, 7, -3}, turned_about_origin({-1.5, 3.5, 0})},
    // Middle: the model rolls about the viewing axis, half a degree per pixel of
    // horizontal motion, clockwise on the screen for a drag to the right.
    {"MiddleHorizontal", {{2}, 10, 0}, turned_about_origin({0, 0, -5})},
    {"MiddleLeftwards", {{2}, -6, 0}, turned_about_origin({0, 0, 3})},
    {"MiddleVerticalRollsZero", {{2}, 0, 10}, kStill},
    // Right: the model origin follows the pointer on the screen.
    {"RightVertical", {{3}, 0, 10}, panned(0, 10)},
    {"RightDiagonal", {{3}, 5, -4}, panned(5, -4)},
    // Left and right: the view turns about the eye.
    {"LeftRight", {{1, 3}, 10, 6}, turned_about_eye(eye_turn(10, 6))},
    {"LeftRightAcrossTheWidth", {{1, 3}, 640, 0}, turned_about_eye(eye_turn(640, 0))},
    {"LeftRightIgnoresMiddle", {{1, 2, 3}, 10, 6}, turned_about_eye(eye_turn(10, 6))},
    // Left and middle: the turn and the roll, both about the model origin.
    {"LeftMiddle", {{1, 2}, 4, 2}, turned_about_origin({1, 2, -2})},
    // Middle and right: the roll, then the origin follows the pointer.
    {"MiddleRight", {{2, 3}, 4, 2}, {{0, 0, -2}, Pivot::origin, 4, 2}},
    {"NoButton", {{}, 10, 10}, kStill},
    {"ReleasedButton", {{1, -1}, 10, 10}, kStill},
};

Point plus(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point times(double k, const Point& a) { return {k * a[0], k * a[1], k * a[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Point& a) { return std::sqrt(dot(a, a)); }
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// v turned by `turn` about the line through 0 (Rodrigues' formula).
Point turned(const Turn& turn, const Point& v) {
    const double degrees = length(turn);
    if (degrees == 0) return v;
    const Point axis = times(1 / degrees, turn);
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return plus(plus(times(c, v), times(s, cross(axis, v))), times((1 - c) * dot(axis, v), axis));
}

// The point that keeps its place while the model turns, in eye coordinates, the model
// origin standing at `origin` before the motion.
Point pivot_of(const Seen& seen, const Point& origin) {
    return seen.about == Pivot::origin ? origin : Point{0, 0, 0};
}

// Where the motion `seen` takes the point at eye coordinates p, the model origin standing
// at eye coordinates `origin` before it: the turn about the pivot, then the pan at the
// origin's depth.
Point moved(const Seen& seen, const Point& origin, const Point& p) {
    const Point pivot = pivot_of(seen, origin);
    const Point q = plus(turned(seen.turn, minus(p, pivot)), pivot);
    const double depth = -plus(turned(seen.turn, minus(origin, pivot)), pivot)[2];
    const double unit = depth / pixels_per_unit(480);  // the model units of a pixel there
    return plus(q, {seen.right * unit, -seen.down * unit, 0});
}

// How far from where `turn` takes it a point `reach` units from the pivot may be when the
// handler makes the turn as turns about two or three of the viewer's axes, one after the
// other: their second-order difference, the products of their angles in radians (nothing
// for a turn about one axis), and the rounding of floats.
double turn_tolerance(const Turn& turn, double reach) {
    const Point r = times(kPi / 180, turn);
    return 1e-5 + (std::fabs(r[0] * r[1]) + std::fabs(r[0] * r[2]) + std::fabs(r[1] * r[2])) * reach;
}

// Points of the model that show its motion, in model coordinates: its origin and the
// points a unit from it right of, above and in front of it as the view stands now (a
// left drag carries the one in front the pointer's way; a roll turns the other two on
// the screen).
std::vector<Point> probes() {
    const Mat to_model = inverse();
    const Point origin = transformed(modelview(), {0, 0, 0});
    std::vector<Point> points;
    for (const Point& offset : {Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}, Point{0, 0, 1}})
        points.push_back(transformed(to_model, plus(origin, offset)));
    return points;
}

// The eye's position in model coordinates.
Point eye_in_model() { return transformed(inverse(), {0, 0, 0}); }

void expect_same_point(const Point& actual, const Point& expected, double tolerance, const std::string& what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " coordinate " << k;
}

// The view before a drag: the model-view matrix, the model origin in eye coordinates and
// on the screen, and the eye in model coordinates.
struct Before {
    Mat modelview;
    Point origin;
    Pixel origin_seen;
    Point eye;
};

Before view_before() {
    return {modelview(), transformed(modelview(), {0, 0, 0}), on_screen({0, 0, 0}), eye_in_model()};
}

// Each of the model points `points` is now where `seen` takes it, in the eye's space and
// on the screen.
void expect_moved(const Seen& seen, const Before& before, const std::vector<Point>& points) {
    const Mat mv = modelview();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point from = transformed(before.modelview, points[i]), to = moved(seen, before.origin, from);
        const double tolerance = turn_tolerance(seen.turn, length(minus(from, pivot_of(seen, before.origin))));
        const std::string what = "probe " + std::to_string(i);
        expect_same_point(transformed(mv, points[i]), to, tolerance, what + " in eye coordinates");
        const Pixel shown = on_screen(points[i]), want = seen_at(to, 640, 480);
        const double pixels = 0.01 + tolerance * pixels_per_unit(480) / -to[2];
        EXPECT_NEAR(shown[0], want[0], pixels) << what << " on the screen, x";
        EXPECT_NEAR(shown[1], want[1], pixels) << what << " on the screen, y";
    }
}

// The pivot kept its place: the eye its position in model coordinates; or the model
// origin its depth and its place on the screen, but for the pan.
void expect_pivot_kept(const Seen& seen, const Before& before) {
    if (seen.about == Pivot::eye) {
        expect_same_point(eye_in_model(), before.eye, 1e-4, "the eye in model coordinates");
        return;
    }
    const Pixel now = on_screen({0, 0, 0});
    EXPECT_NEAR(now[0] - before.origin_seen[0], seen.right, 0.01) << "the origin's move right";
    EXPECT_NEAR(now[1] - before.origin_seen[1], seen.down, 0.01) << "the origin's move down";
    EXPECT_NEAR(transformed(modelview(), {0, 0, 0})[2], before.origin[2], 1e-5) << "the origin's depth";
}

bool moves(const Seen& seen) { return length(seen.turn) > 0 || seen.right != 0 || seen.down != 0; }

class ViewerMotion : public testing::TestWithParam<MotionCase> {};

// Every point of the model goes where the turn and the pan take it, in the eye's space
// and on the screen; the pivot keeps its place; a drag that should move nothing leaves
// the view exactly as it was; and later transforms still move the model along the
// viewer's axes.
TEST_P(ViewerMotion, MovesTheModelAsSeen) {
    const MotionCase& c = GetParam();
    start_view();
    handle_buttons({-1, -2, -3});  // none held from an earlier test in this process
    const Before before = view_before();
    const std::vector<Point> points = probes();

    handle_buttons(c.input.pressed);
    glout.mouseEventHandler(mouse(0, c.input.rel_x, c.input.rel_y));

    expect_moved(c.expected, before, points);
    expect_pivot_kept(c.expected, before);
    if (!moves(c.expected)) {
        EXPECT_EQ(largest_change(modelview(), before.modelview), 0);
    }
    expect_inverse_acts(1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerMotion, testing::ValuesIn(kMotions),
                         tavro_test::ParamName());

TEST(ViewerMotion, WholeHeightTurnsTheViewByFovy) {
    start_view();
    handle_buttons({1, 3});
    glout.mouseEventHandler(mouse(0, 0, -480));  // up across the whole window
    const Mat mv = modelview();
    start_view();
    glout.rotate_abs_Viewer(45, 0, 0);
    expect_near(modelview(), mv, 1e-6f, "model-view");
}

// ---- Button table --------------------------------------------------------------------

struct ButtonCase {
    std::string name;
    std::vector<int> buttons;  // presses (positive) and releases (negative), in order
    std::array<bool, 3> held;  // left, middle, right afterwards
};

const ButtonCase kButtons[] = {
    {"PressLeft", {1}, {true, false, false}},
    {"PressMiddle", {2}, {false, true, false}},
    {"PressRight", {3}, {false, false, true}},
    {"PressAll", {1, 2, 3}, {true, true, true}},
    {"PressRelease", {1, -1}, {false, false, false}},
    {"ReleaseMiddleOnly", {1, 2, 3, -2}, {true, false, true}},
    {"PressTwiceReleaseOnce", {3, 3, -3}, {false, false, false}},
    {"ReleaseTwice", {1, -1, -1}, {false, false, false}},
    {"ReleaseWithoutPress", {-1, -2, -3}, {false, false, false}},
    {"PressAfterRelease", {-2, 2}, {false, true, false}},
    {"WheelAndExtraButtonsLeaveFlags", {1, 2, 3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8}, {true, true, true}},
    {"ExtraButtonsSetNothing", {6, 7, 8, 9}, {false, false, false}},
};

class ViewerButtons : public testing::TestWithParam<ButtonCase> {};

TEST_P(ViewerButtons, HeldFlags) {
    glout.open(640, 480);
    handle_buttons(GetParam().buttons);
    EXPECT_EQ(held(), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerButtons, testing::ValuesIn(kButtons),
                         tavro_test::ParamName());

TEST(ViewerButtons, ReleaseClearsAFlagSetBeforeOpen) {
    glout.open(640, 480);
    handle_buttons({1, 2, 3});
    glout.open(320, 240);
    EXPECT_EQ(held(), (std::array<bool, 3>{true, true, true}));
    handle_buttons({-1, -2, -3});
    EXPECT_EQ(held(), (std::array<bool, 3>{false, false, false}));
}

// ---- Wheel ----------------------------------------------------------------------------

struct WheelCase {
    std::string name;
    std::vector<int> buttons;
    float distance;  // the model origin's distance from the eye afterwards
};

const WheelCase kWheel[] = {
    {"UpComesNearer", {4}, 5},
    {"DownGoesFarther", {5}, 7},
    {"ReleaseDoesNothing", {-4, -5}, 6},
    {"TwoNotchesUp", {4, -4, 4, -4}, 4},
    {"UpAndDown", {4, -4, 5, -5, 5, -5}, 7},
    {"SixUpReachTheEye", {4, 4, 4, 4, 4, 4}, 0},
    {"SevenUpGoBehind", {4, 4, 4, 4, 4, 4, 4}, -1},
    {"ExtraButtonsDoNothing", {6, -6, 7, -7}, 6},
};

class ViewerWheel : public testing::TestWithParam<WheelCase> {};

TEST_P(ViewerWheel, MovesAlongTheViewingAxis) {
    start_view();
    const Mat start = modelview();
    handle_buttons(GetParam().buttons);
    const Mat mv = modelview();
    EXPECT_NEAR(-mv[14], GetParam().distance, 1e-5);
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13}) EXPECT_NEAR(mv[k], start[k], 1e-6) << k;
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerWheel, testing::ValuesIn(kWheel),
                         tavro_test::ParamName());

// ---- Records of other kinds ----------------------------------------------------------

struct OtherKindCase {
    std::string name;
    int type;
};

const OtherKindCase kOtherKinds[] = {{"Key", tavro::ev_key}, {"Timer", tavro::ev_timer}, {"Zero", 0}};

class ViewerOtherKinds : public testing::TestWithParam<OtherKindCase> {};

TEST_P(ViewerOtherKinds, ChangeNothing) {
    start_view();
    handle_buttons({2});
    const Mat mv = modelview();
    for (int button : {1, -2, 3, 4, 5, 0}) {
        tavro::event e = mouse(button, 25, -15);
        e.type = GetParam().type;
        e.keycode = 108;
        glout.mouseEventHandler(e);
    }
    expect_near(modelview(), mv, 0, "model-view");
    const Mat probed = after_inverse_readers();
    start_view();
    expect_near(after_inverse_readers(), probed, 0, "model-view after transforms that read the inverse");
    EXPECT_EQ(held(), (std::array<bool, 3>{false, true, false}));
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerOtherKinds, testing::ValuesIn(kOtherKinds),
                         tavro_test::ParamName());

// ---- show() ---------------------------------------------------------------------------

// A grey square from (-1, -1) to (1, 1) in the plane z = 0, facing the viewer.
void set_square(tavro::DrawMode mode) {
    glout.setVertices({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, std::vector<float>(12, 0.8f),
                      mode == tavro::DRAW_LINES ? std::vector<std::uint32_t>{0, 1, 1, 2, 2, 3, 3, 0}
                                                : std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3},
                      mode);
}

void open_with_square(tavro::DrawMode mode) {
    glout.open(640, 480);
    set_square(mode);
}

// Takes out whatever SDL queued while the window was made, so that the test's own records
// are the only ones that show() reads.
void drain_sdl_queue() {
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) {
    }
}

// One record of input for show(), as SDL reports it.
struct Input {
    enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion, Tick } kind;
    int a = 0, b = 0;  // key or button number; or the motion's rel_x, rel_y
};

void push(const Input& in) {
    switch (in.kind) {
    case Input::KeyDown: tavro_test::push_key(in.a, true); break;
    case Input::KeyUp: tavro_test::push_key(in.a, false); break;
    case Input::ButtonDown: tavro_test::push_button(in.a, true, 320, 240); break;
    case Input::ButtonUp: tavro_test::push_button(in.a, false, 320, 240); break;
    case Input::Motion: tavro_test::push_motion(320, 240, in.a, in.b); break;
    case Input::Tick: tavro_test::push_user(SDL_USEREVENT, 1234); break;
    }
}

// The record that show() reads for one input.
tavro::event record_of(const Input& in) {
    tavro::event e{};
    switch (in.kind) {
    case Input::KeyDown: e = {in.a, 0, 0, 0, 0, tavro::ev_key, 0, 0}; break;
    case Input::KeyUp: e = {-in.a, 0, 0, 0, 0, tavro::ev_key, 0, 0}; break;
    case Input::ButtonDown: e = {0, 320, 240, in.a, 0, tavro::ev_mouse, 0, 0}; break;
    case Input::ButtonUp: e = {0, 320, 240, -in.a, 0, tavro::ev_mouse, 0, 0}; break;
    case Input::Motion: e = {0, 320, 240, 0, 0, tavro::ev_mouse, in.a, in.b}; break;
    case Input::Tick: e = {0, 0, 0, 0, 1234, tavro::ev_timer, 0, 0}; break;
    }
    return e;
}

// Pushes the window's close request when show() presents its frame number `frame`
// (counted from 1 for the frame that show() draws first).
void close_at_frame(int frame) {
    const int at = tavro_test::frames_presented() + frame;
    tavro_test::on_present([at](int presented) {
        if (presented == at) tavro_test::push_quit();
    });
}

// Runs show() over the given records, all waiting in SDL's queue before it starts, and
// closes the window once show() has presented the frame after them (its first frame when
// there are none): a viewer that drew one frame per record would still have records
// waiting then. Returns the number of frames show() presented.
int run_show(const std::vector<Input>& records) {
    drain_sdl_queue();
    for (const Input& in : records) push(in);
    const int before = tavro_test::frames_presented();
    close_at_frame(records.empty() ? 1 : 2);
    glout.show();
    tavro_test::on_present({});
    return tavro_test::frames_presented() - before;
}

const Input kL{Input::KeyDown, 'l'}, kLUp{Input::KeyUp, 'l'};
const Input kW{Input::KeyDown, 'w'}, kWUp{Input::KeyUp, 'w'};

struct ShowCase {
    std::string name;
    std::vector<Input> records;
    tavro::DrawMode mode;
    bool lighting_switch;
    bool gl_lighting;
};

const ShowCase kShows[] = {
    {"CloseAtOnce", {}, tavro::DRAW_TRIANGLES, true, true},
    {"LOff", {kL}, tavro::DRAW_TRIANGLES, false, false},
    {"LOffOn", {kL, kLUp, kL, kLUp}, tavro::DRAW_TRIANGLES, true, true},
    {"ReleasesOnly", {kLUp, kWUp}, tavro::DRAW_TRIANGLES, true, true},
    {"OtherKeys", {{Input::KeyDown, 'k'}, {Input::KeyUp, 'k'}, {Input::KeyDown, 'q'}},
     tavro::DRAW_TRIANGLES, true, true},
    {"Wireframe", {kW}, tavro::DRAW_WIREFRAME, true, false},
    {"WireframeAndBack", {kW, kWUp, kW}, tavro::DRAW_TRIANGLES, true, true},
    {"LInWireframe", {kW, kL}, tavro::DRAW_WIREFRAME, false, false},
    {"LInWireframeThenBack", {kW, kL, kW}, tavro::DRAW_TRIANGLES, false, false},
    {"LTwiceInWireframeThenBack", {kW, kL, kL, kW}, tavro::DRAW_TRIANGLES, true, true},
    {"MouseAndTicks",
     {{Input::ButtonDown, 1}, {Input::Motion, 5, 3}, {Input::ButtonUp, 1}, {Input::Tick}, {Input::Tick}},
     tavro::DRAW_TRIANGLES, true, true},
};

class ViewerShow : public testing::TestWithParam<ShowCase> {};

TEST_P(ViewerShow, KeysAndOneFramePerBatch) {
    const ShowCase& c = GetParam();
    open_with_square(tavro::DRAW_TRIANGLES);
    const int frames = run_show(c.records);
    EXPECT_EQ(frames, c.records.empty() ? 1 : 2);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.gl_lighting);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(static_cast<bool>(glout));
    EXPECT_EQ(mode_drawn(), c.mode);
    EXPECT_EQ(lighting_shown(), c.lighting_switch);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShow, testing::ValuesIn(kShows),
                         tavro_test::ParamName());

struct FixedModeCase {
    std::string name;
    tavro::DrawMode mode;
};

const FixedModeCase kFixedModes[] = {{"Points", tavro::DRAW_POINTS}, {"Lines", tavro::DRAW_LINES}};

class ViewerShowFixedMode : public testing::TestWithParam<FixedModeCase> {};

TEST_P(ViewerShowFixedMode, WChangesNothing) {
    open_with_square(GetParam().mode);
    EXPECT_EQ(run_show({kW, kWUp, kW}), 2);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_GT(tavro_test::last_frame().count_lit(), 0);
    EXPECT_EQ(mode_drawn(), GetParam().mode);
    // show() switched lighting on; it shows once the mesh is filled triangles.
    set_square(tavro::DRAW_TRIANGLES);
    EXPECT_TRUE(lighting_shown());
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowFixedMode, testing::ValuesIn(kFixedModes),
                         tavro_test::ParamName());

// The point-size keys: each press makes points one pixel larger or smaller, within 1 to 64
// pixels; releases and other keys change nothing. The last frame shows the square's four
// corners as points of that size.
struct PointKeyCase {
    std::string name;
    float start;
    std::vector<Input> records;
    float size;
};

const Input kPlus{Input::KeyDown, SDLK_PLUS}, kEquals{Input::KeyDown, SDLK_EQUALS};
const Input kKeypadPlus{Input::KeyDown, SDLK_KP_PLUS}, kMinus{Input::KeyDown, SDLK_MINUS};
const Input kKeypadMinus{Input::KeyDown, SDLK_KP_MINUS};

const PointKeyCase kPointKeys[] = {
    {"Plus", 1, {kPlus}, 2},
    {"EqualsIsPlusWithoutShift", 1, {kEquals, kEquals}, 3},
    {"KeypadPlus", 3, {kKeypadPlus}, 4},
    {"Minus", 5, {kMinus}, 4},
    {"KeypadMinus", 5, {kKeypadMinus, kKeypadMinus}, 3},
    {"NotBelowOne", 1, {kMinus, kKeypadMinus}, 1},
    {"NotAboveSixtyFour", 64, {kPlus}, 64},
    {"ReleasesChangeNothing", 3, {{Input::KeyUp, SDLK_PLUS}, {Input::KeyUp, SDLK_MINUS}}, 3},
    {"UpAndDown", 2, {kPlus, kPlus, kPlus, kMinus}, 4},
};

class ViewerShowPointKeys : public testing::TestWithParam<PointKeyCase> {};

TEST_P(ViewerShowPointKeys, ChangeThePointSize) {
    const PointKeyCase& c = GetParam();
    open_with_square(tavro::DRAW_POINTS);
    glout.setPointSize(c.start);
    EXPECT_EQ(run_show(c.records), 2);
    EXPECT_EQ(glout.pointSize(), c.size);
    const int side = static_cast<int>(c.size);
    EXPECT_EQ(tavro_test::last_frame().count_lit(0), 4 * side * side);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowPointKeys, testing::ValuesIn(kPointKeys),
                         tavro_test::ParamName());

TEST(ViewerShowView, StartsSixUnitsAwayAndFollowsTheMouse) {
    open_with_square(tavro::DRAW_TRIANGLES);
    run_show({{Input::ButtonDown, 4}, {Input::ButtonUp, 4}, {Input::ButtonDown, 3}, {Input::Motion, 12, -7},
              {Input::ButtonUp, 3}, {Input::Motion, 50, 50}});
    const Mat mv = modelview();

    glout.open(640, 480);
    glout.translate_abs(0, 0, -6);
    glout.rotate_abs_OC(0, 0, 0);
    glout.translate_abs(0, 0, 1);
    glout.translate_abs_pixel(12, 7);
    expect_near(modelview(), mv, 0, "model-view");
    EXPECT_EQ(held(), (std::array<bool, 3>{false, false, false}));
}

TEST(ViewerShowView, HeldFlagsOutliveShow) {
    open_with_square(tavro::DRAW_TRIANGLES);
    run_show({{Input::ButtonDown, 1}, {Input::ButtonDown, 2}});
    EXPECT_EQ(held(), (std::array<bool, 3>{true, true, false}));
}

// Pixel at the centre of the window, where the square is drawn.
tavro_test::Rgb centre() { return tavro_test::last_frame().at(320, 240); }

TEST(ViewerShowFrames, FirstFrameIsDrawnBeforeLightingIsOn) {
    open_with_square(tavro::DRAW_TRIANGLES);
    glout.lighting(false);
    EXPECT_EQ(run_show({}), 1);
    tavro_test::last_frame().save_png(tavro_test::frame_dir() + "/viewer_first_frame.png");
    const tavro_test::Rgb c = centre();
    EXPECT_EQ(c.r, 204);  // the vertex colour itself: 0.8 of full brightness
    EXPECT_EQ(c.g, 204);
    EXPECT_EQ(c.b, 204);
}

TEST(ViewerShowFrames, FrameAfterTheFirstRecordIsLit) {
    open_with_square(tavro::DRAW_TRIANGLES);
    glout.lighting(false);
    EXPECT_EQ(run_show({{Input::KeyDown, 'k'}}), 2);
    tavro_test::last_frame().save_png(tavro_test::frame_dir() + "/viewer_lit_frame.png");
    const tavro_test::Rgb c = centre();
    // Ambient light and light 1 from 45 degrees to the side brighten the grey.
    EXPECT_GT(c.r, 214);
    EXPECT_EQ(c.r, c.g);
    EXPECT_EQ(c.g, c.b);
}

struct WireframeCase {
    std::string name;
    float turn_x, turn_y;  // the square's turn before show()
};

const WireframeCase kWireframes[] = {{"HeadOn", 0, 0}, {"Tilted", 20, 25}};

class ViewerShowWireframe : public testing::TestWithParam<WireframeCase> {};

TEST_P(ViewerShowWireframe, EdgesAroundABlackFace) {
    const WireframeCase& c = GetParam();
    open_with_square(tavro::DRAW_TRIANGLES);
    glout.rotate_abs_OC(c.turn_x, c.turn_y, 0);
    run_show({kW});
    const tavro_test::Frame& f = tavro_test::last_frame();
    f.save_png(tavro_test::frame_dir() + "/viewer_wireframe_" + c.name + ".png");
    const tavro_test::Rgb inside = f.at(300, 260);
    EXPECT_EQ(inside.r + inside.g + inside.b, 0);
    // The square spans 2 units at distance 6: about 193 pixels; its outline and diagonal
    // are a few hundred lit pixels, far fewer than the filled square's.
    EXPECT_GT(f.count_lit(), 600);
    EXPECT_LT(f.count_lit(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowWireframe, testing::ValuesIn(kWireframes),
                         tavro_test::ParamName());

// ---- show() after the event stream has ended ------------------------------------------

struct EndedCase {
    std::string name;
    std::function<void()> end;  // ends the stream
    float distance;             // of the model origin after the show() under test
};

const EndedCase kEnded[] = {
    {"EndedBeforeAnyShow",
     [] {
         drain_sdl_queue();
         tavro_test::push_quit();
         tavro::event ev;
         while (glout >> ev) {
         }
     },
     6},
    {"EndedDuringAnEarlierShow", [] { run_show({kL}); }, 12},
};

class ViewerShowEnded : public testing::TestWithParam<EndedCase> {};

// show() still places the model, draws one frame, switches lighting on and returns; and
// again on every later call.
TEST_P(ViewerShowEnded, DrawsOneFrameAndReturns) {
    open_with_square(tavro::DRAW_TRIANGLES);
    glout.lighting(false);
    GetParam().end();
    ASSERT_FALSE(static_cast<bool>(glout));
    int before = tavro_test::frames_presented();
    glout.show();
    EXPECT_EQ(tavro_test::frames_presented() - before, 1);
    EXPECT_GT(centre().r, 0) << "the square is drawn";
    EXPECT_NEAR(modelview()[14], -GetParam().distance, 1e-5);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    before = tavro_test::frames_presented();
    glout.show();
    EXPECT_EQ(tavro_test::frames_presented() - before, 1);
    EXPECT_TRUE(lighting_shown());
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowEnded, testing::ValuesIn(kEnded), tavro_test::ParamName());

// ---- show() under a burst of input ----------------------------------------------------

// `n` motion records of varied size and direction, as a hand on a mouse makes them.
std::vector<Input> motions(int n, int seed) {
    std::vector<Input> out;
    for (int k = 0; k < n; ++k) {
        const int t = k + seed;
        out.push_back({Input::Motion, (t * 7) % 11 - 4, (t * 5) % 9 - 3});
    }
    return out;
}

std::vector<Input> join(std::initializer_list<std::vector<Input>> parts) {
    std::vector<Input> out;
    for (const std::vector<Input>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Input down(int button) { return {Input::ButtonDown, button}; }
Input up(int button) { return {Input::ButtonUp, button}; }

struct BurstCase {
    std::string name;
    std::vector<Input> records;  // fewer than SDL's 128 queue slots
};

const BurstCase kBursts[] = {
    {"LeftDragThenLooseMotion", join({{down(1)}, motions(60, 0), {up(1)}, motions(10, 3)})},
    {"LeftDragStillHeld", join({{down(1)}, motions(40, 1)})},
    {"EveryDragWheelAndKeys",
     join({{down(3)}, motions(15, 2), {up(3), kL, kLUp, down(2)}, motions(15, 4), {kW, up(2)},
           {down(4), up(4), down(4), up(4), down(5), up(5)}, {down(1), down(3)}, motions(15, 5),
           {up(3)}, motions(10, 6), {up(1), kL, kW, {Input::Tick}}, motions(5, 7)})},
    {"WireframeBetweenMotions", join({{down(1)}, motions(20, 8), {kW, kWUp}, motions(20, 9), {up(1), kW}})},
};

// What show() makes of the records handled one at a time, written with the public
// operations: its first steps, then per record the navigation and the keys l and w.
void handle_one_by_one(const std::vector<Input>& records) {
    glout.translate_abs(0, 0, -6);
    glout.rotate_abs_OC(0, 0, 0);
    bool light = true;
    glout.lighting(true);
    tavro::DrawMode mode = tavro::DRAW_TRIANGLES;
    for (const Input& in : records) {
        const tavro::event e = record_of(in);
        glout.mouseEventHandler(e);
        if (e.type == tavro::ev_key && e.keycode == 'l') glout.lighting(light = !light);
        if (e.type == tavro::ev_key && e.keycode == 'w') {
            mode = mode == tavro::DRAW_TRIANGLES ? tavro::DRAW_WIREFRAME : tavro::DRAW_TRIANGLES;
            set_square(mode);
        }
    }
}

// Everything a burst may change, and the picture. `probed` is the model-view after
// transforms that read the canvas's inverse, so it differs where the inverses differ.
struct ViewerState {
    Mat modelview, probed;
    std::array<bool, 3> held;
    tavro::DrawMode mode;
    bool lighting_switch, gl_lighting;
    std::vector<std::uint8_t> picture;
};

// Reads the picture and the OpenGL state first: the looks at the mode, the lighting
// switch, the inverse and the held buttons draw frames and move the view.
ViewerState state_now() {
    ViewerState s{};
    s.picture = tavro_test::last_frame().rgb;
    s.gl_lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    s.modelview = modelview();
    s.mode = mode_drawn();
    s.lighting_switch = lighting_shown();
    s.probed = after_inverse_readers();
    s.held = held();
    return s;
}

class ViewerShowBurst : public testing::TestWithParam<BurstCase> {};

TEST_P(ViewerShowBurst, EndsAsRecordByRecordWithOneFrame) {
    const BurstCase& c = GetParam();
    open_with_square(tavro::DRAW_TRIANGLES);
    handle_one_by_one(c.records);
    glout.refresh();
    const ViewerState expected = state_now();

    open_with_square(tavro::DRAW_TRIANGLES);  // a fresh view; the held flags stay
    handle_buttons({-1, -2, -3});
    const int frames = run_show(c.records);
    tavro_test::last_frame().save_png(tavro_test::frame_dir() + "/viewer_burst_" + c.name + ".png");
    const int lit = tavro_test::last_frame().count_lit();
    const ViewerState got = state_now();

    EXPECT_EQ(frames, 2) << "the first frame, then one for the whole burst";
    EXPECT_LT(frames, static_cast<int>(c.records.size()));
    expect_near(got.modelview, expected.modelview, 0, "model-view");
    expect_near(got.probed, expected.probed, 0, "model-view after transforms that read the inverse");
    EXPECT_EQ(got.held, expected.held);
    EXPECT_EQ(got.mode, expected.mode);
    EXPECT_EQ(got.lighting_switch, expected.lighting_switch);
    EXPECT_EQ(got.gl_lighting, expected.gl_lighting);
    EXPECT_TRUE(got.picture == expected.picture) << "the frame after the burst shows another pose";
    EXPECT_GT(lit, 0);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowBurst, testing::ValuesIn(kBursts), tavro_test::ParamName());

// Events that the stream passes over, pushed behind a delivered record.
struct PassedOverCase {
    std::string name;
    std::vector<Uint8> types;  // SDL event types; SDL_KEYDOWN and SDL_KEYUP with symbol 0
};

const PassedOverCase kPassedOver[] = {
    {"Activation", {SDL_ACTIVEEVENT}},
    {"Exposure", {SDL_VIDEOEXPOSE}},
    {"KeySymbolZero", {SDL_KEYDOWN, SDL_KEYUP}},
    {"HigherUserEvent", {SDL_USEREVENT + 1}},
    {"SeveralKinds", {SDL_ACTIVEEVENT, SDL_KEYDOWN, SDL_VIDEOEXPOSE, SDL_VIDEORESIZE, SDL_KEYUP, SDL_ACTIVEEVENT}},
};

void push_passed_over(Uint8 type) {
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
        tavro_test::push_key(SDLK_UNKNOWN, type == SDL_KEYDOWN);
        return;
    }
    SDL_Event e{};
    e.type = type;
    tavro_test::push(e);
}

class ViewerShowPassedOver : public testing::TestWithParam<PassedOverCase> {};

// The close request comes only once the frame after `w` is presented: a viewer that took
// the passed-over events for input still to come would wait for ever (the hang guard
// then ends the test).
TEST_P(ViewerShowPassedOver, DoNotHoldBackTheFrameOfTheRecordBefore) {
    open_with_square(tavro::DRAW_TRIANGLES);
    drain_sdl_queue();
    push(kW);
    for (Uint8 type : GetParam().types) push_passed_over(type);
    const int before = tavro_test::frames_presented();
    close_at_frame(2);
    glout.show();
    tavro_test::on_present({});
    EXPECT_EQ(tavro_test::frames_presented() - before, 2);
    const tavro_test::Frame& f = tavro_test::last_frame();
    EXPECT_EQ(f.at(300, 260).r, 0) << "the last frame is not the wireframe";
    EXPECT_GT(f.count_lit(), 600);
    EXPECT_LT(f.count_lit(), 2000);
    EXPECT_EQ(mode_drawn(), tavro::DRAW_WIREFRAME);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowPassedOver, testing::ValuesIn(kPassedOver), tavro_test::ParamName());

// ---- keyEventHandler and the key table ------------------------------------------------

// What the keys can change, as a user sees it: OpenGL's lighting, the mode that a frame
// draws, the point size, the view.
struct KeyState {
    bool gl_lighting;
    tavro::DrawMode mode;
    float point_size;
    Mat view;
};

KeyState key_state() { return {glIsEnabled(GL_LIGHTING) == GL_TRUE, mode_drawn(), glout.pointSize(), modelview()}; }

// A lit square of filled triangles, points of 3 pixels, in a folder of its own (the
// picture key writes to the current directory).
class ViewerKeys : public testing::Test {
protected:
    void SetUp() override {
        dir_ = tavro_test::scratch_dir() / "keys";
        std::filesystem::create_directories(dir_);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        open_with_square(tavro::DRAW_TRIANGLES);
        glout.translate_abs(0, 0, -6);
        glout.lighting(true);
        glout.setPointSize(3);
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }
    // Hands `ev` to keyEventHandler; returns its answer and keeps what it printed.
    bool handle(const tavro::event& ev) {
        testing::internal::CaptureStdout();
        const bool acted = glout.keyEventHandler(ev);
        printed_ = testing::internal::GetCapturedStdout();
        return acted;
    }
    std::filesystem::path dir_, home_;
    std::string printed_;
};

struct KeyCase {
    std::string name;
    tavro::event record;
    bool acts;              // keyEventHandler's answer
    bool gl_lighting;       // afterwards
    tavro::DrawMode mode;   // afterwards
    float point_size;       // afterwards
    std::string printed;    // what it prints starts so ("" = nothing)
    bool picture;           // tavro-0001.png saved
};
TAVRO_PRINT_CASE_AS_NAME(KeyCase)

tavro::event record(int keycode, int type = tavro::ev_key) { return {keycode, 0, 0, 0, 0, type, 0, 0}; }

constexpr auto T = tavro::DRAW_TRIANGLES;

const KeyCase kKeys[] = {
    {"LightingOff", record('l'), true, false, T, 3, "", false},
    {"Wireframe", record('w'), true, false, tavro::DRAW_WIREFRAME, 3, "", false},
    {"Picture", record('p'), true, true, T, 3, "saved picture tavro-0001.png\n", true},
    {"Pick", record('i'), true, true, T, 3, "point ", false},
    {"Plus", record(SDLK_PLUS), true, true, T, 4, "", false},
    {"Equals", record(SDLK_EQUALS), true, true, T, 4, "", false},
    {"KeypadPlus", record(SDLK_KP_PLUS), true, true, T, 4, "", false},
    {"Minus", record(SDLK_MINUS), true, true, T, 2, "", false},
    {"KeypadMinus", record(SDLK_KP_MINUS), true, true, T, 2, "", false},
    {"ReleaseOfL", record(-'l'), false, true, T, 3, "", false},
    {"ReleaseOfP", record(-'p'), false, true, T, 3, "", false},
    {"SmoothEdges", record('a'), true, true, T, 3, "", false},
    {"HelpListChangesNothingElse", record('h'), true, true, T, 3, "", false},
    {"OtherKey", record('k'), false, true, T, 3, "", false},
    {"CapitalLSymbol", record('L'), false, true, T, 3, "", false},
    {"MouseRecordWithL", record('l', tavro::ev_mouse), false, true, T, 3, "", false},
    {"TimerRecordWithW", record('w', tavro::ev_timer), false, true, T, 3, "", false},
    {"UserRecordWithP", record('p', tavro::ev_user), false, true, T, 3, "", false},
    {"ZeroRecord", record(0, 0), false, true, T, 3, "", false},
};

class ViewerKeyTable : public ViewerKeys, public testing::WithParamInterface<KeyCase> {};

TEST_P(ViewerKeyTable, ActsAsTheTableSays) {
    const KeyCase& c = GetParam();
    const KeyState before = key_state();
    EXPECT_EQ(handle(c.record), c.acts);
    EXPECT_EQ(printed_.rfind(c.printed, 0), 0u) << printed_;
    // Nothing printed, or the one line.
    const long lines = std::count(printed_.begin(), printed_.end(), '\n');
    EXPECT_EQ(lines, c.printed.empty() ? 0 : 1) << printed_;
    EXPECT_EQ(printed_.empty(), c.printed.empty()) << printed_;
    // The frame that the picture drew is presented as it is; after any other key the next
    // frame is drawn.
    EXPECT_EQ(tavro_test::draws_of_refresh().empty(), c.picture);
    const KeyState after = key_state();
    EXPECT_EQ(after.gl_lighting, c.gl_lighting);
    EXPECT_EQ(after.mode, c.mode);
    EXPECT_EQ(after.point_size, c.point_size);
    expect_near(after.view, before.view, 0, "model-view");
    EXPECT_EQ(std::filesystem::exists(dir_ / "tavro-0001.png"), c.picture);
    if (c.picture) {
        const tavro_test::Frame saved = tavro_test::decode_png((dir_ / "tavro-0001.png").string());
        EXPECT_EQ(saved.width, 640);
        EXPECT_EQ(saved.height, 480);
        EXPECT_GT(saved.count_lit(), 0) << "the picture shows the square";
    }
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerKeyTable, testing::ValuesIn(kKeys), ParamName());

// The switches come back when pressed again: l and w twice, and a second picture takes the
// next number.
TEST_F(ViewerKeys, PressedTwiceComeBack) {
    EXPECT_TRUE(handle(record('l')));
    EXPECT_TRUE(handle(record('l')));
    EXPECT_TRUE(handle(record('w')));
    EXPECT_TRUE(handle(record('w')));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(mode_drawn(), tavro::DRAW_TRIANGLES);
    EXPECT_TRUE(handle(record('p')));
    EXPECT_TRUE(handle(record('p')));
    EXPECT_EQ(printed_, "saved picture tavro-0002.png\n");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "tavro-0002.png"));
}

// Every row of viewer_keys() names its keys and what they do, and each key it names acts
// in keyEventHandler; the table holds the viewer's keys l, w, p, i, +, = and -, the
// shading key s, the colour bar's b, the standard views 1 to 7, f and 0.
TEST_F(ViewerKeys, EveryListedKeyActs) {
    const std::vector<tavro::key_binding>& keys = tavro::viewer_keys();
    ASSERT_FALSE(keys.empty());
    std::string all;
    for (const tavro::key_binding& row : keys) {
        ASSERT_NE(row.keys, nullptr);
        ASSERT_NE(row.action, nullptr);
        EXPECT_GT(std::strlen(row.action), 0u) << row.keys;
        EXPECT_GT(std::strlen(row.keys), 0u) << row.action;
        for (const char* k = row.keys; *k; ++k) {
            if (*k == ' ') continue;
            all += *k;
            EXPECT_TRUE(handle(record(*k))) << "key " << *k << " of the row \"" << row.action << "\"";
        }
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, "+-01234567=abfhilpsw");
}

}  // namespace

// ---- show() hands the program the records it does not use --------------------------------

struct OtherCase {
    std::string name;
    std::function<void()> push;       // the records before the close request
    std::vector<tavro::event> handed;  // what `other` gets, in order
};

tavro::event key_record(int code) {
    tavro::event ev{};
    ev.type = tavro::ev_key;
    ev.keycode = code;
    return ev;
}

tavro::event user_record(int code) {
    tavro::event ev{};
    ev.type = tavro::ev_user;
    ev.keycode = code;
    return ev;
}

const OtherCase kOthers[] = {
    {"UserRecordsInOrder",
     [] {
         glout.post_event(user_record(1));
         glout.post_event(user_record(2));
     },
     {user_record(1), user_record(2)}},
    {"KeysThatAreNotTheViewers",
     [] {
         tavro_test::push_key('q', true);
         tavro_test::push_key('q', false);
         tavro_test::push_key('l', true);  // the viewer's lighting key: used, not handed
     },
     {key_record('q'), key_record(-'q')}},
    {"MouseRecordsAreNotHanded",
     [] {
         tavro_test::push_button(1, true, 5, 5);
         tavro_test::push_motion(6, 5, 1, 0, SDL_BUTTON(1));
         tavro_test::push_button(1, false, 6, 5);
     },
     {}},
};

class ViewerShowOther : public testing::TestWithParam<OtherCase> {};

TEST_P(ViewerShowOther, GetsTheRecordsTheViewerDoesNotUse) {
    open_with_square(tavro::DRAW_TRIANGLES);
    drain_sdl_queue();
    GetParam().push();
    tavro_test::push_quit();
    std::vector<tavro::event> handed;
    glout.show(nullptr, [&handed](const tavro::event& ev) { handed.push_back(ev); });
    ASSERT_EQ(handed.size(), GetParam().handed.size());
    for (std::size_t i = 0; i < handed.size(); ++i) {
        EXPECT_EQ(handed[i].type, GetParam().handed[i].type) << "record " << i;
        EXPECT_EQ(handed[i].keycode, GetParam().handed[i].keycode) << "record " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerShowOther, testing::ValuesIn(kOthers), tavro_test::ParamName());
