// Smooth edges, measured along silhouettes: an unlit white square turned a little on a
// black background has only black and white pixels when its edges are jagged; smoothed,
// its edges have pixels of intermediate greys. In pictures of the library (screenshot()
// in a window) and of tavro-view -o (with no display where the SDL draws off screen);
// the window itself asks for multisampling.
#include <OpenGL_lib.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "scratch_dir.h"

// X's headers last: their macros None and Bool would rename GoogleTest's names.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#undef None
#undef Bool

namespace {

using namespace tavro;
using namespace tavro_test;
namespace fs = std::filesystem;

using tavro_test::scratch_dir;

// The greys strictly between black and white (above 8, below 247) that the picture has:
// the levels that smoothing puts along the edges.
std::set<int> intermediate_levels(const Frame& f) {
    std::set<int> levels;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const int g = f.at(x, y).g;
            if (g > 8 && g < 247) levels.insert(g);
        }
    return levels;
}

const Mesh kWhiteSquare = {{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, Floats(12, 1.0f), {0, 1, 2, 0, 2, 3},
                           DRAW_TRIANGLES};

struct Case {
    const char* name;
    bool smooth;
    DrawMode mode;
    std::size_t min_levels, max_levels;
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const Case kCases[] = {
    {"JaggedByDefault", false, DRAW_TRIANGLES, 0, 0},
    {"SmoothSilhouette", true, DRAW_TRIANGLES, 4, 255},
    {"JaggedWireframe", false, DRAW_WIREFRAME, 0, 0},
    {"SmoothWireframe", true, DRAW_WIREFRAME, 4, 255},
};

class Edges : public ::testing::TestWithParam<Case> {};

TEST_P(Edges, IntermediateLevelsInTheScreenshot) {
    const Case& c = GetParam();
    glout.smooth_edges(c.smooth);
    glout.open(320, 240);
    glout.translate_abs(0, 0, -5);
    glout.rotate_abs_OC(0, 0, 10);
    Mesh m = kWhiteSquare;
    m.mode = c.mode;
    ingest(m);
    const std::string path = frame_dir() + "/edges-" + c.name + ".png";
    ASSERT_TRUE(glout.screenshot(path));
    const Frame f = decode_png(path);
    ASSERT_EQ(f.width, 320);
    const std::size_t levels = intermediate_levels(f).size();
    EXPECT_GE(levels, c.min_levels);
    EXPECT_LE(levels, c.max_levels);
    EXPECT_GT(f.count_lit(), c.mode == DRAW_TRIANGLES ? 10000 : 400) << "the square is drawn";

    // The window asks for samples when smoothing is on before open().
    GLint sample_buffers = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    EXPECT_EQ(sample_buffers, c.smooth ? 1 : 0);
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE) == GL_TRUE, c.smooth);
}

INSTANTIATE_TEST_SUITE_P(Library, Edges, ::testing::ValuesIn(kCases), ParamName());

// ---- The key a, in the window --------------------------------------------------------------

// One colour channel of an X pixel: the bits of `mask`, scaled to 0..255.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

// What the display shows in the window, read from the X server (not from OpenGL).
Frame shown_on_display() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Frame f;
    if (SDL_GetWMInfo(&info) <= 0) return f;
    info.info.x11.lock_func();
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(glout.width()),
                              static_cast<unsigned>(glout.height()), AllPlanes, ZPixmap);
    info.info.x11.unlock_func();
    if (!image) return f;
    f.width = image->width;
    f.height = image->height;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            f.rgb.insert(f.rgb.end(), {channel(p, image->red_mask), channel(p, image->green_mask),
                                       channel(p, image->blue_mask)});
        }
    XDestroyImage(image);
    return f;
}

// The frame as the display shows it, presented again until the window is on the screen
// (a frame presented before the server maps the window is not kept), for 10 s at most.
Frame shown_once_mapped() {
    Frame shown;
    for (int i = 0; i < 200 && shown.count_lit() == 0; ++i) {
        if (i > 0) SDL_Delay(50);
        glout.refresh();
        shown = shown_on_display();
    }
    return shown;
}

tavro::event key_press(int key) { return {key, 0, 0, 0, 0, tavro::ev_key, 0, 0}; }

struct KeyCase {
    const char* name;
    int presses;  // of the key a, in a window made with smooth edges
    bool smooth;
};
TAVRO_PRINT_CASE_AS_NAME(KeyCase)

const KeyCase kKeyCases[] = {
    {"NoPress", 0, true},
    {"OnePressJagged", 1, false},
    {"TwoPressesSmoothAgain", 2, true},
};

class EdgesKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EdgesKey, SwitchesWhatTheWindowShows) {
    const KeyCase& c = GetParam();
    glout.smooth_edges(true);
    glout.open(320, 240);
    GLint sample_buffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    if (sample_buffers == 0) GTEST_SKIP() << "the GL gives no multisampled window";
    glout.translate_abs(0, 0, -5);
    glout.rotate_abs_OC(0, 0, 10);
    ingest(kWhiteSquare);
    glout.refresh();
    for (int i = 0; i < c.presses; ++i) EXPECT_TRUE(glout.keyEventHandler(key_press('a')));
    EXPECT_EQ(glout.smooth_edges(), c.smooth);

    const Frame shown = shown_once_mapped();
    ASSERT_EQ(shown.width, 320);
    shown.save_png(frame_dir() + "/edges-key-" + c.name + ".png");
    EXPECT_GT(shown.count_lit(), 10000) << "the square is shown";
    // 4 samples a pixel give 3 greys between the white square and the black background.
    const std::size_t levels = intermediate_levels(shown).size();
    if (c.smooth)
        EXPECT_GE(levels, 3u);
    else
        EXPECT_EQ(levels, 0u);
    // The picture follows the key too.
    const std::string path = frame_dir() + "/edges-key-picture-" + c.name + ".png";
    ASSERT_TRUE(glout.screenshot(path));
    EXPECT_EQ(intermediate_levels(decode_png(path)).empty(), !c.smooth);
}

INSTANTIATE_TEST_SUITE_P(Viewer, EdgesKey, ::testing::ValuesIn(kKeyCases), ParamName());

// ---- tavro-view -o --------------------------------------------------------------------------

bool sdl_over_sdl2() { return SDL_Linked_Version()->patch >= 50; }

struct ViewCase {
    const char* name;
    std::vector<std::string> args;
    std::size_t min_levels, max_levels;
};
TAVRO_PRINT_CASE_AS_NAME(ViewCase)

const ViewCase kViewCases[] = {
    {"SmoothByDefault", {}, 4, 255},
    {"Jagged", {"--jagged-edges"}, 0, 0},
};

class ViewEdges : public ::testing::TestWithParam<ViewCase> {};

// With no display at all where the SDL draws off screen (sdl12-compat), else on the
// virtual display.
TEST_P(ViewEdges, IntermediateLevelsInThePicture) {
    const ViewCase& c = GetParam();
    const fs::path square = scratch_dir() / "square.obj";
    std::ofstream(square) << "v -1 -1 0 1 1 1\nv 1 -1 0 1 1 1\nv 1 1 0 1 1 1\nv -1 1 0 1 1 1\nf 1 2 3 4\n";
    const std::string out = (scratch_dir() / "edges.png").string();
    std::vector<std::string> argv = {TAVRO_MESH_VIEWER, "--turn", "0,0,10", "--no-lighting", "--size", "320x240"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-o", out, square.string()});
    const std::vector<std::pair<std::string, std::string>> no_display = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    const ChildResult r = run_child(argv, sdl_over_sdl2() ? no_display : decltype(no_display){});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Frame f = decode_png(out);
    f.save_png(frame_dir() + "/edges-view-" + c.name + ".png");
    const std::size_t levels = intermediate_levels(f).size();
    EXPECT_GE(levels, c.min_levels);
    EXPECT_LE(levels, c.max_levels);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewEdges, ::testing::ValuesIn(kViewCases), ParamName());

}  // namespace
