// tavro-view as a batch tool: -o writes the picture and ends, with the options a batch
// needs (size, turn, wireframe, lighting off); faults get one line and a status, and no
// file; --help and --version print their text and nothing else with no display at all;
// with no display a picture is drawn off screen where the SDL in use can (sdl12-compat)
// and is the same picture as on the display, or one line says how to get a display.
// Each case runs the real program as a child process, except the last: the canvas of
// open_offscreen() in this process.
#include <OpenGL_lib.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_capture.h"
#include "param_name.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using tavro_test::ChildResult;
using tavro_test::Frame;
using tavro_test::Rgb;
using Env = std::vector<std::pair<std::string, std::string>>;

// The environment of a machine with no display at all (an empty value removes a name).
const Env kNoDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};

using tavro_test::scratch_dir;

// A unit square in the plane z = 0 facing the viewer, every corner pure blue, cut into
// two triangles along the diagonal from (0, 0) to (1, 1).
std::string blue_square() {
    const fs::path path = scratch_dir() / "square.obj";
    std::ofstream(path) << "v 0 0 0 0 0 1\nv 1 0 0 0 0 1\nv 1 1 0 0 0 1\nv 0 1 0 0 0 1\nf 1 2 3\nf 1 3 4\n";
    return path.string();
}

std::string torus() { return TAVRO_EXAMPLE_DATA "/torus.obj"; }

// Runs tavro-view with `args` and then "-o PICTURE FILE"; gives the picture's path.
ChildResult picture(const std::vector<std::string>& args, const std::string& file, const std::string& out,
                    const Env& env = {}) {
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-o", out, file});
    return tavro_test::run_child(argv, env);
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// ---- what the options do -------------------------------------------------------------------

struct Case {
    const char* name;
    std::vector<std::string> args;
    int width, height;  // of the picture
    // The pixel inside the square, off its diagonal edge; and the share of lit pixels, in
    // percent.
    Rgb inside;
    int min_lit_percent, max_lit_percent;
};
TAVRO_PRINT_CASE_AS_NAME(Case)

// The picture is fitted as fit_view() fits: seen straight on, the square fills 90 % of
// the height, 540 x 540 pixels of 800 x 600 (61 %). The light is at the eye, with an
// ambient part of 0.3 and a diffuse part of 0.7.
const Case kCases[] = {
    // Straight on, ambient and diffuse light add up to exactly the full colour.
    {"StraightOn", {"--turn", "0,0,0"}, 800, 600, {0, 0, 255}, 56, 66},
    // Turned 60 degrees: 0.3 + 0.7 x cos 60 = 0.65 of the colour; half as wide, and
    // 90 % of the height at its near side only (the far side is smaller in perspective).
    {"TurnedSixtyDegrees", {"--turn", "0,-60,0"}, 800, 600, {0, 0, 166}, 15, 22},
    {"Unlit", {"--turn=0,-60,0", "--no-lighting"}, 800, 600, {0, 0, 255}, 15, 22},
    // The hidden-line wireframe: black faces, blue edges only.
    {"Wireframe", {"--turn", "0,0,0", "--wireframe"}, 800, 600, {0, 0, 0}, 0, 1},
    // Edge on: the square turned 90 degrees about the screen's y axis shows no area.
    {"EdgeOn", {"--turn", "0,90,0", "--no-lighting"}, 800, 600, {0, 0, 0}, 0, 1},
    // A square picture of 300 pixels: the square fills the same share of the height,
    // 270 x 270 pixels (81 %).
    {"Size", {"--size", "300x300", "--turn", "0,0,0", "--no-lighting"}, 300, 300, {0, 0, 255}, 76, 86},
    // A standard view is fitted alike, from the back as well (the square is two-sided);
    // seen from the top it is edge on. --view replaces --turn.
    {"ViewFront", {"--view", "front", "--no-lighting"}, 800, 600, {0, 0, 255}, 56, 66},
    {"ViewBack", {"--turn", "0,90,0", "--view=back", "--no-lighting"}, 800, 600, {0, 0, 255}, 56, 66},
    {"ViewTop", {"--view", "top", "--no-lighting"}, 800, 600, {0, 0, 0}, 0, 1},
};

class ViewPicture : public ::testing::TestWithParam<Case> {};

TEST_P(ViewPicture, ShowsWhatTheOptionsAskFor) {
    const Case& c = GetParam();
    const std::string out = (scratch_dir() / "picture.png").string();
    const ChildResult r = picture(c.args, blue_square(), out);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    const Frame f = tavro_test::decode_png(out);
    ASSERT_EQ(f.width, c.width);
    ASSERT_EQ(f.height, c.height);
    f.save_png(tavro_test::frame_dir() + "/view-picture-" + c.name + ".png");
    // A quarter of the square's half-size below its centre and an eighth to the right.
    const int quarter = c.height * 170 / 600 / 4;
    const Rgb inside = f.at(c.width / 2 + quarter / 2, c.height / 2 + quarter);
    EXPECT_NEAR(inside.r, c.inside.r, 2);
    EXPECT_NEAR(inside.g, c.inside.g, 2);
    EXPECT_NEAR(inside.b, c.inside.b, 2);
    const int lit_percent = 100 * f.count_lit() / (c.width * c.height);
    EXPECT_GE(lit_percent, c.min_lit_percent);
    EXPECT_LE(lit_percent, c.max_lit_percent);
    EXPECT_FALSE(fs::exists(out + ".part"));
}

INSTANTIATE_TEST_SUITE_P(Options, ViewPicture, ::testing::ValuesIn(kCases), tavro_test::ParamName());

// ---- the first view: fitted tightly ---------------------------------------------------------

// A box from `low` to `high`, white (an OFF file with colours): its 8 corners and 6
// faces.
std::string white_box(const char* name, const std::array<float, 3>& low, const std::array<float, 3>& high) {
    const fs::path path = scratch_dir() / name;
    std::ofstream out(path);
    out << "COFF\n8 6 0\n";
    for (int corner = 0; corner < 8; ++corner) {
        for (int a = 0; a < 3; ++a) out << ((corner >> a) & 1 ? high[a] : low[a]) << ' ';
        out << "255 255 255\n";
    }
    for (const char* face : {"0 2 3 1", "4 5 7 6", "0 1 5 4", "2 6 7 3", "0 4 6 2", "1 3 7 5"})
        out << "4 " << face << '\n';
    return path.string();
}

struct FitCase {
    const char* name;
    std::array<float, 3> low, high;  // the box's corners
    std::vector<std::string> args;
};
TAVRO_PRINT_CASE_AS_NAME(FitCase)

// Shapes far from a ball, which a sphere about them would show small: the side of the
// picture that limits them is 90 % filled, as fit_view() fills it, at the default turn
// and at others.
const FitCase kFitCases[] = {
    {"FlatGrid", {0, 0, 0}, {60, 0, 60}, {}},
    {"LongBeam", {0, 0, 0}, {40, 1, 1}, {}},
    {"UprightBeam", {0, 0, 0}, {1, 40, 1}, {"--turn", "10,20,0"}},
    {"BeamInAWidePicture", {0, 0, 0}, {40, 1, 1}, {"--size", "900x300"}},
};

class ViewPictureFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ViewPictureFit, FillsTheLimitingSideToNinetyPercent) {
    const FitCase& c = GetParam();
    const std::string out = (scratch_dir() / "fit.png").string();
    const ChildResult r = picture(c.args, white_box("box.off", c.low, c.high), out);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Frame f = tavro_test::decode_png(out);
    f.save_png(tavro_test::frame_dir() + "/view-picture-fit-" + c.name + ".png");
    const tavro_test::Extent e = tavro_test::drawn_extent(f);
    const double across = double(e.width()) / f.width, high = double(e.height()) / f.height;
    const double limiting = std::max(across, high);
    std::cout << c.name << ": " << e.width() << " x " << e.height() << " pixels, " << std::lround(100 * limiting)
              << " % of the limiting side\n";
    EXPECT_GE(limiting, 0.85);
    EXPECT_LE(limiting, 0.95);
    // Centred: as much room on either side.
    EXPECT_NEAR(e.left, f.width - 1 - e.right, 3);
    EXPECT_NEAR(e.top, f.height - 1 - e.bottom, 3);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ViewPictureFit, ::testing::ValuesIn(kFitCases), tavro_test::ParamName());

// ---- --up: the axis that points up ----------------------------------------------------------

// A plate 2 units square across the axis `up` (0, 1 or 2), rising by 0.1 of a unit per
// unit along the next axis (round from z to x), in 8 x 8 cells without colours (coloured
// by height); each vertex's coordinates go through `place` first.
std::string ramp_plate(const char* name, int up, const std::function<std::array<float, 3>(std::array<float, 3>)>& place) {
    constexpr int kCells = 8;
    const fs::path path = scratch_dir() / name;
    std::ofstream out(path);
    out << "OFF\n" << (kCells + 1) * (kCells + 1) << ' ' << 2 * kCells * kCells << " 0\n";
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j) {
            std::array<float, 3> p;
            p[(up + 1) % 3] = 2.0f * i / kCells;
            p[(up + 2) % 3] = 2.0f * j / kCells;
            p[up] = 0.1f * p[(up + 1) % 3];
            const std::array<float, 3> q = place(p);
            out << q[0] << ' ' << q[1] << ' ' << q[2] << '\n';
        }
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const int a = i * (kCells + 1) + j, b = a + kCells + 1;
            out << "3 " << a << ' ' << b << ' ' << b + 1 << "\n3 " << a << ' ' << b + 1 << ' ' << a + 1 << '\n';
        }
    return path.string();
}

struct UpCase {
    const char* name;
    const char* up;  // --up's value
    // The plate turned as the scene should turn it: the axis `up` to y, z up keeping x and
    // showing -y to the front, x up keeping z.
    std::array<float, 3> (*turned)(std::array<float, 3>);
    std::vector<std::string> args;  // for both pictures
    bool floor;  // at the default turn: seen from above, flat on the screen
};
TAVRO_PRINT_CASE_AS_NAME(UpCase)

std::array<float, 3> z_up_to_y_up(std::array<float, 3> p) { return {p[0], p[2], -p[1]}; }
std::array<float, 3> x_up_to_y_up(std::array<float, 3> p) { return {-p[1], p[0], p[2]}; }

const UpCase kUpCases[] = {
    {"Z", "z", z_up_to_y_up, {}, true},
    {"ZWithGrid", "z", z_up_to_y_up, {"--grid"}, true},
    {"ZViewTop", "z", z_up_to_y_up, {"--view", "top"}, false},
    {"ZViewThreeQuarter", "z", z_up_to_y_up, {"--view=three-quarter", "--grid"}, false},
    {"ZViewBottom", "z", z_up_to_y_up, {"--view", "bottom"}, false},
    {"X", "x", x_up_to_y_up, {"--grid"}, true},
    {"XViewThreeQuarter", "x", x_up_to_y_up, {"--view", "three-quarter"}, false},
};

class ViewPictureUp : public ::testing::TestWithParam<UpCase> {};

// The plate across the axis --up names shows as the same plate lying across y with the
// default --up y: the view, the grid, the colours by height (along the axis --up names)
// and the standard views turn with it.
TEST_P(ViewPictureUp, ShowsThePlateAsTheSamePlateLyingAcrossY) {
    const UpCase& c = GetParam();
    const int up = c.up[0] - 'x';
    const std::string file = ramp_plate("plate.off", up, [](std::array<float, 3> p) { return p; });
    const std::string turned = ramp_plate("turned.off", up, c.turned);
    const std::string with_up = (scratch_dir() / "up.png").string(), lying = (scratch_dir() / "lying.png").string();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--jagged-edges", "--up", c.up});
    ChildResult r = picture(args, file, with_up);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    args.back() = "y";
    r = picture(args, turned, lying);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Frame a = tavro_test::decode_png(with_up), b = tavro_test::decode_png(lying);
    a.save_png(tavro_test::frame_dir() + "/view-picture-up-" + c.name + ".png");
    b.save_png(tavro_test::frame_dir() + "/view-picture-up-" + c.name + "-lying.png");
    ASSERT_EQ(a.rgb.size(), b.rgb.size());
    EXPECT_GT(a.count_lit(), a.width * a.height / 20) << "the plate shows";
    int differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            differ += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 8;
        }
    EXPECT_LE(differ, a.width * a.height / 1000) << differ << " pixels differ";
    if (c.floor) {
        // A floor seen from 25 degrees above: far lower on the screen than wide (a wall
        // facing the viewer would be about as high as wide).
        const tavro_test::Extent e = tavro_test::drawn_extent(a);
        EXPECT_LT(e.height(), 0.6 * e.width()) << e.width() << " x " << e.height() << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, ViewPictureUp, ::testing::ValuesIn(kUpCases), tavro_test::ParamName());

// ---- --: the end of the options ---------------------------------------------------------------

// After --, an argument that begins with '-' is a file: the picture of "-square.obj" is
// that of the same square under another name.
TEST(ViewPictureEndOfOptions, FilesAfterItMayBeginWithADash) {
    const std::string plain = (scratch_dir() / "plain.png").string();
    ASSERT_EQ(picture({}, blue_square(), plain).exit_status, 0);
    fs::copy_file(blue_square(), scratch_dir() / "-square.obj", fs::copy_options::overwrite_existing);
    // In the scratch folder, so that the name itself begins with '-'.
    const ChildResult r = tavro_test::run_child(
        {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", scratch_dir().string(), TAVRO_MESH_VIEWER, "-o", "dashed.png", "--",
         "-square.obj"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tavro_test::decode_png((scratch_dir() / "dashed.png").string()).rgb, tavro_test::decode_png(plain).rgb);
}

// ---- --info: the file's name and counts at the bottom-left ----------------------------------

struct InfoCase {
    const char* name;
    std::vector<std::string> args;
    Rgb background, ink;
    bool without_display;  // drawn off screen with no display (where the SDL in use can)
};
TAVRO_PRINT_CASE_AS_NAME(InfoCase)

const InfoCase kInfoCases[] = {
    {"OnBlack", {"--info"}, {0, 0, 0}, {255, 255, 255}, false},
    {"OnWhite", {"--info", "--background", "white"}, {255, 255, 255}, {0, 0, 0}, false},
    {"JaggedEdges", {"--info", "--jagged-edges"}, {0, 0, 0}, {255, 255, 255}, false},
    {"WithoutDisplay", {"--info"}, {0, 0, 0}, {255, 255, 255}, true},
};

// Pixels of the text's colour (within 24 levels) in the picture's bottom-left corner, 300 x
// 30 pixels, and the rightmost column that holds one.
struct CornerInk {
    int pixels = 0;
    int right = -1;
};
CornerInk corner_ink(const Frame& f, Rgb ink) {
    CornerInk c;
    for (int y = f.height - 30; y < f.height; ++y)
        for (int x = 0; x < 300; ++x)
            if (std::abs(f.at(x, y).r - ink.r) <= 24 && std::abs(f.at(x, y).g - ink.g) <= 24 &&
                std::abs(f.at(x, y).b - ink.b) <= 24) {
                ++c.pixels;
                c.right = std::max(c.right, x);
            }
    return c;
}

class ViewPictureInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ViewPictureInfo, PutsTheFilesNameAndCountsAtTheBottomLeft) {
    const InfoCase& c = GetParam();
    if (c.without_display && SDL_Linked_Version()->patch < 50) GTEST_SKIP() << "classic SDL 1.2 needs a display";
    const std::string with = (scratch_dir() / "info.png").string();
    const std::string without = (scratch_dir() / "no-info.png").string();
    const Env env = c.without_display ? kNoDisplay : Env{};
    ChildResult r = picture(c.args, blue_square(), with, env);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> plain_args(c.args.begin() + 1, c.args.end());
    r = picture(plain_args, blue_square(), without, env);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Frame f = tavro_test::decode_png(with);
    f.save_png(tavro_test::frame_dir() + "/view-picture-info-" + c.name + ".png");
    // "square.obj    4 vertices, 2 triangles" at 16 pixels a line: some 250 pixels long.
    const CornerInk ink = corner_ink(f, c.ink);
    EXPECT_GT(ink.pixels, 60);
    EXPECT_GT(ink.right, 200);
    EXPECT_LT(ink.right, 290);
    EXPECT_TRUE(same(f.at(f.width - 10, f.height - 10), c.background)) << "the line is not at the left";
    EXPECT_EQ(corner_ink(tavro_test::decode_png(without), c.ink).pixels, 0) << "text without --info";
}

INSTANTIATE_TEST_SUITE_P(Options, ViewPictureInfo, ::testing::ValuesIn(kInfoCases), tavro_test::ParamName());

// The wireframe draws the square's four sides and its diagonal in blue (smoothed edges
// blend the blue with the black background: blue of any strength above half).
TEST(ViewPictureWireframe, DrawsTheEdgesInTheFileColour) {
    const std::string out = (scratch_dir() / "wire.png").string();
    ASSERT_EQ(picture({"--turn", "0,0,0", "--wireframe"}, blue_square(), out).exit_status, 0);
    const Frame f = tavro_test::decode_png(out);
    int blue = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            blue += p.r == 0 && p.g == 0 && p.b >= 128;
        }
    EXPECT_GT(blue, 4 * 250);  // four sides and a diagonal, each well over 250 pixels
}

// Smooth shading is the viewer's default; --flat shows the facets as the library draws
// them by default.
TEST(ViewPictureShading, SmoothByDefaultFlatOnRequest) {
    const std::string smooth = (scratch_dir() / "smooth.png").string(), flat = (scratch_dir() / "flat.png").string();
    // Jagged edges: the outline's pixels are the same in both.
    ASSERT_EQ(picture({"--jagged-edges"}, torus(), smooth).exit_status, 0);
    ASSERT_EQ(picture({"--jagged-edges", "--flat"}, torus(), flat).exit_status, 0);
    const Frame s = tavro_test::decode_png(smooth), f = tavro_test::decode_png(flat);
    ASSERT_EQ(s.rgb.size(), f.rgb.size());
    int differ = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) differ += std::abs(s.at(x, y).g - f.at(x, y).g) > 8;
    EXPECT_GT(differ, 5000) << "the torus's facets show in both";
    EXPECT_EQ(s.count_lit(), f.count_lit()) << "the same outline";
}

// A sphere of radius 1 with its corners shared: a vertex at each pole and `rings` - 1
// circles of `segments` vertices between them, as (x, y, z) floats and triangles of
// three vertex numbers, counter-clockwise seen from outside.
struct Sphere {
    std::vector<float> xyz;
    std::vector<std::uint32_t> triangles;
};
Sphere sphere(std::uint32_t rings, std::uint32_t segments) {
    const double pi = 3.141592653589793;
    Sphere s;
    const auto put = [&](double theta, double phi) {
        s.xyz.insert(s.xyz.end(), {static_cast<float>(std::sin(theta) * std::cos(phi)), static_cast<float>(std::cos(theta)),
                                   static_cast<float>(std::sin(theta) * std::sin(phi))});
    };
    put(0, 0);
    for (std::uint32_t i = 1; i < rings; ++i)
        for (std::uint32_t j = 0; j < segments; ++j) put(pi * i / rings, 2 * pi * j / segments);
    put(pi, 0);
    const std::uint32_t south = 1 + (rings - 1) * segments;
    const auto at = [&](std::uint32_t i, std::uint32_t j) { return i == 0 ? 0 : i == rings ? south : 1 + (i - 1) * segments + j % segments; };
    for (std::uint32_t i = 0; i < rings; ++i)
        for (std::uint32_t j = 0; j < segments; ++j) {
            if (i > 0) s.triangles.insert(s.triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            if (i + 1 < rings) s.triangles.insert(s.triangles.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return s;
}

// The sphere as an ASCII PLY file of shared vertices and faces.
std::string sphere_as_ply(const Sphere& s, const fs::path& path) {
    std::ofstream out(path);
    out << "ply\nformat ascii 1.0\nelement vertex " << s.xyz.size() / 3
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << s.triangles.size() / 3
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    out.precision(9);  // every float written exactly
    for (std::size_t v = 0; v < s.xyz.size(); v += 3) out << s.xyz[v] << ' ' << s.xyz[v + 1] << ' ' << s.xyz[v + 2] << '\n';
    for (std::size_t t = 0; t < s.triangles.size(); t += 3)
        out << "3 " << s.triangles[t] << ' ' << s.triangles[t + 1] << ' ' << s.triangles[t + 2] << '\n';
    return path.string();
}

// The sphere as a binary STL file: each triangle with its three corners' positions.
std::string sphere_as_stl(const Sphere& s, const fs::path& path) {
    std::string bytes(80, ' ');
    const auto put = [&](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const auto count = static_cast<std::uint32_t>(s.triangles.size() / 3);
    put(&count, 4);  // little-endian, as the machine
    for (std::size_t t = 0; t < s.triangles.size(); t += 3) {
        bytes.append(12, '\0');  // the facet's normal, not read
        for (std::size_t c = t; c < t + 3; ++c) put(&s.xyz[3 * std::size_t(s.triangles[c])], 12);
        bytes.append(2, '\0');  // the attribute bytes
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// An STL file, whose triangles each give their own corners, is shaded as smoothly as the
// same sphere in a PLY file of shared vertices: the two pictures match pixel for pixel.
TEST(ViewPictureShading, StlSmoothAsTheSharedVerticesOfAPly) {
    const Sphere s = sphere(16, 32);
    const std::string ply = (scratch_dir() / "sphere-ply.png").string(), stl = (scratch_dir() / "sphere-stl.png").string();
    ASSERT_EQ(picture({"--jagged-edges"}, sphere_as_ply(s, scratch_dir() / "sphere.ply"), ply).exit_status, 0);
    ASSERT_EQ(picture({"--jagged-edges"}, sphere_as_stl(s, scratch_dir() / "sphere.stl"), stl).exit_status, 0);
    const Frame p = tavro_test::decode_png(ply), f = tavro_test::decode_png(stl);
    f.save_png(tavro_test::frame_dir() + "/view-picture-stl-sphere.png");
    ASSERT_EQ(p.rgb.size(), f.rgb.size());
    ASSERT_GT(p.count_lit(), p.width * p.height / 10) << "the sphere is drawn";
    int differ = 0;
    for (std::size_t i = 0; i < p.rgb.size(); ++i) differ += std::abs(p.rgb[i] - f.rgb[i]) > 2;
    EXPECT_EQ(differ, 0);
}

// An L-shaped face (a CAD export's) fills its outline and nothing else: seen straight on,
// its two arms are white and its missing quarter is background. The file lists it from a
// corner from which a fan would cover that quarter.
TEST(ViewPicturePolygons, LShapedFaceFillsItsOutline) {
    const fs::path file = scratch_dir() / "l.off";
    std::ofstream(file) << "COFF\n6 1 0\n2 0 0 255 255 255\n2 1 0 255 255 255\n1 1 0 255 255 255\n"
                           "1 2 0 255 255 255\n0 2 0 255 255 255\n0 0 0 255 255 255\n6 0 1 2 3 4 5\n";
    const std::string out = (scratch_dir() / "l.png").string();
    ASSERT_EQ(picture({"--turn", "0,0,0", "--no-lighting", "--jagged-edges"}, file.string(), out).exit_status, 0);
    const Frame f = tavro_test::decode_png(out);
    f.save_png(tavro_test::frame_dir() + "/view-picture-l-shape.png");
    // The L's middle (1, 1) is the picture's middle; one unit of the file is 270 pixels
    // (its 2 units fill 90 % of the height).
    EXPECT_TRUE(same(f.at(315, 215), {255, 255, 255})) << "upper arm";
    EXPECT_TRUE(same(f.at(485, 385), {255, 255, 255})) << "right arm";
    EXPECT_TRUE(same(f.at(315, 385), {255, 255, 255})) << "the corner square";
    EXPECT_TRUE(same(f.at(485, 215), {0, 0, 0})) << "the missing quarter";
    EXPECT_TRUE(same(f.at(445, 255), {0, 0, 0})) << "the missing quarter, near the inner corner";
}

// ---- the colour bar ---------------------------------------------------------------------------

struct BarCase {
    const char* name;
    std::vector<std::string> args;
    bool bar;  // a colour bar at the picture's right edge
};
TAVRO_PRINT_CASE_AS_NAME(BarCase)

// Colouring by a value (any of its three options) shows the bar; --no-colour-bar hides it,
// and a file in its own colours has none.
const BarCase kBarCases[] = {
    {"ColourBy", {"--colour-by", "y"}, true},
    {"Map", {"--map", "viridis"}, true},
    {"Range", {"--range=-1:1"}, true},
    {"Hidden", {"--colour-by", "y", "--no-colour-bar"}, false},
    {"OwnColours", {}, false},
};

class ViewPictureColourBar : public ::testing::TestWithParam<BarCase> {};

// The square seen straight on fills 90 % of the height, in the middle of the part left of
// the bar (x from 130 to 670 without one); right of x = 680 there is only the bar: its
// strip of colours and its light text.
TEST_P(ViewPictureColourBar, ShowsWhenColouringByAValue) {
    const BarCase& c = GetParam();
    const std::string out = (scratch_dir() / "bar.png").string();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--turn", "0,0,0"});
    const ChildResult r = picture(args, blue_square(), out);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Frame f = tavro_test::decode_png(out);
    f.save_png(tavro_test::frame_dir() + "/view-picture-colour-bar-" + c.name + ".png");
    int lit = 0, text = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 680; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            lit += std::max({p.r, p.g, p.b}) > 16;
            text += p.r > 120 && p.g > 120 && p.b > 120 && std::abs(p.r - p.b) < 30;
        }
    EXPECT_EQ(lit > 16 * 300, c.bar) << lit << " lit pixels";
    EXPECT_EQ(text > 100, c.bar) << text << " text pixels";
    if (!c.bar) {
        EXPECT_EQ(lit, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Colouring, ViewPictureColourBar, ::testing::ValuesIn(kBarCases), tavro_test::ParamName());

// ---- faults ----------------------------------------------------------------------------------

struct Fault {
    const char* name;
    std::vector<std::string> args;  // "{dir}" is the test's own folder
    int status;
    const char* err;  // a regular expression for all of stderr
};
TAVRO_PRINT_CASE_AS_NAME(Fault)


const Fault kFaults[] = {
    {"NoSuchFolder", {"-o", "{dir}/missing/picture.png", "{torus}"}, 1,
     "tavro-view: could not save picture [^\n]*/missing/picture.png: No such file or directory\n"},
    {"BadMeshFile", {"-o", "{dir}/picture.png", "{dir}/missing.obj"}, 2, "tavro-view: [^\n]*missing.obj[^\n]*\n"},
    {"ZeroSize", {"--size", "0x10", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --size wants WIDTHxHEIGHT, such as 800x600, not \"0x10\"\n"},
    {"SizeWithoutX", {"--size=640", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --size=640 wants WIDTHxHEIGHT, such as 800x600, not \"640\"\n"},
    {"TurnOfTwoAngles", {"--turn", "1,2", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --turn wants three angles in degrees, such as 25,-30,0, not \"1,2\"\n"},
    {"OutputWithoutName", {"{torus}", "-o"}, 2, "tavro-view: -o needs a file name\n"},
    {"UnknownView", {"--view", "above", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --view wants front, back, left, right, top, bottom or three-quarter, not \"above\"\n"},
    {"UnknownBackground", {"--background", "pink", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --background wants black, white, grey or #rrggbb, not \"pink\"\n"},
    {"ShortHexBackground", {"--background=#fff", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --background=#fff wants black, white, grey or #rrggbb, not \"#fff\"\n"},
    {"UnknownOption", {"--frobnicate", "{torus}"}, 2, "tavro-view: unknown option '--frobnicate'\n"},
    // -- ends the options: what follows is a file, whatever it looks like.
    {"OptionAfterEndOfOptions", {"-o", "{dir}/picture.png", "--", "--grid.obj"}, 2,
     "tavro-view: --grid.obj: cannot open: No such file or directory\n"},
    {"NothingAfterEndOfOptions", {"-o", "{dir}/picture.png", "--"}, 2, "tavro-view: no file given\n"},
    {"UnknownUp", {"--up", "w", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --up wants x, y or z, not \"w\"\n"},
    // Of several files, one that cannot be read stops them all, with its one line.
    {"MissingSecondFile", {"-o", "{dir}/picture.png", "{torus}", "{dir}/missing.obj"}, 2,
     "tavro-view: [^\n]*/missing.obj: cannot open: No such file or directory\n"},
    // Sizes past what SDL 1.2 (a row in 65,535 bytes) and Mesa (16384 pixels) can draw,
    // refused before anything is opened.
    {"TooWide", {"--size", "16384x16", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --size 16384x16 is too large: the largest is 16383x16384\n"},
    {"TooTall", {"--size=16x16385", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --size 16x16385 is too large: the largest is 16383x16384\n"},
    {"PastTheIntegers", {"--size", "99999999999999999999x16", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --size 99999999999999999999x16 is too large: the largest is 16383x16384\n"},
    // Names that promise another format than the PNG that is written.
    {"JpegName", {"-o", "{dir}/picture.jpg", "{torus}"}, 2,
     "tavro-view: -o [^\n]*/picture.jpg: pictures are written as PNG; give a name that ends in .png\n"},
    {"NameWithoutEnding", {"--output={dir}/picture", "{torus}"}, 2,
     "tavro-view: -o [^\n]*/picture: pictures are written as PNG; give a name that ends in .png\n"},
    {"WatchWithOutput", {"--watch", "-o", "{dir}/picture.png", "{torus}"}, 2,
     "tavro-view: --watch shows the file in the window; it does not go with -o\n"},
    {"WatchInAMissingFolder", {"--watch", "{dir}/missing/mesh.obj"}, 2,
     "tavro-view: cannot watch [^\n]*/missing: No such file or directory\n"},
};

class ViewPictureFault : public ::testing::TestWithParam<Fault> {};

std::string expand(std::string arg) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{dir}", scratch_dir().string()},
                                     {"{torus}", torus()}}) {
        const auto at = arg.find(key);
        if (at != std::string::npos) arg.replace(at, key.size(), value);
    }
    return arg;
}

TEST_P(ViewPictureFault, OneLineAStatusAndNoFile) {
    const Fault& c = GetParam();
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER};
    for (const std::string& a : c.args) argv.push_back(expand(a));
    const ChildResult r = tavro_test::run_child(argv);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << "stderr:\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(scratch_dir() / "picture.png"));
    for (const auto& entry : fs::recursive_directory_iterator(scratch_dir()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Faults, ViewPictureFault, ::testing::ValuesIn(kFaults), tavro_test::ParamName());

// ---- signals --------------------------------------------------------------------------------

// Ctrl-C and SIGTERM stop -o at once, whenever they come: the program ends by the signal
// (130 and 143 in the shell) and leaves no file, not even the temporary one. Sent while it
// draws, or the moment the picture's file is made (the PNG data is ready then, and the
// file is written and renamed within microseconds): then the program may also have ended
// of itself first, with status 0 and the whole picture; never with part of one, and never
// killed with a new file left. A file of the user's that had the picture's name before
// stays as it was, unless the signal comes after the new picture has replaced it: then
// no file is left.
struct Stop {
    const char* name;
    int signal;
    bool while_writing;  // sent once the temporary file is made; else 0.3 s after the start
    const char* before;  // the content of a file at the picture's name before; null: none
};
TAVRO_PRINT_CASE_AS_NAME(Stop)

const Stop kStops[] = {
    {"InterruptWhileDrawing", SIGINT, false, nullptr},
    {"InterruptWhileWriting", SIGINT, true, nullptr},
    {"TerminateWhileDrawing", SIGTERM, false, nullptr},
    {"TerminateWhileWriting", SIGTERM, true, nullptr},
    {"InterruptLeavesAnOlderFile", SIGINT, false, "an older picture"},
    {"TerminateWhileWritingLeavesAnOlderFile", SIGTERM, true, "an older picture"},
};

class ViewPictureStopped : public ::testing::TestWithParam<Stop> {};

// Starts tavro-view making a large picture (about 1.5 s of drawing on llvmpipe), its
// stderr in `err`; gives its process number.
pid_t start_large_picture(const std::string& out, const std::string& err) {
    const pid_t pid = fork();
    if (pid == 0) {
        freopen(err.c_str(), "w", stderr);
        execl(TAVRO_MESH_VIEWER, TAVRO_MESH_VIEWER, "--size", "2000x2000", "-o", out.c_str(), torus().c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits up to 20 s for a file named `name` to be created in the folder that the inotify
// descriptor `changes` watches (told the moment it is made); false if none was.
bool created(int changes, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    pollfd fd = {changes, POLLIN, 0};
    while (poll(&fd, 1, 20000) == 1) {
        const ssize_t n = read(changes, buffer, sizeof buffer);
        for (const char* at = buffer; at < buffer + std::max<ssize_t>(n, 0);) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            if (e->len > 0 && name == e->name) return true;
            at += sizeof(inotify_event) + e->len;
        }
    }
    return false;
}

TEST_P(ViewPictureStopped, EndsByTheSignalAndLeavesNoFile) {
    const Stop& c = GetParam();
    const std::string out = (scratch_dir() / "large.png").string(), err = (scratch_dir() / "err.txt").string();
    if (c.before) std::ofstream(out) << c.before;
    const int changes = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(changes, scratch_dir().c_str(), IN_CREATE), 0);
    const pid_t pid = start_large_picture(out, err);
    ASSERT_GT(pid, 0);
    if (c.while_writing)
        EXPECT_TRUE(created(changes, "large.png.part")) << "no temporary file seen";
    else
        usleep(300000);
    close(changes);
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::cout << "ended " << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count()
              << " ms after the signal\n";
    EXPECT_FALSE(fs::exists(out + ".part"));
    if (c.while_writing && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::cout << "ended of itself before the signal came\n";
        EXPECT_EQ(tavro_test::decode_png(out).width, 2000);
        return;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    if (c.before && (!c.while_writing || fs::exists(out))) {
        std::ifstream older(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), c.before);
    } else
        EXPECT_FALSE(fs::exists(out));
    std::ifstream errors(err);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ViewPictureStopped, ::testing::ValuesIn(kStops), tavro_test::ParamName());

// ---- no display --------------------------------------------------------------------------

struct Plain {
    const char* name;
    const char* arg;
    const char* driver;  // SDL_VIDEODRIVER; "" leaves it unset
};
TAVRO_PRINT_CASE_AS_NAME(Plain)

const Plain kPlain[] = {
    {"Help", "--help", ""},
    {"Version", "--version", ""},
    // A driver named by the user is tried, and its failure waits for a window to be asked for.
    {"HelpWithX11ButNoServer", "--help", "x11"},
    {"VersionWithX11ButNoServer", "--version", "x11"},
};

class ViewWithoutDisplay : public ::testing::TestWithParam<Plain> {};

// The same text as on the display, byte for byte: no control code, nothing on stderr.
TEST_P(ViewWithoutDisplay, PrintsExactlyItsText) {
    const Plain& c = GetParam();
    const ChildResult on_display = tavro_test::run_child({TAVRO_MESH_VIEWER, c.arg});
    Env env = kNoDisplay;
    env.back().second = c.driver;
    const ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, c.arg}, env);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, on_display.out);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    if (std::string(c.arg) == "--version") {
        EXPECT_EQ(r.out, "tavro-view " TAVRO_VERSION_TEXT "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Text, ViewWithoutDisplay, ::testing::ValuesIn(kPlain), tavro_test::ParamName());

bool sdl_over_sdl2() { return SDL_Linked_Version()->patch >= 50; }

// sdl12-compat draws off screen the very picture that the display shows; classic SDL 1.2
// cannot, and says in one line how to get a display.
TEST(ViewWithoutDisplayPicture, OffScreenOrOneLineSayingHow) {
    const std::string with = (scratch_dir() / "with-display.png").string();
    const std::string without = (scratch_dir() / "without-display.png").string();
    // x11 named: on a display, -o would otherwise draw off screen as well (sdl12-compat).
    ASSERT_EQ(picture({}, torus(), with, {{"SDL_VIDEODRIVER", "x11"}}).exit_status, 0);
    const ChildResult r = picture({}, torus(), without, kNoDisplay);
    if (!sdl_over_sdl2()) {
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err,
                  "tavro-view: No display to open a window on (DISPLAY is not set): run the program on a virtual display, such "
                  "as xvfb-run -a PROGRAM, or with sdl12-compat, which draws without one\n");
        EXPECT_FALSE(fs::exists(without));
        return;
    }
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Frame a = tavro_test::decode_png(with), b = tavro_test::decode_png(without);
    b.save_png(tavro_test::frame_dir() + "/view-picture-without-display.png");
    ASSERT_EQ(a.width, 800);
    ASSERT_EQ(b.width, a.width);
    ASSERT_EQ(b.height, a.height);
    EXPECT_GT(a.count_lit(), 800 * 600 / 5);  // the torus fills a good part of the picture
    EXPECT_EQ(a.rgb, b.rgb);
}

// On the virtual display, a canvas for pictures only draws off screen where the SDL in
// use can, so that no window appears; its picture is the mesh all the same.
TEST(OpenOffscreen, NoWindowWhereSdlCanDrawOffScreen) {
    using namespace tavro;
    glout.open_offscreen(64, 48);
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    EXPECT_STREQ(driver, sdl_over_sdl2() ? "offscreen" : "x11");
    glout.setVertices({-1, -1, 0, 1, -1, 0, 0, 1, 0}, {1, 0, 0, 1, 0, 0, 1, 0, 0}, {0, 1, 2}, DRAW_TRIANGLES);
    glout.translate_abs(0, 0, -3);
    const std::string out = (scratch_dir() / "offscreen.png").string();
    ASSERT_TRUE(glout.screenshot(out));
    const Frame f = tavro_test::decode_png(out);
    ASSERT_EQ(f.width, 64);
    EXPECT_TRUE(same(f.at(32, 24), {255, 0, 0}));  // the middle of the triangle, unlit
    EXPECT_TRUE(same(f.at(2, 2), {0, 0, 0}));      // the background
}

}  // namespace
