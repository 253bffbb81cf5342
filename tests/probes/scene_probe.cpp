// Run as a child process by test_renderers: draws one scene into a picture and prints the
// renderer that drew it. Usage: tavro_scene_probe SCENE OUT.png, SCENE one of the names
// in kScenes. Built a second time as tavro_scene_probe_gl14, with a GL that says it is
// OpenGL 1.4 without GLSL (gl14_double.cpp).
#include <OpenGL_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/renderer.h"

using namespace tavro;

namespace {

// A dome of n x n vertices: a surface that curves away from the viewer on every side.
mesh_id add_dome(int n, DrawMode mode, bool smooth) {
    std::vector<float> xyz, rgb;
    std::vector<std::uint32_t> triangles;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = -1 + 2.0f * j / (n - 1), y = -1 + 2.0f * i / (n - 1);
            xyz.insert(xyz.end(), {x, y, 0.8f * std::exp(-(x * x + y * y))});
            rgb.insert(rgb.end(), {0.9f, 0.5f + 0.4f * x, 0.5f + 0.4f * y});
        }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const std::uint32_t k = i * n + j;
            triangles.insert(triangles.end(), {k, k + 1, k + n, k + 1, k + n + 1, k + n});
        }
    const mesh_id dome = glout.add_mesh(std::move(xyz), std::move(triangles), mode, std::move(rgb));
    mesh_style look = glout.get_mesh_style(dome);
    look.smooth = smooth;
    look.line_width = 2;
    look.edge_rgb[0] = look.edge_rgb[1] = look.edge_rgb[2] = 0.1f;
    glout.set_mesh_style(dome, look);
    return dome;
}

void add_points_and_lines() {
    std::vector<float> xyz;
    for (int i = 0; i < 60; ++i) xyz.insert(xyz.end(), {-1.2f + 0.04f * i, 0.9f * std::sin(0.2f * i), 0.3f});
    const mesh_id points = glout.add_mesh(xyz, {}, DRAW_POINTS, {0.2f, 0.9f, 0.3f});
    mesh_style look = glout.get_mesh_style(points);
    look.point_size = 7;
    glout.set_mesh_style(points, look);
    const mesh_id lines = glout.add_mesh({-1.3f, -1, 0, 1.3f, 1, 0, -1.3f, 1, 0.2f, 1.3f, -1, 0.2f}, {0, 1, 2, 3},
                                         DRAW_LINES, {1, 0.2f, 0.2f, 1, 0.2f, 0.2f, 0.2f, 0.4f, 1, 0.2f, 0.4f, 1});
    look = glout.get_mesh_style(lines);
    look.line_width = 3;
    glout.set_mesh_style(lines, look);
}

// Nine points 20 pixels across, far apart, in a picture with smooth edges (drawn
// multisampled).
void add_large_points() {
    glout.smooth_edges(true);
    std::vector<float> xyz;
    for (int k = 0; k < 9; ++k) xyz.insert(xyz.end(), {-1.0f + k % 3, -1.0f + k / 3, 0});
    const mesh_id points = glout.add_mesh(std::move(xyz), {}, DRAW_POINTS, {0.2f, 0.9f, 0.3f});
    mesh_style look = glout.get_mesh_style(points);
    look.point_size = 20;
    glout.set_mesh_style(points, look);
}

struct Scene {
    const char* name;
    void (*build)();
};
const Scene kScenes[] = {
    {"points_and_lines", [] { add_points_and_lines(); }},
    {"large_points", [] { add_large_points(); }},
    {"lit_flat", [] { add_dome(24, DRAW_TRIANGLES, false); }},
    {"lit_smooth", [] { add_dome(24, DRAW_TRIANGLES, true); }},
    {"wireframe", [] { add_dome(16, DRAW_WIREFRAME, false); }},
    {"surface_with_edges", [] { add_dome(16, DRAW_SURFACE_EDGES, true); }},
    // The faces of the two scenes above without their edges: the wireframe's are the
    // background's colour.
    {"wireframe_faces", [] {}},
    {"surface_faces", [] { add_dome(16, DRAW_TRIANGLES, true); }},
    {"white_background", [] {
         glout.background(1, 1, 1);
         add_dome(24, DRAW_TRIANGLES, true);
         add_points_and_lines();
     }},
    // lit_smooth with the shader renderer's sources spoilt: its programs fail to compile,
    // the fixed pipeline draws the scene, and a second window tries them again.
    {"spoilt_program", [] {
         detail::spoil_shader_sources(true);
         add_dome(24, DRAW_TRIANGLES, true);
         glout.refresh();
         glout.open(320, 240);
     }},
    {"transparent_background", [] {
         glout.background(0.2f, 0.3f, 0.4f, 0);
         add_dome(24, DRAW_TRIANGLES, false);
         add_points_and_lines();
     }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    glout.open(320, 240);
    glout.lighting(true);
    for (const Scene& s : kScenes)
        if (std::strcmp(s.name, argv[1]) == 0) s.build();
    glout.standard_view(view_three_quarter);
    std::printf("%s\n", glout.renderer());
    return glout.screenshot(argv[2]) ? 0 : 1;
}
