// add_mesh() in a style of its own from the start: the same picture and the same style
// as add_mesh() followed by set_mesh_style(), for each mode and the styles that rebuild a
// mesh (smooth, flat, unlit); the style clamped as set_mesh_style() clamps it; a mode
// that is none of DrawModeType's refused.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "frame_capture.h"
#include "param_name.h"

namespace {

using namespace tavro;
using tavro_test::Frame;

// The min_lit floors in kCases count pixels of a window this size (160 x 160 = 25600), so a change
// here means setting them again.
constexpr int kSize = 160;

// A sphere of radius 1 about the origin with shared vertices, 12 rings of 16 quads, each
// cut into two outward triangles; the index list as `mode` reads it (its triangles, their
// first two corners as segments, or every vertex as a point).
struct Sphere {
    // Three floats per vertex in each, in the same vertex order.
    std::vector<float> xyz, rgb;
    std::vector<std::uint32_t> indices;
};

// Builds 13 rows of 17 vertices, 221 in all. Column 16 repeats the positions of column 0, and each
// pole is 17 vertices at practically one point, so the seam and the poles are not joined by index.
Sphere sphere(DrawMode mode) {
    constexpr int kRings = 12, kSegments = 16;
    const double pi = 3.141592653589793;
    Sphere s;
    for (int i = 0; i <= kRings; ++i)
        for (int j = 0; j <= kSegments; ++j) {
            // theta runs down from the pole at y = 1 (i = 0) to the one at y = -1 (i = 12); phi
            // goes once round the y axis.
            const double theta = pi * i / kRings, phi = 2 * pi * j / kSegments;
            s.xyz.insert(s.xyz.end(), {float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                                       float(std::sin(theta) * std::sin(phi))});
            s.rgb.insert(s.rgb.end(), {0.9f, 0.5f, float(i) / kRings});
        }
    // A row is 17 vertices long, so at(1, 0) is 17 and at(2, 3) is 37.
    const auto at = [](int i, int j) { return std::uint32_t(i * (kSegments + 1) + j); };
    // For DRAW_POINTS the loop is skipped and the index list stays empty.
    for (int i = 0; i < kRings && mode != DRAW_POINTS; ++i)
        for (int j = 0; j < kSegments; ++j) {
            if (mode == DRAW_LINES)
                s.indices.insert(s.indices.end(), {at(i, j), at(i, j + 1), at(i, j), at(i + 1, j)});
            else
                s.indices.insert(s.indices.end(),
                                 {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return s;
}

// Fields not set here, crease_degrees and the other two edge channels among them, keep the
// defaults of mesh_style.
mesh_style style_of(DrawMode mode, bool smooth, bool lit, float point_size, float line_width) {
    mesh_style st;
    st.mode = mode;
    st.smooth = smooth;
    st.lit = lit;
    st.point_size = point_size;
    st.line_width = line_width;
    st.edge_rgb[0] = 1;
    return st;
}

// Compares floats exactly. A NaN on either side fails, since NaN equals nothing, itself included.
void expect_same_style(const mesh_style& a, const mesh_style& b) {
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.point_size, b.point_size);
    EXPECT_EQ(a.line_width, b.line_width);
    EXPECT_EQ(a.lit, b.lit);
    EXPECT_EQ(a.smooth, b.smooth);
    EXPECT_EQ(a.crease_degrees, b.crease_degrees);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a.edge_rgb[c], b.edge_rgb[c]) << c;
}

Frame frame_now() {
    glout.refresh();
    return tavro_test::last_frame();
}

// Counts a pixel once however many of its channels differ. `b` must be at least as large as `a`,
// as it is indexed by the size of `a`.
int differing_pixels(const Frame& a, const Frame& b) {
    int differ = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        differ += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return differ;
}

struct Case {
    const char* name;
    mesh_style style;
    int min_lit;  // pixels the sphere lights at the least (of 160 x 160)
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const Case kCases[] = {
    {"SmoothLit", style_of(DRAW_TRIANGLES, true, true, 4, 1), 6000},
    {"FlatLit", style_of(DRAW_TRIANGLES, false, true, 4, 1), 6000},
    {"Unlit", style_of(DRAW_TRIANGLES, true, false, 4, 1), 6000},
    {"Wireframe", style_of(DRAW_WIREFRAME, false, true, 4, 2), 1000},
    {"SurfaceEdges", style_of(DRAW_SURFACE_EDGES, true, true, 4, 2), 6000},
    {"LargePoints", style_of(DRAW_POINTS, false, true, 9, 1), 1000},
    {"WideLines", style_of(DRAW_LINES, false, true, 4, 3), 1000},
};

class AddMeshStyle : public ::testing::TestWithParam<Case> {};

// The view is set once and left alone between the two frames, so any differing pixel comes from
// the way the mesh got its style.
TEST_P(AddMeshStyle, DrawsAsSetMeshStyleAfterAddMesh) {
    const Case& c = GetParam();
    glout.open(kSize, kSize);
    glout.lighting(true);
    glout.translate_abs(0, 0, -3.5f);
    glout.rotate_abs_OC(20, 30, 0);
    Sphere s = sphere(c.style.mode);
    const mesh_id styled = glout.add_mesh(s.xyz, s.indices, c.style, s.rgb);
    ASSERT_NE(styled, 0u);
    // The styles in kCases are expected back unchanged, so their values have to lie within the
    // limits that clamping applies.
    expect_same_style(glout.get_mesh_style(styled), c.style);
    const Frame at_once = frame_now();
    at_once.save_png(tavro_test::frame_dir() + "/add-mesh-style-" + c.name + ".png");
    // Without this floor two blank frames would also compare as equal.
    EXPECT_GE(at_once.count_lit(), c.min_lit);

    // The first mesh has to go, or the second frame would show both. The arrays can be moved below
    // because nothing reads them afterwards.
    ASSERT_TRUE(glout.remove_mesh(styled));
    const mesh_id later = glout.add_mesh(std::move(s.xyz), std::move(s.indices), c.style.mode, std::move(s.rgb));
    ASSERT_TRUE(glout.set_mesh_style(later, c.style));
    EXPECT_EQ(differing_pixels(at_once, frame_now()), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AddMeshStyle, ::testing::ValuesIn(kCases), tavro_test::ParamName());

TEST(AddMeshStyleValues, ClampedAsSetMeshStyleClampsThem) {
    mesh_style wild;
    wild.mode = DRAW_SURFACE_EDGES;
    wild.point_size = 100;
    wild.line_width = 0;
    wild.crease_degrees = 500;
    wild.edge_rgb[0] = 2;
    wild.edge_rgb[1] = -1;
    wild.edge_rgb[2] = std::numeric_limits<float>::quiet_NaN();
    const Sphere s = sphere(DRAW_TRIANGLES);
    const mesh_id at_once = glout.add_mesh(s.xyz, s.indices, wild, s.rgb);
    // Starts in another mode than `wild` has, so set_mesh_style() must change the mode as well as
    // clamp the values; both modes use the same triangle list.
    const mesh_id later = glout.add_mesh(s.xyz, s.indices, DRAW_TRIANGLES, s.rgb);
    ASSERT_TRUE(glout.set_mesh_style(later, wild));
    const mesh_style got = glout.get_mesh_style(at_once);
    // Also covers the NaN edge channel, which has no expected value below: the comparison passes
    // only if neither style still holds a NaN.
    expect_same_style(got, glout.get_mesh_style(later));
    EXPECT_EQ(got.point_size, 64);
    EXPECT_EQ(got.line_width, 1);
    EXPECT_EQ(got.crease_degrees, 180);
    EXPECT_EQ(got.edge_rgb[0], 1);
    EXPECT_EQ(got.edge_rgb[1], 0);
}

TEST(AddMeshStyleValues, ModeOutsideTheEnumIsRefused) {
    mesh_style odd;
    odd.mode = static_cast<DrawMode>(9);
    // The vertices and indices form one proper triangle, which leaves the mode as the reason for
    // the refusal.
    const mesh_id id = glout.add_mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, odd);
    EXPECT_EQ(id, 0u);
    // Holds only if the canvas had no mesh when the test began.
    EXPECT_TRUE(glout.meshes().empty());
}

}  // namespace
