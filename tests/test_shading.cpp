// Smooth and flat shading, in frames read back: the facets of a lit sphere show flat and
// are gone smooth; a cube's edges stay sharp under the crease angle and round off above
// it; the program's own normals; switching back to flat gives the flat frame exactly; the
// key s. Every case runs on both paths a mesh is drawn by: the canvas's own mesh
// (setVertices, smooth_shading) and a mesh of the scene (add_mesh, its style).
#include <OpenGL_lib.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"

namespace {

using namespace tavro;
using namespace tavro_test;

constexpr int kSize = 240;

// A grey sphere (0.6: lit, it stays below white) of radius 1 about the origin: `rings` x `segments` quads of shared
// vertices, each cut into two counter-clockwise (outward) triangles.
Mesh sphere(int rings, int segments) {
    const double pi = 3.141592653589793;
    Mesh m{{}, {}, {}, DRAW_TRIANGLES};
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            const double theta = pi * i / rings, phi = 2 * pi * j / segments;
            m.vertices.insert(m.vertices.end(), {static_cast<float>(std::sin(theta) * std::cos(phi)),
                                                 static_cast<float>(std::cos(theta)),
                                                 static_cast<float>(std::sin(theta) * std::sin(phi))});
            m.colours.insert(m.colours.end(), {0.6f, 0.6f, 0.6f});
        }
    const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (segments + 1) + j); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
            m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1),
                                               at(i + 1, j)});
    return m;
}

// A white cube from -0.7 to 0.7 with eight shared corners, its faces counter-clockwise
// seen from outside.
Mesh cube() {
    Mesh m{{}, {}, {}, DRAW_TRIANGLES};
    for (int k = 0; k < 8; ++k) {
        m.vertices.insert(m.vertices.end(), {k & 1 ? 0.7f : -0.7f, k & 2 ? 0.7f : -0.7f, k & 4 ? 0.7f : -0.7f});
        m.colours.insert(m.colours.end(), {1, 1, 1});
    }
    m.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return m;
}

// A square from (-1, -1) to (1, 1) at z = 0 facing the viewer, of the grey `level`.
Mesh square_facing(float level) {
    return {{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, Floats(12, level), {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES};
}

// The two ways a mesh is drawn.
enum class Path { canvas, scene };

// The mesh shown on the path under test and how it is shaded. On the scene's path a
// new mesh, or the program's normals, replace the mesh of the scene by one added with
// them in the style asked for (add_mesh takes the normals with the mesh).
struct Shown {
    Path path = Path::canvas;
    Mesh mesh;
    Floats normals;
    mesh_style style;
    mesh_id id = 0;
};
Shown shown;

void add_to_scene() {
    if (shown.id) glout.remove_mesh(shown.id);
    shown.id = glout.add_mesh(shown.mesh.vertices, shown.mesh.indices, shown.style, shown.mesh.colours, shown.normals);
}

// A new mesh, as setVertices() takes it: the program's normals forgotten.
void show(const Mesh& m) {
    shown.mesh = m;
    shown.normals.clear();
    if (shown.path == Path::canvas)
        ingest(m);
    else
        add_to_scene();
}

// Smooth shading on or off, with the crease angle.
void shade(bool smooth, float crease_degrees = 60) {
    if (shown.path == Path::canvas) {
        glout.smooth_shading(smooth, crease_degrees);
        return;
    }
    shown.style.smooth = smooth;
    shown.style.crease_degrees = crease_degrees;
    glout.set_mesh_style(shown.id, shown.style);
}

bool smooth_now() {
    return shown.path == Path::canvas ? glout.smooth_shading() : glout.get_mesh_style(shown.id).smooth;
}

// The program's normals of the mesh shown.
void give_normals(const Floats& normals) {
    if (shown.path == Path::canvas) {
        glout.setNormals(normals);
        return;
    }
    shown.normals = normals;
    add_to_scene();
}

void start(Path path, const Mesh& m, float turn_x, float turn_y) {
    shown.path = path;
    shown.style = mesh_style{};
    glout.open(kSize, kSize);
    glout.lighting(true);
    glout.translate_abs(0, 0, -4);
    glout.rotate_abs_OC(turn_x, turn_y, 0);
    show(m);
}

const char* path_name(Path path) { return path == Path::canvas ? "OnCanvas" : "OnScene"; }

// A table's row on one path.
template <class Case>
using OnPath = std::tuple<Case, Path>;

// Each row's name with its path's: "SmoothHasNoStepsOnScene".
struct RowOnPathName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<OnPath<Case>>& info) const {
        return std::string(std::get<0>(info.param).name) + path_name(std::get<1>(info.param));
    }
};

// The rows of `cases` on both paths.
template <class Case, std::size_t N>
auto on_both_paths(const Case (&cases)[N]) {
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values(Path::canvas, Path::scene));
}

// A test of a table's rows, each on both paths.
template <class Case>
class ShadingTest : public ::testing::TestWithParam<OnPath<Case>> {
protected:
    const Case& row() const { return std::get<0>(this->GetParam()); }
    Path path() const { return std::get<1>(this->GetParam()); }
};

Frame frame_now() {
    glout.refresh();
    return last_frame();
}

int grey(const Frame& f, int x, int y) { return f.at(x, y).g; }

// Facet steps along the middle row, inside the sphere's outline: a jump in brightness of
// more than 2 between two pixels whose neighbours on either side change by at most 1 (a
// facet's edge between two even facets; a smooth shading's slope is the same on both
// sides of a pixel).
int steps_along_middle(const Frame& f) {
    const int y = kSize / 2;
    int first = 0, last = kSize - 1;
    while (first < kSize && grey(f, first, y) < 16) ++first;
    while (last > 0 && grey(f, last, y) < 16) --last;
    const auto change = [&](int x) { return std::abs(grey(f, x + 1, y) - grey(f, x, y)); };
    int steps = 0;
    for (int x = first + 4; x < last - 4; ++x) steps += change(x) > 2 && change(x - 1) <= 1 && change(x + 1) <= 1;
    return steps;
}

struct SphereCase {
    const char* name;
    bool smooth;
    int min_steps, max_steps;
};
TAVRO_PRINT_CASE_AS_NAME(SphereCase)

const SphereCase kSphereCases[] = {
    // 24 segments around: the middle row crosses about a dozen facets, each edge a step.
    {"FlatShowsFacets", false, 6, 40},
    {"SmoothHasNoSteps", true, 0, 0},
};

class SphereShading : public ShadingTest<SphereCase> {};

TEST_P(SphereShading, FacetSteps) {
    const SphereCase& c = row();
    start(path(), sphere(12, 24), 0, 0);
    shade(c.smooth);
    const Frame f = frame_now();
    f.save_png(frame_dir() + "/shading-sphere-" + c.name + path_name(path()) + ".png");
    const int steps = steps_along_middle(f);
    EXPECT_GE(steps, c.min_steps);
    EXPECT_LE(steps, c.max_steps);
    EXPECT_GT(f.count_lit(), kSize * kSize / 4) << "the sphere is drawn";
}

INSTANTIATE_TEST_SUITE_P(Sphere, SphereShading, on_both_paths(kSphereCases), RowOnPathName());

// Pixels whose brightness differs by more than 2 between two frames.
int differing(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) n += std::abs(grey(a, x, y) - grey(b, x, y)) > 2;
    return n;
}

struct CubeCase {
    const char* name;
    float crease_degrees;
    int min_differing, max_differing;  // pixels that differ from the flat cube
};
TAVRO_PRINT_CASE_AS_NAME(CubeCase)

const CubeCase kCubeCases[] = {
    // Faces meet at 90 degrees: under the crease angle every face keeps its own normal.
    {"EdgesSharpUnderTheCrease", 60, 0, 0},
    {"EdgesSharpJustUnder", 89, 0, 0},
    // Above it the corners share one normal: the faces shade across.
    {"EdgesRoundAboveTheCrease", 120, 2000, kSize * kSize},
};

class CubeShading : public ShadingTest<CubeCase> {};

TEST_P(CubeShading, EdgesFollowTheCreaseAngle) {
    const CubeCase& c = row();
    start(path(), cube(), 30, 40);
    const Frame flat = frame_now();
    shade(true, c.crease_degrees);
    const Frame smooth = frame_now();
    smooth.save_png(frame_dir() + "/shading-cube-" + c.name + path_name(path()) + ".png");
    const int n = differing(flat, smooth);
    EXPECT_GE(n, c.min_differing);
    EXPECT_LE(n, c.max_differing);
}

INSTANTIATE_TEST_SUITE_P(Cube, CubeShading, on_both_paths(kCubeCases), RowOnPathName());

// The sphere with exact zeros where a coordinate is within 1e-6 of zero (along its
// equator and four meridians).
Mesh snapped_sphere() {
    Mesh m = sphere(12, 24);
    for (float& c : m.vertices)
        if (std::abs(c) < 1e-6f) c = 0;
    return m;
}

// Each triangle with three vertices of its own, as STL files have them; with
// `negative_zero`, every other triangle writes its zero coordinates as -0.
Mesh unshared(const Mesh& shared, bool negative_zero) {
    Mesh m{{}, {}, {}, DRAW_TRIANGLES};
    for (std::size_t i = 0; i < shared.indices.size(); ++i) {
        const bool flip = negative_zero && i / 3 % 2 == 1;
        for (int a = 0; a < 3; ++a) {
            const float c = shared.vertices[3 * shared.indices[i] + a];
            m.vertices.push_back(flip && c == 0 ? -0.0f : c);
            m.colours.push_back(shared.colours[3 * shared.indices[i] + a]);
        }
        m.indices.push_back(static_cast<std::uint32_t>(i));
    }
    return m;
}

Mesh each_triangle_its_own() { return unshared(snapped_sphere(), false); }
Mesh negative_zeros_beside_zeros() { return unshared(snapped_sphere(), true); }

// The sphere with two more vertices at not-a-number positions (a NaN equals nothing, not
// even itself) and thin triangles from them to the vertices of the equator's front
// half, where they meet the sphere's own faces.
Mesh not_a_number_beside() {
    Mesh m = snapped_sphere();
    const std::uint32_t nan_vertex = static_cast<std::uint32_t>(m.vertices.size() / 3);
    for (int k = 0; k < 2; ++k) {
        m.vertices.insert(m.vertices.end(), {NAN, 0, NAN});
        m.colours.insert(m.colours.end(), {0.6f, 0.6f, 0.6f});
    }
    const std::uint32_t equator = 6 * 25;
    for (std::uint32_t j = 0; j < 12; ++j)
        m.indices.insert(m.indices.end(), {nan_vertex + j % 2, equator + j + 1, equator + j});
    return m;
}

struct GroupingCase {
    const char* name;
    Mesh (*make)();
    float crease_degrees;
};
TAVRO_PRINT_CASE_AS_NAME(GroupingCase)

const GroupingCase kGroupingCases[] = {
    {"EachTriangleItsOwnVertices", each_triangle_its_own, 60},
    {"NegativeZerosBesideZeros", negative_zeros_beside_zeros, 60},
    {"NotANumberBeside", not_a_number_beside, 60},
    // Every face within the crease angle: the thin triangles must still add nothing.
    {"NotANumberBesideNoCrease", not_a_number_beside, 180},
};

class CornerGrouping : public ShadingTest<GroupingCase> {};

// Corners at one position share their faces whatever their vertex numbers: the smooth
// picture is the one of the sphere with shared vertices, pixel for pixel (up to rounding).
TEST_P(CornerGrouping, SmoothAsSharedVertices) {
    start(path(), snapped_sphere(), 30, 40);
    shade(true, row().crease_degrees);
    const Frame shared = frame_now();
    show(row().make());
    const Frame f = frame_now();
    f.save_png(frame_dir() + "/shading-grouping-" + row().name + path_name(path()) + ".png");
    EXPECT_EQ(differing(shared, f), 0);
    EXPECT_EQ(steps_along_middle(f), 0);
}

INSTANTIATE_TEST_SUITE_P(Grouping, CornerGrouping, on_both_paths(kGroupingCases), RowOnPathName());

// A grey cone of `triangles` faces around its apex (0, 0, height) over the unit circle,
// facing the viewer: every face leans the same angle off the axis.
Mesh cone(int triangles, float height) {
    const double pi = 3.141592653589793;
    Mesh m{{0, 0, height}, {0.6f, 0.6f, 0.6f}, {}, DRAW_TRIANGLES};
    for (int j = 0; j < triangles; ++j) {
        const double phi = 2 * pi * j / triangles;
        m.vertices.insert(m.vertices.end(), {static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)), 0});
        m.colours.insert(m.colours.end(), {0.6f, 0.6f, 0.6f});
        const std::uint32_t rim = static_cast<std::uint32_t>(j + 1);
        m.indices.insert(m.indices.end(), {0, rim, static_cast<std::uint32_t>(1 + (j + 1) % triangles)});
    }
    return m;
}

struct FanCase {
    const char* name;
    int triangles;
    float height;
    float crease_degrees;
};
TAVRO_PRINT_CASE_AS_NAME(FanCase)

const FanCase kFanCases[] = {
    // Faces 20 degrees off the axis: opposite ones 40 degrees apart, under the crease.
    {"Cone20000Faces", 20000, 0.364f, 60},
    {"Disc20000Faces", 20000, 0, 60},
    {"Cone20000FacesNoCrease", 20000, 0.364f, 180},
};

class FanShading : public ShadingTest<FanCase> {};

// The apex of a fan of many faces takes the sum of them all: the axis, lit as a square
// facing the viewer is.
TEST_P(FanShading, ApexFacesAlongTheAxis) {
    const FanCase& c = row();
    start(path(), square_facing(0.6f), 0, 0);
    const int facing = grey(frame_now(), kSize / 2, kSize / 2);
    show(cone(c.triangles, c.height));
    shade(true, c.crease_degrees);
    const Frame f = frame_now();
    f.save_png(frame_dir() + "/shading-fan-" + c.name + path_name(path()) + ".png");
    EXPECT_NEAR(grey(f, kSize / 2, kSize / 2), facing, 2);
}

INSTANTIATE_TEST_SUITE_P(Fan, FanShading, on_both_paths(kFanCases), RowOnPathName());

// Tests of one path each.
class ShadingOnPath : public ::testing::TestWithParam<Path> {};

std::string name_of_path(const ::testing::TestParamInfo<Path>& info) { return path_name(info.param); }

// Switched off again, the frame is the flat one exactly, as the mesh was first drawn.
TEST_P(ShadingOnPath, FlatAgainIsTheFlatFrame) {
    start(GetParam(), sphere(12, 24), 20, 10);
    const Frame before = frame_now();
    shade(true);
    ASSERT_GT(differing(before, frame_now()), 100);
    shade(false);
    const Frame after = frame_now();
    EXPECT_EQ(before.rgb, after.rgb);
}

// A square facing the viewer, lit from the direction (1, 0, 1): its own normal (0, 0, 1)
// gets full light (255); the program's normal (-1, 0, 1) is at right angles to the light
// and gets only the ambient 0.4 (102).
struct GivenCase {
    const char* name;
    bool smooth;
    bool mesh_again;  // setVertices() called again after setNormals()
    int centre;
};
TAVRO_PRINT_CASE_AS_NAME(GivenCase)

const GivenCase kGivenCases[] = {
    {"SmoothUsesThem", true, false, 102},
    {"FlatPassesThemOver", false, false, 255},
    {"ForgottenWithANewMesh", true, true, 255},
};

class GivenNormals : public ShadingTest<GivenCase> {};

TEST_P(GivenNormals, LightTheSquare) {
    const GivenCase& c = row();
    const Mesh square = square_facing(1.0f);
    start(path(), square, 0, 0);
    shade(c.smooth);
    give_normals({-1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1});
    if (c.mesh_again) show(square);
    EXPECT_NEAR(grey(frame_now(), kSize / 2, kSize / 2), c.centre, 2);
}

INSTANTIATE_TEST_SUITE_P(Given, GivenNormals, on_both_paths(kGivenCases), RowOnPathName());

// The key s switches, as the key table says.
TEST_P(ShadingOnPath, KeySSwitches) {
    start(GetParam(), sphere(12, 24), 0, 0);
    event press{};
    press.type = ev_key;
    press.keycode = SDLK_s;
    ASSERT_FALSE(smooth_now());
    EXPECT_TRUE(glout.keyEventHandler(press));
    EXPECT_TRUE(smooth_now());
    EXPECT_EQ(steps_along_middle(frame_now()), 0);
    glout.keyEventHandler(press);
    EXPECT_FALSE(smooth_now());
    const bool listed = std::any_of(viewer_keys().begin(), viewer_keys().end(),
                                    [](const key_binding& k) { return std::string(k.keys) == "s"; });
    EXPECT_TRUE(listed);
}

INSTANTIATE_TEST_SUITE_P(Paths, ShadingOnPath, ::testing::Values(Path::canvas, Path::scene), name_of_path);

}  // namespace
