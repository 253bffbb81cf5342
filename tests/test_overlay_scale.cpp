// Overlays that grow with the picture: the colour bar's strip and the text, measured in
// pictures at 800 x 600 and larger, following the window's size or a factor set by hand;
// and tavro-view's --font-scale, read and refused as its option table says.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_capture.h"
#include "param_name.h"
#include "scratch_dir.h"

namespace {

using tavro::glout;
using tavro_test::Frame;
using tavro_test::Rgb;

// The bar runs from pure red to pure blue: its pixels have no green. The text is white on
// black.
bool strip_pixel(Rgb p) { return p.g < 24 && p.r + p.b > 200; }
bool text_pixel(Rgb p) { return p.r > 120 && p.g > 120 && p.b > 120; }

// The widest run of strip pixels in the picture's middle row.
int strip_width(const Frame& f) {
    int widest = 0, run = 0;
    for (int x = 0; x < f.width; ++x) {
        run = strip_pixel(f.at(x, f.height / 2)) ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// Rows from the first to the last that hold text pixels, in the picture's left quarter
// (where the text stands, far from the bar).
int text_rows(const Frame& f) {
    int top = -1, bottom = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width / 4; ++x)
            if (text_pixel(f.at(x, y))) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

Frame picture(const char* name) {
    const std::string path = (tavro_test::scratch_dir() / name).string();
    EXPECT_TRUE(glout.screenshot(path));
    return tavro_test::decode_png(path);
}

// ---- the library -----------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    int width, height;
    float asked;   // given to overlay_scale(); 0 follows the window
    float factor;  // what the overlays are drawn at
    int strip;     // the bar's strip width in pixels; 0: the bar does not fit
};
TAVRO_PRINT_CASE_AS_NAME(ScaleCase)

const ScaleCase kScaleCases[] = {
    {"Plain800x600", 800, 600, 0, 1, 16},
    {"Small400x300", 400, 300, 0, 1, 16},
    {"Large2400x1800", 2400, 1800, 0, 3, 48},
    {"WideOnlyFollowsTheShorterSide", 2400, 600, 0, 1, 16},
    {"Between1200x900", 1200, 900, 0, 1.5f, 24},
    {"AskedTwiceAt800x600", 800, 600, 2, 2, 32},
    {"AskedOnceAt2400x1800", 2400, 1800, 1, 1, 16},
    {"NegativeFollowsTheWindow", 2400, 1800, -4, 3, 48},
    // The bar's margins and shortest strip no longer fit in the height.
    {"TooLargeIsSixteen", 800, 600, 100, 16, 0},
};

class OverlayScaleTextAndColourBar : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(OverlayScaleTextAndColourBar, GrowWithTheFactor) {
    const ScaleCase& c = GetParam();
    glout.open_offscreen(c.width, c.height);
    glout.overlay_scale(c.asked);
    EXPECT_FLOAT_EQ(glout.overlay_scale(), c.factor);
    ASSERT_TRUE(glout.colour_bar({1, 0, 0, 0, 0, 1}, 0, 1, "height"));
    glout.text(10, 10, "Hello", 20);
    const Frame asked = picture("asked.png");
    asked.save_png(tavro_test::frame_dir() + "/overlay-scale-" + c.name + ".png");
    glout.overlay_scale(1);
    const Frame plain = picture("plain.png");

    // The strip is 16 pixels wide at the overlays' own size.
    EXPECT_EQ(strip_width(plain), 16);
    EXPECT_NEAR(strip_width(asked), c.strip, 1);
    // "Hello" at 20 pixels a line: its capitals about 15 rows high.
    const int rows = text_rows(plain);
    ASSERT_GE(rows, 13);
    EXPECT_LE(rows, 17);
    EXPECT_NEAR(text_rows(asked), rows * c.factor, 0.1 * rows * c.factor + 1);
}

INSTANTIATE_TEST_SUITE_P(Text, OverlayScaleTextAndColourBar, ::testing::ValuesIn(kScaleCases),
                         tavro_test::ParamName());

// A factor set by hand draws the kept picture again at the new size.
TEST(OverlayScaleKeptFrame, ANewFactorDrawsTheFrameAgain) {
    glout.open_offscreen(400, 300);
    glout.text(10, 10, "Hello", 10);
    const Frame before = picture("before.png");
    glout.overlay_scale(3);
    const Frame after = picture("after.png");
    EXPECT_NEAR(text_rows(after), 3 * text_rows(before), 4);
}

// ---- tavro-view --font-scale -------------------------------------------------------------

// A unit square coloured by x, seen edge on from the top: the colour bar shows alone.
std::string square() {
    const std::filesystem::path path = tavro_test::scratch_dir() / "square.obj";
    std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n";
    return path.string();
}

// Runs tavro-view -o on the square coloured by x with `args`; the exit status, stderr and
// the bar's strip width in the picture.
struct ViewRun {
    int status;
    std::string err;
    int strip;
};

// The bar of tavro-view: the map turbo, which has no pure greys. Its strip is the widest
// run of colourful pixels in the picture's right quarter, in the middle row.
bool colourful(Rgb p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60; }

int bar_width(const Frame& f) {
    int widest = 0, run = 0;
    for (int x = f.width * 3 / 4; x < f.width; ++x) {
        run = colourful(f.at(x, f.height / 2)) ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

ViewRun run_view(const std::vector<std::string>& args) {
    const std::string out = (tavro_test::scratch_dir() / "view.png").string();
    std::filesystem::remove(out);
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER, "--colour-by", "x", "--view", "top"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-o", out, square()});
    const tavro_test::ChildResult r = tavro_test::run_child(argv);
    const bool written = std::filesystem::exists(out);
    return {r.exit_status, r.err, written ? bar_width(tavro_test::decode_png(out)) : -1};
}

struct FontScaleCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    int strip;        // pixels, or -1 for no picture
    const char* err;  // stderr, exactly
};
TAVRO_PRINT_CASE_AS_NAME(FontScaleCase)

const FontScaleCase kFontScaleCases[] = {
    {"Default800x600", {}, 0, 16, ""},
    {"Default1600x1200", {"--size", "1600x1200"}, 0, 32, ""},
    {"Given", {"--font-scale", "2.5"}, 0, 40, ""},
    {"GivenWithEquals", {"--font-scale=1", "--size", "1600x1200"}, 0, 16, ""},
    {"Zero", {"--font-scale", "0"}, 2, -1,
     "tavro-view: --font-scale 0 is out of range: give a factor above 0 and at most 16\n"},
    {"TooLarge", {"--font-scale", "17"}, 2, -1,
     "tavro-view: --font-scale 17 is out of range: give a factor above 0 and at most 16\n"},
    {"NotANumber", {"--font-scale", "big"}, 2, -1, "tavro-view: --font-scale wants a number, such as 2, not \"big\"\n"},
    {"NotFinite", {"--font-scale=inf"}, 2, -1, "tavro-view: --font-scale=inf wants a number, such as 2, not \"inf\"\n"},
};

class ViewPictureFontScale : public ::testing::TestWithParam<FontScaleCase> {};

TEST_P(ViewPictureFontScale, SizesTheColourBar) {
    const FontScaleCase& c = GetParam();
    const ViewRun r = run_view(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.strip < 0) {
        EXPECT_EQ(r.strip, -1) << "a picture was written";
    } else {
        EXPECT_NEAR(r.strip, c.strip, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, ViewPictureFontScale, ::testing::ValuesIn(kFontScaleCases),
                         tavro_test::ParamName());

}  // namespace
