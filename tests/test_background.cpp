// The background: its colour in the presented frame and in pictures, its alpha in the
// PNG file of a see-through background (the mesh staying opaque), the wireframe's faces
// in the background's colour, and tavro-view's --background and --transparent.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "scratch_dir.h"
#include "rgba_png.h"

namespace {

using namespace tavro;
using namespace tavro_test;
namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using tavro_test::scratch_dir;

// A unit square of `colour` in the plane z = `z`, facing the viewer, centred on the axis.
Mesh square(float half, float z, Floats colour, DrawMode mode) {
    return {{-half, -half, z, half, -half, z, half, half, z, -half, half, z},
            cat({colour, colour, colour, colour}),
            {0, 1, 2, 0, 2, 3},
            mode};
}

void expect_rgba(Rgba got, Rgba want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 1) << where;
    EXPECT_NEAR(got.g, want.g, 1) << where;
    EXPECT_NEAR(got.b, want.b, 1) << where;
    EXPECT_NEAR(got.a, want.a, 1) << where;
}

// ---- the library ---------------------------------------------------------------------

struct Case {
    const char* name;
    bool called;                  // background() called at all
    float r, g, b, alpha;         // its arguments
    bool before_open;             // called before open(), else after it
    Rgba corner;                  // the background's pixel in the picture
    bool file_has_alpha;          // the PNG file has an alpha channel
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const Case kCases[] = {
    {"Default", false, 0, 0, 0, 1, true, {0, 0, 0, 255}, false},
    {"White", true, 1, 1, 1, 1, true, {255, 255, 255, 255}, false},
    {"ColourAfterOpen", true, 0.2f, 0.4f, 0.6f, 1, false, {51, 102, 153, 255}, false},
    {"Clamped", true, 2, -1, kNaN, kNaN, true, {255, 0, 0, 255}, false},
    {"SeeThrough", true, 0.2f, 0.4f, 0.6f, 0, true, {51, 102, 153, 0}, true},
    {"HalfSeeThroughAfterOpen", true, 1, 1, 1, 0.5f, false, {255, 255, 255, 128}, true},
};

class Background : public ::testing::TestWithParam<Case> {};

TEST_P(Background, FillsTheFrameAndThePicture) {
    const Case& c = GetParam();
    if (c.called && c.before_open) glout.background(c.r, c.g, c.b, c.alpha);
    glout.open(kWidth, kHeight);
    if (c.called && !c.before_open) glout.background(c.r, c.g, c.b, c.alpha);
    glout.translate_abs(0, 0, -3);
    ingest(square(0.5f, 0, {1, 0, 0}, DRAW_TRIANGLES));
    glout.refresh();

    const Frame& frame = last_frame();
    const Rgb shown = frame.at(2, 2);
    expect_rgba({shown.r, shown.g, shown.b, c.corner.a}, c.corner, "window corner");
    const Rgb middle = frame.at(kWidth / 2, kHeight / 2);
    expect_rgba({middle.r, middle.g, middle.b, 255}, {255, 0, 0, 255}, "window middle");

    const std::string path = (scratch_dir() / (std::string(c.name) + ".png")).string();
    ASSERT_TRUE(glout.screenshot(path));
    const RgbaPicture picture = decode_rgba_png(path);
    ASSERT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.has_alpha, c.file_has_alpha);
    expect_rgba(picture.at(2, 2), c.corner, "picture corner");
    expect_rgba(picture.at(kWidth - 3, kHeight - 3), c.corner, "picture's other corner");
    expect_rgba(picture.at(kWidth / 2, kHeight / 2), {255, 0, 0, 255}, "picture middle (the mesh)");
}

INSTANTIATE_TEST_SUITE_P(Colours, Background, ::testing::ValuesIn(kCases), ParamName());

// Wireframe pixels: edges of the back square inside the front square's middle, edges of
// the front square, and white pixels (background and faces).
struct WireframeCount {
    int blue_inside = 0, red = 0, white = 0;
};

WireframeCount count_wireframe(const Frame& f) {
    WireframeCount n;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            const bool inside = std::abs(x - f.width / 2) < 20 && std::abs(y - f.height / 2) < 20;
            n.blue_inside += inside && p.b > 128 && p.r < 128;
            n.red += p.r > 128 && p.g < 128;
            n.white += p.r == 255 && p.g == 255 && p.b == 255;
        }
    return n;
}

// The wireframe's faces take the background's colour: on white the faces are white, the
// front square's edges show and the back square's edges hide behind its face; in the
// window's frame and in a smoothed picture (drawn into a framebuffer object, whose depth
// steps differ from the window's).
TEST(BackgroundWireframe, FacesInTheBackgroundColourHideWhatIsBehind) {
    glout.background(1, 1, 1);
    glout.open(kWidth, kHeight);
    glout.translate_abs(0, 0, -3);
    Mesh front = square(0.5f, 0, {1, 0, 0}, DRAW_WIREFRAME);
    const Mesh back = square(1, -0.5f, {0, 0, 1}, DRAW_WIREFRAME);
    for (float v : back.vertices) front.vertices.push_back(v);
    for (float v : back.colours) front.colours.push_back(v);
    for (std::uint32_t i : back.indices) front.indices.push_back(i + 4);
    ingest(front);
    glout.refresh();
    glout.smooth_edges(true);
    const std::string path = (scratch_dir() / "wireframe.png").string();
    ASSERT_TRUE(glout.screenshot(path));
    for (const Frame& f : {last_frame(), decode_png(path)}) {
        // The front square covers about 48 pixels across the middle.
        const WireframeCount n = count_wireframe(f);
        EXPECT_EQ(n.blue_inside, 0) << "edges behind the front face show";
        EXPECT_GT(n.red, 4 * 40) << "the front square's edges";
        EXPECT_GT(n.white, kWidth * kHeight * 8 / 10) << "background and faces";
    }
}

// ---- tavro-view ------------------------------------------------------------------------

struct ViewCase {
    const char* name;
    std::vector<std::string> args;
    Rgba corner;
    bool file_has_alpha;
};
TAVRO_PRINT_CASE_AS_NAME(ViewCase)

const ViewCase kViewCases[] = {
    {"Default", {}, {0, 0, 0, 255}, false},
    {"White", {"--background", "white"}, {255, 255, 255, 255}, false},
    {"Grey", {"--background=grey"}, {128, 128, 128, 255}, false},
    {"Hex", {"--background", "#336699"}, {51, 102, 153, 255}, false},
    {"Transparent", {"--transparent"}, {0, 0, 0, 0}, true},
    {"WhiteTransparent", {"--background", "white", "--transparent"}, {255, 255, 255, 0}, true},
};

class ViewBackground : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewBackground, PictureHasTheBackground) {
    const ViewCase& c = GetParam();
    const fs::path square_file = scratch_dir() / "square.obj";
    std::ofstream(square_file) << "v 0 0 0 0 0 1\nv 1 0 0 0 0 1\nv 1 1 0 0 0 1\nv 0 1 0 0 0 1\nf 1 2 3\nf 1 3 4\n";
    const std::string out = (scratch_dir() / "view.png").string();
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER, "--turn", "0,0,0", "--no-lighting"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-o", out, square_file.string()});
    const ChildResult r = run_child(argv);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const RgbaPicture picture = decode_rgba_png(out);
    ASSERT_EQ(picture.width, 800);
    EXPECT_EQ(picture.has_alpha, c.file_has_alpha);
    expect_rgba(picture.at(3, 3), c.corner, "corner");
    expect_rgba(picture.at(400, 300), {0, 0, 255, 255}, "the square");
}

INSTANTIATE_TEST_SUITE_P(Options, ViewBackground, ::testing::ValuesIn(kViewCases), ParamName());

}  // namespace
