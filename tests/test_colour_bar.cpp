// The colour bar: its marks (round values between the ends, labelled short and exact),
// its layout, and in pixels the bar itself in the window and in pictures: its colours in
// order, its text beside it, inside small windows, after a resize, hidden by the key b,
// and the fitted mesh left of it.
#include <OpenGL_lib.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "overlay/overlay.h"
#include "param_name.h"
#include "scratch_dir.h"
#include "sdl_input.h"

namespace {

using tavro::glout;
using tavro_test::Frame;
using tavro_test::Rgb;

// ---- the marks -----------------------------------------------------------------------------

struct TickCase {
    const char* name;
    double low, high;
    std::vector<std::string> labels;  // from the low end to the high end
};
TAVRO_PRINT_CASE_AS_NAME(TickCase)

const TickCase kTickCases[] = {
    {"ZeroToOne", 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
    {"AroundZero", -1, 1, {"-1", "-0.5", "0", "0.5", "1"}},
    {"ZeroToSeven", 0, 7, {"0", "2", "4", "6", "7"}},
    {"UnevenEnds", -3.7, 12.2, {"-3.7", "0", "5", "10", "12.2"}},
    {"Tiny", 1e-9, 3e-9, {"1e-9", "1.5e-9", "2e-9", "2.5e-9", "3e-9"}},
    {"Large", 0, 1e12, {"0", "2e11", "4e11", "6e11", "8e11", "1e12"}},
    {"NarrowAroundAHundred", 99.5, 100.5, {"99.5", "99.6", "99.8", "100", "100.2", "100.4", "100.5"}},
    // 3 x 0.1 is 0.30000000000000004 in doubles; a mark at 0 below it is not "-0".
    {"NoRoundingTails", 0, 0.35, {"0", "0.1", "0.2", "0.3", "0.35"}},
    {"NegativeUpToZero", -0.3, 0, {"-0.3", "-0.25", "-0.2", "-0.15", "-0.1", "-0.05", "0"}},
    // Ends that are not round keep four significant digits.
    {"DataEnds", -0.98765432, 2.3456789, {"-0.9877", "0", "1", "2", "2.346"}},
    // -1 and 1 lie next to the ends, so they do not count among the marks inside: a short
    // bar drops them and still shows -0.5, 0 and 0.5.
    {"MarksNextToTheEnds", -1.037, 1.005, {"-1.037", "-1", "-0.5", "0", "0.5", "1", "1.005"}},
    {"EqualEnds", 2, 2, {"2"}},
    {"EqualEndsAtZero", 0, 0, {"0"}},
};

class ColourBarTicks : public testing::TestWithParam<TickCase> {};

TEST_P(ColourBarTicks, AreRoundValuesBetweenTheLabelledEnds) {
    const TickCase& c = GetParam();
    const std::vector<tavro::detail::Tick> ticks = tavro::detail::colour_bar_ticks(c.low, c.high);
    std::vector<std::string> labels;
    for (const tavro::detail::Tick& t : ticks) labels.push_back(t.label);
    EXPECT_EQ(labels, c.labels);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().value, c.low);
    EXPECT_EQ(ticks.back().value, c.high);
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i - 1].value, ticks[i].value) << "mark " << i;
    // Each label reads back as its value, to the label's own digits.
    for (const tavro::detail::Tick& t : ticks)
        EXPECT_NEAR(std::stod(t.label), t.value, std::max(1e-3 * std::fabs(t.value), 1e-12)) << t.label;
}

INSTANTIATE_TEST_SUITE_P(Ranges, ColourBarTicks, testing::ValuesIn(kTickCases), tavro_test::ParamName());

// ---- the layout ---------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    int width, height;  // of the window
    bool drawn, labels, title;
    int kept;  // marks drawn with their labels, of the six of 0 to 1
};
TAVRO_PRINT_CASE_AS_NAME(LayoutCase)

// Labels of 30 and 20 pixels, 14 high; a title of 60. What gives way at small sizes:
// the marks between the ends, then the title (height), the labels (width), the bar.
const LayoutCase kLayoutCases[] = {
    {"Roomy", 800, 600, true, true, true, 6},
    {"Square", 300, 300, true, true, true, 6},
    {"Short", 800, 100, true, true, true, 3},
    {"TooShortForTheTitle", 800, 80, true, true, false, 3},
    {"TooShortForLabels", 800, 70, true, false, false, 0},
    {"TooNarrowForLabels", 140, 600, true, false, false, 0},
    {"Smallest", 36, 60, true, false, false, 0},
    {"TooNarrow", 35, 600, false, false, false, 0},
    {"TooLow", 800, 59, false, false, false, 0},
};

class ColourBarLayoutSizes : public testing::TestWithParam<LayoutCase> {};

TEST_P(ColourBarLayoutSizes, KeepsEveryPartInsideTheWindow) {
    const LayoutCase& c = GetParam();
    const std::vector<tavro::detail::Tick> ticks = tavro::detail::colour_bar_ticks(0, 1);
    ASSERT_EQ(ticks.size(), 6u);
    const std::vector<int> widths = {30, 20, 20, 20, 20, 30};
    constexpr int kText = 14, kTitle = 60;
    const tavro::detail::ColourBarLayout l = tavro::detail::lay_out_colour_bar(c.width, c.height, ticks, widths, kText, kTitle);
    EXPECT_EQ(l.drawn, c.drawn);
    EXPECT_EQ(l.labels, c.labels);
    EXPECT_EQ(l.title, c.title);
    if (!l.drawn) return;
    int kept = 0;
    for (const auto& m : l.marks) kept += m.kept;
    EXPECT_EQ(kept, c.kept);
    // The strip at the right edge, at least 40 pixels and otherwise at most 60 % of the
    // height.
    EXPECT_GE(l.strip_x, 0);
    EXPECT_LE(l.strip_x + l.strip_width, c.width - 10);
    EXPECT_GE(l.strip_y, 10);
    EXPECT_LE(l.strip_y + l.strip_height, c.height - 10);
    EXPECT_GE(l.strip_height, 40);
    EXPECT_LE(l.strip_height, std::max(40, c.height * 6 / 10));
    EXPECT_LE(l.left, l.strip_x);
    // The ends at the strip's ends, the low one at the bottom.
    ASSERT_EQ(l.marks.size(), 6u);
    EXPECT_EQ(l.marks.front().y, l.strip_y + l.strip_height);
    EXPECT_EQ(l.marks.back().y, l.strip_y);
    if (l.labels) {
        EXPECT_LE(l.label_x + 30, c.width);
        EXPECT_GE(l.marks.back().y - kText / 2, 0);
        EXPECT_LE(l.marks.front().y + kText / 2, c.height);
        EXPECT_TRUE(l.marks.front().kept && l.marks.back().kept);
    }
    if (l.title) {
        EXPECT_GE(l.title_x, l.left);
        EXPECT_LE(l.title_x + kTitle, c.width);
        EXPECT_GE(l.title_y, 0);
        EXPECT_LE(l.title_y + kText, l.marks.back().y - kText / 2) << "the title above the high end's label";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ColourBarLayoutSizes, testing::ValuesIn(kLayoutCases), tavro_test::ParamName());

// ---- in pixels -----------------------------------------------------------------------------

// The bar of these tests runs from pure red at the low end to pure blue at the high end:
// its pixels have no green, and red and blue add up to about a full component. The text
// on the black background is light grey to white; the meshes are green.
const std::vector<float> kRedToBlue = {1, 0, 0, 0, 0, 1};

bool strip_pixel(Rgb p) { return p.g < 24 && p.r + p.b > 200; }
bool text_pixel(Rgb p) { return p.r > 120 && p.g > 120 && p.b > 120; }
bool mesh_pixel(Rgb p) { return p.g > 100 && p.r < 60 && p.b < 60; }

// The strip as the frame shows it: a column through its middle, its top and bottom rows
// and its right edge; x = -1 when no row of the window's middle shows it.
struct Strip {
    int x = -1, right = -1, top = -1, bottom = -1;
};

Strip find_strip(const Frame& f, int row) {
    Strip s;
    int left = -1;
    for (int x = 0; x < f.width; ++x)
        if (strip_pixel(f.at(x, row))) {
            if (left < 0) left = x;
            s.right = x;
        }
    if (left < 0) return s;
    s.x = (left + s.right) / 2;
    s.top = s.bottom = row;
    while (s.top > 0 && strip_pixel(f.at(s.x, s.top - 1))) --s.top;
    while (s.bottom + 1 < f.height && strip_pixel(f.at(s.x, s.bottom + 1))) ++s.bottom;
    return s;
}

// Text-coloured pixels in the columns from `x0` to the window's right edge, rows y0 to y1.
int text_pixels(const Frame& f, int x0, int y0, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, f.height - 1); ++y)
        for (int x = std::max(x0, 0); x < f.width; ++x) n += text_pixel(f.at(x, y));
    return n;
}

// The frame the window shows now, and the picture that screenshot() saves of it.
const Frame& window_frame() {
    glout.refresh();
    return tavro_test::last_frame();
}

Frame picture(const char* name) {
    const std::string path = (tavro_test::scratch_dir() / name).string();
    EXPECT_TRUE(glout.screenshot(path));
    return tavro_test::decode_png(path);
}

// Red at the bottom, blue at the top, red falling and blue rising in between; beside the
// strip the labels, the top and bottom ones level with its ends; the title above it.
void expect_bar(const Frame& f, const std::string& what) {
    SCOPED_TRACE(what);
    const Strip s = find_strip(f, f.height / 2);
    ASSERT_GE(s.x, 0) << "no strip in the middle row";
    EXPECT_GT(s.x, f.width * 3 / 4) << "at the right edge";
    EXPECT_GE(s.bottom - s.top, f.height / 2) << "a good share of the height";
    const Rgb low = f.at(s.x, s.bottom), high = f.at(s.x, s.top);
    EXPECT_GT(low.r, 230);
    EXPECT_LT(low.b, 25);
    EXPECT_GT(high.b, 230);
    EXPECT_LT(high.r, 25);
    for (int y = s.bottom - 1; y >= s.top; --y) {
        EXPECT_LE(f.at(s.x, y).r, f.at(s.x, y + 1).r + 1) << "row " << y;
        EXPECT_GE(f.at(s.x, y).b + 1, f.at(s.x, y + 1).b) << "row " << y;
    }
    EXPECT_GT(text_pixels(f, s.right + 2, s.bottom - 8, s.bottom + 8), 10) << "the low end's label";
    EXPECT_GT(text_pixels(f, s.right + 2, s.top - 8, s.top + 8), 10) << "the high end's label";
    EXPECT_GT(text_pixels(f, 0, 0, s.top - 10), 20) << "the title";
}

TEST(ColourBarPixels, ColoursInOrderWithTheirLabelsInWindowAndPicture) {
    glout.open(400, 300);
    ASSERT_TRUE(glout.colour_bar(kRedToBlue, -1, 1, "error"));
    EXPECT_TRUE(glout.colour_bar_shown());
    const Frame shown = window_frame();
    shown.save_png(tavro_test::frame_dir() + "/colour-bar-window.png");
    expect_bar(shown, "window");
    expect_bar(picture("bar.png"), "picture");
}

bool dark(Rgb p) { return p.r < 80 && p.g < 80 && p.b < 80; }

// On a white background the outline and the text are dark: the bar reads on any
// background.
TEST(ColourBarPixels, ReadsOnAWhiteBackground) {
    glout.background(1, 1, 1);
    glout.open(400, 300);
    glout.colour_bar(kRedToBlue, -1, 1, "error");
    const Frame f = picture("white.png");
    f.save_png(tavro_test::frame_dir() + "/colour-bar-white.png");
    const Strip s = find_strip(f, 150);
    ASSERT_GE(s.x, 0);
    int left = s.x;
    while (strip_pixel(f.at(left - 1, 150))) --left;
    EXPECT_TRUE(dark(f.at(left - 1, 150))) << "outline, left";
    EXPECT_TRUE(dark(f.at(s.right + 1, 150))) << "outline, right";
    EXPECT_TRUE(dark(f.at(s.x, s.top - 1))) << "outline, top";
    EXPECT_TRUE(dark(f.at(s.x, s.bottom + 1))) << "outline, bottom";
    int text = 0;
    for (int y = s.bottom - 8; y <= s.bottom + 8; ++y)
        for (int x = s.right + 3; x < f.width; ++x) text += dark(f.at(x, y));
    EXPECT_GT(text, 10) << "the low end's label, dark on white";
}

// The frame that the resize itself draws has the bar at the new right edge. (Smaller than
// before: the first frame after a resize may still be cut to the old size's drawable on
// some X servers.)
TEST(ColourBarPixels, FollowsAResize) {
    glout.open(400, 300);
    glout.colour_bar(kRedToBlue, 0, 7, "height");
    tavro_test::push_resize(300, 220);
    tavro_test::push_key('a', true);
    tavro::event ev{};
    do glout >> ev;
    while (ev.type != tavro::ev_key);
    ASSERT_EQ(tavro_test::frames_presented(), 1);
    const Frame& f = tavro_test::last_frame();
    ASSERT_EQ(f.width, 300);
    f.save_png(tavro_test::frame_dir() + "/colour-bar-resized.png");
    expect_bar(f, "resized");
}

struct SmallCase {
    const char* name;
    int width, height;
    bool strip;  // the strip shows (the window is not below 36 x 60)
};
TAVRO_PRINT_CASE_AS_NAME(SmallCase)

const SmallCase kSmallCases[] = {
    {"Small", 160, 120, true},  {"Short", 400, 70, true},  {"Narrow", 50, 300, true},
    {"Smallest", 36, 60, true}, {"TooSmall", 30, 50, false},
};

class ColourBarSmallWindow : public testing::TestWithParam<SmallCase> {};

// Nothing of the bar touches the window's border: the outermost rows and columns are
// background.
TEST_P(ColourBarSmallWindow, StaysInsideTheWindow) {
    const SmallCase& c = GetParam();
    glout.open(c.width, c.height);
    glout.colour_bar(kRedToBlue, -3.7, 12.2, "a long title of the value");
    const Frame f = picture("small.png");
    f.save_png(tavro_test::frame_dir() + "/colour-bar-small-" + c.name + ".png");
    EXPECT_EQ(find_strip(f, c.height / 2).x >= 0, c.strip);
    EXPECT_EQ(f.count_lit() > 0, c.strip);
    for (int x = 0; x < c.width; ++x) {
        EXPECT_EQ(f.at(x, 0).r + f.at(x, 0).g + f.at(x, 0).b, 0) << "top row, x " << x;
        EXPECT_EQ(f.at(x, c.height - 1).r + f.at(x, c.height - 1).g + f.at(x, c.height - 1).b, 0) << "bottom, x " << x;
    }
    for (int y = 0; y < c.height; ++y) {
        const Rgb right = f.at(c.width - 1, y);
        EXPECT_EQ(right.r + right.g + right.b, 0) << "right column, y " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ColourBarSmallWindow, testing::ValuesIn(kSmallCases), tavro_test::ParamName());

// A wide green square, fitted: with the bar it lies wholly left of the bar's first
// column; without it, it is centred and reaches past that column.
TEST(ColourBarPixels, FitLeavesTheMeshLeftOfTheBar) {
    glout.open(400, 300);
    glout.setVertices({-2, -1, 0, 2, -1, 0, 2, 1, 0, -2, 1, 0}, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0},
                      {0, 1, 2, 0, 2, 3}, tavro::DRAW_TRIANGLES);
    glout.colour_bar(kRedToBlue, 0, 1, "value");
    glout.fit_view();
    const Frame with_bar = picture("fitted.png");
    with_bar.save_png(tavro_test::frame_dir() + "/colour-bar-fitted.png");
    int bar_left = with_bar.width, mesh_right = -1, mesh_left = with_bar.width;
    for (int y = 0; y < with_bar.height; ++y)
        for (int x = 0; x < with_bar.width; ++x) {
            const Rgb p = with_bar.at(x, y);
            if (strip_pixel(p) || text_pixel(p)) bar_left = std::min(bar_left, x);
            if (mesh_pixel(p)) mesh_right = std::max(mesh_right, x), mesh_left = std::min(mesh_left, x);
        }
    ASSERT_GE(mesh_right, 0) << "no mesh";
    EXPECT_LT(mesh_right, bar_left);
    EXPECT_GT(mesh_right - mesh_left, bar_left / 2) << "the mesh fills the part left of the bar";

    glout.hide_colour_bar();
    EXPECT_FALSE(glout.colour_bar_shown());
    glout.fit_view();
    const Frame without = picture("centred.png");
    int right = -1;
    for (int y = 0; y < without.height; ++y)
        for (int x = 0; x < without.width; ++x)
            if (mesh_pixel(without.at(x, y))) right = std::max(right, x);
    EXPECT_GT(right, bar_left) << "centred in the whole window";
    EXPECT_EQ(find_strip(without, without.height / 2).x, -1);
}

// The key b hides a bar and shows it again; without a bar it does nothing.
TEST(ColourBarPixels, KeyBHidesAndShows) {
    glout.open(320, 240);
    tavro::event b{};
    b.type = tavro::ev_key;
    b.keycode = SDLK_b;
    EXPECT_TRUE(glout.keyEventHandler(b));
    EXPECT_FALSE(glout.colour_bar_shown()) << "no bar to show";
    glout.colour_bar(kRedToBlue, 0, 1);
    EXPECT_GE(find_strip(window_frame(), 120).x, 0);
    glout.keyEventHandler(b);
    EXPECT_FALSE(glout.colour_bar_shown());
    EXPECT_EQ(window_frame().count_lit(), 0) << "hidden";
    glout.colour_bar(kRedToBlue, 0, 2);
    EXPECT_FALSE(glout.colour_bar_shown()) << "a bar the user hid stays hidden when replaced";
    glout.keyEventHandler(b);
    EXPECT_TRUE(glout.colour_bar_shown());
    EXPECT_GE(find_strip(window_frame(), 120).x, 0);
}

// ---- what colour_bar() takes ----------------------------------------------------------------

struct InputCase {
    const char* name;
    std::vector<float> colours;
    double low, high;
    bool accepted;
    bool shown;  // afterwards, a red-to-blue bar having been set before
};
TAVRO_PRINT_CASE_AS_NAME(InputCase)

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

const InputCase kInputCases[] = {
    {"Accepted", {0, 1, 0}, 0, 1, true, true},
    {"EqualEnds", {0, 1, 0}, 5, 5, true, true},
    {"EmptyRemoves", {}, 0, 1, true, false},
    {"TwoFloatsRemove", {1, 0}, 0, 1, true, false},
    {"NanEndKeepsTheBar", {0, 1, 0}, kNan, 1, false, true},
    {"InfiniteEndKeepsTheBar", {0, 1, 0}, 0, kInf, false, true},
    {"ReversedKeepsTheBar", {0, 1, 0}, 1, 0, false, true},
};

class ColourBarInput : public testing::TestWithParam<InputCase> {};

TEST_P(ColourBarInput, FollowsItsRule) {
    const InputCase& c = GetParam();
    glout.open(200, 150);
    ASSERT_TRUE(glout.colour_bar(kRedToBlue, 0, 1));
    EXPECT_EQ(glout.colour_bar(c.colours, c.low, c.high), c.accepted);
    EXPECT_EQ(glout.colour_bar_shown(), c.shown);
    const Frame f = picture("input.png");
    const bool red_to_blue = find_strip(f, 75).x >= 0;
    int green = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) green += mesh_pixel(f.at(x, y));
    EXPECT_EQ(red_to_blue, c.shown && !c.accepted) << "the bar set before";
    EXPECT_EQ(green > 100, c.shown && c.accepted) << "the new, green bar";
}

INSTANTIATE_TEST_SUITE_P(Rules, ColourBarInput, testing::ValuesIn(kInputCases), tavro_test::ParamName());

// Components outside 0 to 1 are clamped, NaN is 0, and a last colour of fewer than three
// floats is left out: the strip shows one colour, yellow.
TEST(ColourBarInputColours, AreClampedAndWholeColoursOnly) {
    glout.open(200, 150);
    ASSERT_TRUE(glout.colour_bar({7, 1, static_cast<float>(kNan), 0.5f}, 0, 1));
    const Frame f = picture("clamped.png");
    int yellow = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            yellow += p.r == 255 && p.g == 255 && p.b == 0;
        }
    EXPECT_GT(yellow, 16 * 60) << "the whole strip";
}

}  // namespace
