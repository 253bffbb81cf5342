// tavro-view with several files, in -o pictures decoded with libpng: each file a mesh of
// its own where it lies beside the others; files without colours in the palette's
// colours, one each (one file alone keeps its colours by height); --colour-by through one
// range over all the files, a file without the value keeping its colour; --axes and
// --grid; --info's line for each file, as many as fit; and a file among several that cannot be read,
// which stops them all with its one line.
// The fixtures are unit squares facing the viewer, one above the other: "low" from y = 0
// to 1, "high" from y = 3 to 4, so that --view front shows the low one in the picture's
// lower half and the high one in its upper half.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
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
using tavro_test::scratch_dir;

constexpr int kWidth = 400, kHeight = 300;

// A unit square in the plane z = 0 from (0, y0) to (1, y0 + 1) as ASCII PLY, with the
// vertex property `quality` (the same value at every corner) and the colour `rgb` (0-255)
// when given.
std::string square_ply(float y0, const char* quality, const char* rgb) {
    std::string text = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n";
    if (quality) text += "property float quality\n";
    if (rgb) text += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    text += "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
    for (const char* corner : {"0 0", "1 0", "1 1", "0 1"}) {
        const float x = static_cast<float>(corner[0] - '0'), y = y0 + static_cast<float>(corner[2] - '0');
        text += std::to_string(x) + " " + std::to_string(y) + " 0";
        if (quality) text += std::string(" ") + quality;
        if (rgb) text += std::string(" ") + rgb;
        text += "\n";
    }
    return text + "3 0 1 2\n3 0 2 3\n";
}

// Writes the fixtures into the test's folder, with a folder named folder.ply.
void write_fixtures() {
    const struct {
        const char* name;
        std::string content;
    } kFixtures[] = {
        {"low.ply", square_ply(0, "0", nullptr)},
        {"high.ply", square_ply(3, "10", nullptr)},
        {"plain.obj", "v 0 3 0\nv 1 3 0\nv 1 4 0\nv 0 4 0\nf 1 2 3\nf 1 3 4\n"},
        {"red.ply", square_ply(0, nullptr, "255 0 0")},
        {"grey.ply", square_ply(0, nullptr, "128 128 128")},
        {"broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"},
    };
    for (const auto& f : kFixtures) std::ofstream(scratch_dir() / f.name) << f.content;
    fs::create_directories(scratch_dir() / "folder.ply");
}

// Colours as the picture shows them, unlit or at their brightest.
bool near(Rgb p, Rgb want, int within) {
    return std::abs(p.r - want.r) <= within && std::abs(p.g - want.g) <= within && std::abs(p.b - want.b) <= within;
}
bool sky_blue(Rgb p) { return near(p, {86, 180, 233}, 3); }   // the palette's first colour
bool orange(Rgb p) { return near(p, {230, 159, 0}, 3); }      // its second
bool viridis_low(Rgb p) { return near(p, {68, 1, 84}, 3); }   // viridis's first colour
bool viridis_high(Rgb p) { return near(p, {253, 231, 37}, 3); }  // its last
bool turbo_low(Rgb p) { return near(p, {48, 18, 59}, 12); }   // by height: the bottom
bool turbo_high(Rgb p) { return near(p, {122, 4, 3}, 12); }   // the top
bool red_arrow(Rgb p) { return p.r > 200 && p.g < 100 && p.b < 100; }
bool green_arrow(Rgb p) { return p.g > 180 && p.r < 100 && p.b < 100; }
bool blue_arrow(Rgb p) { return p.b > 200 && p.r < 100 && p.g < 160; }
bool grid_grey(Rgb p) { return std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12 && p.r > 30 && p.r < 200; }
bool text_white(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool red_with_half_highlight(Rgb p) { return near(p, {255, 128, 128}, 6); }  // red + 0.5 white

// How many pixels of a kind lie in a part of the picture, at least and at most.
struct Count {
    const char* what;
    bool (*is)(Rgb);
    int x0, y0, x1, y1;  // columns x0 to x1 - 1, rows y0 to y1 - 1
    int least, most;
};

constexpr int kAny = 1 << 30;
// The halves left of the colour bar, which stands right of column 300 in 400 x 300.
constexpr int kBarLeft = 300, kMiddle = kHeight / 2;

struct Case {
    const char* name;
    std::vector<std::string> files;  // fixture names
    std::vector<std::string> args;   // before -o PICTURE FILES
    const char* err;                 // a regular expression for all of stderr; "{dir}" the folder
    std::vector<Count> counts;
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const std::vector<std::string> kFront = {"--view", "front", "--no-lighting", "--size", "400x300"};
std::vector<std::string> front_and(std::vector<std::string> more) {
    more.insert(more.begin(), kFront.begin(), kFront.end());
    return more;
}

const Case kCases[] = {
    // Two files without colours: one palette colour each, each file in its place.
    {"TwoFilesInPaletteColours", {"low.ply", "high.ply"}, kFront, "",
     {{"sky blue below", sky_blue, 0, kMiddle, kWidth, kHeight, 2000, kAny},
      {"orange below", orange, 0, kMiddle, kWidth, kHeight, 0, 0},
      {"orange above", orange, 0, 0, kWidth, kMiddle, 2000, kAny},
      {"sky blue above", sky_blue, 0, 0, kWidth, kMiddle, 0, 0}}},
    // The order on the command line gives the colours.
    {"OtherOrderOtherColours", {"high.ply", "low.ply"}, kFront, "",
     {{"orange below", orange, 0, kMiddle, kWidth, kHeight, 2000, kAny},
      {"sky blue above", sky_blue, 0, 0, kWidth, kMiddle, 2000, kAny}}},
    // One file alone keeps its colours by height: dark blue at the bottom, dark red
    // at the top, no palette colour.
    {"OneFileByHeight", {"low.ply"}, kFront, "",
     {{"turbo's low colour at the bottom", turbo_low, 0, 270, kWidth, 290, 500, kAny},
      {"turbo's high colour at the top", turbo_high, 0, 10, kWidth, 30, 500, kAny},
      {"sky blue", sky_blue, 0, 0, kWidth, kHeight, 0, 0}}},
    // Disjoint values, 0 and 10, through one range: the map's two ends.
    {"ColourByOneRange", {"low.ply", "high.ply"}, front_and({"--colour-by", "quality", "--map", "viridis"}), "",
     {{"low end below", viridis_low, 0, kMiddle, kBarLeft, kHeight, 2000, kAny},
      {"high end below", viridis_high, 0, kMiddle, kBarLeft, kHeight, 0, 0},
      {"high end above", viridis_high, 0, 0, kBarLeft, kMiddle, 2000, kAny},
      {"low end above", viridis_low, 0, 0, kBarLeft, kMiddle, 0, 0},
      {"the colour bar's low end", viridis_low, kBarLeft, 0, kWidth, kHeight, 10, kAny},
      {"the colour bar's high end", viridis_high, kBarLeft, 0, kWidth, kHeight, 10, kAny}}},
    // A file without the value keeps its palette colour, with one warning line.
    {"ColourByKeepsAFileWithoutIt",
     {"low.ply", "plain.obj"},
     front_and({"--colour-by", "quality", "--map", "viridis", "--range", "0:10"}),
     "tavro-view: warning: {dir}/plain.obj: no vertex property 'quality' to colour by; shown in the colours they "
     "have without it\n",
     {{"low end below", viridis_low, 0, kMiddle, kBarLeft, kHeight, 2000, kAny},
      {"orange above", orange, 0, 0, kBarLeft, kMiddle, 2000, kAny}}},
    // The arrows in red, green and blue beside a grey square, seen from the front, the
    // right and above; none without --axes.
    {"Axes", {"grey.ply"}, {"--axes", "--size", "400x300"}, "",
     {{"red", red_arrow, 0, 0, kWidth, kHeight, 60, kAny},
      {"green", green_arrow, 0, 0, kWidth, kHeight, 60, kAny},
      {"blue", blue_arrow, 0, 0, kWidth, kHeight, 60, kAny}}},
    {"NoAxes", {"grey.ply"}, {"--size", "400x300"}, "",
     {{"red", red_arrow, 0, 0, kWidth, kHeight, 0, 0},
      {"green", green_arrow, 0, 0, kWidth, kHeight, 0, 0},
      {"blue", blue_arrow, 0, 0, kWidth, kHeight, 0, 0}}},
    // The grid's grey lines below a red square, none above its middle; none without --grid.
    {"Grid", {"red.ply"}, {"--grid", "--size", "400x300"}, "",
     {{"grey below", grid_grey, 0, kMiddle, kWidth, kHeight, 300, kAny},
      {"grey above", grid_grey, 0, 0, kWidth, kMiddle - 40, 0, 0}}},
    {"NoGrid", {"red.ply"}, {"--size", "400x300"}, "", {{"grey", grid_grey, 0, 0, kWidth, kHeight, 0, 0}}},
    // --specular: the red square faces the light at the eye, so all of it takes the
    // highlight; none without it.
    {"Specular", {"red.ply"}, {"--view", "front", "--size", "400x300", "--specular", "0.5"}, "",
     {{"red and half white", red_with_half_highlight, 0, 0, kWidth, kHeight, 5000, kAny}}},
    {"NoSpecular", {"red.ply"}, {"--view", "front", "--size", "400x300"}, "",
     {{"red and half white", red_with_half_highlight, 0, 0, kWidth, kHeight, 0, 0}}},
    // --info: a line for each file, the second above the first at the bottom-left.
    {"InfoTwoLines", {"low.ply", "high.ply"}, front_and({"--info"}), "",
     {{"the last line", text_white, 0, kHeight - 26, 200, kHeight - 8, 40, kAny},
      {"the line above it", text_white, 0, kHeight - 46, 200, kHeight - 28, 40, kAny}}},
    {"InfoOneLine", {"low.ply"}, front_and({"--info"}), "",
     {{"the line", text_white, 0, kHeight - 26, 200, kHeight - 8, 40, kAny},
      {"no line above it", text_white, 0, kHeight - 46, 200, kHeight - 28, 0, 0}}},
};

std::string with_folder(std::string text) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, scratch_dir().string());
    return text;
}

int count(const Frame& f, const Count& c) {
    int n = 0;
    for (int y = c.y0; y < c.y1; ++y)
        for (int x = c.x0; x < c.x1; ++x) n += c.is(f.at(x, y));
    return n;
}

class ViewFiles : public ::testing::TestWithParam<Case> {};

TEST_P(ViewFiles, ShowEachFileInItsPlaceAndColours) {
    const Case& c = GetParam();
    const std::string out = (scratch_dir() / "picture.png").string();
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-o", out});
    write_fixtures();
    for (const std::string& name : c.files) argv.push_back((scratch_dir() / name).string());
    const ChildResult r = tavro_test::run_child(argv);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, with_folder(c.err));
    // --info also says which renderer drew: the shader renderer, or the fixed-function one
    // where TAVRO_RENDERER asks for it.
    const bool info = std::find(c.args.begin(), c.args.end(), "--info") != c.args.end();
    if (info)
        EXPECT_TRUE(r.out == "renderer shader\n" || r.out == "renderer fixed-function\n") << r.out;
    else
        EXPECT_EQ(r.out, "");
    const Frame f = tavro_test::decode_png(out);
    ASSERT_EQ(f.width, kWidth);
    ASSERT_EQ(f.height, kHeight);
    f.save_png(tavro_test::frame_dir() + "/view-files-" + c.name + ".png");
    for (const Count& want : c.counts) {
        const int n = count(f, want);
        EXPECT_GE(n, want.least) << want.what;
        EXPECT_LE(n, want.most) << want.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewFiles, ::testing::ValuesIn(kCases), tavro_test::ParamName());

// ---- --info with more files than fit --------------------------------------------------------

// A cloud of one point at the origin, which shows in the picture's middle alone.
const char* const kPointPly =
    "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\nend_header\n"
    "0 0 0\n";

struct InfoCase {
    const char* name;
    int files;         // clouds of one point, file00.ply on
    int lines;         // the lines that show
    const char* last;  // the last of them
};
TAVRO_PRINT_CASE_AS_NAME(InfoCase)

// 400 x 300: 8 lines of 16 pixels fit in the lower half above the margin of 8.
const InfoCase kInfoCases[] = {
    {"FortyFilesEndWithHowManyMore", 40, 8, "and 33 more files"},
    {"ThreeFilesAllListed", 3, 3, "file02.ply    1 point"},
};

class ViewInfo : public ::testing::TestWithParam<InfoCase> {};

// The lines stay in the picture's lower half, and the last one reads as `last` drawn alone
// by text() at the same place.
TEST_P(ViewInfo, ShowsTheLinesThatFitAndHowManyMore) {
    const InfoCase& c = GetParam();
    const std::string out = (scratch_dir() / "picture.png").string();
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER};
    argv.insert(argv.end(), kFront.begin(), kFront.end());
    argv.insert(argv.end(), {"--info", "-o", out});
    for (int k = 0; k < c.files; ++k) {
        const std::string name = std::string(k < 10 ? "file0" : "file") + std::to_string(k) + ".ply";
        std::ofstream(scratch_dir() / name) << kPointPly;
        argv.push_back((scratch_dir() / name).string());
    }
    const ChildResult r = tavro_test::run_child(argv);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Frame f = tavro_test::decode_png(out);
    ASSERT_EQ(f.height, kHeight);
    f.save_png(tavro_test::frame_dir() + "/view-info-" + c.name + ".png");

    constexpr int kMargin = 8, kLine = 16;
    const int top = kHeight - kMargin - c.lines * kLine;  // the first line's top row
    EXPECT_EQ(count(f, {"text above the lines", text_white, 0, 0, kWidth, top - 2, 0, 0}), 0);
    EXPECT_GT(count(f, {"the first line", text_white, 0, top, kWidth, top + kLine, 0, 0}), 40);

    const std::string alone = (scratch_dir() / "alone.png").string();
    tavro::glout.open_offscreen(kWidth, kHeight);
    tavro::glout.smooth_edges(true);  // as tavro-view draws -o pictures
    tavro::glout.text(kMargin, -kMargin, c.last);
    ASSERT_TRUE(tavro::glout.screenshot(alone));
    const Frame want = tavro_test::decode_png(alone);
    int differ = 0;
    // From the last line's top row: the descenders of the line above reach just over it.
    for (int y = kHeight - kMargin - kLine; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differ += !near(f.at(x, y), want.at(x, y), 2);
    EXPECT_EQ(differ, 0) << "the last line does not read '" << c.last << "'";
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewInfo, ::testing::ValuesIn(kInfoCases), tavro_test::ParamName());

// ---- files that cannot be used ------------------------------------------------------------

struct Fault {
    const char* name;
    std::vector<std::string> args;  // "{dir}" is the folder of the fixtures
    const char* err;                // a regular expression for all of stderr
};
TAVRO_PRINT_CASE_AS_NAME(Fault)

const Fault kFaults[] = {
    {"BrokenAmongThree", {"{dir}/low.ply", "{dir}/broken.ply", "{dir}/high.ply"},
     "tavro-view: {dir}/broken.ply:[0-9]+: [^\n]+\n"},
    {"MissingThird", {"{dir}/low.ply", "{dir}/high.ply", "{dir}/missing.obj"},
     "tavro-view: {dir}/missing.obj: cannot open: No such file or directory\n"},
    {"FolderAmongTwo", {"{dir}/folder.ply", "{dir}/low.ply"}, "tavro-view: {dir}/folder.ply: is a directory\n"},
    {"SpecularOutOfRange", {"--specular", "2", "{dir}/red.ply"},
     "tavro-view: --specular 2 is out of range: give a strength from 0 to 1\n"},
    {"ValueInNoFile", {"--colour-by", "curvature", "{dir}/low.ply", "{dir}/plain.obj"},
     "tavro-view: no file has a vertex property 'curvature' to colour by \\({dir}/low.ply has x, y, z, quality; "
     "{dir}/plain.obj has x, y, z\\)\n"},
};

class ViewFilesFault : public ::testing::TestWithParam<Fault> {};

TEST_P(ViewFilesFault, OneLineStatus2AndNoPicture) {
    const Fault& c = GetParam();
    const std::string out = (scratch_dir() / "picture.png").string();
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER, "-o", out};
    write_fixtures();
    for (const std::string& a : c.args) argv.push_back(with_folder(a));
    const ChildResult r = tavro_test::run_child(argv);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(with_folder(c.err)))) << "stderr:\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Faults, ViewFilesFault, ::testing::ValuesIn(kFaults), tavro_test::ParamName());

}  // namespace
