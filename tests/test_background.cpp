// The background: its colour in the presented frame and in pictures, its alpha in the
// PNG file of a see-through background (the mesh staying opaque, its edges and text in
// straight alpha with no fringe), the wireframe's faces in the background's colour, and
// tavro-view's --background and --transparent.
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

// ---- straight alpha along edges ---------------------------------------------------------

// One channel of `over` (0 to 255, alpha `a`) composited over the backdrop `under`.
double composite(int over, int a, int under) { return (over * a + under * (255.0 - a)) / 255; }

// The pixels of a picture whose alpha is neither 0 nor 255.
std::vector<Rgba> partly_covered(const RgbaPicture& p) {
    std::vector<Rgba> edge;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y).a > 0 && p.at(x, y).a < 255) edge.push_back(p.at(x, y));
    return edge;
}

// Draws `surface` as a square turned a little (its edges cut pixels at every coverage)
// over a see-through background of colour `bg`, with smooth edges, and gives the picture.
RgbaPicture see_through_square(Rgba surface, const float bg[3], const std::string& name) {
    glout.smooth_edges(true);
    glout.background(bg[0], bg[1], bg[2], 0);
    glout.open(kWidth, kHeight);
    glout.lighting(false);
    glout.translate_abs(0, 0, -3);
    glout.rotate_abs_OC(0, 0, 10);
    ingest(square(0.6f, 0, {surface.r / 255.0f, surface.g / 255.0f, surface.b / 255.0f}, DRAW_TRIANGLES));
    const std::string path = (scratch_dir() / (name + ".png")).string();
    EXPECT_TRUE(glout.screenshot(path));
    return decode_rgba_png(path);
}

struct FringeCase {
    const char* name;
    Rgba surface;
    float background[3];
};
TAVRO_PRINT_CASE_AS_NAME(FringeCase)

const FringeCase kFringeCases[] = {
    {"DarkSurfaceOnWhite", {89, 33, 23, 255}, {1, 1, 1}},
    {"LightSurfaceOnBlack", {230, 200, 60, 255}, {0, 0, 0}},
    {"GreySurfaceOnBlue", {128, 128, 128, 255}, {0, 0, 1}},
};

class BackgroundFringe : public ::testing::TestWithParam<FringeCase> {};

// A see-through picture keeps straight alpha, as PNG does: a pixel along the silhouette
// has the surface's colour and the part of the pixel it covers as alpha, so that over any
// backdrop it shows the surface mixed with that backdrop, with no fringe of the
// background's colour.
TEST_P(BackgroundFringe, EdgePixelsHaveTheSurfacesColour) {
    const FringeCase& c = GetParam();
    const RgbaPicture picture = see_through_square(c.surface, c.background, c.name);
    ASSERT_EQ(picture.width, kWidth);
    const std::vector<Rgba> edge = partly_covered(picture);
    ASSERT_GT(edge.size(), 100u) << "the silhouette has partly covered pixels";
    for (const Rgba& p : edge) {
        expect_rgba({p.r, p.g, p.b, 0}, {c.surface.r, c.surface.g, c.surface.b, 0}, "colour of an edge pixel");
        for (int backdrop : {0, 255}) {
            const double want[3] = {composite(c.surface.r, p.a, backdrop), composite(c.surface.g, p.a, backdrop),
                                    composite(c.surface.b, p.a, backdrop)};
            const double got[3] = {composite(p.r, p.a, backdrop), composite(p.g, p.a, backdrop),
                                   composite(p.b, p.a, backdrop)};
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 3) << "over " << backdrop << ", alpha " << p.a;
        }
        if (::testing::Test::HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(SmoothEdges, BackgroundFringe, ::testing::ValuesIn(kFringeCases), ParamName());

// A rectangle of `colour` in the plane z = 0, facing the viewer.
Mesh rectangle(float left, float right, float bottom, float top, Floats colour) {
    return {{left, bottom, 0, right, bottom, 0, right, top, 0, left, top, 0},
            cat({colour, colour, colour, colour}),
            {0, 1, 2, 0, 2, 3},
            DRAW_TRIANGLES};
}

struct TextCase {
    const char* name;
    bool smooth;
};
TAVRO_PRINT_CASE_AS_NAME(TextCase)

const TextCase kTextCases[] = {
    {"Smooth", true},
    {"Jagged", false},
};

class BackgroundText : public ::testing::TestWithParam<TextCase> {};

// Text and its halo over a see-through background, composited over black and over white,
// are the same text drawn over a black and a white surface: their soft edges are straight
// alpha (the halo's not taken twice), with no fringe. A window of three columns 160 pixels
// wide: a black square, a white one, nothing; the same text in each.
TEST_P(BackgroundText, SeeThroughTextOverABackdropIsTheTextOverThatColour) {
    constexpr int kColumn = 160, kTop = 40, kBottom = 100;
    const TextCase& c = GetParam();
    glout.smooth_edges(c.smooth);
    glout.background(1, 1, 1, 0);
    glout.open(3 * kColumn, 160);
    glout.lighting(false);
    glout.translate_abs(0, 0, -3);
    // At 3 units the 45-degree view is 2 * 3 * tan(22.5) = 2.485 units high, 3 times as wide.
    const float third = 1.2426f;
    Mesh both = rectangle(-5, -third, -3, 3, {0, 0, 0});
    const Mesh white = rectangle(-third, third, -3, 3, {1, 1, 1});
    for (float v : white.vertices) both.vertices.push_back(v);
    for (float v : white.colours) both.colours.push_back(v);
    for (std::uint32_t i : white.indices) both.indices.push_back(i + 4);
    ingest(both);
    for (int column = 0; column < 3; ++column) glout.text(column * kColumn + 20, 56, "Halo, gently", 20);
    const std::string path = (scratch_dir() / "text.png").string();
    ASSERT_TRUE(glout.screenshot(path));
    const RgbaPicture p = decode_rgba_png(path);
    ASSERT_EQ(p.width, 3 * kColumn);

    int partly = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = 2 * kColumn + 10; x < 3 * kColumn - 10; ++x) {
            const Rgba see_through = p.at(x, y);
            partly += see_through.a > 0 && see_through.a < 255;
            for (int column = 0; column < 2; ++column) {
                const Rgba drawn = p.at(x - (2 - column) * kColumn, y);  // over black, then over white
                const int backdrop = column == 0 ? 0 : 255;
                ASSERT_EQ(drawn.a, 255);
                const double got[3] = {composite(see_through.r, see_through.a, backdrop),
                                       composite(see_through.g, see_through.a, backdrop),
                                       composite(see_through.b, see_through.a, backdrop)};
                const int want[3] = {drawn.r, drawn.g, drawn.b};
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(got[k], want[k], 3) << "at (" << x << ", " << y << ") over " << backdrop << ", alpha "
                                                    << see_through.a;
            }
        }
    EXPECT_GT(partly, 100) << "the text's edges are partly see-through";
}

INSTANTIATE_TEST_SUITE_P(Text, BackgroundText, ::testing::ValuesIn(kTextCases), ParamName());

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
