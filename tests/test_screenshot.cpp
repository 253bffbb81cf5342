// Pictures saved by screenshot() and by the viewer's key p: the file decodes to exactly
// the frame that refresh() presents next, in every draw mode (and the tests' own saved
// frames decode to theirs); a path that cannot be written leaves nothing behind and the
// canvas working; the key numbers its files.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "shown_state.h"
#include "draw_capture.h"
#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "sdl_input.h"

namespace {

using namespace tavro;
using namespace tavro_test;
namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The decoded picture must be the frame, pixel for pixel.
void expect_same_pixels(const Frame& picture, const Frame& frame) {
    ASSERT_EQ(picture.width, frame.width);
    ASSERT_EQ(picture.height, frame.height);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < frame.rgb.size(); ++i) differ += picture.rgb[i] != frame.rgb[i];
    EXPECT_EQ(differ, 0u) << "bytes that differ from the presented frame";
}

// A fresh folder of the test's own, in the frame folder (the pictures stay there to be
// looked at).
std::string picture_dir(const std::string& name) {
    const fs::path dir = fs::path(frame_dir()) / ("screenshot_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two triangles that cross in depth, so that every mode shows colours, edges and hidden
// parts: a red-green-blue one in z = 0 and a white one tilted through it.
const Mesh kMesh = {
    {-1, -1, 0, 1, -1, 0, 0, 1, 0, -0.5f, -0.2f, -0.8f, 1.2f, 0.1f, 0.6f, -0.3f, 0.9f, 0.4f},
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 2, 3, 4, 5},
    DRAW_TRIANGLES};

void start(DrawMode mode, bool light) {
    glout.open(kWidth, kHeight);
    glout.clear_text();  // nothing over the mesh from an earlier test of the process
    glout.hide_colour_bar();
    glout.lighting(light);
    glout.translate_abs(0, 0, -3);
    glout.rotate_abs_OC(20, 30, 0);
    Mesh m = kMesh;
    m.mode = mode;
    if (mode == DRAW_LINES) m.indices = {0, 1, 1, 2, 2, 0, 3, 4, 4, 5};
    ingest(m);
}

// ---- The picture is the next frame ------------------------------------------------------

struct PictureCase {
    std::string name;
    DrawMode mode;
    bool light;
    bool presented_first;  // a frame of the same view was presented before the picture
    int min_lit;           // lit pixels the frame has at least (one per point in DRAW_POINTS)
};
TAVRO_PRINT_CASE_AS_NAME(PictureCase)

const PictureCase kPictures[] = {
    {"Points", DRAW_POINTS, false, false, 6},
    {"Lines", DRAW_LINES, false, false, 300},
    {"Triangles", DRAW_TRIANGLES, false, false, 3000},
    {"TrianglesLit", DRAW_TRIANGLES, true, false, 3000},
    {"Wireframe", DRAW_WIREFRAME, true, false, 300},
    {"PointsAfterAFrame", DRAW_POINTS, false, true, 6},
    {"LinesAfterAFrame", DRAW_LINES, false, true, 300},
    {"TrianglesLitAfterAFrame", DRAW_TRIANGLES, true, true, 3000},
    {"WireframeAfterAFrame", DRAW_WIREFRAME, false, true, 300},
};

class Picture : public testing::TestWithParam<PictureCase> {};

TEST_P(Picture, DecodesToTheNextFrame) {
    const PictureCase& c = GetParam();
    start(c.mode, c.light);
    if (c.presented_first) glout.refresh();
    const int presented = frames_presented();
    const std::string path = picture_dir(c.name) + "/picture.png";

    ASSERT_TRUE(glout.screenshot(path));
    EXPECT_EQ(frames_presented(), presented) << "taking a picture presents nothing";

    glout.refresh();
    const Frame& frame = last_frame();
    EXPECT_GE(frame.count_lit(), c.min_lit) << "the mesh must show for the comparison to mean something";
    expect_same_pixels(decode_png(path), frame);
    EXPECT_EQ(files_in(fs::path(path).parent_path().string()), std::vector<std::string>{"picture.png"});
}

INSTANTIATE_TEST_SUITE_P(Screenshot, Picture, testing::ValuesIn(kPictures), ParamName());

// The tests' own pictures of presented frames (Frame::save_png, written through libpng)
// decode to the frame as well.
TEST(FrameCapture, SavedFrameDecodesToItsPixels) {
    start(DRAW_TRIANGLES, true);
    glout.refresh();
    const Frame& frame = last_frame();
    ASSERT_GE(frame.count_lit(), 3000);
    const std::string path = picture_dir("frame_capture") + "/frame.png";
    frame.save_png(path);
    expect_same_pixels(decode_png(path), frame);
}

TEST(Screenshot, FollowsAChangeMadeAfterTheLastFrame) {
    start(DRAW_TRIANGLES, true);
    glout.refresh();
    const Frame before = last_frame();
    glout.rotate_abs_OC(0, 90, 0);
    const std::string path = picture_dir("AfterChange") + "/turned.png";
    ASSERT_TRUE(glout.screenshot(path));
    glout.refresh();
    const Frame picture = decode_png(path);
    expect_same_pixels(picture, last_frame());
    EXPECT_NE(picture.rgb, before.rgb);
}

// A window whose rows are no whole number of 4-byte words, OpenGL's packing unless told
// otherwise, pictured before any frame: the file still holds the frame's pixels, the
// packing and read buffer that the program had chosen are left in place, and no OpenGL
// error is left behind.
TEST(Screenshot, OddWidthLeavesThePackingAndReadBufferAsFound) {
    glout.open(101, 37);
    glout.translate_abs(0, 0, -3);
    ingest(kMesh);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    // The front buffer where the window has one; sdl12-compat may draw into a framebuffer
    // object, which refuses GL_FRONT and keeps its one colour buffer.
    glReadBuffer(GL_FRONT);
    GLint chosen = 0;
    glGetIntegerv(GL_READ_BUFFER, &chosen);
    while (glGetError() != GL_NO_ERROR) {
    }
    const std::string path = picture_dir("OddWidth") + "/odd.png";
    ASSERT_TRUE(glout.screenshot(path));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint alignment = 0, read_buffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(read_buffer, chosen);
    glout.refresh();
    EXPECT_GT(last_frame().count_lit(), 300);
    expect_same_pixels(decode_png(path), last_frame());
}

TEST(Screenshot, ReplacesAnExistingFile) {
    start(DRAW_WIREFRAME, false);
    const std::string path = picture_dir("Replace") + "/picture.png";
    std::ofstream(path) << "an older file";
    ASSERT_TRUE(glout.screenshot(path));
    glout.refresh();
    expect_same_pixels(decode_png(path), last_frame());
}

// The picture is written under a temporary name beside the file first: files of the
// user's that have such a name are left as they are.
TEST(Screenshot, LeavesFilesNamedLikeItsTemporaryFileAlone) {
    start(DRAW_TRIANGLES, true);
    const std::string dir = picture_dir("PartTaken");
    const std::string path = dir + "/picture.png";
    std::ofstream(path + ".part") << "the user's own file";
    std::ofstream(path + ".part2") << "another one";
    ASSERT_TRUE(glout.screenshot(path));
    EXPECT_EQ(file_bytes(path + ".part"), "the user's own file");
    EXPECT_EQ(file_bytes(path + ".part2"), "another one");
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"picture.png", "picture.png.part", "picture.png.part2"}));
    glout.refresh();
    expect_same_pixels(decode_png(path), last_frame());
}

// ---- The picture's frame, presented without being drawn again ---------------------------

// The frame a picture drew stays in the back buffer: the next refresh() presents it as it
// is, and a second picture reads it again. After the swap the next frame is drawn anew.
TEST(PictureFrame, PresentedByTheNextRefreshWithoutDrawingItAgain) {
    start(DRAW_TRIANGLES, true);
    const std::string dir = picture_dir("Kept");
    const std::string first = dir + "/first.png", second = dir + "/second.png";
    ASSERT_TRUE(glout.screenshot(first));
    EXPECT_TRUE(draws_of([&] { EXPECT_TRUE(glout.screenshot(second)); }).empty()) << "the second picture drew";
    EXPECT_TRUE(draws_of_refresh().empty()) << "the frame was drawn again";
    const Frame picture = decode_png(first);
    EXPECT_GT(picture.count_lit(), 3000);
    expect_same_pixels(picture, last_frame());
    expect_same_pixels(decode_png(second), picture);
    EXPECT_FALSE(draws_of_refresh().empty()) << "a frame after the swap must be drawn";
    expect_same_pixels(picture, last_frame());
}

tavro::event key_press(int key) { return {key, 0, 0, 0, 0, tavro::ev_key, 0, 0}; }

// A change between the picture and the next refresh(), which must then draw the frame of
// the changed canvas.
struct ChangeCase {
    std::string name;
    DrawMode mode;
    std::function<void()> change;
    bool shows;  // a person sees the change (else the same frame is drawn again)
};
TAVRO_PRINT_CASE_AS_NAME(ChangeCase)

const ChangeCase kChanges[] = {
    {"Turn", DRAW_TRIANGLES, [] { glout.rotate_abs_OC(0, 40, 0); }, true},
    {"Nearer", DRAW_TRIANGLES, [] { glout.translate_abs(0, 0, 1); }, true},
    {"LightingKey", DRAW_TRIANGLES, [] { glout.keyEventHandler(key_press('l')); }, true},
    {"WireframeKey", DRAW_TRIANGLES, [] { glout.keyEventHandler(key_press('w')); }, true},
    {"PointSize", DRAW_POINTS, [] { glout.setPointSize(6); }, true},
    {"Background", DRAW_TRIANGLES, [] { glout.background(0.2f, 0.3f, 0.4f); }, true},
    {"NewMesh", DRAW_TRIANGLES, [] { ingest({kMesh.vertices, Floats(18, 0.5f), {0, 1, 2}, DRAW_TRIANGLES}); }, true},
    {"Normals", DRAW_TRIANGLES,
     [] {
         glout.smooth_shading(true);
         glout.setNormals(cat({Floats{1, 0, 0.2f}, Floats{1, 0, 0.2f}, Floats{1, 0, 0.2f}, Floats{0, 1, 0.1f},
                               Floats{0, 1, 0.1f}, Floats{0, 1, 0.1f}}));
     },
     true},
    {"SmoothEdges", DRAW_TRIANGLES, [] { glout.smooth_edges(true); }, false},
    {"NewWindow", DRAW_TRIANGLES, [] { glout.resizable(false); }, false},
    {"Pick", DRAW_WIREFRAME, [] { glout.pick_pixel(kWidth / 2, kHeight / 2); }, false},
    {"Text", DRAW_TRIANGLES, [] { glout.text(4, 4, "text"); }, true},
    {"Label", DRAW_TRIANGLES, [] { glout.label(0, 0, 0, "label"); }, true},
    {"ColourBar", DRAW_TRIANGLES, [] { glout.colour_bar(Floats{0, 0, 1, 1, 0, 0}, 0, 1, "bar"); }, true},
    {"HelpKey", DRAW_TRIANGLES, [] { glout.keyEventHandler(key_press('h')); }, true},
};

class PictureThenChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(PictureThenChange, NextRefreshShowsTheChangedFrame) {
    const ChangeCase& c = GetParam();
    start(c.mode, true);
    const std::string path = picture_dir("Change" + c.name) + "/picture.png";
    ASSERT_TRUE(glout.screenshot(path));
    c.change();
    EXPECT_FALSE(draws_of_refresh().empty()) << "the frame after the change must be drawn";
    const Frame shown = last_frame();
    glout.refresh();  // drawn anew after a swap: the frame of the canvas as it now is
    expect_same_pixels(shown, last_frame());
    const Frame picture = decode_png(path);
    EXPECT_GE(picture.count_lit(), 6);
    if (c.shows)
        EXPECT_NE(shown.rgb, picture.rgb) << "the change must show";
    else
        expect_same_pixels(shown, picture);
}

INSTANTIATE_TEST_SUITE_P(Screenshot, PictureThenChange, testing::ValuesIn(kChanges), ParamName());

// ---- Paths that cannot be written -------------------------------------------------------

struct BadPathCase {
    std::string name;
    std::string path;    // "{dir}" stands for a fresh folder of the test's own
    std::string reason;  // strerror's text, as the line on stderr gives it
};
TAVRO_PRINT_CASE_AS_NAME(BadPathCase)

const BadPathCase kBadPaths[] = {
    {"NoSuchFolder", "{dir}/missing/picture.png", "No such file or directory"},
    {"FolderIsAFile", "{dir}/file.txt/picture.png", "Not a directory"},
    {"PathIsAFolder", "{dir}", "Is a directory"},
    {"NoPermission", "/sys/tavro-picture.png", "Permission denied"},  // even for root
    {"DiskFull", "/dev/full", "No space left on device"},
    {"EmptyName", "", "no file name given"},
};

class BadPath : public testing::TestWithParam<BadPathCase> {};

TEST_P(BadPath, ReturnsFalseAndLeavesNothing) {
    const BadPathCase& c = GetParam();
    const std::string dir = picture_dir("bad_" + c.name);
    std::ofstream(dir + "/file.txt") << "a plain file";
    std::string path = c.path;
    if (path.rfind("{dir}", 0) == 0) path.replace(0, 5, dir);
    start(DRAW_TRIANGLES, true);
    glout.refresh();
    const int presented = frames_presented();
    const Frame before = last_frame();

    testing::internal::CaptureStderr();
    const bool saved = glout.screenshot(path);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(saved);
    EXPECT_EQ(err, "could not save picture " + path + ": " + c.reason + "\n");
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"file.txt"}) << "no file or part of one left";
    EXPECT_EQ(file_bytes(dir + "/file.txt"), "a plain file");
    EXPECT_FALSE(fs::exists("/sys/tavro-picture.png.part"));
    EXPECT_EQ(frames_presented(), presented);

    // The canvas goes on: the same frame as before, and a picture elsewhere works.
    glout.refresh();
    expect_same_pixels(last_frame(), before);
    EXPECT_TRUE(glout.screenshot(dir + "/after.png"));
}

INSTANTIATE_TEST_SUITE_P(Screenshot, BadPath, testing::ValuesIn(kBadPaths), ParamName());

TEST(Screenshot, BeforeOpenSaysSoAndWritesNothing) {
    const std::string dir = picture_dir("BeforeOpen");
    const std::string path = dir + "/picture.png";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(glout.screenshot(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "could not save picture " + path + ": the window is not open (call open() first)\n");
    EXPECT_TRUE(files_in(dir).empty());
    EXPECT_EQ(frames_presented(), 0);
}

// ---- The viewer's key p ------------------------------------------------------------------

// Runs show() in `dir` on the queued input, which ends with the window's close request;
// returns what it printed on stdout.
std::string show_in(const std::string& dir) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    push_quit();
    testing::internal::CaptureStdout();
    glout.show();
    const std::string out = testing::internal::GetCapturedStdout();
    fs::current_path(before);
    return out;
}

void press(int sym) {
    push_key(sym, true);
    push_key(sym, false);
}

TEST(ViewerPictureKey, SavesNumberedFilesUnderTheFirstFreeNames) {
    const std::string dir = picture_dir("ViewerKey");
    std::ofstream(dir + "/tavro-0002.png") << "the user's own file";
    start(DRAW_TRIANGLES, false);
    press('p');
    press('p');
    press('w');  // the wireframe, then one more picture
    press('p');
    const std::string out = show_in(dir);

    EXPECT_EQ(out, "saved picture tavro-0001.png\nsaved picture tavro-0003.png\nsaved picture tavro-0004.png\n");
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"tavro-0001.png", "tavro-0002.png", "tavro-0003.png",
                                                       "tavro-0004.png"}));
    EXPECT_EQ(file_bytes(dir + "/tavro-0002.png"), "the user's own file");
    // The first two pictures show the lit mesh that show() draws after its first frame;
    // the last one the wireframe in the same view. show() draws no frame for a batch that
    // ends in the close request, so the wireframe frame is presented here, afterwards.
    const Frame lit = decode_png(dir + "/tavro-0001.png");
    EXPECT_GT(lit.count_lit(), 20);
    expect_same_pixels(decode_png(dir + "/tavro-0003.png"), lit);
    glout.refresh();
    expect_same_pixels(decode_png(dir + "/tavro-0004.png"), last_frame());
    EXPECT_NE(lit.rgb, last_frame().rgb);
}

// In show() the frame after the key p is the picture's own frame, drawn once: show()'s
// first frame and the picture are the only two drawings.
TEST(ViewerPictureKey, TheWindowThenShowsThePictureDrawnOnce) {
    const std::string dir = picture_dir("ViewerKeyOnce");
    start(DRAW_TRIANGLES, false);
    press('p');
    int presented = 0;
    on_present([&presented](int) {
        if (++presented == 2) push_quit();  // the frame after the picture ends show()
    });
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    const std::vector<DrawCall> draws = draws_of([] { glout.show(); });
    const std::string out = testing::internal::GetCapturedStdout();
    fs::current_path(home);
    on_present({});

    EXPECT_EQ(out, "saved picture tavro-0001.png\n");
    EXPECT_EQ(presented, 2);
    EXPECT_EQ(draws.size(), 2u) << "show()'s first frame and the picture's, nothing drawn twice";
    const Frame picture = decode_png(dir + "/tavro-0001.png");
    EXPECT_GT(picture.count_lit(), 1000);
    expect_same_pixels(picture, last_frame());
}

TEST(ViewerPictureKey, OnlyAPressOfP) {
    const std::string dir = picture_dir("ViewerKeyOthers");
    start(DRAW_TRIANGLES, false);
    push_key('p', false);  // a release alone
    press('o');
    press('q');
    const std::string out = show_in(dir);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(files_in(dir).empty());
}

TEST(ViewerPictureKey, AFailedPictureKeepsTheViewerGoing) {
    const fs::path home = fs::current_path();
    const std::string dir = picture_dir("ViewerKeyGone");
    start(DRAW_TRIANGLES, false);
    press('p');
    press('w');  // still acted on after the failure
    push_quit();
    // The current directory is removed under the viewer: no file can be made in it.
    fs::current_path(dir);
    fs::remove(dir);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    glout.show();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    fs::current_path(home);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "could not save picture tavro-0001.png: No such file or directory\n");
    EXPECT_EQ(tavro_test::mode_drawn(), DRAW_WIREFRAME);
}

}  // namespace
