// Pictures drawn in tiles: a picture larger than a tile (here the tiles are capped at 200
// buffer pixels, so a 640 x 480 picture takes a dozen or more) is the picture drawn whole:
// the mesh through the narrowed perspective, lines and large points that cross the
// tiles' edges, and texts, a label and the colour bar at their places. Pixel for pixel
// within 1/255 but for a few along edges: the narrowed projection rounds a vertex's
// position otherwise in its last bit, which may move a sample that lies exactly on an
// edge (a seam or a misplaced tile would make hundreds of pixels differ).
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "render/renderer.h"
#include "rgba_png.h"

namespace {

using namespace tavro;
using namespace tavro_test;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTileCap = 200;

// A sphere of radius 1 in one colour: `rings` rings of `segments` vertices between the
// poles, as triangles.
Mesh sphere(int rings, int segments, DrawMode mode) {
    Mesh m{{}, {}, {}, mode};
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const float polar = pi * static_cast<float>(r) / rings, around = 2 * pi * static_cast<float>(k) / segments;
            m.vertices.insert(m.vertices.end(), {std::sin(polar) * std::cos(around), std::cos(polar),
                                                 std::sin(polar) * std::sin(around)});
            m.colours.insert(m.colours.end(), {1, 0.5f, 0});
        }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const auto at = [segments](int ring, int step) {
                return static_cast<std::uint32_t>(ring * segments + (step % segments));
            };
            m.indices.insert(m.indices.end(), {at(r, k), at(r + 1, k), at(r + 1, k + 1), at(r, k), at(r + 1, k + 1),
                                               at(r, k + 1)});
        }
    return m;
}

struct Case {
    const char* name;
    bool smooth;
    bool transparent;
    DrawMode mode;
    float point_size;
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const Case kCases[] = {
    {"SmoothTriangles", true, false, DRAW_TRIANGLES, 1},
    {"SmoothTransparentTriangles", true, true, DRAW_TRIANGLES, 1},
    {"JaggedTransparentTriangles", false, true, DRAW_TRIANGLES, 1},
    {"SmoothWireframe", true, false, DRAW_WIREFRAME, 1},
    {"SmoothLargePoints", true, false, DRAW_POINTS, 12},
    {"JaggedTransparentLargePoints", false, true, DRAW_POINTS, 12},
};

// Pixels that differ by more than 1 in some channel between the two pictures, and the
// first of them.
struct Difference {
    int pixels = 0;
    int x = -1, y = -1;
};

Difference difference(const RgbaPicture& a, const RgbaPicture& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgba p = a.at(x, y), q = b.at(x, y);
            const int most = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
            if (most <= 1) continue;
            if (d.pixels++ == 0) d.x = x, d.y = y;
        }
    return d;
}

// At most one pixel in 2000 differs: a few along edges.
constexpr int kMostDiffering = kWidth * kHeight / 2000;

int count_not_background(const RgbaPicture& p, Rgba background) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba q = p.at(x, y);
            n += q.r != background.r || q.g != background.g || q.b != background.b || q.a != background.a;
        }
    return n;
}

class PictureTiles : public ::testing::TestWithParam<Case> {};

TEST_P(PictureTiles, EqualThePictureDrawnWhole) {
    const Case& c = GetParam();
    glout.smooth_edges(c.smooth);
    if (c.transparent) glout.background(0.2f, 0.4f, 0.6f, 0);
    glout.open(kWidth, kHeight);
    glout.translate_abs(0, 0, -3.2f);
    glout.rotate_abs_OC(20, 30, 0);
    ingest(sphere(24, 32, c.mode));
    glout.setPointSize(c.point_size);
    glout.text(8, 8, "Tiles: the top-left corner", 20);
    glout.text(-8, -8, "and the bottom-right one", 20);
    // On the side facing the eye: off the silhouette, where whether a label shows is
    // decided by nearly equal depths.
    glout.label(0, 0.5f, 0.866f, "a point in front");
    ASSERT_TRUE(glout.colour_bar({0, 0, 1, 0, 1, 0, 1, 0, 0}, 0, 10, "a bar"));

    const std::string whole = frame_dir() + "/tiles-" + c.name + "-whole.png";
    const std::string tiled = frame_dir() + "/tiles-" + c.name + "-tiled.png";
    ASSERT_TRUE(glout.screenshot(whole));
    detail::cap_picture_tiles(kTileCap);
    ASSERT_TRUE(glout.screenshot(tiled));
    detail::cap_picture_tiles(0);

    const RgbaPicture a = decode_rgba_png(whole), b = decode_rgba_png(tiled);
    ASSERT_EQ(b.width, kWidth);
    ASSERT_EQ(b.height, kHeight);
    const Rgba background = c.transparent ? Rgba{51, 102, 153, 0} : Rgba{0, 0, 0, 255};
    EXPECT_GT(count_not_background(b, background), kWidth * kHeight / 8) << "the tiled picture shows the mesh";
    if (c.mode == DRAW_TRIANGLES) {
        const Rgba centre = b.at(kWidth / 2, kHeight / 2);
        EXPECT_EQ(centre.r, 255);
        EXPECT_NEAR(centre.g, 128, 1);
        EXPECT_EQ(centre.b, 0);
        EXPECT_EQ(centre.a, 255);
    }
    const Difference d = difference(a, b);
    EXPECT_LE(d.pixels, kMostDiffering) << "the first at (" << d.x << ", " << d.y << ") from the top-left";
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureTiles, ::testing::ValuesIn(kCases), ParamName());

}  // namespace
