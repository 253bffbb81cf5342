// The two renderers: the same scene drawn by the shader renderer and by the
// fixed-function one gives the same picture but along edges; which renderer a program
// gets (TAVRO_RENDERER, and a GL without GLSL); the programs' sources compile as GLSL
// ES 3.00 too; programs that fail to compile leave the scene to the fixed pipeline, said
// once; large points are discs on both, with smooth edges too. Each picture is drawn by
// tavro_scene_probe in a process of its own (a process keeps the renderer of its first
// window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "frame_capture.h"
#include "param_name.h"
#include "render/shader/shader.h"

namespace {

using namespace tavro_test;

struct Picture {
    std::string renderer;  // as the probe printed it
    Frame frame;
    std::string err;  // what the probe wrote on stderr
};

Picture draw(const std::string& probe, const std::string& scene, const std::string& renderer) {
    const std::string path = frame_dir() + "/renderers_" + scene + "_" + (renderer.empty() ? "chosen" : renderer) + ".png";
    const ChildResult r = run_child({probe, scene, path}, {{"TAVRO_RENDERER", renderer}});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::string name = r.out;
    name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
    return {name, decode_png(path), r.err};
}

// The largest difference of the components of two pixels.
int difference(Rgb p, Rgb q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

// Whether the pixel lies on an edge of the picture `f`: a neighbour within one pixel
// differs from it by more than `step`.
bool on_edge(const Frame& f, int x, int y, int step) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < f.width && ny < f.height && difference(f.at(nx, ny), f.at(x, y)) > step)
                return true;
        }
    return false;
}

struct SceneCase {
    std::string name;
    int tolerance;  // of 255: smooth faces lit per pixel differ a little from lit per vertex
    // Scenes of faces with their edges: the faces alone. The shader renderer draws edges
    // anti-aliased, the fixed-function one as aliased lines, so that edge pixels differ
    // everywhere; the edges must then carry as much ink on both.
    std::string faces;
};
TAVRO_PRINT_CASE_AS_NAME(SceneCase)

const SceneCase kScenes[] = {
    {"points_and_lines", 3, ""},
    {"large_points", 3, ""},
    {"lit_flat", 3, ""},
    {"lit_smooth", 6, ""},
    {"wireframe", 3, "wireframe_faces"},
    {"surface_with_edges", 6, "surface_faces"},
    {"white_background", 6, ""},
    {"transparent_background", 3, ""},
};

// The pixels of `edges` that differ from `faces` by more than `tolerance` (a frame's worth
// of flags), and their ink: the sum of those differences.
struct Lines {
    std::vector<bool> at;
    long ink = 0;
};
Lines lines_of(const Frame& edges, const Frame& faces, int tolerance) {
    Lines l;
    l.at.resize(std::size_t(edges.width) * edges.height);
    for (int y = 0; y < edges.height; ++y)
        for (int x = 0; x < edges.width; ++x) {
            const int d = difference(edges.at(x, y), faces.at(x, y));
            l.at[std::size_t(y) * edges.width + x] = d > tolerance;
            if (d > tolerance) l.ink += d;
        }
    return l;
}

// Whether a pixel within one of (x, y) is a line pixel.
bool near_line(const Lines& l, int width, int height, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width && ny < height && l.at[std::size_t(ny) * width + nx]) return true;
        }
    return false;
}

class SameScene : public ::testing::TestWithParam<SceneCase> {};

// Pixels that differ by more than 3 of 255 (6 where smooth faces are lit: per pixel on
// one, per vertex on the other) lie on the band along edges and silhouettes (where a
// pixel's neighbours differ by more than 24, or within one pixel of a drawn edge), and
// the band is narrow; drawn edges carry the same ink within a quarter.
TEST_P(SameScene, AgreesButAlongEdges) {
    const SceneCase& c = GetParam();
    const Picture fixed = draw(TAVRO_SCENE_PROBE, c.name, "fixed");
    const Picture shader = draw(TAVRO_SCENE_PROBE, c.name, "shader");
    EXPECT_EQ(fixed.renderer, "fixed-function");
    EXPECT_EQ(shader.renderer, "shader");
    ASSERT_EQ(fixed.frame.width, 320);
    ASSERT_EQ(shader.frame.width, 320);
    Lines fixed_lines, shader_lines;
    if (!c.faces.empty()) {
        const Frame faces = draw(TAVRO_SCENE_PROBE, c.faces, "fixed").frame;
        ASSERT_EQ(faces.width, 320);
        fixed_lines = lines_of(fixed.frame, faces, c.tolerance);
        shader_lines = lines_of(shader.frame, faces, c.tolerance);
    }
    const auto on_band = [&](int x, int y) {
        if (on_edge(fixed.frame, x, y, 24) || on_edge(shader.frame, x, y, 24)) return true;
        return !c.faces.empty() && (near_line(fixed_lines, 320, 240, x, y) || near_line(shader_lines, 320, 240, x, y));
    };
    int differ = 0, off_band = 0, drawn = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            drawn += difference(fixed.frame.at(x, y), fixed.frame.at(0, 0)) > 3;
            if (difference(fixed.frame.at(x, y), shader.frame.at(x, y)) <= c.tolerance) continue;
            ++differ;
            off_band += !on_band(x, y);
        }
    RecordProperty("band_pixels", differ);
    EXPECT_GT(drawn, 2000) << "the scene shows";
    EXPECT_EQ(off_band, 0) << differ << " pixels differ, " << off_band << " of them away from edges";
    if (c.faces.empty()) {
        EXPECT_LT(differ, drawn / 10) << "the band is narrow";
        return;
    }
    RecordProperty("ink_shader_per_mille_of_fixed", int(1000 * shader_lines.ink / std::max(fixed_lines.ink, 1L)));
    EXPECT_GT(fixed_lines.ink, 100000) << "the edges show";
    EXPECT_NEAR(double(shader_lines.ink) / double(fixed_lines.ink), 1.0, 0.25) << "as much ink on both";
}

INSTANTIATE_TEST_SUITE_P(Renderers, SameScene, ::testing::ValuesIn(kScenes), ParamName());

// A shader renderer whose programs do not compile: the fixed pipeline draws the scene as
// the fixed-function renderer does, and one line on stderr says so, once in the process
// though a second window tries the programs again.
TEST(ShaderFallback, SaysSoOnceAndDrawsTheSceneWithTheFixedPipeline) {
    const Picture spoilt = draw(TAVRO_SCENE_PROBE, "spoilt_program", "shader");
    const Picture fixed = draw(TAVRO_SCENE_PROBE, "lit_smooth", "fixed");
    EXPECT_EQ(spoilt.renderer, "shader");
    EXPECT_TRUE(std::regex_match(spoilt.err, std::regex("the shader renderer's program did not compile \\(.*spoilt "
                                                        "for a test.*\\): drawing with the fixed-function renderer\n")))
        << spoilt.err;
    ASSERT_EQ(spoilt.frame.width, fixed.frame.width);
    int drawn = 0, differ = 0;
    for (int y = 0; y < fixed.frame.height; ++y)
        for (int x = 0; x < fixed.frame.width; ++x) {
            drawn += difference(spoilt.frame.at(x, y), spoilt.frame.at(0, 0)) > 3;
            differ += difference(spoilt.frame.at(x, y), fixed.frame.at(x, y)) > 3;
        }
    EXPECT_GT(drawn, 5000) << "the scene shows";
    EXPECT_EQ(differ, 0);
}

// The pixels that differ from the background (the picture's corner pixel) by more than 3,
// in groups of neighbours (a flood fill across the 8 neighbours): the box of each group and
// its count of pixels.
struct Blob {
    int left, top, right, bottom;  // inclusive
    int pixels;
};
std::vector<Blob> blobs_of(const Frame& f) {
    const Rgb background = f.at(0, 0);
    std::vector<bool> seen(std::size_t(f.width) * f.height);
    const auto marked = [&](int x, int y) {
        return x < 0 || y < 0 || x >= f.width || y >= f.height || seen[std::size_t(y) * f.width + x] ||
               difference(f.at(x, y), background) <= 3;
    };
    std::vector<Blob> blobs;
    for (int y0 = 0; y0 < f.height; ++y0)
        for (int x0 = 0; x0 < f.width; ++x0) {
            if (marked(x0, y0)) continue;
            Blob b{x0, y0, x0, y0, 0};
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            seen[std::size_t(y0) * f.width + x0] = true;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                ++b.pixels;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (!marked(x + dx, y + dy)) {
                            seen[std::size_t(y + dy) * f.width + x + dx] = true;
                            todo.push_back({x + dx, y + dy});
                        }
            }
            blobs.push_back(b);
        }
    return blobs;
}

struct PointsCase {
    std::string name;
    std::string probe;
    std::string renderer;  // TAVRO_RENDERER; empty: unset
};
TAVRO_PRINT_CASE_AS_NAME(PointsCase)

const PointsCase kPointsCases[] = {
    {"Fixed", TAVRO_SCENE_PROBE, "fixed"},
    {"Shader", TAVRO_SCENE_PROBE, "shader"},
    {"Chosen", TAVRO_SCENE_PROBE, ""},
    {"FixedOnAGlWithoutGlsl", TAVRO_SCENE_PROBE_GL14, ""},
};

class RoundPoints : public ::testing::TestWithParam<PointsCase> {};

// Points 20 pixels across in a picture with smooth edges (multisampled) are discs: about
// pi / 4 of their box, the corners of the box the background's.
TEST_P(RoundPoints, AreDiscsWithSmoothEdges) {
    const PointsCase& c = GetParam();
    const Picture p = draw(c.probe, "large_points", c.renderer);
    const std::vector<Blob> blobs = blobs_of(p.frame);
    ASSERT_EQ(blobs.size(), 9u) << "the nine points, apart";
    for (const Blob& b : blobs) {
        const int width = b.right - b.left + 1, height = b.bottom - b.top + 1;
        EXPECT_NEAR(width, 20, 2);
        EXPECT_NEAR(height, 20, 2);
        EXPECT_NEAR(double(b.pixels) / (width * height), 3.14159 / 4, 0.06) << "a disc fills pi / 4 of its box";
        const Rgb background = p.frame.at(0, 0);
        for (const auto& [x, y] : {std::pair{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}})
            EXPECT_LE(difference(p.frame.at(x, y), background), 3) << "the box's corner at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, RoundPoints, ::testing::ValuesIn(kPointsCases), ParamName());

struct ChoiceCase {
    std::string name;
    std::string probe;
    std::string asked;  // TAVRO_RENDERER; empty: unset
    std::string chosen;
};
TAVRO_PRINT_CASE_AS_NAME(ChoiceCase)

const ChoiceCase kChoices[] = {
    {"ShaderWhereTheGlHasGlsl", TAVRO_SCENE_PROBE, "", "shader"},
    {"FixedWhenAsked", TAVRO_SCENE_PROBE, "fixed", "fixed-function"},
    {"ShaderWhenAsked", TAVRO_SCENE_PROBE, "shader", "shader"},
    {"AnUnknownNameLeavesTheChoice", TAVRO_SCENE_PROBE, "vulkan", "shader"},
    {"FixedOnAGlWithoutGlsl", TAVRO_SCENE_PROBE_GL14, "", "fixed-function"},
    {"FixedOnAGlWithoutGlslEvenWhenShaderIsAsked", TAVRO_SCENE_PROBE_GL14, "shader", "fixed-function"},
};

class RendererChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The renderer a program gets, and that it draws the whole scene: a lit scene of every
// kind shows on each.
TEST_P(RendererChoice, DrawsEveryScene) {
    const ChoiceCase& c = GetParam();
    const Picture p = draw(c.probe, "white_background", c.asked);
    EXPECT_EQ(p.renderer, c.chosen);
    int coloured = 0;
    for (int y = 0; y < p.frame.height; ++y)
        for (int x = 0; x < p.frame.width; ++x) coloured += p.frame.at(x, y).b < 200;
    EXPECT_GT(coloured, 5000);
}

INSTANTIATE_TEST_SUITE_P(Renderers, RendererChoice, ::testing::ValuesIn(kChoices), ParamName());

// The programs' sources compile and link in every dialect they are written for.
struct DialectCase {
    std::string name;
    tavro::detail::ProgramKind kind;
    tavro::detail::Dialect dialect;
};
TAVRO_PRINT_CASE_AS_NAME(DialectCase)

const DialectCase kDialects[] = {
    {"SceneGlsl120", tavro::detail::ProgramKind::scene, tavro::detail::Dialect::glsl_120},
    {"SceneGlslEs300", tavro::detail::ProgramKind::scene, tavro::detail::Dialect::glsl_es_300},
    {"SceneGlsl150", tavro::detail::ProgramKind::scene, tavro::detail::Dialect::glsl_150},
    {"EdgesGlsl150", tavro::detail::ProgramKind::edges, tavro::detail::Dialect::glsl_150},
};

class ShaderSources : public ::testing::TestWithParam<DialectCase> {};

TEST_P(ShaderSources, CompileAndLink) {
    tavro::glout.open(64, 64);
    tavro::detail::ProgramApi api;
    api.load();
    ASSERT_TRUE(api.complete());
    std::string log;
    const unsigned program = tavro::detail::make_program(
        api, tavro::detail::program_sources(GetParam().kind, GetParam().dialect), log);
    EXPECT_NE(program, 0u) << log;
    if (program) api.delete_program(program);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ShaderSources, ::testing::ValuesIn(kDialects), ParamName());

}  // namespace
